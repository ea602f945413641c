/* Scroll bars drawn by the page. The program's window hides the engine's scroll bars, so each scrolling
   area (the page, a dialog's body, the tools menu) gets a thin bar of its own there: the thumb follows the
   position, can be dragged, and a click beside it moves one screen. Where the engine shows its own bars,
   which take room beside the content, nothing is added. */
(function () {
  var kAreas = "main.page, dialog .dlg-body, #ztv-menu";
  var bars = [];

  function engineBarsShown() {
    var probe = ztv.el("div", {});
    probe.style.cssText = "position:absolute;top:-200px;width:100px;height:100px;overflow:scroll;visibility:hidden";
    document.body.appendChild(probe);
    var shown = probe.offsetWidth - probe.clientWidth > 0;
    probe.remove();
    return shown;
  }

  function place(bar) {
    var area = bar.area;
    var box = area.getBoundingClientRect();
    var visible = area.isConnected && box.height > 0 && area.scrollHeight > area.clientHeight + 1;
    // Only a change is written: the observer below would see every write of the attribute.
    if (bar.track.hidden === visible) bar.track.hidden = !visible;
    if (!visible) return;
    // Inside a dialog that is moved by a transform, fixed positions count from the dialog.
    var origin = { left: 0, top: 0 };
    var parent = bar.track.parentElement;
    if (parent.tagName === "DIALOG" && getComputedStyle(parent).transform !== "none") {
      var frame = parent.getBoundingClientRect();
      origin = { left: frame.left + parent.clientLeft, top: frame.top + parent.clientTop };
    }
    bar.track.style.top = box.top - origin.top + 2 + "px";
    bar.track.style.left = box.right - origin.left - 10 + "px";
    bar.track.style.height = box.height - 4 + "px";
    var span = box.height - 4;
    var size = Math.max(24, span * area.clientHeight / area.scrollHeight);
    var range = area.scrollHeight - area.clientHeight;
    bar.thumb.style.height = size + "px";
    bar.thumb.style.transform = "translateY(" + (range > 0 ? (span - size) * area.scrollTop / range : 0) + "px)";
  }

  function attach(area) {
    if (area.ztvScrollbar) return;
    var thumb = ztv.el("div", { cls: "vscroll-thumb" });
    var track = ztv.el("div", { cls: "vscroll" }, [thumb]);
    track.setAttribute("aria-hidden", "true");
    (area.closest("dialog") || document.body).appendChild(track);
    var bar = { area: area, track: track, thumb: thumb };
    area.ztvScrollbar = bar;
    bars.push(bar);
    area.addEventListener("scroll", function () { place(bar); }, { passive: true });
    track.addEventListener("pointerdown", function (event) {
      event.preventDefault();
      if (event.target !== thumb) {
        var above = event.clientY < thumb.getBoundingClientRect().top;
        area.scrollTop += (above ? -1 : 1) * area.clientHeight * 0.9;
        return;
      }
      var startY = event.clientY;
      var startTop = area.scrollTop;
      var ratio = (area.scrollHeight - area.clientHeight) / Math.max(1, track.clientHeight - thumb.offsetHeight);
      thumb.setPointerCapture(event.pointerId);
      function move(e) { area.scrollTop = startTop + (e.clientY - startY) * ratio; }
      function up() { thumb.removeEventListener("pointermove", move); thumb.removeEventListener("pointerup", up); }
      thumb.addEventListener("pointermove", move);
      thumb.addEventListener("pointerup", up);
    });
    place(bar);
  }

  function refresh() {
    bars = bars.filter(function (bar) {
      if (bar.area.isConnected) return true;
      bar.track.remove();
      return false;
    });
    document.querySelectorAll(kAreas).forEach(attach);
    bars.forEach(place);
  }

  ztv.ready(function () {
    if (window.ztvIsHost || engineBarsShown()) return;
    var pending = false;
    function soon() {
      if (pending) return;
      pending = true;
      requestAnimationFrame(function () { pending = false; refresh(); });
    }
    new MutationObserver(soon).observe(document.body, { childList: true, subtree: true, attributes: true, attributeFilter: ["open", "class", "hidden"] });
    window.addEventListener("resize", soon);
    refresh();
  });
})();
