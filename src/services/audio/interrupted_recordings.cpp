#include "services/audio/interrupted_recordings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <memory>
#include <vector>

#include "common/log/logger.h"
#include "platform/file_sync.h"
#include "ptxisoff/iso_movie.h"

namespace ZTV {

namespace {

// What a recording file holds before its first sample: "ftyp" with its brands, "wide" and the "mdat" header.
constexpr std::uint64_t kMaxHeaderBytes = 4096;

/// The recording file as the library writes it once more. Until finishing, what it writes is in the file
/// already: the header is kept to be compared with the file's, the samples are only counted. From
/// finishing on, every write goes to the file: the movie box after the data, and the patched "mdat" size.
class MendStream : public ISOGenericStream {
public:
    MendStream(QFile& file, std::uint64_t headerSize) : file_(file), header_(headerSize, 0) {}

    void startFinishing()
    {
        finishing_ = true;
        file_.seek(static_cast<qint64>(position_));
    }
    const std::vector<std::uint8_t>& header() const { return header_; }

    std::uint64_t GetSize() override
    {
        return finishing_ ? static_cast<std::uint64_t>(file_.size()) : std::max(end_, position_);
    }
    std::uint64_t GetPosition() override { return position_; }
    bool Seek(std::uint64_t position) override
    {
        position_ = position;
        return !finishing_ || file_.seek(static_cast<qint64>(position));
    }
    std::int32_t Read(std::uint32_t, std::uint8_t*) override { return 0; }
    std::int32_t Write(std::uint32_t length, const std::uint8_t* buffer) override
    {
        if (finishing_) {
            const qint64 written = file_.write(reinterpret_cast<const char*>(buffer), length);
            if (written > 0)
                position_ += static_cast<std::uint64_t>(written);
            return static_cast<std::int32_t>(written);
        }
        for (std::uint64_t i = 0; i < length && position_ + i < header_.size(); ++i)
            header_[position_ + i] = buffer[i];
        position_ += length;
        end_ = std::max(end_, position_);
        return static_cast<std::int32_t>(length);
    }

private:
    QFile& file_;
    std::vector<std::uint8_t> header_;
    std::uint64_t position_ = 0;
    std::uint64_t end_ = 0;
    bool finishing_ = false;
};

std::uint64_t bigEndian(const QByteArray& bytes, qsizetype at, int width)
{
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + i]);
    return value;
}

/// Whether the file's top-level boxes hold a whole "moov": then it plays, and is not touched.
bool hasMovieBox(QFile& file)
{
    const auto size = static_cast<std::uint64_t>(file.size());
    std::uint64_t at = 0;
    while (at + 8 <= size) {
        if (!file.seek(static_cast<qint64>(at)))
            return false;
        const QByteArray header = file.read(16);
        if (header.size() < 8)
            return false;
        std::uint64_t length = bigEndian(header, 0, 4);
        if (length == 1)
            length = header.size() == 16 ? bigEndian(header, 8, 8) : 0;
        else if (length == 0)
            length = size - at; // to the end of the file
        if (header.mid(4, 4) == "moov")
            return length >= 8 && at + length <= size;
        if (length < 8)
            return false;
        at += length;
    }
    return false;
}

/// The chunks that lie in the file one after another from the data start, as far as they are whole, and,
/// after a power cut, as far as the last mark says they were on the disk. Their end.
std::uint64_t chunksInFile(const Mp4Index::Contents& journal, std::uint64_t fileSize, bool sameBoot,
                           std::vector<const Mp4Index::Chunk*>& chunks)
{
    std::uint64_t end = journal.dataStart;
    for (const Mp4Index::Chunk& chunk : journal.chunks) {
        if (chunk.offset != end || chunk.track >= journal.tracks.size() || chunk.samples.empty())
            break;
        std::uint64_t bytes = 0;
        for (const Mp4Index::Sample& sample : chunk.samples)
            bytes += sample.size;
        if (end + bytes > fileSize || (!sameBoot && end + bytes > journal.durableEnd))
            break;
        end += bytes;
        chunks.push_back(&chunk);
    }
    return end;
}

/// Gives the movie the journal's tracks and writes the chunks' samples (placeholders of their sizes, as the
/// bytes are in the file) one chunk each, as the recording's writer wrote them; counts them into the result.
bool replayChunks(ISOMovie& movie, const Mp4Index::Contents& journal, const std::vector<const Mp4Index::Chunk*>& chunks,
                  InterruptedRecordings::Result& result)
{
    std::vector<ISOTrackWriter*> writers;
    for (const ISOSampleDescriptionParams& params : journal.tracks) {
        // A recording has MPEG-4 audio tracks only, each with its sample rate as its time scale.
        if (params.type != kISOTypeMP4Audio || params.sampleRate <= 0)
            return false;
        ISOTrack* track = movie.AddTrack(0);
        if (track == nullptr)
            return false;
        track->AddSampleDescription(&params);
        writers.push_back(track->GetWriter());
        if (writers.back() == nullptr)
            return false;
    }
    std::vector<std::uint8_t> placeholder;
    for (const Mp4Index::Chunk* chunk : chunks) {
        ISOTrackWriter& writer = *writers[chunk->track];
        const auto rate = static_cast<std::uint32_t>(std::max(journal.tracks[chunk->track].sampleRate, 0));
        writer.SetMaxSamplesPerChunk(static_cast<std::uint32_t>(chunk->samples.size()));
        for (const Mp4Index::Sample& sample : chunk->samples) {
            placeholder.resize(std::max<std::size_t>(placeholder.size(), sample.size));
            writer.WriteSample(placeholder.data(), sample.size, sample.duration, 0, 0, nullptr);
            ++result.samples;
            if (rate > 0)
                result.seconds += static_cast<double>(sample.duration) / rate;
        }
    }
    return true;
}

