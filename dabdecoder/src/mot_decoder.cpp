// MOT object and directory reassembly (ETSI EN 301 234) from MSC data groups (ETSI EN 300 401, 5.3.3).

#include "dabdecoder/crc.h"
#include "mot_header.h"

#include <cstring>
#include <memory>
#include <new>
#include <vector>

using namespace dab;

namespace {

constexpr int kDirectorySlots = 104;
constexpr int kHeaderModeSlots = 2;
constexpr std::uint32_t kHeaderBufferBytes = 500;
constexpr std::uint32_t kMinFifoBytes = 8216;
constexpr std::uint32_t kWorkBufferBytes = 8192;
constexpr std::uint32_t kFifoLengthBytes = 4;
constexpr std::uint32_t kMinDataGroup = 7;

enum DataGroupType : std::uint8_t {
    kRequested = 0,
    kHeader = 3,
    kBody = 4,
    kBodyWithCa = 5,
    kDirectory = 6,
    kCompressedDirectory = 7,
};

struct Slot {
    std::uint8_t used;
    std::uint8_t sizeKnown;
    std::uint8_t repetition;
    std::uint8_t* buffer;
    std::uint32_t bufferSize;
    std::uint16_t transportId;
    std::uint8_t type;
    std::uint32_t segmentSize;
    std::uint32_t totalSize;
    std::uint32_t numSegments;
    std::uint32_t segmentsReceived;
    std::uint8_t received[kMotMaxSegments + 1];
};

struct DataGroup {
    std::uint8_t type;
    std::uint8_t crcFlag;
    std::uint8_t last;
    std::uint16_t segmentNumber;
    std::uint8_t hasTransportId;
    std::uint16_t transportId;
    const std::uint8_t* field; // the data field: segmentation header and segment
    std::uint32_t fieldLength;
};

} // namespace

struct DABMOT_WLD_Ctx {
    std::uint8_t mode;
    int capacity;
    int slotCount;
    int current;
    std::vector<Slot> slots;

    // header mode
    std::uint8_t haveObject;
    std::uint16_t objectId;
    std::uint8_t* headerBuffer;
    std::uint8_t* bodyBuffer;
    std::uint32_t bodyBufferSize;
    std::uint8_t headerComplete;
    std::uint8_t bodyComplete;
    DABMOT_WLD_Header header;
    const std::uint8_t* body;
    std::uint32_t bodyLength;

    // directory mode
    DABMOT_WLD_Dir dir;
    std::uint8_t haveDirectoryId;

    DabMotCallback callback;
    void* user;

    // data-group FIFO
    std::uint8_t* fifo;
    std::uint32_t fifoCapacity, fifoWrite, fifoRead, fifoCount;
    std::uint8_t work[kWorkBufferBytes];
};

