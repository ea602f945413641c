/* The recording scheduler: the list of planned recordings, adding, editing and removing them. */
(function () {
  if (window.ztvIsHost) return;
  var kMinute = 60;

  function two(n) { return (n < 10 ? "0" : "") + n; }
  function dateText(date) {
    return date.getFullYear() + "-" + two(date.getMonth() + 1) + "-" + two(date.getDate()) + " " + two(date.getHours()) + ":" + two(date.getMinutes());
  }
  function durationText(seconds) {
    var minutes = Math.round(seconds / kMinute);
    return Math.floor(minutes / 60) + ":" + two(minutes % 60);
  }

  /* A month grid, Sunday first, with previous, next, this month and now. */
  function datePicker(value, onPick) {
    var shown = new Date(value.getFullYear(), value.getMonth(), 1);
    var box = ztv.el("div", { cls: "picker card" });
    function draw() {
      box.textContent = "";
      var back = ztv.label(ztv.el("button", { type: "button", cls: "icon-btn" }, [ztv.icon("prev")]), "TOOLTIPS.DP_MONTH_BACK");
      var forward = ztv.label(ztv.el("button", { type: "button", cls: "icon-btn" }, [ztv.icon("next")]), "TOOLTIPS.DP_MONTH_FORWARD");
      back.addEventListener("click", function () { shown.setMonth(shown.getMonth() - 1); draw(); back = null; box.querySelector(".icon-btn").focus(); });
      forward.addEventListener("click", function () { shown.setMonth(shown.getMonth() + 1); draw(); box.querySelectorAll(".icon-btn")[1].focus(); });
      var months = (ztv.host ? ztv.host.ztvLang : window.ztvLang || {}).MONTH_LONG || [];
      var title = ztv.el("strong", { text: (months[shown.getMonth()] || String(shown.getMonth() + 1)) + " " + shown.getFullYear(), "aria-live": "polite" });
      box.appendChild(ztv.el("div", { cls: "pick-head" }, [back, title, forward]));
      var days = (ztv.host ? ztv.host.ztvLang : window.ztvLang || {}).DAY_SHORT || ["Su", "Mo", "Tu", "We", "Th", "Fr", "Sa"];
      var head = ztv.el("tr");
      days.forEach(function (day) { head.appendChild(ztv.el("th", { scope: "col", text: String(day) })); });
      var table = ztv.el("table", { role: "grid" }, [ztv.el("thead", null, [head])]);
      var tbody = ztv.el("tbody");
      var first = shown.getDay();
      var count = new Date(shown.getFullYear(), shown.getMonth() + 1, 0).getDate();
      var today = new Date();
      var row = ztv.el("tr");
      for (var i = 0; i < first; i++) row.appendChild(ztv.el("td"));
      for (var day = 1; day <= count; day++) {
        (function (d) {
          var pressed = value.getFullYear() === shown.getFullYear() && value.getMonth() === shown.getMonth() && value.getDate() === d;
          var isToday = today.getFullYear() === shown.getFullYear() && today.getMonth() === shown.getMonth() && today.getDate() === d;
          var button = ztv.el("button", { type: "button", cls: isToday ? "today" : "", "aria-pressed": pressed ? "true" : "false", text: String(d) });
          button.addEventListener("click", function () { onPick(new Date(shown.getFullYear(), shown.getMonth(), d)); });
          row.appendChild(ztv.el("td", null, [button]));
        })(day);
        if ((first + day) % 7 === 0) { tbody.appendChild(row); row = ztv.el("tr"); }
      }
      if (row.children.length) tbody.appendChild(row);
      table.appendChild(tbody);
      box.appendChild(table);
      var thisMonth = ztv.el("button", { type: "button", cls: "btn", text: ztv.plain(ztv.t("THIS_MONTH")) });
      thisMonth.addEventListener("click", function () { shown = new Date(today.getFullYear(), today.getMonth(), 1); draw(); });
      var now = ztv.el("button", { type: "button", cls: "btn", text: ztv.plain(ztv.t("NOW")) });
      now.addEventListener("click", function () { onPick(new Date(), true); });
      box.appendChild(ztv.el("div", { cls: "row", style: "margin-top:6px" }, [thisMonth, now]));
    }
    draw();
    return box;
  }

  function timeField(label, date) {
    var input = ztv.el("input", { type: "time", value: two(date.getHours()) + ":" + two(date.getMinutes()), "aria-label": label });
    return input;
  }

  /* One editable moment: a date button with its picker and a time field. */
  function moment(labelKey, initial) {
    var value = new Date(initial.getTime());
    var dateButton = ztv.el("button", { type: "button", cls: "btn" });
    function showDate() { dateButton.textContent = value.getFullYear() + "-" + two(value.getMonth() + 1) + "-" + two(value.getDate()); }
    /* The button shows its date before it gets its tooltip, so that the date stays its name; the time field
       keeps the name it was given. Both have the tooltip as their description. */
    showDate();
    ztv.label(dateButton, "TOOLTIPS.TIMEPICKER_COMPLETE");
    var time = timeField(ztv.plain(ztv.t(labelKey)) + " " + ztv.plain(ztv.t("TOOLTIPS.TIMEPICKER_HOURS")), value);
    ztv.label(time, "TOOLTIPS.TIMEPICKER_SHORT");
    var holder = ztv.el("div");
    dateButton.addEventListener("click", function () {
      if (holder.firstChild) { holder.textContent = ""; return; }
      holder.appendChild(datePicker(value, function (picked, withTime) {
        value.setFullYear(picked.getFullYear(), picked.getMonth(), picked.getDate());
        if (withTime) { value.setHours(picked.getHours(), picked.getMinutes(), 0, 0); time.value = two(value.getHours()) + ":" + two(value.getMinutes()); }
        holder.textContent = "";
        showDate();
        dateButton.focus();
        if (field.onchange) field.onchange();
      }));
    });
    time.addEventListener("change", function () { if (field.onchange) field.onchange(); });
    var field = {
      node: ztv.el("div", { cls: "field" }, [ztv.el("span", { text: ztv.plain(ztv.t(labelKey)) }), ztv.el("div", { cls: "row" }, [dateButton, time]), holder]),
      get: function () {
        var parts = time.value.split(":");
        var result = new Date(value.getTime());
        result.setHours(parseInt(parts[0], 10) || 0, parseInt(parts[1], 10) || 0, 0, 0);
        return result;
      },
      set: function (date) { value = new Date(date.getTime()); time.value = two(date.getHours()) + ":" + two(date.getMinutes()); showDate(); }
    };
    return field;
  }

  function schedule(item, add, done) {
    var query = "schedule=" + item.SID + "&eID=" + item.ensembleId + "&sID=" + item.serviceId + "&start=" + item.timestamp + "&duration=" + item.duration;
    if (item.description) query += "&description=" + ztv.encodeText(item.description);
    if (add) query += "&add=1";
    ztv.command(query, done);
  }

  ztv.openScheduler = function (preset) {
    if (document.getElementById("ztv-scheduler")) return;
    var listBox = ztv.el("ul", { cls: "sched-list", "aria-live": "polite" });
    var status = ztv.el("p", { cls: "muted", text: ztv.plain(ztv.t("SCHEDULER.LIST_LOADING")) });
    var services = [];
    var editing = null;

    var serviceSelect = ztv.el("select", { id: "sched-service" });
    var start = moment("START", new Date(Date.now() + 5 * kMinute * 1000));
    var end = moment("END", new Date(Date.now() + 65 * kMinute * 1000));
    var description = ztv.el("input", { type: "text", id: "sched-desc", maxlength: "120" });
    var durationOut = ztv.el("output", { "for": "sched-service" });
    var error = ztv.el("p", { cls: "form-error", role: "alert" });
    function checkTimes() {
      var seconds = Math.round((end.get() - start.get()) / 1000);
      if (seconds <= 0) {
        error.textContent = "";
        error.appendChild(ztv.richText(ztv.t("SCHEDULER.ERROR_ENDTIME_NEGATIVE")));
        end.set(new Date(start.get().getTime() + 60 * kMinute * 1000));
        seconds = 3600;
      } else error.textContent = "";
      durationOut.textContent = durationText(seconds);
      return seconds;
    }
    start.onchange = checkTimes;
    end.onchange = checkTimes;

    var addTitle = ztv.el("h3", { text: ztv.plain(ztv.t("SCHEDULER.TITLE_ADD")) });
    var form = ztv.el("div", null, [
      addTitle,
      ztv.el("label", { cls: "field" }, [ztv.el("span", { text: ztv.plain(ztv.t("SERVICE")) }), serviceSelect]),
      ztv.el("div", { cls: "row", style: "gap:16px;align-items:flex-start" }, [start.node, end.node]),
      ztv.el("div", { cls: "field" }, [ztv.el("span", { text: ztv.plain(ztv.t("DURATION")) }), durationOut]),
      ztv.el("label", { cls: "field" }, [ztv.el("span", { text: ztv.plain(ztv.t("DESCRIPTION")) }), description]),
      error
    ]);
    var note = ztv.el("p", { cls: "note" });
    note.appendChild(ztv.richText(ztv.t("SCHEDULER.NOTE")));

    function draw(items) {
      listBox.textContent = "";
      status.textContent = items.length ? "" : ztv.plain(ztv.t("SCHEDULER.LIST_EMPTY"));
      status.classList.toggle("hidden", items.length > 0);
      items.forEach(function (item) {
        var from = new Date(item.timestamp * 1000);
        var to = new Date((item.timestamp + item.duration) * 1000);
        var running = ztv.isTrue(item.recording);
        var edit = ztv.label(ztv.el("button", { type: "button", cls: "icon-btn" }, [ztv.icon("edit")]), "TOOLTIPS.SCHEDULER_EDIT");
        var remove = ztv.label(ztv.el("button", { type: "button", cls: "icon-btn" }, [ztv.icon("trash")]), "TOOLTIPS.SCHEDULER_REMOVE");
        edit.addEventListener("click", function () {
          editing = item;
          serviceSelect.value = String(item.SID);
          start.set(from);
          end.set(to);
          description.value = item.description || "";
          addTitle.textContent = ztv.plain(ztv.t("TOOLTIPS.SCHEDULER_EDIT"));
          checkTimes();
          serviceSelect.focus();
        });
        remove.addEventListener("click", function () {
          var question = ztv.t("SCHEDULER.ASK_FOR_DELETION") + (running ? "<br/>" + ztv.t("SCHEDULER.WARN_RUNNING") : "");
          ztv.ask(question, function () { schedule(item, false, load); });
        });
        listBox.appendChild(ztv.el("li", { cls: running ? "running" : "" }, [
          ztv.icon(running ? "record" : "clock"),
          ztv.el("div", { cls: "what" }, [ztv.el("div", { text: item.label + (item.description ? " \u2013 " + item.description : "") }),
            ztv.el("div", { cls: "when", text: dateText(from) + " \u2013 " + dateText(to) + (running ? " \u00B7 " + ztv.plain(ztv.t("TOOLTIPS.RECORDING")) : "") })]),
          edit, remove]));
      });
    }

    function load() {
      ztv.get("/ajax?getSchedulerInfo", function (answer) {
        if (!answer) { status.textContent = ztv.plain(ztv.t("HOMECALL.ERROR_SERVER")); return; }
        services = answer.services || [];
        var chosen = serviceSelect.value;
        serviceSelect.textContent = "";
        services.forEach(function (service) {
          if (!ztv.isTrue(service.isAudio)) return;
          serviceSelect.appendChild(ztv.el("option", { value: String(service.ID), text: service.label + (service.ensemble ? " (" + service.ensemble + ")" : "") }));
          if (ztv.isTrue(service.selected) && !chosen) chosen = String(service.ID);
        });
        if (chosen) serviceSelect.value = chosen;
        draw(answer.scheduleItems || []);
      });
    }

    function serviceById(value) {
      var found = null;
      services.forEach(function (service) { if (String(service.ID) === value) found = service; });
      return found;
    }

    var dialog = ztv.dialog({
      id: "ztv-scheduler", wide: true, title: ztv.plain(ztv.t("SCHEDULER.TITLE")),
      body: [ztv.el("h3", { text: ztv.plain(ztv.t("SCHEDULER.TITLE_LIST")) }), status, listBox, form, note],
      buttons: [
        { text: ztv.plain(ztv.t("CLOSE")), action: function () {} },
        { text: ztv.plain(ztv.t("TOOLTIPS.SCHEDULER_ADD")), primary: true, action: function () {
          var service = serviceById(serviceSelect.value);
          if (!service) return false;
          var seconds = checkTimes();
          var item = { SID: service.ID, ensembleId: service.ensembleId, serviceId: service.serviceId,
            timestamp: Math.floor(start.get().getTime() / 1000), duration: seconds, description: description.value.trim() };
          var previous = editing;
          editing = null;
          addTitle.textContent = ztv.plain(ztv.t("SCHEDULER.TITLE_ADD"));
          if (previous) schedule(previous, false, function () { schedule(item, true, load); });
          else schedule(item, true, load);
          return false;
        } }
      ]
    });
    checkTimes();
    load();
    return dialog;
  };
})();
