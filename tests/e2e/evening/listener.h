#pragma once

// The real program on the demo ensembles in the test's home, driven the way the pages drive it, and the
// checks on what it leaves on disk.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>
#include <gtest/gtest.h>

#include "support/http_get.h"

namespace evening {

/// The ground truth of a demo ensemble ("5C" or "11D"), and of one of its services by label.
QJsonObject truth(const char* ensemble);
QJsonObject truthOf(const char* ensemble, const QString& label);
/// The dynamic label texts that the broadcast sends for the service.
QStringList dynamicLabels(const QString& label);

/// A file of the test's home, such as ".ztv/DAB.default.ztv".
QString homeFile(const QString& name);
/// The settings file, the ensemble database and the schedule.
QString settingsFile();
QString databaseFile();
QString scheduleFile();
/// Where recordings go unless the settings name another folder.
QString recordingFolder();

/// Polls every 250 ms until the condition holds or the time is up; the last answer.
bool waitFor(const std::function<bool()>& condition, int timeoutMs);

using Reply = test::HttpReply;

/// One run of the program on its own port.
class Listener {
public:
    struct Options {
        /// Extra environment entries.
        QStringList environment;
        /// A limit on the size of every file the program writes (the disk fills up there); 0: none.
        qint64 fileSizeLimit = 0;
    };

    explicit Listener(quint16 port);
    Listener(quint16 port, const Options& options);
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    Reply get(const QString& target) const;
    QJsonObject ajax(const QString& query) const;
    QJsonArray services() const;
    /// Waits until the list holds every service of both demo ensembles.
    bool waitForServices(int timeoutMs);
    /// Selects the service and waits until it plays (audio) or is the selected one (data).
    bool play(int id, int timeoutMs = 20000);
    /// Selected, playing, and its first frame decoded.
    bool isPlaying(int id) const;

    /// The ordinary way out, as the pages' quit button: true when it ended with 0.
    bool shutDown();
    void kill();
    /// Sends the signal and waits: true when the program then ended with 0.
    bool endBySignal(int signal);
    bool isRunning() const { return process_.state() != QProcess::NotRunning; }
    qint64 pid() const { return process_.processId(); }
    QByteArray output();

private:
    quint16 port_;
    QProcess process_;
    QByteArray output_;
};

/// A free port on the loopback interface.
quint16 freePort();

/// The row of the list with that label (top-level services and their secondary and data services).
QJsonObject rowOf(const QJsonArray& rows, const QString& label);
/// The data service of a row (its first entry under "SUB").
QJsonObject dataOf(const QJsonObject& row);

/// What a tool printed and its exit code; -1 when it could not be started.
struct ToolRun {
    int exitCode = -1;
    QByteArray output;
};
ToolRun runTool(const QString& program, const QStringList& arguments, int timeoutMs = 60000);
/// A program of the build's bin folder.
QString binTool(const QString& name);
/// ffprobe from the PATH, or empty.
QString ffprobe();

/// Recordings of the folder, newest last.
QStringList recordings(const QString& folder, const QString& pattern);

/// A WAV file whose header sizes hold whole sample frames and match the bytes written; `frames` gets the
/// count. A program killed between writing a frame and patching the header leaves less than one decoded
/// frame after the data the header counts: `killed` allows that much.
::testing::AssertionResult wholeWave(const QString& path, bool killed = false, qint64* frames = nullptr);
/// A raw recording that the decoder takes to its end: every logical frame is there and decodes, the first
/// one or two excepted (a recording starts anywhere in a superframe, and Layer II's first scale-factor
/// check needs a frame before it); `samples` gets the decoded sample frames. A gap in the reception costs
/// the units around it: `concealed` is the number of units allowed to be concealed.
::testing::AssertionResult wholeRaw(const QString& path, int kbits, qint64* samples = nullptr, int concealed = 2);
/// An MP4 recording whose samples all lie inside the file, as the ISO media dump lists them.
::testing::AssertionResult wholeMp4(const QString& path, qint64* samples = nullptr);
/// When ffprobe is there: the number of packets it counts in the file's first stream (-1 without ffprobe).
qint64 probedPackets(const QString& path);

} // namespace evening
