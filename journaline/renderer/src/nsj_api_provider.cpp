#include "journaline/nsj_api_provider.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <sstream>
#include <vector>

#include "journaline/profiling.h"
#include "journaline/system_tools.h"

namespace {

constexpr std::uint32_t kGrowBelowFreeBytes = 5000;
constexpr double kEpoch2000 = 946684800.0;
constexpr std::uint32_t kNotificationMask = 0x7E;
constexpr int kNavigationOffset = 47; // in the instance-state image
constexpr std::uint64_t kStoredHeaderBytes = 83;
constexpr std::uint64_t kDefaultBlockBytes = 256;

using Block = std::vector<std::max_align_t>;

Block allocate(std::uint32_t bytes)
{
    return Block(bytes / sizeof(std::max_align_t) + 1);
}

} // namespace

struct RUZDecoderContext {
    Block instance;
    std::unique_ptr<ProfilingStats[]> profiling;
    RecursiveMutex mutex{true};
    Block workingMemory;
    std::uint32_t workingMemorySize = NSJAPIProvider::kInitialMemorySize;
    std::uint32_t spareCounter = 0;
    bool profilingEnabled = false;
    bool initialised = false;
    bool crcCheck = true;
    std::atomic<bool> dataReceived{false}; ///< read without the mutex by the pages
    std::uint8_t extHeaderLength = 0;

    RUZInstance* core() { return instance.empty() ? nullptr : reinterpret_cast<RUZInstance*>(instance.data()); }
    std::uint8_t* memory() { return reinterpret_cast<std::uint8_t*>(workingMemory.data()); }
};

NSJAPIProvider::NSJAPIProvider() : context_(std::make_unique<RUZDecoderContext>()) {}

NSJAPIProvider::~NSJAPIProvider()
{
    MutexLocker lock(&context_->mutex);
    context_->instance.clear();
    context_->profiling.reset();
    context_->workingMemory.clear();
}

int NSJAPIProvider::init(bool crcCheck, std::uint8_t extHeaderLength)
{
    RUZDecoderContext& c = *context_;
    c.initialised = false;
    c.dataReceived = false;
    c.crcCheck = crcCheck;
    c.extHeaderLength = extHeaderLength;
    try {
        if (c.workingMemory.empty())
            c.workingMemory = allocate(c.workingMemorySize);
    } catch (const std::bad_alloc&) {
        std::fputs("Unable to allocate decoder memory", stderr);
        return -1;
    }
    MutexLocker lock(&c.mutex);
    try {
        if (c.instance.empty())
            c.instance = allocate(RUZ_GetInstanceMemorySize());
    } catch (const std::bad_alloc&) {
        std::fputs("Unable to allocate journaline core decoder memory", stderr);
        return -1;
    }
    RUZInitParams params;
    params.objectMemory = c.memory();
    params.objectMemorySize = c.workingMemorySize;
    params.requestedBlockSize = 0;
    params.userData = this;
    params.crcCheck = crcCheck ? 1 : 0;
    params.startObjectId = 0;
    params.extHeaderLength = extHeaderLength;
    params.timeMode = RUZ_TIME_ALL;
    params.notificationMask = kNotificationMask;
    params.notify = &NSJAPIProvider::notifyCallback;
    params.getTime = &NSJAPIProvider::timeCallback;
    if (RUZ_Init(&params, c.core()) != RUZ_SUCCESS) {
        std::fputs("Unable to initialize journaline core decoder", stderr);
        return -1;
    }
    c.initialised = true;
    return 0;
}

bool NSJAPIProvider::onObjectNotification(int, int)
{
    return true;
}

QString NSJAPIProvider::processDataGroup(const std::uint8_t* data, int length)
{
    MutexLocker lock(&context_->mutex);
    context_->dataReceived = true;
    const int code = length < 0 || length > 0xFFFF
                         ? int{RUZ_ERROR_DATA_GROUP_SIZE}
                         : RUZ_ProcessDataGroup(context_->core(), data, static_cast<std::uint16_t>(length));
    if (code != RUZ_SUCCESS)
        return QString("unable to process datagroup in core decoder: '") + RUZ_GetResultText(code) + "'";
    RUZStatistics s;
    RUZ_GetStatistics(context_->core(), &s);
    if (s.freeStorage < kGrowBelowFreeBytes)
        return setMemorySize(2 * context_->workingMemorySize);
    return "";
}

QString NSJAPIProvider::processDataGroupFragment(const std::uint8_t* data, int length)
{
    MutexLocker lock(&context_->mutex);
    context_->dataReceived = true;
    const int code = length < 0 || length > 0xFFFF
                         ? int{RUZ_ERROR_INVALID_PARAMETERS}
                         : RUZ_ProcessDataGroupFragment(context_->core(), data, static_cast<std::uint16_t>(length));
    if (code != RUZ_SUCCESS)
        return "Unable to process data group fragment in core decoder: error code " + QString::number(code);
    return "";
}

