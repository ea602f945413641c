#include "services/audio/mp4_index.h"

#include <QDir>
#include <QFileInfo>
#include <limits>

#include "platform/file_sync.h"

namespace ZTV {

namespace {

// Layout, every number big-endian:
//   header: "ZTVMP4IX", version (16), boot id (8-bit length, bytes), data start (64),
//           recording path (32-bit length, UTF-8), checksum (16) of what precedes it;
//   then records: type (8), payload length (32), payload, checksum (16) of type, length and payload.
constexpr char kMagic[] = "ZTVMP4IX";
constexpr int kMagicLength = 8;
constexpr std::uint16_t kVersion = 1;
constexpr std::uint32_t kMaxPayload = 1 << 20;
constexpr int kMaxSuffix = 9999;
const QString kSuffix = QStringLiteral(".index");

enum RecordType : std::uint8_t { kRecordTrack = 1, kRecordChunk = 2, kRecordDurable = 3 };

void put8(QByteArray& out, std::uint8_t value)
{
    out.append(static_cast<char>(value));
}

void put16(QByteArray& out, std::uint16_t value)
{
    put8(out, static_cast<std::uint8_t>(value >> 8));
    put8(out, static_cast<std::uint8_t>(value));
}

void put32(QByteArray& out, std::uint32_t value)
{
    put16(out, static_cast<std::uint16_t>(value >> 16));
    put16(out, static_cast<std::uint16_t>(value));
}

void put64(QByteArray& out, std::uint64_t value)
{
    put32(out, static_cast<std::uint32_t>(value >> 32));
    put32(out, static_cast<std::uint32_t>(value));
}

std::uint16_t checksum(QByteArrayView bytes)
{
    return qChecksum(bytes);
}

/// Reads big-endian numbers and byte runs; past the end it gives zeros and remembers the overrun.
class Reader {
public:
    explicit Reader(QByteArrayView bytes) : bytes_(bytes) {}

    std::uint64_t number(int width)
    {
        std::uint64_t value = 0;
        for (int i = 0; i < width; ++i)
            value = value << 8 | byte();
        return value;
    }
    QByteArrayView bytes(std::uint64_t length)
    {
        if (length > static_cast<std::uint64_t>(bytes_.size() - at_)) {
            overrun_ = true;
            at_ = bytes_.size();
            return {};
        }
        const QByteArrayView view = bytes_.sliced(at_, static_cast<qsizetype>(length));
        at_ += static_cast<qsizetype>(length);
        return view;
    }
    qsizetype position() const { return at_; }
    bool atEnd() const { return at_ >= bytes_.size(); }
    bool overrun() const { return overrun_; }

private:
    std::uint8_t byte()
    {
        if (at_ >= bytes_.size()) {
            overrun_ = true;
            return 0;
        }
        return static_cast<std::uint8_t>(bytes_[at_++]);
    }

    QByteArrayView bytes_;
    qsizetype at_ = 0;
    bool overrun_ = false;
};

QByteArray trackPayload(const ISOSampleDescriptionParams& params)
{
    QByteArray out;
    put32(out, static_cast<std::uint32_t>(params.type));
    put32(out, static_cast<std::uint32_t>(params.sampleRate));
    put32(out, static_cast<std::uint32_t>(params.averageBitrate));
    put32(out, static_cast<std::uint32_t>(params.maximumBitrate));
    put8(out, params.objectTypeIndication);
    put16(out, static_cast<std::uint16_t>(params.decoderConfig.size()));
    out.append(reinterpret_cast<const char*>(params.decoderConfig.data()),
               static_cast<qsizetype>(params.decoderConfig.size()));
    return out;
}

bool readTrack(Reader& in, ISOSampleDescriptionParams& params)
{
    params.type = static_cast<std::int32_t>(in.number(4));
    params.sampleRate = static_cast<std::int32_t>(in.number(4));
    params.averageBitrate = static_cast<std::int32_t>(in.number(4));
    params.maximumBitrate = static_cast<std::int32_t>(in.number(4));
    params.objectTypeIndication = static_cast<std::uint8_t>(in.number(1));
    const QByteArrayView config = in.bytes(in.number(2));
    params.decoderConfig.assign(config.begin(), config.end());
    return !in.overrun() && in.atEnd();
}

bool readChunk(Reader& in, Mp4Index::Chunk& chunk)
{
    chunk.track = static_cast<std::uint32_t>(in.number(2));
    chunk.offset = in.number(8);
    const auto count = static_cast<std::size_t>(in.number(2));
    chunk.samples.resize(count);
    for (Mp4Index::Sample& sample : chunk.samples) {
        sample.size = static_cast<std::uint32_t>(in.number(4));
        sample.duration = static_cast<std::uint32_t>(in.number(4));
    }
    return !in.overrun() && in.atEnd();
}

} // namespace

QString Mp4Index::folderIn(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("/recording-index");
}

std::optional<Mp4Index::Contents> Mp4Index::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QByteArray bytes = file.readAll();
    Reader in(bytes);
    if (in.bytes(kMagicLength) != QByteArrayView(kMagic, kMagicLength) || in.number(2) != kVersion)
        return std::nullopt;
    Contents contents;
    contents.bootId = in.bytes(in.number(1)).toByteArray();
    contents.dataStart = in.number(8);
    contents.recording = QString::fromUtf8(in.bytes(in.number(4)));
    const qsizetype headerEnd = in.position();
    if (in.overrun() || in.number(2) != checksum(QByteArrayView(bytes).first(headerEnd)))
        return std::nullopt;
    while (!in.atEnd()) {
        const qsizetype start = in.position();
        const auto type = static_cast<std::uint8_t>(in.number(1));
        const QByteArrayView payload = in.bytes(in.number(4));
        const qsizetype end = in.position();
        if (in.overrun() || in.number(2) != checksum(QByteArrayView(bytes).sliced(start, end - start)))
            break; // cut off or damaged: the journal ends with the record before
        Reader record(payload);
        if (type == kRecordTrack) {
            ISOSampleDescriptionParams params;
            if (!readTrack(record, params))
                break;
            contents.tracks.push_back(std::move(params));
        } else if (type == kRecordChunk) {
            Chunk chunk;
            if (!readChunk(record, chunk))
                break;
            contents.chunks.push_back(std::move(chunk));
        } else if (type == kRecordDurable) {
            contents.durableEnd = record.number(8);
        }
    }
    return contents;
}

