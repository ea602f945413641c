#include "common/audio/wave_writer.h"

#include <QIODevice>
#include <QtEndian>
#include <algorithm>
#include <array>
#include <cmath>

namespace ZTV {

namespace {

constexpr int kMaxSampleRate = 96000;
constexpr int kMaxChannels = 6;
constexpr double kFloatTo24Bits = 8388608.0; // 2^23
constexpr double kCentreGain = 0.75;
constexpr double kBackGain = 0.63;

void putLe32(char* at, quint32 value)
{
    qToLittleEndian(value, at);
}

void putLe16(char* at, quint16 value)
{
    qToLittleEndian(value, at);
}

bool writeLe32At(QIODevice* device, qint64 position, quint32 value)
{
    if (!device->seek(position))
        return false;
    std::array<char, 4> bytes{};
    putLe32(bytes.data(), value);
    device->write(bytes.data(), bytes.size());
    return true;
}

/// Shifts a sample of inputBits to outputBits, keeping the sign, and clips it to the output range.
int scaleAndClip(int value, int inputBits, int outputBits)
{
    const qint64 wide = inputBits > outputBits ? (qint64{value} >> (inputBits - outputBits))
                                               : (qint64{value} * (qint64{1} << (outputBits - inputBits)));
    const qint64 limit = qint64{1} << (outputBits - 1);
    return static_cast<int>(std::clamp<qint64>(wide, -limit, limit - 1));
}

int writeLowBytes(int value, int count, QIODevice* device)
{
    std::array<char, 4> bytes{};
    putLe32(bytes.data(), static_cast<quint32>(value));
    return device->write(bytes.data(), count) == count ? count : 0;
}

} // namespace

WaveWriter::~WaveWriter()
{
    close();
}

bool WaveWriter::open(const QString& fileName, int rate, int channelCount, int bitsPerSample)
{
    if (opened && !close())
        return false;
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    ownedFile = std::move(file);
    return open(ownedFile.get(), rate, channelCount, bitsPerSample);
}

bool WaveWriter::open(QIODevice* target, int rate, int channelCount, int bitsPerSample)
{
    if (opened && !close())
        return false;
    if (target == nullptr || !target->isOpen() || !target->seek(0))
        return false;
    if (rate < 1 || rate > kMaxSampleRate || channelCount < 1 || channelCount > kMaxChannels)
        return false;
    if (bitsPerSample != 16 && bitsPerSample != 24)
        return false;
    device = target;
    sampleRate = rate;
    channels = channelCount;
    bits = bitsPerSample;
    dataBytes = 0;
    device->write(makeWaveHeader(sampleRate, channels, static_cast<unsigned>(bits)));
    opened = true;
    return true;
}

template <typename Sample>
bool WaveWriter::writeAll(const Sample* samples, unsigned count, int inputBits)
{
    if (!opened || samples == nullptr)
        return false;
    for (unsigned i = 0; i < count; ++i) {
        const int written = writeSample(static_cast<int>(samples[i]), inputBits, bits, device);
        if (written == 0)
            return false;
        dataBytes += static_cast<quint32>(written);
    }
    return true;
}

bool WaveWriter::writeSamples(const qint16* samples, unsigned count)
{
    return writeAll(samples, count, 16);
}

bool WaveWriter::writeSamples(const qint32* samples, unsigned count)
{
    return writeAll(samples, count, 24);
}

bool WaveWriter::writeSamples(const float* samples, unsigned count)
{
    if (!opened || samples == nullptr)
        return false;
    for (unsigned i = 0; i < count; ++i) {
        // Truncated toward zero; clipping follows in the sample writer. The clamp only keeps the
        // conversion defined for values far outside -1.0 .. 1.0.
        const double scaled = std::trunc(double{samples[i]} * kFloatTo24Bits);
        const int value = static_cast<int>(std::clamp(scaled, -2147483648.0, 2147483647.0));
        const int written = writeSample(value, 24, bits, device);
        if (written == 0)
            return false;
        dataBytes += static_cast<quint32>(written);
    }
    return true;
}

bool WaveWriter::close()
{
    if (!opened) {
        if (ownedFile) {
            ownedFile->close();
            ownedFile.reset();
        }
        return true;
    }
    if (!device->isOpen() || !writeLe32At(device, 4, dataBytes + 36))
        return false;
    if (!writeLe32At(device, 40, dataBytes))
        return false;
    if (ownedFile) {
        ownedFile->close();
        ownedFile.reset();
    }
    device = nullptr;
    opened = false;
    return true;
}

QByteArray makeWaveHeader(int sampleRate, int channels, unsigned bits)
{
    const quint32 bytesPerSample = bits / 8;
    QByteArray header(kWaveHeaderBytes, '\0');
    char* at = header.data();
    std::copy_n("RIFF", 4, at);
    putLe32(at + 4, kWaveRiffSizePlaceholder);
    std::copy_n("WAVE", 4, at + 8);
    std::copy_n("fmt ", 4, at + 12);
    putLe32(at + 16, 16);
    putLe16(at + 20, 1);
    putLe16(at + 22, static_cast<quint16>(channels));
    putLe32(at + 24, static_cast<quint32>(sampleRate));
    putLe32(at + 28, static_cast<quint32>(sampleRate) * static_cast<quint32>(channels) * bytesPerSample);
    putLe16(at + 32, static_cast<quint16>(static_cast<quint32>(channels) * bytesPerSample));
    putLe16(at + 34, static_cast<quint16>(bits));
    std::copy_n("data", 4, at + 36);
    putLe32(at + 40, kWaveDataSizePlaceholder);
    return header;
}

void fixWaveHeader(QIODevice* device)
{
    if (device == nullptr || !device->isOpen() || device->size() < kWaveHeaderBytes)
        return;
    const auto size = static_cast<quint32>(device->size());
    if (!writeLe32At(device, 4, size - 8))
        return;
    if (!writeLe32At(device, 40, size - kWaveHeaderBytes))
        return;
    device->seek(size);
}

int writeSample16(int value, int inputBits, QIODevice* device)
{
    return writeLowBytes(scaleAndClip(value, inputBits, 16), 2, device);
}

int writeSample24(int value, int inputBits, QIODevice* device)
{
    return writeLowBytes(scaleAndClip(value, inputBits, 24), 3, device);
}

int writeSample(int value, int inputBits, const int& bits, QIODevice* device)
{
    if (bits == 16)
        return writeSample16(value, inputBits, device);
    if (bits == 24)
        return writeSample24(value, inputBits, device);
    return 0;
}

QByteArray pcmToBytes(const qint16* samples, unsigned count, int numChannels, const bool& downmix)
{
    const auto toBytes = [](int value, char* at) { putLe16(at, static_cast<quint16>(scaleAndClip(value, 16, 16))); };
    if (!downmix || numChannels != 6) {
        QByteArray bytes(static_cast<qsizetype>(count) * 2, '\0');
        for (unsigned i = 0; i < count; ++i)
            toBytes(samples[i], bytes.data() + 2 * i);
        return bytes;
    }
    // Whole groups of six only: a trailing partial group is dropped.
    const unsigned groups = count / 6;
    QByteArray bytes(static_cast<qsizetype>(groups) * 4, '\0');
    for (unsigned g = 0; g < groups; ++g) {
        const qint16* s = samples + 6 * g; // FL, FR, C, LFE, BL, BR
        const double centre = s[2] * kCentreGain;
        toBytes(static_cast<int>(std::trunc(centre + s[0] + s[4] * kBackGain)), bytes.data() + 4 * g);
        toBytes(static_cast<int>(std::trunc(centre + s[1] + s[5] * kBackGain)), bytes.data() + 4 * g + 2);
    }
    return bytes;
}

QByteArray silenceBytes(unsigned count)
{
    return QByteArray(static_cast<qsizetype>(count) * 2, '\0');
}

int fourCC(char a, char b, char c, char d)
{
    // Each character is sign-extended before it is shifted, as the stored codes expect.
    const auto at = [](char ch, int shift) { return static_cast<unsigned>(static_cast<int>(ch)) << shift; };
    return static_cast<int>(at(a, 0) | at(b, 8) | at(c, 16) | at(d, 24));
}

quint32 toLittleEndian32(quint32 value)
{
    return qToLittleEndian(value);
}

quint16 toLittleEndian16(quint16 value)
{
    return qToLittleEndian(value);
}

} // namespace ZTV
