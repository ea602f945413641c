#!/usr/bin/env python3
"""A stand-in for the program's web server with sample data, to look at every page and state of the
interface without a receiver. It renders the real templates with the template language of the program
and serves the built script and style sheet. Usage:
    fixture.py PORT RESOURCES GENERATED [--lang de] [--theme DEFAULT_DARK] [--state normal|empty|recording|offline]
"""
import html, json, os, re, sys, time, xml.etree.ElementTree as ET
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import urlsplit, parse_qsl

args = sys.argv[1:]
port, resources, generated = int(args[0]), args[1], args[2]
opts = dict(zip(args[3::2], args[4::2]))
lang = opts.get("--lang", "en")
theme = opts.get("--theme", "")
state = {"name": opts.get("--state", "normal"), "notices": [], "confirm": None, "cycle": 1, "muted": False,
         "recording": False, "selected": 0x01000000, "favourite": {}, "level": 80, "schedule": []}
here = os.path.dirname(os.path.abspath(__file__))

# --- translations: the program's own .ts sources ---
translations = {}
ts = os.path.join(resources, "translations", "zentavio_%s.ts" % lang)
if lang != "en" and os.path.exists(ts):
    for context in ET.parse(ts).getroot().iter("context"):
        for message in context.iter("message"):
            source, target = message.findtext("source"), message.findtext("translation")
            if source and target and message.find("translation").get("type") != "unfinished":
                translations[(context.findtext("name"), source)] = target
def tr(text, context="ZTV::ServiceManager"):
    return translations.get((context, text), text)

def strings():
    table = json.load(open(os.path.join(here, "strings_en.json")))
    def walk(node):
        if isinstance(node, dict): return {k: walk(v) for k, v in node.items()}
        if isinstance(node, list): return [walk(v) for v in node]
        return tr(node)
    table = walk(table)
    labels = ["Give normal feedback", "Report a bug", "Comment on design and application flow"]
    table["HOMECALL"]["FEEDBACK_TYPES"] = "".join("<option value='%d'>%s</option>" % (i + 1, tr(l)) for i, l in enumerate(labels))
    return table

# --- the template language ---
def resolve(name):
    name = name.lstrip("/")
    for base in ([os.path.join(resources, "..", "build-theme")] if False else []) + [
            os.path.join(generated, "themes", "_themes", theme) if theme else None,
            os.path.join(generated, "interface"), os.path.join(resources, "interface"), os.path.join(resources, "themes")]:
        if base and os.path.isfile(os.path.join(base, name)):
            return os.path.join(base, name)
    return None

def truth(v):
    return v not in ("", "false", None)

def set_var(text, name, value):
    for neg in ("", "not"):
        pattern = re.compile("<if%s %s>" % (neg, re.escape(name)))
        pos = 0
        while True:
            m = pattern.search(text, pos)
            if not m: break
            close = "</if%s %s>" % (neg, name)
            end = text.find(close, m.end())
            if end < 0: pos = m.start() + 1; continue
            keep = truth(value) != bool(neg)
            text = text[:m.start()] + (text[m.end():end] if keep else "") + text[end + len(close):]
            pos = m.start()
    return text.replace("{%s}" % name, value)

def script_json(obj):
    """JSON for a script element, as the program writes it: "<" and "{" inside texts as escapes."""
    def walk(node):
        if isinstance(node, dict): return {k: walk(v) for k, v in node.items()}
        if isinstance(node, list): return [walk(v) for v in node]
        return node.replace("{", "\x01") if isinstance(node, str) else node
    return json.dumps(walk(obj), ensure_ascii=False).replace("<", "\\u003c").replace("\\u0001", "\\u007b")

def to_json(value):
    if isinstance(value, list): return [{k: to_json(v) for k, v in row} for row in value]
    return value

