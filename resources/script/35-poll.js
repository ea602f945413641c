/* The polling of every page: its refresh cycle and the server information, and what follows from them. */
(function () {
  if (window.ztvIsHost) return;
  var kDefaultRefreshMs = 5000;
  var running = false;
  var timer = null;
  var lastCycle = null;
  var failures = 0;

  ztv.page = { refresh: null, cycle: null };

  function refreshMs() {
    var value = parseInt(ztv.config().pageRefresh, 10);
    return value > 0 ? value : kDefaultRefreshMs;
  }

  function pathPrefix() {
    var path = window.location.pathname;
    return path.substring(0, path.lastIndexOf("/") + 1);
  }

  function setOffline(offline) {
    var banner = document.getElementById("ztv-offline");
    if (offline && !banner) {
      banner = ztv.el("div", { cls: "offline-banner", id: "ztv-offline", role: "alert", text: ztv.plain(ztv.t("HOMECALL.ERROR_SERVER")).replace(/\n/, ": ").replace(/\n/g, " ") || "Server Error" });
      document.body.appendChild(banner);
    } else if (!offline && banner) banner.remove();
    document.body.classList.toggle("offline", offline);
  }

  function showNotifications(list) {
    var memory = ztv.memory();
    (list || []).forEach(function (notice) {
      var id = String(notice.ID);
      if (memory.shownNotices[id] || memory.closedNotices[id]) return;
      memory.shownNotices[id] = true;
      ztv.toast(notice, function () {
        memory.closedNotices[id] = true;
        ztv.command("clearNotify=" + id);
      });
      // A notice still open when this page goes is shown again by the next one, else it would stay queued.
      window.addEventListener("pagehide", function () {
        if (!memory.closedNotices[id]) delete memory.shownNotices[id];
      });
    });
  }

  function showQuestion(question) {
    var memory = ztv.memory();
    if (!question) { memory.question = null; return; }
    if (memory.question === question || document.getElementById("ztv-question")) return;
    memory.question = question;
    ztv.ask(question, function () { ztv.command("confirmed=" + ztv.encodeText(question)); },
      function () { ztv.command("clearConfirm=1"); });
  }

  function runScripts(scripts) {
    (scripts || []).forEach(function (code) {
      try { (new Function(String(code)))(); } catch (e) { /* a broken script of the program must not stop the page */ }
    });
  }

  function checkServer(info) {
    var config = info.serverConfig || {};
    var memory = ztv.memory();
    var known = ztv.config();
    if (known.refreshCounter !== undefined && config.refreshCounter !== undefined && String(config.refreshCounter) !== String(known.refreshCounter)) {
      if (ztv.host) { ztv.host.location.href = "/"; return false; }
    }
    if (config.serverId && config.serverId !== ztv.cookie("ztvServerId")) {
      ztv.cookie("ztvServerId", config.serverId);
      memory.shownNotices = {};
      memory.closedNotices = {};
      memory.autoServed = false;
      memory.question = null;
      if (ztv.page.refresh) ztv.page.refresh();
    }
    var autoId = String(config.autoServiceId === undefined ? "-1" : config.autoServiceId);
    /* Served once per server id, also across reloads of the frameset; already playing counts as served,
       so that a later choice of the listener is not taken back. */
    function served() {
      memory.autoServed = true;
      if (config.serverId) ztv.cookie("ztvAutoServed", config.serverId);
    }
    if (config.serverId && ztv.cookie("ztvAutoServed") === config.serverId) memory.autoServed = true;
    if (autoId !== "-1" && autoId === String(info.selectedSID)) served();
    if (autoId !== "-1" && autoId !== String(info.selectedSID) && (!memory.autoServed || ztv.isTrue(config.autoServiceFixed))) {
      served();
      ztv.command("selectService=" + autoId, function () {
        var target = ztv.isTrue(config.autoServiceIsAudio) || !config.autoServiceUrl ? "/?selection" : config.autoServiceUrl;
        if (document.body.getAttribute("data-page") === "selection" && target === "/?selection") { if (ztv.page.refresh) ztv.page.refresh(); }
        else ztv.go(target);
      });
    }
    return true;
  }

  ztv.lastInfo = null;
  ztv.poll = function () {
    clearTimeout(timer);
    if (ztv.page.cycle !== null) {
      ztv.get(pathPrefix() + "ajax?getHttpRefreshCycle", function (answer) {
        if (!answer || answer.httpRefreshCycle === undefined) return;
        var cycle = String(answer.httpRefreshCycle);
        if (lastCycle === null) lastCycle = String(ztv.page.cycle);
        if (cycle !== lastCycle) {
          lastCycle = cycle;
          if (ztv.page.refresh) ztv.page.refresh();
        }
      });
    }
    ztv.get("/ajax?getServerInfo", function (info) {
      if (!info || info.success !== true) {
        failures++;
        if (failures >= 2) setOffline(true);
      } else {
        failures = 0;
        setOffline(false);
        ztv.lastInfo = info;
        if (checkServer(info) !== false) {
          ztv.showServerState(info);
          showNotifications(info.notify);
          showQuestion(info.confirm);
          runScripts(info.injectJS);
          if (ztv.page.onInfo) ztv.page.onInfo(info);
          if (ztv.afterInfo) ztv.afterInfo(info);
        }
      }
      timer = setTimeout(ztv.poll, refreshMs());
    });
  };

  ztv.start = function (cycle, refresh) {
    if (running) return;
    running = true;
    ztv.page.cycle = cycle === undefined || cycle === "" || /[{}]/.test(String(cycle)) ? null : cycle;
    ztv.page.refresh = refresh || null;
    ztv.poll();
  };

  /* Keys of the page: Space mutes, left and right change the volume, up and down step through the list. */
  ztv.ready(function () {
    document.addEventListener("keydown", function (event) {
      if (event.altKey || event.ctrlKey || event.metaKey || ztv.isDialogOpen() || document.getElementById("ztv-menu")) return;
      var target = event.target;
      var tag = target && target.tagName ? target.tagName.toLowerCase() : "";
      if (tag === "input" || tag === "select" || tag === "textarea" || (target && target.isContentEditable)) return;
      var key = event.key;
      if ((key === " " || key === "Spacebar") && tag !== "button" && tag !== "a") {
        var muted = ztv.lastInfo && ztv.lastInfo.audioSetup && ztv.isTrue(ztv.lastInfo.audioSetup.audioMuted);
        // Kept at once, so that a second press before the next answer toggles back.
        if (ztv.lastInfo && ztv.lastInfo.audioSetup) ztv.lastInfo.audioSetup.audioMuted = !muted;
        ztv.command("setAudioMuted=" + (muted ? 0 : 1), ztv.poll);
      } else if (key === "ArrowLeft") ztv.command("adjustVolume=0", ztv.poll);
      else if (key === "ArrowRight") ztv.command("adjustVolume=1", ztv.poll);
      else if (key === "ArrowUp") ztv.command("selectServiceDirected=0", function () { if (ztv.page.refresh) ztv.page.refresh(); });
      else if (key === "ArrowDown") ztv.command("selectServiceDirected=1", function () { if (ztv.page.refresh) ztv.page.refresh(); });
      else return;
      event.preventDefault();
    });
  });

  /* The frameset's calls reach the page here. */
  window.ztvPageApi = {
    refresh: function () { if (ztv.page.refresh) ztv.page.refresh(); else window.location.reload(); },
    openScheduler: function () { ztv.openScheduler(); },
    showFeedbackDialog: function () { ztv.showFeedbackDialog(); }
  };

  /* A page opened on its own is shown inside the frameset, which carries the texts. */
  if (!ztv.host && window.top === window) {
    ztv.leaving = true;
    window.location.replace("/#" + window.location.pathname + window.location.search);
  }
})();