namespace {

void resetSlot(Slot& s)
{
    s = Slot{};
}

void releaseTransportId(DABMOT_WLD_Ctx& c, std::uint16_t transportId)
{
    for (auto& s : c.slots) {
        if (s.used && s.transportId == transportId) {
            resetSlot(s);
            --c.slotCount;
        }
    }
    c.current = -1;
}

void releaseAllSlots(DABMOT_WLD_Ctx& c)
{
    for (auto& s : c.slots)
        resetSlot(s);
    c.slotCount = 0;
    c.current = -1;
}

Slot* findSlot(DABMOT_WLD_Ctx& c, std::uint16_t transportId, bool (*matches)(const Slot&))
{
    for (auto& s : c.slots)
        if (s.used && s.transportId == transportId && matches(s))
            return &s;
    return nullptr;
}

Slot* makeSlot(DABMOT_WLD_Ctx& c, std::uint16_t transportId, std::uint8_t type, std::uint8_t* buffer,
               std::uint32_t size)
{
    if (c.slotCount >= c.capacity)
        return nullptr;
    for (int i = 0; i < c.capacity; ++i) {
        Slot& s = c.slots[static_cast<std::size_t>(i)];
        if (s.used)
            continue;
        resetSlot(s);
        s.used = 1;
        s.transportId = transportId;
        s.type = type;
        s.buffer = buffer;
        s.bufferSize = size;
        ++c.slotCount;
        return &s;
    }
    return nullptr;
}

/// The data-group and session headers; a group that is too short, fails its CRC or whose fields run past
/// its end is refused with status 12.
int parseDataGroup(const std::uint8_t* p, std::uint32_t length, DataGroup& g)
{
    if (length < kMinDataGroup)
        return kDabMotCrcError;
    g = DataGroup{};
    const bool extension = p[0] & 0x80;
    g.crcFlag = (p[0] >> 6) & 1;
    const bool segmentFlag = p[0] & 0x20;
    const bool userAccess = p[0] & 0x10;
    g.type = p[0] & 0x0F;
    std::uint32_t end = length;
    if (g.crcFlag) {
        end -= 2;
        const auto crc = static_cast<std::uint16_t>(p[end] << 8 | p[end + 1]);
        if (!Crc16Check(p, end, crc))
            return kDabMotCrcError;
    }
    std::uint32_t at = extension ? 4 : 2;
    if (segmentFlag) {
        if (at + 2 > end)
            return kDabMotCrcError;
        g.last = p[at] >> 7;
        g.segmentNumber = static_cast<std::uint16_t>((p[at] & 0x7F) << 8 | p[at + 1]);
        at += 2;
    }
    if (userAccess) {
        if (at + 1 > end)
            return kDabMotCrcError;
        const bool hasId = p[at] & 0x10;
        const std::uint32_t indicator = p[at] & 0x0F;
        ++at;
        if (at + indicator > end || (hasId && indicator < 2))
            return kDabMotCrcError;
        if (hasId) {
            g.hasTransportId = 1;
            g.transportId = static_cast<std::uint16_t>(p[at] << 8 | p[at + 1]);
        }
        at += indicator;
    }
    if (at > end)
        return kDabMotCrcError;
    g.field = p + at;
    g.fieldLength = end - at;
    return kDabMotOk;
}

bool slotComplete(const Slot& s)
{
    if (!s.sizeKnown || s.numSegments > kMotMaxSegments)
        return false;
    for (std::uint32_t i = 0; i < s.numSegments; ++i)
        if (!s.received[i])
            return false;
    return true;
}

/// Stores the segment of a data group in a slot; status 0 or 1.
int storeSegment(Slot& s, const DataGroup& g)
{
    if (g.segmentNumber > kMotMaxSegments)
        return kDabMotMissingResource;
    if (g.fieldLength < 2)
        return kDabMotMissingResource;
    const std::uint32_t size = static_cast<std::uint32_t>((g.field[0] & 0x1F) << 8 | g.field[1]);
    if (size > g.fieldLength - 2)
        return kDabMotMissingResource;
    if (s.received[g.segmentNumber])
        return kDabMotOk;
    s.repetition = g.field[0] >> 5;
    if (!g.last) {
        s.segmentSize = size;
    } else {
        if (g.segmentNumber != 0 && s.segmentsReceived == 0)
            return kDabMotOk; // an early last segment: its place is not known yet
        s.numSegments = g.segmentNumber + 1u;
        s.sizeKnown = 1;
        s.totalSize = g.segmentNumber * s.segmentSize + size;
    }
    const std::uint64_t offset = static_cast<std::uint64_t>(g.segmentNumber) * s.segmentSize;
    if (offset + size > s.bufferSize)
        return kDabMotMissingResource;
    std::memcpy(s.buffer + offset, g.field + 2, size);
    s.received[g.segmentNumber] = 1;
    ++s.segmentsReceived;
    return kDabMotOk;
}

int callBack(DABMOT_WLD_Ctx& c, const std::uint8_t* data, std::uint32_t size, const DABMOT_WLD_Header* header)
{
    if (c.callback == nullptr)
        return kDabMotOk;
    return c.callback(data, size, header, c.user) != 0 ? kDabMotCallbackFailed : kDabMotOk;
}

void clearDirectory(DABMOT_WLD_Ctx& c)
{
    std::uint8_t* buffer = c.dir.buffer;
    const std::uint32_t size = c.dir.bufferSize;
    c.dir = DABMOT_WLD_Dir{};
    c.dir.buffer = buffer;
    c.dir.bufferSize = size;
}

int inflateCompressedDirectory(DABMOT_WLD_Ctx& c, Slot& s)
{
    const std::uint8_t* b = c.dir.buffer;
    if (s.totalSize < 9 || (b[0] & 0x80) == 0)
        return kDabMotMissingResource;
    const std::uint32_t entitySize =
        (static_cast<std::uint32_t>(b[0] & 0x3F) << 24) | (static_cast<std::uint32_t>(b[1]) << 16) | (b[2] << 8) | b[3];
    const std::uint8_t compressionId = b[4];
    const std::uint8_t rfu = b[5] >> 6;
    const std::uint32_t uncompressed =
        (static_cast<std::uint32_t>(b[5] & 0x3F) << 24) | (static_cast<std::uint32_t>(b[6]) << 16) | (b[7] << 8) | b[8];
    if (entitySize != s.totalSize || compressionId != 1 || rfu != 0 || uncompressed == 0 ||
        uncompressed > c.dir.bufferSize - s.totalSize)
        return kDabMotMissingResource;
    std::uint32_t outSize = c.dir.bufferSize - s.totalSize;
    const int status = DABMOT_WLD_Uncompress(c.dir.buffer + s.totalSize, &outSize, b + 9, s.totalSize - 9);
    if (status != kDabMotOk)
        return status;
    std::memmove(c.dir.buffer, c.dir.buffer + s.totalSize, outSize);
    const int parsed = parseMotDirectory(c.dir, outSize);
    return parsed;
}

int completeDirectory(DABMOT_WLD_Ctx& c, Slot& s)
{
    const int status =
        s.type == kCompressedDirectory ? inflateCompressedDirectory(c, s) : parseMotDirectory(c.dir, s.totalSize);
    if (status != kDabMotOk) {
        const std::uint16_t id = c.dir.transportId;
        resetSlot(s);
        --c.slotCount;
        c.current = -1;
        clearDirectory(c);
        c.dir.transportId = id;
        return status;
    }
    c.dir.complete = 1;
    c.dir.transportId = s.transportId;
    resetSlot(s);
    --c.slotCount;
    c.current = -1;
    return callBack(c, c.dir.buffer, c.dir.directorySize, nullptr);
}

/// The directory's header of an object, DefaultPermitOutdatedVersions first.
bool directoryHeader(const DABMOT_WLD_Dir& dir, std::uint16_t transportId, DABMOT_WLD_Header& header)
{
    const std::uint8_t* entry = dir.firstEntry;
    for (int i = 0; i < dir.numberOfObjects; ++i) {
        const std::uint8_t* next = nullptr;
        if (parseDirectoryEntry(dir, entry, header, &next) != kDabMotOk)
            return false;
        if (header.transportId == transportId)
            return true;
        entry = next;
    }
    return false;
}

int processDirectoryMode(DABMOT_WLD_Ctx& c, const DataGroup& g, const std::uint8_t* raw, std::uint32_t rawLength);

int deliverDirectoryObject(DABMOT_WLD_Ctx& c, Slot& s)
{
    DABMOT_WLD_Header header{};
    if (!directoryHeader(c.dir, s.transportId, header))
        return kDabMotHeaderNotInDirectory;
    const std::uint16_t id = s.transportId;
    const std::uint8_t* body = s.buffer;
    const std::uint32_t assembled = s.totalSize;
    if (header.bodySize > assembled) { // the header claims more than arrived: drop the object
        releaseTransportId(c, id);
        return kDabMotEntityIncomplete;
    }
    releaseTransportId(c, id);
    return callBack(c, body, header.bodySize, &header);
}

int storeInFifo(DABMOT_WLD_Ctx& c, const DataGroup& g, const std::uint8_t* raw, std::uint32_t rawLength);

int processDirectoryMode(DABMOT_WLD_Ctx& c, const DataGroup& g, const std::uint8_t* raw, std::uint32_t rawLength)
{
    if (g.type == kBody || g.type == kBodyWithCa) {
        Slot* s = findSlot(c, g.transportId, [](const Slot& slot) {
            return slot.type == kRequested || slot.type == kBody || slot.type == kBodyWithCa;
        });
        if (s == nullptr)
            return c.fifo != nullptr ? storeInFifo(c, g, raw, rawLength) : kDabMotOk;
        s->type = g.type;
        c.current = static_cast<int>(s - c.slots.data());
        const int status = storeSegment(*s, g);
        if (status != kDabMotOk || !slotComplete(*s))
            return status;
        if (!c.dir.complete)
            return kDabMotDirectoryIncomplete;
        const int delivered = deliverDirectoryObject(c, *s);
        if (delivered != kDabMotHeaderNotInDirectory)
            return delivered;
        // A body that the directory does not describe: the application is given the directory again.
        const int directory = callBack(c, c.dir.buffer, c.dir.directorySize, nullptr);
        return directory != kDabMotOk ? directory : delivered;
    }
    if (g.type != kDirectory && g.type != kCompressedDirectory)
        return kDabMotWrongMode;
    if (!c.haveDirectoryId || g.transportId != c.dir.transportId) {
        // A new directory: the slots of the old carousel, its objects' too, are released.
        releaseAllSlots(c);
        clearDirectory(c);
        c.dir.transportId = g.transportId;
        c.haveDirectoryId = 1;
    } else if (c.dir.complete) {
        return kDabMotOk;
    }
    Slot* s = findSlot(c, g.transportId,
                       [](const Slot& slot) { return slot.type == kDirectory || slot.type == kCompressedDirectory; });
    if (s == nullptr) {
        s = makeSlot(c, g.transportId, g.type, c.dir.buffer, c.dir.bufferSize);
        if (s == nullptr)
            return kDabMotMissingResource;
    } else if (s->type != g.type) {
        if (g.type != kCompressedDirectory)
            return kDabMotOk;
        std::uint8_t* buffer = s->buffer;
        const std::uint32_t size = s->bufferSize;
        resetSlot(*s);
        *s = Slot{1, 0, 0, buffer, size, g.transportId, kCompressedDirectory, 0, 0, 0, 0, {}};
    }
    c.current = static_cast<int>(s - c.slots.data());
    const int status = storeSegment(*s, g);
    if (status != kDabMotOk || !slotComplete(*s))
        return status;
    return completeDirectory(c, *s);
}

void resetObject(DABMOT_WLD_Ctx& c)
{
    c.headerComplete = 0;
    c.bodyComplete = 0;
    c.header = DABMOT_WLD_Header{};
    c.body = nullptr;
    c.bodyLength = 0;
}

int processHeaderMode(DABMOT_WLD_Ctx& c, const DataGroup& g)
{
    if (!c.haveObject || g.transportId != c.objectId) {
        if (c.haveObject)
            releaseTransportId(c, c.objectId);
        resetObject(c);
        c.objectId = g.transportId;
        c.haveObject = 1;
    }
    Slot* s = nullptr;
    if (g.type == kHeader) {
        if (c.headerComplete)
            return kDabMotOk;
        s = findSlot(c, g.transportId, [](const Slot& slot) { return slot.type == kHeader; });
        if (s == nullptr)
            s = makeSlot(c, g.transportId, kHeader, c.headerBuffer, kHeaderBufferBytes);
    } else if (g.type == kBody || g.type == kBodyWithCa) {
        if (c.bodyComplete)
            return kDabMotOk;
        s = findSlot(c, g.transportId, [](const Slot& slot) { return slot.type == kBody || slot.type == kBodyWithCa; });
        if (s == nullptr)
            s = makeSlot(c, g.transportId, g.type, c.bodyBuffer, c.bodyBufferSize);
    } else {
        return kDabMotTypeNotAllowed;
    }
    if (s == nullptr)
        return kDabMotMissingResource;
    c.current = static_cast<int>(s - c.slots.data());
    const int status = storeSegment(*s, g);
    if (status != kDabMotOk || !slotComplete(*s))
        return status;
    if (s->type == kHeader) {
        c.header.transportId = g.transportId;
        const int parsed = parseMotHeader(c.headerBuffer, s->totalSize, 0, c.header);
        if (parsed != kDabMotOk) {
            resetSlot(*s);
            --c.slotCount;
            c.current = -1;
            return parsed;
        }
        c.headerComplete = 1;
        if (c.header.contentType == 5 && c.header.contentSubType == 0) // header update: no body follows
            c.bodyComplete = 1;
    } else {
        c.bodyComplete = 1;
        c.body = s->buffer;
        c.bodyLength = s->totalSize;
    }
    if (!c.headerComplete || !c.bodyComplete)
        return kDabMotOk;
    const DABMOT_WLD_Header header = c.header;
    const std::uint8_t* body = c.body != nullptr ? c.body : c.bodyBuffer;
    const std::uint32_t assembled = c.bodyLength;
    const bool update = header.contentType == 5 && header.contentSubType == 0;
    releaseTransportId(c, c.objectId);
    resetObject(c);
    c.haveObject = 0;
    if (!update && header.bodySize > assembled) // the header claims more than arrived: drop the object
        return kDabMotEntityIncomplete;
    return callBack(c, body, update ? 0 : header.bodySize, &header);
}

// ---- FIFO of data groups whose objects are not requested yet ----

std::uint32_t fifoFree(const DABMOT_WLD_Ctx& c)
{
    return c.fifoCapacity - c.fifoCount;
}

std::uint8_t fifoByte(const DABMOT_WLD_Ctx& c, std::uint32_t at)
{
    return c.fifo[at % c.fifoCapacity];
}

std::uint32_t fifoRecordLength(const DABMOT_WLD_Ctx& c, std::uint32_t at)
{
    std::uint32_t length = 0;
    for (std::uint32_t i = 0; i < kFifoLengthBytes; ++i)
        length = length << 4 | (fifoByte(c, at + i) & 0x0F);
    return length;
}

void fifoCopyOut(const DABMOT_WLD_Ctx& c, std::uint32_t at, std::uint8_t* out, std::uint32_t length)
{
    for (std::uint32_t i = 0; i < length; ++i)
        out[i] = fifoByte(c, at + i);
}

void fifoDropOldest(DABMOT_WLD_Ctx& c)
{
    const std::uint32_t length = kFifoLengthBytes + fifoRecordLength(c, c.fifoRead);
    c.fifoRead = (c.fifoRead + length) % c.fifoCapacity;
    c.fifoCount -= length;
}

bool fifoContains(DABMOT_WLD_Ctx& c, std::uint16_t transportId, std::uint16_t segmentNumber)
{
    std::uint32_t at = c.fifoRead;
    for (std::uint32_t walked = 0; walked < c.fifoCount;) {
        const std::uint32_t length = fifoRecordLength(c, at);
        fifoCopyOut(c, at + kFifoLengthBytes, c.work, length);
        DataGroup g;
        if (parseDataGroup(c.work, length, g) == kDabMotOk && g.transportId == transportId &&
            g.segmentNumber == segmentNumber)
            return true;
        at = (at + kFifoLengthBytes + length) % c.fifoCapacity;
        walked += kFifoLengthBytes + length;
    }
    return false;
}

int storeInFifo(DABMOT_WLD_Ctx& c, const DataGroup& g, const std::uint8_t* raw, std::uint32_t rawLength)
{
    const std::uint32_t length = g.crcFlag ? rawLength - 2 : rawLength;
    const std::uint32_t record = kFifoLengthBytes + length;
    if (length > kWorkBufferBytes || record >= c.fifoCapacity)
        return kDabMotMissingResource;
    if (fifoContains(c, g.transportId, g.segmentNumber))
        return kDabMotOk;
    while (fifoFree(c) < record)
        fifoDropOldest(c);
    for (std::uint32_t i = 0; i < kFifoLengthBytes; ++i)
        c.fifo[(c.fifoWrite + i) % c.fifoCapacity] = (length >> (4 * (3 - i))) & 0x0F;
    for (std::uint32_t i = 0; i < length; ++i) {
        std::uint8_t byte = raw[i];
        if (i == 0)
            byte &= 0xBF; // the CRC is dropped with its flag
        c.fifo[(c.fifoWrite + kFifoLengthBytes + i) % c.fifoCapacity] = byte;
    }
    c.fifoWrite = (c.fifoWrite + record) % c.fifoCapacity;
    c.fifoCount += record;
    return kDabMotOk;
}

void resetState(DABMOT_WLD_Ctx& c)
{
    for (auto& s : c.slots)
        resetSlot(s);
    c.slotCount = 0;
    c.current = -1;
    c.haveObject = 0;
    resetObject(c);
    c.dir = DABMOT_WLD_Dir{};
    c.haveDirectoryId = 0;
    c.fifo = nullptr;
    c.fifoCapacity = c.fifoWrite = c.fifoRead = c.fifoCount = 0;
}

} // namespace

