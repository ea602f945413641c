// Ensemble scanning and the questions put to the user.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QProgressDialog>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <new>

#include "common/log/logger.h"
#include "receiver/channel_grid.h"
#include "receiver/receiver.h"

namespace ZTV {
namespace {

constexpr const char* kStickName = "ORLIX DAB Stick";
constexpr int kLBandGrid = 1;

QString title(const QString& text)
{
    return QStringLiteral("Zentavio - ") + text;
}

bool hasWidgets()
{
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

} // namespace

void Receiver::rescan(bool keepServices, bool includeLBand)
{
    if (usb_ == nullptr)
        return;
    UsbStatus& status = usb_->status;
    setState(StickState::Idle);
    status.switching.store(true);
    status.scanning.store(true);
    status.includeLBand.store(includeLBand);
    status.currentEnsemble.store(-1);
    if (!keepServices) {
        const std::lock_guard lock(usb_->dataMutex);
        qDeleteAll(usb_->ensembles);
        usb_->ensembles.clear();
        usb_->duplicateServices.clear();
    }
    emit rtkSignalScanMode(true);
    status.stateTimer.restart();
    // The activation slots are reset by the state machine when the scan starts.
    setState(StickState::ScanPending);
}

void Receiver::cleanUpScannedChannel(int previousKey)
{
    UsbStatus& status = usb_->status;
    const std::lock_guard lock(usb_->dataMutex);
    Ensemble* scanned = usb_->ensembles.value(previousKey, nullptr);
    if (scanned == nullptr)
        return;
    bool removed = false;
    if (!scanned->hasServices) {
        usb_->ensembles.remove(previousKey);
        delete scanned;
        scanned = nullptr;
        removed = true;
    }
    int services = 0, audio = 0, data = 0;
    for (auto it = usb_->ensembles.begin(); it != usb_->ensembles.end(); ++it) {
        Ensemble* ensemble = it.value();
        if (!ensemble->hasServices)
            continue;
        for (int s = ensemble->services.size() - 1; s >= 0; --s) {
            const EnsembleService& service = ensemble->services[s];
            if (!service.available)
                continue;
            int audioCount = service.primary.audio.present ? 1 : 0;
            int dataCount = service.primary.userApplications.size();
            for (const ServiceComponent& component : service.components) {
                if (!component.valid)
                    continue;
                audioCount += component.audio.present ? 1 : 0;
                dataCount += component.userApplications.size();
            }
            audio += audioCount;
            data += dataCount;
            services += audioCount > 0 || dataCount > 0 ? 1 : 0;
            if (scanned == nullptr || scanned == ensemble)
                continue;
            const int serviceId = service.serviceId;
            for (int p = scanned->services.size() - 1; p >= 0; --p) {
                if (!scanned->services[p].available || scanned->services[p].serviceId != serviceId)
                    continue;
                if (scanned->fibErrorCount < ensemble->fibErrorCount) {
                    usb_->duplicateServices.append(ServiceKey{ensemble->ensembleId, serviceId});
                    ensemble->services.removeAt(s);
                } else {
                    usb_->duplicateServices.append(ServiceKey{scanned->ensembleId, serviceId});
                    scanned->services.removeAt(p);
                }
                removed = true;
                break;
            }
        }
    }
    status.servicesFound.store(services);
    status.audioFound.store(audio);
    status.dataFound.store(data);
    // Removing duplicates may leave an ensemble without services.
    for (auto it = usb_->ensembles.begin(); it != usb_->ensembles.end();) {
        Ensemble* ensemble = it.value();
        ensemble->hasServices = std::any_of(ensemble->services.cbegin(), ensemble->services.cend(),
                                            [](const EnsembleService& service) { return service.available; });
        if (!ensemble->hasServices) {
            delete ensemble;
            it = usb_->ensembles.erase(it);
            removed = true;
        } else {
            ++it;
        }
    }
    if (removed)
        saveEnsembleDatabase();
}

void Receiver::scanNextEnsemble()
{
    UsbStatus& status = usb_->status;
    setState(StickState::Idle);
    status.switching.store(true);
    const int previousKey = status.currentEnsemble.load();
    const int previousGrid = previousKey < 0 ? 0 : channelGridIndex(previousKey);
    const int key = previousKey + 1;
    status.currentEnsemble.store(key);
    status.tuneRetries.store(0);
    const int grid = channelGridIndex(key);
    status.servicesFound.store(0);
    status.audioFound.store(0);
    status.dataFound.store(0);
    // The channel just scanned is cleaned up first, the last one of the scan as well.
    if (previousKey >= 0)
        cleanUpScannedChannel(previousKey);

    if (grid != previousGrid && (!status.includeLBand.load() || previousGrid >= kLBandGrid)) {
        status.currentEnsemble.store(-1);
        status.requestedEnsemble.store(-1);
        finishScan();
        const int first = firstEnsembleWithServices();
        status.requestedEnsemble.store(first);
        saveEnsembleDatabase();
        if (first < 0)
            QMetaObject::invokeMethod(this, &Receiver::rtkOnScanFinishedButNoServices, Qt::QueuedConnection);
        return;
    }

    const int end = channelGridEnd(status.includeLBand.load() ? kLBandGrid : 0);
    status.scanProgress.store(key * 100 / end);
    const Channel channel = channelAt(key);
    {
        const std::lock_guard lock(status.labelMutex);
        status.scanChannelLabel = channel.label;
    }
    QMetaObject::invokeMethod(this, &Receiver::rtkUpdateScanProgress, Qt::QueuedConnection);

    auto ensemble = std::make_unique<Ensemble>(grid);
    ensemble->frequency = channel.frequency;
    ensemble->assignChannel();
    ensemble->label = ensemble->shortLabel;
    {
        const std::lock_guard lock(usb_->dataMutex);
        const int channelIndex = ensemble->channelIndex;
        Ensemble* existing = usb_->ensembles.value(channelIndex, nullptr);
        if (existing == nullptr) {
            usb_->ensembles.insert(channelIndex, ensemble.release());
        } else if (existing->gridIndex == ensemble->gridIndex && existing->frequency == ensemble->frequency) {
            existing->assignChannel();
        }
    }
    status.stateTimer.restart();
    setState(StickState::Tune);
}

void Receiver::finishScan()
{
    UsbStatus& status = usb_->status;
    setState(StickState::Idle);
    status.switching.store(true);
    status.scanning.store(false);
    QMetaObject::invokeMethod(this, &Receiver::rtkCloseScanDialog, Qt::QueuedConnection);
    emit rtkSignalScanMode(false);
    status.stateTimer.restart();
    setState(StickState::Tune);
}

// ---- Scan dialogs (main thread) ----

void Receiver::rtkOpenScanDialog()
{
    ZTV_LOG(LogNone, LogStick, QStringLiteral("Receiver::rtkOpenScanDialog()"));
    if (usb_ == nullptr || !hasWidgets() || settings_ == nullptr || !settings_->hasGraphicalUI())
        return;
    if (usb_->scanDialog == nullptr) {
        auto* dialog = new (std::nothrow) QProgressDialog(QString(), tr("Stop Scan"), 0, 100, mainWindow());
        if (dialog == nullptr) {
            ZTV_LOG(LogFatal, LogStick, tr("Fatal Error: Could not create Window Dialog!"));
            QCoreApplication::exit(-1);
            return;
        }
        dialog->setWindowTitle(tr("Scanning through ensembles") + QStringLiteral(".."));
        dialog->setWindowModality(Qt::WindowModal);
        dialog->setMinimumWidth(400);
        usb_->scanDialog = dialog;
    }
    QProgressDialog* dialog = usb_->scanDialog;
    connect(dialog, &QProgressDialog::canceled, this, &Receiver::rtkOnAbortScan, Qt::UniqueConnection);
    dialog->setLabelText(tr("Number of services found: ") + QStringLiteral("0    ") + tr("Current ensemble: ") +
                         QStringLiteral("N/A"));
    dialog->setValue(0);
    dialog->show();
}

void Receiver::rtkUpdateScanProgress()
{
    if (usb_ == nullptr)
        return;
    UsbStatus& status = usb_->status;
    QString label;
    {
        const std::lock_guard lock(status.labelMutex);
        label = status.scanChannelLabel;
    }
    ZTV_LOG(LogNone, LogStick,
            QStringLiteral("Receiver::rtkUpdateScanProgress() -> [progress: %1, #services: %2, #audio: %3, #data: "
                           "%4, name: '%5']")
                .arg(status.scanProgress.load())
                .arg(status.servicesFound.load())
                .arg(status.audioFound.load())
                .arg(status.dataFound.load())
                .arg(label));
    if (QProgressDialog* dialog = usb_->scanDialog) {
        dialog->setLabelText(tr("Number of services found: ") + QString::number(status.servicesFound.load()) +
                             QStringLiteral("    ") + tr("Current ensemble: ") + label);
        dialog->setValue(status.scanProgress.load());
    }
}

void Receiver::rtkCloseScanDialog()
{
    ZTV_LOG(LogNone, LogStick, QStringLiteral("Receiver::rtkCloseScanDialog()"));
    if (usb_ == nullptr)
        return;
    if (QProgressDialog* dialog = usb_->scanDialog) {
        disconnect(dialog, &QProgressDialog::canceled, this, &Receiver::rtkOnAbortScan);
        dialog->close();
    }
}

void Receiver::rtkOnAbortScan()
{
    ZTV_LOG(LogNone, LogStick, QStringLiteral("Receiver::rtkOnAbortScan()"));
    if (usb_ == nullptr)
        return;
    // The scan ends here, also when it was given up at the "Device Error" box and not with "Stop Scan":
    // its window-modal dialog must not stay over the window. A restart opens it again.
    rtkCloseScanDialog();
    UsbStatus& status = usb_->status;
    setState(StickState::Idle);
    status.switching.store(true);
    if (firstEnsembleWithServices() >= 0) {
        // What the scan found is kept at once. Until now the file held the last complete database, which
        // is what a scan cut short by a kill or a crash leaves.
        status.scanning.store(false);
        saveEnsembleDatabase();
        ask(ReceiverQuestion::ScanAbortedWithServices);
        status.stateTimer.restart();
        setState(StickState::Tune);
        emit rtkSignalScanMode(false);
        return;
    }
    askRescan(ReceiverQuestion::ScanAbortedRestart);
}

void Receiver::rtkOnAskForStickDuringScan()
{
    ZTV_LOG(LogNone, LogStick, QStringLiteral("Receiver::rtkOnAskForStickDuringScan()"));
    if (usb_ == nullptr)
        return;
    UsbStatus& status = usb_->status;
    setState(StickState::Idle);
    status.switching.store(true);
    if (!ask(ReceiverQuestion::StickMissingDuringScan).accepted) {
        rtkOnAbortScan();
        return;
    }
    status.stateTimer.restart();
    setState(StickState::Open);
}

void Receiver::rtkOnScanFinishedButNoServices()
{
    ZTV_LOG(LogNone, LogStick, QStringLiteral("Receiver::rtkOnScanFinishedButNoServices()"));
    if (usb_ == nullptr)
        return;
    setState(StickState::Idle);
    usb_->status.switching.store(true);
    askRescan(ReceiverQuestion::ScanFinishedRestart);
}

void Receiver::askRescan(ReceiverQuestion question)
{
    if (ask(question).accepted) {
        rescan(false, usb_->status.includeLBand.load());
        return;
    }
    // Quitting: the main window closes, or the application ends without one.
    QWidget* window = hasWidgets() ? mainWindow() : nullptr;
    if (window != nullptr)
        QTimer::singleShot(0, window, &QWidget::close);
    else
        QCoreApplication::exit(0);
}

QWidget* Receiver::mainWindow()
{
    const MainWindowProvider provider = mainWindowProvider_.load();
    return provider != nullptr ? provider() : nullptr;
}

ReceiverAnswer Receiver::ask(ReceiverQuestion question)
{
    if (questionHandler_)
        return questionHandler_(question);
    const QString stick = QString::fromLatin1(kStickName);
    const bool visible = hasWidgets() && settings_ != nullptr && settings_->hasGraphicalUI();
    QWidget* parent = visible ? mainWindow() : nullptr;
    auto box = [&](QMessageBox::Icon icon, const QString& caption, const QString& text,
                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton preferred, bool windowlessAnswer) {
        if (!visible) {
            std::fprintf(stderr, "%s\n%s\n", qPrintable(title(caption)), qPrintable(text));
            return windowlessAnswer;
        }
        QMessageBox message(icon, title(caption), text, buttons, parent);
        message.setDefaultButton(preferred);
        const int answer = message.exec();
        return answer == QMessageBox::Ok || answer == QMessageBox::Yes;
    };
    switch (question) {
    case ReceiverQuestion::StickMissing:
        return {box(QMessageBox::Information, tr("Missing") + QStringLiteral(" ") + stick,
                    tr("The %1 could not be found or is temporarily unavailable.").arg(stick) + QStringLiteral("\n\n") +
                        tr("Please (re-)insert the %1...").arg(stick),
                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, false),
                false};
    case ReceiverQuestion::ScanNeeded: {
        const QString text = tr("The application needs to scan for all available DAB services.") +
                             QStringLiteral("\n") + tr("This procedure could take a couple minutes") +
                             QStringLiteral("\n\n") + tr("Do you want to continue?") + QStringLiteral("\n");
        if (!visible) {
            std::fprintf(stderr, "%s\n%s\n", qPrintable(title(tr("Scan needed"))), qPrintable(text));
            return {true, false};
        }
        QMessageBox message(QMessageBox::Question, title(tr("Scan needed")), text, QMessageBox::Yes | QMessageBox::No,
                            parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
        message.setDefaultButton(QMessageBox::Yes);
        message.button(QMessageBox::Yes)->setText(tr("Yes"));
        message.button(QMessageBox::No)->setText(tr("No"));
        auto* lBand = new QCheckBox(tr("Scan additional frequencies (L-Band)"));
        lBand->setChecked(true);
        // The box's own place for a check box, below the text: a cell of its grid of our choosing can
        // squeeze the text into a narrow column.
        message.setCheckBox(lBand);
        const bool yes = message.exec() == QMessageBox::Yes;
        return {yes, lBand->isChecked()};
    }
    case ReceiverQuestion::StartupAborted:
        box(QMessageBox::Information, tr("Scan aborted."), tr("Application is going to shutdown."), QMessageBox::Ok,
            QMessageBox::Ok, true);
        return {};
    case ReceiverQuestion::ScanAbortedWithServices:
        box(QMessageBox::Information, tr("Scan aborted"),
            tr("The scan was aborted but some services were found.") + QStringLiteral("\n\n") +
                tr("You can now select a service from the list or initiate a rescan via the right-click context "
                   "menu."),
            QMessageBox::Ok, QMessageBox::Ok, true);
        return {true, false};
    case ReceiverQuestion::ScanAbortedRestart:
        return {box(QMessageBox::Question, tr("Scan aborted"),
                    tr("The scan was aborted before any services could be found.") + QStringLiteral("\n\n") +
                        tr("Do you want to restart the scan?") + QStringLiteral("\n") +
                        tr("(Selecting No will quit the application)"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, false),
                false};
    case ReceiverQuestion::StickMissingDuringScan:
        return {box(QMessageBox::Warning, tr("Device Error"),
                    tr("Could not open a connection to the %1.").arg(stick) + QStringLiteral("\n\n") +
                        tr("Please reinsert your %1 to continue scanning!").arg(stick),
                    QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok, false),
                false};
    case ReceiverQuestion::ScanFinishedRestart: {
        parent = nullptr; // this box has no owner
        return {box(QMessageBox::Question, tr("Scan finished"),
                    tr("The scan was finished but no services could be found.") + QStringLiteral("\n\n") +
                        tr("Do you want to restart the scan?") + QStringLiteral("\n") +
                        tr("(Selecting No will quit the application)"),
                    QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes, false),
                false};
    }
    }
    return {};
}

} // namespace ZTV
