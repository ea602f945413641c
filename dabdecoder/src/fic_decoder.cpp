// FIB intake of the FIC decoder (ETSI EN 300 401, clause 5.2: FIB structure and FIG headers).

#include "dabdecoder/crc.h"
#include "fic_store.h"

#include <array>
#include <cstring>
#include <new>
#include <type_traits>

static_assert(std::is_trivially_copyable_v<FicDecoder>);

namespace dab {
namespace {

constexpr std::uint16_t kFibCrcResidue = 0xE2F0; // register after a correct FIB, CRC field included
constexpr std::uint8_t kFibEndMarker = 0xFF;

/// The CRC-16 lookup table of the FIB check, built once for the process.
const std::array<std::uint16_t, 256>& fibCrcTable()
{
    static const std::array<std::uint16_t, 256> table = [] {
        std::array<std::uint16_t, 256> t{};
        Crc16MakeTable(t.data());
        return t;
    }();
    return table;
}

bool fibCrcCorrect(const std::uint8_t* fib)
{
    const auto& table = fibCrcTable();
    std::uint16_t crc = 0xFFFF;
    for (int i = 0; i < kFibBytes; ++i)
        crc = static_cast<std::uint16_t>((crc << 8) ^ table[((crc >> 8) ^ fib[i]) & 0xFF]);
    return static_cast<std::uint16_t>(~crc) == kFibCrcResidue;
}

void keepRaw(FicDecoder& d, FigRawTable& table, std::uint32_t& total, const SplitFig& fig)
{
    ++total;
    if (table.count >= kFigRawSlots)
        return;
    auto& slot = table.slots[table.count++];
    slot.errorFlag = fig.errorFlag;
    slot.figType = fig.type;
    slot.length = fig.length;
    std::memcpy(slot.data, fig.data, sizeof(slot.data));
    table.timeStamp = d.pushCounter;
}

/// The header record of a FIG of type 0, 1 or 2; false for other types.
bool parseHeader(const SplitFig& fig, FigRecord& r)
{
    r.figType = fig.type;
    if (fig.errorFlag) {
        r.errorBits |= kFigHeaderBroken;
        if (fig.length == 0)
            r.errorBits |= kFigFaultyLength;
    }
    const std::uint8_t h = fig.errorFlag ? 0 : fig.data[0];
    switch (fig.type) {
    case 0:
        r.header[0] = h >> 7;
        r.header[1] = (h >> 6) & 1;
        r.header[2] = (h >> 5) & 1;
        r.extension = h & 0x1F;
        return true;
    case 1:
        r.header[0] = h >> 4;
        r.header[1] = (h >> 3) & 1;
        r.extension = h & 7;
        return true;
    case 2:
        r.header[0] = h >> 7;
        r.header[1] = (h >> 4) & 7;
        r.header[2] = (h >> 3) & 1;
        r.extension = h & 7;
        return true;
    default:
        return false;
    }
}

void count(FicDecoder& d, int list, const FigRecord& r)
{
    if (r.errorBits != 0) {
        ++d.rejected[list];
    } else {
        ++d.accepted[list];
        storeRecord(d, r);
    }
}

void dispatch(FicDecoder& d, const SplitFig& fig)
{
    if (fig.type == 5) {
        keepRaw(d, d.fig5, d.fig5Total, fig);
        return;
    }
    if (fig.type == 6) {
        keepRaw(d, d.fig6, d.fig6Total, fig);
        return;
    }
    FigRecord header;
    std::memset(&header, 0, sizeof(header));
    header.timeStamp = d.pushCounter;
    if (!parseHeader(fig, header))
        return; // unknown FIG type (error bit 2): dropped without counting
    const int list = listIndex(header.figType, header.extension);
    if (d.filter[list] == 0)
        return;
    if (header.errorBits != 0) {
        ++d.rejected[list];
        return;
    }
    const FigParser parser = figParser(header.figType, header.extension);
    const bool fig0_21 = header.figType == 0 && header.extension == 21;
    if (parser == nullptr && !fig0_21) {
        FigRecord r = header;
        r.errorBits |= kFigUnknownExtension;
        r.raw.length = fig.length;
        std::memcpy(r.raw.data, fig.data, sizeof(r.raw.data));
        ++d.rejected[list];
        return;
    }
    int pos = 0;
    int blockEnd = 0;
    std::uint16_t regionId = 0;
    std::uint8_t listLength = 0;
    // Every entry advances pos by at least one byte, so this ends within the FIG's 29 bytes.
    for (int entries = 0; entries < 32; ++entries) {
        FigRecord r = header;
        const bool more = fig0_21 ? parseFig0_21(fig, r, pos, blockEnd, regionId, listLength) : parser(fig, r, pos);
        count(d, list, r);
        if (!more)
            break;
    }
}

/// Splits the 30-byte data field of a good FIB into FIGs.
void splitFib(FicDecoder& d, const std::uint8_t* fib)
{
    int at = 0;
    while (at < kFibDataBytes && fib[at] != kFibEndMarker) {
        SplitFig fig{};
        fig.type = fib[at] >> 5;
        const int length = fib[at] & 0x1F;
        if (length == 0 || length > 29 || at + 1 + length > kFibDataBytes) {
            // A broken header, or a FIG running past the data field: the rest of the FIB is lost.
            fig.errorFlag = 1;
            fig.length = static_cast<std::uint8_t>(length);
            dispatch(d, fig);
            return;
        }
        fig.length = static_cast<std::uint8_t>(length);
        std::memcpy(fig.data, fib + at + 1, static_cast<std::size_t>(length));
        dispatch(d, fig);
        at += 1 + length;
    }
}

void advanceCifCount(FicDecoder& d)
{
    if (++d.cifCountLow >= 250) {
        d.cifCountLow = 0;
        if (++d.cifCountHigh >= 20)
            d.cifCountHigh = 0;
    }
}

} // namespace
} // namespace dab

