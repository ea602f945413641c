/* The audio pop-up: configuration, DL Plus items and their links, intelliText menus. */
(function () {
  if (window.ztvIsHost) return;

  /* Links of DL Plus items open the matching program; only these schemes pass. */
  function linkFor(type, content) {
    var text = String(content).trim();
    if (type === 29 || type === 39) return /^https?:\/\//i.test(text) ? { href: text, tip: "TOOLTIPS.OPEN_DEFAULT_BROWSER" } : (/^www\./i.test(text) ? { href: "http://" + text, tip: "TOOLTIPS.OPEN_DEFAULT_BROWSER" } : null);
    if (type >= 46 && type <= 48) return /^[^\s@<>"']+@[^\s@<>"']+$/.test(text) ? { href: "mailto:" + text, tip: "TOOLTIPS.OPEN_MAILTO_HANDLER" } : null;
    var number = text.replace(/[^0-9+]/g, "");
    if (!number) return null;
    if (type >= 41 && type <= 43) return { href: "tel:" + number, tip: "TOOLTIPS.OPEN_TEL_HANDLER" };
    if (type === 44 || type === 45) return { href: "sms:" + number, tip: "TOOLTIPS.OPEN_SMS_HANDLER" };
    if (type === 49) return { href: "sms:" + number, tip: "TOOLTIPS.OPEN_MMS_HANDLER" };
    return null;
  }

  function fill(body, channel) {
    body.textContent = "";
    var info = channel.info || {};
    var list = ztv.el("dl", { cls: "kv" });
    [["POPUP.BITRATE", info.bitrate], ["POPUP.TYPE", info.type], ["POPUP.CODEC", info.codec]].forEach(function (pair) {
      if (!pair[1]) return;
      list.appendChild(ztv.el("dt", { text: ztv.plain(ztv.t(pair[0])) }));
      list.appendChild(ztv.el("dd", { text: String(pair[1]) }));
    });
    body.appendChild(list);
    var categories = channel.dlPlusInfo || [];
    if (categories.length) {
      body.appendChild(ztv.el("h3", { text: ztv.plain(ztv.t("POPUP.DLPLUS_INFO")) }));
      categories.forEach(function (category) {
        var items = ztv.el("dl", { cls: "kv" });
        (category.data || []).forEach(function (entry) {
          items.appendChild(ztv.el("dt", { text: String(entry.name) }));
          var value = ztv.el("dd", { text: String(entry.content) });
          var link = linkFor(parseInt(entry.type, 10), entry.content);
          if (link) {
            var anchor = ztv.el("a", { href: link.href, cls: "btn", rel: "noopener" }, [ztv.icon("link")]);
            ztv.label(anchor, link.tip);
            value.appendChild(document.createTextNode(" "));
            value.appendChild(anchor);
          }
          items.appendChild(value);
        });
        body.appendChild(ztv.el("p", { cls: "muted", text: String(category.name) }));
        body.appendChild(items);
      });
    }
    (channel.intelliTextInfo || []).forEach(function (menu) {
      body.appendChild(ztv.el("h3", { text: String(menu.name) }));
      (menu.subMenus || []).forEach(function (sub) {
        var details = ztv.el("details", null, [ztv.el("summary", { text: String(sub.name) })]);
        var entries = ztv.el("ul");
        (sub.data || []).forEach(function (text) { entries.appendChild(ztv.el("li", { text: String(text) })); });
        details.appendChild(entries);
        body.appendChild(details);
      });
    });
  }

  ztv.showAudioInfo = function (serviceId) {
    function channelOf(info) {
      var found = null;
      ((info && info.audioChannels) || []).forEach(function (channel) { if (String(channel.SID) === String(serviceId)) found = channel; });
      return found;
    }
    var channel = channelOf(ztv.lastInfo) || { info: {} };
    var dialog = ztv.dialog({ id: "ztv-audio", title: ztv.plain(ztv.t("POPUP.AUDIO_INFO")), body: [] });
    fill(dialog.body, channel);
    var previous = JSON.stringify(channel);
    var timer = setInterval(function () {
      var current = channelOf(ztv.lastInfo);
      if (!current || JSON.stringify(current) === previous) return;
      previous = JSON.stringify(current);
      var open = Array.prototype.map.call(dialog.body.querySelectorAll("details"), function (node) { return node.open; });
      fill(dialog.body, current);
      dialog.body.querySelectorAll("details").forEach(function (node, index) { node.open = !!open[index]; });
    }, 1000);
    dialog.addEventListener("close", function () { clearInterval(timer); });
  };
})();
