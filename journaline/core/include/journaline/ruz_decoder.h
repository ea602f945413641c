#pragma once

// Journaline core decoder (ETSI TS 102 979): takes the MSC data groups of a Journaline service, keeps
// the received objects in a block store inside caller-supplied memory, decodes them on request and
// keeps the user's navigation path. No allocation, no locks, no logging; every operation returns a
// result code of RUZResultCode.

#include <cstdint>

/// The instance block; the caller allocates RUZ_GetInstanceMemorySize() bytes, aligned as for any
/// object, and passes them through this type.
struct RUZInstance;
/// A decoded object record of RUZ_GetObjectMemorySize() bytes, filled by the object operations.
struct RUZObjectBuffer;

enum RUZResultCode : int {
    RUZ_SUCCESS = 0,
    RUZ_ERROR_UNEXPECTED = 1,
    RUZ_ERROR_STATE_INCOMPATIBLE = 2,
    RUZ_ERROR_NOT_INITIALISED = 3,
    RUZ_ERROR_FATAL = 4,
    RUZ_ERROR_INVALID_PARAMETERS = 5,
    RUZ_ERROR_STORAGE_SIZE = 6,
    RUZ_ERROR_STORAGE_INVALID = 7,
    RUZ_ERROR_TIMESTAMPS_INVALID = 8,
    RUZ_ERROR_CRC = 9,
    RUZ_ERROR_NO_MEMORY = 10,
    RUZ_ERROR_DATA_GROUP_INVALID = 11,
    RUZ_ERROR_DATA_GROUP_SIZE = 12,
    RUZ_ERROR_COMPRESSION = 13,
    RUZ_ERROR_MANAGEMENT_DATA = 14,
    RUZ_ERROR_FRAGMENT_INVALID = 15,
    RUZ_ERROR_FRAGMENT_CHANNEL = 16,
    RUZ_ERROR_OBJECT_INVALID = 17,
    RUZ_ERROR_OBJECT_NOT_AVAILABLE = 18,
    RUZ_ERROR_OBJECT_TOO_LARGE = 19,
    RUZ_ERROR_OBJECT_EXISTS = 20,
    RUZ_ERROR_OBJECT_UPDATED = 21,
    RUZ_ERROR_OBJECT_NOT_STATIC = 22,
    RUZ_ERROR_OBJECT_TIMEOUT = 23,
};

/// Notification flags, the third argument of RUZ_NOTIFYFUNC.
enum RUZNotification : std::uint8_t {
    RUZ_NOTIFY_RECEIVED = 0x01,
    RUZ_NOTIFY_NEW = 0x02,
    RUZ_NOTIFY_UPDATED = 0x04,
    RUZ_NOTIFY_CURRENT_STATUS = 0x08,
    RUZ_NOTIFY_REMOVED_TIMEOUT = 0x10,
    RUZ_NOTIFY_REMOVED_ROOM = 0x20,
    RUZ_NOTIFY_REMOVED_MANAGEMENT = 0x40,
};

enum RUZObjectType : std::uint32_t {
    RUZ_OBJECT_UNKNOWN = 0,
    RUZ_OBJECT_MENU = 1,
    RUZ_OBJECT_PLAIN_TEXT = 2,
    RUZ_OBJECT_TITLE_ONLY = 3,
    RUZ_OBJECT_LIST = 4,
};

/// 0: no timeouts; 1: absolute and relative timeouts; 2: relative timeouts only.
enum RUZTimeMode : std::uint32_t { RUZ_TIME_NONE = 0, RUZ_TIME_ALL = 1, RUZ_TIME_RELATIVE = 2 };

constexpr int kRUZMaxObjectLength = 4092;
constexpr int kRUZMaxPathEntries = 20;
constexpr int kRUZMaxItems = 32;
constexpr int kRUZMaxSections = 10;
constexpr std::uint16_t kRUZInvalidObjectId = 0xFFFF;

