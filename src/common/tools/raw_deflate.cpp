#include "common/tools/raw_deflate.h"

#include <zlib.h>

namespace Common::Tools {

namespace {

constexpr int kLevel = 9;
constexpr int kRawWindowBits = -11; // negative: raw deflate with a 2 KiB window
constexpr int kMemoryLevel = 8;

} // namespace

bool rawDeflate(const QByteArray& input, QByteArray& output)
{
    if (input.isEmpty())
        return false;
    z_stream stream{};
    if (deflateInit2(&stream, kLevel, Z_DEFLATED, kRawWindowBits, kMemoryLevel, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    QByteArray buffer(input.size(), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.constData()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(buffer.data());
    stream.avail_out = static_cast<uInt>(buffer.size());
    const int result = deflate(&stream, Z_FINISH);
    const auto produced = static_cast<qsizetype>(stream.total_out);
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return false;
    buffer.truncate(produced);
    output = buffer;
    return true;
}

} // namespace Common::Tools
