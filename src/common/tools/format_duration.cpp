#include "common/tools/format_duration.h"

#include <QRegularExpression>

namespace Common::Tools {

QString formatDuration(const int& seconds)
{
    const int h = seconds / 3600;
    const int rest = seconds - 3600 * h;
    const int m = rest / 60;
    const int s = rest - 60 * m;
    if (h >= 1 || m >= 1) {
        const QString hours = h >= 1 ? QString::number(h) + QStringLiteral("h ") : QString();
        const QString minutes = m >= 1 ? QString::number(m) + QStringLiteral("m ") : QString();
        const QString secs = s > 0 ? QString::number(s) + QStringLiteral("s ") : QString();
        return (hours + minutes + secs).trimmed();
    }
    return QString::number(s) + QLatin1Char('s');
}

QString htmlToPlainText(const QString& text)
{
    static const QRegularExpression lineBreak(QStringLiteral("<br/?>"));
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString result = text;
    result.replace(lineBreak, QStringLiteral("\r\n"));
    result.remove(tag);
    return result;
}

} // namespace Common::Tools
