// The block store in the caller's object memory: a chain table (one u16 per block), an object table
// (8-byte entries: id, first block, position of the stored header) and the blocks. Even object ids
// fill the table from the start, odd ids from the end.

#include <algorithm>

#include "instance.h"

using namespace ruz;

namespace {

constexpr u32 kDefaultBlockSize = 256;
constexpr u32 kMaxBlockCount = 65533;
constexpr int kEntrySize = 8;

// Stored header fields (83 bytes at the start of an object's first block).
constexpr int kHdrReceive = 0;
constexpr int kHdrFingerprint = 4;
constexpr int kHdrLength = 6;
constexpr int kHdrHeaderByte = 8;
constexpr int kHdrRank = 9;
constexpr int kHdrAbsolute = 10;
constexpr int kHdrRelative = 14;
constexpr int kHdrLinkCount = 18;
constexpr int kHdrLinks = 19;

enum Rank : u8 {
    kRankCurrent = 0x80,
    kRankParent = 0x20,
    kRankCurrentLink = 0x10,
    kRankParentLink = 0x08,
    kRankOnPath = 0x04,
    kRankProtected = 0x02,
    kRankMenu = 0x01,
};

u8* memoryAt(RUZInstance& in, u32 pos)
{
    return in.params.objectMemory + pos;
}
u16 chainOf(RUZInstance& in, u16 block)
{
    return load16(memoryAt(in, in.store.chainPos + block * 2u));
}
void setChain(RUZInstance& in, u16 block, u16 value)
{
    store16(memoryAt(in, in.store.chainPos + block * 2u), value);
}
u8* blockData(RUZInstance& in, u16 block)
{
    return memoryAt(in, in.store.blockPos + u32{block} * in.store.blockSize);
}
u16 entryId(RUZInstance& in, u16 entry)
{
    return load16(tableEntry(in, entry));
}
u16 entryFirstBlock(RUZInstance& in, u16 entry)
{
    return load16(tableEntry(in, entry) + 2);
}
bool entryUsed(RUZInstance& in, u16 entry)
{
    return entryFirstBlock(in, entry) != kEntryUnused;
}

void setEntry(RUZInstance& in, u16 entry, u16 id, u16 firstBlock)
{
    u8* e = tableEntry(in, entry);
    store16(e, id);
    store16(e + 2, firstBlock);
    store32(e + 4, firstBlock == kEntryUnused ? 0 : in.store.blockPos + u32{firstBlock} * in.store.blockSize);
}

bool contains(const IdList& list, u16 id)
{
    return std::find(list.ids, list.ids + list.count, id) != list.ids + list.count;
}

u16 handOutBlock(RUZInstance& in)
{
    StoreHeader& s = in.store;
    if (s.freeBlocks == 0 || s.nextFreeBlock >= s.blockCount || chainOf(in, s.nextFreeBlock) != kChainFree)
        return kNone;
    const u16 block = s.nextFreeBlock;
    s.nextFreeBlock = kChainLast;
    for (u32 b = block + 1u; b < s.blockCount; ++b)
        if (chainOf(in, static_cast<u16>(b)) == kChainFree) {
            s.nextFreeBlock = static_cast<u16>(b);
            break;
        }
    if (s.nextFreeBlock == kChainLast)
        for (u32 b = 0; b < block; ++b)
            if (chainOf(in, static_cast<u16>(b)) == kChainFree) {
                s.nextFreeBlock = static_cast<u16>(b);
                break;
            }
    setChain(in, block, kChainLast);
    --s.freeBlocks;
    return block;
}

u8 rankOf(RUZInstance& in, u16 id, u8 type)
{
    const Navigation& n = in.nav;
    const u16 current = currentObjectId(in);
    const u16 parent = n.lastIndex > 0 ? n.path[n.lastIndex - 1] : current;
    u8 rank = 0;
    if (id == current)
        rank |= kRankCurrent;
    if (id == parent)
        rank |= kRankParent;
    if (contains(n.currentLinks, id))
        rank |= kRankCurrentLink;
    if (contains(n.parentLinks, id))
        rank |= kRankParentLink;
    if (std::find(n.path, n.path + n.lastIndex + 1, id) != n.path + n.lastIndex + 1)
        rank |= kRankOnPath;
    if (contains(n.protectedIds, id))
        rank |= kRankProtected;
    if (type == RUZ_OBJECT_MENU)
        rank |= kRankMenu;
    return rank;
}

bool removeWhile(RUZInstance& in, u32 needed, u8 keepMask)
{
    for (u16 e = 0; e < in.store.blockCount && in.store.freeBlocks < needed; ++e)
        if (entryUsed(in, e) && (storedHeader(in, e)[kHdrRank] & keepMask) == 0)
            removeObject(in, entryId(in, e), RUZ_NOTIFY_REMOVED_ROOM);
    return in.store.freeBlocks >= needed;
}

int makeRoom(RUZInstance& in, u32 needed, u16 id, u8 type)
{
    if (hasTime(in)) {
        checkAllTimeouts(in, now(in));
        if (in.store.freeBlocks >= needed)
            return RUZ_SUCCESS;
    }
    for (u16 e = 0; e < in.store.blockCount; ++e)
        if (entryUsed(in, e))
            storedHeader(in, e)[kHdrRank] = rankOf(in, entryId(in, e), storedHeader(in, e)[kHdrHeaderByte] >> 5);
    const u8 rank = rankOf(in, id, type);
    if (removeWhile(in, needed, 0xFF))
        return RUZ_SUCCESS;
    if ((rank & 0xFE) == 0)
        return RUZ_ERROR_NO_MEMORY;
    if (removeWhile(in, needed, 0xFE))
        return RUZ_SUCCESS;
    if ((rank & 0xFC) == 0)
        return RUZ_ERROR_NO_MEMORY;
    if (removeWhile(in, needed, 0xFC))
        return RUZ_SUCCESS;
    const Navigation path = in.nav;
    for (int i = 1; i < path.lastIndex && in.store.freeBlocks < needed; ++i)
        removeObject(in, path.path[i], RUZ_NOTIFY_REMOVED_ROOM);
    if (in.store.freeBlocks >= needed)
        return RUZ_SUCCESS;
    if ((rank & 0xF0) == 0)
        return RUZ_ERROR_NO_MEMORY;
    if (removeWhile(in, needed, 0xF0))
        return RUZ_SUCCESS;
    if ((rank & 0xC0) == 0)
        return RUZ_ERROR_NO_MEMORY;
    if (removeWhile(in, needed, 0xC0))
        return RUZ_SUCCESS;
    if (id != currentObjectId(in))
        return RUZ_ERROR_NO_MEMORY;
    removeObject(in, in.nav.startObjectId, RUZ_NOTIFY_REMOVED_ROOM);
    return in.store.freeBlocks >= needed ? RUZ_SUCCESS : RUZ_ERROR_NO_MEMORY;
}

u16 findFreeEntry(RUZInstance& in, u16 id)
{
    StoreHeader& s = in.store;
    if ((id & 1) == 0) {
        for (u32 e = std::min<u32>(s.evenHint, s.blockCount); e < s.blockCount; ++e)
            if (!entryUsed(in, static_cast<u16>(e)))
                return s.evenHint = static_cast<u16>(e);
        return kNone;
    }
    const u32 start = s.oddHint >= s.blockCount ? s.blockCount - 1u : s.oddHint;
    for (u32 e = start + 1; e-- > 0;)
        if (!entryUsed(in, static_cast<u16>(e)))
            return s.oddHint = static_cast<u16>(e);
    return kNone;
}

void writeObject(RUZInstance& in, u16 entry, u16 firstBlock, u32 time, bool timed)
{
    const IncomingObject& object = in.incoming;
    const RUZObjectBuffer& record = in.working;
    const u32 blockSize = in.store.blockSize;
    u8* header = blockData(in, firstBlock);
    std::fill_n(header, kStoredHeaderSize, u8{0});
    store32(header + kHdrReceive, timed ? time : 0);
    store16(header + kHdrFingerprint, be16(object.bytes + object.length - 2));
    store16(header + kHdrLength, object.length);
    header[kHdrHeaderByte] = object.header;
    if (timed) {
        store32(header + kHdrAbsolute, record.absoluteTimeout);
        store32(header + kHdrRelative, record.relativeTimeout);
    }
    const u8 links = std::min<u8>(record.itemCount, kMaxStoredLinks);
    header[kHdrLinkCount] = links;
    for (u8 i = 0; i < links; ++i)
        store16(header + kHdrLinks + i * 2, record.items[i].linkId);
    (void)entry;

    u32 written = std::min<u32>(object.length, blockSize - kStoredHeaderSize);
    std::copy_n(object.bytes, written, header + kStoredHeaderSize);
    u16 previous = firstBlock;
    while (written < object.length) {
        const u16 block = handOutBlock(in);
        if (block == kNone)
            return;
        setChain(in, previous, block);
        const u32 part = std::min<u32>(object.length - written, blockSize);
        std::copy_n(object.bytes + written, part, blockData(in, block));
        written += part;
        previous = block;
    }
}

} // namespace

