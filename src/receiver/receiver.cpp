#include "receiver/receiver.h"

#include <QCoreApplication>
#include <new>

#include "common/log/logger.h"
#include "dabdecoder/packet_decoder.h"
#include "receiver/channel_grid.h"
#include "receiver/dab_names.h"
#include "receiver/stream_slot.h"

namespace ZTV {

std::atomic<Receiver*> Receiver::singleton_{nullptr};
std::atomic<Receiver::ThemeApplier> Receiver::themeApplier_{nullptr};
std::atomic<Receiver::MainWindowProvider> Receiver::mainWindowProvider_{nullptr};

namespace {

constexpr int kLoopSleepMs = 10;
constexpr int kStopWaitMs = 1000;

/// The user word of a packet address: ensemble key, SubChId, packet address.
std::uintptr_t packetUserWord(int key, int subChId, int address)
{
    return static_cast<std::uintptr_t>(static_cast<std::uint32_t>(key & 0xFF) << 24 |
                                       static_cast<std::uint32_t>(subChId & 0xFF) << 16 |
                                       static_cast<std::uint32_t>(address & 0xFFFF));
}

int packetModeCallback(const std::uint8_t* data, std::uint32_t length, void* user)
{
    const auto word = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(user));
    if (Receiver* receiver = Receiver::current())
        receiver->dispatchPacketData(data, static_cast<int>(length), static_cast<int>(word >> 24 & 0xFF),
                                     static_cast<int>(word >> 16 & 0xFF), static_cast<int>(word & 0xFFFF));
    return static_cast<int>(length);
}

int ensembleKeyOf(const StreamHandler* handler)
{
    return static_cast<int>(static_cast<std::uint32_t>(handler->streamServiceId()) >> 24);
}

QString handlerText(const StreamHandler* handler)
{
    return QStringLiteral("0x%1").arg(reinterpret_cast<quintptr>(handler), 0, 16);
}

} // namespace

Receiver* Receiver::instance()
{
    if (Receiver* existing = singleton_.load()) {
        ZTV_LOG(LogError, LogSingleton, QStringLiteral("Receiver::instance() -> already instantiated!"));
        return existing;
    }
    auto* receiver = new (std::nothrow) Receiver();
    if (receiver == nullptr) {
        const auto size = static_cast<qulonglong>(sizeof(Receiver));
        ZTV_LOG(LogError, LogSingleton,
                QStringLiteral("Receiver::instance() -> fatal error: out of memory - could not request %1 bytes")
                    .arg(size));
        ZTV_LOG(LogFatal, LogSingleton, tr("Fatal Error: Out of memory - could not request %1 bytes").arg(size));
        QCoreApplication::exit(-1);
        return nullptr;
    }
    singleton_.store(receiver);
    return receiver;
}

void Receiver::destroyInstance()
{
    Receiver* receiver = singleton_.load();
    if (receiver == nullptr) {
        ZTV_LOG(LogError, LogSingleton,
                QStringLiteral("Receiver::destroyInstance() -> trying to destroy non-existing object!"));
        return;
    }
    delete receiver;
    singleton_.store(nullptr);
}

void Receiver::setThemeApplier(ThemeApplier applier)
{
    themeApplier_.store(applier);
}

void Receiver::setMainWindowProvider(MainWindowProvider provider)
{
    mainWindowProvider_.store(provider);
}

Receiver::Receiver()
{
    ZTV_LOG(LogNone, LogReceiver, QStringLiteral("Receiver::Receiver()"));
}

Receiver::~Receiver()
{
    ZTV_LOG(LogNone, LogReceiver, QStringLiteral("Receiver::~Receiver()"));
    running_.store(false);
    if (isRunning() && !wait(kStopWaitMs)) {
        terminate();
        wait();
    }
    if (settings_ != nullptr)
        settings_->removeListener(this);
    shutdownUSB();
    if (singleton_.load() == this)
        singleton_.store(nullptr);
}

