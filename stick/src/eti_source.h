#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

namespace rtkdab {

/// Where the frames of a tuned channel come from: a recording that loops, or a named pipe that is
/// read as it comes. Damaged frames are skipped.
class EtiSource {
public:
    virtual ~EtiSource() = default;

    /// Copies the next valid frame into `frame`; false when none is available now.
    virtual bool nextFrame(std::vector<std::uint8_t>& frame) = 0;

    /// Opens the recording or pipe at `path`; none when there is no such file, or when a recording
    /// holds no ETI frame (reported with one line on standard error).
    static std::unique_ptr<EtiSource> open(const std::filesystem::path& path);
};

} // namespace rtkdab
