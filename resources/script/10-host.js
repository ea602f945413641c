/* The frameset: the main window and the pages call these; they act on the page in the frame. */
(function () {
  if (!window.ztvIsHost) return;
  var kReloadMs = 15 * 60 * 1000;

  function framePage() {
    try {
      var frame = window.frames.ztvContentFrame;
      return frame && frame.ztvPageApi ? frame.ztvPageApi : null;
    } catch (e) { return null; }
  }

  ztv.refreshCurrentPage = function () {
    var page = framePage();
    if (page && page.refresh) page.refresh();
    else if (window.frames.ztvContentFrame) window.frames.ztvContentFrame.location.reload();
  };
  ztv.openScheduler = function () {
    var page = framePage();
    if (page) page.openScheduler();
  };
  ztv.showFeedbackDialog = function () {
    var page = framePage();
    if (page) page.showFeedbackDialog();
  };
  ztv.reloadAll = function () { window.location.href = "/"; };

  /* The address of a page of this server, or null: a path from the root, without what would name another
     host ("//", a backslash, which the browser reads as "/") or what the browser drops from an address
     (blanks, control characters), and that still resolves to this server. The path is checked again once
     resolved: dot segments ("/..//host", "/.//host", also percent-encoded) collapse to a leading "//". */
  function ownAddress(wanted) {
    var plainPath = /^\/(?![\/\\])/;
    if (!plainPath.test(wanted) || /[\\\s\u0000-\u001f\u007f]/.test(wanted)) return null;
    var url;
    try { url = new URL(wanted, window.location.href); } catch (e) { return null; }
    if (url.origin !== window.location.origin || !plainPath.test(url.pathname)) return null;
    return url.pathname + url.search + url.hash;
  }

  /* A page opened on its own comes back here with its address behind "#". */
  document.addEventListener("DOMContentLoaded", function () {
    var wanted = ownAddress(window.location.hash.substring(1));
    if (wanted) {
      var frame = document.getElementById("ztvContentFrame");
      if (frame) frame.src = wanted;
      history.replaceState(null, "", "/");
    }
  });
  setTimeout(ztv.reloadAll, kReloadMs);
})();
