#include "fic_store.h"

#include <array>
#include <cstddef>
#include <cstring>

namespace dab {
namespace {

// Time-outs in pushes (24 ms frames) per FIG type x 32 + extension; 0 for FIGs that are not parsed.
constexpr std::array<std::uint32_t, kFigListCount> makeTimeouts()
{
    std::array<std::uint32_t, kFigListCount> t{};
    t[0] = 40;
    for (int e : {1, 2, 3, 4, 14})
        t[static_cast<std::size_t>(e)] = 400;
    for (int e : {5, 6, 8, 9, 10, 13, 16, 17, 18, 19, 26, 28, 31})
        t[static_cast<std::size_t>(e)] = 410;
    t[11] = 50000;
    for (int e : {12, 24, 25, 27})
        t[static_cast<std::size_t>(e)] = 4100;
    t[21] = t[22] = 25000;
    for (int e : {0, 1, 4, 5, 6})
        t[static_cast<std::size_t>(listIndex(1, e))] = 410;
    t[static_cast<std::size_t>(listIndex(1, 2))] = t[static_cast<std::size_t>(listIndex(1, 3))] = 4100;
    for (int e : {0, 1, 4, 5, 6})
        t[static_cast<std::size_t>(listIndex(2, e))] = 410;
    t[static_cast<std::size_t>(listIndex(2, 3))] = t[static_cast<std::size_t>(listIndex(2, 7))] = 4100;
    return t;
}

constexpr auto kTimeouts = makeTimeouts();
constexpr std::uint32_t kSubchannelTimeout = 400;
constexpr std::uint16_t kAnyPart = 0xFFFF;
constexpr std::uint16_t kMaxContinuationPart = 4096;

// FIG content: everything from the header bits on (the time stamp and error bits excluded).
constexpr std::size_t kContentOffset = offsetof(FigRecord, header);
// FIG fields alone, without the header and database fields.
constexpr std::size_t kFieldsOffset = offsetof(FigRecord, fig0_0);

bool sameContent(const FigRecord& a, const FigRecord& b)
{
    return std::memcmp(reinterpret_cast<const char*>(&a) + kContentOffset,
                       reinterpret_cast<const char*>(&b) + kContentOffset, sizeof(FigRecord) - kContentOffset) == 0;
}

bool sameFields(const FigRecord& a, const FigRecord& b)
{
    return std::memcmp(reinterpret_cast<const char*>(&a) + kFieldsOffset,
                       reinterpret_cast<const char*>(&b) + kFieldsOffset, sizeof(FigRecord) - kFieldsOffset) == 0;
}

void copyRecord(FigRecord& to, const FigRecord& from)
{
    std::memcpy(&to, &from, sizeof(FigRecord));
}

FigList& listOf(FicDecoder& d, int list)
{
    return list == kPoolList ? d.pool : d.lists[list];
}

void unlink(FicDecoder& d, int n)
{
    FigNode& node = d.nodes[n];
    FigList& list = listOf(d, node.list);
    if (node.previous != kNoNode)
        d.nodes[node.previous].next = node.next;
    else
        list.first = node.next;
    if (node.next != kNoNode)
        d.nodes[node.next].previous = node.previous;
    else
        list.last = node.previous;
    node.previous = node.next = kNoNode;
    --list.count;
    ++list.modification;
}

/// Links node n into list before node `before` (kNoNode: at the end).
void linkBefore(FicDecoder& d, int list, int n, int before)
{
    FigList& l = listOf(d, list);
    FigNode& node = d.nodes[n];
    node.list = static_cast<std::int16_t>(list);
    node.next = static_cast<std::int16_t>(before);
    if (before == kNoNode) {
        node.previous = l.last;
        if (l.last != kNoNode)
            d.nodes[l.last].next = static_cast<std::int16_t>(n);
        else
            l.first = static_cast<std::int16_t>(n);
        l.last = static_cast<std::int16_t>(n);
    } else {
        node.previous = d.nodes[before].previous;
        if (node.previous != kNoNode)
            d.nodes[node.previous].next = static_cast<std::int16_t>(n);
        else
            l.first = static_cast<std::int16_t>(n);
        d.nodes[before].previous = static_cast<std::int16_t>(n);
    }
    ++l.count;
    ++l.modification;
}

struct Position {
    int found = kNoNode;  // node with an equal key
    int before = kNoNode; // first node with a greater key (insertion point)
};

/// Searches a list in ascending (key, part) order; part kAnyPart matches any part.
Position search(const FicDecoder& d, int list, std::uint64_t key, std::uint16_t part)
{
    Position p;
    for (int n = d.lists[list].first; n != kNoNode; n = d.nodes[n].next) {
        const FigRecord& r = d.nodes[n].record;
        const std::uint64_t k = recordKey(r);
        if (k == key && (part == kAnyPart || r.partIndex == part)) {
            p.found = n;
            return p;
        }
        if (k > key || (k == key && r.partIndex > part)) {
            p.before = n;
            return p;
        }
    }
    return p;
}

/// Takes a node from the pool into the list; false when the pool is empty or the list full.
bool insert(FicDecoder& d, int list, const FigRecord& record, int before)
{
    if (d.pool.first == kNoNode || d.lists[list].count >= d.lists[list].capacity)
        return false;
    const int n = d.pool.first;
    unlink(d, n);
    copyRecord(d.nodes[n].record, record);
    linkBefore(d, list, n, before);
    return true;
}

void removeAllParts(FicDecoder& d, int list, std::uint64_t key)
{
    int n = d.lists[list].first;
    while (n != kNoNode) {
        const int next = d.nodes[n].next;
        if (recordKey(d.nodes[n].record) == key)
            removeNode(d, n);
        n = next;
    }
}

int storeOrdinary(FicDecoder& d, int list, const FigRecord& record)
{
    const Position p = search(d, list, recordKey(record), 0);
    if (p.found != kNoNode) {
        FigRecord& stored = d.nodes[p.found].record;
        if (!sameContent(stored, record)) {
            copyRecord(stored, record);
            ++d.lists[list].modification;
        }
        stored.timeStamp = record.timeStamp;
        return kFicOk;
    }
    insert(d, list, record, p.before);
    return kFicOk;
}

int storeDatabase(FicDecoder& d, int list, FigRecord record)
{
    const std::uint64_t key = recordKey(record);
    if (record.operation == kFigDbClear) {
        removeAllParts(d, list, key);
        return kFicOk;
    }
    const Position start = search(d, list, key, 0);
    if (record.operation == kFigDbStart) {
        record.partIndex = 0;
        record.lastPart = 0;
        record.mismatch = 0;
        if (start.found == kNoNode) {
            record.credit = 0;
            insert(d, list, record, start.before);
        } else if (sameFields(d.nodes[start.found].record, record)) {
            // Equal fields: only the time stamp and the database bookkeeping change.
            record.credit = 1;
            copyRecord(d.nodes[start.found].record, record);
        } else {
            removeAllParts(d, list, key);
        }
        return kFicOk;
    }
    // Continuation.
    if (start.found == kNoNode)
        return kFicOk;
    FigRecord& first = d.nodes[start.found].record;
    const std::uint16_t n = first.lastPart;
    if (n > kMaxContinuationPart || first.mismatch)
        return kFicOk;
    const auto part = static_cast<std::uint16_t>(n + 1);
    record.partIndex = part;
    const Position p = search(d, list, key, part);
    if (p.found != kNoNode) {
        FigRecord& stored = d.nodes[p.found].record;
        if (sameFields(stored, record)) {
            first.lastPart = part;
            copyRecord(stored, record);
        } else {
            first.credit = static_cast<std::uint8_t>(first.credit - 1);
            first.mismatch = 1;
            ++d.lists[list].modification;
            if (first.credit == 0)
                removeAllParts(d, list, key);
        }
        return kFicOk;
    }
    if (insert(d, list, record, p.before)) {
        first.lastPart = part;
        ++d.lists[list].modification;
    }
    return kFicOk;
}

void takeChangeAnnouncement(FicDecoder& d, const Fig0_0& f)
{
    d.cifCountHigh = f.cifCountHigh;
    d.cifCountLow = f.cifCountLow;
    if (f.changeFlags == 0) {
        d.pendingChangeFlags = 0;
        d.occurrenceChange = kNoOccurrenceChange;
    } else {
        d.pendingChangeFlags = f.changeFlags;
        d.occurrenceChange = f.occurrenceChange;
    }
}

void writeSubchannel(FicDecoder& d, const FigRecord& record)
{
    for (auto& table : d.subchannels) {
        if (table.cn != record.header[0])
            continue;
        const Fig0_1& f = record.fig0_1;
        FicSubchannelEntry& e = table.entries[f.subChId & 63];
        e.timeStamp = d.pushCounter;
        e.valid = 1;
        e.subChId = f.subChId;
        e.startAddress = f.startAddress;
        e.longForm = f.longForm;
        e.tableSwitch = f.tableSwitch;
        e.tableIndex = f.tableIndex;
        e.option = f.option;
        e.protectionLevel = f.protectionLevel;
        e.subChannelSize = f.subChannelSize;
    }
}

/// Moves list records from the next configuration to the current one: C/N 0 records go, C/N 1 become 0.
void switchConfiguration(FicDecoder& d, int list)
{
    int n = d.lists[list].first;
    while (n != kNoNode) {
        const int next = d.nodes[n].next;
        if (d.nodes[n].record.header[0] == 0)
            removeNode(d, n);
        n = next;
    }
    // C/N is the most significant part of these lists' keys, so relabelling keeps the order.
    for (n = d.lists[list].first; n != kNoNode; n = d.nodes[n].next) {
        d.nodes[n].record.header[0] = 0;
        ++d.lists[list].modification;
    }
}

} // namespace

bool isDatabaseFig(int figType, int extension)
{
    if (figType != 0)
        return false;
    switch (extension) {
    case 6:
    case 9:
    case 11:
    case 18:
    case 21:
    case 22:
    case 24:
    case 25:
    case 27:
        return true;
    default:
        return false;
    }
}

std::uint64_t recordKey(const FigRecord& r)
{
    const std::uint64_t cn = r.header[0], oe = r.header[1], pd = r.header[2];
    if (r.figType == 0) {
        switch (r.extension) {
        case 1:
            return cn << 8 | r.fig0_1.subChId;
        case 2:
            return cn << 32 | r.fig0_2.sid;
        case 3:
            return cn << 16 | r.fig0_3.scId;
        case 4:
            return cn << 16 | std::uint64_t{r.fig0_4.mf} << 8 | (r.fig0_4.mf ? r.fig0_4.fidcId : r.fig0_4.subChId);
        case 5: {
            const auto& f = r.fig0_5;
            const std::uint64_t kind = f.ls ? 2 : (f.mscFic ? 1 : 0);
            const std::uint64_t id = f.ls ? f.scId : (f.mscFic ? f.fidcId : f.subChId);
            return cn << 20 | kind << 16 | id;
        }
        case 6: {
            const auto& f = r.fig0_6;
            return oe << 16 | pd << 15 | std::uint64_t{f.sh} << 14 | std::uint64_t{f.ils} << 13 | f.lsn;
        }
        case 8:
            return cn << 40 | std::uint64_t{r.fig0_8.sid} << 4 | r.fig0_8.scIdS;
        case 9:
            return oe << 1 | pd;
        case 11:
            return std::uint64_t{r.fig0_11.regionIdUpper} << 6 | r.fig0_11.regionIdLower;
        case 12:
            return cn << 24 | std::uint64_t{r.fig0_12.identifier} << 2 | r.fig0_12.kind;
        case 13:
            return oe << 40 | std::uint64_t{r.fig0_13.sid} << 4 | r.fig0_13.scIdS;
        case 14:
            return cn << 8 | r.fig0_14.subChId;
        case 16:
            return oe << 32 | std::uint64_t{r.fig0_16.sid} << 16 | r.fig0_16.pNum;
        case 17:
            return oe << 24 | std::uint64_t{r.fig0_17.sid} << 2 | std::uint64_t{r.fig0_17.sd} << 1 | r.fig0_17.ps;
        case 18:
            return r.fig0_18.sid;
        case 19:
            return r.fig0_19.clusterId;
        case 21: {
            const auto& f = r.fig0_21;
            return oe << 33 | pd << 32 | std::uint64_t{f.regionIdUpper} << 26 | std::uint64_t{f.regionIdLower} << 20 |
                   std::uint64_t{f.idField} << 4 | f.rm;
        }
        case 22:
            return oe << 9 | pd << 8 | r.fig0_22.mainId;
        case 24:
            return oe << 33 | pd << 32 | r.fig0_24.sid;
        case 25:
            return oe << 33 | pd << 32 | r.fig0_25.sid;
        case 26:
            return r.fig0_26.clusterIdCurrent;
        case 27:
            return oe << 33 | pd << 32 | r.fig0_27.sid;
        case 28:
            return r.fig0_28.clusterId;
        default: // 0/0, 0/10, 0/31: a single record
            return 0;
        }
    }
    const Fig1Label& l = r.label;
    if (r.figType == 1) {
        switch (r.extension) {
        case 0:
            return oe << 16 | l.eid;
        case 1:
        case 5:
            return oe << 32 | l.sid;
        case 2:
            return std::uint64_t{l.flagB} << 14 | std::uint64_t{l.field6} << 8 | l.byteB;
        case 3:
            return l.regionIdLower;
        case 4:
            return oe << 36 | std::uint64_t{l.sid} << 4 | l.scIdS;
        case 6:
            return std::uint64_t{l.sid} << 4 | l.scIdS;
        default:
            return 0;
        }
    }
    const Fig2Segment& s = r.segment;
    const std::uint64_t rfu = r.header[2], segment = r.header[1];
    switch (r.extension) {
    case 0:
        return rfu << 19 | std::uint64_t{s.eid} << 3 | segment;
    case 1:
    case 5:
        return rfu << 35 | std::uint64_t{s.sid} << 3 | segment;
    case 3:
        return std::uint64_t{s.regionIdLower} << 3 | segment;
    case 4:
        return rfu << 39 | std::uint64_t{s.sid} << 7 | std::uint64_t{s.scIdS} << 3 | segment;
    case 6:
        return std::uint64_t{s.sid} << 7 | std::uint64_t{s.scIdS} << 3 | segment;
    case 7:
        return std::uint64_t{s.identifier} << 3 | segment;
    default:
        return 0;
    }
}

void removeNode(FicDecoder& d, int n)
{
    unlink(d, n);
    linkBefore(d, kPoolList, n, kNoNode);
}

void storeInit(FicDecoder& d)
{
    for (auto& list : d.lists)
        list = FigList{kNoNode, kNoNode, kFigListCapacity, 0, 0};
    d.pool = FigList{kNoNode, kNoNode, kFigPoolSize, 0, 0};
    for (int n = 0; n < kFigPoolSize; ++n) {
        std::memset(&d.nodes[n].record, 0, sizeof(FigRecord));
        d.nodes[n].record.errorBits = kFigNoValidData;
        linkBefore(d, kPoolList, n, kNoNode);
    }
}

int storeRecord(FicDecoder& d, const FigRecord& record)
{
    if (record.errorBits != 0)
        return kFicMissingArgument;
    if (record.figType > 2 || record.extension > 31)
        return kFicOutOfRange;
    const int list = listIndex(record.figType, record.extension);
    const int status = isDatabaseFig(record.figType, record.extension) ? storeDatabase(d, list, record)
                                                                       : storeOrdinary(d, list, record);
    if (record.figType == 0) {
        if (record.extension == 0)
            takeChangeAnnouncement(d, record.fig0_0);
        else if (record.extension == 1)
            writeSubchannel(d, record);
        else if (record.extension == 10)
            copyRecord(d.dateTime, record);
    }
    return status;
}

void ageRecords(FicDecoder& d)
{
    for (auto& table : d.subchannels)
        for (auto& entry : table.entries)
            if (entry.valid && d.pushCounter - entry.timeStamp > kSubchannelTimeout)
                entry.valid = 0;
    const int extension = static_cast<int>(d.pushCounter % 32);
    for (int type = 0; type < 3; ++type) {
        const int list = listIndex(type, extension);
        const std::uint32_t timeout = kTimeouts[static_cast<std::size_t>(list)];
        int n = d.lists[list].first;
        while (n != kNoNode) {
            const int next = d.nodes[n].next;
            if (d.pushCounter - d.nodes[n].record.timeStamp > timeout)
                removeNode(d, n);
            n = next;
        }
    }
}

void reconfigure(FicDecoder& d)
{
    if (d.pendingChangeFlags & 1) {
        for (auto& table : d.subchannels) {
            if (table.cn == 0) {
                std::memset(table.entries, 0, sizeof(table.entries));
                table.cn = 1;
            } else {
                table.cn = 0;
            }
        }
        switchConfiguration(d, listIndex(0, 1));
        switchConfiguration(d, listIndex(0, 14));
    }
    if (d.pendingChangeFlags & 2)
        for (int extension : {2, 3, 4, 8})
            switchConfiguration(d, listIndex(0, extension));
    ++d.reconfigurationCounter;
    d.pendingChangeFlags = 0;
    d.occurrenceChange = kNoOccurrenceChange;
}

} // namespace dab
