#include "services/mot/mot_names.h"

#include <QRegularExpression>
#include <QStringList>
#include <QUrl>

namespace ZTV {

QString withoutDotSegments(const QString& name)
{
    const QStringList parts = name.split(QLatin1Char('/'));
    QStringList kept;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString& part = parts[i];
        if (part == QLatin1String("..") || part == QLatin1String("."))
            continue;
        if (part.isEmpty() && i + 1 < parts.size())
            continue;
        kept.append(part);
    }
    return kept.join(QLatin1Char('/'));
}

QString motFileName(const QString& contentName)
{
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9./]+"));
    QString name = contentName;
    name.replace(unsafe, QStringLiteral("_"));
    if (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    return withoutDotSegments(name);
}

QString motRequestedName(const QString& requested)
{
    return motFileName(QUrl::fromPercentEncoding(requested.toUtf8()));
}

QByteArray rewriteLinks(const QByteArray& html, const QString& prefix)
{
    // Latin-1 maps every byte to one character and back, so the bytes outside the links stay as they were.
    static const QRegularExpression link(QStringLiteral("(href|src)\\s*=\\s*('[^\\s]*'|\"[^\\s]*\")"));
    QString text = QString::fromLatin1(html);
    qsizetype position = 0;
    for (;;) {
        const QRegularExpressionMatch match = link.match(text, position);
        if (!match.hasMatch())
            break;
        const qsizetype start = match.capturedStart();
        const qsizetype length = match.capturedLength();
        QString value = match.captured(2).trimmed();
        if (value.size() >= 2 && value.front() == value.back() &&
            (value.front() == QLatin1Char('\'') || value.front() == QLatin1Char('"'))) {
            const QChar quote = value.front();
            value = value.mid(1, value.size() - 2).trimmed();
            if (value.startsWith(QLatin1Char('/')) && !value.startsWith(QLatin1String("//")))
                value = prefix + value.mid(1);
            text.replace(start, length, match.captured(1) + QLatin1Char('=') + quote + value + quote);
            position = start + length + 1;
        } else {
            position = start + 1;
        }
    }
    return text.toLatin1();
}

} // namespace ZTV
