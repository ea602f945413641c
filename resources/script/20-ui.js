/* Building blocks of the pages: labels and tooltips, dialogs, notifications, the question box. */
(function () {
  var tipNode = null;
  var tipTimer = null;

  /* Tooltip mode: 0 off, 1 delayed, 2 instant; the program has no command for it, so the page keeps it. */
  ztv.tooltipMode = function (mode) {
    if (mode !== undefined) { try { localStorage.setItem("ztvTooltips", String(mode)); } catch (e) {} }
    var stored = null;
    try { stored = localStorage.getItem("ztvTooltips"); } catch (e) {}
    return stored === null ? 1 : parseInt(stored, 10);
  };

  function hideTip() {
    clearTimeout(tipTimer);
    if (tipNode) { tipNode.remove(); tipNode = null; }
  }

  function showTip(target) {
    var text = target.getAttribute("data-tip-text");
    if (!text) return;
    hideTip();
    tipNode = ztv.el("div", { cls: "tip", role: "tooltip", text: text });
    document.body.appendChild(tipNode);
    var box = target.getBoundingClientRect();
    var left = Math.min(Math.max(4, box.left), window.innerWidth - tipNode.offsetWidth - 4);
    var top = box.bottom + 6;
    if (top + tipNode.offsetHeight > window.innerHeight) top = box.top - tipNode.offsetHeight - 6;
    tipNode.style.left = left + "px";
    tipNode.style.top = top + "px";
  }

  /* An element's tooltip comes from the text table. An element without a name of its own (an icon) is
     named by it; one with a name, its text such as a link's or an aria-label that no earlier tip gave it,
     keeps that name and has the tip as its description. */
  ztv.label = function (node, path, fallback) {
    var text = ztv.plain(ztv.t(path) || fallback || "");
    var spoken = text.replace(/\n/g, " ");
    var given = node.getAttribute("aria-label");
    var earlierTip = (node.getAttribute("data-tip-text") || "").replace(/\n/g, " ");
    if (node.textContent.trim() || (given !== null && given !== earlierTip)) node.setAttribute("aria-description", spoken);
    else node.setAttribute("aria-label", spoken);
    node.setAttribute("data-tip-text", text);
    return node;
  };

  /* The texts first, so that an element filled with one is known to have a name of its own. An element that
     holds a text already keeps it when the table has none for its key. */
  ztv.applyTexts = function (root) {
    (root || document).querySelectorAll("[data-text]").forEach(function (node) {
      var text = ztv.t(node.getAttribute("data-text"));
      if (text || !node.textContent.trim()) node.textContent = ztv.plain(text);
    });
    (root || document).querySelectorAll("[data-text-tip]").forEach(function (node) {
      node.textContent = ztv.plain(ztv.t(node.getAttribute("data-text-tip")));
    });
    (root || document).querySelectorAll("[data-label]").forEach(function (node) {
      ztv.label(node, node.getAttribute("data-label"));
    });
    /* A title, which the browser shows as its own tooltip and may read as a name, comes from the table too;
       the page's English one stays when the table has none. */
    (root || document).querySelectorAll("[data-title]").forEach(function (node) {
      var text = ztv.t(node.getAttribute("data-title"));
      if (text) node.setAttribute("title", ztv.plain(text));
    });
  };

  ztv.ready(function () {
    if (window.ztvIsHost) return;
    document.addEventListener("mouseover", function (event) {
      var target = event.target.closest ? event.target.closest("[data-tip-text]") : null;
      var mode = ztv.tooltipMode();
      if (!target || mode === 0) { if (!target) hideTip(); return; }
      clearTimeout(tipTimer);
      tipTimer = setTimeout(function () { showTip(target); }, mode === 2 ? 0 : 700);
    });
    document.addEventListener("mouseout", function (event) {
      if (!event.relatedTarget || !event.target.contains(event.relatedTarget)) hideTip();
    });
    document.addEventListener("mousedown", hideTip);
    document.addEventListener("keydown", hideTip);
  });

  /* A modal dialog: title, body nodes and footer buttons; Escape and the close button close it. */
  ztv.dialog = function (options) {
    var dialog = ztv.el("dialog", { cls: options.wide ? "wide" : "", "aria-labelledby": "dlg-title-" + (options.id || "x") });
    if (options.id) dialog.id = options.id;
    var close = ztv.label(ztv.el("button", { type: "button", cls: "icon-btn" }, [ztv.icon("close")]), "TOOLTIPS.CLOSE", "Close");
    close.addEventListener("click", function () { dialog.close(); });
    dialog.appendChild(ztv.el("div", { cls: "dlg-head" }, [ztv.el("h2", { id: "dlg-title-" + (options.id || "x"), text: options.title }), close]));
    var body = ztv.el("div", { cls: "dlg-body" }, options.body || []);
    dialog.appendChild(body);
    var foot = ztv.el("div", { cls: "dlg-foot" });
    (options.buttons || []).forEach(function (button) {
      foot.appendChild(ztv.el("button", {
        type: "button", cls: "btn" + (button.primary ? " primary" : ""), text: button.text,
        onclick: function () { if (button.action(dialog) !== false) dialog.close(); }
      }));
    });
    if (options.buttons && options.buttons.length) dialog.appendChild(foot);
    dialog.addEventListener("close", function () {
      if (options.onclose) options.onclose();
      if (!options.keep) dialog.remove();
    });
    document.body.appendChild(dialog);
    dialog.showModal();
    /* The first field takes the focus, so that typing can start at once. */
    var first = body.querySelector("input:not([type=checkbox]):not([type=radio]), select, textarea");
    if (first) first.focus();
    dialog.body = body;
    return dialog;
  };

  ztv.isDialogOpen = function () {
    return !!document.querySelector("dialog[open]");
  };

  /* Notifications: five types; duration in seconds, a negative one is the page's choice. */
  var kDefaultSeconds = 12;
  ztv.toast = function (notice, onGone) {
    var box = document.querySelector(".toasts");
    if (!box) { box = ztv.el("div", { cls: "toasts", role: "status", "aria-live": "polite" }); document.body.appendChild(box); }
    var clickable = notice.clickable !== false && notice.clickable !== "false";
    var node = ztv.el("div", { cls: "toast card " + (notice.type || "info") + (clickable ? " clickable" : "") });
    node.appendChild(ztv.richText(notice.message || ""));
    if (clickable) {
      ztv.label(node, "TOOLTIPS.CLICK_TO_CLOSE", "Close");
      node.setAttribute("tabindex", "0");
    }
    var gone = false;
    function remove() {
      if (gone) return;
      gone = true;
      node.remove();
      if (onGone) onGone();
    }
    if (clickable) {
      node.addEventListener("click", remove);
      node.addEventListener("keydown", function (event) { if (event.key === "Enter" || event.key === " ") { event.preventDefault(); remove(); } });
    }
    var seconds = parseInt(notice.duration, 10);
    if (isNaN(seconds) || seconds < 0) seconds = kDefaultSeconds;
    setTimeout(remove, Math.max(1, seconds) * 1000);
    box.appendChild(node);
    return node;
  };

  /* The yes/no box of a pending question. */
  ztv.ask = function (question, onYes, onNo) {
    var answered = false;
    var body = ztv.el("p");
    body.appendChild(ztv.richText(question));
    var dialog = ztv.dialog({
      id: "ztv-question",
      title: document.title,
      body: [body],
      buttons: [
        { text: ztv.plain(ztv.t("TOOLTIPS.NO") || "No"), action: function () { answered = true; if (onNo) onNo(); } },
        { text: ztv.plain(ztv.t("TOOLTIPS.YES") || "Yes"), primary: true, action: function () { answered = true; onYes(); } }
      ],
      onclose: function () { if (!answered && onNo) onNo(); }
    });
    dialog.querySelector(".btn.primary").focus();
    return dialog;
  };
})();
