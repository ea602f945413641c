// The sorted list, the service list of the pages, the audio information and the list export.
#include <QDir>
#include <QFile>
#include <QReadLocker>
#include <QSettings>
#include <QTextStream>
#include <QWriteLocker>
#include <algorithm>

#include "common/log/logger.h"
#include "services/audio/service_audio.h"
#include "services/service_manager.h"
#include "services/service_provider.h"

namespace ZTV {

namespace {

QString sortKey(const ServiceProvider* service, int sortType)
{
    switch (sortType) {
    case 1:
        return service->ensembleLabel().toLower();
    case 2:
        return service->typeText().toLower();
    case 3:
        return service->languageText().toLower();
    case 4:
        return service->countryText().toLower();
    default:
        return service->label().toLower();
    }
}

/// The CSV field, quoted when it holds the separator, a quote or a line break (RFC 4180, 2).
QString csvField(const QString& text)
{
    if (!text.contains(QLatin1Char(';')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

void sortServices(QVector<ServiceProvider*>& services, int sortType)
{
    // Keys are computed once: labels are read under the services' text locks.
    struct Entry {
        ServiceProvider* service;
        QString label;
        QString key;
    };
    QVector<Entry> entries;
    entries.reserve(services.size());
    for (ServiceProvider* service : std::as_const(services))
        entries.append({service, service->label().toLower(), sortKey(service, sortType)});
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.label < b.label; });
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    for (qsizetype i = 0; i < entries.size(); ++i)
        services[i] = entries[i].service;
}

void ServiceManager::sortServiceList()
{
    const QWriteLocker lock(&sortedListLock_);
    for (ServiceProvider* service : std::as_const(sortedList_))
        service->release();
    sortedList_.clear();
    sortedIdList_ = JsonValue(QStringLiteral("services"), JsonValue::Array);
    bool favourites = false;
    bool mapEmpty = true;
    QVector<bool> favourite;
    {
        const QReadLocker mapLock(&serviceMapLock_);
        for (const auto& top : std::as_const(serviceMap_)) {
            for (ServiceProvider* service : top) {
                mapEmpty = false;
                service->addRef();
                sortedList_.append(service);
                const bool isFavourite = service->isFavourite();
                favourite.append(isFavourite);
                favourites |= isFavourite;
            }
        }
    }
    hasFavourites_.store(favourites);
    if (!mapEmpty && sortFavouritesOnly_.load() && !favourites) {
        sortFavouritesOnly_.store(false);
        QSettings().setValue(QStringLiteral("sortFavouritesOnly"), false);
    }
    if (sortFavouritesOnly_.load()) {
        for (auto i = sortedList_.size() - 1; i >= 0; --i) {
            if (!favourite[i] && !sortedList_[i]->isRecording()) {
                sortedList_[i]->release();
                sortedList_.remove(i);
            }
        }
    }
    sortServices(sortedList_, sortType_.load());
    for (ServiceProvider* service : std::as_const(sortedList_)) {
        JsonValue entry(QString(), JsonValue::Object);
        entry.addValue(QStringLiteral("ID"), QString::number(service->serviceId()));
        sortedIdList_.add(entry);
    }
}

void ServiceManager::buildServiceList()
{
    if (!serviceListDirty_.load())
        return;
    const QWriteLocker lock(&serviceListLock_);
    if (!serviceListDirty_.exchange(false))
        return;
    sortServiceList();
    serviceListRows_.clear();
    {
        const QReadLocker sortedLock(&sortedListLock_);
        const QReadLocker mapLock(&serviceMapLock_);
        const quint32 selectedTop = static_cast<quint32>(selectedId()) & 0xFFFF0000u;
        const bool anySelected = selectedId() != kNoService;
        for (ServiceProvider* service : std::as_const(sortedList_)) {
            TemplateRecord row;
            row.append(TemplateVariable(
                QStringLiteral("selected"),
                boolText(anySelected && (static_cast<quint32>(service->serviceId()) & 0xFFFF0000u) == selectedTop)));
            row += service->templateVariables();
            row.append(TemplateVariable(QStringLiteral("SECONDARY"), service->secondaryTemplateVariables()));
            serviceListRows_.append(row);
        }
    }
    serviceListJson_ = TemplateVariable::listToJson(serviceListRows_);
}

JsonValue ServiceManager::serviceListJson() const
{
    const QReadLocker lock(&serviceListLock_);
    return serviceListJson_;
}

void ServiceManager::updateAudioInfo()
{
    if (!audioInfoDirty_.load())
        return;
    const QWriteLocker lock(&audioInfoLock_);
    if (!audioInfoDirty_.exchange(false))
        return;
    JsonValue channels(QStringLiteral("audioChannels"), JsonValue::Array);
    const QReadLocker mapLock(&serviceMapLock_);
    for (const auto& top : std::as_const(serviceMap_)) {
        for (ServiceProvider* service : top) {
            auto* audio = qobject_cast<ServiceAudio*>(service);
            if (!audio)
                continue;
            channels.add(audio->audioInfo());
            for (ServiceProvider* secondary : std::as_const(service->secondaries))
                if (auto* secondaryAudio = qobject_cast<ServiceAudio*>(secondary))
                    channels.add(secondaryAudio->audioInfo());
        }
    }
    audioInfoJson_ = channels;
}

void ServiceManager::setSortType(int type)
{
    if (type == sortType_.load())
        return;
    ZTV_LOG(LogNone, LogServiceManager, QStringLiteral("ServiceManager::setSortType() -> new sort type: %1").arg(type));
    sortType_.store(type);
    QSettings().setValue(QStringLiteral("sortType"), type);
    pagesDirty_.store(true);
    setDirty(true);
}

void ServiceManager::setSortFavouritesOnly(bool favouritesOnly)
{
    if (favouritesOnly == sortFavouritesOnly_.load() && (!favouritesOnly || hasFavourites_.load()))
        return;
    ZTV_LOG(LogNone, LogServiceManager,
            QStringLiteral("ServiceManager::setSortFavouritesOnly() -> ") +
                (favouritesOnly ? QStringLiteral("filtering for favourites") : QStringLiteral("showing all")));
    sortFavouritesOnly_.store(favouritesOnly);
    QSettings().setValue(QStringLiteral("sortFavouritesOnly"), favouritesOnly);
    setDirty(true);
}

void ServiceManager::prettyPrintServiceList()
{
    const QString folder = settings_ ? settings_->homePath() : QDir::homePath();
    QFile text(folder + QStringLiteral("/ztv.ServiceList.txt"));
    QFile csv(folder + QStringLiteral("/ztv.ServiceList.csv"));
    for (QFile* file : {&text, &csv}) {
        if (!file->open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            ZTV_LOG(LogError, LogServiceManager,
                    QStringLiteral("ServiceManager::prettyPrintServiceList() -> error: could not open file for writing "
                                   "'%1'")
                        .arg(file->fileName()));
            return;
        }
    }
    QTextStream textOut(&text);
    QTextStream csvOut(&csv);
    textOut.setEncoding(QStringConverter::System);
    csvOut.setEncoding(QStringConverter::System);
    const QString crlf = QStringLiteral("\r\n");
    csvOut << "Ensemble;Service label;Mode;Bitrate (kBit/s);EnsembleID;ServiceID" << crlf;
    const QReadLocker lock(&serviceMapLock_);
    for (const auto& top : std::as_const(serviceMap_)) {
        bool first = true;
        for (ServiceProvider* service : top) {
            auto* audio = qobject_cast<ServiceAudio*>(service);
            if (!audio)
                continue;
            const QString eid = QString::number(static_cast<uint>(service->ensembleIdentifier()), 16);
            const QString sid = QString::number(static_cast<uint>(service->serviceIdentifier()), 16);
            if (first)
                textOut << "Ensemble: " << service->ensembleLabel() << " (0x" << eid << ")" << crlf;
            first = false;
            const QString mode =
                audio->codecDescription().isEmpty() ? audio->audioClassification() : audio->codecDescription();
            const QString bitrate = QString::number(audio->currentBitrate() / 1000.0, 'f', 1);
            textOut << "  " << service->label().rightJustified(16) << " (0x" << sid << ")"
                    << "  " << mode.leftJustified(12) << "  " << bitrate.rightJustified(5) << " kBit/s" << crlf;
            csvOut
                << QStringList{csvField(service->ensembleLabel()), csvField(service->label()), csvField(mode), bitrate,
                               QStringLiteral("0x") + eid,         QStringLiteral("0x") + sid}
                       .join(QLatin1Char(';'))
                << crlf;
        }
        textOut << crlf;
    }
    ZTV_LOG(LogDetail, LogServiceManager, QStringLiteral("ServiceManager::prettyPrintServiceList()"));
}

} // namespace ZTV
