#include "gui/window/cookie_jar.h"

#include <QSettings>
#include <QUrl>
#include <QWebEngineCookieStore>

namespace ZTV {

const QString CookieJar::kSettingsKey = QStringLiteral("WebPage/cookies");

CookieJar::CookieJar(QWebEngineCookieStore* store, QObject* parent) : QObject(parent)
{
    const QList<QNetworkCookie> stored = parse(QSettings().value(kSettingsKey).toByteArray());
    if (!store) {
        cookies_ = stored;
        return;
    }
    connect(store, &QWebEngineCookieStore::cookieAdded, this, &CookieJar::add);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, &CookieJar::remove);
    for (const QNetworkCookie& cookie : stored) {
        add(cookie);
        store->setCookie(cookie, QUrl(QStringLiteral("http://127.0.0.1/")));
    }
}

CookieJar::~CookieJar()
{
    QSettings().setValue(kSettingsKey, serialize(cookies_));
}

QByteArray CookieJar::serialize(const QList<QNetworkCookie>& cookies)
{
    QByteArray stored;
    for (const QNetworkCookie& cookie : cookies)
        stored += cookie.toRawForm(QNetworkCookie::Full) + '\n';
    return stored;
}

QList<QNetworkCookie> CookieJar::parse(const QByteArray& stored)
{
    QList<QNetworkCookie> cookies;
    for (const QByteArray& line : stored.split('\n')) {
        if (!line.trimmed().isEmpty())
            cookies += QNetworkCookie::parseCookies(line);
    }
    return cookies;
}

void CookieJar::add(const QNetworkCookie& cookie)
{
    remove(cookie);
    cookies_.append(cookie);
}

void CookieJar::remove(const QNetworkCookie& cookie)
{
    cookies_.removeIf([&](const QNetworkCookie& kept) { return kept.hasSameIdentifier(cookie); });
}

} // namespace ZTV
