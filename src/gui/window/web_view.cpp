#include "gui/window/web_view.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QDesktopServices>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMetaMethod>
#include <QScreen>
#include <QSettings>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWheelEvent>

#include "common/http/http_server.h"
#include "common/log/logger.h"
#include "common/scheduler/scheduler.h"
#include "common/settings/settings.h"
#include "common/templates/template_environment.h"
#include "common/tools/plain_text.h"
#include "gui/app.h"
#include "gui/window/touch_scroll.h"
#include "gui/window/web_page.h"
#include "platform/media_keys.h"
#include "services/service_manager.h"

namespace ZTV {

WebView* mainWindow = nullptr;

namespace {

constexpr int kDefaultWidth = 860;
constexpr int kDefaultHeight = 720;
constexpr int kZoomStep = 10;
constexpr int kWheelStep = 120;
constexpr int kMinimizeDelayMs = 250;
constexpr int kTrayInfoMs = 15000;
constexpr int kTrayInfoRepeatDays = 14;
constexpr int kTrayMessageMs = 5000;
constexpr int kTrayHideMarginMs = 100;

const QString kGeometryKey = QStringLiteral("MainWindow/geometry");
const QString kZoomKey = QStringLiteral("MainWindow/zoom");
const QString kTrayInfoShownKey = QStringLiteral("MainWindow/trayInfoShown");
const QString kTrayInfoShownLastKey = QStringLiteral("MainWindow/trayInfoShownLast");

// The surround decoder mode that the binaural switch restores.
int savedDecoderMode = 2;

void logWindow(const QString& text, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    logAt(file, line, LogNone, LogMainWindow, text);
}

App* application()
{
    return qobject_cast<App*>(qApp);
}

/// Calls an operation of the service manager by its signature, when the service manager offers it.
template <typename... Arguments>
bool callServiceManager(const char* signature, Arguments... arguments)
{
    ServiceManager* manager = ServiceManager::global();
    if (!manager)
        return false;
    const int index = manager->metaObject()->indexOfMethod(QMetaObject::normalizedSignature(signature).constData());
    return index >= 0 && manager->metaObject()->method(index).invoke(manager, Qt::DirectConnection, arguments...);
}

QString jsonQuoted(const QString& text)
{
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

bool exactly(Qt::KeyboardModifiers modifiers, Qt::KeyboardModifiers wanted, bool keypadToo)
{
    if (keypadToo)
        modifiers &= ~Qt::KeypadModifier;
    return modifiers == wanted;
}

} // namespace

WebView::WebView(QWidget* parent)
    : QWebEngineView(parent), settings_(Settings::global()), profile_(new QWebEngineProfile(this)),
      page_(new WebPage(profile_, this))
{
    logWindow(QStringLiteral("WebView::WebView()"));
    mainWindow = this;
    if (App* app = application()) {
        setWindowTitle(app->fullApplicationTitle());
        app->setMainWindow(this);
    }
    setAttribute(Qt::WA_AcceptTouchEvents);
    touchScroll_ = new TouchScroll(this);
    installEventFilter(touchScroll_);
    setAcceptDrops(false);
    setContextMenuPolicy(Qt::NoContextMenu);

    setPage(page_);
    page_->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);

    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        trayIcon_ = new QSystemTrayIcon(QIcon(QStringLiteral(":favicon.ico")), this);
        trayIcon_->setToolTip(tr("No Service Selected"));
        contextMenu_ = new QMenu(this);
        trayIcon_->setContextMenu(contextMenu_);
        // Many trays open the menu themselves, without telling the reason first.
        connect(contextMenu_, &QMenu::aboutToShow, this, &WebView::createContextMenu);
        connect(trayIcon_, &QSystemTrayIcon::activated, this, &WebView::onTrayIconActivated);
        connect(&trayTimer_, &QTimer::timeout, this, &WebView::checkTrayIcon);
    }

    if (settings_ && settings_->isBorderless())
        setWindowFlags(Qt::FramelessWindowHint);
    else
        setWindowFlags(windowFlags() | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                       Qt::WindowCloseButtonHint);

