#pragma once

#include <QHash>
#include <QPoint>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>

class QMenu;
class QWebEngineProfile;

namespace ZTV {

class MediaKeys;
class Settings;
class TouchScroll;
class WebPage;

/// The program's window: the pages of the local server in a web view, with a tray icon and its menu,
/// zoom, keyboard shortcuts and the media keys. Main thread.
class WebView : public QWebEngineView {
    Q_OBJECT

public:
    static constexpr int kMinZoom = 25;
    static constexpr int kMaxZoom = 500;

    explicit WebView(QWidget* parent = nullptr);
    ~WebView() override;

    int zoom() const { return zoom_; }

public slots:
    void onTrayIconActivated(QSystemTrayIcon::ActivationReason reason);
    void minimizeToTray();
    void showTrayMessage(const QString& message, int icon, int timeout);
    void showTrayMessage(const QString& message, int icon);
    void showTrayMessage(const QString& message);
    void setTrayToolTip(const QString& toolTip);
    void loadUrl(const QUrl& url);
    void reload(bool refreshCurrentPage);
    void reload();
    void showServiceSelection();
    void showScheduler();
    void showSettings();
    void showFeedback();
    void showAbout();
    void showCopyright();
    void switchFullscreen(bool on);
    void switchSortType();
    void switchSortFavouritesOnly();
    void switchBinauralType();
    void switchLanguage();
    void doFocus();
    void retranslate();
    void reallyClose();

protected slots:
    void checkTrayIcon();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool handleKeyRelease(int key, Qt::KeyboardModifiers modifiers);
    bool handleWheel(QWheelEvent* event);
    void watchFocusProxy();
    void readSettings();
    void writeSettings();
    void applyZoom();
    void changeZoom(int zoom);
    void createContextMenu();
    void loadIndexPage();
    void runScript(const QString& script);
    int senderNumber() const;
    void selectNeighbour(const char* method);

    Settings* settings_;
    QWebEngineProfile* profile_;
    WebPage* page_;
    QMenu* contextMenu_ = nullptr;
    QSystemTrayIcon* trayIcon_ = nullptr;
    QTimer trayTimer_;
    MediaKeys* mediaKeys_ = nullptr;
    TouchScroll* touchScroll_ = nullptr;
    QPointer<QObject> watchedProxy_;
    QHash<quint32, std::pair<int, Qt::KeyboardModifiers>> pressedKeys_; // by scan code, until released
    bool closeConfirmed_ = false;
    bool geometryFixed_ = false;
    int zoom_ = 100;
};

/// The main window while it exists; dialogs of other parts use it as their parent.
extern WebView* mainWindow;

} // namespace ZTV
