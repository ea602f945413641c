#include "parser.h"

#include <algorithm>
#include <cstring>

#include "ksv/system.h"

namespace {

constexpr int kAlignment = 8;
constexpr int kLayer2Kind = kDABplusModeLayer2;

void clearUnit(DABplusParser* p)
{
    p->header->unit = DABplusUnitRecord{};
}

void clearTable(DABplusAUTable* table)
{
    for (int i = 0; i < kDABplusMaxAus; ++i) {
        table->au[i] = nullptr;
        table->length[i] = 0;
    }
    table->count = 0;
}

std::uint8_t* frameAt(DABplusParser* p, int index)
{
    return p->frameBuffer + static_cast<std::ptrdiff_t>(index) * p->frameSize;
}

void dropFrontFrames(DABplusParser* p, int count)
{
    if (count <= 0)
        return;
    const int keep = p->framesInBuffer - count;
    if (keep > 0)
        std::memmove(p->frameBuffer, frameAt(p, count),
                     static_cast<std::size_t>(keep) * static_cast<std::size_t>(p->frameSize));
    p->framesInBuffer = std::max(keep, 0);
}

int capacityFrames(const DABplusParser* p)
{
    return kParserBufferBytes / p->frameSize;
}

// Search check of five buffered frames as a superframe, without correcting anything; the header byte, or -1
// when not taken. Only a header whose Fire code is clean is taken: one that needs correcting is left for a
// later superframe, so that sync is never found on a header that merely looks like one after correction.
int DABplusParser_CheckSuperframe(DABplusParser* p)
{
    DABplusUnitRecord& unit = p->header->unit;
    const FirecodeResult fire = DABplusParser_FirecodeCheck(p->frameBuffer, false);
    if (fire == FirecodeResult::Corrected) {
        ++unit.firecodeCorrections;
        return -1;
    }
    if (fire != FirecodeResult::Clean) {
        ++unit.firecodeFailures;
        return -1;
    }
    unit.firecodeOk = 1;
    const int bytes = kSuperframeFrames * p->frameSize;
    if (std::all_of(p->frameBuffer, p->frameBuffer + bytes, [](std::uint8_t b) { return b == 0; }))
        return -1;
    if (DABplusParser_RsCorrectSuperframe(p->frameBuffer, p->rs, p->n, false, &unit) < 0)
        return -1;
    return p->frameBuffer[2];
}

int streamKindOf(int headerByte)
{
    if (headerByte < 0)
        return kDABplusModeUnknown;
    if ((headerByte & 0x20) == 0)
        return kDABplusModeAacLc;
    return (headerByte & 0x08) ? kDABplusModeAacSbrPs : kDABplusModeAacSbr;
}

void dropSync(DABplusParser* p)
{
    p->syncState = ParserSyncState::Searching;
    p->framesPerUnit = 1;
}

void countBadUnit(DABplusParser* p)
{
    ++p->badUnits;
    if (p->syncLossThreshold >= 0 && p->badUnits >= p->syncLossThreshold) {
        if (p->syncState == ParserSyncState::Layer2) {
            p->lostFramesPerUnit = p->framesPerUnit;
            p->framesSinceLost = 0;
        }
        dropSync(p);
    }
}

void foundSync(DABplusParser* p)
{
    p->lostFramesPerUnit = 0;
    p->framesSinceLost = 0;
}

// While the search looks for a lost Layer II stream, every frame period of it gives an empty AU (EN 300 401
// carries one Layer II frame per 24 or 48 ms): the decoder conceals it, so the audio keeps its timing.
void concealSearchedPeriod(DABplusParser* p, int framesTaken, DABplusAUTable* table)
{
    if (p->lostFramesPerUnit <= 0 || framesTaken <= 0)
        return;
    p->framesSinceLost += framesTaken;
    if (p->framesSinceLost < p->lostFramesPerUnit)
        return;
    p->framesSinceLost -= p->lostFramesPerUnit;
    table->count = 1;
}

// Returns true when the unit was good.
bool parseLayer2Unit(DABplusParser* p, DABplusAUTable* table)
{
    clearUnit(p);
    DABplusUnitRecord& unit = p->header->unit;
    std::uint8_t* frame = frameAt(p, p->unitStart);
    const int compared = DABplusParser_CompareMp2Header(p->layer2Header, frame);
    unit.unitParsed = 1;
    table->count = 1;
    p->unitStart += p->framesPerUnit;
    bool good = compared == 0;
    if (compared == 1 && p->syncLossThreshold == 0) {
        std::memcpy(p->layer2Header, frame, 4);
        ++table->configurationCounter;
        good = true;
    }
    if (good) {
        unit.unitOk = 1;
        unit.allAusDelivered = 1;
        table->au[0] = frame;
        table->length[0] = p->framesPerUnit * p->frameSize;
        return true;
    }
    countBadUnit(p);
    return false;
}

bool parseSuperframe(DABplusParser* p, DABplusAUTable* table)
{
    clearUnit(p);
    DABplusUnitRecord& unit = p->header->unit;
    std::int16_t headerByte = p->headerByte;
    const int good = DABplusParser_SplitSuperframe(table, p->frameBuffer, p->rs, p->n, &unit, &headerByte);
    unit.unitParsed = 1;
    p->unitStart += kSuperframeFrames;
    if (good > 0) {
        if (headerByte != p->headerByte) {
            p->headerByte = headerByte;
            ++table->configurationCounter;
        }
        return true;
    }
    if (p->headerByte < 0) {
        table->count = 0;
        dropSync(p);
    } else {
        countBadUnit(p);
    }
    return false;
}

} // namespace

