// Sub-channel bytes through the audio service's decoder driving: the search for a superframe or Layer II
// start, decoding, and the PAD of every frame (dynamic label, DL Plus, intelliText, an X-PAD child). The first
// byte chooses the sub-channel index, the second the frames per packet (bits 0-2), surround (bit 7) and
// whether the protection of every superframe is made right first (bit 6), so that the PAD in the access units
// is reached.

#include <QRecursiveMutex>

#include <cstdint>
#include <vector>

#include "services/audio/dab_audio_decoder.h"
#include "superframe_protection.h"

namespace {

struct Discard : ZTV::DabAudioDecoder::Listener {
    bool recordsRaw() const override { return true; }
    void rawBytes(const QByteArray&) override {}
    bool frameDecoded(const ZTV::AudioFrame&, bool) override { return true; }
};

struct Child : ZTV::PadClient {
    void padDataGroup(const std::uint8_t*, int) override {}
    int padApplicationType() const override { return 12; }
    QString padShortName() const override { return QStringLiteral("slideshow"); }
    void padAddRef() override {}
    void padRelease() override {}
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const int n = 1 + data[0] % 24;
    const int packet = (1 + data[1] % 8) * 24 * n;
    QRecursiveMutex mutex;
    ZTV::DabAudioDecoder decoder(mutex, [] { return qint64{0}; });
    Child child;
    decoder.setChildRegistration([&child](ZTV::PadHandler& pad) { pad.registerPadApplication(&child, false); });
    if (!decoder.openDecoder(n, (data[1] & 0x80) != 0, true, -1))
        return 0;
    std::vector<std::uint8_t> bytes(data, data + size);
    if ((data[1] & 0x40) != 0) {
        std::vector<std::uint8_t> stream(data + 2, data + size);
        fuzz::protectSuperframes(stream, n);
        std::copy(stream.begin(), stream.end(), bytes.begin() + 2);
    }
    data = bytes.data();
    Discard sink;
    for (std::size_t at = 2; at < size; at += static_cast<std::size_t>(packet)) {
        const std::size_t length = std::min(size - at, static_cast<std::size_t>(packet));
        decoder.decodePacket(data + at, static_cast<int>(length), sink);
    }
    decoder.pad().dlPlusInfo();
    decoder.pad().intelliTextInfo();
    decoder.closeDecoder();
    return 0;
}