DABMOT_WLD_Ctx* DABMOT_WLD_Create()
{
    std::unique_ptr<DABMOT_WLD_Ctx> c(new (std::nothrow) DABMOT_WLD_Ctx());
    if (!c)
        return nullptr;
    c->slots.assign(kDirectorySlots, Slot{});
    c->capacity = kDirectorySlots;
    resetState(*c);
    return c.release();
}

int DABMOT_WLD_Init(std::uint8_t* buffer, std::uint32_t length, DabMotCallback callback, void* user, std::uint8_t mode,
                    DABMOT_WLD_Ctx* decoder)
{
    if (decoder == nullptr || buffer == nullptr || length < kHeaderBufferBytes || decoder->slots.empty())
        return kDabMotMissingResource;
    DABMOT_WLD_Ctx& c = *decoder;
    resetState(c);
    c.mode = mode == kDabMotDirectoryMode ? kDabMotDirectoryMode : kDabMotHeaderMode;
    c.capacity = c.mode == kDabMotDirectoryMode ? kDirectorySlots : kHeaderModeSlots;
    c.callback = callback;
    c.user = user;
    if (c.mode == kDabMotDirectoryMode) {
        c.dir.buffer = buffer;
        c.dir.bufferSize = length;
    } else {
        c.headerBuffer = buffer;
        c.bodyBuffer = buffer + kHeaderBufferBytes;
        c.bodyBufferSize = length - kHeaderBufferBytes;
    }
    return kDabMotOk;
}

