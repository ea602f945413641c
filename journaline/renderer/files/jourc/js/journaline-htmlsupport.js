var ruz = ruz || {};
/* Sets the markup of the element with the given id, when there is one. */
ruz.html = function(id, markup) {
	var element = document.getElementById(id);
	if (element) {
		element.innerHTML = markup;
	}
};
ruz.escapeTags = function(c) {
	if (c == "<") return "&lt;";
	if (c == ">") return "&gt;";
	if (c == "\"") return "&quot;";
	return c;
};
/* The plain text of a piece of HTML, with its tags made harmless. */
ruz.unescapeHTML = function(text) {
	var parser = new DOMParser();
	var plain = parser.parseFromString(text, "text/html").documentElement.textContent || "";
	var escaped = "";
	for (var i = 0; i < plain.length; i++) {
		escaped += ruz.escapeTags(plain.charAt(i));
	}
	return parser.parseFromString(escaped, "text/html").documentElement.textContent || "";
};
