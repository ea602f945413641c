// MSC data groups (ETSI EN 300 401, 5.3.3) of a Journaline service: header, CRC, dispatch by type,
// reassembly of split objects and of fragments.

#include <algorithm>

#include "instance.h"

using namespace ruz;

namespace {

constexpr u8 kTypeObject = 0;
constexpr u8 kTypeManagement = 6;
constexpr u8 kTypeSplitFirst = 8;
constexpr u32 kMaxObjectPayload = 4094;

struct DataGroupHeader {
    bool extension;
    bool crc;
    bool segment;
    u8 type;
};

DataGroupHeader readHeader(const u8* data)
{
    return {(data[0] & 0x80) != 0, (data[0] & 0x40) != 0, (data[0] & 0x20) != 0, static_cast<u8>(data[0] & 0x0F)};
}

// A failure while receiving the object that the page waits for becomes its status, once per change.
void reportCurrentFailure(RUZInstance& in, u16 id, int code)
{
    if (id == currentObjectId(in) && static_cast<u32>(code) != in.nav.currentStatus) {
        in.nav.currentStatus = static_cast<u32>(code);
        notify(in, id, RUZ_NOTIFY_CURRENT_STATUS);
    }
}

int storeAndNotify(RUZInstance& in)
{
    const u16 id = in.incoming.objectId;
    notify(in, id, RUZ_NOTIFY_RECEIVED);
    const int result = storeIncoming(in);
    switch (result) {
    case RUZ_SUCCESS:
    case RUZ_ERROR_OBJECT_UPDATED:
        refreshAfterStore(in, id);
        notify(in, id, result == RUZ_SUCCESS ? RUZ_NOTIFY_NEW : RUZ_NOTIFY_UPDATED);
        return RUZ_SUCCESS;
    case RUZ_ERROR_OBJECT_EXISTS:
        return RUZ_SUCCESS;
    case RUZ_ERROR_OBJECT_TIMEOUT:
        if (id == currentObjectId(in) && in.nav.currentStatus != RUZ_ERROR_OBJECT_TIMEOUT) {
            in.nav.currentStatus = RUZ_ERROR_OBJECT_TIMEOUT;
            notify(in, id, RUZ_NOTIFY_CURRENT_STATUS);
        }
        return RUZ_SUCCESS;
    default:
        return result;
    }
}

int processObject(RUZInstance& in, const u8* data, u32 length, u32 payload, const DataGroupHeader& header)
{
    const u32 ext = in.params.extHeaderLength;
    if (!header.crc || payload > length || length - payload < ext + 7)
        return RUZ_ERROR_DATA_GROUP_INVALID;
    int result = RUZ_SUCCESS;
    if (length - payload > kMaxObjectPayload)
        result = RUZ_ERROR_OBJECT_TOO_LARGE;
    else if (in.params.crcCheck == 1 && !crcMatches(data, length - 2))
        result = RUZ_ERROR_CRC;
    else
        result = loadIncoming(in, data + payload, length - payload - 2);
    if (result != RUZ_SUCCESS) {
        reportCurrentFailure(in, be16(data + payload), result);
        return result;
    }
    return storeAndNotify(in);
}

SplitChannel* findChannel(RUZInstance& in, u8 channel)
{
    for (SplitChannel& slot : in.split)
        if (slot.busy && slot.channel == channel)
            return &slot;
    for (SplitChannel& slot : in.split)
        if (!slot.busy) {
            slot.busy = 1;
            slot.channel = channel;
            slot.writePos = 0;
            return &slot;
        }
    return nullptr;
}

int finishSplit(RUZInstance& in, SplitChannel& slot, int result)
{
    if (slot.writePos > 1)
        reportCurrentFailure(in, be16(slot.buffer), result);
    slot = SplitChannel{};
    return result;
}

int processSplit(RUZInstance& in, const u8* data, u32 length, u32 payload, const DataGroupHeader& header)
{
    if (!header.crc || payload > length || length - payload < 4)
        return RUZ_ERROR_DATA_GROUP_INVALID;
    if (in.params.crcCheck == 1 && !crcMatches(data, length - 2))
        return RUZ_ERROR_CRC;
    SplitChannel* slot = findChannel(in, static_cast<u8>(header.type - kTypeSplitFirst));
    if (!slot)
        return RUZ_ERROR_FRAGMENT_CHANNEL;
    const u8 pieceHeader = data[payload];
    const bool first = pieceHeader & 0x80;
    const bool last = pieceHeader & 0x40;
    const u16 continuity = pieceHeader & 0x3F;
    if (first) {
        // A first piece starts the object anew, whatever a lost last piece left behind.
        slot->writePos = 0;
    } else {
        if (slot->writePos == 0) {
            *slot = SplitChannel{};
            return RUZ_ERROR_FRAGMENT_INVALID;
        }
        if (continuity != ((slot->lastContinuity + 1) & 0x3F))
            return finishSplit(in, *slot, RUZ_ERROR_FRAGMENT_INVALID);
    }
    slot->lastContinuity = continuity;
    const u32 pieceLength = length - payload - 3;
    if (slot->writePos + pieceLength > kAssemblyBufferSize)
        return finishSplit(in, *slot, RUZ_ERROR_OBJECT_TOO_LARGE);
    std::copy_n(data + payload + 1, pieceLength, slot->buffer + slot->writePos);
    slot->writePos = static_cast<u16>(slot->writePos + pieceLength);
    if (!last)
        return RUZ_SUCCESS;

    int result = RUZ_SUCCESS;
    const u32 ext = in.params.extHeaderLength;
    if (slot->writePos < 3 + ext + 2)
        result = RUZ_ERROR_OBJECT_INVALID;
    else if (in.params.crcCheck == 1 && !crcMatches(slot->buffer, slot->writePos - 2u))
        result = RUZ_ERROR_CRC;
    else
        result = loadIncoming(in, slot->buffer, slot->writePos - 2u);
    if (result == RUZ_SUCCESS)
        result = storeAndNotify(in);
    return finishSplit(in, *slot, result);
}

int processDataGroup(RUZInstance& in, const u8* data, u32 length)
{
    if (length < 2)
        return RUZ_ERROR_DATA_GROUP_SIZE;
    const DataGroupHeader header = readHeader(data);
    if (header.extension && length < 4)
        return RUZ_ERROR_DATA_GROUP_SIZE;
    if (header.segment)
        return RUZ_ERROR_DATA_GROUP_INVALID;
    // The extension field occupies bytes 2 and 3; the configured extended header follows it.
    const u32 payload = header.extension ? 4u + in.params.extHeaderLength : 2u;
    if (header.type >= kTypeSplitFirst) {
        ++in.splitDataGroups;
        return processSplit(in, data, length, payload, header);
    }
    if (header.type == kTypeObject)
        return processObject(in, data, length, payload, header);
    if (header.type == kTypeManagement) {
        ++in.managementDataGroups;
        if (payload > length)
            return RUZ_ERROR_MANAGEMENT_DATA;
        // The table of contents removes objects, so a damaged one must not be taken.
        if (in.params.crcCheck == 1 && header.crc && (length < 4 || !crcMatches(data, length - 2)))
            return RUZ_ERROR_CRC;
        return processManagementData(in, data + payload, length - payload);
    }
    return RUZ_ERROR_DATA_GROUP_INVALID;
}

} // namespace

