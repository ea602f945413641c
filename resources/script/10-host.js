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

  /* A page opened on its own comes back here with its address behind "#". */
  document.addEventListener("DOMContentLoaded", function () {
    var wanted = window.location.hash.substring(1);
    if (/^\/[A-Za-z0-9_\-\/?.=&]*$/.test(wanted) && wanted.indexOf("//") < 0) {
      var frame = document.getElementById("ztvContentFrame");
      if (frame) frame.src = wanted;
      history.replaceState(null, "", "/");
    }
  });
  setTimeout(ztv.reloadAll, kReloadMs);
})();
