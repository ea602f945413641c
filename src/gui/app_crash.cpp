// Crash handling: the handler, the crash-restart and crash-report modes and the crash reporter dialog.
#include "common/http/http_remote.h"
#include "common/log/logger.h"
#include "common/tools/raw_deflate.h"
#include "gui/app.h"
#include "gui/crash_reporter_dialog.h"
#include "gui/user_notice.h"
#include "platform/crash_handler.h"
#include "platform/processes.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSaveFile>
#include <QSettings>
#include <QVBoxLayout>

namespace ZTV {

namespace {

constexpr int kTooFastSeconds = 60;
constexpr int kParentWaitMs = 10'000;
const char kRestartWord[] = "__CRASH_RESTART__";
const char kReportWord[] = "__CRASH_REPORT__";
const char kPendingSuffix[] = ".pending";
constexpr HttpContentType kDumpContentType = 1; // application/octet-stream

QString crashFolder(const QString& dataFolder)
{
    return dataFolder + QStringLiteral("/crash");
}

/// Shows the dialog, then moves its top edge down by half of what its height exceeds the minimum height.
void placeDialog(QDialog& dialog, int minimumHeight)
{
    dialog.show();
    const int excess = dialog.height() - minimumHeight;
    dialog.setGeometry(dialog.x(), dialog.y() + excess / 2, dialog.width(), minimumHeight);
}

} // namespace

void App::installCrashHandler()
{
    const QString folder = crashFolder(dataFolder_);
    QDir().mkpath(folder);
    const QString dump =
        folder + QStringLiteral("/crash-%1").arg(QCoreApplication::applicationPid()) + QLatin1String(kPendingSuffix);
    std::vector<std::string> arguments;
    for (qsizetype i = 1; i < arguments_.size(); ++i)
        arguments.push_back(arguments_[i].toStdString());
    arguments.push_back(kRestartWord);
    arguments.push_back(sessionFileName_.toStdString());
    arguments.push_back(dump.toStdString());
    Platform::installCrashHandler(dump.toStdString(), QCoreApplication::applicationFilePath().toStdString(), arguments);
}

void App::takeCrashArguments()
{
    const auto i = arguments_.indexOf(QLatin1String(kRestartWord));
    if (i + 2 < arguments_.size()) {
        crashSessionFile_ = arguments_[i + 1];
        crashDumpFile_ = arguments_[i + 2];
        arguments_.remove(i + 1, 2);
    }
    arguments_.removeAll(QLatin1String(kRestartWord));
}

void App::takeCrashedDump()
{
    // The crashed process started this one; it must be gone before the single-instance guard.
    Platform::waitForCrashedParent(kParentWaitMs);
    if (!crashDumpFile_.endsWith(QLatin1String(kPendingSuffix)) || !QFileInfo::exists(crashDumpFile_))
        return;
    crashedBefore_ = true;
    const QDateTime crashed = QFileInfo(crashDumpFile_).lastModified();
    QString dump = crashFolder(dataFolder_) + QLatin1Char('/') +
                   crashed.toString(QStringLiteral("yyyy-MM-dd_hh-mm-ss")) + QStringLiteral(".dmp");
    QFile::remove(dump);
    if (QFile::rename(crashDumpFile_, dump)) {
        compressDumpFile(dump);
        crashDumpFile_ = dump;
    }
    SessionInfo info;
    if (SessionFile::read(crashSessionFile_, info)) {
        info.duration = static_cast<qint32>(crashed.toSecsSinceEpoch() - qint64(info.start));
        info.cleanExit = false;
        SessionFile::write(crashSessionFile_, info);
    }
}

bool App::compressDumpFile(QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray dump = file.readAll();
    file.close();
    QByteArray compressed;
    if (!Common::Tools::rawDeflate(dump, compressed))
        return false;
    const QString target = path + QStringLiteral(".zlib");
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(compressed) != compressed.size() || !out.commit())
        return false;
    QFile::remove(path);
    path = target;
    return true;
}

bool App::runCrashRestartMode()
{
    QSettings store;
    const QDateTime previous = store.value(QStringLiteral("lastCrashRestart")).toDateTime();
    const QDateTime now = QDateTime::currentDateTime();
    store.setValue(QStringLiteral("lastCrashRestart"), now);
    store.sync();

    switch (Settings::crashHandlingType()) {
    case 1:
        if (previous.isValid() && previous.secsTo(now) < kTooFastSeconds) {
            const QString folder = crashFolder(dataFolder_);
            askUser(QMessageBox::Critical, applicationNameText(),
                    tr("Application Crash") + QStringLiteral("<br/><br/>") +
                        tr("The application has crashed again too fast.<br/>Please contact your distributor for "
                           "further help.<br/><br/>Crash minidumps available in: <a href='%1'>%2</a>")
                            .arg(folder, folder),
                    QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok);
            return false;
        }
        return true;
    case 2:
        return showCrashReporter(crashSessionFile_, crashDumpFile_);
    default:
        return false;
    }
}

