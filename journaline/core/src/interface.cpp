// Instance set-up, result texts, version, statistics and the instance-state image.

#include <algorithm>
#include <iterator>
#include <memory>

#include "instance.h"

using namespace ruz;

namespace {

constexpr const char* kTimestampsInvalid = "timestamps returned by the RUZ_GETTIMEFUNC method are invalid - it may be "
                                           "incompatible with previously stored object cache";

constexpr const char* kResultTexts[] = {
    "no problems, used command successful",
    "an unexpected error occured",
    "the previously stored instance state is not compatible with this KSV version",
    "the KSV decoder has not been properly initialized",
    "a fatal error has occured: heap error? ..KSV decoder should be reinitialized",
    "the function has been called with invalid parameters",
    "given memory storage size is not compatible for storing or loading state/object cache",
    "given memory storage could not be loaded since parts of it are invalid (from different version maybe?)",
    kTimestampsInvalid,
    "CRC check failed",
    "insufficient memory to store an object",
    "faulty or invalid MSC data group",
    "the size of given MSC data group is invalid",
    "compression method of Journaline object not supported",
    "management data (TOC) could not be processed",
    "fragment data is invalid (e.g. faulty continuity index",
    "incoming fragment channel is not supported - assembly array is occupied",
    "Journaline object is invalid",
    "Journaline object is not available/not received yet",
    "Journaline object is too large",
    "Journaline object already exists",
    "Journaline object exists but has been updated with new data",
    "Journaline object is not static",
    "Journaline object has timeouted",
};

constexpr const char* kVersionName = "";
constexpr const char* kVersionDate = "Jun 19 2012";
constexpr const char* kVersionText = "V1.0.0";

class ImageWriter {
public:
    explicit ImageWriter(u8* out) : out_(out) {}
    void u8v(u8 v) { *out_++ = v; }
    void u16v(u16 v) { store16(out_, v), out_ += 2; }
    void u32v(u32 v) { store32(out_, v), out_ += 4; }

private:
    u8* out_;
};

class ImageReader {
public:
    explicit ImageReader(const u8* in) : in_(in) {}
    u8 u8v() { return *in_++; }
    u16 u16v() { return in_ += 2, load16(in_ - 2); }
    u32 u32v() { return in_ += 4, load32(in_ - 4); }

private:
    const u8* in_;
};

void writeList(ImageWriter& w, const IdList& list)
{
    w.u8v(list.count);
    for (u16 id : list.ids)
        w.u16v(id);
}

void readList(ImageReader& r, IdList& list)
{
    list.count = std::min<u8>(r.u8v(), kMaxLinkList);
    for (u16& id : list.ids)
        id = r.u16v();
}

} // namespace

namespace ruz {

bool hasTime(const RUZInstance& in)
{
    return in.params.getTime != nullptr && in.params.timeMode != RUZ_TIME_NONE;
}

u32 now(RUZInstance& in)
{
    return in.params.getTime ? in.params.getTime(&in) : 0;
}

void notify(RUZInstance& in, u16 id, u8 flag)
{
    if (in.params.notify && (in.params.notificationMask & flag))
        in.params.notify(&in, id, flag);
}

u16 currentObjectId(const RUZInstance& in)
{
    return in.nav.path[in.nav.lastIndex];
}

void writeStoreHeader(const StoreHeader& s, u8* out)
{
    ImageWriter w(out);
    w.u8v(s.ready), w.u16v(s.blockSize), w.u16v(s.blockCount), w.u16v(s.freeBlocks), w.u16v(s.nextFreeBlock);
    w.u32v(s.chainPos), w.u16v(s.freeEntries), w.u16v(s.evenHint), w.u16v(s.highestEven), w.u16v(s.oddHint);
    w.u16v(s.lowestOdd), w.u32v(s.tablePos), w.u32v(s.storedNow), w.u32v(s.updated), w.u32v(s.everStored);
    w.u32v(s.blockPos);
}

void readStoreHeader(StoreHeader& s, const u8* in)
{
    ImageReader r(in);
    s.ready = r.u8v(), s.blockSize = r.u16v(), s.blockCount = r.u16v(), s.freeBlocks = r.u16v();
    s.nextFreeBlock = r.u16v(), s.chainPos = r.u32v(), s.freeEntries = r.u16v(), s.evenHint = r.u16v();
    s.highestEven = r.u16v(), s.oddHint = r.u16v(), s.lowestOdd = r.u16v(), s.tablePos = r.u32v();
    s.storedNow = r.u32v(), s.updated = r.u32v(), s.everStored = r.u32v(), s.blockPos = r.u32v();
}

void writeNavigation(const Navigation& n, u8* out)
{
    ImageWriter w(out);
    w.u16v(n.startObjectId), w.u16v(n.defaultLifetime), w.u32v(n.currentStatus), w.u8v(n.lastIndex), w.u8v(0);
    for (u16 id : n.path)
        w.u16v(id);
    writeList(w, n.currentLinks), writeList(w, n.parentLinks), writeList(w, n.protectedIds);
}

void readNavigation(Navigation& n, const u8* in)
{
    ImageReader r(in);
    n.startObjectId = r.u16v(), n.defaultLifetime = r.u16v(), n.currentStatus = r.u32v();
    n.lastIndex = std::min<u8>(r.u8v(), kRUZMaxPathEntries - 1);
    r.u8v();
    for (u16& id : n.path)
        id = r.u16v();
    readList(r, n.currentLinks), readList(r, n.parentLinks), readList(r, n.protectedIds);
}

} // namespace ruz

