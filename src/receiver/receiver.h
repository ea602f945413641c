#pragma once

#include <QMap>
#include <QPointer>
#include <QThread>
#include <QVector>
#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include "common/settings/settings.h"
#include "receiver/dab_model.h"
#include "receiver/stream_handler.h"
#include "receiver/usb_activation_info.h"

class QProgressDialog;
class QWidget;
struct DabPacketDecoder;

namespace ZTV {

/// A stop-watch that several threads restart and read.
class SharedStopWatch {
public:
    void restart() { start_.store(dabClockMs()); }
    void reset() { start_.store(kNull); }
    std::int64_t elapsed() const
    {
        const std::int64_t start = start_.load();
        return start == kNull ? INT64_MAX / 2 : dabClockMs() - start;
    }

private:
    static constexpr std::int64_t kNull = INT64_MIN;
    std::atomic<std::int64_t> start_{kNull};
};

/// One activation slot: slot 0 carries the stream-mode component, slots 1 and 2 packet-mode
/// sub-channels. Only the receiver thread touches it, but for `activeSubChId` and `dataTimer`,
/// which the data callbacks read and restart.
struct ActiveComponentSlot {
    void reset();
    void setActive(const ServiceComponent& component);

    SharedStopWatch dataTimer;
    bool requested = false;
    int requestedSubChId = -1;
    ServiceComponent activeComponent;
    ServiceComponent pendingComponent;
    QVector<quint16> packetAddresses;
    /// The SubChId of `activeComponent` while it is valid, else -1.
    std::atomic<int> activeSubChId{-1};
};

enum class StickState { Idle = 0, ScanPending = 1, Open = 2, Tune = 3, Running = 4 };

/// Status of the stick and the scan. Single words are atomics, shared by the main, receiver and
/// callback threads; the text is guarded by `labelMutex`.
struct UsbStatus {
    std::atomic<bool> usbActive{true};
    std::atomic<bool> scanning{false};
    std::atomic<bool> includeLBand{false};
    std::atomic<int> tuneRetries{0};
    std::atomic<int> scanProgress{0};
    std::atomic<int> servicesFound{0};
    std::atomic<int> audioFound{0};
    std::atomic<int> dataFound{0};
    std::mutex labelMutex;
    QString scanChannelLabel; // guarded by labelMutex
    std::atomic<int> state{static_cast<int>(StickState::Idle)};
    std::atomic<bool> switching{false};
    std::atomic<bool> deviceOpen{false};
    std::atomic<bool> tunerStarted{false};
    SharedStopWatch dwellTimer;
    SharedStopWatch stateTimer;
    SharedStopWatch ficTimer;
    std::atomic<bool> signalLock{false};
    std::atomic<bool> signalPresent{false};
    std::atomic<int> signalQuality{0};
    std::atomic<int> signalStrength{0};
    std::atomic<int> currentEnsemble{-1};
    std::atomic<int> requestedEnsemble{-1};
    std::array<ActiveComponentSlot, 3> componentSlots;
};

/// One attached handler of a sub-channel, or the sub-channel's packet-mode decoder with its addresses.
struct PacketAddressEntry;
struct StreamSlot;
using StreamSlotList = QVector<StreamSlot*>;

/// The ensemble database and everything that reaches the stick.
struct UsbState {
    QPointer<QProgressDialog> scanDialog;
    UsbStatus status;
    QVector<ServiceKey> duplicateServices; // guarded by dataMutex
    std::mutex requestMutex;
    QVector<USBActivationInfo> pendingActivations; // guarded by requestMutex
    std::recursive_mutex dataMutex;
    QMap<int, Ensemble*> ensembles; // guarded by dataMutex; owned
    std::recursive_mutex streamMutex;
    QMap<int, QMap<int, StreamSlotList>> streams; // guarded by streamMutex; owned
};

/// The questions and boxes the receiver puts to the user. The receiver shows them through the main
/// window; a test replaces them.
enum class ReceiverQuestion {
    StickMissing, // Ok retries, Cancel gives up
    ScanNeeded,   // Yes scans; the bool answers "include L-Band"
    ScanAbortedWithServices,
    ScanAbortedRestart,     // Yes rescans
    StickMissingDuringScan, // Ok retries
    ScanFinishedRestart,    // Yes rescans
    StartupAborted,
};

struct ReceiverAnswer {
    bool accepted = false;
    bool includeLBand = false;
};

/// Owns the stick: loads the stick library, opens, tunes, activates components, watches signal and
/// data, recovers a lost stick, scans, keeps the ensemble database and dispatches sub-channel data.
class Receiver : public QThread, public Settings::Listener {
    Q_OBJECT

public:
    static Receiver* instance();
    static void destroyInstance();
    ~Receiver() override;

    bool init(Settings* settings);
    void settingsChanged(const QVector<int>& changes) override;

    /// A copy of every ensemble in key order; clears the `changed` flags of the database.
    QVector<Ensemble> ensembles();
    void rescan(bool keepServices, bool includeLBand);
    bool signalPresent() const;
    int signalQuality() const;
    bool isScanning() const;

    void attachStreamHandler(StreamHandler* handler, int unused = 0);
    void detachStreamHandler(StreamHandler* handler);

