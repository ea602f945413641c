#include "receiver_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <sstream>

#include "common/storage/dab_ensemble_cache.h"
#include "receiver/channel_grid.h"
#include "support/files.h"
#include "support/sandbox.h"

namespace test {

namespace fs = std::filesystem;

namespace {

/// The receiver loads the stick library from the program folder.
void provideStickLibrary()
{
    const fs::path link = fs::path(QCoreApplication::applicationDirPath().toStdString()) / "libRTKDAB.so";
    std::error_code error;
    if (!fs::exists(link))
        fs::create_symlink(binPath("libRTKDAB.so"), link, error);
    ::setenv("ZTV_ENSEMBLES", binPath("ensembles").c_str(), 1);
    ::unsetenv("ZTV_STICK_MODEL");
}

} // namespace

ReceiverRun::ReceiverRun()
{
    provideStickLibrary();
    settings_ = std::make_unique<ZTV::Settings>();
    receiver_ = ZTV::Receiver::instance();
    receiver_->setQuestionHandler([this](ZTV::ReceiverQuestion question) {
        questions.append(question);
        ZTV::ReceiverAnswer answer;
        answer.accepted = question == ZTV::ReceiverQuestion::ScanNeeded && acceptScan;
        answer.includeLBand = includeLBand;
        return answer;
    });
}

ReceiverRun::~ReceiverRun()
{
    ZTV::Receiver::destroyInstance();
    // The receiver may have told the application to quit. Outside the application's loop that request
    // stays behind and would end every later modal loop at once; the application's loop clears it.
    QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
}

bool ReceiverRun::drive(const std::function<bool()>& done, int limitMs, const std::function<bool()>& fastForward)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
    while (std::chrono::steady_clock::now() < end) {
        receiver_->stepUSB();
        QCoreApplication::processEvents();
        if (done())
            return true;
        if (fastForward && fastForward())
            ZTV::advanceDabClock(200);
        QThread::msleep(10);
    }
    return done();
}

void ReceiverRun::driveFor(int ms)
{
    drive([] { return false; }, ms);
}

void seedDatabase(int key)
{
    ZTV::initChannelGrids();
    const QString folder = QDir::homePath() + QStringLiteral("/.ztv/");
    QDir().mkpath(folder);
    auto* ensemble = new ZTV::Ensemble(ZTV::channelGridIndex(key));
    ensemble->frequency = ZTV::channelAt(key).frequency;
    ensemble->assignChannel();
    QMap<int, ZTV::Ensemble*> ensembles{{key, ensemble}};
    {
        ZTV::DABEnsembleCacheT<ZTV::Ensemble, ZTV::ServiceKey> cache(folder, QStringLiteral("DAB.default.ztv"));
        cache.write(QStringLiteral("default"), {}, ensembles);
    }
    qDeleteAll(ensembles);
    QSettings().setValue(QStringLiteral("DAB/lastEnsemble"), key);
}

std::string describe(const QVector<ZTV::Ensemble>& ensembles)
{
    std::ostringstream out;
    const auto component = [&](const ZTV::ServiceComponent& c, const char* kind) {
        out << "  " << kind << " subch " << c.subChId << " rate " << c.bitrate
            << (c.packetMode ? " packet " : " stream ") << (c.packetMode ? c.packetAddress : 0)
            << (c.audio.present ? (c.audio.dabPlus ? " dab+" : " layer2") : "") << " label '" << c.label.toStdString()
            << "'";
        for (const ZTV::UserApplication& application : c.userApplications)
            out << " app " << application.type << "@" << application.packetAddress;
        out << "\n";
    };
    for (const ZTV::Ensemble& ensemble : ensembles) {
        out << "ensemble " << ensemble.channelIndex << " " << std::hex << ensemble.ensembleId << std::dec << " '"
            << ensemble.label.toStdString() << "'\n";
        for (const ZTV::EnsembleService& service : ensemble.services) {
            out << " service " << std::hex << static_cast<unsigned>(service.serviceId) << std::dec << " '"
                << service.label.toStdString() << "' '" << service.shortLabel.toStdString() << "'"
                << (service.available ? "" : " unavailable") << "\n";
            component(service.primary, "primary");
            for (const ZTV::ServiceComponent& secondary : service.components)
                component(secondary, "secondary");
        }
    }
    return out.str();
}

} // namespace test