std::uint32_t RUZ_GetInstanceMemorySize()
{
    return std::max<u32>(kNominalInstanceSize, static_cast<u32>(sizeof(RUZInstance)));
}

std::uint32_t RUZ_GetObjectMemorySize()
{
    return std::max<u32>(kNominalObjectBufferSize, static_cast<u32>(sizeof(RUZObjectBuffer)));
}

std::uint32_t RUZ_GetInstanceStateSize()
{
    return kInstanceStateSize;
}

std::uint32_t RUZ_GetPackedPathSize()
{
    return sizeof(RUZPackedPath);
}

int RUZ_Init(const RUZInitParams* params, RUZInstance* instance)
{
    if (!params || !instance)
        return RUZ_ERROR_INVALID_PARAMETERS;
    if ((params->timeMode == RUZ_TIME_ALL || params->timeMode == RUZ_TIME_RELATIVE) && !params->getTime)
        return RUZ_ERROR_INVALID_PARAMETERS;
    if (params->savedState && params->savedStateSize != kInstanceStateSize)
        return RUZ_ERROR_STATE_INCOMPATIBLE;

    RUZInstance* in = std::construct_at(instance);
    in->params = *params;
    in->nav.startObjectId = params->startObjectId;
    in->expectedContinuity = 255;

    if (!params->objectMemory)
        return RUZ_ERROR_INVALID_PARAMETERS;
    if (params->objectMemorySize < kMinObjectMemory)
        return RUZ_ERROR_NO_MEMORY;
    if (!params->savedState) {
        setupStore(*in);
        emptyStore(*in);
    }
    resetNavigation(*in);
    if (params->savedState)
        return RUZ_SetInstanceState(in, params->savedState, params->savedStateSize);
    return RUZ_SUCCESS;
}

const char* RUZ_GetResultText(int code)
{
    if (code < 0 || code >= static_cast<int>(std::size(kResultTexts)))
        return "unknown result code";
    return kResultTexts[code];
}

void* RUZ_GetUserData(const RUZInstance* instance)
{
    return instance ? instance->params.userData : nullptr;
}

int RUZ_GetVersion(const char** name, const char** date, const char** version)
{
    if (!name && !date && !version)
        return RUZ_ERROR_INVALID_PARAMETERS;
    if (name)
        *name = kVersionName;
    if (date)
        *date = kVersionDate;
    if (version)
        *version = kVersionText;
    return RUZ_SUCCESS;
}

int RUZ_GetStatistics(const RUZInstance* instance, RUZStatistics* s)
{
    if (!instance || !s)
        return RUZ_ERROR_INVALID_PARAMETERS;
    const StoreHeader& st = instance->store;
    s->objectsStored = st.storedNow;
    s->objectsEverStored = st.everStored;
    s->objectsUpdated = st.updated;
    s->dataGroupsProcessed = instance->dataGroupsProcessed;
    s->dataGroupsInvalid = instance->dataGroupsInvalid;
    s->managementDataGroups = instance->managementDataGroups;
    s->splitDataGroups = instance->splitDataGroups;
    s->objectMemorySize = instance->params.objectMemorySize;
    s->managementOverhead = u32{st.blockCount} * 10;
    s->storage = u32{st.blockCount} * st.blockSize;
    s->freeStorage = u32{st.freeBlocks} * st.blockSize;
    s->blockSize = st.blockSize;
    s->blockCount = st.blockCount;
    s->freeBlocks = st.freeBlocks;
    s->entriesTotal = st.blockCount;
    s->entriesFree = st.freeEntries;
    return RUZ_SUCCESS;
}

