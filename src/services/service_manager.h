#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QMap>
#include <QObject>
#include <QReadWriteLock>
#include <QRecursiveMutex>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVector>
#include <atomic>
#include <functional>

#include "common/http/http_request_handler.h"
#include "common/json/json_value.h"
#include "common/settings/settings.h"
#include "common/templates/html_template.h"
#include "receiver/dab_model.h"
#include "receiver/usb_activation_info.h"
#include "services/notification_queue.h"
#include "services/service_info.h"
#include "services/service_manager_peers.h"

class QWidget;

namespace ZTV {

class HttpServer;
class Receiver;
class ServiceProvider;
class ServiceAudio;

/// The hub of the service layer and the HTTP server's default request handler: the service tree built from
/// the ensemble database, the sorted list, the selection and the automatic service, the notifications,
/// the four pages and the ajax commands.
///
/// Lives in the main thread; pages and commands are answered in the connections' threads. Lock order:
/// pagesMutex_, serviceListLock_, sortedListLock_, audioInfoLock_, serviceMapLock_, selectionMutex_,
/// autoServiceMutex_, receiverMutex_. The notification queue's lock is taken alone.
class ServiceManager : public QObject, public HttpRequestHandler, public Settings::Listener {
    Q_OBJECT

public:
    /// Creates the service manager on the first call; later calls return it. Null when the memory cannot
    /// be had: the error is logged and the application is asked to exit with -1.
    static ServiceManager* instance();
    static void destroyInstance();
    /// The singleton or null.
    static ServiceManager* global() { return global_.load(); }

    ~ServiceManager() override;

    /// Loads the page templates, opens the HTTP server and starts the receiver (unless reception is off);
    /// false makes the start-up fail.
    bool init();
    bool startReceiver();
    void stopReceiver();
    /// The page the main window shows first.
    QByteArray indexPage();
    HttpServer* httpServer() const { return server_; }

    /// The audio output and the scheduler, when the program has them; the application sets them before init.
    void setAudioOutput(AudioOutputControl* audio) { audio_ = audio; }
    void setScheduler(RecordingScheduler* scheduler) { scheduler_ = scheduler; }
    /// The application's current theme and the mask of the themes that may be offered.
    void setThemeSource(std::function<quint32()> currentTheme, std::function<quint32()> themeMask)
    {
        currentTheme_ = std::move(currentTheme);
        themeMask_ = std::move(themeMask);
    }

    void settingsChanged(const QVector<int>& changeIds) override;
    bool httpAjaxRequest(const HttpRequest& request, HttpResponse& response) override;
    bool handle(const HttpRequest& request, HttpResponse& response) override;

    /// Connects the tray bubbles to the main window, when there is one.
    void connectTrayMessages();

    /// That many characters of a fixed alphabet, chosen by the pseudo-random generator.
    static QString randomString(int length);

    /// The refresh counter raised when every open page must reload.
    int refreshCounter() const { return refreshCounter_.load(); }
    /// Marks the service list and audio information; full also the pages and the refresh counter. Any thread.
    void setDirty(const bool& full);

    // Selection (any thread).
    bool selectService(ServiceProvider* service, const bool play);
    void playService(ServiceProvider* service);
    /// The service with a reference taken, or null; the caller releases it.
    ServiceProvider* findService(ServiceId id, int ensembleId, int serviceId);
    ServiceId selectedId() const;
    /// The activation list a selection of this service sends to the receiver.
    static QVector<USBActivationInfo> activationList(ServiceProvider* selected, ServiceProvider* audioCarrier);

    /// The interface text table as one JSON object text.
    QString stringTable() const;

    // For tests and the benchmark: the tree is built from ensembles as the database pass does.
    bool updateFromEnsembles(const QVector<Ensemble>& ensembles);
    void buildServiceList();
    JsonValue serviceListJson() const;
    /// The service list's array as JSON text, as the pages fetch it.
    QByteArray serviceListText() const;

