/* Zentavio page script: the core helpers shared by every page and by the frameset. */
var ztv = window.ztv || {};

ztv.host = (function () {
  try {
    if (window.ztvIsHost) return window;
    if (window.top !== window && window.top.ztvIsHost) return window.top;
  } catch (e) {}
  return null;
})();

/* A text of the interface by its key path, such as "TOOLTIPS.HOME"; the key when there is none. */
ztv.t = function (path) {
  var node = ztv.host ? ztv.host.ztvLang : window.ztvLang;
  var parts = path.split(".");
  for (var i = 0; i < parts.length; i++) {
    if (!node || typeof node !== "object") return "";
    node = node[parts[i]];
  }
  return node === undefined || node === null ? "" : String(node);
};

/* Our own interface texts may carry simple markup: line breaks become line feeds, the other tags go, and
   every character reference, named or numeric, is decoded once, as the browser decodes the text of a page.
   The decoding runs in a document of its own that shows and runs nothing, and with every "<" written as a
   reference no tag can reach its parser: the result is always text. */
ztv.plain = (function () {
  var decoder = null;
  return function (markup) {
    var text = String(markup).replace(/<br\s*\/?>/gi, "\n").replace(/<[^>]*>/g, "");
    if (text.indexOf("&") < 0) return text;
    if (!decoder) decoder = document.implementation.createHTMLDocument("").createElement("div");
    decoder.innerHTML = text.replace(/</g, "&lt;");
    return decoder.textContent;
  };
})();

/* Creates an element; text goes in as text, never as markup. */
ztv.el = function (tag, attrs, children) {
  var node = document.createElement(tag);
  if (attrs) {
    for (var key in attrs) {
      if (!Object.prototype.hasOwnProperty.call(attrs, key) || attrs[key] === null || attrs[key] === undefined) continue;
      if (key === "text") node.textContent = attrs[key];
      else if (key === "cls") node.className = attrs[key];
      else if (key.indexOf("on") === 0) node.addEventListener(key.substring(2), attrs[key]);
      else node.setAttribute(key, attrs[key]);
    }
  }
  (children || []).forEach(function (child) {
    if (child === null || child === undefined) return;
    node.appendChild(typeof child === "string" ? document.createTextNode(child) : child);
  });
  return node;
};

ztv.icon = function (name) {
  return ztv.el("span", { cls: "icon i-" + name, "aria-hidden": "true" });
};

/* A message of our own (notifications, questions) shown with its line breaks and bold parts; every
   other tag is dropped and every text stays text. */
ztv.richText = function (markup) {
  var box = document.createDocumentFragment();
  var parts = String(markup).split(/(<br\s*\/?>|<\/?b>|<li>)/i);
  var bold = false;
  parts.forEach(function (part) {
    var lower = part.toLowerCase();
    if (/^<br/.test(lower)) box.appendChild(document.createElement("br"));
    else if (lower === "<b>") bold = true;
    else if (lower === "</b>") bold = false;
    else if (lower === "<li>") box.appendChild(document.createElement("br"));
    else if (part) {
      var text = document.createTextNode(ztv.plain(part));
      if (bold) { var strong = document.createElement("strong"); strong.appendChild(text); box.appendChild(strong); }
      else box.appendChild(text);
    }
  });
  return box;
};

/* Free text for a command: every character as %uXXXX behind the prefix the server decodes. */
ztv.encodeText = function (text) {
  var out = "__UTF8__";
  for (var i = 0; i < text.length; i++) {
    var c = text.charCodeAt(i);
    if ((c >= 48 && c <= 57) || (c >= 65 && c <= 90) || (c >= 97 && c <= 122)) out += text.charAt(i);
    else out += "%u" + ("000" + c.toString(16).toUpperCase()).slice(-4);
  }
  return out;
};

/* GET a JSON answer; done(answer or null). */
ztv.get = function (url, done, timeoutMs) {
  var request = new XMLHttpRequest();
  var finished = false;
  function finish(value) { if (!finished) { finished = true; if (done) done(value); } }
  request.open("GET", url, true);
  request.timeout = timeoutMs || 8000;
  request.onload = function () {
    if (request.status !== 200) { finish(null); return; }
    var answer = null;
    try { answer = JSON.parse(request.responseText); } catch (e) { answer = null; }
    finish(answer);
  };
  request.onerror = request.ontimeout = request.onabort = function () { finish(null); };
  request.send();
};

/* A command to the program; its answer is not needed. */
ztv.command = function (query, done) {
  ztv.get("/ajax?" + query, done);
};

ztv.cookie = function (name, value) {
  if (value !== undefined) {
    document.cookie = name + "=" + encodeURIComponent(value) + "; path=/; max-age=31536000; SameSite=Strict";
    return value;
  }
  var match = document.cookie.match(new RegExp("(?:^|; )" + name + "=([^;]*)"));
  return match ? decodeURIComponent(match[1]) : null;
};

ztv.isTrue = function (value) {
  return value === true || value === "true" || value === 1 || value === "1";
};

/* Shared memory of the session: kept in the frameset, so that a new page does not repeat a notice. */
ztv.memory = function () {
  var owner = ztv.host || window;
  if (!owner.ztvMemory) owner.ztvMemory = { shownNotices: {}, closedNotices: {}, autoServed: false, question: null, feedback: null };
  return owner.ztvMemory;
};

ztv.config = function () {
  return (ztv.host && ztv.host.ztvConfig) || {};
};

/* Runs fn once the page is parsed; not at all on a page that is being replaced (see 35-poll.js). */
ztv.ready = function (fn) {
  function run() { if (!ztv.leaving && document.body) fn(); }
  if (document.readyState === "loading") document.addEventListener("DOMContentLoaded", run);
  else run();
};
