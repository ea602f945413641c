#pragma once

#include <QMutex>

#include "services/mot/service_mot.h"

namespace ZTV {

/// A Broadcast Website (user application type 3): the carousel's objects become files below the service's
/// request path, the directory's index file its start page. Carousel files are served sandboxed, so that a
/// transmitted script cannot reach the interface.
class ServiceBWS : public ServiceMOT {
    Q_OBJECT

public:
    static constexpr int kDecoderBufferSize = 5120000;

    explicit ServiceBWS(ServiceInfo& info);
    ~ServiceBWS() override;

    void markDirty() override;
    bool httpAjaxRequest(const HttpRequest& request, HttpResponse& response) override;
    bool handle(const HttpRequest& request, HttpResponse& response) override;
    bool servesBroadcastPages() const override { return true; }

    QString indexFileName() const;
    bool indexReceived() const { return indexReceived_.load(); }

protected:
    void onMOTDirectoryUpdate(const DABMOT_WLD_Dir* directory) override;
    void onMOTObjectUpdate(const MotObject& object) override;

private:
    QString indexPath() const;

    std::atomic<bool> indexReceived_{false};
    mutable QMutex indexMutex_;
    QString indexFileName_;        // guarded by indexMutex_
    HtmlTemplate notReceivedPage_; // guarded by pageLock_
};

} // namespace ZTV
