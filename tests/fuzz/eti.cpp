// ETI(NI) bytes through the stick's readers: once as a recording on disk (frame index, looped play) and once
// through a named pipe that is written while it is read. The input is a run of pieces: a control byte, a
// 2-byte length, then that many bytes. Control bit 0 makes the piece the start of a whole frame (padded to
// 6144 bytes) with the sync word of bit 1 and, with bit 2, the frame length made to fit the stream lengths;
// the header and MST CRCs of such a frame are made right, so that the fuzzer reaches the frame's fields.
// Pieces without bit 0 pass as they are, between frames or in place of them.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "eti_frame.h"
#include "eti_source.h"

namespace {

using rtkdab::kEtiFrameSize;

void putWord(std::vector<std::uint8_t>& frame, std::size_t at, std::uint16_t word)
{
    frame[at] = static_cast<std::uint8_t>(word >> 8);
    frame[at + 1] = static_cast<std::uint8_t>(word);
}

std::uint16_t word(const std::vector<std::uint8_t>& frame, std::size_t at)
{
    return static_cast<std::uint16_t>(frame[at] << 8 | frame[at + 1]);
}

/// A frame from the piece's bytes, with sync, frame length and CRCs as the control byte asks.
std::vector<std::uint8_t> makeFrame(std::uint8_t control, const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> frame(kEtiFrameSize, 0x55);
    std::memcpy(frame.data(), data, std::min(size, kEtiFrameSize));
    static constexpr std::uint8_t kSync[2][3] = {{0x07, 0x3A, 0xB6}, {0xF8, 0xC5, 0x49}};
    std::memcpy(frame.data() + 1, kSync[(control >> 1) & 1], 3);
    const std::size_t streams = frame[5] & 0x7F;
    if (streams > 64)
        return frame;
    const std::size_t headerEnd = 8 + 4 * streams;
    if ((control & 4) != 0) {
        const bool fic = (frame[5] & 0x80) != 0;
        const std::size_t ficWords = !fic ? 0 : (frame[6] >> 3 & 3) == 3 ? 32 : 24;
        std::size_t streamWords = 0;
        for (std::size_t i = 0; i < streams; ++i)
            streamWords += word(frame, 8 + 4 * i + 2) & 0x03FF;
        const std::size_t words = streams + 1 + ficWords + 2 * streamWords;
        if (16 + 4 * words <= kEtiFrameSize)
            putWord(frame, 6, static_cast<std::uint16_t>((word(frame, 6) & 0xF800) | words));
    }
    putWord(frame, headerEnd + 2, rtkdab::etiCrc(std::span(frame).subspan(4, 6 + 4 * streams)));
    const std::size_t mstStart = headerEnd + 4;
    const std::size_t mstEnd = 8 + 4 * std::size_t{word(frame, 6) & 0x07FFu};
    if (mstEnd >= mstStart && mstEnd + 2 <= kEtiFrameSize)
        putWord(frame, mstEnd, rtkdab::etiCrc(std::span(frame).subspan(mstStart, mstEnd - mstStart)));
    return frame;
}

/// Touches every byte of a frame's parts, so that a view past the frame is caught.
void consume(const std::vector<std::uint8_t>& frame)
{
    const auto parsed = rtkdab::parseEtiFrame(frame);
    if (!parsed)
        std::abort(); // a reader handed out a frame that does not parse
    volatile std::uint8_t sum = 0;
    for (const std::uint8_t byte : parsed->fic)
        sum = static_cast<std::uint8_t>(sum + byte);
    for (const rtkdab::EtiSubchannel& subchannel : parsed->subchannels)
        for (const std::uint8_t byte : subchannel.data)
            sum = static_cast<std::uint8_t>(sum + byte);
}

std::filesystem::path folder()
{
    static std::filesystem::path path;
    if (path.empty()) {
        path = std::filesystem::temp_directory_path() / ("ztv-fuzz-eti-" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        });
    }
    return path;
}

void readRecording(const std::vector<std::uint8_t>& stream)
{
    const std::filesystem::path path = folder() / "recording.eti";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0)
        return;
    const bool written = ::write(fd, stream.data(), stream.size()) == static_cast<ssize_t>(stream.size());
    ::close(fd);
    if (!written)
        return;
    const auto source = rtkdab::EtiSource::open(path);
    if (!source)
        return;
    std::vector<std::uint8_t> frame;
    // Past the end once, so that the loop back to the first frame is taken.
    const std::size_t rounds = 2 * (stream.size() / kEtiFrameSize) + 2;
    for (std::size_t i = 0; i < rounds && source->nextFrame(frame); ++i)
        consume(frame);
}

void readPipe(const std::vector<std::uint8_t>& stream)
{
    const std::filesystem::path path = folder() / "tuner.pipe";
    if (!std::filesystem::exists(path) && ::mkfifo(path.c_str(), 0600) != 0)
        return;
    const auto source = rtkdab::EtiSource::open(path);
    if (!source)
        return;
    const int writer = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer < 0)
        return;
    std::vector<std::uint8_t> frame;
    std::size_t sent = 0;
    // The writer sends in uneven pieces; the reader takes what is there after each one.
    for (std::size_t piece = 1000; sent < stream.size(); piece = piece * 7 % 9001 + 500) {
        const ssize_t n = ::write(writer, stream.data() + sent, std::min(piece, stream.size() - sent));
        if (n > 0)
            sent += static_cast<std::size_t>(n);
        int taken = 0;
        while (source->nextFrame(frame))
            consume(frame), ++taken;
        if (n <= 0 && taken == 0)
            break; // the pipe is full and nothing more comes out of it
    }
    ::close(writer);
    while (source->nextFrame(frame))
        consume(frame);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> stream;
    for (std::size_t at = 0; at + 3 <= size;) {
        const std::uint8_t control = data[at];
        const std::size_t length = std::min<std::size_t>(std::size_t{data[at + 1]} << 8 | data[at + 2], size - at - 3);
        const std::uint8_t* piece = data + at + 3;
        if ((control & 1) != 0) {
            const std::vector<std::uint8_t> frame = makeFrame(control, piece, length);
            stream.insert(stream.end(), frame.begin(), frame.end());
        } else {
            stream.insert(stream.end(), piece, piece + length);
        }
        at += 3 + length;
    }
    readRecording(stream);
    readPipe(stream);
    return 0;
}
