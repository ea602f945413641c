#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

/// The head of one request as it came over the connection.
struct HttpRequestHead {
    int method = 0; ///< as HttpRequest::method
    QString target; ///< the request target of the request line
    QString raw;    ///< the request line and the header lines, each byte one ISO 8859-1 character
    QHash<QByteArray, QByteArray> headers; ///< names in lower case, values trimmed; a later line replaces
};

/// Cuts requests out of a connection's receive buffer: a head up to its empty line, then a body of
/// Content-Length bytes, which is skipped. Whatever follows stays for the next request.
class HttpRequestReader {
public:
    static constexpr qsizetype kMaxHeadBytes = 16 * 1024;
    static constexpr qint64 kMaxBodyBytes = 1024 * 1024;

    enum class Result {
        NeedMore, ///< no complete request yet
        Request,  ///< one request was taken out of the buffer
        Bad,      ///< the data is no request, or too large: answer 400 and close
    };

    void append(const QByteArray& data) { buffer_ += data; }
    Result next(HttpRequestHead& head);
    bool hasPendingData() const { return !buffer_.isEmpty(); }

private:
    QByteArray buffer_;
};

/// The Host header is missing, 127.0.0.1 or localhost (any port).
bool isLocalHostHeader(const HttpRequestHead& head);
/// Origin or Sec-Fetch-Site names another origin than http://127.0.0.1:port or http://localhost:port.
bool hasForeignOrigin(const HttpRequestHead& head, quint16 port);
/// The path of the page named by the Referer header, with runs of "/" made one; empty without one.
QString refererPath(const HttpRequestHead& head);