struct MovieRelease {
    void operator()(ISOMovie* movie) const { ISOMovie_Release(movie); }
};

const QString kLogPrefix = QStringLiteral("InterruptedRecordings::mendAll() -> ");

} // namespace

InterruptedRecordings::Result InterruptedRecordings::mend(const Mp4Index::Contents& journal, const QByteArray& bootId)
{
    Result result;
    const QFileInfo info(journal.recording);
    if (!info.exists()) {
        result.outcome = QDir(info.absolutePath()).exists() ? Result::Gone : Result::Unreachable;
        return result;
    }
    QFile file(journal.recording);
    result.outcome = Result::Unreachable;
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return result;
    if (hasMovieBox(file)) {
        result.outcome = Result::PlaysAlready;
        return result;
    }
    result.outcome = Result::Foreign;
    if (journal.dataStart > kMaxHeaderBytes || journal.dataStart > static_cast<std::uint64_t>(file.size()))
        return result;
    std::vector<const Mp4Index::Chunk*> chunks;
    const std::uint64_t dataEnd = chunksInFile(journal, static_cast<std::uint64_t>(file.size()),
                                               !bootId.isEmpty() && bootId == journal.bootId, chunks);

    // The library writes the movie of the journalled samples as the recording would have: its header must
    // be the file's, and the samples come to lie where the journal found them.
    MendStream stream(file, journal.dataStart);
    std::unique_ptr<ISOMovie, MovieRelease> movie(ISOMovie_Create(&stream, kISOWriteDirect, nullptr));
    if (!movie || stream.GetPosition() != journal.dataStart || !file.seek(0))
        return result;
    const QByteArray header = file.read(static_cast<qint64>(journal.dataStart));
    if (header.size() != static_cast<qsizetype>(stream.header().size()) ||
        !std::equal(stream.header().begin(), stream.header().end(), header.begin(),
                    [](std::uint8_t a, char b) { return a == static_cast<std::uint8_t>(b); }))
        return result;
    try {
        if (!replayChunks(*movie, journal, chunks, result))
            return result;
    } catch (const CISOException&) {
        return result; // a sample description the library refuses
    }
    if (stream.GetPosition() != dataEnd)
        return result;
    stream.startFinishing();
    if (movie->Finish() != 0) {
        result.outcome = Result::Unreachable; // the disk is full: the next start tries again
        return result;
    }
    const std::uint64_t end = stream.GetPosition();
    movie.reset();
    // Not on the disk is not mended: the journal stays for the next start.
    if (!file.resize(static_cast<qint64>(end)) || !Platform::syncFileData(file.handle())) {
        result.outcome = Result::Unreachable;
        return result;
    }
    file.close();
    result.outcome = Result::Mended;
    return result;
}

int InterruptedRecordings::mendAll(const QString& dataFolder)
{
    const QDir folder(Mp4Index::folderIn(dataFolder));
    const QStringList names = folder.entryList({QStringLiteral("*.index")}, QDir::Files, QDir::Name);
    if (names.isEmpty())
        return 0;
    const QByteArray bootId = Platform::bootId();
    int mended = 0;
    for (const QString& name : names) {
        const QString path = folder.filePath(name);
        const std::optional<Mp4Index::Contents> journal = Mp4Index::read(path);
        if (!journal) {
            ZTV_LOG(LogWarning, LogAudioServices,
                    kLogPrefix + QStringLiteral("'%1' is no journal of a recording: deleted").arg(path));
            QFile::remove(path);
            continue;
        }
        const QString file = QDir::toNativeSeparators(journal->recording);
        const Result result = mend(*journal, bootId);
        switch (result.outcome) {
        case Result::Mended:
            ZTV_LOG(LogWarning, LogAudioServices,
                    kLogPrefix + QStringLiteral("mended the interrupted MP4 recording '%1': %2 s of audio in %3 "
                                                "access units")
                                     .arg(file, QString::number(result.seconds, 'f', 1))
                                     .arg(result.samples));
            ++mended;
            break;
        case Result::PlaysAlready:
            ZTV_LOG(LogDetail, LogAudioServices,
                    kLogPrefix + QStringLiteral("the MP4 recording '%1' has its movie box: left as it is").arg(file));
            break;
        case Result::Gone:
            ZTV_LOG(LogWarning, LogAudioServices,
                    kLogPrefix + QStringLiteral("the interrupted MP4 recording '%1' is gone").arg(file));
            break;
        case Result::Unreachable:
            ZTV_LOG(LogWarning, LogAudioServices,
                    kLogPrefix + QStringLiteral("the interrupted MP4 recording '%1' cannot be mended now (its folder "
                                                "is missing or it cannot be written): tried again at the next start")
                                     .arg(file));
            continue; // its journal stays
        case Result::Foreign:
            ZTV_LOG(LogError, LogAudioServices,
                    kLogPrefix +
                        QStringLiteral("error: the interrupted MP4 recording '%1' does not begin as its journal "
                                       "says: left as it is")
                            .arg(file));
            break;
        }
        QFile::remove(path);
    }
    return mended;
}

} // namespace ZTV