def set_list(text, name, rows):
    text = set_var(text, name, "true" if rows else "false")
    begin, end = "<!-- begin:%s -->" % name, "<!-- end:%s -->" % name
    pos = 0
    while True:
        b = text.find(begin, pos)
        if b < 0: break
        e = text.find(end, b + len(begin))
        if e < 0: text = text[:b] + text[b + len(begin):]; continue
        body = text[b + len(begin):e]
        out = ""
        for i, row in enumerate(rows):
            item = body
            for k, v in row:
                item = set_list(item, name + ":" + k, v) if isinstance(v, list) else set_var(item, name + ":" + k, v)
            for k, v in (("__INDEX__", str(i)), ("__INDEX+ONE__", str(i + 1)), ("__FIRST_ITEM__", "true" if i == 0 else "false"),
                         ("__LAST_ITEM__", "true" if i == len(rows) - 1 else "false")):
                item = set_var(item, name + ":" + k, v)
            out += item
        text = text[:b] + out + text[e + len(end):]
        pos = b + len(out)
    def js(m):
        return "var %s = %s;" % (m.group(1), script_json(to_json(rows)))
    return re.sub(r"<!--\s*#json\s*%s\s*as\s*([^\s]+)\s*-->" % re.escape(name), js, text)

def set_record(text, prefix, fields):
    text = set_var(text, prefix, "true" if fields else "false")
    for k, v in fields:
        text = set_list(text, prefix + ":" + k, v) if isinstance(v, list) else set_var(text, prefix + ":" + k, v)
    return text

def load(name, defs=None):
    path = resolve(name)
    if not path: return ""
    text = open(path, encoding="latin-1").read()
    local = []
    def d(m): local.append((m.group(1), m.group(2))); return ""
    text = re.sub(r'<!-- #replace "([^"]*)":"([^"]*)" -->', d, text)
    text = re.sub(r'<!-- #include "([^"]*)" -->', lambda m: load(m.group(1)), text)
    for k, v in reversed(local):
        text = set_var(text, k, v)
    return text

def render(text, variables):
    for kind, name, value in variables:
        text = {"var": set_var, "list": set_list, "record": set_record}[kind](text, name, value)
    for k, v in (("ZTV_APP_NAME_FULL", "DAB Zentavio Desktop Edition"), ("LANGUAGE", lang), ("PAGE-REFRESH", "1000"), ("ENABLE_AUDIO", "true"),
                 ("ENABLE_AUDIO_DL_LINKS", "false"), ("ENABLE_HOMECALL", "true"), ("ENABLE_SETTINGS", "true"), ("ENABLE_SCHEDULER", "true"),
                 ("ENABLE_THEMES_RUNTIME", "true"), ("ENABLE_SERVICE_LOGOS", "true"), ("ENABLE_SHOW_QUIT", "true")):
        text = set_var(text, k, v)
    while True:
        m = re.search(r"<if(not)? ([^>]*)>", text)
        if not m: break
        close = "</if%s %s>" % (m.group(1) or "", m.group(2))
        e = text.find(close, m.end())
        if e < 0: break
        text = text[:m.start()] + (text[m.end():e] if m.group(1) else "") + text[e + len(close):]
    return re.sub(r"<!--.*?-->", "", text, flags=re.S)

# --- sample data ---
def service(sid, label, ensemble, ptype, dl, subs=(), available=True, logo="", secondary=()):
    row = [("selected", "true" if (sid >> 16) == (state["selected"] >> 16) else "false"), ("HTTP_REFRESH_CYCLE", str(state["cycle"])),
           ("requestPath", "/dab-%d/" % (sid >> 24)), ("ID", str(sid)), ("hasTextMessages", "true" if dl else "false"),
           ("textMessage", dl), ("audioStreamPath", ""), ("isFavourite", "true" if state["favourite"].get(sid) else "false"),
           ("isAudio", "true"), ("isData", "false"), ("isAvailable", "true" if available else "false"), ("audioClassification", "DAB+"),
           ("logo", logo), ("label", label), ("ensemble", ensemble), ("name", label), ("shortname", "dab"), ("ensembleId", "4097"),
           ("validEnsembleId", "true"), ("serviceId", str(sid & 0xFFFF)), ("language", tr("German", "DAB")), ("country", tr("Germany", "DAB")),
           ("type", tr(ptype, "DAB")), ("SUB", [list(s) for s in subs]), ("SECONDARY", [list(s) for s in secondary])]
    return row

