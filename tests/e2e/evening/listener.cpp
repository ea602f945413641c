#include "listener.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTcpServer>
#include <QThread>
#include <QtEndian>
#include <csignal>
#include <sys/resource.h>

#include "support/files.h"
#include "support/sandbox.h"

namespace evening {
namespace {

constexpr int kDemoServices = 12;

QString home()
{
    return QString::fromStdString(test::homePath().string());
}

bool isDataRow(const QJsonObject& row)
{
    return row[QStringLiteral("audioClassification")].toString().isEmpty();
}

} // namespace

QJsonObject truth(const char* ensemble)
{
    const auto bytes = test::readFile(test::dataPath(std::string("ensembles/") + ensemble + ".json"));
    return QJsonDocument::fromJson(
               QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())))
        .object();
}

QJsonObject truthOf(const char* ensemble, const QString& label)
{
    for (const auto& service : truth(ensemble)[QStringLiteral("services")].toArray())
        if (service.toObject()[QStringLiteral("label")].toString() == label)
            return service.toObject();
    return {};
}

QStringList dynamicLabels(const QString& label)
{
    QStringList texts;
    for (const char* ensemble : {"5C", "11D"})
        for (const auto& component : truthOf(ensemble, label)[QStringLiteral("components")].toArray())
            for (const auto& text : component.toObject()[QStringLiteral("dynamic_labels")].toArray())
                texts << text.toObject()[QStringLiteral("text")].toString();
    return texts;
}

QString homeFile(const QString& name)
{
    return home() + QLatin1Char('/') + name;
}

QString settingsFile()
{
    return homeFile(QStringLiteral(".config/Quorvane PTX/Zentavio.conf"));
}

QString databaseFile()
{
    return homeFile(QStringLiteral(".ztv/DAB.default.ztv"));
}

QString scheduleFile()
{
    return homeFile(QStringLiteral(".ztv/Scheduler.ztv"));
}

QString recordingFolder()
{
    return homeFile(QStringLiteral("Music/Zentavio"));
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer watch;
    watch.start();
    while (watch.elapsed() < timeoutMs) {
        if (condition())
            return true;
        QThread::msleep(250);
    }
    return condition();
}

quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

Listener::Listener(quint16 port) : Listener(port, Options{}) {}

Listener::Listener(quint16 port, const Options& options) : port_(port)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Under the sanitizers: the crash handler keeps its alternate stack to the end, and the web engine, built
    // without them, keeps some memory and frees some objects with the wrong size.
    const QString suppressions = homeFile(QStringLiteral("lsan-evening.supp"));
    QFile file(suppressions);
    if (file.open(QIODevice::WriteOnly))
        file.write("leak:installCrashHandler\nleak:libQt6WebEngineCore\n");
    environment.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=") + suppressions);
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("new_delete_type_mismatch=0"));
    for (const QString& entry : options.environment)
        environment.insert(entry.section(QLatin1Char('='), 0, 0), entry.section(QLatin1Char('='), 1));
    process_.setProcessEnvironment(environment);
    process_.setProcessChannelMode(QProcess::MergedChannels);
    if (options.fileSizeLimit > 0) {
        const auto limit = static_cast<rlim_t>(options.fileSizeLimit);
        process_.setChildProcessModifier([limit] {
            // A write beyond the limit then fails with EFBIG, as on a full disk, instead of ending the program.
            std::signal(SIGXFSZ, SIG_IGN);
            const rlimit size{limit, limit};
            setrlimit(RLIMIT_FSIZE, &size);
        });
    }
    process_.start(QString::fromStdString(test::binPath("zentavio").string()),
                   {QStringLiteral("-hp"), QString::number(port), QStringLiteral("-l"), QStringLiteral("en")});
    process_.waitForStarted(5000);
}

Listener::~Listener()
{
    if (isRunning())
        kill();
}

Reply Listener::get(const QString& target) const
{
    return test::httpGet(port_, target);
}