    Q_INVOKABLE int sortType() const { return sortType_.load(); }
    Q_INVOKABLE bool sortFavouritesOnly() const { return sortFavouritesOnly_.load(); }
    Q_INVOKABLE bool hasFavourites() const { return hasFavourites_.load(); }
    Q_INVOKABLE bool isAudioMuted() const;

signals:
    void requestUrl(QUrl url);
    void announceTrayToolTip(QString toolTip);
    void requestLanguageChange(QString language);
    void requestRecordingDirectoryChange();
    void requestRecordingDirectoryOpen();
    void requestBubbleMessage(QString message, int icon, int timeout);
    void requestRescan();
    void requestEnableServiceComponents(QVector<ZTV::USBActivationInfo> components);
    void requestBubbleMessage(QString message, int icon);
    void requestBubbleMessage(QString message);

public slots:
    void urlChanged(const QUrl& url);
    void onNewTextMessage();
    void onSwitchMute();
    void retranslate();
    void recheckAutoService();
    void setSortType(int type);
    void setSortFavouritesOnly(bool favouritesOnly);
    void prettyPrintServiceList();
    void selectNextService();
    void selectPreviousService();
    void addNotification(const QString& message, const QString& type, int duration, bool clickable);
    void requestConfirmation(const QString& question, QObject* receiver, const QByteArray& slot);
    void injectJavaScript(const QString& script);

protected slots:
    void checkDirties();
    void onRequestRecordingDirectoryChange();
    void onRequestRecordingDirectoryOpen();
    void doRescan();
    /// The rescan that the pages' question was answered yes for, where no box can be shown.
    void rescanConfirmed();
    void onSignalScanMode(bool active);
    void onCheckDabData();
    void doCheckDabData();

private:
    /// The receiver or null, for the main thread: only it sets receiver_ and destroys the receiver, so the
    /// pointer stays valid there after the lock is released. A rescan is started without the lock, because the
    /// receiver tells the manager of it at once and the manager then writes the service map.
    Receiver* currentReceiver() const;
    /// The main window (the top-level widget that shows tray messages), or null without one.
    static QWidget* mainWindow();
    /// Logs that an object of that size could not be allocated and asks the application to exit with -1.
    static void logOutOfMemory(std::size_t bytes);
    /// Selects the service after (forward) or before the current one in the sorted list.
    void stepService(bool forward);
    ServiceManager();
    friend struct AjaxCommand;
    friend class AjaxCommands;

    // Registry (main thread, serviceMapLock_ written).
    ServiceProvider* createAudioServiceDAB(ServiceId id, const Ensemble& ensemble, const EnsembleService& service,
                                           const ServiceComponent& component);
    bool addAudioService(ServiceProvider* service);
    ServiceProvider* addServiceDAB(ServiceId id, const Ensemble& ensemble, const EnsembleService& service,
                                   const ServiceComponent& component, const UserApplication& application);
    bool attachService(ServiceProvider* service, ServiceId id);
    void attachDataService(ServiceProvider* parent, ServiceProvider* dataService);
    void registerService(ServiceProvider* service);
    void unregisterService(ServiceProvider* service);
    void removeService(ServiceProvider* service);
    void renumberServices(int ensembleKey, int first);
    void renumberBelow(ServiceProvider* service);
    void cleanUpServiceList();
    void markServicesUnavailable(int kind);
    bool removeUnavailableServices(int kind);
    bool reconnectService(ServiceProvider* service, int streamId);
    bool updateServiceProperties(ServiceProvider* service, const Ensemble& ensemble, const EnsembleService& record,
                                 const ServiceComponent& component, bool secondary);
    QString findServiceLogo(const QString& displayId) const;
    void checkAutoService(ServiceProvider* service);
    void updateEnsembleServices(const Ensemble& ensemble, bool& changed);
    void updateRecord(int key, const Ensemble& ensemble, const EnsembleService& record, bool& changed);