std::int32_t DABplusParser_Open(DABplusParser** parser, std::int32_t n)
{
    *parser = nullptr;
    if (n < 1 || n > kDABplusMaxSubchannelIndex)
        return kDABplusParserBadIndex;
    auto* p = static_cast<DABplusParser*>(KsvTools_HeapCalloc(1, sizeof(DABplusParser)));
    if (p == nullptr)
        return kDABplusParserOk;
    p->header = static_cast<DABplusParserHeader*>(KsvTools_HeapCalloc(1, sizeof(DABplusParserHeader)));
    p->frameBuffer = static_cast<std::uint8_t*>(KsvTools_AlignedCalloc(kParserBufferBytes, kAlignment));
    p->rs = static_cast<KsvRsCodec*>(KsvTools_HeapCalloc(1, sizeof(KsvRsCodec)));
    p->headerByte = -1;
    if (p->header == nullptr || p->frameBuffer == nullptr || p->rs == nullptr ||
        KsvTools_RsCreate(p->rs, 8, 0x11D, 0, 1, 10, 0) != 0) {
        DABplusParser_Close(&p);
        return kDABplusParserOk;
    }
    DABplusParser_Reset(p, n);
    p->syncLossThreshold = kParserSyncLossThreshold;
    *parser = p;
    return kDABplusParserOk;
}

std::int32_t DABplusParser_Reset(DABplusParser* p, std::int32_t n)
{
    if (n < 1 || n > kDABplusMaxSubchannelIndex)
        return kDABplusParserBadIndex;
    p->n = n;
    p->frameSize = 24 * n;
    p->framesInBuffer = 0;
    p->header->synchronised = 0;
    p->header->streamKind = kDABplusModeUnknown;
    clearUnit(p);
    p->syncState = ParserSyncState::Searching;
    p->unitStart = 0;
    p->badUnits = 0;
    p->framesPerUnit = 1;
    foundSync(p);
    return kDABplusParserOk;
}

void DABplusParser_SetSyncLossThreshold(DABplusParser* p, std::int32_t value)
{
    p->syncLossThreshold = value < 0 ? -1 : value;
}

std::int32_t DABplusParser_Parse(DABplusParser* p, const std::uint8_t* input, std::int32_t* frames,
                                 DABplusAUTable* table)
{
    clearTable(table);

    int needed = 0;
    int taken = 0;
    if (p->syncState == ParserSyncState::Searching || (p->syncState == ParserSyncState::Layer2 && p->badUnits > 0)) {
        if (p->framesInBuffer >= kSuperframeFrames) {
            dropFrontFrames(p, 1);
            if (p->unitStart > 0)
                --p->unitStart;
        }
        needed = 1;
    } else if (p->syncState == ParserSyncState::Layer2) {
        dropFrontFrames(p, p->unitStart);
        p->unitStart = 0;
        needed = p->framesPerUnit - p->framesInBuffer;
    } else {
        p->framesInBuffer = std::max(0, p->framesInBuffer - p->unitStart);
        p->unitStart = 0;
        needed = kSuperframeFrames - p->framesInBuffer;
    }

    if (needed > 0) {
        if (*frames <= 0)
            return kDABplusParserNeedFrames;
        if ((p->framesInBuffer + needed) * p->frameSize > kParserBufferBytes) {
            p->framesInBuffer = 0;
            p->unitStart = 0;
        }
        const int room = capacityFrames(p) - p->framesInBuffer;
        const int take = std::min({needed, *frames, room});
        if (take > 0) {
            std::memcpy(frameAt(p, p->framesInBuffer), input,
                        static_cast<std::size_t>(take) * static_cast<std::size_t>(p->frameSize));
            *frames -= take;
            p->framesInBuffer += take;
            taken = take;
        }
    }

    if (p->syncState == ParserSyncState::Searching && p->framesInBuffer > 0) {
        const int newest = p->framesInBuffer - 1;
        const Mp2HeaderInfo info = DABplusParser_ReadMp2Header(frameAt(p, newest));
        if (info.valid) {
            const int perUnit = info.sampleRate == 24000 ? 2 : 1;
            if (info.frameBytes == perUnit * p->frameSize) {
                p->framesPerUnit = perUnit;
                std::memcpy(p->layer2Header, frameAt(p, newest), 4);
                ++table->configurationCounter;
                p->unitStart = newest;
                p->syncState = ParserSyncState::Layer2;
                foundSync(p);
            }
        }
    }
    if (p->syncState == ParserSyncState::Searching && p->framesInBuffer >= kSuperframeFrames) {
        clearUnit(p);
        if (DABplusParser_CheckSuperframe(p) >= 0) {
            if (p->header->streamKind < kDABplusModeAacLc)
                p->headerByte = -1;
            p->framesPerUnit = kSuperframeFrames;
            p->unitStart = 0;
            p->syncState = ParserSyncState::DabPlus;
            foundSync(p);
        }
    }
    if (p->syncState == ParserSyncState::Searching)
        concealSearchedPeriod(p, taken, table);

    p->header->unit.unitParsed = 0;
    bool good = false;
    bool parsed = false;
    if (p->syncState == ParserSyncState::Layer2 && p->framesInBuffer - p->unitStart >= p->framesPerUnit) {
        good = parseLayer2Unit(p, table);
        parsed = true;
    } else if (p->syncState == ParserSyncState::DabPlus && p->framesInBuffer == kSuperframeFrames) {
        good = parseSuperframe(p, table);
        parsed = true;
    }

    p->header->synchronised = p->syncState != ParserSyncState::Searching ? 1 : 0;
    if (p->syncState == ParserSyncState::Layer2)
        p->header->streamKind = kLayer2Kind;
    else if (p->syncState == ParserSyncState::DabPlus)
        p->header->streamKind = streamKindOf(p->headerByte);
    if (parsed && good)
        p->badUnits = 0;
    return kDABplusParserOk;
}

