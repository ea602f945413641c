/* The pages of data services: slideshow, Broadcast Website, Journaline; and the pages without a list. */
(function () {
  if (window.ztvIsHost) return;

  function slideshow(page) {
    var image = document.getElementById("slide");
    var wait = document.getElementById("slide-wait");
    var current = image.getAttribute("src");
    function enlarge() {
      var close = ztv.label(ztv.el("button", { type: "button", cls: "icon-btn" }, [ztv.icon("close")]), "TOOLTIPS.CLICK_TO_CLOSE");
      var overlay = ztv.el("div", { cls: "slide-full", role: "dialog", "aria-modal": "true" }, [ztv.el("img", { src: image.src, alt: "" }), close]);
      function shut() { overlay.remove(); document.removeEventListener("keydown", onKey, true); image.focus(); }
      function onKey(event) { if (event.key === "Escape") { event.stopPropagation(); shut(); } }
      overlay.addEventListener("click", shut);
      document.addEventListener("keydown", onKey, true);
      document.body.appendChild(overlay);
      close.focus();
    }
    image.setAttribute("tabindex", "0");
    image.addEventListener("click", enlarge);
    image.addEventListener("keydown", function (event) { if (event.key === "Enter") enlarge(); });
    var enlargeButton = document.getElementById("slide-enlarge");
    enlargeButton.addEventListener("click", enlarge);
    enlargeButton.hidden = !wait.hidden;
    /* A new slide is loaded aside and swapped in when complete, so nothing flickers. */
    function refresh() {
      ztv.get(window.location.pathname + "ajax?getImageUrl", function (answer) {
        if (!answer || answer.success !== true || !answer.imageUrl || answer.imageUrl === current) return;
        var next = new Image();
        next.onload = function () { current = answer.imageUrl; image.src = next.src; wait.hidden = true; enlargeButton.hidden = false; };
        next.src = answer.imageUrl;
      });
    }
    ztv.start(page.cycle, refresh);
  }

  function website(page) {
    if (page.indexReceived === "1") { ztv.start(page.cycle, function () {}); return; }
    var count = document.getElementById("bws-count");
    function show(objects) {
      var received = objects.filter(function (o) { return ztv.isTrue(o.received); }).length;
      count.textContent = objects.length ? received + " / " + objects.length : "";
      var list = document.getElementById("bws-objects");
      list.textContent = "";
      objects.forEach(function (o) { list.appendChild(ztv.el("li", { cls: ztv.isTrue(o.received) ? "received" : "", text: String(o.filename) })); });
    }
    var initial = Array.prototype.map.call(document.querySelectorAll("#bws-objects li"), function (li) {
      return { filename: li.getAttribute("data-name"), received: li.className === "received" };
    });
    show(initial);
    function refresh() {
      ztv.get(window.location.pathname + "ajax?getObjectList", function (answer) {
        if (!answer || answer.success !== true) return;
        if (answer.indexReceived === true) { window.location.reload(); return; }
        show(answer.objects || []);
      });
    }
    ztv.start(page.cycle, refresh);
  }

  /* The label of the service whose page this is, taken from the list as text. */
  function serviceTitle(title) {
    var path = window.location.pathname;
    ztv.get("/ajax?getServiceList", function (answer) {
      var found = null;
      function look(rows, parent) {
        (rows || []).forEach(function (row) {
          if (row.requestPath === path) found = (parent && parent.label ? parent.label + " \u00B7 " : "") + (row.name || row.label || "");
          look(row.SUB, row);
          look(row.SECONDARY, row);
        });
      }
      look(answer && answer.services, null);
      if (found && title) { title.textContent = found; document.title = found; }
    });
  }

  ztv.ready(function () {
    var kind = document.body.getAttribute("data-page");
    var page = window.ztvPage || {};
    var title = document.getElementById("ztv-title");
    if (title && !title.textContent) title.textContent = document.title;
    if (kind === "sls" || kind === "bws") serviceTitle(title);
    if (kind === "sls") slideshow(page);
    else if (kind === "bws") website(page);
    else if (kind === "copyright" || kind === "journaline") ztv.start(undefined, null);
  });
})();
