#include "surround_payload.h"

#include "ksv/crc.h"

namespace {

constexpr std::uint32_t kSyncMask = 0xFFE;
constexpr std::uint32_t kSyncWord = 0x8E4;

} // namespace

SurroundSearch Layer2Surround_Extract(KsvBitReader* reader, std::int32_t fieldStartValidBits, std::int32_t fieldBytes,
                                      Layer2SurroundPayload* payload)
{
    payload->bits = 0;
    const std::int32_t before = KsvTools_BitReaderGetValidBits(reader);
    KsvTools_BitReaderSeek(reader, before - fieldStartValidBits);
    const std::int32_t end = fieldStartValidBits - 8 * fieldBytes; // valid bits at the field's end
    auto left = [&] { return KsvTools_BitReaderGetValidBits(reader) - end; };
    SurroundSearch result = SurroundSearch::None;
    bool mismatch = false;
    while (left() >= 24) {
        const std::int32_t candidate = KsvTools_BitReaderGetValidBits(reader);
        const std::uint32_t sync = KsvTools_BitReaderReadBits(reader, 12);
        if ((sync & kSyncMask) != kSyncWord) {
            KsvTools_BitReaderSeek(reader, KsvTools_BitReaderGetValidBits(reader) - candidate + 8);
            continue;
        }
        const bool crc16 = (sync & 1) != 0;
        KsvCrcState crc;
        if (crc16)
            KsvTools_CrcInit(&crc, 0x8005, 0xFFFF, 16);
        else
            KsvTools_CrcInit(&crc, 0x07, 0xFF, 8);
        int slot = KsvTools_CrcStartRegion(&crc, reader, 0);
        const auto type = static_cast<std::uint8_t>(KsvTools_BitReaderReadBits(reader, 4));
        std::int32_t length = static_cast<std::int32_t>(KsvTools_BitReaderReadBits(reader, 8));
        if (length == 255)
            length = static_cast<std::int32_t>(KsvTools_BitReaderReadBits(reader, 16)) + 255;
        KsvTools_CrcEndRegion(&crc, reader, slot);
        const auto check = KsvTools_BitReaderReadBits(reader, crc16 ? 16 : 8);
        if (length > kLayer2MaxSurroundPayload)
            break;
        if (8 * length > left()) {
            // Does not fit the field: not a payload; search on after the sync word's first byte.
            KsvTools_BitReaderSeek(reader, KsvTools_BitReaderGetValidBits(reader) - candidate + 8);
            continue;
        }
        slot = KsvTools_CrcStartRegion(&crc, reader, 0);
        payload->bytes[0] = type;
        for (std::int32_t i = 0; i < length; ++i)
            payload->bytes[1 + i] = static_cast<std::uint8_t>(KsvTools_BitReaderReadBits(reader, 8));
        KsvTools_CrcEndRegion(&crc, reader, slot);
        if (KsvTools_CrcGetValue(&crc) == check) {
            payload->bits = 8 * length + 8;
            result = SurroundSearch::Found;
            break;
        }
        mismatch = true;
    }
    if (result != SurroundSearch::Found) {
        payload->bits = 0;
        result = mismatch ? SurroundSearch::CrcMismatch : SurroundSearch::None;
    }
    KsvTools_BitReaderSeek(reader, KsvTools_BitReaderGetValidBits(reader) - before);
    return result;
}