QString NSJAPIProvider::setMemorySize(const unsigned& requestedSize)
{
    RUZDecoderContext& c = *context_;
    MutexLocker lock(&c.mutex);
    const std::uint32_t requested = std::min<std::uint32_t>(requestedSize, kMaxMemorySize);
    if (c.workingMemorySize >= requested)
        return "";
    std::vector<std::uint8_t> backup;
    try {
        backup.resize(RUZ_GetObjectCacheSize(c.core()));
    } catch (const std::bad_alloc&) {
        return "could not allocate memory to backup KSV decoder";
    }
    RUZStatistics statistics;
    RUZHistoryPath path;
    std::vector<std::uint8_t> state(RUZ_GetInstanceStateSize());
    if (RUZ_GetStatistics(c.core(), &statistics) != RUZ_SUCCESS || RUZ_GetHistoryPath(c.core(), &path) != RUZ_SUCCESS ||
        RUZ_GetObjectCache(c.core(), backup.data(), static_cast<std::uint32_t>(backup.size())) != RUZ_SUCCESS ||
        RUZ_GetInstanceState(c.core(), state.data(), static_cast<std::uint32_t>(state.size())) != RUZ_SUCCESS)
        return "could not backup KSV decoder content";
    const bool dataReceived = c.dataReceived;

    const std::uint32_t oldSize = c.workingMemorySize;
    std::uint32_t size = oldSize;
    while (size < requested)
        size = std::min<std::uint64_t>(std::uint64_t{size} * 2, kMaxMemorySize);
    Block old = std::move(c.workingMemory);
    c.workingMemory.clear();
    c.workingMemorySize = size;
    if (init(c.crcCheck, c.extHeaderLength) != 0) {
        // Only the allocation can fail here; the core still works on the old memory, which is unchanged.
        c.workingMemory = std::move(old);
        c.workingMemorySize = oldSize;
        c.initialised = true;
        c.dataReceived = dataReceived;
        return "could not reinitialize KSV decoder";
    }
    old.clear();
    c.dataReceived = dataReceived;
    bool failed = RUZ_SetObjectCache(c.core(), backup.data(), static_cast<std::uint32_t>(backup.size())) != 0 ||
                  RUZ_SetHistoryPath(c.core(), &path) != 0 || RUZ_SetStatistics(c.core(), &statistics) != 0;
    // The navigation state (path, link lists, default lifetime, status) carries over as it was.
    std::vector<std::uint8_t> fresh(state.size());
    if (!failed && RUZ_GetInstanceState(c.core(), fresh.data(), static_cast<std::uint32_t>(fresh.size())) == 0) {
        std::copy(state.begin() + kNavigationOffset, state.end(), fresh.begin() + kNavigationOffset);
        failed = RUZ_SetInstanceState(c.core(), fresh.data(), static_cast<std::uint32_t>(fresh.size())) != 0;
    }
    return failed ? "could not restore KSV decoder content" : "";
}

bool NSJAPIProvider::getObjectCache(QByteArray& image)
{
    MutexLocker lock(&context_->mutex);
    if (!context_->core())
        return false;
    image.resize(static_cast<qsizetype>(RUZ_GetObjectCacheSize(context_->core())));
    auto* data = reinterpret_cast<std::uint8_t*>(image.data());
    if (RUZ_GetObjectCache(context_->core(), data, static_cast<std::uint32_t>(image.size())) != RUZ_SUCCESS)
        return false;
    // Objects that expired while the image was written leave an unwritten tail.
    std::uint32_t records;
    std::memcpy(&records, data, 4);
    image.truncate(4 + static_cast<qsizetype>(records));
    return true;
}

bool NSJAPIProvider::setObjectCache(const QByteArray& image)
{
    // Each object costs at least one block and its table entries: grow until all records fit.
    std::uint64_t needed = static_cast<std::uint64_t>(image.size() * 1.5);
    if (image.size() >= 4) {
        std::uint32_t records;
        std::memcpy(&records, image.constData(), 4);
        std::uint64_t blocks = 0;
        for (std::uint64_t at = 4; at + 2 <= std::min<std::uint64_t>(4 + records, image.size());) {
            std::uint16_t length;
            std::memcpy(&length, image.constData() + at, 2);
            at += 2 + length;
            blocks += (length + kStoredHeaderBytes + kDefaultBlockBytes - 1) / kDefaultBlockBytes;
        }
        needed = std::max<std::uint64_t>(needed, blocks * (kDefaultBlockBytes + 10) + kGrowBelowFreeBytes);
    }
    setMemorySize(static_cast<unsigned>(std::min<std::uint64_t>(needed, kMaxMemorySize)));
    MutexLocker lock(&context_->mutex);
    return RUZ_SetObjectCache(context_->core(), reinterpret_cast<const std::uint8_t*>(image.constData()),
                              static_cast<std::uint32_t>(image.size())) == RUZ_SUCCESS;
}

