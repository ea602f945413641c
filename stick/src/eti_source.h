#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <sys/types.h>
#include <vector>

namespace rtkdab {

/// Where the frames of a tuned channel come from: a recording that loops, or a named pipe that is
/// read as it comes. Damaged frames are skipped.
class EtiSource {
public:
    virtual ~EtiSource() = default;

    /// Copies the next valid frame into `frame`; false when none is available now.
    virtual bool nextFrame(std::vector<std::uint8_t>& frame) = 0;

    /// Reads and drops what has arrived so far; a recording has nothing to drop.
    virtual void discardPending() {}

    /// Opens the recording or pipe at `path`; none when there is no such file, or when a recording
    /// holds no ETI frame (reported with one line on standard error).
    static std::unique_ptr<EtiSource> open(const std::filesystem::path& path);
};

/// The sources of one stick. A recording is opened afresh at every tuning. A named pipe is opened at its
/// channel's first tuning and then kept open for the life of the stick, so that its writer never meets
/// a closed pipe: while another channel plays, what arrives is read and dropped, and the next tuning
/// drops what is left, so that the channel plays from what arrives then.
class EtiSources {
public:
    /// The source of the channel's file; none when there is none (see EtiSource::open).
    std::shared_ptr<EtiSource> tune(const std::filesystem::path& path);
    /// Reads and drops what arrived in every kept pipe but `playing` (which may be none).
    void discardAllBut(const EtiSource* playing);

private:
    struct KeptPipe {
        dev_t device;
        ino_t inode;
        std::shared_ptr<EtiSource> source;
    };
    std::map<std::filesystem::path, KeptPipe> pipes_;
};

} // namespace rtkdab
