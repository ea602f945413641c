#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QReadWriteLock>
#include <QRecursiveMutex>
#include <QString>
#include <atomic>
#include <memory>
#include <vector>

#include "common/http/http_content_type.h"
#include "common/templates/html_template.h"
#include "services/service_provider.h"

struct DABMOT_WLD_Ctx;
struct DABMOT_WLD_Header;

namespace ZTV {

/// One received picture of a slideshow.
struct Slide {
    int transportId = -1;
    QString fileName; ///< also the last part of its URL
    QString mimeType;
    HttpContentType contentType = HttpContent::Jpeg; ///< always an image type
    QByteArray data;
    QByteArray preview;                              ///< 160 x 120
    HttpContentType previewType = HttpContent::Jpeg; ///< the type of the preview's bytes
    QDateTime received;
    QDateTime triggerTime; ///< invalid: show at once
    QDateTime expireTime;  ///< invalid: never expires
};

/// The file name of a slide: backslashes become "/", runs of characters other than letters, digits, "/",
/// "." and "-" one "_", and ".." segments go.
QString slideFileName(const QString& contentName);
/// A MOT time parameter (ETSI EN 301 234, 6.2.4.1) in UTC; invalid when absent or not valid.
QDateTime mjdToDateTime(const std::uint8_t* data, std::uint32_t length);
/// The image type of a picture: its MIME type, its name, or its first bytes, in this order; JPEG when none.
HttpContentType slideContentType(const QString& mimeType, const QString& fileName, const QByteArray& data);

/// The slideshow service (user application type 2): MOT objects in header mode become slides, the active one
/// chosen by trigger and expiry times, and are served with a preview and the slideshow page.
class ServiceSLS : public ServiceProvider {
    Q_OBJECT

public:
    static constexpr int kDecoderBufferSize = 512000;

    explicit ServiceSLS(ServiceInfo& info);
    ~ServiceSLS() override;

    bool handlePacket(const unsigned char* data, const int& length) override;
    TemplateRecord templateVariables() const override;
    void markDirty() override;
    bool httpAjaxRequest(const HttpRequest& request, HttpResponse& response) override;
    bool handle(const HttpRequest& request, HttpResponse& response) override;

    int savePicture(const std::uint8_t* data, std::uint32_t length, const DABMOT_WLD_Header* header);
    void updateActiveSlide();
    /// The URL of the active slide, empty for none.
    QString activeSlideUrl() const;

private:
    std::atomic<bool> pageDirty_{true};
    mutable QReadWriteLock pageLock_{QReadWriteLock::Recursive};
    HtmlTemplate pageTemplate_; // guarded by pageLock_
    QRecursiveMutex decoderLock_;
    DABMOT_WLD_Ctx* decoder_ = nullptr; // guarded by decoderLock_
    std::vector<std::uint8_t> decoderBuffer_;
    mutable QReadWriteLock slidesLock_{QReadWriteLock::Recursive};
    std::unique_ptr<Slide> activeSlide_;           // guarded by slidesLock_
    QMap<QString, std::shared_ptr<Slide>> slides_; // guarded by slidesLock_; waiting, in name order
};

} // namespace ZTV
