#include "common/http/http_request.h"

#include <QRegularExpression>

namespace {

const QLatin1String kUtf8Marker("__UTF8__");

int hexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

/// The value of `count` hex digits at `from`, or -1.
int hexAt(const QString& text, qsizetype from, int count)
{
    if (from + count > text.size())
        return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const int digit = hexValue(text[from + i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

QString collapseSlashes(QString text)
{
    static const QRegularExpression slashes(QStringLiteral("//+"));
    return text.replace(slashes, QStringLiteral("/"));
}

} // namespace

QString decodeUrlValue(const QString& value)
{
    if (!value.startsWith(kUtf8Marker))
        return value;
    const QString text = value.mid(kUtf8Marker.size());
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('%')) {
            int code = -1;
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('u') && (code = hexAt(text, i + 2, 4)) >= 0) {
                result += QChar(static_cast<char16_t>(code));
                i += 5;
                continue;
            }
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('x') && (code = hexAt(text, i + 2, 2)) >= 0) {
                result += QChar(static_cast<char16_t>(code));
                i += 3;
                continue;
            }
            if ((code = hexAt(text, i + 1, 2)) >= 0) {
                result += QChar(static_cast<char16_t>(code));
                i += 2;
                continue;
            }
        }
        result += text[i];
    }
    return result;
}

void splitRequestTarget(const QString& target, HttpRequest& request)
{
    // The query starts at the first "?", so a "/" inside a value stays in the value.
    const qsizetype questionMark = target.indexOf(QLatin1Char('?'));
    QString location = questionMark < 0 ? target : target.left(questionMark);
    const QString query = questionMark < 0 ? QString() : target.mid(questionMark + 1);

    // Absolute form: the scheme and the authority are no part of the path.
    if (location.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)) {
        const qsizetype slash = location.indexOf(QLatin1Char('/'), 7);
        location = slash < 0 ? QStringLiteral("/") : location.mid(slash);
    }

    const qsizetype lastSlash = location.lastIndexOf(QLatin1Char('/'));
    request.uri = collapseSlashes(target);
    request.path = collapseSlashes(location.left(lastSlash + 1));
    request.name = location.mid(lastSlash + 1);

    request.parameters.clear();
    for (const QString& field : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = field.indexOf(QLatin1Char('='));
        const QString key = equals < 0 ? field : field.left(equals);
        if (key.isEmpty())
            continue;
        const QString value = equals < 0 ? QString() : field.mid(equals + 1).trimmed();
        request.parameters.insert(key, decodeUrlValue(value));
    }
}