    const QRect fixed = settings_ ? settings_->fixedGeometry() : QRect();
    if (fixed.isValid() && !fixed.isNull()) {
        ZTV_LOG(LogDetail, LogMainWindow, QStringLiteral("WebView::WebView() -> using fixed Geometry"));
        geometryFixed_ = true;
        setGeometry(fixed);
        setFixedSize(fixed.size());
    }
    readSettings();
    if (settings_ && settings_->isFullscreen())
        showFullScreen();

    if (App* app = application())
        connect(app, &App::retranslate, this, &WebView::retranslate);
    if (ServiceManager* manager = ServiceManager::global()) {
        connect(manager, &ServiceManager::requestUrl, this, &WebView::loadUrl);
        connect(manager, &ServiceManager::announceTrayToolTip, this, &WebView::setTrayToolTip);
        if (HttpServer* server = manager->httpServer())
            connect(server, &HttpServer::portChanged, this, [this] { reload(false); });
    }

    installEventFilter(this);
    loadIndexPage();

    mediaKeys_ = new MediaKeys(this);
    connect(mediaKeys_, &MediaKeys::previousPressed, this, [this] { selectNeighbour("selectPreviousService()"); });
    connect(mediaKeys_, &MediaKeys::nextPressed, this, [this] { selectNeighbour("selectNextService()"); });
    connect(mediaKeys_, &MediaKeys::playPausePressed, this, [] { callServiceManager("onSwitchMute()"); });
}

WebView::~WebView()
{
    logWindow(QStringLiteral("WebView::~WebView()"));
    mainWindow = nullptr;
    if (App* app = application())
        app->setMainWindow(nullptr);
    if (trayIcon_)
        trayIcon_->hide();
    // The page goes before its profile.
    setPage(nullptr);
    delete page_;
    page_ = nullptr;
}

void WebView::loadIndexPage()
{
    if (settings_)
        load(QUrl(settings_->httpRootUrl() + QStringLiteral("/")));
}

void WebView::runScript(const QString& script)
{
    page_->runJavaScript(script);
}

void WebView::selectNeighbour(const char* signature)
{
    // A recording keeps its service.
    if (settings_ && settings_->isAudioRecording())
        return;
    callServiceManager(signature);
}

void WebView::readSettings()
{
    if (geometryFixed_)
        return;
    logWindow(QStringLiteral("WebView::readSettings()"));
    QSettings store;
    const QByteArray geometry = store.value(kGeometryKey).toByteArray();
    if (geometry.isEmpty() || !restoreGeometry(geometry)) {
        const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry() : QRect();
        setGeometry(screen.width() / 2 - kDefaultWidth / 2, screen.height() / 2 - kDefaultHeight / 2, kDefaultWidth,
                    kDefaultHeight);
    }
    bool numeric = false;
    const int stored = store.value(kZoomKey).toInt(&numeric);
    if (store.contains(kZoomKey) && numeric)
        changeZoom(stored);
}

void WebView::writeSettings()
{
    if (geometryFixed_)
        return;
    logWindow(QStringLiteral("WebView::writeSettings()"));
    QSettings().setValue(kGeometryKey, saveGeometry());
}

void WebView::changeZoom(int zoom)
{
    zoom_ = std::clamp(zoom, kMinZoom, kMaxZoom);
    applyZoom();
}

void WebView::applyZoom()
{
    setZoomFactor(zoom_ / 100.0);
    QSettings().setValue(kZoomKey, zoom_);
}

