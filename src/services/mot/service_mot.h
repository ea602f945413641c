#pragma once

#include <QByteArray>
#include <QReadWriteLock>
#include <QString>
#include <atomic>
#include <memory>
#include <vector>

#include "common/http/http_content_type.h"
#include "common/templates/html_template.h"
#include "services/service_provider.h"

struct DABMOT_WLD_Ctx;
struct DABMOT_WLD_Dir;
struct DABMOT_WLD_Header;

namespace ZTV {

/// One object that a MOT directory announced.
struct MotObject {
    quint16 transportId = 0;
    quint32 bodySize = 0;
    quint8 compressionType = 0;
    QString contentName;
    QString mimeType;
    QString fileName; ///< the name it is served under
    HttpContentType contentType = HttpContent::Html;
    QByteArray data;                  ///< the finished body; empty until it was received
    std::vector<std::uint8_t> buffer; ///< lent to the decoder while requested
    bool inProcess = false;           ///< requested and not yet delivered
    bool waiting = false;             ///< to be requested when a decoder slot frees
    int updates = -1;                 ///< 0 at the first completion: new; more: updated
    quint64 completion = 0;           ///< order of completion; the newest of a name is served
};

/// The base of the services that receive a MOT carousel in directory mode (ETSI EN 301 234): requests every
/// announced object, unpacks gzip bodies, makes absolute links of HTML objects point below the service's
/// request path, and keeps the object list for the pages.
///
/// handlePacket and the hooks run on the stick thread under decoderLock_ (write); pages read the objects
/// under decoderLock_ (read) and the cached list under objectListLock_.
class ServiceMOT : public ServiceProvider {
    Q_OBJECT

public:
    /// Largest body the decoder can assemble: 200 segments of at most 8191 bytes (EN 301 234, 5.1).
    static constexpr quint32 kMaxBodySize = 200U * 8191U;
    /// Largest unpacked body that is kept.
    static constexpr quint32 kMaxUnpackedSize = 16U * 1024U * 1024U;

    ServiceMOT(int decoderBufferSize, const QString& pageName);
    ~ServiceMOT() override;

    bool handlePacket(const unsigned char* data, const int& length) override;
    void markDirty() override;
    bool httpAjaxRequest(const HttpRequest& request, HttpResponse& response) override;
    bool handle(const HttpRequest& request, HttpResponse& response) override;

    int manageObjects(const std::uint8_t* data, std::uint32_t length, const DABMOT_WLD_Header* header);
    void updateObjectList();
    /// The object list for the pages: "contentname", "filename", "received".
    TemplateList objectList() const;

protected:
    virtual void onMOTDirectoryUpdate(const DABMOT_WLD_Dir* directory);
    virtual void onMOTObjectUpdate(const MotObject& object);

    /// The newest received object of that file name, under decoderLock_ (read).
    const MotObject* findReceived(const QString& fileName) const;

    std::atomic<bool> pageDirty_{true};
    std::atomic<bool> objectsChanged_{true};
    mutable QReadWriteLock pageLock_{QReadWriteLock::Recursive};
    HtmlTemplate pageTemplate_; // guarded by pageLock_
    mutable QReadWriteLock decoderLock_{QReadWriteLock::Recursive};
    std::vector<std::unique_ptr<MotObject>> objects_; // guarded by decoderLock_; one per transport id

private:
    bool initObject(const DABMOT_WLD_Header& header);
    bool requestObject(MotObject& object);
    bool finishObject(const std::uint8_t* data, std::uint32_t length, const DABMOT_WLD_Header& header);
    void requestWaitingObjects();
    MotObject* findObject(quint16 transportId);

    mutable QReadWriteLock objectListLock_{QReadWriteLock::Recursive};
    TemplateList objectList_;           // guarded by objectListLock_
    DABMOT_WLD_Ctx* decoder_ = nullptr; // guarded by decoderLock_
    std::vector<std::uint8_t> decoderBuffer_;
    quint64 completions_ = 0;
};

} // namespace ZTV
