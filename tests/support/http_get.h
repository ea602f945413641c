#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

namespace test {

/// One answer of the program's HTTP server.
struct HttpReply {
    int status = 0;
    QByteArray head;
    QByteArray body;
};

/// Sends one GET to 127.0.0.1:port and reads the whole answer, for at most ten seconds; status 0 when
/// nothing answered. headers holds extra header lines, each ending in "\r\n".
HttpReply httpGet(std::uint16_t port, const QString& target, const QByteArray& headers = QByteArray());

} // namespace test