def sub(sid, kind, name, available=True):
    return [("ID", str(sid)), ("requestPath", "/%s-1/" % kind), ("shortname", kind), ("name", name), ("label", name),
            ("isAvailable", "true" if available else "false"), ("isData", "true"), ("HTTP_REFRESH_CYCLE", str(state["cycle"]))]

def services():
    if state["name"] == "empty": return []
    rows = [
        service(0x01000000, "Radio Nordwelle", "DR Deutschland", "Pop Music", "Now: Pale Harbour \u2013 Lights Over Water",
                subs=(sub(0x01000001, "sls", "Slideshow"), sub(0x01000002, "bws", "Broadcast Website", False))),
        service(0x01010000, "Klassik Sonora", "DR Deutschland", "Serious Classical", "Symphony No. 2 in D major, second movement"),
        service(0x01020000, "Info 24 <b>Nachrichten</b>", "DR Deutschland", "News", "<img src=x onerror=alert(1)> headlines as text"),
        service(0x02000000, "A station with an extraordinarily long label that does not fit", "Regional Ensemble Suedost Bayern Mitte", "Culture", "", available=False),
        service(0x02010000, "Jazzkeller", "Regional Ensemble", "Jazz Music", "Late night session with the house trio",
                subs=(sub(0x02010001, "journaline", "Journaline"),)),
    ]
    return rows

def server_info():
    return {"success": True, "selectedSID": state["selected"], "sortOrder": 0, "hasFavourites": any(state["favourite"].values()),
            "showFavouritesOnly": False, "homecallID": "", "homecallActive": True, "homecallConfirmed": state["name"] != "homecall",
            "notify": state["notices"], "injectJS": [], **({"confirm": state["confirm"]} if state["confirm"] else {}),
            "serverConfig": {"serverId": "fixture", "refreshCounter": 0, "autoServiceId": "-1", "autoServiceUrl": "", "autoServiceFixed": False, "autoServiceIsAudio": False},
            "services": [{"ID": int(dict(r)["ID"])} for r in services()],
            "receiverInfo": {"usbActive": True, "signalPresent": state["name"] != "nosignal", "signalQuality": 80},
            "audioSetup": {"audioMuted": state["muted"], "audioShift": 0, "audioBalance": 0, "audioLevel": state["level"], "audioLevelChannels": [100] * 6},
            "audioRecording": state["recording"] or state["name"] == "recording",
            "audioChannels": [{"SID": state["selected"], "playing": True, "textMessage": "Now: Pale Harbour \u2013 Lights Over Water", "requestPath": "/dab-1/",
                               "info": {"bitrate": "96.0 kBit/s", "type": "Stereo", "codec": "MPEG-4 HE-AAC v2 (DAB+)"},
                               "dlPlusInfo": [{"name": tr("Item", "ZTV::ServiceAudioDAB"), "data": [{"type": 4, "name": "Artist", "content": "Pale Harbour"}, {"type": 1, "name": "Title", "content": "Lights Over Water"}]},
                                              {"name": "Interactivity", "data": [{"type": 41, "name": "Phone Hotline", "content": "+49 30 1234567"}, {"type": 39, "name": "Homepage", "content": "www.example.org"}]}],
                               "intelliTextInfo": [{"name": "News", "subMenus": [{"name": "Headlines", "data": ["First.", "Second"]}]}]}]}

def rows_json(rows):
    return to_json(rows)

