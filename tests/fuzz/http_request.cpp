// Bytes of one connection, cut into requests as the server does, each parsed into path, name and
// parameters. Must never crash, hang or grow without bound.

#include <cstddef>
#include <cstdint>

#include "common/http/http_request.h"
#include "common/http/http_request_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    HttpRequestReader reader;
    // The bytes arrive in two reads, split where the first byte says.
    const std::size_t split = size > 0 ? data[0] % (size + 1) : 0;
    reader.append(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(split)));
    for (int pass = 0; pass < 2; ++pass) {
        for (;;) {
            HttpRequestHead head;
            const HttpRequestReader::Result result = reader.next(head);
            if (result != HttpRequestReader::Result::Request)
                break;
            HttpRequest request;
            splitRequestTarget(head.target, request);
            (void)isLocalHostHeader(head);
            (void)hasForeignOrigin(head, 38080);
            for (const QString& value : request.parameters)
                (void)decodeUrlValue(QStringLiteral("__UTF8__") + value);
        }
        reader.append(QByteArray(reinterpret_cast<const char*>(data + split), static_cast<qsizetype>(size - split)));
    }
    return 0;
}
