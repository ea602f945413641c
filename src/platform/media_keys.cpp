#include "platform/media_keys.h"

#include <QSocketNotifier>
#include <X11/XF86keysym.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <array>

namespace ZTV {

struct MediaKeys::X11 {
    Display* display = nullptr;
    int opcode = 0;
    KeyCode previous = 0;
    KeyCode next = 0;
    std::array<KeyCode, 2> playPause{};
    std::unique_ptr<QSocketNotifier> notifier;

    ~X11()
    {
        notifier.reset();
        if (display)
            XCloseDisplay(display);
    }
};

MediaKeys::MediaKeys(QObject* parent) : QObject(parent)
{
    auto x11 = std::make_unique<X11>();
    x11->display = XOpenDisplay(nullptr);
    if (!x11->display)
        return;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 0;
    if (!XQueryExtension(x11->display, "XInputExtension", &x11->opcode, &event, &error) ||
        XIQueryVersion(x11->display, &major, &minor) != Success)
        return;

    x11->previous = XKeysymToKeycode(x11->display, XF86XK_AudioPrev);
    x11->next = XKeysymToKeycode(x11->display, XF86XK_AudioNext);
    x11->playPause = {XKeysymToKeycode(x11->display, XF86XK_AudioPlay),
                      XKeysymToKeycode(x11->display, XF86XK_AudioPause)};

    // Raw events report the keys without taking them from the program that has the focus.
    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
    XISetMask(bits.data(), XI_RawKeyPress);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(bits.size()), bits.data()};
    XISelectEvents(x11->display, DefaultRootWindow(x11->display), &mask, 1);
    XFlush(x11->display);

    x11->notifier = std::make_unique<QSocketNotifier>(ConnectionNumber(x11->display), QSocketNotifier::Read);
    connect(x11->notifier.get(), &QSocketNotifier::activated, this, &MediaKeys::readEvents);
    x11_ = std::move(x11);
}

MediaKeys::~MediaKeys() = default;

bool MediaKeys::isActive() const
{
    return x11_ != nullptr;
}

void MediaKeys::readEvents()
{
    while (XPending(x11_->display) > 0) {
        XEvent event;
        XNextEvent(x11_->display, &event);
        XGenericEventCookie* cookie = &event.xcookie;
        if (cookie->type != GenericEvent || cookie->extension != x11_->opcode || !XGetEventData(x11_->display, cookie))
            continue;
        if (cookie->evtype == XI_RawKeyPress) {
            const auto* raw = static_cast<const XIRawEvent*>(cookie->data);
            const auto key = static_cast<KeyCode>(raw->detail);
            if (key != 0 && key == x11_->previous)
                emit previousPressed();
            else if (key != 0 && key == x11_->next)
                emit nextPressed();
            else if (key != 0 && (key == x11_->playPause[0] || key == x11_->playPause[1]))
                emit playPausePressed();
        }
        XFreeEventData(x11_->display, cookie);
    }
}

} // namespace ZTV
