#pragma once

#include <QByteArray>
#include <QRecursiveMutex>
#include <QString>
#include <cstddef>
#include <memory>

class RUZRendererHTML;

namespace ZTV {

/// The Journaline service's renderer with the service mutex that guards it: data groups in, page and ajax
/// requests out, and the object cache kept across runs. Data groups come on the stick thread, requests on
/// HTTP threads; every operation takes the mutex, and inside it the renderer takes its own locks.
class JournalineRendererHost {
public:
    struct Setup {
        QString pageRoot; ///< the service's request path: every link of the pages starts with it
        QString styleRoot;
        QString theme;
        bool noTemplateCache = false;
        bool showTemplateInstructions = false;
    };

    enum class Start { Ready, OutOfMemory, InitFailed };
    enum class Intake { Accepted, ManagementFailure, Failed, NoRenderer };

    struct Reply {
        int result = 0; ///< the body's length; 0 or below when the renderer declined
        QByteArray body;
        QString type; ///< the renderer's MIME type
    };

    static constexpr const char* kCacheFileName = "last.ztv";

    JournalineRendererHost();
    ~JournalineRendererHost();
    JournalineRendererHost(const JournalineRendererHost&) = delete;
    JournalineRendererHost& operator=(const JournalineRendererHost&) = delete;

    /// Creates and configures the renderer and starts its decoder (CRC check on, no extended header).
    /// InitFailed keeps the renderer, whose decoder then refuses every call.
    Start start(const Setup& setup);
    bool hasRenderer() const;
    static std::size_t rendererSize();

    /// One MSC data group. `text` gets the decoder's error text, empty on success.
    Intake processDataGroup(const unsigned char* data, int length, QString* text);

    /// A raw GET request (request line and headers, CR LF separated) whose path starts at the page root
    /// "/". A non-null theme is set first, so that a theme change shows at the next page.
    Reply request(const QString& raw, const QString* theme = nullptr);

    /// The cache folder of a service: data folder + "/cache/journaline/" + display id + "/"; empty without
    /// either, and an empty folder is never read or written.
    static QString cacheFolder(const QString& homePath, const QString& displayId);
    /// Loads the objects of the cache file in the folder; true when the main menu is then available.
    bool restoreCache(const QString& folder);
    /// Writes the decoder's objects into the cache file of the folder. Writes nothing without a renderer,
    /// when the decoder cannot give its objects, or when a cache that could not be restored would be
    /// replaced by a decoder that has received nothing since. True when the file was written.
    bool saveCache(const QString& folder);
    /// Deletes the renderer; later calls find none.
    void stop();

private:
    mutable QRecursiveMutex mutex_;
    std::unique_ptr<RUZRendererHTML> renderer_; // guarded by mutex_
    bool restoreFailed_ = false;                // guarded by mutex_
};

} // namespace ZTV
