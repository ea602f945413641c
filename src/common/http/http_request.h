#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

#include "common/http/http_content_type.h"

/// One parsed request, as the connection hands it to the handlers.
struct HttpRequest {
    enum Method { OtherMethod = 0, Head = 1, Get = 2, Post = 3 };

    bool remote = false; ///< the peer is not 127.0.0.1
    QString raw;         ///< request line and header lines, each byte one ISO 8859-1 character
    int method = OtherMethod;
    QString uri;                       ///< the request target, runs of "/" made one
    QString path;                      ///< the target's folder part up to its last "/", runs of "/" made one
    QString name;                      ///< the part after the path, up to "?"
    QMap<QString, QString> parameters; ///< query keys as received, values through decodeUrlValue
};

/// What a handler fills; the connection writes it as the reply.
struct HttpResponse {
    int status = 400;
    int reserved = 0;
    HttpContentType contentType = HttpContent::Html;
    QByteArray body;
    /// Content that came from a broadcast: the browser runs it in an opaque origin of its own.
    bool sandboxed = false;
};

/// Decodes a value that the page script marked with "__UTF8__": "%XX", "%xXX" and "%uXXXX" in one pass
/// from left to right; the output is not decoded again. Unmarked values are returned unchanged.
QString decodeUrlValue(const QString& value);

/// Fills uri, path, name and parameters of the request from a request target.
void splitRequestTarget(const QString& target, HttpRequest& request);
