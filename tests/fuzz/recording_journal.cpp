// The journal of an interrupted MP4 recording and the recording's bytes, as a damaged data folder or an
// unclean end may leave them, mended as the next start mends them. Must never crash, hang or allocate by a
// size the journal claims. The input is read as: a flags byte (bit 0: written by this boot), a 16-bit data
// start, a 16-bit length and that many bytes of media data after the recording's header, then journal
// records: 0 a track (type, sample rate, 32 bits each; object type; 8-bit length and configuration), 1 a
// chunk (track, 8 bits; offset from where the last chunk ended, signed 16 bits; count, 8 bits; per sample
// size and duration, 16 bits each), 2 an on-disk mark (32 bits).

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

#include "ptxisoff/iso_movie.h"
#include "services/audio/interrupted_recordings.h"
#include "services/audio/mp4_index.h"

namespace {

class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    bool atEnd() const { return at_ >= size_; }
    std::uint32_t number(int width)
    {
        std::uint32_t value = 0;
        for (int i = 0; i < width; ++i)
            value = value << 8 | (at_ < size_ ? data_[at_++] : 0);
        return value;
    }
    QByteArray bytes(std::size_t length)
    {
        const std::size_t n = std::min(length, size_ - std::min(at_, size_));
        QByteArray out(reinterpret_cast<const char*>(data_ + at_), static_cast<qsizetype>(n));
        at_ += n;
        return out;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

QString folder()
{
    static const QString path = [] {
        const QString made = QDir::tempPath() + QStringLiteral("/ztv-fuzz-journal-%1").arg(::getpid());
        QDir().mkpath(made);
        std::atexit([] {
            QDir(QDir::tempPath() + QStringLiteral("/ztv-fuzz-journal-%1").arg(::getpid())).removeRecursively();
        });
        return made;
    }();
    return path;
}

/// "ftyp", "wide" and the "mdat" header as an MP4 recording starts.
QByteArray recordingHeader()
{
    class Memory : public ISOGenericStream {
    public:
        QByteArray bytes;
        std::uint64_t GetSize() override { return static_cast<std::uint64_t>(bytes.size()); }
        std::uint64_t GetPosition() override { return static_cast<std::uint64_t>(bytes.size()); }
        bool Seek(std::uint64_t) override { return true; }
        std::int32_t Read(std::uint32_t, std::uint8_t*) override { return 0; }
        std::int32_t Write(std::uint32_t length, const std::uint8_t* buffer) override
        {
            bytes.append(reinterpret_cast<const char*>(buffer), length);
            return static_cast<std::int32_t>(length);
        }
    } stream;
    ISOMovie_Release(ISOMovie_Create(&stream, kISOWriteDirect, nullptr));
    return stream.bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QByteArray header = recordingHeader();
    Input in(data, size);
    const bool sameBoot = (in.number(1) & 1) != 0;
    const std::uint32_t dataStart = in.number(2);
    const QString recording = folder() + QStringLiteral("/recording.DAB+.mp4");
    {
        QFile file(recording);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        file.write(header + in.bytes(in.number(2)));
    }
    ZTV::Mp4Index journal;
    if (!journal.create(folder() + QStringLiteral("/index"), recording, dataStart, "this boot"))
        return 0;
    std::uint64_t end = dataStart;
    while (!in.atEnd()) {
        switch (in.number(1) % 3) {
        case 0: {
            ISOSampleDescriptionParams params;
            params.type = static_cast<std::int32_t>(in.number(4));
            params.sampleRate = static_cast<std::int32_t>(in.number(4));
            params.objectTypeIndication = static_cast<std::uint8_t>(in.number(1));
            const QByteArray config = in.bytes(in.number(1));
            params.decoderConfig.assign(config.begin(), config.end());
            journal.addTrack(params);
            break;
        }
        case 1: {
            ZTV::Mp4Index::Chunk chunk;
            chunk.track = in.number(1);
            chunk.offset = end + static_cast<std::uint64_t>(static_cast<std::int16_t>(in.number(2)));
            chunk.samples.resize(in.number(1));
            end = chunk.offset;
            for (ZTV::Mp4Index::Sample& sample : chunk.samples) {
                sample.size = in.number(2);
                sample.duration = in.number(2);
                end += sample.size;
            }
            journal.addChunk(chunk);
            break;
        }
        default:
            journal.markDurable(in.number(4));
        }
    }
    const QString path = journal.fileName();
    journal.close();
    if (const std::optional<ZTV::Mp4Index::Contents> contents = ZTV::Mp4Index::read(path))
        ZTV::InterruptedRecordings::mend(*contents, sameBoot ? QByteArray("this boot") : QByteArray("another"));
    QFile::remove(path);
    return 0;
}
