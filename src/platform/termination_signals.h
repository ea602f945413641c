#pragma once

#include <QObject>

class QSocketNotifier;

namespace Platform {

/// Turns SIGTERM, SIGINT and SIGHUP (unless inherited as ignored) into the Qt signal terminationRequested() in the
/// thread that created the object; the end puts back what each did before.
/// One object per process.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested(int signal);

private:
    void readSignal();

    QSocketNotifier* notifier_ = nullptr;
};

} // namespace Platform
