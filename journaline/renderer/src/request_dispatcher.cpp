// The request routes of the HTML renderer, the MIME table and the notification bookkeeping.

#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cstdio>

#include "journaline/profiling.h"
#include "renderer_html_private.h"

namespace {

struct MimeType {
    const char* ending;
    const char* type;
};

constexpr MimeType kMimeTypes[] = {
    {".kml", "application/vnd.google-earth.kml+xml"},
    {".pdf", "application/octet-stream"},
    {".json", "application/json"},
    {".bmp", "image/bmp"},
    {".gif", "image/gif"},
    {".jpg", "image/jpeg"},
    {".jpeg", "image/jpeg"},
    {".png", "image/png"},
    {".css", "text/css"},
    {".js", "text/javascript"},
};

constexpr int kFlagNew = 0x02;
constexpr int kFlagsThatChangeAPage = 0x72;

// A path that could leave the style folder: a ".." segment or a NUL, in any spelling of a separator.
bool leavesFolder(const QString& path)
{
    if (path.contains(QChar(0)))
        return true;
    const QStringList segments = QString(path).replace('\\', '/').split('/');
    return segments.contains("..");
}

} // namespace

RUZRendererHTML::RUZRendererHTML(bool showTemplateInstructions, bool reloadTemplates, const std::string& styleRootText,
                                 const std::string& themeText)
    : d(std::make_unique<Private>())
{
    d->showTemplateInstructions = showTemplateInstructions;
    d->reloadTemplates = reloadTemplates;
    RUZRendererHTML::setStyleRoot(styleRootText.c_str());
    RUZRendererHTML::setTheme(themeText.c_str());
}

RUZRendererHTML::~RUZRendererHTML() = default;

void RUZRendererHTML::setShowTemplateInstructions(const bool& show)
{
    d->showTemplateInstructions = show;
}

void RUZRendererHTML::setReloadTemplates(const bool& reload)
{
    d->reloadTemplates = reload;
}

void RUZRendererHTML::setStyleRoot(const char* root)
{
    RUZRenderer::setStyleRoot(root);
    d->indexTemplate.reset();
    d->statisticsTemplate.reset();
    d->kmlTemplate.reset();
}

void RUZRendererHTML::setTheme(const char* themeName)
{
    RUZRenderer::setTheme(themeName);
    d->indexTemplate.reset();
    d->statisticsTemplate.reset();
    d->kmlTemplate.reset();
}

bool RUZRendererHTML::onObjectNotification(int objectId, int flags)
{
    MutexLocker lock(&d->mutex);
    if (d->notifications.size() >= kMaxQueuedNotifications) {
        // Nobody has looked for a long time: count what is queued and have the open page reload.
        for (const auto& queued : d->notifications)
            ++d->versions[queued.first];
        if (const int current = d->currentObjectId; current != -1)
            ++d->versions[current];
        d->notifications.clear();
    }
    d->notifications.emplace_back(objectId, flags);
    return false;
}

void RUZRendererHTML::applyObjectNotifications()
{
    MutexLocker lock(&d->mutex);
    const int current = d->currentObjectId;
    if (current != -1)
        d->versions.try_emplace(current, 0);
    for (const auto& [id, flags] : d->notifications) {
        if (current != -1) {
            bool counted = false;
            if (flags & kFlagNew) {
                for (RUZHistoryEntry& entry : d->historyCache)
                    if (entry.objectId == id && !entry.titleLoaded) {
                        entry.objectId = 0xFFFF;
                        ++d->versions[current];
                        counted = true;
                        break;
                    }
            }
            if (!counted && (flags & kFlagsThatChangeAPage) &&
                std::find(d->watchedObjectIds.begin(), d->watchedObjectIds.end(), id) != d->watchedObjectIds.end())
                ++d->versions[current];
        }
        ++d->versions[id];
    }
    d->notifications.clear();
}

int RUZRendererHTML::replyPage(QByteArray& reply)
{
    return buildHttpResponse(reply, reply.isEmpty() ? "404" : "text/html", static_cast<int>(reply.size()));
}

QString RUZRendererHTML::mimeTypeForFile(const QString& fileName)
{
    for (const MimeType& m : kMimeTypes)
        if (fileName.endsWith(QLatin1String(m.ending)))
            return m.type;
    std::fputs(" default(text/html)\n", stdout);
    return "text/html";
}