QJsonObject Listener::ajax(const QString& query) const
{
    return QJsonDocument::fromJson(get(QStringLiteral("/ajax?") + query).body).object();
}

QJsonArray Listener::services() const
{
    return ajax(QStringLiteral("getServiceList"))[QStringLiteral("services")].toArray();
}

bool Listener::waitForServices(int timeoutMs)
{
    return waitFor([&] { return !isRunning() || services().size() == kDemoServices; }, timeoutMs) && isRunning();
}

bool Listener::isPlaying(int id) const
{
    const QJsonObject info = ajax(QStringLiteral("getServerInfo"));
    if (info[QStringLiteral("selectedSID")].toInt() != id)
        return false;
    for (const auto& channel : info[QStringLiteral("audioChannels")].toArray())
        if (channel.toObject()[QStringLiteral("SID")].toInt() == id)
            return channel.toObject()[QStringLiteral("playing")].toBool() &&
                   channel.toObject()[QStringLiteral("sampleRate")].toInt() > 0;
    return false;
}

bool Listener::play(int id, int timeoutMs)
{
    ajax(QStringLiteral("selectService=%1").arg(id));
    QJsonObject row;
    for (const auto& value : services()) {
        if (value.toObject()[QStringLiteral("ID")].toInt() == id)
            row = value.toObject();
        for (const auto& sub : value.toObject()[QStringLiteral("SUB")].toArray())
            if (sub.toObject()[QStringLiteral("ID")].toInt() == id)
                row = sub.toObject();
    }
    if (row.isEmpty())
        return false;
    if (!row[QStringLiteral("requestPath")].toString().isEmpty() || isDataRow(row))
        return waitFor(
            [&] { return ajax(QStringLiteral("getServerInfo"))[QStringLiteral("selectedSID")].toInt() == id; },
            timeoutMs);
    return waitFor([&] { return isPlaying(id); }, timeoutMs);
}

bool Listener::shutDown()
{
    ajax(QStringLiteral("shutDownApplication"));
    return process_.waitForFinished(30000) && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

bool Listener::endBySignal(int signal)
{
    ::kill(static_cast<pid_t>(process_.processId()), signal);
    return process_.waitForFinished(30000) && process_.exitStatus() == QProcess::NormalExit && process_.exitCode() == 0;
}

void Listener::kill()
{
    process_.kill();
    process_.waitForFinished(10000);
}

QByteArray Listener::output()
{
    output_ += process_.readAll();
    return output_;
}

QJsonObject rowOf(const QJsonArray& rows, const QString& label)
{
    for (const auto& value : rows)
        if (value.toObject()[QStringLiteral("label")].toString() == label)
            return value.toObject();
    return {};
}

QJsonObject dataOf(const QJsonObject& row)
{
    return row[QStringLiteral("SUB")].toArray().first().toObject();
}

ToolRun runTool(const QString& program, const QStringList& arguments, int timeoutMs)
{
    ToolRun run;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(5000))
        return run;
    process.waitForFinished(timeoutMs);
    run.output = process.readAll();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return run;
}

QString binTool(const QString& name)
{
    return QString::fromStdString(test::binPath(name.toStdString()).string());
}

QString ffprobe()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffprobe"));
}

QStringList recordings(const QString& folder, const QString& pattern)
{
    QStringList paths;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({pattern}, QDir::Files, QDir::Name))
        paths << dir.filePath(name);
    return paths;
}