bool Receiver::init(Settings* settings)
{
    if (settings == nullptr)
        return false;
    ZTV_LOG(LogNone, LogReceiver, QStringLiteral("Receiver::init()"));
    settings_ = settings;
    settings_->addListener(this);
    return initDAB();
}

bool Receiver::initDAB()
{
    ZTV_LOG(LogNone, LogReceiver, QStringLiteral("Receiver::initDAB()"));
    return initDABUSB();
}

void Receiver::settingsChanged(const QVector<int>&) {}

void Receiver::setQuestionHandler(QuestionHandler handler)
{
    questionHandler_ = std::move(handler);
}

void Receiver::run()
{
    ZTV_LOG(LogNone, LogReceiver, QStringLiteral("Receiver::run()"));
    while (running_.load()) {
        msleep(kLoopSleepMs);
        if (!running_.load())
            break;
        stepUSB();
    }
    ZTV_LOG(LogNone, LogReceiver, QStringLiteral("Receiver::run() -> leaving main loop (Thread stopping)"));
}

bool Receiver::signalPresent() const
{
    return usb_ != nullptr && usb_->status.signalPresent.load();
}

int Receiver::signalQuality() const
{
    return usb_ != nullptr ? usb_->status.signalQuality.load() : 0;
}

bool Receiver::isScanning() const
{
    return usb_ != nullptr && usb_->status.scanning.load();
}

StickState Receiver::stickState() const
{
    return usb_ != nullptr ? static_cast<StickState>(usb_->status.state.load()) : StickState::Idle;
}

// ---- Stream handlers ----

void Receiver::attachStreamHandler(StreamHandler* handler, int)
{
    if (handler == nullptr)
        return;
    ZTV_LOG(LogNone, LogReceiver,
            QStringLiteral("Receiver::attachStreamHandler( streamId[%1], handler[%2] )")
                .arg(handler->streamId())
                .arg(handlerText(handler)));
    const int key = ensembleKeyOf(handler);
    if (key >= kDabEnsembleKeyLimit || usb_ == nullptr)
        return;
    handler->streamAddRef();
    attachStreamHandlerLocked(handler, key);
}

void Receiver::attachStreamHandlerLocked(StreamHandler* handler, int key)
{
    const std::lock_guard lock(usb_->streamMutex);
    attachHandlerToStreamMap(handler, usb_->streams[key], key);
}

void Receiver::attachHandlerToStreamMap(StreamHandler* handler, QMap<int, StreamSlotList>& map, int key)
{
    StreamSlotList& list = map[handler->streamId()];
    if (handler->streamPacketAddress() == -1) {
        auto* slot = new StreamSlot;
        slot->handler = handler;
        list.append(slot);
        return;
    }
    if (!handler->streamPacketMode()) {
        handler->streamRelease();
        return;
    }
    StreamSlot* slot = nullptr;
    for (StreamSlot* candidate : list)
        if (candidate->packetMode) {
            slot = candidate;
            break;
        }
    if (slot == nullptr) {
        DabPacketDecoder* decoder = DABPM_Create();
        if (decoder == nullptr) {
            ZTV_LOG(LogError, LogReceiver,
                    QStringLiteral("Receiver::attachStreamHandler() -> error: could not create packetmode decoder!"));
            handler->streamRelease();
            return;
        }
        slot = new StreamSlot;
        slot->packetDecoder = decoder;
        slot->packetMode = true;
        list.append(slot);
    }
    const auto address = static_cast<quint16>(handler->streamPacketAddress());
    PacketAddressEntry* entry = nullptr;
    for (PacketAddressEntry* candidate : slot->addresses)
        if (candidate->address == address) {
            entry = candidate;
            break;
        }
    if (entry == nullptr) {
        auto created = std::make_unique<PacketAddressEntry>();
        created->address = address;
        const int result = DABPM_OpenAddress(created->buffer.data(), kPacketGroupBufferSize, packetModeCallback,
                                             // The decoder hands the word back unchanged: it is a key, not an address.
                                             // NOLINTNEXTLINE(performance-no-int-to-ptr)
                                             reinterpret_cast<void*>(packetUserWord(key, handler->streamId(), address)),
                                             address, handler->streamPacketFec() ? 1 : 0, 1, slot->packetDecoder);
        if (result != kDabPmOk) {
            ZTV_LOG(LogError, LogReceiver,
                    QStringLiteral("Receiver::attachStreamHandler() -> error: could not open packetmode address! "
                                   "(packetAddr: %1)")
                        .arg(address));
            handler->streamRelease();
            if (slot->addresses.isEmpty()) {
                DABPM_Free(slot->packetDecoder);
                list.removeOne(slot);
                delete slot;
            }
            return;
        }
        entry = created.release();
        slot->addresses.append(entry);
    }
    entry->handlers.append(handler);
}

