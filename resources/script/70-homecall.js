/* The question about anonymous usage statistics, and the feedback dialog. */
(function () {
  if (window.ztvIsHost) return;
  var kFeedbackPauseMs = 60 * 1000;
  var asked = false;

  /* Our own texts with paragraphs and lists, rebuilt from their text so that no other markup passes. */
  ztv.markup = function (markup) {
    var out = document.createDocumentFragment();
    var parsed = new DOMParser().parseFromString("<body>" + String(markup) + "</body>", "text/html").body;
    var allowed = { P: 1, UL: 1, LI: 1, B: 1, STRONG: 1, BR: 1 };
    function copy(from, to) {
      from.childNodes.forEach(function (node) {
        if (node.nodeType === 3) to.appendChild(document.createTextNode(node.textContent));
        else if (node.nodeType === 1) {
          var target = allowed[node.tagName] ? document.createElement(node.tagName) : document.createDocumentFragment();
          copy(node, target);
          to.appendChild(target);
        }
      });
    }
    copy(parsed, out);
    return out;
  };

  function askStatistics(info) {
    if (asked || !ztv.hasOption("homecall") || ztv.isTrue(info.homecallConfirmed) || ztv.isDialogOpen()) return;
    asked = true;
    var accept = ztv.el("input", { type: "checkbox", id: "homecall-accept" });
    accept.checked = ztv.isTrue(info.homecallActive);
    var details = ztv.el("details", null, [ztv.el("summary", { text: ztv.plain(ztv.t("HOMECALL.INITIAL_DETAILS_TITLE")) })]);
    details.appendChild(ztv.markup(ztv.t("HOMECALL.INITIAL_DETAILS")));
    var question = ztv.el("div");
    question.appendChild(ztv.markup(ztv.t("HOMECALL.INITIAL_QUESTION")));
    ztv.dialog({
      id: "ztv-homecall", title: ztv.plain(ztv.t("HOMECALL.INITIAL_QUESTION_TITLE")),
      body: [question, details, ztv.el("label", { cls: "choice", "for": "homecall-accept" }, [accept, ztv.el("span", { text: ztv.plain(ztv.t("HOMECALL.INITIAL_ACCEPT")) })])],
      buttons: [{ text: ztv.plain(ztv.t("TOOLTIPS.OK")) || "OK", primary: true, action: function () {
        ztv.command("setHomecallActive=" + (accept.checked ? "true" : "false"), function () {
          ztv.command("setHomecallConfirmed=1");
          if (accept.checked && !info.homecallID) ztv.command("httpGet=homecall&scriptname=user.php");
        });
      } }]
    });
  }

  ztv.afterInfo = function (info) { askStatistics(info); };

  ztv.showFeedbackDialog = function () {
    if (document.getElementById("ztv-feedback")) return;
    var memory = ztv.memory();
    var saved = memory.feedback || { type: "1", email: "", content: "", sentAt: 0 };
    memory.feedback = saved;
    var type = ztv.el("select", { id: "fb-type", "aria-label": ztv.plain(ztv.t("HOMECALL.FEEDBACK_TITLE")) });
    var markup = ztv.t("HOMECALL.FEEDBACK_TYPES");
    var pattern = /<option value='(\d)'>([^<]*)<\/option>/g;
    var match;
    while ((match = pattern.exec(markup))) type.appendChild(ztv.el("option", { value: match[1], text: ztv.plain(match[2]) }));
    type.value = saved.type;
    var email = ztv.el("input", { type: "email", id: "fb-email", value: saved.email, autocomplete: "email" });
    var content = ztv.el("textarea", { id: "fb-content", rows: "6", placeholder: ztv.plain(ztv.t("HOMECALL.FEEDBACK_PLACEHOLDER")) });
    content.value = saved.content;
    var message = ztv.el("div", { role: "status", "aria-live": "polite" });
    function keep() { saved.type = type.value; saved.email = email.value; saved.content = content.value; }
    [type, email, content].forEach(function (node) { node.addEventListener("input", keep); node.addEventListener("change", keep); });
    function say(key, extra, error) {
      message.textContent = "";
      var box = ztv.el("p", { cls: error ? "form-error" : "" });
      box.appendChild(ztv.richText(ztv.t(key) + (extra || "")));
      message.appendChild(box);
    }
    var description = ztv.el("div", { cls: "muted" });
    description.appendChild(ztv.markup(ztv.t("HOMECALL.FEEDBACK_DESCRIPTION")));
    ztv.dialog({
      id: "ztv-feedback", title: ztv.plain(ztv.t("HOMECALL.FEEDBACK_TITLE")),
      body: [description, ztv.el("div", { cls: "field" }, [type]),
        ztv.el("label", { cls: "field" }, [ztv.el("span", { text: "E-Mail" }), email]),
        ztv.el("label", { cls: "field" }, [ztv.el("span", { text: ztv.plain(ztv.t("DESCRIPTION")) }), content]), message],
      buttons: [{ text: ztv.plain(ztv.t("SEND")), primary: true, action: function () {
        keep();
        if (!saved.content.trim()) { say("HOMECALL.ERROR_FEEDBACK_NO_CONTENT", "", true); return false; }
        var wait = saved.sentAt + kFeedbackPauseMs - Date.now();
        if (wait > 0) { say("HOMECALL.ERROR_FEEDBACK_TIMEOUT_LEFT", Math.ceil(wait / 1000) + " s", true); return false; }
        var query = "httpPost=homecall&scriptname=feedback.php&type=" + encodeURIComponent(saved.type) +
          "&email=" + ztv.encodeText(saved.email.trim()) + "&content=" + ztv.encodeText(saved.content);
        ztv.get("/ajax?" + query, function (answer) {
          if (!answer) say("HOMECALL.ERROR_FEEDBACK_UNKNOWN", "", true);
          else if (answer.success === true) { saved.sentAt = Date.now(); saved.content = ""; content.value = ""; say("HOMECALL.SUCCESS_FEEDBACK"); }
          else if (answer.ERROR_SERVER_TIMEOUT) say("HOMECALL.ERROR_FEEDBACK_SERVER_TIMEOUT", "", true);
          else say("HOMECALL.ERROR_SERVER", "", true);
        }, 30000);
        return false;
      } }]
    });
  };
})();
