#pragma once

#include <QByteArray>
#include <QList>
#include <QTcpServer>
#include <QTcpSocket>

namespace test {

/// A report server on the loopback address that answers every whole request with one fixed reply.
class ReportStub {
public:
    explicit ReportStub(QByteArray reply) : reply_(std::move(reply))
    {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = server_.nextPendingConnection()) {
                auto* buffer = new QByteArray;
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    const auto end = buffer->indexOf("\n\n");
                    if (end < 0)
                        return;
                    const auto field = buffer->indexOf("Content-Length: ");
                    const qsizetype length =
                        field < 0 ? 0 : buffer->mid(field + 16, buffer->indexOf('\n', field) - field - 16).toLongLong();
                    if (buffer->size() < end + 2 + length)
                        return;
                    requests.append(buffer->left(end + 2 + length));
                    buffer->remove(0, end + 2 + length);
                    socket->write(reply_);
                });
                QObject::connect(socket, &QTcpSocket::disconnected, [socket, buffer] {
                    delete buffer;
                    socket->deleteLater();
                });
            }
        });
    }

    quint16 port() const { return server_.serverPort(); }
    QList<QByteArray> requests;

private:
    QByteArray reply_;
    QTcpServer server_;
};

inline QByteArray httpReply(int status, const QByteArray& body)
{
    return "HTTP/1.1 " + QByteArray::number(status) + " X\r\nContent-Length: " + QByteArray::number(body.size()) +
           "\r\n\r\n" + body;
}

/// The value of one form field of a multipart request.
inline QByteArray formField(const QByteArray& request, const QByteArray& name)
{
    const QByteArray marker = "name=\"" + name + "\"";
    const auto at = request.indexOf(marker);
    if (at < 0)
        return {};
    auto start = request.indexOf("\n\n", at);
    if (start < 0)
        return {};
    start += 2;
    const auto end = request.indexOf("\n--", start);
    return request.mid(start, end - start).trimmed();
}

} // namespace test