void Receiver::detachStreamHandler(StreamHandler* handler)
{
    if (handler == nullptr)
        return;
    ZTV_LOG(LogNone, LogStreamDetach,
            QStringLiteral("Receiver::detachStreamHandler( streamId[%1], handler[%2] )")
                .arg(handler->streamId())
                .arg(handlerText(handler)));
    const int key = ensembleKeyOf(handler);
    if (key >= kDabEnsembleKeyLimit || usb_ == nullptr)
        return;
    detachStreamHandlerLocked(handler, key);
}

void Receiver::detachStreamHandlerLocked(StreamHandler* handler, int key)
{
    const std::lock_guard lock(usb_->streamMutex);
    const auto map = usb_->streams.find(key);
    if (map != usb_->streams.end())
        detachHandlerFromStreamMap(handler, *map);
}

void Receiver::detachHandlerFromStreamMap(StreamHandler* handler, QMap<int, StreamSlotList>& map)
{
    const auto found = map.find(handler->streamId());
    if (found == map.end())
        return;
    StreamSlotList& list = *found;
    for (int i = list.size() - 1; i >= 0; --i) {
        StreamSlot* slot = list[i];
        if (slot->packetMode) {
            for (int e = slot->addresses.size() - 1; e >= 0; --e) {
                PacketAddressEntry* entry = slot->addresses[e];
                for (int h = entry->handlers.size() - 1; h >= 0; --h)
                    if (entry->handlers[h] == handler) {
                        entry->handlers.removeAt(h);
                        handler->streamRelease();
                    }
                if (entry->handlers.isEmpty()) {
                    DABPM_CloseAddress(entry->address, slot->packetDecoder);
                    slot->addresses.removeAt(e);
                    delete entry;
                }
            }
            if (slot->addresses.isEmpty()) {
                DABPM_Free(slot->packetDecoder);
                slot->packetDecoder = nullptr;
                slot->packetMode = false;
                slot->pendingBytes.clear();
            }
        }
        if (slot->handler == handler) {
            slot->handler = nullptr;
            handler->streamRelease();
        }
        if (!slot->packetMode && slot->handler == nullptr) {
            list.removeAt(i);
            delete slot;
        }
    }
}

void releaseStreamSlots(StreamSlotList& slotList)
{
    for (int i = slotList.size() - 1; i >= 0; --i) {
        StreamSlot* slot = slotList[i];
        if (slot->handler != nullptr)
            slot->handler->streamRelease();
        if (slot->packetDecoder != nullptr)
            DABPM_Free(slot->packetDecoder);
        for (PacketAddressEntry* entry : slot->addresses) {
            for (StreamHandler* handler : entry->handlers)
                handler->streamRelease();
            delete entry;
        }
        delete slot;
    }
    slotList.clear();
}

// ---- Sub-channel dispatch (stick callback thread) ----