bool WebView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == this) {
        if (event->type() == QEvent::ChildAdded || event->type() == QEvent::ChildPolished)
            QTimer::singleShot(0, this, &WebView::watchFocusProxy);
        return QWebEngineView::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::KeyPress: {
        // A key acts when it is released, with the key and modifiers it was pressed with: the modifiers
        // may be let go first.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat())
            pressedKeys_.insert(key->nativeScanCode(), {key->key(), key->modifiers()});
        return false;
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->isAutoRepeat())
            return true;
        const auto pressed = pressedKeys_.take(key->nativeScanCode());
        return pressed.first != 0 ? handleKeyRelease(pressed.first, pressed.second)
                                  : handleKeyRelease(key->key(), key->modifiers());
    }
    case QEvent::Wheel:
        return handleWheel(static_cast<QWheelEvent*>(event));
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::BackButton) {
            page_->triggerAction(QWebEnginePage::Back);
            return true;
        }
        if (mouse->button() == Qt::ForwardButton) {
            page_->triggerAction(QWebEnginePage::Forward);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

void WebView::watchFocusProxy()
{
    // The engine renders into a child widget that receives the input; it may be replaced on a load.
    QWidget* proxy = focusProxy();
    if (!proxy || proxy == watchedProxy_)
        return;
    if (watchedProxy_) {
        watchedProxy_->removeEventFilter(this);
        watchedProxy_->removeEventFilter(touchScroll_);
    }
    // The engine's widget receives the touches; its wheel events scroll the page.
    proxy->installEventFilter(touchScroll_);
    proxy->installEventFilter(this);
    watchedProxy_ = proxy;
}

bool WebView::handleKeyRelease(int key, Qt::KeyboardModifiers modifiers)
{
    logWindow(QStringLiteral("WebView::eventFilter() -> KeyPress"));
    const bool control = exactly(modifiers, Qt::ControlModifier, true);
    const bool alt = exactly(modifiers, Qt::AltModifier, true);
    if (key == Qt::Key_Q && exactly(modifiers, Qt::ControlModifier, false)) {
        close();
    } else if ((key == Qt::Key_Plus || key == Qt::Key_BracketRight) &&
               (control ||
                (key == Qt::Key_Plus && exactly(modifiers, Qt::ControlModifier | Qt::ShiftModifier, true)))) {
        // On many layouts "+" itself needs Shift.
        changeZoom(zoom_ + kZoomStep);
    } else if (key == Qt::Key_Minus && control) {
        changeZoom(zoom_ - kZoomStep);
    } else if (key == Qt::Key_0 && control) {
        changeZoom(100);
    } else if ((key == Qt::Key_Return || key == Qt::Key_Enter) && alt) {
        switchFullscreen(!isFullScreen());
    } else if (key == Qt::Key_Left && alt) {
        page_->triggerAction(QWebEnginePage::Back);
    } else if (key == Qt::Key_Right && alt) {
        page_->triggerAction(QWebEnginePage::Forward);
    } else if (key == Qt::Key_F2 && exactly(modifiers, Qt::ControlModifier | Qt::AltModifier, false)) {
        if (settings_)
            settings_->setAudioDecodeAll(!settings_->decodePlayingOnly());
    } else if (key == Qt::Key_F5) {
        if (exactly(modifiers, Qt::ShiftModifier, false) && settings_ && settings_->noTemplateCache())
            reload(false);
        else
            showServiceSelection();
    } else if (key == Qt::Key_F7) {
        showSettings();
    } else if (key == Qt::Key_F9) {
        if (settings_)
            QDesktopServices::openUrl(QUrl(settings_->httpRootUrl()));
    }
    return true;
}

bool WebView::handleWheel(QWheelEvent* event)
{
    if (event->modifiers() != Qt::ControlModifier)
        return false;
    changeZoom(zoom_ + event->angleDelta().y() / kWheelStep * kZoomStep);
    return true;
}

void WebView::reload(bool refreshCurrentPage)
{
    logWindow(QStringLiteral("WebView::reload()"));
    if (refreshCurrentPage)
        runScript(QStringLiteral("top.ztv.refreshCurrentPage();"));
    else
        loadIndexPage();
}

void WebView::reload()
{
    reload(false);
}

void WebView::loadUrl(const QUrl& url)
{
    ZTV_LOG(LogNone, LogMainWindow,
            QStringLiteral("MainWindow::loadUrl() -> '") + url.toString() + QStringLiteral("'"));
    doFocus();
    runScript(QStringLiteral("top.ztvContentFrame.location.href=") + jsonQuoted(url.toString()) + QLatin1Char(';'));
}

void WebView::showServiceSelection()
{
    logWindow(QStringLiteral("WebView::showServiceSelection()"));
    if (settings_)
        loadUrl(QUrl(settings_->httpRootUrl() + QStringLiteral("?selection")));
}

void WebView::showScheduler()
{
    logWindow(QStringLiteral("WebView::showScheduler()"));
    doFocus();
    runScript(QStringLiteral("ztv.openScheduler();"));
}

void WebView::showSettings()
{
    logWindow(QStringLiteral("WebView::showSettings()"));
    if (settings_)
        loadUrl(QUrl(settings_->httpRootUrl() + QStringLiteral("?settings")));
}

void WebView::showFeedback()
{
    logWindow(QStringLiteral("WebView::showFeedback()"));
    doFocus();
    runScript(QStringLiteral("ztv.showFeedbackDialog();"));
}

void WebView::showAbout()
{
    logWindow(QStringLiteral("WebView::showAbout()"));
    if (settings_)
        loadUrl(QUrl(settings_->httpRootUrl() + QStringLiteral("?about")));
}

void WebView::showCopyright()
{
    logWindow(QStringLiteral("WebView::showCopyright()"));
    if (settings_)
        loadUrl(QUrl(settings_->httpRootUrl() + QStringLiteral("?copyright")));
}

void WebView::doFocus()
{
    if (trayIcon_)
        trayIcon_->hide();
    if (isMinimized() || !isVisible()) {
        show();
        showNormal();
    }
    raise();
    activateWindow();
    clearFocus();
    setFocus();
}

void WebView::switchFullscreen(bool on)
{
    ZTV_LOG(LogNone, LogMainWindow,
            QStringLiteral("WebView::switchFullscreen( ") + (on ? QStringLiteral("true") : QStringLiteral("false")) +
                QStringLiteral(" )"));
    const QString keys = QStringLiteral("<div class='button'>Alt</div> + <div class='button'>&crarr;</div>");
    QString text;
    if (on) {
        showFullScreen();
        text = tr("<b>Fullscreen mode</b><br/>Hit %1 to switch to Window mode").arg(keys);
    } else {
        showNormal();
        text = tr("<b>Window mode</b><br/>Hit %1 to switch to Fullscreen mode").arg(keys);
    }
    callServiceManager("addNotification(QString,QString,int,bool)", Q_ARG(QString, text),
                       Q_ARG(QString, QStringLiteral("info")), Q_ARG(int, -1), Q_ARG(bool, true));
}

int WebView::senderNumber() const
{
    const auto* action = qobject_cast<const QAction*>(sender());
    if (!action)
        return -1;
    bool ok = false;
    const int number = action->statusTip().toInt(&ok);
    return ok ? number : -1;
}

void WebView::switchSortType()
{
    const int type = senderNumber();
    if (type >= 0)
        callServiceManager("setSortType(int)", Q_ARG(int, type));
}

void WebView::switchSortFavouritesOnly()
{
    bool only = false;
    callServiceManager("sortFavouritesOnly()", Q_RETURN_ARG(bool, only));
    callServiceManager("setSortFavouritesOnly(bool)", Q_ARG(bool, !only));
}

void WebView::switchBinauralType()
{
    const int number = senderNumber();
    if (number < 0 || !settings_)
        return;
    if (settings_->decoderMode() != 1)
        savedDecoderMode = settings_->decoderMode();
    if (number == 0) {
        settings_->setAudioDecoderMode(savedDecoderMode);
    } else {
        settings_->setAudioDecoderMode(1);
        settings_->setAudioBinauralPreset(number);
    }
}

void WebView::switchLanguage()
{
    const int number = senderNumber();
    if (number >= 0 && application())
        application()->switchLanguage(static_cast<QLocale::Language>(number));
}

void WebView::retranslate()
{
    if (App* app = application())
        setWindowTitle(app->fullApplicationTitle());
}

void WebView::reallyClose()
{
    closeConfirmed_ = true;
    close();
}

void WebView::closeEvent(QCloseEvent* event)
{
    logWindow(QStringLiteral("WebView::closeEvent()"));
    const bool terminating = application() && application()->isTerminating();
    if (!closeConfirmed_ && !terminating) {
        QString question;
        if (settings_ && settings_->isAudioRecording()) {
            question = tr("<b>Recording in progress!</b><br/>Closing the application will stop the recording.<br/>"
                          "Really quit the application?");
        } else if (const Scheduler* scheduler = Scheduler::global(); scheduler && scheduler->hasScheduleItems()) {
            question = tr("<b>There are still scheduled recordings!</b><br/>Scheduled recordings can only be started "
                          "when application is running.<br/>Really quit the application?");
        }
        if (!question.isEmpty() &&
            callServiceManager("requestConfirmation(QString,QObject*,QByteArray)", Q_ARG(QString, question),
                               Q_ARG(QObject*, this), Q_ARG(QByteArray, QByteArray("1reallyClose()")))) {
            event->ignore();
            return;
        }
    }
    writeSettings();
    QWebEngineView::closeEvent(event);
}

void WebView::contextMenuEvent(QContextMenuEvent*) {}

void WebView::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange && isMinimized()) {
        QCoreApplication::processEvents();
        QTimer::singleShot(kMinimizeDelayMs, this, &WebView::minimizeToTray);
        event->accept();
        return;
    }
    QWebEngineView::changeEvent(event);
}