    /// Replaces the boxes shown to the user; for tests and windowless runs.
    using QuestionHandler = std::function<ReceiverAnswer(ReceiverQuestion)>;
    void setQuestionHandler(QuestionHandler handler);
    /// How the stick's model code becomes a theme; the application installs its theme switch.
    using ThemeApplier = void (*)(int theme);
    static void setThemeApplier(ThemeApplier applier);
    /// The main window, which owns the receiver's boxes and progress dialog; the application installs it.
    using MainWindowProvider = QWidget* (*)();
    static void setMainWindowProvider(MainWindowProvider provider);
    /// The running receiver or null; for the stick library's callbacks.
    static Receiver* current() { return singleton_.load(); }

    bool loadEnsembleDatabase();
    bool saveEnsembleDatabase();
    bool containsDuplicateService(int ensembleId, int serviceId);

    /// The model code of the opened stick, -1 when it reports none.
    int stickModelCode() const { return modelCode_.load(); }
    /// One step of the stick state machine; `run` calls it every 10 ms.
    void stepUSB();
    /// The state of the stick state machine.
    StickState stickState() const;
    /// The ensemble key the stick is tuned to, -1 for none.
    int currentEnsembleKey() const { return usb_ != nullptr ? usb_->status.currentEnsemble.load() : -1; }
    /// Writes to the database that the receiver made; for tests that check a steady ensemble.
    int databaseSaveCount() const { return saveCount_.load(); }

    // Bodies of the stick library's callbacks.
    void onFicData(const unsigned char* data, int length);
    void onMscData(const unsigned char* data, int length, int subChId);
    void onPacketData(const unsigned char* data, int length, int word, int subChId);
    void dispatchPacketData(const unsigned char* data, int length, int key, int subChId, int address);

signals:
    void dataReady();
    void rtkSignalScanMode(bool scanning);

public slots:
    void rtkEnableServiceComponents(const QVector<ZTV::USBActivationInfo>& components);
    void rtkOpenScanDialog();
    void rtkUpdateScanProgress();
    void rtkCloseScanDialog();
    void rtkOnAbortScan();
    void rtkOnAskForStickDuringScan();
    void rtkOnScanFinishedButNoServices();

protected:
    void run() override;

private:
    Receiver();

    bool initDAB();
    bool initDABUSB();
    void applyThemeForModel();
    void shutdownUSB();

    bool rtkLoad(bool quiet);
    bool rtkOpenDevice(bool quiet);
    bool rtkCloseDevice(bool quiet);
    bool rtkActivateEnsemble(bool quiet);
    void closeForRecovery(const char* reason);
    void queueActiveComponents();
    void followRequestedEnsemble();
    void stepScanPending();
    void stepOpen();
    void stepTune();
    void stepRunningOrScanning();
    void stepRunning();
    bool takePendingActivations();
    bool hasNewComponents() const;
    void rtkEnableServiceComponentInternal(int key, int subChId, int packetAddress);
    void rtkActivateServiceComponents();
    bool rtkActivateServiceComponent(const ServiceComponent& component, int packetAddress);
    void clearSignalValues();
    void setState(StickState state);
    int firstEnsembleWithServices();
    void exitApplication(int code);

    void scanNextEnsemble();
    void finishScan();
    void cleanUpScannedChannel(int previousKey);
    void askRescan(ReceiverQuestion question);

    int DAB_parseFIC(Ensemble& ensemble, const unsigned char* data, int length);
    bool updateEnsemble(Ensemble& ensemble, bool& changed);
    bool updateService(Ensemble& ensemble, void* decoder, int index, bool& changed);
    void handleSubchannelData(const Ensemble& ensemble, const unsigned char* data, int length, int subChId);
    void dispatchSubchannelData(int key, int subChId, const unsigned char* data, int length);
    void DAB_parseSubchannel(const StreamSlotList& slotList, const unsigned char* data, int length);
    StreamSlotList findStreamSlots(int key, int subChId);
    void attachStreamHandlerLocked(StreamHandler* handler, int key);
    void detachStreamHandlerLocked(StreamHandler* handler, int key);
    void attachHandlerToStreamMap(StreamHandler* handler, QMap<int, StreamSlotList>& map, int key);
    void detachHandlerFromStreamMap(StreamHandler* handler, QMap<int, StreamSlotList>& map);
    QVector<Ensemble> copyEnsembles();

    ReceiverAnswer ask(ReceiverQuestion question);
    /// The main window while it exists, else null; main thread.
    static QWidget* mainWindow();

    std::unique_ptr<UsbState> usb_;
    Settings* settings_ = nullptr;
    std::atomic<bool> running_{true};
    std::atomic<int> modelCode_{-1};
    std::atomic<int> saveCount_{0};
    QuestionHandler questionHandler_;
    static std::atomic<Receiver*> singleton_;
    static std::atomic<ThemeApplier> themeApplier_;
    static std::atomic<MainWindowProvider> mainWindowProvider_;
};

/// Frees every slot of a list: handlers released, decoders freed.
void releaseStreamSlots(StreamSlotList& slotList);

} // namespace ZTV
