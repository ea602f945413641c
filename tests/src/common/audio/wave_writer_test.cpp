#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <array>
#include <gmock/gmock.h>
#include <vector>

#include "common/audio/wave_writer.h"

namespace {

using ZTV::WaveWriter;

quint32 le32(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

qint16 le16(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<qint16>(bytes.constData() + at);
}

qint32 le24(const QByteArray& bytes, int at)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData() + at);
    const qint32 value = b[0] | (b[1] << 8) | (b[2] << 16);
    return value >= 0x800000 ? value - 0x1000000 : value;
}

TEST(WaveWriter, HeaderFieldsAreThoseOfCanonicalPcm)
{
    const QByteArray header = ZTV::makeWaveHeader(48000, 6, 24);
    ASSERT_EQ(header.size(), 44);
    EXPECT_EQ(header.mid(0, 4), "RIFF");
    EXPECT_EQ(le32(header, 4), 0x7FFFFFFFu);
    EXPECT_EQ(header.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(header, 16), 16u);
    EXPECT_EQ(le16(header, 20), 1);
    EXPECT_EQ(le16(header, 22), 6);
    EXPECT_EQ(le32(header, 24), 48000u);
    EXPECT_EQ(le32(header, 28), 48000u * 6 * 3);
    EXPECT_EQ(le16(header, 32), 18);
    EXPECT_EQ(le16(header, 34), 24);
    EXPECT_EQ(header.mid(36, 4), "data");
    EXPECT_EQ(le32(header, 40), 0x7FFFFFDBu);
}

TEST(WaveWriter, OpenRefusesParametersOutsideTheFormat)
{
    struct Case {
        int rate, channels, bits;
        bool accepted;
    };
    const std::array cases{Case{96000, 2, 16, true},  Case{96001, 2, 16, false}, Case{0, 2, 16, false},
                           Case{48000, 0, 16, false}, Case{48000, 7, 16, false}, Case{48000, 6, 24, true},
                           Case{48000, 2, 8, false},  Case{48000, 2, 20, false}, Case{48000, 2, 32, false}};
    for (const Case& c : cases) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        WaveWriter writer;
        EXPECT_EQ(writer.open(&buffer, c.rate, c.channels, c.bits), c.accepted)
            << c.rate << " Hz, " << c.channels << " channels, " << c.bits << " bits";
    }
    WaveWriter writer;
    QBuffer closed;
    EXPECT_FALSE(writer.open(&closed, 48000, 2, 16));
    EXPECT_FALSE(writer.open(static_cast<QIODevice*>(nullptr), 48000, 2, 16));
}

TEST(WaveWriter, CloseWritesTheExactSizesToAFileThatFfprobeWouldRead)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("a.wav");
    std::vector<qint16> samples(2000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<qint16>(i * 7 - 5000);
    {
        WaveWriter writer;
        ASSERT_TRUE(writer.open(name, 48000, 2, 16));
        ASSERT_TRUE(writer.writeSamples(samples.data(), static_cast<unsigned>(samples.size())));
        EXPECT_EQ(writer.bytesWritten(), 4000u);
        ASSERT_TRUE(writer.close());
    }
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    ASSERT_EQ(bytes.size(), 44 + 4000);
    EXPECT_EQ(le32(bytes, 4), 4036u);
    EXPECT_EQ(le32(bytes, 40), 4000u);
    EXPECT_EQ(le16(bytes, 44), -5000);
    EXPECT_EQ(le16(bytes, 44 + 2 * 1999), static_cast<qint16>(1999 * 7 - 5000));
}

