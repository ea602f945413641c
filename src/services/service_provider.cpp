#include "services/service_provider.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutexLocker>
#include <QSettings>
#include <QThread>

#include "common/log/logger.h"
#include "common/settings/settings.h"
#include "services/service_manager.h"

namespace ZTV {

namespace {

QMutex& instanceCounterMutex()
{
    static QMutex mutex;
    return mutex;
}
int gInstanceCounter = 0; // guarded by instanceCounterMutex()

QString translateDab(const QString& text)
{
    return QCoreApplication::translate("DAB", text.toUtf8().constData()).trimmed();
}

void logBase(LogLevel level, const QString& text, const char* file = __builtin_FILE(), int line = __builtin_LINE())
{
    logAt(file, line, level, LogServiceBase, text);
}

QString favouriteKey(int ensembleId, int serviceId)
{
    return QStringLiteral("Services/service-%1-%2").arg(ensembleId).arg(serviceId);
}

/// The favourite flags of the settings store, read once per key: the service list asks for every row.
class FavouriteCache {
public:
    bool value(const QString& key)
    {
        const QMutexLocker lock(&mutex_);
        const auto found = values_.constFind(key);
        if (found != values_.constEnd())
            return *found;
        const bool stored = QSettings().value(key, false).toBool();
        values_.insert(key, stored);
        return stored;
    }
    void store(const QString& key, bool favourite)
    {
        const QMutexLocker lock(&mutex_);
        QSettings().setValue(key, favourite);
        values_.insert(key, favourite);
    }

private:
    QMutex mutex_;
    QHash<QString, bool> values_; // guarded by mutex_
};

FavouriteCache& favourites()
{
    static FavouriteCache cache;
    return cache;
}

} // namespace

ServiceProvider::ServiceProvider(bool isData) : settings_(Settings::global()), isData_(isData) {}

ServiceProvider::~ServiceProvider() = default;

void ServiceProvider::destroy()
{
    // A service's timers belong to its thread. The last reference may go in a connection's thread or the
    // stick's: deleted there, the timers would stay registered in the service's thread and fire on the freed
    // object. The service is deleted in its own thread instead, unless the application is ending.
    if (thread() != QThread::currentThread() && QCoreApplication::instance() != nullptr &&
        !QCoreApplication::closingDown()) {
        deleteLater();
        return;
    }
    delete this;
}

void ServiceProvider::init(const ServiceInfo& info)
{
    {
        const QMutexLocker lock(&instanceCounterMutex());
        instanceNumber_ = gInstanceCounter++;
    }
    kind_ = info.kind;
    serviceId_.store(info.serviceId);
    ensembleIdentifier_.store(info.ensembleId);
    serviceIdentifier_.store(info.serviceIdentifier);
    ecc_.store(info.countryId);
    streamId_.store(info.streamId);
    shortId_ = info.shortId;
    packetId_ = info.packetId;
    packetMode_ = info.packetMode;
    packetFec_.store(info.packetFec);
    applicationId_ = info.applicationType;
    applicationType_.store(info.xpadApplicationType);
    {
        const QMutexLocker lock(&textMutex_);
        label_ = info.label.trimmed();
        ensembleLabel_ = info.ensembleLabel.trimmed();
        ensembleShortName_ = info.ensembleShortName.trimmed();
        name_ = info.name.trimmed();
        shortName_ = info.shortName.trimmed();
        language_ = info.language.trimmed();
        country_ = info.country.trimmed();
        type_ = info.programmeType.trimmed();
    }
    updateDisplayId();
    retranslate();
    setRequestPath(QStringLiteral("/%1-%2/").arg(shortName()).arg(instanceNumber_));
    logBase(LogNone, QStringLiteral("ServiceProvider::init()[%1] (serviceId: %2, streamId: %3, shortId: %4, packetId: "
                                    "%5, label: %6, ensemble: %7)")
                         .arg(instanceNumber_)
                         .arg(serviceIdentifier())
                         .arg(streamId())
                         .arg(shortId_)
                         .arg(packetId_)
                         .arg(label(), ensembleLabel()));
}

int ServiceProvider::streamPacketAddress() const
{
    // X-PAD children carry 65535: the receiver gives them no stream of their own, as their data groups come
    // from the audio service's programme-associated data; -1 would hand them the raw audio.
    return packetId_;
}

void ServiceProvider::newPacket(const unsigned char* data, const int& length)
{
    if (isStopped())
        return;
    if (data == nullptr || length <= 0) {
        logBase(LogWarning, QStringLiteral("ServiceProvider::newPacket() -> warning: data or length invalid (data: %1, "
                                           "dataLength: %2)")
                                .arg(reinterpret_cast<quintptr>(data))
                                .arg(length));
        return;
    }
    dataReceived_.store(true);
    setReceiving();
    handlePacket(data, length);
}

bool ServiceProvider::handlePacket(const unsigned char*, const int&)
{
    return false;
}

void ServiceProvider::setReceiving()
{
    if (!receiving_.exchange(true))
        if (ServiceManager* manager = ServiceManager::global())
            manager->setDirty(false);
}

void ServiceProvider::receiveCheckTimeout()
{
    if (!dataReceived_.load()) {
        receiving_.store(false);
        if (ServiceManager* manager = ServiceManager::global())
            manager->setDirty(false);
    }
}

QString ServiceProvider::idText(const QString& labelTag) const
{
    const QString eid = QString::number(static_cast<uint>(ensembleIdentifier()), 16);
    return QStringLiteral("%1[%2], id[%3:%4]").arg(labelTag, label(), eid, eid);
}

bool ServiceProvider::setText(QString& field, const QString& value, const QString& logText, const QString& labelTag)
{
    const QString trimmed = value.trimmed();
    {
        const QMutexLocker lock(&textMutex_);
        if (field == trimmed)
            return false;
        field = trimmed;
    }
    if (!logText.isEmpty())
        logBase(LogNone, logText.arg(trimmed) + QStringLiteral(" (") + idText(labelTag) + QStringLiteral(")"));
    return true;
}

QString ServiceProvider::text(const QString& field) const
{
    const QMutexLocker lock(&textMutex_);
    return field;
}

bool ServiceProvider::setStreamId(const int& streamId)
{
    if (streamId_.exchange(streamId) == streamId)
        return false;
    logBase(LogDetail,
            QStringLiteral("ServiceProvider::setStreamId() -> new stream ID: '%1' (%2)").arg(streamId).arg(idText()));
    return true;
}

bool ServiceProvider::setServiceId(const int& id)
{
    if (serviceId_.exchange(id) == id)
        return false;
    logBase(LogNone,
            QStringLiteral("ServiceProvider::setServiceId() -> new service ID: '%1' (%2)").arg(id).arg(idText()));
    return true;
}

bool ServiceProvider::setServiceApplicationType(const int& type)
{
    if (applicationType_.exchange(type) == type)
        return false;
    logBase(LogNone, QStringLiteral("ServiceProvider::setServiceApplicationType() -> new service application type: "
                                    "'%1' (%2)")
                         .arg(type)
                         .arg(idText()));
    return true;
}

bool ServiceProvider::setEnsembleIdentifier(const int& id)
{
    if (ensembleIdentifier_.exchange(id) == id)
        return false;
    logBase(LogNone, QStringLiteral("ServiceProvider::setEnsembleIdentifier() -> new service ensembleIdentifier: '%1' "
                                    "(%2)")
                         .arg(id)
                         .arg(idText()));
    return true;
}

bool ServiceProvider::setServiceIdentifier(const int& id)
{
    if (serviceIdentifier_.exchange(id) == id)
        return false;
    updateDisplayId();
    logBase(LogNone, QStringLiteral("ServiceProvider::setServiceIdentifier() -> new service identifier: '%1' (%2)")
                         .arg(id)
                         .arg(idText()));
    return true;
}

bool ServiceProvider::setServiceECC(const unsigned short& ecc)
{
    if (ecc_.exchange(ecc) == ecc)
        return false;
    updateDisplayId();
    logBase(LogNone,
            QStringLiteral("ServiceProvider::setServiceECC() -> new service ECC: '%1' (%2)").arg(ecc).arg(idText()));
    return true;
}

bool ServiceProvider::setServiceLogo(const QString& logo)
{
    return setText(logo_, logo, QStringLiteral("ServiceProvider::setServiceLogo() -> new service logo name: '%1'"),
                   QStringLiteral("logo"));
}

bool ServiceProvider::setServiceLabel(const QString& label)
{
    return setText(label_, label, QStringLiteral("ServiceProvider::setServiceLabel() -> new service label: '%1'"));
}

bool ServiceProvider::setServiceLabelShort(const QString& label)
{
    return setText(labelShort_, label,
                   QStringLiteral("ServiceProvider::setServiceLabelShort() -> new service label short: '%1'"));
}

bool ServiceProvider::setServiceEnsembleLabel(const QString& label)
{
    return setText(ensembleLabel_, label,
                   QStringLiteral("ServiceProvider::setServiceEnsembleLabel() -> new ensemble label: '%1'"));
}

bool ServiceProvider::setServiceEnsembleShortName(const QString& name)
{
    return setText(ensembleShortName_, name,
                   QStringLiteral("ServiceProvider::setServiceEnsembleLabel() -> new ensemble shortname: '%1'"));
}

bool ServiceProvider::setServiceLanguage(const QString& language)
{
    const bool a = setText(language_, language,
                           QStringLiteral("ServiceProvider::setServiceLanguage() -> new service language: '%1'"));
    const QMutexLocker lock(&textMutex_);
    const QString translated = translateDab(language_);
    const bool b = translated != languageText_;
    languageText_ = translated;
    return a || b;
}

bool ServiceProvider::setServiceCountry(const QString& country)
{
    const bool a = setText(country_, country, QString());
    QString name, translated;
    bool b = false;
    {
        const QMutexLocker lock(&textMutex_);
        name = country_;
        translated = translateDab(country_);
        b = translated != countryText_;
        countryText_ = translated;
    }
    if (a)
        logBase(LogNone, QStringLiteral("ServiceProvider::setServiceCountry() -> new service country: '%1|%2' (%3)")
                             .arg(name, translated, idText()));
    return a || b;
}

bool ServiceProvider::setServiceType(const QString& type)
{
    const bool a = setText(type_, type, QStringLiteral("ServiceProvider::setServiceType() -> new service type: '%1'"));
    const QMutexLocker lock(&textMutex_);
    const QString translated = translateDab(type_);
    const bool b = translated != typeText_;
    typeText_ = translated;
    return a || b;
}

bool ServiceProvider::setPlayRequested(const bool& play)
{
    return playRequested_.exchange(play) != play;
}

void ServiceProvider::setAvailable(const bool& available)
{
    available_.store(available);
    if (available)
        return;
    for (ServiceProvider* child : std::as_const(children))
        child->setAvailable(false);
    for (ServiceProvider* secondary : std::as_const(secondaries))
        secondary->setAvailable(false);
}

void ServiceProvider::setAudioClassification(const QString& text)
{
    const QMutexLocker lock(&textMutex_);
    audioClassification_ = text;
}

void ServiceProvider::setAudioStreamPath(const QString& path)
{
    const QMutexLocker lock(&textMutex_);
    audioStreamPath_ = path;
}

void ServiceProvider::setParentPath(const QString& path)
{
    const QMutexLocker lock(&textMutex_);
    parentPath_ = path;
}

int ServiceProvider::componentIdentifier() const
{
    return kind_ == kKindDab ? shortId_ : -1;
}

QString ServiceProvider::label() const
{
    return text(label_);
}
QString ServiceProvider::labelShort() const
{
    return text(labelShort_);
}
QString ServiceProvider::ensembleLabel() const
{
    return text(ensembleLabel_);
}
QString ServiceProvider::shortName() const
{
    return text(shortName_);
}
QString ServiceProvider::name() const
{
    return text(name_);
}
QString ServiceProvider::displayId() const
{
    return text(displayId_);
}
QString ServiceProvider::logo() const
{
    return text(logo_);
}
QString ServiceProvider::languageText() const
{
    return text(languageText_);
}
QString ServiceProvider::countryText() const
{
    return text(countryText_);
}
QString ServiceProvider::typeText() const
{
    return text(typeText_);
}
QString ServiceProvider::audioClassification() const
{
    return text(audioClassification_);
}
QString ServiceProvider::parentPath() const
{
    return text(parentPath_);
}

void ServiceProvider::updateDisplayId()
{
    const unsigned short ecc = ecc_.load();
    QString id = ecc == 0xFFFF ? QString() : QString::number(ecc, 16) + QLatin1Char('.');
    id += QString::number(static_cast<quint32>(serviceIdentifier()), 16);
    const QMutexLocker lock(&textMutex_);
    displayId_ = id;
}

void ServiceProvider::newTextMessage(const QString& text)
{
    if (isStopped())
        return;
    {
        const QMutexLocker lock(&mutex_);
        if (text == textMessage_)
            return;
        textMessage_ = text;
        logBase(LogNone, QStringLiteral("ServiceProvider::newTextMessage() -> new textmessage: '%1'").arg(text));
        increaseRefreshCycle();
    }
    emit newTextMessage();
}

void ServiceProvider::newTextMessageUtf8(const char* data, const int& length)
{
    newTextMessage(data != nullptr && length > 0 ? QString::fromUtf8(data, length) : QString());
}

void ServiceProvider::removeTextMessage()
{
    if (isStopped())
        return;
    const QMutexLocker lock(&mutex_);
    if (textMessage_.isEmpty())
        return;
    logBase(LogNone, QStringLiteral("ServiceProvider::removeTextMessage() -> cleared textmessage"));
    textMessage_.clear();
    increaseRefreshCycle();
}

QString ServiceProvider::textMessage() const
{
    const QMutexLocker lock(&mutex_);
    return textMessage_;
}

bool ServiceProvider::isFavourite() const
{
    if (ensembleIdentifier() == -1 || serviceIdentifier() == -1)
        return false;
    return favourites().value(favouriteKey(ensembleIdentifier(), serviceIdentifier()));
}

bool ServiceProvider::setServiceIsFavourite(const bool& favourite)
{
    if (ensembleIdentifier() == -1 || serviceIdentifier() == -1 || isFavourite() == favourite)
        return false;
    const QString eid = QString::number(static_cast<uint>(ensembleIdentifier()), 16);
    logBase(LogNone, QStringLiteral("ServiceProvider::setServiceIsFavourite() -> service is now %1a favourite "
                                    "(label[%2], id[%3:%4])")
                         .arg(favourite ? QString() : QStringLiteral("not "), label(), eid, eid));
    favourites().store(favouriteKey(ensembleIdentifier(), serviceIdentifier()), favourite);
    return true;
}

void ServiceProvider::retranslate()
{
    {
        const QMutexLocker lock(&textMutex_);
        languageText_ = translateDab(language_);
        countryText_ = translateDab(country_);
        typeText_ = translateDab(type_);
    }
    markDirty();
    for (ServiceProvider* child : std::as_const(children))
        child->retranslate();
    for (ServiceProvider* secondary : std::as_const(secondaries))
        secondary->retranslate();
}

void ServiceProvider::markDirtyRecursive()
{
    markDirty();
    for (ServiceProvider* child : std::as_const(children))
        child->markDirtyRecursive();
    for (ServiceProvider* secondary : std::as_const(secondaries))
        secondary->markDirtyRecursive();
}

ServiceProvider* ServiceProvider::findSubService(const int& secondary, const int& data)
{
    if (isStopped() || secondary < 0)
        return nullptr;
    ServiceProvider* start = this;
    if (secondary > 0) {
        if (secondary > secondaries.size())
            return nullptr;
        start = secondaries[secondary - 1];
    }
    if (data >= 1 && data <= start->children.size())
        return start->children[data - 1];
    return start;
}

ServiceProvider* ServiceProvider::findByRequestPath(const QString& path)
{
    if (isStopped())
        return nullptr;
    if (path.startsWith(requestPath()))
        return this;
    for (ServiceProvider* child : std::as_const(children))
        if (ServiceProvider* found = child->findByRequestPath(path))
            return found;
    for (ServiceProvider* secondary : std::as_const(secondaries))
        if (ServiceProvider* found = secondary->findByRequestPath(path))
            return found;
    return nullptr;
}

ServiceProvider* ServiceProvider::findByStreamId(const unsigned char& streamId, const bool& isAudio)
{
    if (isStopped())
        return nullptr;
    if (this->streamId() == streamId && isData_ != isAudio)
        return this;
    for (ServiceProvider* child : std::as_const(children))
        if (ServiceProvider* found = child->findByStreamId(streamId, isAudio))
            return found;
    for (ServiceProvider* secondary : std::as_const(secondaries))
        if (ServiceProvider* found = secondary->findByStreamId(streamId, isAudio))
            return found;
    return nullptr;
}

TemplateList ServiceProvider::secondaryTemplateVariables() const
{
    TemplateList rows;
    for (const ServiceProvider* secondary : secondaries)
        rows.append(secondary->templateVariables());
    return rows;
}

TemplateRecord ServiceProvider::templateVariables() const
{
    const auto id = static_cast<quint32>(serviceId());
    const ServiceIdParts parts = splitServiceId(serviceId());
    QString streamPath, classification, logoText, labelText, ensemble, ensembleShort, nameText, shortNameText, language,
        country, type;
    {
        const QMutexLocker lock(&textMutex_);
        streamPath = audioStreamPath_;
        classification = audioClassification_;
        logoText = logo_;
        labelText = label_;
        ensemble = ensembleLabel_;
        ensembleShort = ensembleShortName_;
        nameText = name_;
        shortNameText = shortName_;
        language = languageText_;
        country = countryText_;
        type = typeText_;
    }
    using TV = TemplateVariable;
    TemplateRecord record{
        TV(QStringLiteral("HTTP_REFRESH_CYCLE"), QString::number(httpRefreshCycle())),
        TV(QStringLiteral("requestPath"), requestPath()),
        TV(QStringLiteral("ID"), QString::number(serviceId())),
        TV(QStringLiteral("ID_"), QString::number(id & 0xFFFF0000u)),
        TV(QStringLiteral("ID__"), QString::number(id & 0xFFFFFF00u)),
        TV(QStringLiteral("IDE"), QString::number(parts.ensembleKey)),
        TV(QStringLiteral("IDS"), QString::number(parts.index)),
        TV(QStringLiteral("IDC"), QString::number(parts.secondary)),
        TV(QStringLiteral("hasTextMessages"), boolText(hasTextMessages_.load())),
        TV::outsideText(QStringLiteral("textMessage"), textMessage()),
        TV(QStringLiteral("audioStreamPath"), streamPath),
        TV(QStringLiteral("showRequest"), boolText(playRequested())),
        TV(QStringLiteral("isFavourite"), boolText(isFavourite())),
        TV(QStringLiteral("isAudio"), boolText(!isData_)),
        TV(QStringLiteral("isData"), boolText(isData_)),
        TV(QStringLiteral("isFixed"), boolText(isFixed())),
        TV(QStringLiteral("isAvailable"), boolText(isReceiving())),
        TV(QStringLiteral("isPacketMode"), boolText(packetMode_)),
        TV(QStringLiteral("hasAudio"), boolText(!streamPath.isEmpty())),
        TV(QStringLiteral("audioClassification"), classification),
        TV(QStringLiteral("logo"), logoText),
        TV::outsideText(QStringLiteral("label"), labelText),
        TV::outsideText(QStringLiteral("ensemble"), ensemble),
        TV::outsideText(QStringLiteral("ensembleShortName"), ensembleShort),
        TV(QStringLiteral("name"), nameText),
        TV(QStringLiteral("shortname"), shortNameText),
        TV(QStringLiteral("applicationId"), QString::number(applicationId_)),
        TV(QStringLiteral("ensembleId"), QString::number(ensembleIdentifier())),
        TV(QStringLiteral("validEnsembleId"), boolText(ensembleIdentifier() >= 0)),
        TV(QStringLiteral("serviceId"), QString::number(serviceIdentifier())),
        TV(QStringLiteral("shortId"), QString::number(shortId_)),
        TV(QStringLiteral("streamId"), QString::number(streamId())),
        TV::outsideText(QStringLiteral("language"), language),
        TV::outsideText(QStringLiteral("country"), country),
        TV::outsideText(QStringLiteral("type"), type),
    };
    TemplateList sub;
    for (const ServiceProvider* child : children)
        sub.append(child->templateVariables());
    record.append(TV(QStringLiteral("SUB"), sub));
    return record;
}

ServicePMContainer::ServicePMContainer(ServiceInfo& info) : ServiceProvider(true)
{
    ZTV_LOG(LogNone, LogBws, QStringLiteral("ServicePMContainer::ServicePMContainer()"));
    info.name = QStringLiteral("PM Container");
    info.shortName = QStringLiteral("pmc");
    init(info);
}

ServicePMContainer::~ServicePMContainer()
{
    ZTV_LOG(LogNone, LogBws, QStringLiteral("ServicePMContainer::~ServicePMContainer()"));
}

} // namespace ZTV
