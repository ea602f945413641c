/* The settings page: every control sends its command at once; the page follows the program every second. */
(function () {
  if (window.ztvIsHost) return;
  var kUpdateMs = 1000;

  function radios(name) { return Array.prototype.slice.call(document.querySelectorAll("input[name=" + name + "]")); }
  function checkCurrent(name, value) {
    radios(name).forEach(function (input) {
      var on = String(value === undefined ? input.getAttribute("data-current") : value) === input.value;
      if (input.checked !== on && (value !== undefined || input.hasAttribute("data-current"))) input.checked = on;
      var label = input.closest("label");
      if (label) label.toggleAttribute("data-active", on);
    });
  }
  function onRadio(name, send) {
    radios(name).forEach(function (input) {
      input.addEventListener("change", function () { if (input.checked) send(input); });
    });
  }
  function durationText(seconds) {
    if (!seconds) return (window.ztvPage && ztvPage.unlimited) || "";
    var h = Math.floor(seconds / 3600), m = Math.floor((seconds % 3600) / 60), s = seconds % 60;
    return (h ? h + " h " : "") + (m ? m + " min " : "") + (s ? s + " s" : "");
  }

  function tabs() {
    var list = Array.prototype.slice.call(document.querySelectorAll("[role=tab]"));
    function select(tab, focus) {
      list.forEach(function (other) {
        var on = other === tab;
        other.setAttribute("aria-selected", on ? "true" : "false");
        other.tabIndex = on ? 0 : -1;
        var panel = document.getElementById(other.getAttribute("aria-controls"));
        if (panel) panel.hidden = !on;
      });
      if (focus) tab.focus();
      try { sessionStorage.setItem("ztvSettingsTab", tab.id); } catch (e) {}
    }
    list.forEach(function (tab, index) {
      tab.addEventListener("click", function () { select(tab, false); });
      tab.addEventListener("keydown", function (event) {
        var step = event.key === "ArrowRight" ? 1 : event.key === "ArrowLeft" ? -1 : 0;
        if (!step) return;
        event.preventDefault();
        event.stopPropagation();
        select(list[(index + step + list.length) % list.length], true);
      });
    });
    var stored = null;
    try { stored = sessionStorage.getItem("ztvSettingsTab"); } catch (e) {}
    if (stored && document.getElementById(stored)) select(document.getElementById(stored), false);
  }

  function slider(input, command) {
    var output = document.querySelector("output[for=" + input.id + "]");
    function show() { if (output) output.textContent = input.value; }
    input.addEventListener("input", show);
    input.addEventListener("change", function () { ztv.command(command(input.value)); });
    input.show = show;
  }

  function applyInfo(info) {
    var setup = info.audioSetup || {};
    var channels = setup.audioLevelChannels || [];
    for (var c = 0; c < 6; c++) {
      var input = document.getElementById("lvl" + c);
      if (input && document.activeElement !== input && channels[c] !== undefined) { input.value = channels[c]; input.show(); }
    }
    [["balance", setup.audioBalance], ["shift", setup.audioShift]].forEach(function (pair) {
      var node = document.getElementById(pair[0]);
      if (node && document.activeElement !== node && pair[1] !== undefined) { node.value = pair[1]; node.show(); }
    });
    var running = document.getElementById("rec-running");
    if (running) running.classList.toggle("hidden", !ztv.isTrue(info.audioRecording));
  }

  function applyUpdate(update) {
    if (!update || update.success !== true) return;
    checkCurrent("bubble", update.bubbleMode);
    checkCurrent("notify", update.notifyMode);
    checkCurrent("decoder", update.audioDecoderMode);
    var formats = update.audioRecordingFormat || {};
    if (formats.dab) { checkCurrent("fmt1", formats.dab.classic); checkCurrent("fmt2", formats.dab.plus); }
    var dir = document.getElementById("rec-dir");
    if (dir && update.audioRecordingDirectory !== undefined) {
      var text = String(update.audioRecordingDirectory).replace(/\\\\/g, "\\");
      if (dir.textContent !== text) dir.textContent = text;
    }
    var device = document.getElementById("device");
    if (device && update.devices && document.activeElement !== device) {
      var key = JSON.stringify(update.devices);
      if (device.getAttribute("data-key") !== key) {
        device.setAttribute("data-key", key);
        device.textContent = "";
        (update.devices || []).forEach(function (entry, index) {
          var name = typeof entry === "object" ? (entry.name || entry.label || String(index)) : String(entry);
          var value = typeof entry === "object" && entry.deviceID !== undefined ? entry.deviceID : index;
          var option = ztv.el("option", { value: String(value), text: name });
          if (typeof entry === "object" && ztv.isTrue(entry.selected || entry.active || entry.current)) option.selected = true;
          device.appendChild(option);
        });
      }
    }
  }

  function poll() {
    ztv.get("/ajax?getSettingsUpdate", function (update) {
      applyUpdate(update);
      setTimeout(poll, kUpdateMs);
    });
  }

  /* A text the program did not fill stays in its braces; such parts of the page are not shown. */
  var kUnfilled = /\{[A-Z][A-Za-z0-9_]*\}/;
  function hideUnfilled() {
    document.querySelectorAll(".setting").forEach(function (card) {
      var heading = card.querySelector("h3");
      if (heading && kUnfilled.test(heading.textContent)) card.hidden = true;
    });
    document.querySelectorAll("label.choice, .field, p, small, code").forEach(function (node) {
      if (kUnfilled.test(node.textContent) && !node.querySelector("input, select, button")) node.hidden = true;
      else if (node.matches("label.choice") && kUnfilled.test(node.textContent)) node.hidden = true;
    });
    document.querySelectorAll("input").forEach(function (input) {
      if (kUnfilled.test(input.value) && input.type !== "radio") input.value = "";
      if (input.type === "radio" && kUnfilled.test(input.value)) { var label = input.closest("label"); if (label) label.hidden = true; }
    });
    document.querySelectorAll("[role=radiogroup] > span, .field > span").forEach(function (node) {
      if (kUnfilled.test(node.textContent)) { var field = node.closest(".field"); if (field) field.hidden = true; }
    });
  }

  ztv.ready(function () {
    if (document.body.getAttribute("data-page") !== "settings") return;
    hideUnfilled();
    tabs();
    ["bubble", "notify", "crash", "decoder"].forEach(function (name) { checkCurrent(name); });
    checkCurrent("tooltips", String(ztv.tooltipMode()));
    onRadio("tooltips", function (input) { ztv.tooltipMode(parseInt(input.value, 10)); });
    onRadio("bubble", function (input) { ztv.command("setBubbleMode=" + input.value); });
    onRadio("notify", function (input) { ztv.command("setNotifyMode=" + input.value); });
    onRadio("crash", function (input) { ztv.command("setCrashHandlingType=" + input.value); });
    onRadio("theme", function (input) { ztv.command("switchTheme=" + input.value, function () { if (ztv.host) ztv.host.location.href = "/#/?settings"; }); });
    onRadio("decoder", function (input) { ztv.command("setAudioDecoderMode=" + input.value); });
    ["fmt1", "fmt2"].forEach(function (name) {
      onRadio(name, function (input) { ztv.command("setAudioRecordingFormat=" + input.value + "&class=" + input.getAttribute("data-class")); });
    });
    var limit = document.getElementById("timelimit");
    if (limit) {
      var limitText = document.getElementById("timelimit-text");
      var showLimit = function () { limitText.textContent = durationText(parseInt(limit.value, 10) || 0); };
      showLimit();
      limit.addEventListener("input", showLimit);
      limit.addEventListener("change", function () {
        var value = Math.max(0, parseInt(limit.value, 10) || 0);
        limit.value = value;
        ztv.command("setAudioRecordingTimelimit=" + value);
      });
    }
    var change = document.getElementById("dir-change");
    if (change) change.addEventListener("click", function () { ztv.command("requestRecordingDirectoryChange=1"); });
    var open = document.getElementById("dir-open");
    if (open) open.addEventListener("click", function () { ztv.command("requestRecordingDirectoryOpen=1"); });
    var browser = document.getElementById("open-browser");
    if (browser) browser.addEventListener("click", function () { ztv.command("openPageInBrowser=1"); });
    var device = document.getElementById("device");
    if (device) device.addEventListener("change", function () { ztv.command("setDevice=" + device.value); });
    for (var c = 0; c < 6; c++) {
      var level = document.getElementById("lvl" + c);
      if (level) (function (channel) { slider(level, function (v) { return "setAudioLevel=" + v + "&channel=" + channel; }); })(c);
    }
    var balance = document.getElementById("balance");
    if (balance) slider(balance, function (v) { return "setAudioBalance=" + v; });
    var shift = document.getElementById("shift");
    if (shift) slider(shift, function (v) { return "setAudioShift=" + v; });
    ztv.page.onInfo = applyInfo;
    ztv.start(undefined, null);
    poll();
  });
})();
