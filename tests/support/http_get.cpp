#include "http_get.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QTcpSocket>

namespace test {

HttpReply httpGet(std::uint16_t port, const QString& target, const QByteArray& headers)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    HttpReply reply;
    if (!socket.waitForConnected(2000))
        return reply;
    socket.write("GET " + target.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + headers + "\r\n");
    QByteArray data;
    QElapsedTimer watch;
    watch.start();
    while (watch.elapsed() < 10000) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(500) &&
            socket.state() != QAbstractSocket::ConnectedState)
            break;
        data += socket.readAll();
        // The server ends its header lines with a bare line feed.
        const qsizetype end = data.indexOf("\n\n");
        if (end < 0)
            continue;
        const qsizetype field = data.indexOf("Content-Length: ");
        const qsizetype length =
            field >= 0 ? data.mid(field + 16, data.indexOf('\n', field) - field - 16).trimmed().toLongLong() : 0;
        if (data.size() >= end + 2 + length) {
            reply.head = data.left(end + 2);
            reply.status = reply.head.mid(9, 3).toInt();
            reply.body = data.mid(end + 2, length);
            break;
        }
    }
    return reply;
}

} // namespace test
