#pragma once

#include <QMutex>
#include <QObject>
#include <QRecursiveMutex>
#include <QString>
#include <QVector>
#include <atomic>

#include "common/http/http_request_handler.h"
#include "common/templates/template_variable.h"
#include "receiver/stream_handler.h"
#include "services/service_info.h"

namespace ZTV {

class Settings;

/// The base of every service: its identity, its place in the service tree, its reception state, its text
/// message and the values its pages publish. A request handler (pages under its request path) and the
/// receiver's stream handler (data through newPacket).
///
/// Identity setters and the tree vectors are changed in the main thread under the service manager's map
/// lock; the texts are guarded by `textMutex_` so that page threads may read them at any time.
class ServiceProvider : public QObject, public HttpRequestHandler, public StreamHandler {
    Q_OBJECT

public:
    explicit ServiceProvider(bool isData);
    ~ServiceProvider() override;

    void init(const ServiceInfo& info);

    // Stream handler.
    int streamServiceId() const override { return serviceId_.load(); }
    int streamId() const override { return streamId_.load(); }
    int streamPacketAddress() const override;
    bool streamPacketMode() const override { return packetMode_; }
    bool streamPacketFec() const override { return packetFec_.load(); }
    void newPacket(const unsigned char* data, const int& length) override;
    void streamAddRef() override { addRef(); }
    void streamRelease() override { release(); }

    /// Runs on the stick thread, with the receiver's mutexes held; guards its own state.
    virtual bool handlePacket(const unsigned char* data, const int& length);
    virtual TemplateList secondaryTemplateVariables() const;
    virtual TemplateRecord templateVariables() const;
    virtual void retranslate();
    virtual void markDirty() {}
    virtual bool setStreamId(const int& streamId);

    void newTextMessage(const QString& text);
    void newTextMessageUtf8(const char* data, const int& length);
    void removeTextMessage();
    QString textMessage() const;

    bool setServiceId(const int& id);
    bool setServiceApplicationType(const int& type);
    bool setEnsembleIdentifier(const int& id);
    bool setServiceIdentifier(const int& id);
    bool setServiceECC(const unsigned short& ecc);
    bool setServiceLogo(const QString& logo);
    bool setServiceLabel(const QString& label);
    bool setServiceLabelShort(const QString& label);
    bool setServiceEnsembleLabel(const QString& label);
    bool setServiceEnsembleShortName(const QString& name);
    bool setServiceLanguage(const QString& language);
    bool setServiceCountry(const QString& country);
    bool setServiceType(const QString& type);
    bool setPlayRequested(const bool& play);
    void setReceiving();
    void setAvailable(const bool& available);
    void setFixed(bool fixed) { fixed_.store(fixed); }
    void setRecording(bool recording) { recording_.store(recording); }
    void setHasTextMessages(bool has) { hasTextMessages_.store(has); }
    void setAudioClassification(const QString& text);
    void setAudioStreamPath(const QString& path);
    void setParentPath(const QString& path);
    void setPacketFec(bool fec) { packetFec_.store(fec); }

    int kind() const { return kind_; }
    ServiceId serviceId() const { return serviceId_.load(); }
    int ensembleIdentifier() const { return ensembleIdentifier_.load(); }
    int serviceIdentifier() const { return serviceIdentifier_.load(); }
    int shortId() const { return shortId_; }
    int packetId() const { return packetId_; }
    bool isPacketMode() const { return packetMode_; }
    int applicationId() const { return applicationId_; }
    int applicationType() const { return applicationType_.load(); }
    bool isData() const { return isData_; }
    bool isAvailable() const { return available_.load(); }
    bool isReceiving() const { return receiving_.load(); }
    bool isRecording() const { return recording_.load(); }
    bool isFixed() const { return fixed_.load(); }
    bool playRequested() const { return playRequested_.load(); }
    int instanceNumber() const { return instanceNumber_; }
    /// The short id for a DAB service, else -1.
    int componentIdentifier() const;

    QString label() const;
    QString labelShort() const;
    QString ensembleLabel() const;
    QString shortName() const;
    QString name() const;
    QString displayId() const;
    QString logo() const;
    QString languageText() const;
    QString countryText() const;
    QString typeText() const;
    QString audioClassification() const;
    QString parentPath() const;

    bool isFavourite() const;
    bool setServiceIsFavourite(const bool& favourite);

    void markDirtyRecursive();
    ServiceProvider* findSubService(const int& secondary, const int& data);
    ServiceProvider* findByRequestPath(const QString& path);
    /// This service or the first one below it (children, then secondaries) fed from that sub-channel whose
    /// kind (audio or data) matches.
    ServiceProvider* findByStreamId(const unsigned char& streamId, const bool& isAudio);

    /// The tree below this service; changed only by the service manager under its map lock.
    QVector<ServiceProvider*> secondaries;
    QVector<ServiceProvider*> children;

signals:
    void newTextMessage();
    void serviceCall(unsigned char shortId);

public slots:
    void receiveCheckTimeout();

protected:
    void destroy() override;

    Settings* settings_;

private:
    void updateDisplayId();
    QString idText(const QString& labelTag = QStringLiteral("label")) const;
    /// Stores the trimmed value; on a change logs logText (unless empty) and returns true.
    bool setText(QString& field, const QString& value, const QString& logText,
                 const QString& labelTag = QStringLiteral("label"));
    QString text(const QString& field) const;

    mutable QRecursiveMutex mutex_; // guards textMessage_
    QString textMessage_;

    int kind_ = 0;
    const bool isData_;
    std::atomic<bool> hasTextMessages_{false};
    std::atomic<bool> recording_{false};
    std::atomic<bool> dataReceived_{false};
    std::atomic<bool> playRequested_{false};
    std::atomic<bool> available_{true};
    std::atomic<bool> fixed_{false};
    std::atomic<bool> receiving_{false};
    bool packetMode_ = false;
    std::atomic<bool> packetFec_{false};
    int instanceNumber_ = -1;
    std::atomic<int> serviceId_{kNoService};
    std::atomic<int> ensembleIdentifier_{-1};
    std::atomic<int> serviceIdentifier_{-1};
    std::atomic<unsigned short> ecc_{0xFFFF};
    std::atomic<int> streamId_{-1};
    int shortId_ = -1;
    int packetId_ = -1;
    int applicationId_ = -1;
    std::atomic<int> applicationType_{-1};

    mutable QMutex textMutex_; // guards the texts below
    QString displayId_;
    QString logo_;
    QString label_;
    QString labelShort_;
    QString ensembleLabel_;
    QString ensembleShortName_;
    QString name_;
    QString shortName_;
    QString language_, languageText_;
    QString country_, countryText_;
    QString type_, typeText_;
    QString audioStreamPath_;
    QString audioClassification_;
    QString parentPath_;
};

/// The service of a DAB service whose primary component carries data: its data services hang below it.
/// Kept in the service map only; neither registered with the server nor attached to the receiver.
class ServicePMContainer : public ServiceProvider {
    Q_OBJECT

public:
    explicit ServicePMContainer(ServiceInfo& info);
    ~ServicePMContainer() override;
};

/// Converts a boolean to the page texts "true" and "false".
inline QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace ZTV
