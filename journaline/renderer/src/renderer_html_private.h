#pragma once

#include <QList>
#include <QMap>
#include <atomic>
#include <memory>
#include <vector>

#include "journaline/ruz_renderer_html.h"
#include "journaline/system_tools.h"

struct RUZImage {
    int length = 0;
    char data[4096] = {};
    char name[256] = {};
    char type[256] = {};
};

struct RUZHistoryEntry {
    bool titleLoaded = false;
    std::uint16_t objectId = 0xFFFF;
    QString label;
};

/// The images carried in objects, by the name their pages give them.
using RUZImages = std::map<QString, std::unique_ptr<RUZImage>>;

/// Bounds for what a broadcast can make the renderer keep.
constexpr std::size_t kMaxQueuedNotifications = 8192;
constexpr std::size_t kMaxImages = 256;

struct RUZRendererHTML::Private {
    std::unique_ptr<HtmlTemplate> indexTemplate;
    std::unique_ptr<HtmlTemplate> statisticsTemplate;
    std::unique_ptr<HtmlTemplate> kmlTemplate;
    bool showTemplateInstructions = false;
    bool reloadTemplates = false;
    std::atomic<int> currentObjectId{-1}; ///< written by the request path, read by notifications
    RecursiveMutex mutex{true};           ///< guards notifications and versions
    RUZImages images;
    std::vector<std::uint16_t> watchedObjectIds;
    HtmlTemplate::List history;
    std::vector<RUZHistoryEntry> historyCache;
    std::vector<std::pair<int, int>> notifications;
    std::map<int, int> versions;
};

/// An object record on the heap, zero-filled, of the size the core asks for.
class ObjectBuffer {
public:
    ObjectBuffer() : block_(RUZ_GetObjectMemorySize() / sizeof(std::max_align_t) + 1) {}
    RUZObjectBuffer* get() { return reinterpret_cast<RUZObjectBuffer*>(block_.data()); }

private:
    std::vector<std::max_align_t> block_;
};

// Escapes for the places broadcast text goes in a page.
namespace jhtml {
/// Plain text for a script string inside an attribute: control bytes dropped, then \x5C \x27 \x22 (and
/// < > &) as script escapes, then the attribute's own escapes.
QString scriptAttribute(const QByteArray& text);
/// An http or https address whose host is not this machine.
bool isRemoteWebAddress(const QByteArray& url);
/// The image type of a kind-3 image, cut at a zero byte and reduced to letters and digits.
QByteArray imageType(const QByteArray& type);
} // namespace jhtml
