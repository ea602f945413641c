#pragma once

#include <QObject>
#include <memory>

namespace ZTV {

/// The keyboard's media keys, seen wherever the focus is: on X11 the raw key events of the root window,
/// which every other program still receives. Without an X display it sees nothing. Main thread.
class MediaKeys : public QObject {
    Q_OBJECT

public:
    explicit MediaKeys(QObject* parent = nullptr);
    ~MediaKeys() override;

    /// The keys are watched.
    bool isActive() const;

signals:
    void previousPressed();
    void nextPressed();
    void playPausePressed();

private:
    void readEvents();

    struct X11;
    std::unique_ptr<X11> x11_;
};

} // namespace ZTV