int RUZRendererHTML::render(RUZRequest request, QByteArray& reply)
{
    reply.clear();
    const QString& file = request.file;
    if (!file.isEmpty()) {
        // The style folder. Decoded "..", "jourc/" removal included, never leaves it.
        QString path = request.path;
        path = (styleRoot.isEmpty() ? QString() : styleRoot + (path.startsWith('/') ? "" : "/")) +
               (styleRoot.isEmpty() && path.startsWith('/') ? path.mid(1) : path);
        const qsizetype jourc = path.indexOf("jourc/");
        if (jourc >= 0)
            path.remove(jourc, 6);
        const qsizetype query = path.indexOf('?');
        const QString filePath = query < 0 ? path : path.left(query);
        if (!leavesFolder(filePath) && !(styleRoot.isEmpty() && filePath.startsWith('/'))) {
            QFile styleFile(filePath);
            if (QFileInfo(filePath).isFile() && styleFile.open(QIODevice::ReadOnly)) {
                reply = styleFile.readAll();
                return buildHttpResponse(reply, mimeTypeForFile(file), static_cast<int>(reply.size()));
            }
        }
        if (file == "statistics") {
            reply = renderStatistics();
            return buildHttpResponse(reply, "text/html", static_cast<int>(reply.size()));
        }
        if (isProfilingEnabled() && file == "dumpProfiling")
            dumpProfiling("profiling.dat");

        // The compiled-in files.
        QString name = request.path.startsWith('/') ? request.path : '/' + request.path;
        const bool completed = !name.contains("jourc/");
        if (completed)
            name = "/jourc" + name;
        name = name.mid(name.indexOf("jourc/"));
        const qsizetype nameQuery = name.indexOf('?');
        if (nameQuery >= 0)
            name.truncate(nameQuery);
        const QByteArray key = name.toUtf8();
        if (const char* data = getEmbeddedFileData(key.constData())) {
            reply = QByteArray(data, getEmbeddedFileSize(key.constData()));
            return buildHttpResponse(reply, mimeTypeForFile(file), static_cast<int>(reply.size()));
        }
        if (!completed)
            return buildHttpResponse(reply, mimeTypeForFile(file), 0);
    }

    // An image of the store is answered before the object routes, so that no image name (such as one
    // of the type "html") is taken for a page or a navigation step: fetching an image changes nothing.
    if (const auto found = d->images.find(file); found != d->images.end() && found->second->length > 0) {
        reply = QByteArray(found->second->data, found->second->length);
        return buildHttpResponse(reply, QString("image/") + found->second->type, static_cast<int>(reply.size()));
    }

    ObjectBuffer buffer;
    RUZObjectBuffer* object = buffer.get();
    int resultCode = 0;
    std::uint16_t objectId = 0;
    auto currentPage = [&] {
        objectId = getCurrentObjectId();
        resultCode = getObject(objectId, object, false) & 0xFF;
    };
    if (file.contains(".kml")) {
        const QString digits = file.left(file.indexOf(".kml"));
        const bool number = !digits.isEmpty() &&
                            std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= '0' && c <= '9'; });
        if (number) {
            const auto id = static_cast<std::uint16_t>(digits.toULongLong() & 0xFFFF);
            if (getObject(id, object, false) != RUZ_SUCCESS)
                return -1;
            QByteArray kml;
            if (renderKml(object, kml) < 1)
                return -1;
            reply = kml;
            return buildHttpResponse(reply, "application/vnd.google-earth.kml+xml", static_cast<int>(reply.size()));
        }
        currentPage();
    } else if (file == "ajax") {
        reply = "{\"success\":false}";
        if (parameters.contains("getVersion")) {
            applyObjectNotifications();
            MutexLocker lock(&d->mutex);
            const int id = parameters.value("getVersion").toInt();
            if (const auto found = d->versions.find(id); found != d->versions.end())
                reply = "{\"success\":true,\"version\":" + QByteArray::number(found->second) + "}";
        }
        return buildHttpResponse(reply, "application/json", static_cast<int>(reply.size()));
    } else if (file == "nav_up" || file == "nav_prev" || file == "nav_next") {
        const int code = file == "nav_up"     ? getUpperObject(object)
                         : file == "nav_prev" ? getPreviousObject(object)
                                              : getNextObject(object);
        resultCode = code & 0xFF;
        objectId = getCurrentObjectId();
    } else if (file.contains(".html") || file.isEmpty()) {
        const QString number = file.isEmpty() ? QString("0") : file.left(file.indexOf(".html"));
        const auto id = static_cast<std::uint16_t>(number.toULongLong() & 0xFFFF);
        resultCode = getObject(id, object, true) & 0xFF;
        objectId = id == 0xFFFF ? getCurrentObjectId() : id;
    } else {
        currentPage();
    }

    QString historyQuery;
    RUZHistoryPath path;
    if (getHistoryPath(&path) == RUZ_SUCCESS) {
        QStringList ids;
        for (int i = 0; i <= path.lastIndex; ++i)
            ids << QString::number(path.ids[i]);
        historyQuery = "?hist=" + ids.join(',');
    } else {
        path = RUZHistoryPath{};
    }
    renderObjectPage(object, static_cast<std::uint8_t>(resultCode), reply, objectId, historyQuery, path);
    return replyPage(reply);
}