int DABMOT_WLD_InitFifo(std::uint8_t* buffer, std::uint32_t length, DABMOT_WLD_Ctx* decoder)
{
    if (decoder == nullptr || buffer == nullptr || length < kMinFifoBytes)
        return kDabMotMissingResource;
    if (decoder->mode != kDabMotDirectoryMode)
        return kDabMotWrongMode;
    decoder->fifo = buffer;
    decoder->fifoCapacity = length;
    decoder->fifoWrite = decoder->fifoRead = decoder->fifoCount = 0;
    return kDabMotOk;
}

int DABMOT_WLD_process(const std::uint8_t* dataGroup, std::uint32_t length, DABMOT_WLD_Ctx* decoder)
{
    if (decoder == nullptr || dataGroup == nullptr || length < 2 || decoder->slots.empty())
        return kDabMotMissingResource;
    DataGroup g;
    const int parsed = parseDataGroup(dataGroup, length, g);
    if (parsed != kDabMotOk)
        return parsed;
    if (!g.hasTransportId)
        return kDabMotNoTransportId;
    if (decoder->mode == kDabMotDirectoryMode)
        return processDirectoryMode(*decoder, g, dataGroup, length);
    return processHeaderMode(*decoder, g);
}

int DABMOT_WLD_ProcessFifo(DABMOT_WLD_Ctx* decoder)
{
    if (decoder == nullptr)
        return kDabMotMissingResource;
    DABMOT_WLD_Ctx& c = *decoder;
    if (c.mode != kDabMotDirectoryMode || c.fifo == nullptr)
        return kDabMotWrongMode;
    if (!c.dir.complete)
        return kDabMotDirectoryIncomplete;
    int status = kDabMotOk;
    const std::uint32_t read = c.fifoRead;
    const std::uint32_t count = c.fifoCount;
    std::uint32_t at = read;
    std::vector<std::uint8_t> group;
    for (std::uint32_t walked = 0; walked < count && c.fifo != nullptr;) {
        const std::uint32_t length = fifoRecordLength(c, at);
        group.resize(length);
        fifoCopyOut(c, at + kFifoLengthBytes, group.data(), length);
        at = (at + kFifoLengthBytes + length) % c.fifoCapacity;
        walked += kFifoLengthBytes + length;
        DataGroup g;
        if (parseDataGroup(group.data(), length, g) != kDabMotOk || !g.hasTransportId)
            continue;
        if (findSlot(c, g.transportId, [](const Slot& slot) { return slot.type != kDirectory; }) == nullptr)
            continue;
        status = processDirectoryMode(c, g, group.data(), length);
    }
    c.fifoRead = read;
    return status;
}