void Receiver::onMscData(const unsigned char* data, int length, int subChId)
{
    if (usb_ == nullptr || data == nullptr || length < 1)
        return;
    UsbStatus& status = usb_->status;
    ActiveComponentSlot* found = nullptr;
    for (ActiveComponentSlot& slot : status.componentSlots)
        if (slot.activeSubChId.load() == subChId) {
            found = &slot;
            break;
        }
    if (found == nullptr)
        return;
    found->dataTimer.restart();
    if (status.currentEnsemble.load() < 0)
        return;
    const std::lock_guard lock(usb_->dataMutex);
    const Ensemble* ensemble = usb_->ensembles.value(status.currentEnsemble.load(), nullptr);
    if (ensemble == nullptr || status.switching.load())
        return;
    handleSubchannelData(*ensemble, data, length, subChId);
}

void Receiver::onPacketData(const unsigned char* data, int length, int, int subChId)
{
    onMscData(data, length, subChId);
}

void Receiver::handleSubchannelData(const Ensemble& ensemble, const unsigned char* data, int length, int subChId)
{
    if (data == nullptr || length <= 0 || ensemble.channelIndex >= kDabEnsembleKeyLimit || ensemble.channelIndex < 0)
        return;
    dispatchSubchannelData(ensemble.channelIndex, subChId, data, length);
}

void Receiver::dispatchSubchannelData(int key, int subChId, const unsigned char* data, int length)
{
    const std::lock_guard lock(usb_->streamMutex);
    if (!running_.load())
        return;
    const auto map = usb_->streams.constFind(key);
    if (map == usb_->streams.constEnd())
        return;
    const auto list = map->constFind(subChId);
    if (list == map->constEnd() || list->isEmpty())
        return;
    DAB_parseSubchannel(*list, data, length);
}

void Receiver::DAB_parseSubchannel(const StreamSlotList& slotList, const unsigned char* data, int length)
{
    for (StreamSlot* slot : slotList) {
        if (slot->packetDecoder == nullptr) {
            if (slot->handler != nullptr)
                slot->handler->newPacket(data, length);
            continue;
        }
        slot->pendingBytes.append(reinterpret_cast<const char*>(data), length);
        const auto size = static_cast<std::uint32_t>(slot->pendingBytes.size());
        std::uint32_t remaining = size;
        const int result = DABPM_Process(reinterpret_cast<const std::uint8_t*>(slot->pendingBytes.constData()),
                                         &remaining, slot->packetDecoder);
        if (result != kDabPmOk) {
            ZTV_LOG(LogError, LogStick,
                    QStringLiteral("Receiver::DAB_parseSubchannel() -> error: could not decode packet mode data '%1'")
                        .arg(QString::fromLatin1(packetDecoderErrorText(result))));
            slot->pendingBytes.clear();
            continue;
        }
        if (remaining > 0 && remaining <= size) {
            ZTV_LOG(LogDetail, LogStick,
                    QStringLiteral("Receiver::DAB_parseSubchannel() -> got unprocessed data in packet mode.. "
                                   "buffering (%1/%2)")
                        .arg(remaining)
                        .arg(size));
            slot->pendingBytes = slot->pendingBytes.right(static_cast<qsizetype>(remaining));
        } else {
            slot->pendingBytes.clear();
        }
    }
}

StreamSlotList Receiver::findStreamSlots(int key, int subChId)
{
    const std::lock_guard lock(usb_->streamMutex);
    if (!running_.load())
        return {};
    return usb_->streams.value(key).value(subChId);
}

void Receiver::dispatchPacketData(const unsigned char* data, int length, int key, int subChId, int address)
{
    if (usb_ == nullptr || key >= kDabEnsembleKeyLimit)
        return;
    // Every 10-bit packet address reaches the handlers of that address alone.
    const StreamSlotList slotList = findStreamSlots(key, subChId);
    for (const StreamSlot* slot : slotList) {
        if (!slot->packetMode)
            continue;
        for (const PacketAddressEntry* entry : slot->addresses)
            if (entry->address == address)
                for (StreamHandler* handler : entry->handlers)
                    handler->newPacket(data, length);
    }
}

} // namespace ZTV
