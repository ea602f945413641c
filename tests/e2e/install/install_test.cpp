// `cmake --install` gives a program that runs on its own: the link in bin/ starts it, it finds the stick
// library and the demo ensembles beside itself, and the desktop entry names it and its icon.
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QThread>
#include <gmock/gmock.h>

#include "support/files.h"
#include "support/http_get.h"
#include "support/ports.h"
#include "support/sandbox.h"

namespace {

using test::freePort;

QByteArray get(quint16 port, const QByteArray& target)
{
    return test::httpGet(port, QString::fromLatin1(target)).body;
}

class InstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        prefix_ = QString::fromStdString((test::homePath() / "prefix").string());
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(ZTV_CMAKE_COMMAND),
                      {QStringLiteral("--install"),
                       QString::fromStdString(test::binPath("zentavio").parent_path().parent_path().string()),
                       QStringLiteral("--prefix"), prefix_});
        ASSERT_TRUE(install.waitForFinished(60000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAll().toStdString();
    }

    QString prefix_;
};

TEST_F(InstallTest, LaysOutTheProgramItsLibraryEnsemblesAndDesktopEntry)
{
    const QFileInfo link(prefix_ + QStringLiteral("/bin/zentavio"));
    ASSERT_TRUE(link.isSymLink());
    const QString folder = QFileInfo(link.canonicalFilePath()).absolutePath();
    for (const char* file :
         {"zentavio", "libRTKDAB.so", "ensembles/5C.eti", "ensembles/11D.eti", "WLDtimeline/Wld_PTX_Timeline.html"})
        EXPECT_TRUE(QFileInfo::exists(folder + QLatin1Char('/') + QLatin1String(file))) << file;
    EXPECT_EQ(QFileInfo(folder + QStringLiteral("/ensembles/5C.eti")).size(),
              QFileInfo(QString::fromStdString(test::binPath("ensembles/5C.eti").string())).size());

    QSettings entry(prefix_ + QStringLiteral("/share/applications/zentavio.desktop"), QSettings::IniFormat);
    entry.beginGroup(QStringLiteral("Desktop Entry"));
    EXPECT_EQ(entry.value(QStringLiteral("Exec")).toString(), QStringLiteral("zentavio"));
    const QString icon = entry.value(QStringLiteral("Icon")).toString();
    EXPECT_TRUE(QFileInfo::exists(prefix_ + QStringLiteral("/share/icons/hicolor/scalable/apps/") + icon +
                                  QStringLiteral(".svg")));
}

TEST_F(InstallTest, TheInstalledProgramScansTheDemoEnsemblesAndPlays)
{
    const quint16 port = freePort();
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "ZTV_ENSEMBLES"})
        environment.remove(QLatin1String(name));
    program.setProcessEnvironment(environment);
    const QString output = QString::fromStdString((test::homePath() / "output.txt").string());
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.setStandardOutputFile(output);
    program.setWorkingDirectory(QString::fromStdString(test::homePath().string()));
    program.start(prefix_ + QStringLiteral("/bin/zentavio"),
                  {QStringLiteral("-hp"), QString::number(port), QStringLiteral("-l"), QStringLiteral("en")});
    ASSERT_TRUE(program.waitForStarted(5000));

    QJsonArray services;
    QElapsedTimer watch;
    watch.start();
    while (services.size() < 12 && watch.elapsed() < 150000 && program.state() == QProcess::Running) {
        QThread::msleep(500);
        services =
            QJsonDocument::fromJson(get(port, "/ajax?getServiceList")).object()[QStringLiteral("services")].toArray();
    }
    QFile log(output);
    log.open(QIODevice::ReadOnly);
    ASSERT_EQ(services.size(), 12) << log.readAll().toStdString();

    const int id = services.first().toObject()[QStringLiteral("ID")].toInt();
    get(port, "/ajax?selectService=" + QByteArray::number(id));
    const QJsonObject info = QJsonDocument::fromJson(get(port, "/ajax?getServerInfo")).object();
    EXPECT_EQ(info[QStringLiteral("selectedSID")].toInt(), id);

    get(port, "/ajax?shutDownApplication");
    EXPECT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitCode(), 0);
}

} // namespace

namespace {

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(120000) || process.exitCode() != 0)
        return {};
    return process.readAll();
}

TEST(PackageTest, TheDebianPackageHoldsTheProgramAndNamesItsLibraries)
{
    const QString build = QString::fromStdString(test::binPath("zentavio").parent_path().parent_path().string());
    const QString out = QString::fromStdString((test::homePath() / "package").string());
    ASSERT_FALSE(
        run(QStringLiteral(ZTV_CPACK_COMMAND),
            {QStringLiteral("--config"), build + QStringLiteral("/CPackConfig.cmake"), QStringLiteral("-B"), out})
            .isEmpty());
    const QStringList packages = QDir(out).entryList({QStringLiteral("zentavio_*.deb")}, QDir::Files);
    ASSERT_EQ(packages.size(), 1);
    const QString package = out + QLatin1Char('/') + packages.first();

    const QByteArray control = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--field"), package});
    EXPECT_THAT(control.toStdString(), ::testing::HasSubstr("Package: zentavio"));
    for (const char* dependency : {"libqt6webenginewidgets6", "libasound2", "zlib1g"})
        EXPECT_THAT(control.toStdString(), ::testing::HasSubstr(dependency));

    const QByteArray files = run(QStringLiteral("dpkg-deb"), {QStringLiteral("--contents"), package});
    for (const char* file : {"./usr/bin/zentavio ->", "/zentavio/libRTKDAB.so", "/zentavio/ensembles/5C.eti",
                             "./usr/share/applications/zentavio.desktop"})
        EXPECT_THAT(files.toStdString(), ::testing::HasSubstr(file));
}

} // namespace