int DABMOT_WLD_RequestObject(std::uint8_t* buffer, std::uint32_t size, std::uint16_t transportId,
                             DABMOT_WLD_Ctx* decoder)
{
    if (decoder == nullptr || buffer == nullptr)
        return kDabMotMissingResource;
    DABMOT_WLD_Ctx& c = *decoder;
    if (c.mode != kDabMotDirectoryMode)
        return kDabMotWrongMode;
    if (!c.dir.complete)
        return kDabMotDirectoryIncomplete;
    if (findSlot(c, transportId, [](const Slot& slot) { return slot.type != kDirectory; }))
        return kDabMotAlreadyListed;
    return makeSlot(c, transportId, kRequested, buffer, size) ? kDabMotOk : kDabMotMissingResource;
}

std::uint8_t* DABMOT_WLD_FindObject(std::uint16_t transportId, DABMOT_WLD_Ctx* decoder)
{
    if (decoder == nullptr)
        return nullptr;
    Slot* s = findSlot(*decoder, transportId, [](const Slot&) { return true; });
    if (s == nullptr)
        return nullptr;
    std::uint8_t* buffer = s->buffer;
    releaseTransportId(*decoder, transportId);
    return buffer;
}

DABMOT_WLD_Dir* DABMOT_WLD_GetDirectory(DABMOT_WLD_Ctx* decoder)
{
    if (decoder == nullptr || decoder->mode != kDabMotDirectoryMode || !decoder->dir.complete)
        return nullptr;
    return &decoder->dir;
}