namespace ruz {

int loadIncoming(RUZInstance& in, const u8* bytes, u32 length)
{
    IncomingObject& object = in.incoming;
    object = IncomingObject{};
    const u32 ext = in.params.extHeaderLength;
    if (length < 3 + ext)
        return RUZ_ERROR_OBJECT_INVALID;
    const u8 type = bytes[2] >> 5;
    if (type < RUZ_OBJECT_MENU || type > RUZ_OBJECT_LIST)
        return RUZ_ERROR_OBJECT_INVALID;
    if (length > static_cast<u32>(kRUZMaxObjectLength))
        return RUZ_ERROR_OBJECT_TOO_LARGE;
    object.objectId = be16(bytes);
    object.header = bytes[2];
    std::copy_n(bytes, length, object.bytes);
    object.length = static_cast<u16>(length);
    object.extHeaderLength = static_cast<u16>(ext);
    object.bodyPos = static_cast<u16>(3 + ext);
    object.bodyLength = static_cast<u16>(length - ext - 3);
    return RUZ_SUCCESS;
}

} // namespace ruz

int RUZ_ProcessDataGroup(RUZInstance* instance, const std::uint8_t* data, std::uint16_t length)
{
    if (!instance || !data)
        return RUZ_ERROR_INVALID_PARAMETERS;
    ++instance->dataGroupsProcessed;
    const int result = processDataGroup(*instance, data, length);
    if (result != RUZ_SUCCESS)
        ++instance->dataGroupsInvalid;
    return result;
}

int RUZ_ProcessDataGroupFragment(RUZInstance* instance, const std::uint8_t* data, std::uint16_t length)
{
    if (!instance || !data)
        return RUZ_ERROR_INVALID_PARAMETERS;
    RUZInstance& in = *instance;
    ++in.dataGroupsProcessed;
    if (length < 2) {
        ++in.dataGroupsInvalid;
        return RUZ_ERROR_INVALID_PARAMETERS;
    }
    const bool first = data[0] & 0x80;
    const bool last = data[0] & 0x40;
    const u8 continuity = data[0] & 0x3F;
    if (!in.assembling && !first)
        return RUZ_SUCCESS;
    if (first) {
        in.assembling = 1;
        in.assembledLength = 0;
    } else if (continuity != in.expectedContinuity) {
        in.assembling = 0;
        ++in.dataGroupsInvalid;
        return RUZ_ERROR_FRAGMENT_INVALID;
    }
    in.expectedContinuity = static_cast<u8>((continuity + 1) & 0x3F);
    if (u32{length} + in.assembledLength > kAssemblyBufferSize + 1u) {
        in.assembling = 0;
        ++in.dataGroupsInvalid;
        return RUZ_ERROR_FRAGMENT_INVALID;
    }
    std::copy_n(data + 1, length - 1, in.assembly + in.assembledLength);
    in.assembledLength = static_cast<u16>(in.assembledLength + length - 1);
    if (!last)
        return RUZ_SUCCESS;
    in.assembling = 0;
    const int result = RUZ_ProcessDataGroup(&in, in.assembly, in.assembledLength);
    if (result != RUZ_SUCCESS)
        ++in.dataGroupsInvalid;
    return result;
}