    // Lists and pages.
    void sortServiceList();
    void updateAudioInfo();
    void fillCopyrightPage();
    void fillSettingsPage(const HttpRequest& request);
    void fillIndexAndSelection();
    QString serverId() const;
    bool serveFile(const HttpRequest& request, HttpResponse& response) const;
    void resendActivation(ServiceProvider* service);
    void stopPlayingService();

    static std::atomic<ServiceManager*> global_;

    Settings* settings_;
    HttpServer* server_ = nullptr;
    AudioOutputControl* audio_ = nullptr;
    RecordingScheduler* scheduler_ = nullptr;
    std::function<quint32()> currentTheme_;
    std::function<quint32()> themeMask_;
    std::atomic<bool> initialised_{false};

    // Refresh model: plain marks, atomic because every thread sets them.
    std::atomic<bool> pagesDirty_{true};
    std::atomic<bool> copyrightDirty_{true};
    std::atomic<bool> serviceListDirty_{true};
    std::atomic<bool> audioInfoDirty_{true};
    std::atomic<int> refreshCounter_{0};

    mutable QMutex serverIdMutex_;
    QString serverId_; // guarded by serverIdMutex_

    QRecursiveMutex pagesMutex_; // guards filling the four templates below
    HtmlTemplate indexTemplate_;
    HtmlTemplate selectionTemplate_;
    HtmlTemplate settingsTemplate_;
    HtmlTemplate copyrightTemplate_;
    TemplateRecord appInfoRecord_;

    mutable QRecursiveMutex receiverMutex_;
    Receiver* receiver_ = nullptr; // guarded by receiverMutex_

    mutable QReadWriteLock serviceMapLock_{QReadWriteLock::Recursive};
    QMap<int, QVector<ServiceProvider*>> serviceMap_; // guarded by serviceMapLock_; one reference each

    mutable QReadWriteLock sortedListLock_;
    QVector<ServiceProvider*> sortedList_; // guarded by sortedListLock_; one reference each
    JsonValue sortedIdList_;               // guarded by sortedListLock_
    QByteArray sortedIdText_;              // guarded by sortedListLock_; sortedIdList_'s array as JSON text
    std::atomic<int> sortType_{0};
    std::atomic<bool> sortFavouritesOnly_{false};
    std::atomic<bool> hasFavourites_{false};

    mutable QReadWriteLock serviceListLock_{QReadWriteLock::Recursive};
    TemplateList serviceListRows_; // guarded by serviceListLock_
    JsonValue serviceListJson_;    // guarded by serviceListLock_
    QByteArray serviceListText_;   // guarded by serviceListLock_; serviceListJson_ as JSON text

    mutable QReadWriteLock audioInfoLock_{QReadWriteLock::Recursive};
    JsonValue audioInfoJson_;  // guarded by audioInfoLock_
    QByteArray audioInfoText_; // guarded by audioInfoLock_; the array as JSON text

    mutable QRecursiveMutex selectionMutex_;
    ServiceProvider* currentService_ = nullptr; // guarded by selectionMutex_; one reference
    ServiceAudio* playingService_ = nullptr;    // guarded by selectionMutex_; one reference

    mutable QRecursiveMutex autoServiceMutex_;
    ServiceProvider* autoService_ = nullptr; // guarded by autoServiceMutex_; one reference
    int lastEnsembleId_ = -1;                // the three remembered ids, guarded by autoServiceMutex_
    int lastServiceId_ = -1;
    int lastComponentId_ = -1;

    NotificationQueue notifications_;
    std::atomic<int> notifyBubbleMode_{0};

    QTimer checkTimer_;
    QElapsedTimer lastPass_;
    std::atomic<bool> scanActive_{false};
};

/// Sorts top-level services as the list shows them: by label, then stably by the key of the sort type
/// (1 ensemble, 2 programme type, 3 language, 4 country), case-blind.
void sortServices(QVector<ServiceProvider*>& services, int sortType);

} // namespace ZTV