SETTINGS_TEXTS = {
    "STR_OFF": "Off", "STR_ON": "On", "STR_AND": "and", "STR_DELAYED": "Delayed", "STR_INSTANT": "Instant", "STR_NORMAL": "Normal",
    "STR_GENERAL": "General", "STR_SETTINGS": "Settings", "STR_RIGHT": "Right", "STR_LEFT": "Left", "STR_BACK": "Back", "STR_FRONT": "Front",
    "STR_CENTER": "Center", "STR_PRESETS": "Presets", "STR_DATA": "data", "STR_UNLIMITED": "unlimited", "STR_CHANGE": "Change", "STR_PLEASE_NOTE": "Note",
    "STR_TOOLTIP_TITLE": "Tooltip Settings",
    "STR_TOOLTIP_DESCRIPTION": "Mouseover Tooltips give short hints about certain functions and features. You can select wether to show them in a delayed fashion or at all.",
    "STR_BUBBLE_TITLE": "Bubble Settings",
    "STR_BUBBLE_DESCRIPTION": "A bubble message will be shown whenever Dynamic Label+ signals the starts of a new song. You can turn these messages off if so desired.",
    "STR_THEMES_TITLE": "Themes Settings", "STR_THEMES_DESCRIPTION": "You can change themes at runtime. Just choose one, but remember that the changes take effect immediately.",
    "STR_NOTIFY_TITLE": "Notify Settings",
    "STR_NOTIFY_DESCRIPTION": "A bubble message will be shown whenever a notification is popping up. This will be helpful if you don't want to miss out on important messages while the application is minimized.",
    "STR_NOTIFY_MODE_1": "Only report errors", "STR_NOTIFY_MODE_2": "Report errors and warnings", "STR_NOTIFY_MODE_3": "Forward all notifies",
    "STR_CRASH_HANDLING_TITLE": "Crash Handling Settings", "STR_CRASH_HANDLING_DESCRIPTION": "In case of a crash the application can be restarted. Please select the default behaviour:",
    "STR_CRASH_HANDLING_QUIT": "Quit the application",
    "STR_AUDIO": "Audio", "STR_DEVICE_TITLE": "Audio Output Device",
    "STR_DEVICE_DESCRIPTION": "Here you can change the currently assigned audio output device. Simply chose another and the application will automatically switch to that device.",
    "STR_RECORDER_DIRECTORY": "Recorder Directory", "STR_RECORDER_OPEN": "Open Recording Directory",
    "STR_RECORDER_AAC_WARNING": "File format of DAB+ mp4 is not playable with every playback software! (The player needs to support the AAC option of 960 transformation length.)<br/>File format of DAB+ Subchannel is not playable with currently known playback software!",
    "STR_RECORDER_STEREO_SURROUND_WARNING": "For 5.1 Surround transmissions the wave file will carry 6 channels.",
    "STR_RECORDER_NOTIFICATION": "ATTENTION: Recording is currently in progress. Changing these settings will immediately take effect and create a new recording file.",
    "STR_RECORDER_FORMAT_WAV": "Uncompressed Wave File (.wav)", "STR_RECORDER_FORMAT_DABplus_M4A": "DAB+ audio file (.mp4, MPEG-4 HE-AAC)",
    "STR_RECORDER_FORMAT_DABclassic_RAW": "MPEG Audio Layer II (.mp2)", "STR_RECORDER_FORMAT_DABplus_RAW": "DAB+ Subchannel (.dab)",
    "STR_RECORDER_FORMAT_DRM_M4A": "DRM audio file (AAC: .mp4; HVXC/CELP: .wav)", "STR_RECORDER_TIMELIMIT": "Timelimit of Recording Process",
    "STR_RECORDER_SETTINGS": "Recorder Settings", "STR_RECORDER_DIRECTORY_REMOTE_NOTE": "The recording directory can only be changed locally at the moment.",
    "STR_DECODER_SETTINGS": "Decoder Settings", "STR_VOLUME_SETTINGS": "Volume Settings", "STR_AUDIO_DECODER_STEREO": "Mono and Stereo playback only",
    "STR_AUDIO_DECODER_SURROUND": "Surround playback if possible", "STR_SPEAKER_FRONT_LEFT": "Front Left Speaker", "STR_SPEAKER_FRONT_RIGHT": "Front Right Speaker",
    "STR_SPEAKER_CENTER": "Center Speaker", "STR_SPEAKER_SUBWOOFER": "Subwoofer", "STR_SPEAKER_BACK_LEFT": "Back Left Speaker", "STR_SPEAKER_BACK_RIGHT": "Back Right Speaker",
    "STR_SPEAKER_BACK_FRONT": "Back Front Adjustment", "STR_SPEAKER_BALANCE": "Speaker Balance", "STR_ACTIVATE_MODE": "Activate this mode",
    "STR_SELECT_PREFERED_MODE": "Select your prefered Mode", "TOOLTIP_MODE_ACTIVE": "currently active", "STR_INFO": "Info", "STR_HOTKEYS_TITLE": "Hotkeys",
    "STR_HOTKEYS_DESCRIPTION_FOCUSED": "These are the predefined hotkeys to control the application while in focus.",
    "STR_HOTKEYS_DESCRIPTION_GLOBAL": "The following hotkeys are predefined globally and will be active even if application is minimized to tray.",
    "STR_INFO_HTTP_TITLE": "HTTP Settings", "STR_INFO_HTTP_DESCRIPTION": "Here you can find useful information about the internal HTTP server settings.",
}

