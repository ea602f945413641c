#pragma once

#include "dabdecoder/fic_decoder.h"

#include <cstdint>

// The FIC decoder's instance: every record lives in a fixed pool of nodes shared by the lists of all
// FIG types and extensions; nodes are linked by index, so the block holds no pointers.

namespace dab {

constexpr int kFigListCount = 96; // FIG types 0..2 x extensions 0..31
constexpr int kFigListCapacity = 300;
constexpr int kFigPoolSize = 500;
constexpr std::int16_t kNoNode = -1;
constexpr std::int16_t kPoolList = kFigListCount;
constexpr std::uint8_t kNoOccurrenceChange = 250;
constexpr int kFibBytes = 32;
constexpr int kFibDataBytes = 30;
constexpr int kMaxFibsPerPush = 4;
constexpr int kChangeCounterWords = 34;

constexpr int listIndex(int figType, int extension)
{
    return figType * 32 + extension;
}

/// One FIG as split from a FIB: data[0] is the type's header byte; length counts it.
struct SplitFig {
    std::uint8_t errorFlag;
    std::uint8_t type;
    std::uint8_t length;
    std::uint8_t data[29];
};

struct FigList {
    std::int16_t first, last, capacity, count;
    std::uint32_t modification;
};

} // namespace dab

struct FigNode {
    std::int16_t previous, next, list;
    FigRecord record;
};

struct FicDecoder {
    std::uint32_t pushCounter;
    std::uint32_t crcErrorTotal;
    std::uint8_t crcErrorsLastPush;
    std::uint8_t fibsLastPush;
    std::uint32_t reconfigurationCounter;
    std::uint8_t cifCountHigh, cifCountLow;
    std::uint8_t pendingChangeFlags;
    std::uint8_t occurrenceChange;
    std::uint32_t accepted[dab::kFigListCount];
    std::uint32_t rejected[dab::kFigListCount];
    std::uint8_t filter[dab::kFigListCount];
    dab::FigList lists[dab::kFigListCount];
    dab::FigList pool;
    FigNode nodes[dab::kFigPoolSize];
    FicEnsembleInfo ensemble;
    FigRecord dateTime;
    FicSubchannelTable subchannels[2];
    FigRawTable fig5, fig6;
    std::uint32_t changeCounters[dab::kChangeCounterWords];
    std::uint32_t fig5Total, fig6Total;
    /// modification counters of FIG 0/0, 0/9 and 1/0 at the last ensemble refresh
    std::uint32_t ensembleSeen[3];
};

namespace dab {

void storeInit(FicDecoder& d);
/// Stores a parsed record with no error bits; returns a DabFicStatus.
int storeRecord(FicDecoder& d, const FigRecord& record);
void ageRecords(FicDecoder& d);
void reconfigure(FicDecoder& d);
void removeNode(FicDecoder& d, int node);

/// Ordering key of a record within its list (the part index of database FIGs is separate).
std::uint64_t recordKey(const FigRecord& record);
bool isDatabaseFig(int figType, int extension);

/// FIG field parsers. Returns whether another entry follows; pos is the data position of the entry
/// (0 for the first, read as 1) and becomes the position after it.
using FigParser = bool (*)(const SplitFig& fig, FigRecord& record, int& pos);
FigParser figParser(int figType, int extension);
/// FIG 0/21 keeps its region block across entries: blockEnd (0 before the first), its Region Id and FI list length.
bool parseFig0_21(const SplitFig& fig, FigRecord& record, int& pos, int& blockEnd, std::uint16_t& regionId,
                  std::uint8_t& listLength);

void refreshEnsembleInfo(FicDecoder& d);

} // namespace dab