void NSJAPIProvider::getStatistics(RUZStatistics& statistics)
{
    MutexLocker lock(&context_->mutex);
    RUZ_GetStatistics(context_->core(), &statistics);
}

bool NSJAPIProvider::isMainMenuAvailable()
{
    return isObjectAvailable(0) == RUZ_SUCCESS;
}

int NSJAPIProvider::isObjectAvailable(std::uint16_t id)
{
    MutexLocker lock(&context_->mutex);
    return RUZ_IsObjectAvailable(context_->core(), id);
}

std::uint16_t NSJAPIProvider::getCurrentObjectId()
{
    MutexLocker lock(&context_->mutex);
    std::uint16_t id = 0;
    if (RUZ_GetCurrentObjectId(context_->core(), &id) != RUZ_SUCCESS)
        return 0;
    return id;
}

int NSJAPIProvider::getObject(std::uint16_t id, RUZObjectBuffer* object, const bool& withHistory)
{
    MutexLocker lock(&context_->mutex);
    return withHistory ? RUZ_GetObject(context_->core(), id, object) : RUZ_RetrieveObject(context_->core(), id, object);
}

int NSJAPIProvider::getUpperObject(RUZObjectBuffer* object)
{
    MutexLocker lock(&context_->mutex);
    return RUZ_GetUpperObject(context_->core(), object, false);
}

int NSJAPIProvider::getPreviousObject(RUZObjectBuffer* object)
{
    MutexLocker lock(&context_->mutex);
    return RUZ_GetPreviousObject(context_->core(), object, true);
}

int NSJAPIProvider::getNextObject(RUZObjectBuffer* object)
{
    MutexLocker lock(&context_->mutex);
    return RUZ_GetNextObject(context_->core(), object, true);
}

int NSJAPIProvider::getHistoryPath(RUZHistoryPath* path)
{
    MutexLocker lock(&context_->mutex);
    return RUZ_GetHistoryPath(context_->core(), path);
}

int NSJAPIProvider::setHistoryPath(const RUZHistoryPath* path)
{
    MutexLocker lock(&context_->mutex);
    return RUZ_SetHistoryPath(context_->core(), path);
}

int NSJAPIProvider::getInstanceState(std::uint8_t* buffer, std::uint32_t size)
{
    MutexLocker lock(&context_->mutex);
    return RUZ_GetInstanceState(context_->core(), buffer, size);
}

int NSJAPIProvider::setInstanceState(const std::uint8_t* buffer, std::uint32_t size)
{
    MutexLocker lock(&context_->mutex);
    return RUZ_SetInstanceState(context_->core(), buffer, size);
}

bool NSJAPIProvider::isProfilingEnabled() const
{
    return context_->profilingEnabled;
}

bool NSJAPIProvider::hasReceivedData() const
{
    return context_->dataReceived;
}

void NSJAPIProvider::dumpProfiling(const QString& fileName)
{
    if (!context_->profiling)
        return;
    QFile file(fileName);
    if (!file.open(QIODevice::Append))
        return;
    std::ostringstream out;
    out << "Time: " << getIsoTimestamp(true, true, 0, 3) << " Cache-Size: " << context_->workingMemorySize
        << "\n---------------------------------------------------\n";
    {
        MutexLocker lock(&context_->mutex);
        writeProfilingTable(out, context_->profiling.get());
    }
    out << "###################################################\n\n";
    file.write(out.str().c_str());
}

RUZInstance* NSJAPIProvider::instance() const
{
    return context_->core();
}

QByteArray NSJAPIProvider::profilingTable() const
{
    QByteArray table(kProfiledFunctions * 12, '\0');
    if (context_->profiling)
        std::memcpy(table.data(), context_->profiling.get(), sizeof(ProfilingStats) * kProfiledFunctions);
    return table;
}

std::uint32_t* NSJAPIProvider::spareCounter()
{
    return &context_->spareCounter;
}

void NSJAPIProvider::printProfilingDisabled() const
{
    std::fputs("KSV Profiling disabled!", stderr);
}

std::uint32_t NSJAPIProvider::memorySize() const
{
    return context_->workingMemorySize;
}

int NSJAPIProvider::notifyCallback(RUZInstance* instance, std::uint16_t objectId, std::uint8_t flags)
{
    if (!instance)
        return true;
    auto* provider = static_cast<NSJAPIProvider*>(RUZ_GetUserData(instance));
    if (!provider)
        return false;
    return provider->onObjectNotification(objectId, flags);
}

std::uint32_t NSJAPIProvider::timeCallback(RUZInstance*)
{
    return static_cast<std::uint32_t>(getTimeInSeconds() - kEpoch2000);
}
