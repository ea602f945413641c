#include "gui/window/touch_scroll.h"

#include <QCoreApplication>
#include <QTouchEvent>
#include <QWheelEvent>

#include <cmath>

#include "common/log/logger.h"

namespace ZTV {

bool TouchScroll::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::TouchBegin: {
        bool found = false;
        for (const QEventPoint& point : static_cast<QTouchEvent*>(event)->points()) {
            if (point.state() == QEventPoint::State::Stationary)
                continue;
            if (found)
                ZTV_LOG(LogDetail, LogMainWindow, QStringLiteral("ups?"));
            found = true;
            lastTouchPoint_ = point.scenePosition();
        }
        break;
    }
    case QEvent::TouchUpdate:
        if (!lastTouchPoint_)
            break;
        for (const QEventPoint& point : static_cast<QTouchEvent*>(event)->points()) {
            if (point.state() == QEventPoint::State::Stationary)
                continue;
            const double deltaY = point.scenePosition().y() - lastTouchPoint_->y();
            lastTouchPoint_ = point.scenePosition();
            const int wheel = static_cast<int>(std::trunc(deltaY * kWheelPerPixel));
            if (wheel != 0)
                QCoreApplication::postEvent(watched, new QWheelEvent(point.position(), point.globalPosition(), QPoint(),
                                                                     QPoint(0, wheel), Qt::NoButton, Qt::NoModifier,
                                                                     Qt::NoScrollPhase, false));
        }
        break;
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        lastTouchPoint_.reset();
        break;
    default:
        break;
    }
    return false;
}

} // namespace ZTV