using namespace dab;

int DAB_FicDecoderGetMemorySize(std::uint32_t* size, void** reserved1, void** reserved2, void** reserved3)
{
    if (size == nullptr || reserved1 == nullptr || reserved2 == nullptr || reserved3 == nullptr)
        return kFicMissingArgument;
    *size = sizeof(FicDecoder);
    *reserved1 = *reserved2 = *reserved3 = nullptr;
    return kFicOk;
}

int DAB_FicDecoderInit(FicDecoder* decoder)
{
    if (decoder == nullptr)
        return kFicMissingArgument;
    FicDecoder& d = *::new (static_cast<void*>(decoder)) FicDecoder();
    d.occurrenceChange = kNoOccurrenceChange;
    std::memset(d.filter, 1, sizeof(d.filter));
    d.subchannels[0].cn = 0;
    d.subchannels[1].cn = 1;
    d.dateTime.errorBits = kFigNoValidData;
    storeInit(d);
    return kFicOk;
}

int DAB_FicDecoderReset(FicDecoder* decoder)
{
    return DAB_FicDecoderInit(decoder);
}

int DAB_FicDecoderSetFigFilter(FicDecoder* decoder, std::uint8_t figType, std::uint32_t mask)
{
    if (decoder == nullptr)
        return kFicMissingArgument;
    if (figType > 2)
        return kFicOutOfRange;
    for (int e = 0; e < 32; ++e)
        decoder->filter[listIndex(figType, e)] = (mask >> e) & 1;
    return kFicOk;
}

int DAB_FicDecoderPushFibs(FicDecoder* decoder, const std::uint8_t* fibs, std::uint8_t numFibs)
{
    if (decoder == nullptr || (fibs == nullptr && numFibs > 0))
        return kFicMissingArgument;
    FicDecoder& d = *decoder;
    d.crcErrorsLastPush = 0;
    d.fibsLastPush = 0;
    d.fig5.count = 0;
    d.fig6.count = 0;
    if (numFibs > kMaxFibsPerPush)
        return kFicOutOfRange;
    advanceCifCount(d);
    if (d.pendingChangeFlags != 0 && d.cifCountLow == d.occurrenceChange)
        reconfigure(d);
    for (int i = 0; i < numFibs; ++i) {
        const std::uint8_t* fib = fibs + i * kFibBytes;
        if (!fibCrcCorrect(fib)) {
            ++d.crcErrorTotal;
            ++d.crcErrorsLastPush;
            continue;
        }
        splitFib(d, fib);
    }
    ageRecords(d);
    refreshEnsembleInfo(d);
    ++d.pushCounter;
    d.fibsLastPush = numFibs;
    return kFicOk;
}

int DAB_FicDecoderGetFibStatistics(const FicDecoder* decoder, std::uint8_t* numFibs, std::uint8_t* crcErrors)
{
    if (decoder == nullptr || numFibs == nullptr || crcErrors == nullptr)
        return kFicMissingArgument;
    *numFibs = decoder->fibsLastPush;
    *crcErrors = decoder->crcErrorsLastPush;
    return kFicOk;
}