void WebView::minimizeToTray()
{
    if (!trayIcon_)
        return;
    hide();
    trayIcon_->show();
    QSettings store;
    const bool shown = store.value(kTrayInfoShownKey, false).toBool();
    const QDateTime last =
        store.value(kTrayInfoShownLastKey, QDateTime::fromString(QStringLiteral("1999-01-01T00:00:00"), Qt::ISODate))
            .toDateTime();
    if (!shown || last.daysTo(QDateTime::currentDateTime()) > kTrayInfoRepeatDays) {
        trayIcon_->showMessage(QStringLiteral("DAB Zentavio Desktop Edition"),
                               tr("The application got minimized to the tray. To show it again, simply click on the "
                                  "tray icon!"),
                               QSystemTrayIcon::Information, kTrayInfoMs);
        store.setValue(kTrayInfoShownKey, true);
        store.setValue(kTrayInfoShownLastKey, QDateTime::currentDateTime());
    }
}

void WebView::showTrayMessage(const QString& message, int icon, int timeout)
{
    if (!trayIcon_)
        return;
    if (!trayIcon_->isVisible())
        trayIcon_->show();
    const QString title = application() ? application()->fullApplicationTitle() : windowTitle();
    trayIcon_->showMessage(title, Common::Tools::balloonText(message),
                           static_cast<QSystemTrayIcon::MessageIcon>(std::clamp(icon, 0, 3)), timeout);
    trayTimer_.start(timeout + kTrayHideMarginMs);
}