bool Mp4Index::create(const QString& folder, const QString& recording, std::uint64_t dataStart,
                      const QByteArray& bootId)
{
    close();
    failed_ = false;
    if (!QDir().mkpath(folder))
        return false;
    const QString base = folder + QLatin1Char('/') + QFileInfo(recording).fileName();
    QString name = base + kSuffix;
    for (int counter = 2; !file_.isOpen() && counter <= kMaxSuffix + 1; ++counter) {
        file_.setFileName(name);
        if (file_.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            break;
        if (!QFileInfo::exists(name))
            return false;
        name = base + QLatin1Char('-') + QString::number(counter) + kSuffix;
    }
    if (!file_.isOpen())
        return false;
    QByteArray header(kMagic, kMagicLength);
    put16(header, kVersion);
    const QByteArray boot = bootId.left(std::numeric_limits<std::uint8_t>::max()); // its length takes one byte
    put8(header, static_cast<std::uint8_t>(boot.size()));
    header.append(boot);
    put64(header, dataStart);
    const QByteArray path = QFileInfo(recording).absoluteFilePath().toUtf8();
    put32(header, static_cast<std::uint32_t>(path.size()));
    header.append(path);
    put16(header, checksum(header));
    if (file_.write(header) != header.size()) {
        remove();
        return false;
    }
    Platform::syncFileData(file_.handle());
    Platform::syncFolder(folder);
    return true;
}

void Mp4Index::append(std::uint8_t type, const QByteArray& payload)
{
    if (!file_.isOpen() || failed_ || static_cast<std::uint32_t>(payload.size()) > kMaxPayload)
        return;
    QByteArray record;
    constexpr qsizetype kFramingBytes = 1 + 4 + 2; // type, payload length, checksum
    record.reserve(payload.size() + kFramingBytes);
    put8(record, type);
    put32(record, static_cast<std::uint32_t>(payload.size()));
    record.append(payload);
    put16(record, checksum(record));
    failed_ = file_.write(record) != record.size();
}

void Mp4Index::addTrack(const ISOSampleDescriptionParams& params)
{
    append(kRecordTrack, trackPayload(params));
}

void Mp4Index::addChunk(const Chunk& chunk)
{
    QByteArray out;
    put16(out, static_cast<std::uint16_t>(chunk.track));
    put64(out, chunk.offset);
    put16(out, static_cast<std::uint16_t>(chunk.samples.size()));
    for (const Sample& sample : chunk.samples) {
        put32(out, sample.size);
        put32(out, sample.duration);
    }
    append(kRecordChunk, out);
}

void Mp4Index::markDurable(std::uint64_t dataEnd)
{
    QByteArray out;
    put64(out, dataEnd);
    append(kRecordDurable, out);
    if (file_.isOpen())
        Platform::syncFileData(file_.handle());
}

void Mp4Index::close()
{
    if (file_.isOpen())
        file_.close();
}

void Mp4Index::remove()
{
    close();
    if (!file_.fileName().isEmpty())
        QFile::remove(file_.fileName());
    file_.setFileName(QString());
}

} // namespace ZTV
