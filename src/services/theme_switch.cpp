#include "services/theme_switch.h"

#include <QMetaMethod>
#include <QObject>

namespace ZTV {

bool queueThemeSwitch(QObject* application, quint32 theme)
{
    if (application == nullptr)
        return false;
    const QMetaObject* meta = application->metaObject();
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.name() == "switchTheme" && method.parameterCount() == 1 &&
            method.parameterMetaType(0) == QMetaType::fromType<quint32>())
            return method.invoke(application, Qt::QueuedConnection, Q_ARG(quint32, theme));
    }
    return false;
}

} // namespace ZTV