namespace {

int checkedEntry(const DABMOT_WLD_Dir& dir, const std::uint8_t* entry, DABMOT_WLD_Header& header,
                 const std::uint8_t** next)
{
    const int status = parseDirectoryEntry(dir, entry, header, next);
    if (status == kDabMotOk && header.bodySize > kMotMaxBodySize)
        return kDabMotMissingResource; // can never complete: no buffer should be sized by it
    return status;
}

} // namespace

int DABMOT_WLD_GetDirectoryEntry(DABMOT_WLD_Header* header, DABMOT_WLD_Ctx* decoder, std::uint16_t index)
{
    if (header == nullptr || decoder == nullptr)
        return kDabMotMissingResource;
    if (decoder->mode != kDabMotDirectoryMode)
        return kDabMotHeaderNotInDirectory;
    const DABMOT_WLD_Dir& dir = decoder->dir;
    if (!dir.complete)
        return kDabMotDirectoryIncomplete;
    if (index >= dir.numberOfObjects)
        return kDabMotWrongMode;
    const std::uint8_t* entry = dir.firstEntry;
    for (int i = 0;; ++i) {
        const std::uint8_t* next = nullptr;
        const int status = checkedEntry(dir, entry, *header, &next);
        if (i == index || (status != kDabMotOk && status != kDabMotMissingResource))
            return status;
        if (next == nullptr)
            return kDabMotMissingResource;
        entry = next;
    }
}

