/* The service selection, the home screen: one box per service, updated in place. */
(function () {
  if (window.ztvIsHost) return;
  var kRetryMs = 3000;
  var boxes = {};
  var rows = [];
  var recording = false;
  var kinds = { sls: "sls", bws: "bws", journaline: "journaline" };

  function id(row) { return String(row.ID); }

  function setText(node, text) { if (node.textContent !== text) node.textContent = text; }

  function previewSource(sub) {
    var kind = kinds[sub.shortname] || "";
    if (!ztv.isTrue(sub.isAvailable)) return "/img/preview/na.png";
    if (kind === "sls" && sub.requestPath) return sub.requestPath + "?preview&cycle=" + encodeURIComponent(sub.HTTP_REFRESH_CYCLE);
    if (kind) return "/img/preview/" + kind + ".png";
    return "/img/preview/na.png";
  }

  function openService(row) {
    if (recording && !ztv.isTrue(row.selected)) { noticeNoSwitch(); return; }
    ztv.command("selectService=" + row.ID, function () {
      if (ztv.isTrue(row.isData) && row.requestPath) ztv.go(row.requestPath);
      else refresh();
    });
  }

  function noticeNoSwitch() {
    ztv.toast({ message: ztv.t("RECORDING_NO_SWITCH"), type: "warning", duration: 5, clickable: true });
  }

  function buildBox(row) {
    var box = { row: row };
    box.node = ztv.el("article", { cls: "svc card", role: "listitem" });
    box.logo = ztv.el("div", { cls: "logo", "aria-hidden": "true" });
    box.nameButton = ztv.el("button", { type: "button" });
    box.name = ztv.el("h2", { cls: "name" }, [box.nameButton]);
    box.meta = ztv.el("div", { cls: "meta" });
    box.head = ztv.el("div", { cls: "head" }, [box.name, box.meta]);
    box.actions = ztv.el("div", { cls: "actions" });
    box.dl = ztv.el("div", { cls: "dl", "aria-live": "off" });
    box.subs = ztv.el("div", { cls: "subs" });
    [box.logo, box.head, box.actions, box.dl, box.subs].forEach(function (part) { box.node.appendChild(part); });
    box.record = ztv.el("button", { type: "button", cls: "icon-btn" }, [ztv.icon("record")]);
    box.favourite = ztv.el("button", { type: "button", cls: "icon-btn" }, [ztv.icon("star")]);
    box.download = ztv.el("a", { cls: "icon-btn", download: "" }, [ztv.icon("download")]);
    box.info = ztv.el("button", { type: "button", cls: "icon-btn" }, [ztv.icon("info")]);
    ztv.label(box.download, "TOOLTIPS.DOWNLOAD_AUDIO");
    box.node.addEventListener("click", function (event) {
      if (event.target.closest(".actions, .subs")) return;
      openService(box.row);
    });
    box.nameButton.addEventListener("click", function (event) { event.stopPropagation(); openService(box.row); });
    box.record.addEventListener("click", function () {
      ztv.command("switchRecording=" + (recording ? "false" : "true"), ztv.poll);
    });
    box.favourite.addEventListener("click", function () {
      var on = !ztv.isTrue(box.row.isFavourite);
      box.row.isFavourite = on;
      updateFavourite(box);
      ztv.command("setServiceFavourite=" + box.row.ID + "&isFavourite=" + (on ? "true" : "false"), refresh);
    });
    box.info.addEventListener("click", function () { ztv.showAudioInfo(box.row.ID); });
    return box;
  }

  function updateFavourite(box) {
    var on = ztv.isTrue(box.row.isFavourite);
    box.favourite.firstChild.className = "icon " + (on ? "i-star-on" : "i-star");
    box.favourite.classList.toggle("on", on);
    box.favourite.setAttribute("aria-pressed", on ? "true" : "false");
    ztv.label(box.favourite, on ? "TOOLTIPS.FAVOURITE_UNMARK" : "TOOLTIPS.FAVOURITE_MARK");
  }

  function kindIcon(row) {
    if (ztv.isTrue(row.isAudio)) return "radio";
    return kinds[row.shortname] || "data";
  }

  function updateLogo(box, row) {
    var source = ztv.page.logos && row.logo && /^\/[^"'<>]*$/.test(row.logo) ? row.logo : "";
    if (box.logoSource === source + "|" + kindIcon(row)) return;
    box.logoSource = source + "|" + kindIcon(row);
    box.logo.textContent = "";
    if (source) {
      var image = ztv.el("img", { src: source, alt: "" });
      image.addEventListener("error", function () { box.logo.textContent = ""; box.logo.appendChild(ztv.icon(kindIcon(row))); });
      box.logo.appendChild(image);
    } else box.logo.appendChild(ztv.icon(kindIcon(row)));
  }

  function updateSubs(box, row) {
    var key = JSON.stringify([row.SUB, row.SECONDARY]);
    if (box.subsKey === key) return;
    box.subsKey = key;
    box.subs.textContent = "";
    (row.SUB || []).forEach(function (sub) {
      if (sub.shortname === "pmc") return;
      var kind = kinds[sub.shortname] || "data";
      var button = ztv.el("button", { type: "button", cls: "sub" + (ztv.isTrue(sub.isAvailable) ? "" : " unavailable") },
        [ztv.el("img", { src: previewSource(sub), alt: "" }), ztv.icon(kind === "data" ? "data" : kind), ztv.el("span", { text: sub.name || sub.label || "" })]);
      ztv.label(button, ztv.isTrue(sub.isAvailable) ? "TOOLTIPS.SERVICE_" + sub.shortname : "TOOLTIPS.SERVICE_NOT_AVAILABLE", sub.name);
      button.addEventListener("click", function () { openService(sub); });
      box.subs.appendChild(button);
    });
    (row.SECONDARY || []).forEach(function (secondary) {
      var button = ztv.el("button", { type: "button", cls: "sub" }, [ztv.icon("radio"), ztv.el("span", { text: secondary.label || "" })]);
      ztv.label(button, "TOOLTIPS.SELECT_SERVICE");
      button.addEventListener("click", function () { openService(secondary); });
      box.subs.appendChild(button);
    });
    box.subs.classList.toggle("hidden", !box.subs.firstChild);
  }

  function updateBox(box, row) {
    box.row = row;
    var selected = ztv.isTrue(row.selected);
    box.node.classList.toggle("selected", selected);
    box.node.setAttribute("aria-current", selected ? "true" : "false");
    box.node.setAttribute("data-id", id(row));
    setText(box.nameButton, row.label || row.name || "");
    ztv.label(box.nameButton, "TOOLTIPS.SELECT_SERVICE");
    box.nameButton.setAttribute("aria-label", (row.label || "") + (selected ? " \u25B6" : ""));
    var meta = [row.ensemble, row.type, row.country, row.audioClassification].filter(function (part) { return part; }).join(" \u00B7 ");
    setText(box.meta, meta);
    updateLogo(box, row);
    var available = ztv.isTrue(row.isAvailable) || !ztv.isTrue(row.isData);
    var text = row.textMessage ? String(row.textMessage) : "";
    if (!ztv.isTrue(row.isAvailable) && selected && !text) text = ztv.plain(ztv.t("WAITING_FOR_INFO"));
    else if (!available) text = ztv.plain(ztv.t("TOOLTIPS.SERVICE_NOT_AVAILABLE"));
    setText(box.dl, text);
    box.dl.classList.toggle("waiting", !row.textMessage);
    box.dl.classList.toggle("hidden", !text);
    box.actions.textContent = "";
    var audio = ztv.isTrue(row.isAudio);
    if (audio && selected) box.actions.appendChild(box.info);
    ztv.label(box.info, "TOOLTIPS.AUDIO_INFO");
    if (ztv.page.recording && audio && selected) {
      box.record.classList.toggle("live", recording);
      box.record.setAttribute("aria-pressed", recording ? "true" : "false");
      ztv.label(box.record, recording ? "TOOLTIPS.RECORD_TURN_OFF" : "TOOLTIPS.RECORD_TURN_ON");
      box.actions.appendChild(box.record);
    }
    if (ztv.page.downloads && audio && row.audioStreamPath) {
      box.download.setAttribute("href", row.audioStreamPath);
      box.actions.appendChild(box.download);
    }
    if (ztv.page.favourites && ztv.isTrue(row.validEnsembleId)) {
      updateFavourite(box);
      box.actions.appendChild(box.favourite);
    }
    updateSubs(box, row);
  }

  function render(list) {
    rows = list || [];
    var container = document.getElementById("ztv-services");
    var empty = document.getElementById("ztv-empty");
    var seen = {};
    rows.forEach(function (row, index) {
      var key = id(row);
      seen[key] = true;
      var box = boxes[key] || (boxes[key] = buildBox(row));
      updateBox(box, row);
      if (container.children[index] !== box.node) container.insertBefore(box.node, container.children[index] || null);
    });
    Object.keys(boxes).forEach(function (key) {
      if (!seen[key]) { boxes[key].node.remove(); delete boxes[key]; }
    });
    empty.classList.toggle("hidden", rows.length > 0);
    if (!rows.length) {
      setText(document.getElementById("ztv-empty-title"), ztv.plain(ztv.t("NO_SERVICES")));
      setText(document.getElementById("ztv-empty-text"), ztv.plain(ztv.t("WAITING_FOR_INFO")));
      setText(document.getElementById("ztv-empty-rescan"), ztv.plain(ztv.t("CONTEXTMENU.RESCAN")));
    }
  }

  var retry = null;
  function refresh() {
    clearTimeout(retry);
    ztv.get("/ajax?getServiceList", function (answer) {
      if (!answer || !answer.services) { retry = setTimeout(refresh, kRetryMs); return; }
      render(answer.services);
    });
  }

  /* The dynamic labels travel in every server information; they change the boxes without a reload. */
  function onInfo(info) {
    var wasRecording = recording;
    recording = ztv.isTrue(info.audioRecording);
    var notice = document.getElementById("ztv-notice");
    notice.textContent = recording ? ztv.plain(ztv.t("RECORDING_NO_SWITCH")) : "";
    notice.classList.toggle("hidden", !recording);
    (info.audioChannels || []).forEach(function (channel) {
      var box = boxes[String(channel.SID)];
      if (box && channel.textMessage !== undefined && channel.textMessage !== box.row.textMessage) {
        box.row.textMessage = channel.textMessage;
        updateBox(box, box.row);
      }
    });
    if (wasRecording !== recording) rows.forEach(function (row) { if (boxes[id(row)]) updateBox(boxes[id(row)], row); });
  }

  ztv.serviceRows = function () { return rows; };

  ztv.ready(function () {
    if (document.body.getAttribute("data-page") !== "selection") return;
    var page = window.ztvPage || {};
    ztv.page.recording = page.recording === "1";
    ztv.page.favourites = page.favourites === "1";
    ztv.page.downloads = page.downloads === "1";
    ztv.page.logos = page.logos === "1";
    recording = ztv.isTrue(ztv.config().audioRecording);
    render(window.servicesData || []);
    ztv.page.onInfo = onInfo;
    ztv.start(page.cycle, refresh);
  });
})();
