#pragma once

#include <QObject>
#include <QPointF>

#include <optional>

namespace ZTV {

/// Scrolls by touch: installed as an event filter on a widget, it turns the vertical movement of a finger
/// into wheel events for that widget (vertical delta x 2.5, truncated toward zero). The touch events go on
/// to the widget's own handling. Main thread.
class TouchScroll : public QObject {
    Q_OBJECT

public:
    static constexpr double kWheelPerPixel = 2.5;

    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    /// Where the last moving touch point was, in window coordinates; none while no touch goes on.
    std::optional<QPointF> lastTouchPoint_;
};

} // namespace ZTV