int DABMOT_WLD_GetFirstDirectoryEntry(DABMOT_WLD_Header* header, DABMOT_WLD_Dir* directory)
{
    if (header == nullptr || directory == nullptr)
        return kDabMotMissingResource;
    if (!directory->complete)
        return kDabMotDirectoryIncomplete;
    directory->pucNextHdr = directory->firstEntry;
    return DABMOT_WLD_GetNextDirectoryEntry(header, directory);
}

int DABMOT_WLD_GetNextDirectoryEntry(DABMOT_WLD_Header* header, DABMOT_WLD_Dir* directory)
{
    if (header == nullptr || directory == nullptr)
        return kDabMotMissingResource;
    if (!directory->complete)
        return kDabMotDirectoryIncomplete;
    const std::uint8_t* next = nullptr;
    const int status = checkedEntry(*directory, directory->pucNextHdr, *header, &next);
    if (next != nullptr)
        directory->pucNextHdr = next;
    else if (status != kDabMotLastEntry)
        directory->pucNextHdr = directory->buffer + directory->directorySize; // a broken entry ends the walk
    return status;
}

const std::uint8_t* DABMOT_WLD_FindDirectoryParam(const DABMOT_WLD_Dir* directory, std::uint8_t parameterId,
                                                  std::uint32_t* length)
{
    if (directory == nullptr || directory->buffer == nullptr || !directory->complete ||
        directory->directoryExtensionLength == 0 ||
        directory->directorySize < kMotDirectoryHeaderBytes + directory->directoryExtensionLength)
        return nullptr;
    const std::uint8_t* found = nullptr;
    forEachMotParameter(directory->buffer + kMotDirectoryHeaderBytes, directory->directoryExtensionLength,
                        [&](std::uint8_t id, const std::uint8_t* value, std::uint32_t size) {
                            if (id != parameterId)
                                return true;
                            found = value;
                            if (length)
                                *length = size;
                            return false;
                        });
    return found;
}

