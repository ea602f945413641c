// The stick: library binding, state machine, component activation and scanning.

#include <QCoreApplication>
#include <QProgressDialog>
#include <QSettings>
#include <QTimer>

#include "common/log/logger.h"
#include "receiver/channel_grid.h"
#include "receiver/receiver.h"
#include "receiver/rtk_library.h"

namespace ZTV {
namespace {

constexpr int kUsbReceptionOption = 5;
constexpr int kScanStartDelayMs = 500;
constexpr int kReopenDelayMs = 1200;
constexpr int kTuneDelayMs = 20;
constexpr int kRunningStepMs = 50;
constexpr int kScanNoFicMs = 1000;
constexpr int kScanDwellMs = 3000;
constexpr int kMaxTuneRetries = 10;
constexpr int kLockTimeoutMs = 2000;
constexpr int kFicTimeoutMs = 2000;
constexpr int kStreamTimeoutMs = 2500;
constexpr int kPacketTimeoutMs = 30000;
constexpr int kDataReadyDelayMs = 1000;
constexpr const char* kStickName = "ORLIX DAB Stick";
constexpr const char* kLastEnsembleKey = "DAB/lastEnsemble";

void ficCallback(const unsigned char* data, int length, int)
{
    if (Receiver* receiver = Receiver::current())
        receiver->onFicData(data, length);
}

void mscCallback(const unsigned char* data, int length, int subChId)
{
    if (Receiver* receiver = Receiver::current())
        receiver->onMscData(data, length, subChId & 0xFF);
}

void packetCallback(const unsigned char* data, int length, int word, int subChId)
{
    if (Receiver* receiver = Receiver::current())
        receiver->onPacketData(data, length, word, subChId & 0xFF);
}

void streamDataCallback(const unsigned char*, int, int) {}

QString stickName()
{
    return QString::fromLatin1(kStickName);
}

void logFatal(const QString& text, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    logAt(file, line, LogFatal, LogStick, text);
}

/// Theme of a stick model code.
int themeForModel(int model)
{
    switch (model) {
    case 600:
        return 1;
    case 700:
        return 4;
    case 800:
        return 8;
    case 900:
        return 16;
    case 2000:
        return 64;
    default:
        return 32;
    }
}

} // namespace

void ActiveComponentSlot::reset()
{
    dataTimer.reset();
    requested = false;
    requestedSubChId = -1;
    activeComponent.reset();
    pendingComponent.reset();
    packetAddresses.clear();
    activeSubChId.store(-1);
}

void ActiveComponentSlot::setActive(const ServiceComponent& component)
{
    activeComponent = component;
    activeSubChId.store(component.valid ? component.subChId : -1);
}

void Receiver::setState(StickState state)
{
    usb_->status.state.store(static_cast<int>(state));
}

void Receiver::clearSignalValues()
{
    UsbStatus& status = usb_->status;
    status.signalPresent.store(false);
    status.signalQuality.store(0);
    status.signalStrength.store(0);
}

void Receiver::exitApplication(int code)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

int Receiver::firstEnsembleWithServices()
{
    const std::lock_guard lock(usb_->dataMutex);
    for (auto it = usb_->ensembles.cbegin(); it != usb_->ensembles.cend(); ++it)
        if (it.value()->hasServices)
            return it.key();
    return -1;
}

// ---- Start-up ----

bool Receiver::initDABUSB()
{
    ZTV_LOG(LogNone, LogStick, QStringLiteral("Receiver::initDABUSB()"));
    initChannelGrids();
    qRegisterMetaType<QVector<USBActivationInfo>>("QVector<USBActivationInfo>");
    qRegisterMetaType<QVector<USBActivationInfo>>("QVector<ZTV::USBActivationInfo>");
    usb_ = std::make_unique<UsbState>();
    UsbStatus& status = usb_->status;
    status.usbActive.store(settings_->isOptionEnabled(kUsbReceptionOption) != 0);
    if (!status.usbActive.load())
        return true;

    ZTV_LOG(LogNone, LogStick, QStringLiteral("Receiver::initDABUSB() -> usb device requested, activating.."));
    bool loaded = rtkLoad(false);
    while (loaded && !rtkOpenDevice(false)) {
        if (!ask(ReceiverQuestion::StickMissing).accepted)
            return false;
        loaded = rtkLoad(false);
    }
    if (!loaded) {
        exitApplication(-1);
        return false;
    }

    if (settings_->theme().isEmpty()) {
        ZTV_LOG(LogNone, LogStick,
                QStringLiteral("Receiver::initDABUSB() -> usb device activated, determining theme.."));
        applyThemeForModel();
    }

    ZTV_LOG(LogNone, LogStick, QStringLiteral("Receiver::initDABUSB() -> checking for previous ensemble database.."));
    if (loadEnsembleDatabase()) {
        const int last = QSettings().value(QString::fromLatin1(kLastEnsembleKey), -1).toInt();
        if (last >= 0 && last < channelGridEnd(kChannelGridCount - 1)) {
            status.currentEnsemble.store(last);
        } else {
            ZTV_LOG(LogWarning, LogStick,
                    QStringLiteral("Receiver::init() -> warning: no settings for previous DAB list -> tuning to "
                                   "first ensemble with data"));
            status.currentEnsemble.store(firstEnsembleWithServices());
        }
    }
    if (status.currentEnsemble.load() == -1) {
        const ReceiverAnswer answer = ask(ReceiverQuestion::ScanNeeded);
        if (!answer.accepted) {
            ask(ReceiverQuestion::StartupAborted);
            return false;
        }
        rescan(false, answer.includeLBand);
    } else {
        status.stateTimer.restart();
        setState(StickState::Tune);
    }
    bool haveEnsembles = false;
    {
        const std::lock_guard lock(usb_->dataMutex);
        haveEnsembles = !usb_->ensembles.isEmpty();
    }
    if (haveEnsembles)
        QTimer::singleShot(kDataReadyDelayMs, this, &Receiver::dataReady);
    return true;
}

void Receiver::applyThemeForModel()
{
    // A stick that reports no model code counts as one of the unlisted models.
    if (const ThemeApplier applier = themeApplier_.load())
        applier(themeForModel(modelCode_.load()));
}

void Receiver::shutdownUSB()
{
    if (usb_ == nullptr)
        return;
    rtkCloseDevice(true);
    {
        const std::lock_guard lock(usb_->streamMutex);
        for (auto& map : usb_->streams)
            for (StreamSlotList& list : map)
                releaseStreamSlots(list);
        usb_->streams.clear();
    }
    {
        const std::lock_guard lock(usb_->dataMutex);
        qDeleteAll(usb_->ensembles);
        usb_->ensembles.clear();
    }
    // Without a main window the scan dialog has no owner that would free it.
    delete usb_->scanDialog.data();
    usb_.reset();
}

// ---- Stick operations ----

bool Receiver::rtkLoad(bool quiet)
{
    UsbStatus& status = usb_->status;
    // A stick left open would never be opened by the fresh library.
    if (rtkIsLibraryLoaded() && (status.deviceOpen.load() || status.tunerStarted.load())) {
        const RtkLibrary& library = rtkLibrary();
        if (status.tunerStarted.load())
            library.stop();
        if (status.deviceOpen.load())
            library.closeDevice();
    }
    status.deviceOpen.store(false);
    status.tunerStarted.store(false);
    rtkUnloadLibraryCompletely();
    if (!rtkLoadLibrary() || !rtkIsLibraryLoaded()) {
        ZTV_LOG(LogError, LogStick,
                QStringLiteral("Receiver::rtkLoad() -> fatal error: could not load up RTK modules!"));
        if (!quiet)
            logFatal(tr("Fatal Error: Could not find RTK*.dll modules!"));
        return false;
    }
    ZTV_LOG(LogNone, LogStick, QStringLiteral("Receiver::rtkLoad() -> successfully loaded RTK modules"));
    const RtkLibrary& library = rtkLibrary();
    struct Registration {
        const char* what;
        int status;
    };
    const Registration registrations[] = {
        {"FIC", library.setFICCallBack(ficCallback)},
        {"MSC", library.setMSCCallBack(mscCallback)},
        {"packetMode", library.setPacketCallBack(packetCallback)},
        {"streamData", library.setStreamDataCallBack(streamDataCallback)},
    };
    for (const Registration& registration : registrations) {
        if (registration.status == RTDAB_SUCCESS)
            continue;
        ZTV_LOG(LogError, LogStick,
                QStringLiteral("Receiver::rtkLoad() -> fatal error: could not set %1 callback! (%2)")
                    .arg(QString::fromLatin1(registration.what), rtkStatusText(registration.status)));
        if (!quiet)
            logFatal(tr("Fatal Error: Could not setup RTK modules!"));
        return false;
    }
    ZTV_LOG(LogNone, LogStick, QStringLiteral("Receiver::rtkLoad() -> successfully setup all callbacks"));
    return true;
}

bool Receiver::rtkOpenDevice(bool quiet)
{
    if (!rtkIsLibraryLoaded())
        return false;
    UsbStatus& status = usb_->status;
    const RtkLibrary& library = rtkLibrary();
    if (!status.deviceOpen.load()) {
        const int result = library.openDevice();
        if (result != RTDAB_SUCCESS) {
            ZTV_LOG(LogError, LogStick,
                    QStringLiteral("Receiver::rtkOpenDevice() -> fatal error: could not open USB DAB device! (%1)")
                        .arg(rtkStatusText(result)));
            return false;
        }
        status.deviceOpen.store(true);
        int model = -1;
        modelCode_.store(library.getModelCode != nullptr && library.getModelCode(&model) == RTDAB_SUCCESS ? model : -1);
    }
    if (status.tunerStarted.load())
        return true;
    const int result = library.start();
    if (result == RTDAB_SUCCESS) {
        status.tunerStarted.store(true);
        return true;
    }
    ZTV_LOG(LogError, LogStick,
            QStringLiteral("Receiver::rtkOpenDevice() -> fatal error: could not start USB DAB tuner! (%1)")
                .arg(rtkStatusText(result)));
    if (!quiet)
        logFatal(tr("Fatal Error: Could not start up the %1!").arg(stickName()));
    return false;
}

bool Receiver::rtkCloseDevice(bool quiet)
{
    if (!rtkIsLibraryLoaded())
        return false;
    UsbStatus& status = usb_->status;
    const RtkLibrary& library = rtkLibrary();
    clearSignalValues();
    if (status.tunerStarted.load()) {
        const int result = library.stop();
        if (result != RTDAB_SUCCESS) {
            ZTV_LOG(LogError, LogStick,
                    QStringLiteral("Receiver::rtkCloseDevice() -> fatal error: could not stop USB DAB tuner! (%1)")
                        .arg(rtkStatusText(result)));
            if (!quiet)
                logFatal(tr("Fatal Error: Could not stop the %1!").arg(stickName()));
            return false;
        }
        status.tunerStarted.store(false);
        ZTV_LOG(LogNone, LogStick, QStringLiteral("Receiver::rtkCloseDevice() -> stopped USB DAB tuner"));
    }
    if (status.deviceOpen.load()) {
        const int result = library.closeDevice();
        if (result != RTDAB_SUCCESS) {
            ZTV_LOG(LogError, LogStick,
                    QStringLiteral("Receiver::rtkCloseDevice() -> fatal error: could not close USB DAB device! (%1)")
                        .arg(rtkStatusText(result)));
            if (!quiet)
                logFatal(tr("Fatal Error: Could not close connection to the %1!").arg(stickName()));
            return false;
        }
        status.deviceOpen.store(false);
        ZTV_LOG(LogNone, LogStick, QStringLiteral("Receiver::rtkCloseDevice() -> closed USB DAB device"));
    }
    return true;
}

bool Receiver::rtkActivateEnsemble(bool quiet)
{
    UsbStatus& status = usb_->status;
    int key = status.currentEnsemble.load();
    if (key < 0) {
        ZTV_LOG(LogWarning, LogStick,
                QStringLiteral("Receiver::rtkActivateEnsemble() -> warning: no valid ensemble chosen - selecting "
                               "first valid ensemble.."));
        key = firstEnsembleWithServices();
        if (key < 0) {
            ZTV_LOG(LogError, LogStick,
                    QStringLiteral("Receiver::rtkActivateEnsemble() -> error: no valid ensemble available!"));
            return false;
        }
    }
    const Channel channel = channelAt(key);
    status.signalLock.store(false);
    status.switching.store(true);
    {
        // Every tuning starts the FIC afresh: a decoder kept from an earlier visit counts its records'
        // age in pushes, so what that visit left would come back as current.
        const std::lock_guard lock(usb_->dataMutex);
        for (Ensemble* ensemble : std::as_const(usb_->ensembles))
            ensemble->freeFicDecoder();
    }
    // No receiver lock is held here: the library waits for a callback in progress.
    const int result = rtkLibrary().setFreqAndBW(channel.frequency, channel.bandwidth);
    if (result == RTDAB_SUCCESS) {
        ZTV_LOG(LogNone, LogStick,
                QStringLiteral("Receiver::rtkSetEnsemble() -> setup of USB DAB tuner successful [frequency: %1, "
                               "bandwidth: %2, label: '%3']")
                    .arg(channel.frequency)
                    .arg(channel.bandwidth)
                    .arg(channel.label));
        if (!status.scanning.load()) {
            status.currentEnsemble.store(key);
            QSettings().setValue(QString::fromLatin1(kLastEnsembleKey), key);
        }
        status.switching.store(false);
        status.ficTimer.restart();
        return true;
    }
    ZTV_LOG(LogError, LogStick,
            QStringLiteral("Receiver::rtkSetEnsemble() -> fatal error: could not set frequency of USB DAB tuner! (%1) "
                           "[frequency: %2, bandwidth: %3, label: '%4']")
                .arg(rtkStatusText(result))
                .arg(channel.frequency)
                .arg(channel.bandwidth)
                .arg(channel.label));
    if (!quiet)
        logFatal(tr("Fatal Error: Could not setup the %1!").arg(stickName()));
    return false;
}

// ---- State machine (receiver thread) ----

void Receiver::stepUSB()
{
    if (usb_ == nullptr)
        return;
    UsbStatus& status = usb_->status;
    if (!status.usbActive.load()) {
        if (status.deviceOpen.load() || status.tunerStarted.load())
            rtkCloseDevice(false);
        return;
    }
    const auto state = static_cast<StickState>(status.state.load());
    if (state == StickState::Tune || state == StickState::Running)
        followRequestedEnsemble();

    // Each state acts once it has lasted longer than its delay.
    struct StateStep {
        StickState state;
        int delayMs;
        void (Receiver::*act)();
    };
    static constexpr StateStep kSteps[] = {
        {StickState::ScanPending, kScanStartDelayMs, &Receiver::stepScanPending},
        {StickState::Open, kReopenDelayMs, &Receiver::stepOpen},
        {StickState::Tune, kTuneDelayMs, &Receiver::stepTune},
        {StickState::Running, kRunningStepMs, &Receiver::stepRunningOrScanning},
    };
    const auto current = static_cast<StickState>(status.state.load());
    for (const StateStep& step : kSteps)
        if (step.state == current && status.stateTimer.elapsed() > step.delayMs)
            (this->*step.act)();
}

void Receiver::followRequestedEnsemble()
{
    UsbStatus& status = usb_->status;
    const int requested = status.requestedEnsemble.load();
    if (requested != -1) {
        if (requested != status.currentEnsemble.load()) {
            ZTV_LOG(LogNone, LogStick, QStringLiteral("Receiver::stepUSB() -> SWITCHING ensemble!"));
            status.switching.store(true);
            clearSignalValues();
            status.currentEnsemble.store(requested);
        }
        status.requestedEnsemble.store(-1);
        setState(StickState::Tune);
    }
    if (!status.deviceOpen.load() || !status.tunerStarted.load()) {
        status.stateTimer.restart();
        setState(StickState::Open);
    }
}

void Receiver::stepScanPending()
{
    for (ActiveComponentSlot& slot : usb_->status.componentSlots)
        slot.reset();
    QMetaObject::invokeMethod(this, &Receiver::rtkOpenScanDialog, Qt::QueuedConnection);
    scanNextEnsemble();
}

void Receiver::stepOpen()
{
    UsbStatus& status = usb_->status;
    if (!rtkLoad(false)) {
        exitApplication(-1);
        status.stateTimer.restart();
        return;
    }
    if (rtkOpenDevice(true)) {
        ZTV_LOG(LogNone, LogStick, QStringLiteral("Receiver::stepUSB() -> (re)opened connection to USB device!"));
        status.stateTimer.restart();
        setState(StickState::Tune);
    } else if (status.scanning.load()) {
        setState(StickState::Idle);
        QMetaObject::invokeMethod(this, &Receiver::rtkOnAskForStickDuringScan, Qt::QueuedConnection);
    } else {
        status.stateTimer.restart();
    }
}

void Receiver::stepTune()
{
    UsbStatus& status = usb_->status;
    if (rtkActivateEnsemble(true)) {
        if (status.scanning.load()) {
            ZTV_LOG(
                LogNone, LogStick,
                QStringLiteral("Receiver::stepUSB() -> SCANNING ensembleID: %1").arg(status.currentEnsemble.load()));
            status.dwellTimer.restart();
        }
        status.stateTimer.restart();
        setState(StickState::Running);
        return;
    }
    if (!status.scanning.load())
        queueActiveComponents();
    if (!rtkCloseDevice(false))
        exitApplication(-1);
    if (status.scanning.load() && status.tuneRetries.fetch_add(1) + 1 > kMaxTuneRetries) {
        ZTV_LOG(LogWarning, LogStick,
                QStringLiteral("Receiver::stepUSB() -> could not tune to ensemble, skipping ensembleID: %1")
                    .arg(status.currentEnsemble.load()));
        scanNextEnsemble();
        return;
    }
    status.stateTimer.restart();
}

void Receiver::stepRunningOrScanning()
{
    UsbStatus& status = usb_->status;
    if (!status.scanning.load()) {
        stepRunning();
        return;
    }
    if (status.ficTimer.elapsed() > kScanNoFicMs) {
        ZTV_LOG(LogNone, LogStick,
                QStringLiteral("Receiver::stepUSB() -> no FIC received in a while, skipping to next ensemble!"));
        scanNextEnsemble();
    } else if (status.dwellTimer.elapsed() > kScanDwellMs) {
        ZTV_LOG(LogNone, LogStick,
                QStringLiteral("Receiver::stepUSB() -> scanned one ensemble long enough, skipping to next ensemble!"));
        scanNextEnsemble();
    } else {
        status.stateTimer.restart();
    }
}

void Receiver::stepRunning()
{
    UsbStatus& status = usb_->status;
    const RtkLibrary& library = rtkLibrary();
    if (takePendingActivations())
        return;
    if (!status.signalLock.load()) {
        int locked = 0;
        const int result = library.getSignalLock(&locked);
        if (result == RTDAB_SUCCESS && locked != 0) {
            status.signalLock.store(true);
            status.ficTimer.restart();
        } else if (result == RTDAB_SUCCESS) {
            status.stateTimer.restart();
            return;
        } else {
            if (status.ficTimer.elapsed() > kLockTimeoutMs) {
                queueActiveComponents();
                if (!rtkCloseDevice(false))
                    exitApplication(-1);
            }
            status.stateTimer.restart();
            return;
        }
    }
    int value = 0;
    if (library.getSignalPresent(&value) == RTDAB_SUCCESS)
        status.signalPresent.store(value != 0);
    if (library.getSignalQuality(&value) == RTDAB_SUCCESS)
        status.signalQuality.store(value);
    if (library.getSignalStrength(&value) == RTDAB_SUCCESS)
        status.signalStrength.store(value);

    if (hasNewComponents()) {
        ZTV_LOG(LogNone, LogStick, QStringLiteral("Receiver::stepUSB() -> user selected new components!"));
        rtkActivateServiceComponents();
        status.stateTimer.restart();
        return;
    }
    auto& componentSlots = status.componentSlots;
    const bool streamLost =
        componentSlots[0].activeComponent.valid && componentSlots[0].dataTimer.elapsed() > kStreamTimeoutMs;
    const bool packetLost =
        (!componentSlots[0].activeComponent.valid && componentSlots[1].activeComponent.valid &&
         componentSlots[1].dataTimer.elapsed() > kPacketTimeoutMs) ||
        (componentSlots[2].activeComponent.valid && componentSlots[2].dataTimer.elapsed() > kPacketTimeoutMs);
    if (streamLost || packetLost) {
        closeForRecovery("SUBCHANNEL timeout");
        return;
    }
    if (status.ficTimer.elapsed() > kFicTimeoutMs) {
        closeForRecovery("FIC timeout");
        return;
    }
    status.stateTimer.restart();
}

void Receiver::queueActiveComponents()
{
    // The active components come back once the stick is open and tuned again.
    for (ActiveComponentSlot& slot : usb_->status.componentSlots)
        if (slot.activeComponent.valid && !slot.pendingComponent.valid)
            slot.pendingComponent = slot.activeComponent;
}

void Receiver::closeForRecovery(const char* reason)
{
    clearSignalValues();
    queueActiveComponents();
    ZTV_LOG(LogNone, LogStick,
            QStringLiteral("Receiver::stepUSB() -> detected lost connection to USB device, trying to reset (%1)")
                .arg(QString::fromLatin1(reason)));
    if (!rtkCloseDevice(false))
        exitApplication(-1);
}

// ---- Component activation ----

void Receiver::rtkEnableServiceComponents(const QVector<USBActivationInfo>& components)
{
    if (usb_ == nullptr || !usb_->status.usbActive.load())
        return;
    const std::lock_guard lock(usb_->requestMutex);
    usb_->pendingActivations = components;
}

bool Receiver::takePendingActivations()
{
    if (!usb_->requestMutex.try_lock())
        return false;
    QVector<USBActivationInfo> list;
    list.swap(usb_->pendingActivations);
    usb_->requestMutex.unlock();
    if (list.isEmpty())
        return false;
    for (ActiveComponentSlot& slot : usb_->status.componentSlots)
        slot.reset();
    for (const USBActivationInfo& info : list)
        rtkEnableServiceComponentInternal(info.ensembleKey, info.subChId, info.packetAddress);
    return true;
}

bool Receiver::hasNewComponents() const
{
    const auto& componentSlots = usb_->status.componentSlots;
    if (componentSlots[0].requested || componentSlots[1].requested)
        return true;
    for (const ActiveComponentSlot& slot : componentSlots)
        if (slot.requestedSubChId != -1 || slot.pendingComponent.valid)
            return true;
    return false;
}

void Receiver::rtkEnableServiceComponentInternal(int key, int subChId, int packetAddress)
{
    if (key < 0 || subChId < 0)
        return;
    UsbStatus& status = usb_->status;
    if (key != status.currentEnsemble.load()) {
        status.switching.store(true);
        status.currentEnsemble.store(-1);
    }
    status.requestedEnsemble.store(key);
    auto& componentSlots = status.componentSlots;
    if (packetAddress < 0) {
        if (componentSlots[0].requestedSubChId == subChId)
            return;
        componentSlots[0].requestedSubChId = subChId;
        componentSlots[0].requested = true;
        return;
    }
    const auto address = static_cast<quint16>(packetAddress);
    for (int index : {1, 2}) {
        ActiveComponentSlot& slot = componentSlots[static_cast<std::size_t>(index)];
        if (slot.requestedSubChId == subChId) {
            if (!slot.packetAddresses.contains(address)) {
                slot.packetAddresses.append(address);
                slot.requested = true;
            }
            return;
        }
    }
    auto claim = [&](ActiveComponentSlot& slot) {
        slot.requestedSubChId = subChId;
        slot.packetAddresses = {address};
        slot.requested = true;
    };
    if (componentSlots[1].requestedSubChId == -1) {
        claim(componentSlots[1]);
    } else if (componentSlots[0].requestedSubChId == -1 && componentSlots[2].requestedSubChId == -1) {
        claim(componentSlots[2]);
    } else {
        ZTV_LOG(LogDetail, LogStick,
                QStringLiteral("Receiver::rtkEnableServiceComponentInternal() -> warning: ServiceManager tried to "
                               "queue up too many packetMode subchannels!"));
    }
}

void Receiver::rtkActivateServiceComponents()
{
    auto& componentSlots = usb_->status.componentSlots;
    const bool resolving = std::any_of(componentSlots.begin(), componentSlots.end(),
                                       [](auto& slot) { return slot.requestedSubChId != -1; });
    if (resolving) {
        const std::lock_guard lock(usb_->dataMutex);
        const Ensemble* ensemble = usb_->ensembles.value(usb_->status.currentEnsemble.load(), nullptr);
        if (ensemble == nullptr || !ensemble->hasServices)
            return;
        auto resolve = [&](const ServiceComponent& component) {
            if (component.audio.present) {
                if (component.subChId == componentSlots[0].requestedSubChId &&
                    componentSlots[0].requestedSubChId != -1) {
                    componentSlots[0].pendingComponent = component;
                    componentSlots[0].requestedSubChId = -1;
                }
                return;
            }
            for (int index : {1, 2}) {
                ActiveComponentSlot& slot = componentSlots[static_cast<std::size_t>(index)];
                if (slot.requestedSubChId != -1 && component.subChId == slot.requestedSubChId) {
                    slot.pendingComponent = component;
                    slot.requestedSubChId = -1;
                }
            }
        };
        for (const EnsembleService& service : ensemble->services) {
            if (!service.available)
                continue;
            resolve(service.primary);
            for (const ServiceComponent& component : service.components)
                resolve(component);
        }
    }
    if (componentSlots[0].pendingComponent.valid &&
        rtkActivateServiceComponent(componentSlots[0].pendingComponent, -1)) {
        componentSlots[0].setActive(componentSlots[0].pendingComponent);
        componentSlots[0].pendingComponent.valid = false;
        componentSlots[0].requested = false;
        componentSlots[0].dataTimer.restart();
    }
    for (int index : {1, 2}) {
        ActiveComponentSlot& slot = componentSlots[static_cast<std::size_t>(index)];
        if (slot.packetAddresses.isEmpty() || (!slot.pendingComponent.valid && !slot.activeComponent.valid))
            continue;
        const bool pending = slot.pendingComponent.valid;
        const ServiceComponent component = pending ? slot.pendingComponent : slot.activeComponent;
        bool all = true;
        for (const quint16 address : std::as_const(slot.packetAddresses))
            all = rtkActivateServiceComponent(component, address) && all;
        if (all && pending) {
            slot.setActive(component);
            slot.pendingComponent.valid = false;
            slot.requested = false;
        }
        slot.dataTimer.restart();
    }
    ZTV_LOG(LogNone, LogStick,
            QStringLiteral("Receiver::rtkActivateServiceComponents() -> activated selected components!"));
}

bool Receiver::rtkActivateServiceComponent(const ServiceComponent& component, int packetAddress)
{
    const int type = component.audio.present && component.audio.dabPlus ? RTDAB_STREAM_MODE
                     : component.packetMode                             ? RTDAB_PACKET_MODE
                                                                        : RTDAB_STREAM_MODE;
    const int address = packetAddress == -1 ? 0 : packetAddress;
    const int result =
        rtkLibrary().addServiceCom(type, component.subChId, component.startAddress, component.longForm ? 1 : 0,
                                   component.tableIndex, component.protection, component.subchannelSize, address, 2);
    const QString fields =
        QStringLiteral("'%1' [%2, subChId: %3, packAddr: %4, CUstart: %5, CUnum: %6, EP: %7, idx: 0x%8, FECscheme: %9]")
            .arg(rtkStatusText(result), packetAddress == -1 ? QStringLiteral("audio") : QStringLiteral("PM"))
            .arg(component.subChId)
            .arg(address)
            .arg(component.startAddress)
            .arg(component.subchannelSize)
            .arg(component.longForm ? QStringLiteral("EEP") : QStringLiteral("UEP"))
            .arg(component.longForm ? component.protection : component.tableIndex, 0, 16)
            .arg(component.fecScheme);
    if (result == RTDAB_SUCCESS || result == RTDAB_ALREADY_SELECTED) {
        ZTV_LOG(LogNone, LogStick,
                QStringLiteral("Receiver::rtkActivateServiceComponents() -> %1 ")
                        .arg(result == RTDAB_SUCCESS ? QStringLiteral("new active serviceComponent")
                                                     : QStringLiteral("already existing active serviceComponent")) +
                    fields);
        return true;
    }
    ZTV_LOG(LogError, LogStick,
            QStringLiteral("Receiver::rtkActivateServiceComponents() -> could not set active serviceComponent ") +
                fields);
    return false;
}

} // namespace ZTV