namespace ruz {

u8* tableEntry(RUZInstance& in, u16 entry)
{
    return memoryAt(in, in.store.tablePos + u32{entry} * kEntrySize);
}

u8* storedHeader(RUZInstance& in, u16 entry)
{
    return memoryAt(in, load32(tableEntry(in, entry) + 4));
}

StoreHeader computeLayout(const RUZInitParams& params)
{
    const u32 size = params.objectMemorySize;
    u32 blockSize = params.requestedBlockSize & 0xFFFF;
    if (blockSize == 0)
        blockSize = kDefaultBlockSize;
    if (blockSize > size)
        blockSize = size & 0xFFFF;
    blockSize = std::max<u32>(blockSize, kStoredHeaderSize);
    while (size / blockSize > kMaxBlockCount)
        blockSize = blockSize < 8 ? blockSize * 2 : blockSize + blockSize / 8;
    blockSize = std::min<u32>(blockSize, 0xFFFF);
    // Each block costs its bytes plus a chain entry (2 bytes) and a table entry (8 bytes).
    const u32 count = std::min<u32>(size / (blockSize + 10), kMaxBlockCount);
    StoreHeader s;
    s.blockSize = static_cast<u16>(blockSize);
    s.blockCount = static_cast<u16>(count);
    s.chainPos = 0;
    s.tablePos = count * 2;
    s.blockPos = count * 10;
    return s;
}

void setupStore(RUZInstance& in)
{
    in.store = computeLayout(in.params);
}

void emptyStore(RUZInstance& in)
{
    StoreHeader& s = in.store;
    for (u16 b = 0; b < s.blockCount; ++b) {
        setChain(in, b, kChainFree);
        setEntry(in, b, 0, kEntryUnused);
    }
    s.nextFreeBlock = 0;
    s.freeBlocks = s.blockCount;
    s.freeEntries = s.blockCount;
    s.evenHint = 0;
    s.highestEven = 0;
    s.oddHint = kNone;
    s.lowestOdd = kNone;
    s.storedNow = s.updated = s.everStored = 0;
    s.ready = 1;
}

void rebuildStorePositions(RUZInstance& in)
{
    const StoreHeader layout = computeLayout(in.params);
    in.store.chainPos = layout.chainPos;
    in.store.tablePos = layout.tablePos;
    in.store.blockPos = layout.blockPos;
    for (u16 e = 0; e < in.store.blockCount; ++e) {
        const u16 first = entryFirstBlock(in, e);
        if (first != kEntryUnused && first >= in.store.blockCount)
            setEntry(in, e, 0, kEntryUnused);
        else
            setEntry(in, e, entryId(in, e), first);
    }
}

int lookup(RUZInstance& in, u16 id, u16* found)
{
    const StoreHeader& s = in.store;
    if (s.blockCount > 0) {
        if (id & 1) {
            if (s.lowestOdd != kNone)
                for (u32 e = s.blockCount; e-- > s.lowestOdd;)
                    if (entryUsed(in, static_cast<u16>(e)) && entryId(in, static_cast<u16>(e)) == id)
                        return *found = static_cast<u16>(e), RUZ_SUCCESS;
        } else if (s.highestEven != kNone) {
            const u32 last = std::min<u32>(s.highestEven, s.blockCount - 1u);
            for (u32 e = 0; e <= last; ++e)
                if (entryUsed(in, static_cast<u16>(e)) && entryId(in, static_cast<u16>(e)) == id)
                    return *found = static_cast<u16>(e), RUZ_SUCCESS;
        }
    }
    if (id == currentObjectId(in) && in.nav.currentStatus != 0)
        return static_cast<int>(in.nav.currentStatus);
    return RUZ_ERROR_OBJECT_NOT_AVAILABLE;
}

bool isStored(RUZInstance& in, u16 id)
{
    u16 entry;
    const u32 status = in.nav.currentStatus;
    in.nav.currentStatus = 0;
    const bool stored = lookup(in, id, &entry) == RUZ_SUCCESS;
    in.nav.currentStatus = status;
    return stored;
}

int removeObject(RUZInstance& in, u16 id, u8 flag)
{
    u16 entry;
    if (!isStored(in, id))
        return RUZ_ERROR_OBJECT_NOT_AVAILABLE;
    lookup(in, id, &entry);
    StoreHeader& s = in.store;
    if ((id & 1) == 0) {
        if (s.evenHint > entry)
            s.evenHint = entry;
        if (entry == s.highestEven) {
            s.highestEven = 0;
            for (u16 e = entry; e-- > 0;)
                if (entryUsed(in, e) && (entryId(in, e) & 1) == 0) {
                    s.highestEven = e;
                    break;
                }
        }
    } else if (s.oddHint != kNone && s.oddHint < entry) {
        s.oddHint = entry;
    }
    u16 block = entryFirstBlock(in, entry);
    setEntry(in, entry, 0, kEntryUnused);
    ++s.freeEntries;
    for (u32 steps = 0; block < s.blockCount && steps < s.blockCount; ++steps) {
        const u16 next = chainOf(in, block);
        if (next == kChainFree)
            break;
        setChain(in, block, kChainFree);
        ++s.freeBlocks;
        if (s.nextFreeBlock == kChainLast || block < s.nextFreeBlock)
            s.nextFreeBlock = block;
        block = next;
    }
    if (s.storedNow > 0)
        --s.storedNow;
    notify(in, id, flag);
    return RUZ_SUCCESS;
}

int checkTimeout(RUZInstance& in, u32 receive, u32 time, u32 absolute, u32 relative, u16 id)
{
    const u32 mode = in.params.timeMode;
    if (mode == RUZ_TIME_NONE || receive == 0)
        return RUZ_SUCCESS;
    if (time < receive)
        return RUZ_ERROR_TIMESTAMPS_INVALID;
    if (mode == RUZ_TIME_ALL) {
        if (absolute != 0 && absolute < time) {
            removeObject(in, id, RUZ_NOTIFY_REMOVED_TIMEOUT);
            return RUZ_ERROR_OBJECT_TIMEOUT;
        }
    } else if (mode != RUZ_TIME_RELATIVE) {
        return RUZ_ERROR_TIMESTAMPS_INVALID;
    }
    if (relative != 0 && u64{receive} + relative < time) {
        removeObject(in, id, RUZ_NOTIFY_REMOVED_TIMEOUT);
        return RUZ_ERROR_OBJECT_TIMEOUT;
    }
    if (absolute != 0 || relative != 0)
        return RUZ_SUCCESS;
    const u32 lifetime = in.nav.defaultLifetime;
    if (lifetime != 0 && u64{receive} + lifetime * 60ull < time) {
        removeObject(in, id, RUZ_NOTIFY_REMOVED_TIMEOUT);
        return RUZ_ERROR_OBJECT_TIMEOUT;
    }
    return RUZ_SUCCESS;
}

void checkAllTimeouts(RUZInstance& in, u32 time)
{
    for (u16 e = 0; e < in.store.blockCount; ++e)
        if (entryUsed(in, e)) {
            const u8* h = storedHeader(in, e);
            checkTimeout(in, load32(h + kHdrReceive), time, load32(h + kHdrAbsolute), load32(h + kHdrRelative),
                         entryId(in, e));
        }
}

int storeIncoming(RUZInstance& in)
{
    StoreHeader& s = in.store;
    const IncomingObject& object = in.incoming;
    if (!s.ready)
        return RUZ_ERROR_NOT_INITIALISED;
    if (object.length > kRUZMaxObjectLength || object.length < 3)
        return RUZ_ERROR_OBJECT_INVALID;
    const u16 id = object.objectId;
    if (isStored(in, id)) {
        u16 entry;
        lookup(in, id, &entry);
        u8* h = storedHeader(in, entry);
        if (h[kHdrHeaderByte] == object.header && load16(h + kHdrLength) == object.length &&
            load16(h + kHdrFingerprint) == be16(object.bytes + object.length - 2)) {
            if (hasTime(in))
                store32(h + kHdrReceive, now(in));
            return RUZ_ERROR_OBJECT_EXISTS;
        }
        removeObject(in, id, RUZ_NOTIFY_REMOVED_TIMEOUT);
        const int result = storeIncoming(in);
        if (result != RUZ_SUCCESS)
            return result;
        ++s.updated;
        return RUZ_ERROR_OBJECT_UPDATED;
    }
    const int decoded = decodeObject(object, in.working);
    if (decoded != RUZ_SUCCESS)
        return decoded;
    u32 time = 0;
    const bool timed = hasTime(in);
    if (timed) {
        time = now(in);
        const int expired = checkTimeout(in, time, time, in.working.absoluteTimeout, in.working.relativeTimeout, id);
        if (expired != RUZ_SUCCESS)
            return expired;
    }
    const u32 needed = (object.length + kStoredHeaderSize + s.blockSize - 1u) / s.blockSize;
    if (needed > s.blockCount)
        return RUZ_ERROR_NO_MEMORY;
    if (needed > s.freeBlocks) {
        const int room = makeRoom(in, needed, id, object.header >> 5);
        if (room != RUZ_SUCCESS)
            return room;
    }
    const u16 entry = findFreeEntry(in, id);
    if (entry == kNone)
        return RUZ_ERROR_NO_MEMORY;
    const u16 first = handOutBlock(in);
    if (first == kNone)
        return RUZ_ERROR_FATAL;
    setEntry(in, entry, id, first);
    writeObject(in, entry, first, time, timed);
    ++s.storedNow;
    ++s.everStored;
    if (s.freeEntries > 0)
        --s.freeEntries;
    if ((id & 1) == 0) {
        if (entry > s.highestEven || s.highestEven == kNone)
            s.highestEven = entry;
    } else if (s.lowestOdd == kNone || entry < s.lowestOdd) {
        s.lowestOdd = entry;
    }
    return RUZ_SUCCESS;
}

int loadStored(RUZInstance& in, u16 id)
{
    u16 entry;
    const int found = lookup(in, id, &entry);
    if (found != RUZ_SUCCESS)
        return found;
    const u8* h = storedHeader(in, entry);
    if (in.params.getTime) {
        const int expired =
            checkTimeout(in, load32(h + kHdrReceive), now(in), load32(h + kHdrAbsolute), load32(h + kHdrRelative), id);
        if (expired != RUZ_SUCCESS)
            return expired;
    }
    IncomingObject& object = in.incoming;
    object = IncomingObject{};
    const u32 length = load16(h + kHdrLength);
    const u32 ext = in.params.extHeaderLength;
    if (length > kRUZMaxObjectLength || length < 3 + ext)
        return RUZ_ERROR_FATAL;
    const u32 blockSize = in.store.blockSize;
    u32 copied = std::min<u32>(length, blockSize - kStoredHeaderSize);
    std::copy_n(h + kStoredHeaderSize, copied, object.bytes);
    u16 block = entryFirstBlock(in, entry);
    while (copied < length) {
        block = chainOf(in, block);
        if (block >= in.store.blockCount)
            return RUZ_ERROR_FATAL;
        const u32 part = std::min<u32>(length - copied, blockSize);
        std::copy_n(blockData(in, block), part, object.bytes + copied);
        copied += part;
    }
    object.length = static_cast<u16>(length);
    object.objectId = be16(object.bytes);
    object.header = object.bytes[2];
    object.extHeaderLength = static_cast<u16>(ext);
    object.bodyPos = static_cast<u16>(3 + ext);
    object.bodyLength = static_cast<u16>(length - 3 - ext);
    return RUZ_SUCCESS;
}

int processManagementData(RUZInstance& in, const u8* m, u32 length)
{
    constexpr u32 kHeaderLength = 13;
    if (length < kHeaderLength || length > kRUZMaxObjectLength || m[0] != 'T')
        return RUZ_ERROR_MANAGEMENT_DATA;
    const u32 entrySize = m[10];
    const u32 extension = be16(m + 11);
    if (entrySize < 3 || length < extension + 15 || (length - extension - 15) % entrySize != 0)
        return RUZ_ERROR_MANAGEMENT_DATA;
    const u32 entries = (length - extension - 15) / entrySize;
    const u8 segments = m[2];
    const u8 segment = m[3];
    const u16 lowerBound = be16(m + 4);
    in.nav.defaultLifetime = be16(m + 8);
    if (entries == 0)
        return RUZ_SUCCESS;
    const u8* list = m + kHeaderLength + extension;
    const u16 lastId = be16(list + (entries - 1) * entrySize);
    const bool segmented = segments != 0;
    for (u16 e = 0; e < in.store.blockCount; ++e) {
        if (!entryUsed(in, e))
            continue;
        const u16 id = entryId(in, e);
        if (segmented && id > lastId && segment + 1 != segments)
            continue;
        if (segmented && id <= lowerBound && segment != 0)
            continue;
        bool keep = false;
        for (u32 i = 0; i < entries; ++i) {
            const u8* entry = list + i * entrySize;
            if (be16(entry) == id) {
                keep = entry[2] == storedHeader(in, e)[kHdrHeaderByte];
                break;
            }
        }
        if (!keep)
            removeObject(in, id, RUZ_NOTIFY_REMOVED_MANAGEMENT);
    }
    return RUZ_SUCCESS;
}

} // namespace ruz
