#include "superframe.h"

#include <cstring>

#include "ksv/crc.h"
#include "ksv/system.h"

namespace {

constexpr int kFirstAuStart[7] = {0, 0, 5, 6, 8, 0, 11}; // by AU count
constexpr int kAuCrcBytes = 2;

// Start table of count + 1 entries: the first start, the transmitted au_start values, the audio length.
void readStarts(const std::uint8_t* header, int count, int audioBytes, int* starts)
{
    starts[0] = kFirstAuStart[count];
    starts[count] = audioBytes;
    for (int k = 1; k < count; ++k) {
        const int bit = 24 + 12 * (k - 1);
        const int byte = bit / 8;
        const unsigned word = (static_cast<unsigned>(header[byte]) << 8) | header[byte + 1];
        int start = static_cast<int>(bit % 8 == 0 ? word >> 4 : word & 0xFFF);
        if (start < starts[0] + kAuCrcBytes || start > audioBytes - kAuCrcBytes)
            start = -1;
        starts[k] = start;
    }
}

bool tryAu(const std::uint8_t* superframe, int start, int end)
{
    if (start <= 0 || end <= 0 || end < start + kAuCrcBytes)
        return false;
    return DABplusParser_CheckAuCrc(superframe + start, end - start - kAuCrcBytes);
}

} // namespace

std::uint16_t DABplusParser_ComputeAuCrc(const std::uint8_t* au, int length)
{
    const std::uint16_t crc = KsvTools_Crc16Bytes(0x1021, 0xFFFF, au, static_cast<std::uint32_t>(length));
    return static_cast<std::uint16_t>(~crc);
}

bool DABplusParser_CheckAuCrc(const std::uint8_t* au, int length)
{
    const std::uint16_t stored = static_cast<std::uint16_t>((au[length] << 8) | au[length + 1]);
    return DABplusParser_ComputeAuCrc(au, length) == stored;
}

int DABplusParser_AuCount(int headerByte)
{
    if (headerByte < 0)
        return 0;
    const bool dacRate = (headerByte & 0x40) != 0;
    if (headerByte & 0x20)
        return dacRate ? 3 : 2;
    return dacRate ? 6 : 4;
}

int DABplusParser_RsCorrectSuperframe(std::uint8_t* superframe, KsvRsCodec* codec, int n, bool writeBack,
                                      DABplusUnitRecord* unit)
{
    auto* word = static_cast<std::uint8_t*>(KsvTools_ScratchAlloc(256));
    int corrected = 0;
    int failed = 0;
    for (int j = 0; j < n; ++j) {
        std::memset(word, 0, kRsPaddingBytes);
        for (int i = 0; i < kRsCodewordBytes; ++i)
            word[kRsPaddingBytes + i] = superframe[j + i * n];
        word[255] = 0;
        const int result = KsvTools_RsDecode(codec, word, nullptr, 0);
        bool paddingTouched = false;
        for (int i = 0; i < kRsPaddingBytes && !paddingTouched; ++i)
            paddingTouched = word[i] != 0;
        if (paddingTouched) {
            ++unit->rsPaddingViolations;
            ++failed;
            continue;
        }
        if (result < 0) {
            ++failed;
            continue;
        }
        if (result > 0) {
            unit->rsCorrectedSymbols += result;
            ++corrected;
            if (writeBack) {
                for (int i = 0; i < kRsDataBytes; ++i)
                    superframe[j + i * n] = word[kRsPaddingBytes + i];
            }
        }
    }
    KsvTools_ScratchFree(256);
    unit->rsCodewords = n;
    unit->rsTouched = corrected + failed;
    unit->rsCorrected = corrected;
    if (failed == 0)
        unit->rsOk = 1;
    else
        unit->rsFailed += failed;
    return failed > 0 ? -failed : corrected;
}

int DABplusParser_SplitSuperframe(DABplusAUTable* table, std::uint8_t* superframe, KsvRsCodec* codec, int n,
                                  DABplusUnitRecord* unit, std::int16_t* headerByte)
{
    const int rs = DABplusParser_RsCorrectSuperframe(superframe, codec, n, true, unit);

    std::uint8_t header[kFirecodeBytes];
    std::memcpy(header, superframe, kFirecodeBytes);
    const FirecodeResult fire = DABplusParser_FirecodeCheck(header, true);
    if (fire == FirecodeResult::Clean) {
        unit->firecodeOk = 1;
    } else if (fire == FirecodeResult::Corrected) {
        ++unit->firecodeCorrections;
        unit->firecodeOk = 1;
    } else {
        ++unit->firecodeFailures;
        unit->firecodeOk = 0;
    }
    if (rs >= 0 && fire == FirecodeResult::Clean)
        *headerByte = superframe[2];

    const int count = DABplusParser_AuCount(*headerByte);
    table->count = count;
    if (count == 0)
        return 0;

    const int audioBytes = kRsDataBytes * n;
    int a[kMaxAus + 1];
    int b[kMaxAus + 1];
    readStarts(superframe, count, audioBytes, a);
    readStarts(header, count, audioBytes, b);

    int good = 0;
    int lost = 0;
    for (int k = 0; k < count; ++k) {
        const int p = a[k];
        const int q = b[k];
        const int d = a[k + 1];
        const int e = b[k + 1];
        struct Pair {
            int start, end;
            bool recovered;
        };
        Pair pairs[4];
        int pairCount = 0;
        if (p == q && d == e) {
            pairs[pairCount++] = {p, d, false};
        } else if (p == q) {
            pairs[pairCount++] = {p, e, true};
            pairs[pairCount++] = {p, d, false};
        } else if (d == e) {
            pairs[pairCount++] = {q, d, true};
            pairs[pairCount++] = {p, d, false};
        } else {
            pairs[pairCount++] = {q, e, true};
            pairs[pairCount++] = {p, e, true};
            pairs[pairCount++] = {q, d, true};
            pairs[pairCount++] = {p, d, false};
        }
        table->au[k] = nullptr;
        table->length[k] = 0;
        for (int i = 0; i < pairCount; ++i) {
            if (!tryAu(superframe, pairs[i].start, pairs[i].end))
                continue;
            table->au[k] = superframe + pairs[i].start;
            table->length[k] = pairs[i].end - pairs[i].start - kAuCrcBytes;
            if (pairs[i].recovered)
                ++unit->ausRecovered;
            break;
        }
        if (table->length[k] > 0) {
            ++good;
        } else {
            ++lost;
            ++unit->auLoss[k];
        }
    }
    if (lost == 0)
        unit->allAusDelivered = 1;
    if (rs < 0)
        unit->goodAusAfterFailedCorrection = good;
    unit->unitOk = good == count ? 1 : 0;
    return good;
}