TEST(WaveWriter, SamplesAreScaledAndClippedToTheOutputWidth)
{
    const std::array<float, 4> floats{1.0F, -1.0F, 0.5F, -0.25F};
    for (const int bits : {16, 24}) {
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        WaveWriter writer;
        ASSERT_TRUE(writer.open(&buffer, 32000, 1, bits));
        ASSERT_TRUE(writer.writeSamples(floats.data(), floats.size()));
        const qint32 wide[] = {0x7FFFFF, -0x800000, 0x123456};
        ASSERT_TRUE(writer.writeSamples(wide, 3));
        const qint16 narrow[] = {-32768, 32767};
        ASSERT_TRUE(writer.writeSamples(narrow, 2));
        const QByteArray& data = buffer.data();
        const auto at = [&](int index) {
            return bits == 16 ? qint32{le16(data, 44 + 2 * index)} : le24(data, 44 + 3 * index);
        };
        if (bits == 16) {
            EXPECT_THAT((std::array{at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8)}),
                        testing::ElementsAre(32767, -32768, 16384, -8192, 32767, -32768, 0x1234, -32768, 32767));
        } else {
            EXPECT_THAT((std::array{at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7), at(8)}),
                        testing::ElementsAre(8388607, -8388608, 4194304, -2097152, 0x7FFFFF, -0x800000, 0x123456,
                                             -32768 * 256, 32767 * 256));
        }
    }
}

TEST(WaveWriter, CloseFailsAndStaysOpenWhenTheDeviceWasClosedBehindIt)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    WaveWriter writer;
    ASSERT_TRUE(writer.open(&buffer, 48000, 2, 16));
    buffer.close();
    EXPECT_FALSE(writer.close());
    EXPECT_TRUE(writer.isOpen());
    QBuffer other;
    other.open(QIODevice::ReadWrite);
    EXPECT_FALSE(writer.open(&other, 48000, 2, 16));
}

TEST(WaveWriter, FixHeaderTakesTheSizesFromTheLength)
{
    QBuffer shortFile;
    shortFile.setData(QByteArray(43, 'x'));
    shortFile.open(QIODevice::ReadWrite);
    ZTV::fixWaveHeader(&shortFile);
    EXPECT_EQ(shortFile.data(), QByteArray(43, 'x'));

    QBuffer file;
    file.setData(ZTV::makeWaveHeader(48000, 2, 16));
    file.open(QIODevice::ReadWrite);
    ZTV::fixWaveHeader(&file);
    EXPECT_EQ(le32(file.data(), 4), 36u);
    EXPECT_EQ(le32(file.data(), 40), 0u);
    EXPECT_EQ(file.pos(), 44);
    file.write(QByteArray(100, '\0'));
    ZTV::fixWaveHeader(&file);
    EXPECT_EQ(le32(file.data(), 4), 136u);
    EXPECT_EQ(le32(file.data(), 40), 100u);
}

TEST(WaveWriter, SixChannelDownmixFollowsTheStereoWeights)
{
    // FL, FR, C, LFE, BL, BR
    const qint16 six[] = {1000, -1000, 400, 9999, 100, -100, 30000, 30000, 30000, 0, 30000, -30000};
    const QByteArray stereo = ZTV::pcmToBytes(six, 12, 6, true);
    ASSERT_EQ(stereo.size(), 8);
    EXPECT_EQ(le16(stereo, 0), 1363);  // trunc(300 + 1000 + 63)
    EXPECT_EQ(le16(stereo, 2), -763);  // trunc(300 - 1000 - 63)
    EXPECT_EQ(le16(stereo, 4), 32767); // clipped
    EXPECT_EQ(le16(stereo, 6), 32767); // trunc(22500 + 30000 - 18900)
    const QByteArray plain = ZTV::pcmToBytes(six, 12, 6, false);
    ASSERT_EQ(plain.size(), 24);
    EXPECT_EQ(le16(plain, 6), 9999);
    EXPECT_EQ(ZTV::silenceBytes(3), QByteArray(6, '\0'));
}

TEST(WaveWriter, FourCCPutsTheFirstCharacterLowest)
{
    EXPECT_EQ(ZTV::fourCC('R', 'I', 'F', 'F'), 0x46464952);
}

} // namespace
