#include "eti_source.h"

#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "eti_frame.h"

namespace rtkdab {
namespace {

constexpr std::size_t kReadChunk = 64 * kEtiFrameSize;
/// A pipe is read ahead by at most this many frames; the writer waits for the rest.
constexpr std::size_t kPipeBuffer = 16 * kEtiFrameSize;
/// At most this much is dropped from a pipe at once: more than a pipe holds, and well over what a
/// writer at the ETI rate (6144 bytes per 24 ms) sends between two frames of the stick.
constexpr std::size_t kDiscardLimit = 1024 * 1024;

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

/// Finds the next valid frame in `bytes` from `from`; returns its offset, or the offset from which
/// the search must continue once more bytes are there.
struct FrameSearch {
    std::size_t offset;
    bool found;
};

FrameSearch findFrame(std::span<const std::uint8_t> bytes, std::size_t from)
{
    std::size_t at = from;
    while (at + kEtiFrameSize <= bytes.size()) {
        if (hasEtiSync(bytes.subspan(at)) && parseEtiFrame(bytes.subspan(at, kEtiFrameSize)))
            return {at, true};
        ++at;
    }
    return {at, false};
}

/// A recording: the offsets of its valid frames are found once, and the frames are played in a loop.
class RecordingSource final : public EtiSource {
public:
    RecordingSource(int fd, std::vector<off_t> offsets) : fd_(fd), offsets_(std::move(offsets)) {}

    bool nextFrame(std::vector<std::uint8_t>& frame) override
    {
        frame.resize(kEtiFrameSize);
        for (std::size_t tries = 0; tries < offsets_.size(); ++tries) {
            const off_t offset = offsets_[next_];
            next_ = (next_ + 1) % offsets_.size();
            if (::pread(fd_.get(), frame.data(), kEtiFrameSize, offset) == static_cast<ssize_t>(kEtiFrameSize) &&
                parseEtiFrame(frame))
                return true;
        }
        return false;
    }

    static std::vector<off_t> indexFrames(int fd)
    {
        std::vector<off_t> offsets;
        std::vector<std::uint8_t> buffer;
        off_t bufferStart = 0;
        std::size_t searchFrom = 0;
        for (;;) {
            const std::size_t old = buffer.size();
            buffer.resize(old + kReadChunk);
            const ssize_t got = ::read(fd, buffer.data() + old, kReadChunk);
            buffer.resize(old + static_cast<std::size_t>(got > 0 ? got : 0));
            FrameSearch search{searchFrom, true};
            while ((search = findFrame(buffer, search.offset)).found) {
                offsets.push_back(bufferStart + static_cast<off_t>(search.offset));
                search.offset += kEtiFrameSize;
            }
            if (got <= 0)
                return offsets;
            buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(search.offset));
            bufferStart += static_cast<off_t>(search.offset);
            searchFrom = 0;
        }
    }

private:
    FileDescriptor fd_;
    std::vector<off_t> offsets_;
    std::size_t next_ = 0;
};

/// A named pipe, read without blocking; it may have no writer, and writers may come and go.
class PipeSource final : public EtiSource {
public:
    explicit PipeSource(int fd) : fd_(fd) {}

    bool nextFrame(std::vector<std::uint8_t>& frame) override
    {
        fill();
        const FrameSearch search = findFrame(buffer_, 0);
        if (!search.found) {
            buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(search.offset));
            return false;
        }
        const auto start = buffer_.begin() + static_cast<std::ptrdiff_t>(search.offset);
        frame.assign(start, start + static_cast<std::ptrdiff_t>(kEtiFrameSize));
        buffer_.erase(buffer_.begin(), start + static_cast<std::ptrdiff_t>(kEtiFrameSize));
        return true;
    }

    void discardPending() override
    {
        buffer_.resize(kPipeBuffer);
        for (std::size_t dropped = 0; dropped < kDiscardLimit;) {
            const ssize_t got = ::read(fd_.get(), buffer_.data(), buffer_.size());
            if (got <= 0)
                break;
            dropped += static_cast<std::size_t>(got);
        }
        buffer_.clear();
    }

private:
    void fill()
    {
        while (buffer_.size() < kPipeBuffer) {
            const std::size_t old = buffer_.size();
            buffer_.resize(kPipeBuffer);
            const ssize_t got = ::read(fd_.get(), buffer_.data() + old, kPipeBuffer - old);
            buffer_.resize(old + static_cast<std::size_t>(got > 0 ? got : 0));
            if (got <= 0)
                return;
        }
    }

    FileDescriptor fd_;
    std::vector<std::uint8_t> buffer_;
};

} // namespace

std::unique_ptr<EtiSource> EtiSource::open(const std::filesystem::path& path)
{
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return nullptr;
    if (S_ISFIFO(status.st_mode)) {
        // Without blocking, so that opening needs no writer.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            return nullptr;
        return std::make_unique<PipeSource>(fd);
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    std::vector<off_t> offsets = RecordingSource::indexFrames(fd);
    if (offsets.empty()) {
        std::fprintf(stderr, "RTKDAB: %s holds no ETI(NI) frame; the channel stays empty\n", path.c_str());
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<RecordingSource>(fd, std::move(offsets));
}

std::shared_ptr<EtiSource> EtiSources::tune(const std::filesystem::path& path)
{
    struct stat status {};
    const bool isPipe = ::stat(path.c_str(), &status) == 0 && S_ISFIFO(status.st_mode);
    const auto kept = pipes_.find(path);
    if (kept != pipes_.end()) {
        if (isPipe && kept->second.device == status.st_dev && kept->second.inode == status.st_ino) {
            kept->second.source->discardPending();
            return kept->second.source;
        }
        // The path names another file now; nobody can open the old pipe any more.
        pipes_.erase(kept);
    }
    std::shared_ptr<EtiSource> source = EtiSource::open(path);
    if (isPipe && source != nullptr)
        pipes_.insert_or_assign(path, KeptPipe{status.st_dev, status.st_ino, source});
    return source;
}

void EtiSources::discardAllBut(const EtiSource* playing)
{
    for (auto& [path, pipe] : pipes_)
        if (pipe.source.get() != playing)
            pipe.source->discardPending();
}

} // namespace rtkdab