using RUZ_NOTIFYFUNC = int (*)(RUZInstance* instance, std::uint16_t objectId, std::uint8_t flags);
/// Seconds on the caller's time base; the decoder only compares and adds such values.
using RUZ_GETTIMEFUNC = std::uint32_t (*)(RUZInstance* instance);

struct RUZInitParams {
    std::uint32_t savedStateSize = 0;
    const std::uint8_t* savedState = nullptr;
    std::uint32_t objectMemorySize = 0;
    std::uint8_t* objectMemory = nullptr;
    std::uint32_t requestedBlockSize = 0; ///< only the low 16 bits count; 0 selects 256
    void* userData = nullptr;             ///< opaque, returned by RUZ_GetUserData
    std::uint8_t crcCheck = 1;            ///< 1 checks the CRC of object data groups
    std::uint16_t startObjectId = 0;
    std::uint8_t extHeaderLength = 0;
    std::uint32_t timeMode = RUZ_TIME_NONE;
    std::uint32_t notificationMask = 0;
    RUZ_NOTIFYFUNC notify = nullptr;
    RUZ_GETTIMEFUNC getTime = nullptr;
};

struct RUZStatistics {
    std::uint32_t objectsStored = 0;
    std::uint32_t objectsEverStored = 0;
    std::uint32_t objectsUpdated = 0;
    std::uint32_t dataGroupsProcessed = 0;
    std::uint32_t dataGroupsInvalid = 0;
    std::uint32_t managementDataGroups = 0;
    std::uint32_t splitDataGroups = 0;
    std::uint32_t objectMemorySize = 0;
    std::uint32_t managementOverhead = 0; ///< block count * 10 bytes
    std::uint32_t storage = 0;            ///< block count * block size
    std::uint32_t freeStorage = 0;        ///< free blocks * block size
    std::uint16_t blockSize = 0;
    std::uint16_t blockCount = 0;
    std::uint16_t freeBlocks = 0;
    std::uint16_t entriesTotal = 0;
    std::uint16_t entriesFree = 0;
};

/// The navigation path: entries 0 to lastIndex are used; the current object is the last one.
struct RUZHistoryPath {
    std::uint8_t lastIndex = 0;
    std::uint16_t ids[kRUZMaxPathEntries] = {};
};

/// The packed path record (41 bytes): the count byte, then 20 ids in the host's byte order.
struct RUZPackedPath {
    std::uint8_t bytes[41] = {};
};

/// An image reference of a type-0xC0 data section. Kinds 0 to 2 fill the second part (caption) and
/// position/value (reference); kind 3 fills the first part (image type) and position/value (image data).
struct RUZLinkInfo {
    std::uint32_t kind = 0;
    std::uint8_t secondLength = 0;
    const std::uint8_t* secondPart = nullptr;
    std::uint8_t firstLength = 0;
    const std::uint8_t* firstPart = nullptr;
    std::uint16_t value = 0;
    const std::uint8_t* position = nullptr;
};

/// A type-3 data section (link): its kind byte and the one or two parts of its contents.
struct RUZDataSectionInfo {
    std::uint32_t type = 0;
    std::uint32_t firstLength = 0;
    const std::uint8_t* firstPart = nullptr;
    std::uint32_t secondLength = 0;
    const std::uint8_t* secondPart = nullptr;
};

// Sizes the caller allocates.
std::uint32_t RUZ_GetInstanceMemorySize();
std::uint32_t RUZ_GetObjectMemorySize();
std::uint32_t RUZ_GetInstanceStateSize();
std::uint32_t RUZ_GetPackedPathSize();

