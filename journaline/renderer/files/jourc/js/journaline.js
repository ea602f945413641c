var ruz = ruz || {};
/* Asynchronous GET of a JSON answer; the callback gets the parsed answer, or {success: false}. */
ruz.getJSON = function(url, callback) {
	var request = null;
	try {
		request = new XMLHttpRequest();
	} catch (e) {
		request = null;
	}
	if (!request) {
		callback({success: false});
		return;
	}
	request.onreadystatechange = function() {
		if (request.readyState != 4) {
			return;
		}
		var text = request.responseText || "";
		if (request.status == 200 && text.indexOf("{\"success\"") == 0) {
			var answer = null;
			try {
				answer = JSON.parse(text);
			} catch (e) {
				answer = {success: false};
			}
			callback(answer);
		}
	};
	request.open("GET", url, true);
	request.send(null);
};
