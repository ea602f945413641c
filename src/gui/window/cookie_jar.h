#pragma once

#include <QList>
#include <QNetworkCookie>
#include <QObject>

class QWebEngineCookieStore;

namespace ZTV {

/// The cookies of the main window's page, kept across runs under "WebPage/cookies" in the settings store:
/// every cookie in its raw Set-Cookie form, each line ended by a line feed. Mirrors the engine's store,
/// which it fills at construction; saves at destruction. Main thread.
class CookieJar : public QObject {
    Q_OBJECT

public:
    static const QString kSettingsKey;

    explicit CookieJar(QWebEngineCookieStore* store, QObject* parent = nullptr);
    ~CookieJar() override;

    QList<QNetworkCookie> allCookies() const { return cookies_; }
    /// The stored form of the cookies.
    static QByteArray serialize(const QList<QNetworkCookie>& cookies);
    static QList<QNetworkCookie> parse(const QByteArray& stored);

private:
    void add(const QNetworkCookie& cookie);
    void remove(const QNetworkCookie& cookie);

    QList<QNetworkCookie> cookies_;
};

} // namespace ZTV
