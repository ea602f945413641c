#pragma once

#include <QByteArray>
#include <QMap>
#include <QMutex>
#include <QQueue>
#include <QString>
#include <QThread>
#include <atomic>

#include "common/http/http_content_type.h"

class QTcpSocket;

/// One form field of a POST request: a plain field (text/html) or a file (any other type).
struct RemoteRequestPart {
    HttpContentType contentType = HttpContent::Html;
    QString fileName;
    QByteArray data;

    RemoteRequestPart() = default;
    RemoteRequestPart(HttpContentType type, const QByteArray& bytes, const QString& name = QString())
        : contentType(type), fileName(name), data(bytes)
    {
    }
};

/// One request to the report server.
struct RemoteRequest {
    QString host; ///< the report server's address by default (empty: nothing is sent)
    quint16 port = 80;
    QString path; ///< starts with "/"
    int reserved = 0;
    bool isGet = false;
    bool keepAlive = true;
    QMap<QString, QString> parameters;      ///< query of a GET request
    QMap<QString, RemoteRequestPart> files; ///< form parts of a POST request

    /// Host and port are the report server's, from the settings store.
    RemoteRequest();

    /// The request as it goes over the wire.
    QByteArray toWire() const;
};

namespace ZTV {

/// Sends queued requests one after the other over one connection, in its own thread (start) or in
/// the caller's (runInCurrentThread). Two passes never run at once.
class HttpRemote : public QThread {
    Q_OBJECT

public:
    enum Status {
        Answered = 0,
        UnderWay = 2,
        EmptyQueue = 3,
        NoConnection = 4,
        WriteFailed = 5,
        ReadFailed = 6,
    };

    // Settings-store keys of the report server's address; an empty host sends nothing.
    static const QString kHostKey;
    static const QString kPortKey;

    HttpRemote();
    /// Stops a running pass at its next step and waits for it; queued requests are dropped.
    ~HttpRemote() override;

    /// Queues a copy; ignored without host or path, without parameters and files, or with a form field
    /// or file name that holds a line break or a double quote. Any thread.
    void addRequest(const RemoteRequest& request);
    void runInCurrentThread();
    /// Asks a running pass to end at its next step; later passes end at once too.
    void abort() { running_.store(false); }

    int status() const;
    /// The last answer: its header lines and its whole body.
    QByteArray response() const;
    /// The HTTP status code of the last answer, 0 before one arrived.
    int responseCode() const;
    int queuedCount() const;

signals:
    void remoteFinished();
    void remoteError(int status);

protected:
    void run() override;

private:
    void pass();
    bool takeNext(RemoteRequest& request);
    bool connectTo(QTcpSocket& socket, const RemoteRequest& request);
    bool writeAll(QTcpSocket& socket, const QByteArray& bytes);
    bool readAnswer(QTcpSocket& socket, QByteArray& answer, int& code);
    void fail(Status status, const QString& text);
    void setStatus(int status);

    std::atomic<bool> running_{true};
    QMutex passMutex_; // held for a whole pass
    mutable QMutex queueMutex_;
    QQueue<RemoteRequest> queue_; // guarded by queueMutex_
    mutable QMutex resultMutex_;
    int status_ = UnderWay; // guarded by resultMutex_
    QByteArray response_;   // guarded by resultMutex_
    int responseCode_ = 0;  // guarded by resultMutex_
};

} // namespace ZTV