int RUZ_SetStatistics(RUZInstance* instance, const RUZStatistics* s)
{
    if (!instance || !s)
        return RUZ_ERROR_INVALID_PARAMETERS;
    instance->store.storedNow = s->objectsStored;
    instance->store.everStored = s->objectsEverStored;
    instance->store.updated = s->objectsUpdated;
    instance->dataGroupsProcessed = s->dataGroupsProcessed;
    instance->dataGroupsInvalid = s->dataGroupsInvalid;
    instance->managementDataGroups = s->managementDataGroups;
    instance->splitDataGroups = s->splitDataGroups;
    return RUZ_SUCCESS;
}

int RUZ_ResetStatistics(RUZInstance* instance)
{
    if (!instance)
        return RUZ_ERROR_INVALID_PARAMETERS;
    instance->dataGroupsProcessed = instance->dataGroupsInvalid = 0;
    instance->managementDataGroups = instance->splitDataGroups = 0;
    instance->store.updated = 0;
    instance->store.everStored = instance->store.storedNow;
    return RUZ_SUCCESS;
}

int RUZ_SetTimeFunction(RUZInstance* instance, RUZ_GETTIMEFUNC getTime)
{
    if (!instance || !getTime)
        return RUZ_ERROR_INVALID_PARAMETERS;
    instance->params.getTime = getTime;
    return RUZ_SUCCESS;
}

int RUZ_SetNotificationFunction(RUZInstance* instance, RUZ_NOTIFYFUNC notifyFunction, std::uint32_t mask)
{
    if (!instance)
        return RUZ_ERROR_INVALID_PARAMETERS;
    instance->params.notify = notifyFunction;
    instance->params.notificationMask = mask;
    return RUZ_SUCCESS;
}

int RUZ_GetInstanceState(RUZInstance* instance, std::uint8_t* buffer, std::uint32_t size)
{
    if (!instance || !buffer)
        return RUZ_ERROR_INVALID_PARAMETERS;
    if (size != kInstanceStateSize)
        return RUZ_ERROR_STORAGE_SIZE;
    instance->saveTime = hasTime(*instance) ? now(*instance) : 0;
    store16(buffer, kStoreHeaderImageSize);
    writeStoreHeader(instance->store, buffer + 2);
    store16(buffer + 2 + kStoreHeaderImageSize, kNavigationImageSize);
    writeNavigation(instance->nav, buffer + 4 + kStoreHeaderImageSize);
    return RUZ_SUCCESS;
}

int RUZ_SetInstanceState(RUZInstance* instance, const std::uint8_t* buffer, std::uint32_t size)
{
    if (!instance || !buffer)
        return RUZ_ERROR_INVALID_PARAMETERS;
    if (size != kInstanceStateSize)
        return RUZ_ERROR_STORAGE_SIZE;
    if (load16(buffer) != kStoreHeaderImageSize || load16(buffer + 2 + kStoreHeaderImageSize) != kNavigationImageSize)
        return RUZ_ERROR_STORAGE_INVALID;
    StoreHeader restored;
    readStoreHeader(restored, buffer + 2);
    // The image describes the tables of this same object memory; one that does not fit it is refused.
    const StoreHeader layout = computeLayout(instance->params);
    if (restored.blockSize != layout.blockSize || restored.blockCount != layout.blockCount ||
        restored.freeBlocks > restored.blockCount || restored.freeEntries > restored.blockCount)
        return RUZ_ERROR_STORAGE_INVALID;
    instance->store = restored;
    readNavigation(instance->nav, buffer + 4 + kStoreHeaderImageSize);
    rebuildStorePositions(*instance);
    if (hasTime(*instance)) {
        instance->restoreTime = now(*instance);
        checkAllTimeouts(*instance, instance->restoreTime);
    }
    return RUZ_SUCCESS;
}

int RUZ_CheckTimeouts(RUZInstance* instance, std::uint32_t time)
{
    if (!instance || instance->params.timeMode == RUZ_TIME_NONE)
        return RUZ_ERROR_INVALID_PARAMETERS;
    checkAllTimeouts(*instance, time);
    return RUZ_SUCCESS;
}