void WebView::showTrayMessage(const QString& message, int icon)
{
    showTrayMessage(message, icon, kTrayMessageMs);
}

void WebView::showTrayMessage(const QString& message)
{
    showTrayMessage(message, QSystemTrayIcon::Information, kTrayMessageMs);
}

void WebView::checkTrayIcon()
{
    trayTimer_.stop();
    if (trayIcon_ && !isMinimized() && isVisible())
        trayIcon_->hide();
}

void WebView::setTrayToolTip(const QString& toolTip)
{
    if (trayIcon_)
        trayIcon_->setToolTip(toolTip.isEmpty() ? tr("No Service Selected") : toolTip);
}

void WebView::onTrayIconActivated(QSystemTrayIcon::ActivationReason reason)
{
    switch (reason) {
    case QSystemTrayIcon::Context:
        createContextMenu();
        if (contextMenu_)
            contextMenu_->popup(QCursor::pos());
        break;
    case QSystemTrayIcon::DoubleClick:
    case QSystemTrayIcon::Trigger:
    case QSystemTrayIcon::MiddleClick:
        doFocus();
        break;
    default:
        break;
    }
}

void WebView::createContextMenu()
{
    if (!contextMenu_)
        return;
    contextMenu_->clear();
    const auto icon = [](const char* name) {
        return QIcon(QStringLiteral(":img/icons/contextmenu/") + QLatin1String(name));
    };
    const QIcon selected = icon("selected.png");

    contextMenu_->addAction(icon("service_selection.png"), tr("Service Selection"), this,
                            &WebView::showServiceSelection);
    QMenu* order = contextMenu_->addMenu(icon("sort_selection.png"), tr("Service Order"));
    int sortType = 0;
    bool favouritesOnly = false;
    bool hasFavourites = false;
    callServiceManager("sortType()", Q_RETURN_ARG(int, sortType));
    callServiceManager("sortFavouritesOnly()", Q_RETURN_ARG(bool, favouritesOnly));
    callServiceManager("hasFavourites()", Q_RETURN_ARG(bool, hasFavourites));
    const char* sortNames[] = {QT_TR_NOOP("Service name"), QT_TR_NOOP("Ensemble name"), QT_TR_NOOP("Programme type"),
                               QT_TR_NOOP("Language"), QT_TR_NOOP("Country")};
    for (int type = 0; type < 5; ++type) {
        QAction* action = order->addAction(type == sortType ? selected : QIcon(), tr(sortNames[type]), this,
                                           &WebView::switchSortType);
        action->setStatusTip(QString::number(type));
    }
    order->addSeparator();
    QAction* favourites = order->addAction(favouritesOnly ? selected : QIcon(), tr("Favourites Only"), this,
                                           &WebView::switchSortFavouritesOnly);
    if (!hasFavourites) {
        favourites->setEnabled(false);
        favourites->setToolTip(tr("You currently have no favourites"));
    }
    contextMenu_->addAction(icon("scheduler.png"), tr("Recording Scheduler"), this, &WebView::showScheduler);
    contextMenu_->addAction(icon("recording_directory.png"), tr("Open Recording Directory"), this,
                            [] { callServiceManager("onRequestRecordingDirectoryOpen()"); });
    contextMenu_->addSeparator();
    QMenu* languages = contextMenu_->addMenu(icon("languages.png"), tr("Language"));
    const std::pair<const char*, QLocale::Language> languageEntries[] = {{QT_TR_NOOP("English"), QLocale::English},
                                                                         {QT_TR_NOOP("German"), QLocale::German}};
    const char* flags[] = {":img/icons/flags/png/us.png", ":img/icons/flags/png/de.png"};
    for (int i = 0; i < 2; ++i) {
        QAction* action = languages->addAction(QIcon(QString::fromLatin1(flags[i])), tr(languageEntries[i].first), this,
                                               qOverload<>(&WebView::switchLanguage));
        action->setStatusTip(QString::number(static_cast<int>(languageEntries[i].second)));
    }
    contextMenu_->addAction(icon("settings.png"), tr("Settings"), this, &WebView::showSettings);
    if (settings_ && settings_->hasAudioService()) {
        bool muted = false;
        callServiceManager("isAudioMuted()", Q_RETURN_ARG(bool, muted));
        contextMenu_->addAction(icon(muted ? "unmuted.png" : "muted.png"), muted ? tr("Unmute") : tr("Mute"), this,
                                [] { callServiceManager("onSwitchMute()"); });
    }
    contextMenu_->addSeparator();
    contextMenu_->addAction(icon("feedback.png"), tr("Feedback"), this, &WebView::showFeedback);
    contextMenu_->addSeparator();
    contextMenu_->addAction(icon("copyright.png"), tr("Copyright"), this, &WebView::showCopyright);
    contextMenu_->addSeparator();
    contextMenu_->addAction(icon("quit_app.png"), tr("Quit Application"), this, &QWidget::close);
}

} // namespace ZTV
