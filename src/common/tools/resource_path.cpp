#include "common/tools/resource_path.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>

namespace Common::Tools {

QString resolveResourcePath(const QString& styleRoot, const QString& themePath, const QString& path)
{
    QString relative = path;
    if (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    for (const QString& segment : relative.split(QRegularExpression(QStringLiteral("[/\\\\]"))))
        if (segment == QLatin1String(".."))
            return {};
    for (const QString& segment : themePath.split(QLatin1Char('/')))
        if (segment == QLatin1String(".."))
            return {};

    if (!styleRoot.isEmpty()) {
        QString themed = styleRoot + themePath + relative;
        if (QFileInfo::exists(themed))
            return themed;
        QString plain = styleRoot + relative;
        if (QFileInfo::exists(plain))
            return plain;
    }
    QString builtInThemed = QLatin1Char(':') + themePath + relative;
    if (!themePath.isEmpty() && QFileInfo::exists(builtInThemed))
        return builtInThemed;
    return QLatin1Char(':') + relative;
}

} // namespace Common::Tools