bool App::runCrashReportMode()
{
    const auto i = arguments_.indexOf(QLatin1String(kReportWord));
    if (i + 2 >= arguments_.size())
        return false;
    const QString sessionFile = arguments_[i + 1];
    const QString dumpFile = arguments_[i + 2];
    QFile dump(dumpFile);
    const QByteArray dumpBytes = dump.open(QIODevice::ReadOnly) ? dump.readAll() : QByteArray();

    RemoteRequest request;
    request.path = QStringLiteral("/crash.php");
    request.isGet = false;
    const auto plain = [](const QString& text) { return RemoteRequestPart(HttpContent::Html, text.toUtf8()); };
    request.files.insert(QStringLiteral("ID"), plain(Settings::homecallID()));
    request.files.insert(QStringLiteral("dumpfile"), RemoteRequestPart(kDumpContentType, dumpBytes, dumpFile));
    SessionInfo info;
    const bool haveSession = SessionFile::read(sessionFile, info);
    if (haveSession) {
        request.files.insert(QStringLiteral("version"), plain(info.version));
        request.files.insert(QStringLiteral("cflags"), plain(QString::number(info.buildFlags)));
        request.files.insert(QStringLiteral("start"), plain(QString::number(info.start)));
        request.files.insert(QStringLiteral("duration"), plain(QString::number(info.duration)));
        request.files.insert(QStringLiteral("exitCode"), plain(QStringLiteral("2")));
        request.files.insert(QStringLiteral("email"), plain(info.email));
        request.files.insert(QStringLiteral("comment"), plain(info.comment));
    }
    reportSender_->addRequest(request);
    reportSender_->runInCurrentThread();
    // Only a report the server accepted counts as sent; the session file (with the user's comment) stays
    // until then.
    const bool sent = reportSender_->status() == HttpRemote::Answered && reportSender_->responseCode() >= 200 &&
                      reportSender_->responseCode() < 300;
    if (sent && haveSession)
        QFile::remove(sessionFile);

    instanceKey_ = QStringLiteral("RIRUZI-DUDADODA");
    const QString message =
        sent ? QStringLiteral("info ") + tr("<b>Crash Reporter</b><br/>Crash Report successfully sent")
             : QStringLiteral("warning ") + tr("<b>Crash Reporter</b><br/>Crash Report could not be sent");
    sendMessage(instanceKey_, message.toUtf8(), nullptr);
    return false;
}

bool App::showCrashReporter(const QString& sessionFile, const QString& dumpFile)
{
    // Without a display nobody can answer: nothing is sent and the start-up goes on.
    if (headless_)
        return true;
    sessionFileName_ = sessionFile;
    dumpFileName_ = dumpFile;

    CrashReporterDialog dialog;
    QCheckBox* sendCheck = dialog.sendCheck();
    commentEdit_ = dialog.commentEdit();
    contactCheck_ = dialog.contactCheck();
    emailEdit_ = dialog.emailEdit();
    connect(sendCheck, &QCheckBox::stateChanged, this, &App::updateSendStatus);
    connect(dialog.detailsButton(), &QPushButton::clicked, this, &App::showCrashDetails);
    connect(contactCheck_, &QCheckBox::stateChanged, this, &App::updateEmailEdit);
    dialog.showPlaced();
    const bool accepted = dialog.exec() == QDialog::Accepted;

    if (sendCheck->isChecked()) {
        const QString comment = commentEdit_->toPlainText();
        const QString email = contactCheck_->isChecked() ? emailEdit_->text() : QString();
        SessionFile::appendContact(sessionFile, email, comment);
        QProcess::startDetached(QCoreApplication::applicationFilePath(),
                                {QLatin1String(kReportWord), sessionFile, dumpFile});
    }
    commentEdit_ = nullptr;
    contactCheck_ = nullptr;
    emailEdit_ = nullptr;
    sessionFileName_.clear();
    return accepted;
}

void App::updateSendStatus(int state)
{
    if (commentEdit_ == nullptr || emailEdit_ == nullptr || contactCheck_ == nullptr)
        return;
    const bool send = state == Qt::Checked;
    commentEdit_->setEnabled(send);
    emailEdit_->setEnabled(send && contactCheck_->isChecked());
}

void App::updateEmailEdit(int state)
{
    if (emailEdit_ != nullptr)
        emailEdit_->setEnabled(state == Qt::Checked);
}

void App::showCrashDetails()
{
    QString text;
    SessionInfo info;
    if (SessionFile::read(sessionFileName_, info)) {
        text += QStringLiteral("CompileFlags, Version       : ") + info.version + QLatin1Char('\n');
        text += QStringLiteral("Session-Start               : ") +
                QDateTime::fromSecsSinceEpoch(info.start).toString(Qt::ISODate) + QLatin1Char('\n');
        text += QStringLiteral("Session-Duration            : ") + QString::number(info.duration) + QLatin1Char('\n');
        text += QStringLiteral("ExitCode                    : 2\n");
    }
    text += QStringLiteral("Minidump File, Size         : ") + QString::number(QFileInfo(dumpFileName_).size()) +
            QStringLiteral(" Bytes\n");

    QDialog dialog;
    dialog.setWindowTitle(QObject::tr("Details"));
    dialog.setMinimumSize(430, 160);
    dialog.setSizeGripEnabled(true);
    auto* layout = new QVBoxLayout(&dialog);
    auto* editor = new QPlainTextEdit(text, &dialog);
    editor->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    QFont font(QStringLiteral("Monospace"));
    font.setStyleHint(QFont::Monospace);
    editor->setFont(font);
    layout->addWidget(editor);
    auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setDefault(true);
    ok->setFocus();
    connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    layout->addWidget(ok, 0, Qt::AlignRight);
    placeDialog(dialog, 160);
    dialog.exec();
}

} // namespace ZTV