def settings_vars():
    v = [("var", k, tr(t)) for k, t in SETTINGS_TEXTS.items()]
    v += [("var", "STR_CRASH_HANDLING_RESTART", tr("Restart the application without asking") + "<br/>" + tr("(will prevent the crash report dialog from appearing)")),
          ("var", "STR_CRASH_HANDLING_ASK", tr("Ask the user what to do") + "<br/>" + tr("(will open the crash report dialog)")),
          ("var", "STR_RECORDER_FORMAT_DABclassic", tr("Recorder Format") + " DAB Classic"), ("var", "STR_RECORDER_FORMAT_DABplus", tr("Recorder Format") + " DAB+"),
          ("var", "REMOTE_SETTINGS", "false"), ("var", "OPTION_GUI", "true"), ("var", "CURRENT_BUBBLE_MODE", "1"), ("var", "OPTION_THEMES", "true"),
          ("var", "CURRENT_THEME", "0"), ("list", "THEMES", [[("label", "default"), ("value", "0"), ("selected", "true")], [("label", "default dark"), ("value", "16777216"), ("selected", "false")]]),
          ("var", "CURRENT_NOTIFY_MODE", "2"), ("var", "OPTION_CRASH_HANDLING", "true"), ("var", "CURRENT_CRASH_HANDLING_TYPE", "2"),
          ("var", "SETTINGS_AUDIO", "true"), ("var", "SETTINGS_AUDIO_DEVICE", "true"), ("var", "RECORDING_ENABLED", "true"), ("var", "RECORDING_DAB", "true"),
          ("var", "CURRENT_AUDIO_RECORDER_TIMELIMIT", "3600"), ("var", "CURRENT_RECORDER_DIRECTORY", "/home/listener/Music/Zentavio"),
          ("var", "RECORDING_FORMAT_TYPE_RAW", "0"), ("var", "RECORDING_FORMAT_TYPE_WAVE", "1"), ("var", "RECORDING_FORMAT_TYPE_M4A", "2"),
          ("var", "RECORDING_FORMAT_DABclassic", "1"), ("var", "RECORDING_FORMAT_DABplus", "2"), ("var", "RECORDING_FORMAT_DRM", "3"),
          ("var", "CURRENT_RECORDER_FORMAT_DABclassic_WAV", "true"), ("var", "CURRENT_RECORDER_FORMAT_DABplus_M4A", "true"),
          ("var", "CURRENT_AUDIO_DECODER_MODE", "2"), ("var", "SETTINGS_INFO_HOTKEYS", "true"), ("var", "SETTINGS_INFO_HTTP", "true"), ("var", "STR_INFO_HTTP_PORT", str(port))]
    cap = lambda t: "<div class='button'>%s</div>" % t
    keys = [(cap(tr("Space")), "Mute/Unmute Audio"), (cap("&larr;"), "Decrease Volume"), (cap("&rarr;"), "Increase Volume"), (cap("&uarr;"), "Select previous service"),
            (cap("&darr;"), "Select next service"), (cap("Alt") + " + " + cap("&crarr;"), "Switch Fullscreen/Window"), (cap(tr("Ctrl")) + " + " + cap("Q"), "Quit Application"), (cap("F5"), "Service Selection")]
    v.append(("list", "HOTKEYS1", [[("key", k), ("description", tr(d))] for k, d in keys]))
    media = "<div class='button'>Media " + tr("Key")
    v.append(("list", "HOTKEYS2", [[("key", media + ": <div class='mplaypause'>&nbsp;</div></div>"), ("description", tr("Mute/Unmute Audio"))]]))
    return v