const std::uint8_t* DABMOT_WLD_FindHeaderParam(const DABMOT_WLD_Header* header, std::uint8_t parameterId,
                                               std::uint32_t* length)
{
    if (header == nullptr || header->headerExtension == nullptr || header->headerSize < kMotHeaderCoreBytes)
        return nullptr;
    const std::uint8_t* found = nullptr;
    forEachMotParameter(header->headerExtension, header->headerSize - kMotHeaderCoreBytes,
                        [&](std::uint8_t id, const std::uint8_t* value, std::uint32_t size) {
                            if (id != parameterId)
                                return true;
                            found = value;
                            if (length)
                                *length = size;
                            return false;
                        });
    return found;
}

int DABMOT_WLD_DecodeTime(const std::uint8_t* time, std::uint32_t* mjd, std::uint32_t* utc, std::uint8_t* utcLength)
{
    if (time == nullptr || mjd == nullptr || utc == nullptr || utcLength == nullptr)
        return kDabMotMissingResource;
    if ((time[0] & 0x80) == 0)
        return kDabMotTimeNotValid;
    *mjd = static_cast<std::uint32_t>((time[0] & 0x7F) << 10 | time[1] << 2 | time[2] >> 6);
    const bool longForm = time[2] & 0x08;
    if (!longForm) {
        *utc = static_cast<std::uint32_t>((time[2] & 0x07) << 8 | time[3]);
        *utcLength = 4;
        return kDabMotOk;
    }
    *utc = static_cast<std::uint32_t>((time[2] & 0x07) << 24 | time[3] << 16 | time[4] << 8 | time[5]);
    *utcLength = 6;
    return kDabMotOk;
}

int DABMOT_WLD_Close(DABMOT_WLD_Ctx* decoder)
{
    if (decoder == nullptr || decoder->slots.empty())
        return kDabMotMissingResource;
    std::unique_ptr<DABMOT_WLD_Ctx> owned(decoder);
    resetState(*owned);
    return kDabMotOk;
}
