#pragma once

// The layout of the instance block and of the decoded object record. Positions are offsets, so a
// record or a restored state never holds an address.

#include <cstdint>
#include <cstring>

#include "journaline/ruz_decoder.h"

namespace ruz {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

constexpr int kStoredHeaderSize = 83;
constexpr int kMaxStoredLinks = 32;
constexpr int kMaxLinkList = 33;
constexpr int kMaxProtected = 32;
constexpr int kAssemblyBufferSize = 4094;
constexpr int kSplitChannels = 4;
constexpr int kSectionAreaSize = 4092;
constexpr int kMaxKeptSections = 9;
constexpr u16 kChainFree = 0xFFFF;
constexpr u16 kChainLast = 0xFFFE;
constexpr u16 kEntryUnused = 0xFFFF;
constexpr u16 kNone = 0xFFFF;
constexpr u32 kMinObjectMemory = 4092;
constexpr int kStoreHeaderImageSize = 43;
constexpr int kNavigationImageSize = 251;
constexpr int kInstanceStateSize = 2 + kStoreHeaderImageSize + 2 + kNavigationImageSize;
constexpr u32 kNominalInstanceSize = 33950;
constexpr u32 kNominalObjectBufferSize = 8962;

struct StoreHeader {
    u8 ready = 0;
    u16 blockSize = 0;
    u16 blockCount = 0;
    u16 freeBlocks = 0;
    u16 nextFreeBlock = 0;
    u32 chainPos = 0;
    u16 freeEntries = 0;
    u16 evenHint = 0;
    u16 highestEven = 0;
    u16 oddHint = kNone;
    u16 lowestOdd = kNone;
    u32 tablePos = 0;
    u32 storedNow = 0;
    u32 updated = 0;
    u32 everStored = 0;
    u32 blockPos = 0;
};

struct IdList {
    u8 count = 0;
    u16 ids[kMaxLinkList] = {};
};

struct Navigation {
    u16 startObjectId = 0;
    u16 defaultLifetime = 0; ///< minutes, from the management data
    u32 currentStatus = 0;
    u8 lastIndex = 0;
    u16 path[kRUZMaxPathEntries] = {};
    IdList currentLinks;
    IdList parentLinks;
    IdList protectedIds;
};

struct SplitChannel {
    u8 busy = 0;
    u8 channel = 0;
    u16 lastContinuity = 0;
    u16 writePos = 0;
    u8 buffer[kAssemblyBufferSize] = {};
};

struct IncomingObject {
    u16 objectId = 0;
    u8 header = 0;
    u16 extHeaderLength = 0;
    u16 bodyPos = 0;
    u16 bodyLength = 0;
    u16 length = 0;
    u8 bytes[kRUZMaxObjectLength] = {};
};

} // namespace ruz

struct RUZObjectBuffer {
    struct Item {
        ruz::u16 linkId;
        ruz::u16 textPos; ///< into raw
        ruz::u16 textLength;
    };
    struct Section {
        ruz::u32 type;
        ruz::u32 firstLength;
        ruz::u16 firstPos; ///< into sectionData
        ruz::u32 secondLength;
        ruz::u16 secondPos;
    };
    struct Link {
        ruz::u32 kind;
        ruz::u8 secondLength;
        ruz::u16 secondPos; ///< into sectionData
        ruz::u8 firstLength;
        ruz::u16 firstPos;
        ruz::u16 value;
        ruz::u16 pos;
    };
    ruz::u16 objectId;
    ruz::u8 header;
    ruz::u16 extHeaderLength;
    ruz::u32 absoluteTimeout; ///< seconds on the time base, 0 = none
    ruz::u32 relativeTimeout; ///< seconds, 0 = none
    ruz::u16 titlePos;        ///< into raw
    ruz::u16 titleLength;
    ruz::u16 bodyPos;
    ruz::u16 bodyLength;
    ruz::u8 itemCount;
    Item items[kRUZMaxItems];
    ruz::u8 sectionCount;
    Section sections[kRUZMaxSections];
    ruz::u8 linkCount;
    Link links[kRUZMaxSections];
    ruz::u16 decodedLength; ///< bytes of the decoded body
    ruz::u16 decodedPos;    ///< start of the decoded body in raw
    ruz::u16 totalLength;
    ruz::u8 raw[kRUZMaxObjectLength]; ///< the extended header, then the decoded body
    ruz::u16 dataUsed;
    ruz::u8 sectionData[ruz::kSectionAreaSize];
};

struct RUZInstance {
    RUZInitParams params;
    ruz::StoreHeader store;
    ruz::Navigation nav;
    ruz::u32 restoreTime;
    ruz::u32 saveTime;
    ruz::u32 dataGroupsProcessed;
    ruz::u32 dataGroupsInvalid;
    ruz::u32 managementDataGroups;
    ruz::u32 splitDataGroups;
    ruz::u32 assembling;
    ruz::u8 expectedContinuity;
    ruz::u16 assembledLength;
    ruz::u8 assembly[ruz::kAssemblyBufferSize];
    ruz::SplitChannel split[ruz::kSplitChannels];
    RUZObjectBuffer working;
    ruz::IncomingObject incoming;
};

namespace ruz {

inline u16 be16(const u8* p)
{
    return static_cast<u16>(p[0] << 8 | p[1]);
}
inline u16 load16(const u8* p)
{
    u16 v;
    std::memcpy(&v, p, 2);
    return v;
}
inline void store16(u8* p, u16 v)
{
    std::memcpy(p, &v, 2);
}
inline u32 load32(const u8* p)
{
    u32 v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void store32(u8* p, u32 v)
{
    std::memcpy(p, &v, 4);
}

bool hasTime(const RUZInstance& in);
u32 now(RUZInstance& in);
void notify(RUZInstance& in, u16 id, u8 flag);
u16 currentObjectId(const RUZInstance& in);

// crc.cpp
u16 crc16(const u8* data, u32 length);
u8 crc8(const u8* data, u32 length);
bool crcMatches(const u8* data, u32 coveredLength);

// Loads N object bytes into the incoming object.
int loadIncoming(RUZInstance& in, const u8* bytes, u32 length);

// object_store.cpp
StoreHeader computeLayout(const RUZInitParams& params);
void setupStore(RUZInstance& in);
void emptyStore(RUZInstance& in);
void rebuildStorePositions(RUZInstance& in);
int lookup(RUZInstance& in, u16 id, u16* entry);
int storeIncoming(RUZInstance& in);
int removeObject(RUZInstance& in, u16 id, u8 flag);
int checkTimeout(RUZInstance& in, u32 receive, u32 time, u32 absolute, u32 relative, u16 id);
void checkAllTimeouts(RUZInstance& in, u32 time);
int loadStored(RUZInstance& in, u16 id);
int processManagementData(RUZInstance& in, const u8* data, u32 length);
u8* tableEntry(RUZInstance& in, u16 entry);
u8* storedHeader(RUZInstance& in, u16 entry);
bool isStored(RUZInstance& in, u16 id);

// navigation.cpp
void resetNavigation(RUZInstance& in);
void selectObject(RUZInstance& in, u16 id);
void stepBack(RUZInstance& in);
void refreshAfterStore(RUZInstance& in, u16 id);

// nml_object.cpp: decodes the incoming object into the record.
int decodeObject(const IncomingObject& object, RUZObjectBuffer& record);

// state image
void writeStoreHeader(const StoreHeader& s, u8* out);
void readStoreHeader(StoreHeader& s, const u8* in);
void writeNavigation(const Navigation& n, u8* out);
void readNavigation(Navigation& n, const u8* in);

} // namespace ruz