int DABplusParser_MakeAudioSpecificConfig(int headerByte, std::uint8_t* buffer)
{
    const bool dacRate = (headerByte & 0x40) != 0;
    const bool sbr = (headerByte & 0x20) != 0;
    const bool stereo = (headerByte & 0x10) != 0;
    const bool ps = (headerByte & 0x08) != 0;
    if (!sbr) {
        buffer[0] = dacRate ? 0x11 : 0x12;
        buffer[1] = stereo ? 0x94 : 0x8C;
        return 2;
    }
    if (ps) {
        buffer[0] = dacRate ? 0xEB : 0xEC;
        buffer[1] = dacRate ? 0x09 : 0x0A;
    } else {
        buffer[0] = dacRate ? 0x2B : 0x2C;
        buffer[1] = static_cast<std::uint8_t>((dacRate ? 0x09 : 0x0A) + (stereo ? 0x08 : 0x00));
    }
    buffer[2] = 0x8A;
    buffer[3] = 0x00;
    return 4;
}

std::int32_t DABplusParser_BuildAudioConfig(const DABplusParser* p, std::uint8_t* buffer, std::uint8_t* surround)
{
    if (p == nullptr || buffer == nullptr)
        return 0;
    if (p->syncState == ParserSyncState::Layer2) {
        std::memcpy(buffer, p->layer2Header, 4);
        return 4;
    }
    if (p->syncState == ParserSyncState::DabPlus && p->headerByte >= 0) {
        if (surround != nullptr)
            *surround = static_cast<std::uint8_t>(p->headerByte & 0x07);
        return DABplusParser_MakeAudioSpecificConfig(p->headerByte, buffer);
    }
    return 0;
}

std::int32_t DABplusParser_GetSampleRate(const DABplusParser* p)
{
    const int kind = p->header->streamKind;
    if (kind == kDABplusModeLayer2)
        return (p->layer2Header[1] & 0x08) ? 48000 : 24000;
    if (kind >= kDABplusModeAacLc && kind <= kDABplusModeAacSbrPs)
        return (p->headerByte >= 0 && (p->headerByte & 0x40)) ? 48000 : 32000;
    return 0;
}

const DABplusParserHeader* DABplusParser_GetHeaderInfo(const DABplusParser* p)
{
    return p == nullptr ? nullptr : p->header;
}

std::int32_t DABplusParser_Close(DABplusParser** parser)
{
    DABplusParser* p = *parser;
    if (p == nullptr)
        return kDABplusParserOk;
    if (p->rs != nullptr) {
        KsvTools_RsFree(p->rs);
        KsvTools_HeapFree(p->rs);
    }
    KsvTools_AlignedFree(p->frameBuffer);
    KsvTools_HeapFree(p->header);
    KsvTools_HeapFree(p);
    *parser = nullptr;
    return kDABplusParserOk;
}

std::int32_t DABplusParser_GetLibInfo(KsvLibInfo* records)
{
    if (records == nullptr)
        return kDABplusParserNullArray;
    KsvLibInfo* record = KsvTools_LibInfoFindFree(records);
    if (record == nullptr)
        return kDABplusParserLibInfoFull;
    KsvTools_LibInfoFill(record, kKsvModuleDabPlusParser, "DAB+ Parser", "17:12:25", 2, 1, 2, 0);
    return kDABplusParserOk;
}