std::uint32_t DAB_FicDecoderGetFigVersion(const FicDecoder* decoder, std::uint8_t figType, std::uint8_t extension)
{
    if (decoder == nullptr || figType > 2 || extension > 31)
        return 0;
    return decoder->lists[listIndex(figType, extension)].modification;
}

std::uint32_t DAB_FicDecoderGetNumFigs(const FicDecoder* decoder, std::uint8_t figType, std::uint8_t extension)
{
    if (decoder == nullptr || figType > 2 || extension > 31)
        return 0;
    return static_cast<std::uint32_t>(decoder->lists[listIndex(figType, extension)].count);
}

const FigNode* DAB_FicDecoderGetFirstFig(const FicDecoder* decoder, std::uint8_t figType, std::uint8_t extension)
{
    if (decoder == nullptr || figType > 2 || extension > 31)
        return nullptr;
    const int first = decoder->lists[listIndex(figType, extension)].first;
    return first == kNoNode ? nullptr : &decoder->nodes[first];
}

const FigNode* DAB_FicDecoderGetNextFig(const FicDecoder* decoder, const FigNode* node)
{
    if (decoder == nullptr || node == nullptr || node->next == kNoNode)
        return nullptr;
    return &decoder->nodes[node->next];
}

int DAB_FicDecoderGetFigData(const FicDecoder* decoder, const FigNode* node, FigRecord* record)
{
    if (decoder == nullptr || record == nullptr)
        return kFicMissingArgument;
    if (node == nullptr)
        return kFicOutOfRange;
    std::memcpy(record, &node->record, sizeof(FigRecord));
    return kFicOk;
}

int DAB_FicDecoderGetFig5Data(const FicDecoder* decoder, FigRawTable* table)
{
    if (decoder == nullptr || table == nullptr)
        return kFicMissingArgument;
    std::memcpy(table, &decoder->fig5, sizeof(FigRawTable));
    return kFicOk;
}

int DAB_FicDecoderGetFig6Data(const FicDecoder* decoder, FigRawTable* table)
{
    if (decoder == nullptr || table == nullptr)
        return kFicMissingArgument;
    std::memcpy(table, &decoder->fig6, sizeof(FigRawTable));
    return kFicOk;
}

std::uint32_t DAB_FicDecoderGetNumFig5(const FicDecoder* decoder)
{
    return decoder ? decoder->fig5Total : 0;
}
std::uint32_t DAB_FicDecoderGetNumFig6(const FicDecoder* decoder)
{
    return decoder ? decoder->fig6Total : 0;
}

int DAB_FicDecoderGetReconfiguration(const FicDecoder* decoder, std::uint32_t* counter, std::uint8_t* cifCountHigh,
                                     std::uint8_t* cifCountLow, std::uint8_t* changeFlags,
                                     std::uint8_t* occurrenceChange)
{
    if (decoder == nullptr || counter == nullptr || cifCountHigh == nullptr || cifCountLow == nullptr ||
        changeFlags == nullptr || occurrenceChange == nullptr)
        return kFicMissingArgument;
    *counter = decoder->reconfigurationCounter;
    *cifCountHigh = decoder->cifCountHigh;
    *cifCountLow = decoder->cifCountLow;
    *changeFlags = decoder->pendingChangeFlags;
    *occurrenceChange = decoder->occurrenceChange;
    return kFicOk;
}

std::uint8_t DAB_FicDecoderIsChangeDue(const FicDecoder* decoder)
{
    if (decoder == nullptr || decoder->pendingChangeFlags == 0 || decoder->cifCountLow != decoder->occurrenceChange)
        return 0;
    return decoder->pendingChangeFlags;
}

int DAB_FicDecoderAdvanceCifCount(FicDecoder* decoder)
{
    if (decoder == nullptr)
        return kFicMissingArgument;
    advanceCifCount(*decoder);
    return kFicOk;
}

int DAB_FicDecoderClearPendingChange(FicDecoder* decoder, std::uint8_t all)
{
    if (decoder == nullptr)
        return kFicMissingArgument;
    decoder->pendingChangeFlags = 0;
    decoder->occurrenceChange = kNoOccurrenceChange;
    if (all) {
        decoder->reconfigurationCounter = 0;
        decoder->cifCountHigh = 0;
        decoder->cifCountLow = 0;
    }
    return kFicOk;
}
