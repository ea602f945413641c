#include "media_data.h"

#include <algorithm>

std::size_t MediaData::write(std::span<const std::uint8_t> bytes)
{
    if (spool_) {
        const std::uint64_t before = spool_->size();
        spool_->write(bytes);
        return std::size_t(spool_->size() - before);
    }
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto piece = std::uint32_t(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        const std::int32_t n = stream_->Write(piece, bytes.data() + done);
        if (n <= 0)
            break;
        done += std::min<std::size_t>(std::size_t(n), piece);
        if (std::uint32_t(n) < piece)
            break;
    }
    position_ += done;
    return done;
}

bool writeToStream(ISOGenericStream& stream, std::span<const std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto piece = std::uint32_t(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        const std::int32_t n = stream.Write(piece, bytes.data() + done);
        if (n <= 0 || std::uint32_t(n) != piece)
            return false;
        done += piece;
    }
    return true;
}
