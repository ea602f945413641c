#pragma once

#include <QByteArray>
#include <QMutex>
#include <QString>
#include <atomic>

#include "common/http/http_request.h"

namespace ZTV {

/// What the HTTP server hands requests to, and the reference count that keeps services alive: every
/// holder (the server's list, the receiver's stream slots, the service manager, a streaming connection)
/// holds one reference, and the last release deletes the handler. The virtual operations are called from
/// the connections' threads, several at once; implementations guard their own state.
class HttpRequestHandler {
public:
    HttpRequestHandler() = default;
    HttpRequestHandler(const HttpRequestHandler&) = delete;
    HttpRequestHandler& operator=(const HttpRequestHandler&) = delete;
    virtual ~HttpRequestHandler() = default;

    // Stream kind 3 (a WAV stream): the header once, then the first chunk index, then chunk after chunk.
    virtual QByteArray streamHeader(bool stereo);
    virtual QByteArray streamData3(int index, bool stereo);
    virtual int streamStart3();
    // Stream kinds 2 and 1, which the server never asks for.
    virtual QByteArray streamData2(int index, bool stereo);
    virtual int streamStart2();
    virtual QByteArray streamData1(int index, bool stereo);
    virtual int streamStart1();

    virtual bool isAudioStreamRequest(const HttpRequest& request);
    virtual bool httpAjaxRequest(const HttpRequest& request, HttpResponse& response);
    virtual bool handle(const HttpRequest& request, HttpResponse& response);
    /// The files below the request path come from a broadcast and run sandboxed in the browser; requests
    /// that their pages trigger must not reach the commands.
    virtual bool servesBroadcastPages() const { return false; }

    void addRef();
    /// Drops up to n references; deletes the handler when the count reaches 0.
    void release(int n = 1);
    int referenceCount() const;

    void setRequestPath(const QString& path);
    QString requestPath() const;
    /// The request's path starts with the request path (an empty one matches every path).
    bool matchesPath(const HttpRequest& request) const;

    /// Ajax entry of the server: answers "getHttpRefreshCycle" itself, else asks httpAjaxRequest.
    bool handleAjax(const HttpRequest& request, HttpResponse& response);
    /// Page and file entry of the server: asks handle, then answers "preview" with a placeholder image.
    bool handleFile(const HttpRequest& request, HttpResponse& response);

    int httpRefreshCycle() const { return refreshCycle_.load(); }
    void increaseRefreshCycle() { refreshCycle_.fetch_add(1); }

    /// Set when the owner removes the handler; a running stream ends when it sees it. Never cleared.
    void stop() { stopped_.store(true); }
    bool isStopped() const { return stopped_.load(); }

protected:
    /// Ends the handler once its last reference is gone: by default at once, in the releasing thread.
    virtual void destroy() { delete this; }

private:
    std::atomic<bool> stopped_{false};
    mutable QMutex countMutex_;
    int referenceCount_ = 0; // guarded by countMutex_
    std::atomic<int> refreshCycle_{0};
    mutable QMutex pathMutex_;
    QString requestPath_; // guarded by pathMutex_
};

} // namespace ZTV