::testing::AssertionResult wholeWave(const QString& path, bool killed, qint64* frames)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << path.toStdString() << " cannot be read";
    const QByteArray bytes = file.readAll();
    const auto u32 = [&](qsizetype at) { return qFromLittleEndian<quint32>(bytes.constData() + at); };
    const auto u16 = [&](qsizetype at) { return qFromLittleEndian<quint16>(bytes.constData() + at); };
    if (bytes.size() < 44 || !bytes.startsWith("RIFF") || bytes.mid(8, 8) != "WAVEfmt ")
        return ::testing::AssertionFailure() << path.toStdString() << " has no WAV header";
    const qsizetype fmtEnd = 20 + u32(16);
    const qsizetype dataAt = fmtEnd + 8;
    if (bytes.size() < dataAt || bytes.mid(fmtEnd, 4) != "data")
        return ::testing::AssertionFailure() << path.toStdString() << " has no data chunk after its format";
    const int blockAlign = u16(32);
    const qint64 counted = u32(fmtEnd + 4);
    const qint64 written = bytes.size() - dataAt;
    // The largest decoded frame: 2,048 samples of HE-AAC in six channels of 16 bits.
    const qint64 tail = killed ? 2048 * 6 * 2 : 0;
    if (blockAlign <= 0 || counted % blockAlign != 0 || counted == 0)
        return ::testing::AssertionFailure()
               << path.toStdString() << ": " << counted << " data bytes in blocks of " << blockAlign;
    if (counted > written || written - counted > tail || u32(4) != static_cast<quint32>(dataAt - 8 + counted))
        return ::testing::AssertionFailure() << path.toStdString() << ": the header counts " << counted
                                             << " data bytes (RIFF " << u32(4) << "), the file holds " << written;
    if (frames != nullptr)
        *frames = counted / blockAlign;
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult wholeRaw(const QString& path, int kbits, qint64* samples, int concealed)
{
    const qint64 frameBytes = kbits * 3; // 24 ms of the sub-channel
    const qint64 size = QFileInfo(path).size();
    const QString decoded = path + QStringLiteral(".decoded.wav");
    const ToolRun run = runTool(binTool(QStringLiteral("dabdec")), {QString::number(kbits), path, decoded});
    QFile::remove(decoded);
    const auto figure = [&](const char* name) {
        const QRegularExpression pattern(QStringLiteral("(\\d+) %1").arg(QLatin1String(name)));
        const auto match = pattern.match(QString::fromUtf8(run.output));
        return match.hasMatch() ? match.captured(1).toLongLong() : -1;
    };
    const qint64 frames = figure("frames");
    if (run.exitCode != 0 || size == 0 || size % frameBytes != 0 || frames != size / frameBytes ||
        figure("errors") != 0 || figure("concealed") > concealed || figure("samples") <= 0)
        return ::testing::AssertionFailure() << path.toStdString() << " (" << size << " bytes at " << kbits
                                             << " kbit/s): " << run.output.trimmed().toStdString();
    if (samples != nullptr)
        *samples = figure("samples");
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult wholeMp4(const QString& path, qint64* samples)
{
    const ToolRun run = runTool(binTool(QStringLiteral("mp4dump")), {path});
    const qint64 size = QFileInfo(path).size();
    qint64 count = 0;
    for (const QByteArray& line : run.output.split('\n')) {
        const QList<QByteArray> fields = line.split(',');
        if (fields.size() != 3)
            continue;
        if (fields[1].toLongLong() + fields[2].toLongLong() > size || fields[2].toLongLong() <= 0)
            return ::testing::AssertionFailure() << path.toStdString() << ": sample " << line.toStdString()
                                                 << " lies outside the " << size << " bytes";
        ++count;
    }
    if (run.exitCode != 0 || count == 0)
        return ::testing::AssertionFailure() << path.toStdString() << ": " << run.output.left(300).toStdString();
    if (samples != nullptr)
        *samples = count;
    return ::testing::AssertionSuccess();
}

qint64 probedPackets(const QString& path)
{
    if (ffprobe().isEmpty())
        return -1;
    const ToolRun run = runTool(
        ffprobe(), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-count_packets"),
                    QStringLiteral("-select_streams"), QStringLiteral("a:0"), QStringLiteral("-show_entries"),
                    QStringLiteral("stream=nb_read_packets"), QStringLiteral("-of"), QStringLiteral("csv=p=0"), path});
    bool ok = false;
    const qint64 packets = run.output.trimmed().toLongLong(&ok);
    return run.exitCode == 0 && ok ? packets : 0;
}

} // namespace evening
