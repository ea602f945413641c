#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtGlobal>
#include <memory>

class QIODevice;

namespace ZTV {

/// Canonical PCM WAV files with a 44-byte header; every value in the file is little-endian. Nothing here
/// logs or locks: the caller's lock covers each call.

/// Header placeholders while writing, so that a reader sees a very long stream.
constexpr quint32 kWaveRiffSizePlaceholder = 0x7FFFFFFF;
constexpr quint32 kWaveDataSizePlaceholder = kWaveRiffSizePlaceholder - 36;
constexpr int kWaveHeaderBytes = 44;

/// Writes a WAV stream to a device or to a file of its own; the sizes are written by `close`.
class WaveWriter {
public:
    WaveWriter() = default;
    ~WaveWriter();
    WaveWriter(const WaveWriter&) = delete;
    WaveWriter& operator=(const WaveWriter&) = delete;

    bool open(const QString& fileName, int sampleRate, int channels, int bits);
    bool open(QIODevice* device, int sampleRate, int channels, int bits);
    /// 16-bit input samples.
    bool writeSamples(const qint16* samples, unsigned count);
    /// 24-bit input samples.
    bool writeSamples(const qint32* samples, unsigned count);
    /// Samples in -1.0 .. 1.0, taken as 24-bit values.
    bool writeSamples(const float* samples, unsigned count);
    bool close();

    bool isOpen() const { return opened; }
    quint32 bytesWritten() const { return dataBytes; }

private:
    template <typename Sample>
    bool writeAll(const Sample* samples, unsigned count, int inputBits);

    QIODevice* device = nullptr;
    std::unique_ptr<QFile> ownedFile;
    bool opened = false;
    quint32 dataBytes = 0;
    int sampleRate = 0;
    int channels = 0;
    int bits = 0;
};

QByteArray makeWaveHeader(int sampleRate, int channels, unsigned bits);
/// Patches the sizes from the device's length, for a file that is appended to; the position ends at the end.
void fixWaveHeader(QIODevice* device);
/// Bring a sample of inputBits to 16 or 24 bits, clip and write it; the bytes written, or 0 on a short write.
int writeSample16(int value, int inputBits, QIODevice* device);
int writeSample24(int value, int inputBits, QIODevice* device);
int writeSample(int value, int inputBits, const int& bits, QIODevice* device);
/// 16-bit little-endian bytes; with downmix, six channels (FL, FR, C, LFE, BL, BR) become stereo.
QByteArray pcmToBytes(const qint16* samples, unsigned count, int numChannels, const bool& downmix);
QByteArray silenceBytes(unsigned count);
int fourCC(char a, char b, char c, char d);
quint32 toLittleEndian32(quint32 value);
quint16 toLittleEndian16(quint16 value);

} // namespace ZTV
