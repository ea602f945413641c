// gzip members (RFC 1952) of MOT bodies and compressed directories, inflated with zlib's raw inflate.

#include "dabdecoder/mot_decoder.h"

#include <zlib.h>

#include <initializer_list>

namespace {

constexpr std::uint32_t kGzipMinimum = 18; // 10-byte header, 8-byte trailer
constexpr std::uint32_t kGzipFixedHeader = 10;
constexpr std::uint32_t kGzipTrailer = 8;
/// Deflate cannot expand data by more than this factor.
constexpr std::uint64_t kDeflateMaxRatio = 1032;

enum GzipFlag : std::uint8_t {
    kFhcrc = 0x02,
    kFextra = 0x04,
    kFname = 0x08,
    kFcomment = 0x10,
    kReserved = 0xE0,
};

bool isGzip(const std::uint8_t* data, std::uint32_t length)
{
    return length >= 3 && data[0] == 0x1F && data[1] == 0x8B && data[2] == 0x08;
}

std::uint32_t isize(const std::uint8_t* data, std::uint32_t length)
{
    const std::uint8_t* p = data + length - 4;
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

/// Offset of the deflate data, or 0 with status set.
std::uint32_t deflateStart(const std::uint8_t* data, std::uint32_t length, int& status)
{
    const std::uint8_t flags = data[3];
    if (flags & kReserved) {
        status = kDabMotDecompressionFault;
        return 0;
    }
    std::uint32_t at = kGzipFixedHeader;
    if (flags & kFextra) {
        if (at + 2 > length) {
            status = kDabMotMissingResource;
            return 0;
        }
        at += 2 + (data[at] | static_cast<std::uint32_t>(data[at + 1]) << 8);
    }
    for (std::uint8_t text : {kFname, kFcomment}) {
        if (!(flags & text))
            continue;
        while (at < length && data[at] != 0)
            ++at;
        if (at >= length) {
            status = kDabMotMissingResource;
            return 0;
        }
        ++at;
    }
    if (flags & kFhcrc)
        at += 2;
    if (at + kGzipTrailer > length) {
        status = kDabMotMissingResource;
        return 0;
    }
    status = kDabMotOk;
    return at;
}

} // namespace

int DABMOT_WLD_GetUncompressedSize(const std::uint8_t* data, std::uint32_t length, std::uint32_t* size)
{
    if (data == nullptr || size == nullptr)
        return kDabMotMissingResource;
    if (!isGzip(data, length))
        return kDabMotDecompressionFault;
    if (length < kGzipMinimum)
        return kDabMotMissingResource;
    const std::uint32_t value = isize(data, length);
    if (value > kDeflateMaxRatio * length) // more than deflate can give
        return kDabMotMissingResource;
    *size = value;
    return kDabMotOk;
}

int DABMOT_WLD_Uncompress(std::uint8_t* out, std::uint32_t* outSize, const std::uint8_t* data, std::uint32_t length)
{
    if (out == nullptr || outSize == nullptr || data == nullptr)
        return kDabMotMissingResource;
    std::uint32_t expected = 0;
    const int sized = DABMOT_WLD_GetUncompressedSize(data, length, &expected);
    if (sized != kDabMotOk)
        return sized;
    int status = kDabMotOk;
    const std::uint32_t start = deflateStart(data, length, status);
    if (status != kDabMotOk)
        return status;
    if (*outSize < expected)
        return kDabMotMissingResource;

    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return kDabMotDecompressionFault;
    stream.next_in = const_cast<Bytef*>(data + start);
    stream.avail_in = length - start - kGzipTrailer;
    stream.next_out = out;
    stream.avail_out = *outSize;
    const int result = inflate(&stream, Z_FINISH);
    const auto produced = static_cast<std::uint32_t>(stream.total_out);
    inflateEnd(&stream);
    if (result != Z_STREAM_END)
        return kDabMotDecompressionFault;
    *outSize = produced;
    return kDabMotOk;
}
