/* The common header: title, back and home, recording, scheduler, mute and volume, signal, tools menu. */
(function () {
  if (window.ztvIsHost) return;
  var languages = [["EN", "en"], ["DE", "de"], ["JP", "ja"], ["ES", "es"], ["FR", "fr"], ["IN", "hi"], ["IT", "it"], ["SJ", "nn"], ["SV", "sv"], ["TR", "tr"]];
  var sortKeys = ["SERVICE", "ENSEMBLE", "PROGRAMME_TYPE", "LANGUAGE", "COUNTRY"];
  var state = { info: null, menu: null };

  function options() { return (document.body.getAttribute("data-options") || "").split(" "); }
  ztv.hasOption = function (name) { return options().indexOf(name) >= 0; };

  ztv.go = function (url) { window.location.href = url; };

  function closeMenu(focusButton) {
    if (!state.menu) return;
    state.menu.remove();
    state.menu = null;
    var button = document.getElementById("ztv-tools");
    button.setAttribute("aria-expanded", "false");
    if (focusButton) button.focus();
  }

  function item(text, action, extra) {
    var node = ztv.el("button", { type: "button", role: (extra && extra.role) || "menuitem", tabindex: "-1" }, [text]);
    if (extra && extra.checked !== undefined) node.setAttribute("aria-checked", extra.checked ? "true" : "false");
    if (extra && extra.disabled) { node.setAttribute("aria-disabled", "true"); if (extra.tip) ztv.label(node, extra.tip); }
    node.addEventListener("click", function () {
      if (extra && extra.disabled) return;
      closeMenu(true);
      action();
    });
    return node;
  }

  function openMenu() {
    var info = state.info || {};
    var m = function (key) { return ztv.plain(ztv.t("CONTEXTMENU." + key)); };
    var menu = ztv.el("div", { cls: "menu card", role: "menu", id: "ztv-menu", "aria-labelledby": "ztv-tools" });
    menu.appendChild(item(m("SERVICE_SELECTION"), function () { ztv.go("/?selection"); }));
    menu.appendChild(ztv.el("div", { cls: "sep", role: "separator" }));
    menu.appendChild(ztv.el("div", { cls: "heading", text: m("SERVICE_ORDER.TITLE") }));
    sortKeys.forEach(function (key, index) {
      menu.appendChild(item(m("SERVICE_ORDER." + key), function () { ztv.command("setSortType=" + index); },
        { role: "menuitemradio", checked: String(info.sortOrder) === String(index) }));
    });
    menu.appendChild(item(m("SERVICE_ORDER.FAVOURITES_ONLY"), function () { ztv.command("switchFavourites=1"); },
      { role: "menuitemcheckbox", checked: ztv.isTrue(info.showFavouritesOnly), disabled: info.hasFavourites === false && !ztv.isTrue(info.showFavouritesOnly), tip: "TOOLTIPS.NO_FAVOURITES" }));
    menu.appendChild(ztv.el("div", { cls: "sep", role: "separator" }));
    if (ztv.hasOption("scheduler")) menu.appendChild(item(m("SCHEDULER"), function () { ztv.openScheduler(); }));
    menu.appendChild(item(m("RECORDING_DIRECTORY"), function () { ztv.command("requestRecordingDirectoryOpen=1"); }));
    menu.appendChild(item(m("RESCAN"), function () { ztv.command("requestRescan=1"); }));
    menu.appendChild(ztv.el("div", { cls: "sep", role: "separator" }));
    /* The ten languages fold out under one entry, so that the menu fits the window. */
    var current = document.documentElement.lang;
    var languageItems = languages.map(function (pair) {
      var entry = item(m("LANGUAGES." + pair[0]), function () { ztv.command("switchLanguage=" + pair[1]); },
        { role: "menuitemradio", checked: current === pair[1] });
      entry.classList.add("sub-item");
      entry.hidden = true;
      return entry;
    });
    var languageToggle = ztv.el("button", { type: "button", role: "menuitem", tabindex: "-1", "aria-expanded": "false", cls: "folder" }, [m("LANGUAGE")]);
    languageToggle.addEventListener("click", function () {
      var open = languageToggle.getAttribute("aria-expanded") !== "true";
      languageToggle.setAttribute("aria-expanded", open ? "true" : "false");
      languageItems.forEach(function (entry) { entry.hidden = !open; });
      if (open) languageItems[0].focus();
    });
    menu.appendChild(languageToggle);
    languageItems.forEach(function (entry) { menu.appendChild(entry); });
    menu.appendChild(ztv.el("div", { cls: "sep", role: "separator" }));
    if (ztv.hasOption("settings")) menu.appendChild(item(m("SETTINGS"), function () { ztv.go("/?settings"); }));
    if (ztv.hasOption("homecall")) menu.appendChild(item(m("FEEDBACK"), function () { ztv.showFeedbackDialog(); }));
    menu.appendChild(item(m("COPYRIGHT"), function () { ztv.go("/?copyright"); }));
    if (ztv.hasOption("quit")) {
      menu.appendChild(ztv.el("div", { cls: "sep", role: "separator" }));
      menu.appendChild(item(m("CLOSE_APP"), function () { ztv.command("shutDownApplication=1"); }));
    }
    document.body.appendChild(menu);
    state.menu = menu;
    document.getElementById("ztv-tools").setAttribute("aria-expanded", "true");
    var first = menu.querySelector("[role^=menuitem]");
    if (first) first.focus();
    menu.addEventListener("keydown", function (event) {
      var items = Array.prototype.slice.call(menu.querySelectorAll("[role^=menuitem]")).filter(function (node) { return !node.hidden; });
      var at = items.indexOf(document.activeElement);
      if (event.key === "ArrowDown") { items[(at + 1) % items.length].focus(); event.preventDefault(); }
      else if (event.key === "ArrowUp") { items[(at - 1 + items.length) % items.length].focus(); event.preventDefault(); }
      else if (event.key === "Home") { items[0].focus(); event.preventDefault(); }
      else if (event.key === "End") { items[items.length - 1].focus(); event.preventDefault(); }
      else if (event.key === "Escape") { closeMenu(true); event.preventDefault(); }
      else if (event.key === "Tab") closeMenu(false);
      event.stopPropagation();
    });
  }

  var actions = {
    back: function () { if (history.length > 1) history.back(); else ztv.go("/?selection"); },
    home: function () { ztv.go("/?selection"); },
    scheduler: function () { ztv.openScheduler(); },
    mute: function () {
      var muted = state.info && state.info.audioSetup && ztv.isTrue(state.info.audioSetup.audioMuted);
      if (state.info && state.info.audioSetup) state.info.audioSetup.audioMuted = !muted;
      ztv.command("setAudioMuted=" + (muted ? 0 : 1), ztv.poll);
    },
    rescan: function () { ztv.command("requestRescan=1"); },
    tools: function () { if (state.menu) closeMenu(true); else openMenu(); },
    timeline: function () { ztv.command("openTimeline=1"); }
  };

  ztv.ready(function () {
    ztv.applyTexts(document);
    if (document.body.getAttribute("data-page") === "selection") {
      var home = document.querySelector("[data-act=home]");
      if (home) home.remove();
    }
    document.addEventListener("click", function (event) {
      var target = event.target.closest("[data-act]");
      if (state.menu && !event.target.closest("#ztv-menu") && (!target || target.getAttribute("data-act") !== "tools")) closeMenu(false);
      if (target && actions[target.getAttribute("data-act")]) {
        event.preventDefault();
        actions[target.getAttribute("data-act")]();
      }
    });
    var volume = document.getElementById("ztv-volume");
    if (volume) {
      volume.addEventListener("change", function () { ztv.command("setAudioLevel=" + volume.value); });
      volume.addEventListener("input", function () { volume.setAttribute("aria-valuetext", volume.value + " %"); });
    }
  });

  /* The header shows the state of the latest server information. */
  ztv.showServerState = function (info) {
    state.info = info;
    var rec = document.getElementById("ztv-rec");
    if (rec) {
      var recording = ztv.isTrue(info.audioRecording);
      rec.classList.toggle("hidden", !recording);
      rec.textContent = recording ? "REC" : "";
    }
    var setup = info.audioSetup || {};
    var mute = document.getElementById("ztv-mute");
    if (mute) {
      var muted = ztv.isTrue(setup.audioMuted);
      mute.firstChild.className = "icon " + (muted ? "i-muted" : "i-volume");
      mute.classList.toggle("on", muted);
      mute.setAttribute("aria-pressed", muted ? "true" : "false");
      ztv.label(mute, muted ? "TOOLTIPS.MASTER_MUTER_UNMUTE" : "TOOLTIPS.MASTER_MUTER_MUTE");
    }
    var volume = document.getElementById("ztv-volume");
    if (volume && document.activeElement !== volume && setup.audioLevel !== undefined) volume.value = setup.audioLevel;
    var signal = document.getElementById("ztv-signal");
    if (signal) {
      var receiver = info.receiverInfo || {};
      var level = ztv.signalLevel(receiver);
      signal.setAttribute("data-level", String(level));
      var names = ["OFF", "LOW", "MIDDLE", "HIGH"];
      var text = ztv.plain(ztv.t("SIGNAL." + names[level]));
      signal.setAttribute("aria-label", text + ". " + ztv.plain(ztv.t("TOOLTIPS.SIGNAL")));
      signal.setAttribute("data-tip-text", text + "\n" + ztv.plain(ztv.t("TOOLTIPS.SIGNAL")));
    }
  };

  /* Four states; the stick reports its quality from 0 to 100. */
  var kSignalLow = 35;
  var kSignalHigh = 70;
  ztv.signalLevel = function (receiver) {
    if (!ztv.isTrue(receiver.signalPresent)) return 0;
    var quality = parseInt(receiver.signalQuality, 10) || 0;
    if (quality < kSignalLow) return 1;
    if (quality < kSignalHigh) return 2;
    return 3;
  };
})();