int RUZ_Init(const RUZInitParams* params, RUZInstance* instance);
int RUZ_ProcessDataGroup(RUZInstance* instance, const std::uint8_t* data, std::uint16_t length);
int RUZ_ProcessDataGroupFragment(RUZInstance* instance, const std::uint8_t* data, std::uint16_t length);
const char* RUZ_GetResultText(int code);
void* RUZ_GetUserData(const RUZInstance* instance);
int RUZ_GetVersion(const char** name, const char** date, const char** version);
int RUZ_GetStatistics(const RUZInstance* instance, RUZStatistics* statistics);
int RUZ_SetStatistics(RUZInstance* instance, const RUZStatistics* statistics);
int RUZ_ResetStatistics(RUZInstance* instance);
int RUZ_SetTimeFunction(RUZInstance* instance, RUZ_GETTIMEFUNC getTime);
int RUZ_SetNotificationFunction(RUZInstance* instance, RUZ_NOTIFYFUNC notify, std::uint32_t mask);
int RUZ_GetInstanceState(RUZInstance* instance, std::uint8_t* buffer, std::uint32_t size);
int RUZ_SetInstanceState(RUZInstance* instance, const std::uint8_t* buffer, std::uint32_t size);
int RUZ_CheckTimeouts(RUZInstance* instance, std::uint32_t time);

// The object store and navigation.
int RUZ_IsObjectAvailable(RUZInstance* instance, std::uint16_t objectId);
int RUZ_GetObject(RUZInstance* instance, std::uint16_t objectId, RUZObjectBuffer* object);
int RUZ_RetrieveObject(RUZInstance* instance, std::uint16_t objectId, RUZObjectBuffer* object);
int RUZ_GetNextObject(RUZInstance* instance, RUZObjectBuffer* object, bool skipUnavailable);
int RUZ_GetPreviousObject(RUZInstance* instance, RUZObjectBuffer* object, bool skipUnavailable);
int RUZ_GetUpperObject(RUZInstance* instance, RUZObjectBuffer* object, bool skipUnavailable);
int RUZ_GetCurrentObjectId(const RUZInstance* instance, std::uint16_t* objectId);
int RUZ_GetHistoryPath(const RUZInstance* instance, RUZHistoryPath* path);
int RUZ_SetHistoryPath(RUZInstance* instance, const RUZHistoryPath* path);
/// 4 plus, for every stored object, its length + 2; 0 for a null instance.
std::uint32_t RUZ_GetObjectCacheSize(RUZInstance* instance);
int RUZ_GetObjectCache(RUZInstance* instance, std::uint8_t* buffer, std::uint32_t size);
int RUZ_SetObjectCache(RUZInstance* instance, const std::uint8_t* buffer, std::uint32_t size);
int RUZ_ResetObjectCache(RUZInstance* instance);
int RUZ_ProtectCurrentObject(RUZInstance* instance, RUZPackedPath* path);
int RUZ_OpenPackedPath(RUZInstance* instance, const RUZPackedPath* path, RUZObjectBuffer* object);
int RUZ_GetPackedPathObjectId(const RUZPackedPath* path, std::uint16_t* objectId);
int RUZ_ClearProtectedObjects(RUZInstance* instance);

// Reading a decoded record. Texts are NML bytes, not terminated.
int RUZ_GetObjectId(const RUZObjectBuffer* object, std::uint16_t* objectId);
int RUZ_GetObjectType(const RUZObjectBuffer* object, std::uint32_t* type);
int RUZ_GetObjectTitle(const RUZObjectBuffer* object, const std::uint8_t** text, std::uint16_t* length);
int RUZ_GetObjectBody(const RUZObjectBuffer* object, const std::uint8_t** text, std::uint16_t* length);
int RUZ_GetNumberOfItems(const RUZObjectBuffer* object, std::uint16_t* count);
int RUZ_GetItemText(const RUZObjectBuffer* object, std::uint16_t index, const std::uint8_t** text,
                    std::uint16_t* length);
int RUZ_GetItemLinkId(const RUZObjectBuffer* object, std::uint16_t index, std::uint16_t* linkId);
/// Fills up to kRUZMaxSections entries of the caller's table.
int RUZ_GetLinkInformation(const RUZObjectBuffer* object, std::uint8_t* count, RUZLinkInfo* table);
/// Fills up to kRUZMaxSections entries of the caller's table.
int RUZ_GetDataSections(const RUZObjectBuffer* object, std::uint8_t* count, RUZDataSectionInfo* table);
int RUZ_IsObjectStatic(const RUZObjectBuffer* object);