class Handler(BaseHTTPRequestHandler):
    def log_message(self, *a): pass
    def reply(self, body, ctype="text/html; charset=utf-8", status=200):
        data = body.encode("utf-8") if isinstance(body, str) else body
        self.send_response(status); self.send_header("Content-Type", ctype); self.send_header("Content-Length", str(len(data))); self.end_headers(); self.wfile.write(data)
    def do_GET(self):
        if state["name"] == "offline" and "getServerInfo" in self.path and time.time() > started + 3:
            self.close_connection = True; return
        url = urlsplit(self.path)
        query = dict(parse_qsl(url.query, keep_blank_values=True))
        path, name = url.path[:url.path.rfind("/") + 1], url.path[url.path.rfind("/") + 1:]
        if name == "ajax": return self.ajax(path, query)
        if name:
            f = resolve(url.path)
            if not f: return self.reply(render(load("/templates/error/400.html"), []), status=400)
            ctype = {"js": "text/javascript", "css": "text/css", "png": "image/png", "ico": "image/x-icon", "jpg": "image/jpeg"}.get(name.rsplit(".", 1)[-1], "text/html")
            return self.reply(open(f, "rb").read(), ctype)
        rows = services()
        if "settings" in query: return self.reply(render(load("/templates/settings.html"), settings_vars()))
        if "copyright" in query:
            return self.reply(render(load("/templates/copyright.html"), [("var", "DAB_HEMSUND", "true"), ("var", "APP_NAME", "DAB Zentavio Desktop Edition v4.1.0"),
                ("record", "APPINFO", [("CONTENT", [[("key", "Qt"), ("value", "6.4.2")], [("key", "RUZ Decoder"), ("value", "2012-06-19_v1.5.5")], [("key", "DAB Decoder"), ("value", "2012-05-15_v1.0.4")]])]), ("var", "QUORVANE_TIMELINE", "false")]))
        if "selection" in query:
            return self.reply(render(load("/templates/services/selection.html"), [("var", "ENABLE_RECORDING", "true"), ("var", "ENABLE_FAVOURITES", "true"),
                ("var", "SERVICE:HTTP_REFRESH_CYCLE", str(state["cycle"])), ("var", "QUORVANE_TIMELINE", "false"), ("list", "SERVICES", rows)]))
        if path.startswith("/sls-") and "preview" in query:
            return self.reply(open(resolve("/img/preview/sls.png"), "rb").read(), "image/png")
        if path.startswith("/sls-"):
            return self.reply(render(load("/templates/services/sls/index.html"), [("record", "SERVICE", [("HTTP_REFRESH_CYCLE", "1"), ("label", "Slideshow"), ("imageActive", "true"), ("imageURL", "/img/preview/sls.png")]),
                ("record", "ACTIVE-SLIDE", [("name", "slide.png"), ("url", "/img/preview/sls.png"), ("transportId", "7")])]))
        if path.startswith("/bws-"):
            return self.reply(render(load("/templates/services/bws/index.html"), [("var", "INDEX_RECEIVED", "false"), ("var", "INDEX_FILENAME", ""),
                ("record", "SERVICE", [("HTTP_REFRESH_CYCLE", "1")]), ("list", "OBJECTS", [[("contentname", "index.html"), ("filename", "index.html"), ("received", "false")], [("contentname", "logo.png"), ("filename", "img/logo.png"), ("received", "true")]])]))
        strings_text = script_json(strings())
        return self.reply(render(load("/templates/index.html"), [("var", "ZTV_STRINGS", strings_text), ("var", "REFRESH_COUNTER", "0"), ("var", "HOMECALL_CONFIRMED", "true"),
            ("var", "HOMECALL_ACTIVE", "true"), ("var", "HOMECALL_ID", ""), ("var", "SERVER-ID", "fixture"), ("var", "SERVER-REMOTE", "false"), ("var", "SELECTED-SERVICE-ID", str(state["selected"])),
            ("var", "audioRecording", "false"), ("var", "audioMuted", "false"), ("var", "audioLevel", "80"), ("var", "AUDIO_STREAM", "false"), ("var", "REMOTE_CONTROL", "true"), ("var", "REMOTE_CONTROL_MODE", "false")]))
    def ajax(self, path, q):
        ok = {"success": True}
        if "getHttpRefreshCycle" in q: return self.reply(json.dumps({"success": True, "httpRefreshCycle": state["cycle"]}), "application/json")
        if "getServerInfo" in q: return self.reply(json.dumps(server_info()), "application/json")
        if "getServiceList" in q: return self.reply(json.dumps({"success": True, "services": rows_json(services())}), "application/json")
        if "getSchedulerInfo" in q: return self.reply(json.dumps({"success": True, "scheduleItems": state["schedule"], "services": rows_json(services())}), "application/json")
        if "getSettingsUpdate" in q:
            return self.reply(json.dumps({"success": True, "bubbleMode": 1, "notifyMode": 2, "audioRecordingDirectory": "/home/listener/Music/Zentavio",
                "audioRecordingFormat": {"dab": {"classic": 1, "plus": 2}, "drm": {"default": 1}}, "devices": [{"deviceID": -1, "name": tr("Default device", "AudioSystem"), "selected": True}, {"deviceID": 0, "name": "Built-in Audio Analog Stereo", "selected": False}],
                "audioDecoderMode": 2, "audioBinauralPreset": 0, "audioDecodeAll": False}), "application/json")
        if "getImageUrl" in q: return self.reply(json.dumps({"success": True, "imageUrl": "/img/preview/sls.png"}), "application/json")
        if "getObjectList" in q: return self.reply(json.dumps({"success": True, "objects": [{"contentname": "index.html", "filename": "index.html", "received": False}], "indexReceived": False, "indexFilename": ""}), "application/json")
        if "selectService" in q: state["selected"] = int(q["selectService"]); state["cycle"] += 1
        elif "setAudioMuted" in q: state["muted"] = q["setAudioMuted"] == "1"
        elif "setAudioLevel" in q and "channel" not in q: state["level"] = int(q["setAudioLevel"])
        elif "switchRecording" in q: state["recording"] = q["switchRecording"] == "true"
        elif "setServiceFavourite" in q: state["favourite"][int(q["setServiceFavourite"])] = q.get("isFavourite") == "true"; state["cycle"] += 1
        elif "clearNotify" in q: state["notices"] = [n for n in state["notices"] if str(n["ID"]) != q["clearNotify"]]
        elif "clearConfirm" in q or "confirmed" in q: state["confirm"] = None
        elif "notify" in q: state["notices"].append({"ID": len(state["notices"]) + int(time.time()) % 1000, "message": q["notify"], "type": q.get("type", "info"), "duration": -1, "clickable": True})
        elif "ask" in q: state["confirm"] = q["ask"]
        elif "schedule" in q and "add" in q:
            state["schedule"].append({"SID": int(q["schedule"]), "ensembleId": int(q["eID"]), "serviceId": int(q["sID"]), "recording": False, "timestamp": int(q["start"]), "duration": int(q["duration"]), "label": "Radio Nordwelle", "description": q.get("description", ""), "format": -1})
        elif "schedule" in q:
            state["schedule"] = [s for s in state["schedule"] if s["timestamp"] != int(q["start"])]
        self.reply(json.dumps(ok), "application/json")

started = time.time()
ThreadingHTTPServer(("127.0.0.1", port), Handler).serve_forever()
