// The object page: history, title, menu items or message contents, links and additional
// information, or the page that says why the object cannot be shown.

#include <algorithm>
#include <cstring>

#include "renderer_html_private.h"

namespace {

using Field = HtmlTemplate::Field;
using Record = HtmlTemplate::Record;

constexpr const char* kIndexTemplate = "/templates/services/journaline/index.html";

Field value(const QString& name, const QString& text)
{
    return {name, text, false, {}};
}
Field list(const QString& name, const HtmlTemplate::List& records)
{
    return {name, {}, true, records};
}

QByteArray bytesOf(const std::uint8_t* text, std::uint16_t length)
{
    return QByteArray(reinterpret_cast<const char*>(text), length);
}

QByteArray titleBytes(const RUZObjectBuffer* object)
{
    const std::uint8_t* text = nullptr;
    std::uint16_t length = 0;
    RUZ_GetObjectTitle(object, &text, &length);
    return bytesOf(text, length);
}

QByteArray bodyBytes(const RUZObjectBuffer* object)
{
    const std::uint8_t* text = nullptr;
    std::uint16_t length = 0;
    RUZ_GetObjectBody(object, &text, &length);
    return bytesOf(text, length);
}

// The titles and error boxes of pages that cannot show their object, by code; the last row of each, code 0,
// answers every code that no other row names.
constexpr RUZFailureTitle kFailureTitles[] = {
    {RUZ_ERROR_OBJECT_INVALID, "INVALID", "Invalid Journaline Object"},
    {RUZ_ERROR_OBJECT_NOT_AVAILABLE, "NOT_AVAILABLE", "Object currently not available ..."},
    {RUZ_ERROR_OBJECT_TOO_LARGE, "TOO_LARGE", "Object content is too large (over 4092 Bytes) ..."},
    {RUZ_ERROR_OBJECT_TIMEOUT, "EXPIRED", "Object is no longer available ..."},
    {0, "UNSPECIFIED", "An unspecified error occured ..."},
};

constexpr RUZErrorBox kErrorBoxes[] = {
    {kRUZInvalidSections, "INVALID_SECTIONS", "This item is not a valid Journaline Object",
     "The page content contains invalidly formatted data sections (unknown type or invalid length)"},
    {kRUZNoConfiguration, "WAITING_CONFIGURATION", "Waiting for a Journaline configuration",
     "Waiting for a valid Journaline configuration (no configuration received so far)"},
    {RUZ_ERROR_FRAGMENT_INVALID, "INVALID_FRAGMENTS", "This item is not a valid Journaline Object",
     "The received journaline object fragments contain invalid data."},
    {RUZ_ERROR_OBJECT_INVALID, "INVALID_TITLE", "This item is not a valid Journaline Object",
     "A Journaline Object has to contain a title section first"},
    {kRUZNoMainMenu, "WAITING_MENU", "Waiting for main menu", "The main menu was not received so far"},
    {RUZ_ERROR_OBJECT_NOT_AVAILABLE, "NOT_AVAILABLE", "Object currently not available",
     "The requested object is currently not available (not on air, not received yet ...)"},
    {RUZ_ERROR_OBJECT_TOO_LARGE, "TOO_LARGE", "Object content is too large",
     "The content of the object is larger than 4092 Bytes."},
    {RUZ_ERROR_OBJECT_TIMEOUT, "EXPIRED", "Object no longer available",
     "According to the expiration timeout defined by the broadcast the requested object is no longer available."},
    {0, "UNSPECIFIED", "Error", "An unspecified error occured"},
};

/// The row of a table for a code; the last row when no other names it.
template <typename Row>
const Row& rowFor(std::span<const Row> rows, int code)
{
    const auto found = std::find_if(rows.begin(), rows.end() - 1, [code](const Row& row) { return row.code == code; });
    return *found;
}

const RUZFailureTitle& pageTitle(int resultCode)
{
    return rowFor(ruzFailureTitles(), resultCode);
}

QString objectTypeName(std::uint32_t type)
{
    switch (type) {
    case RUZ_OBJECT_MENU:
        return "Menu Object";
    case RUZ_OBJECT_PLAIN_TEXT:
        return "Plain Text Message";
    case RUZ_OBJECT_TITLE_ONLY:
        return "Title Only Message";
    case RUZ_OBJECT_LIST:
        return "List Message";
    default:
        return "Unknown Object Type (0x" + QString::number(type, 16) + ")";
    }
}

const RUZErrorBox& errorText(bool sectionError, bool received, int code, std::uint16_t id)
{
    if (sectionError)
        code = kRUZInvalidSections;
    else if (!received)
        code = kRUZNoConfiguration;
    else if (code == RUZ_ERROR_OBJECT_NOT_AVAILABLE && id == 0)
        code = kRUZNoMainMenu;
    return rowFor(ruzErrorBoxes(), code);
}

} // namespace

std::span<const RUZFailureTitle> ruzFailureTitles()
{
    return kFailureTitles;
}

std::span<const RUZErrorBox> ruzErrorBoxes()
{
    return kErrorBoxes;
}

int RUZRendererHTML::renderObjectPage(const RUZObjectBuffer* object, std::uint8_t resultCode, QByteArray& reply,
                                      const std::uint16_t& objectId, const QString& historyQuery,
                                      const RUZHistoryPath& path)
{
    RUZStringTable strings;
    const QString idText = QString::number(objectId);
    applyObjectNotifications();

    const bool available = isObjectAvailable(objectId) == RUZ_SUCCESS;
    std::vector<RUZDataSection> sections;
    const bool sectionError = available && resultCode == 0 && collectDataSections(object, sections) == -1;
    // A stored object that could not be fetched is shown with the reason, not as an empty page.
    const bool showObject = available && resultCode == 0;
    int version = 0;
    {
        MutexLocker lock(&d->mutex);
        if (const auto found = d->versions.find(objectId); found != d->versions.end())
            version = found->second;
    }
    const int failure = resultCode != 0 ? int{resultCode} : int{RUZ_ERROR_OBJECT_NOT_AVAILABLE};
    std::uint32_t type = RUZ_OBJECT_UNKNOWN;
    if (showObject)
        RUZ_GetObjectType(object, &type);
    d->currentObjectId = objectId;
    d->watchedObjectIds.clear();
    std::uint16_t itemCount = 0;
    if (showObject && type == RUZ_OBJECT_MENU) {
        RUZ_GetNumberOfItems(object, &itemCount);
        for (std::uint16_t i = 0; i < itemCount; ++i) {
            std::uint16_t target = 0;
            RUZ_GetItemLinkId(object, i, &target);
            d->watchedObjectIds.push_back(target);
        }
    }
    historyItems(path, strings);

    if (showObject) {
        // An object's images replace the ones it carried before; a broadcast cannot make the store grow
        // without end.
        const QString prefix = idText + "-";
        for (auto it = d->images.lower_bound(prefix); it != d->images.end() && it->first.startsWith(prefix);)
            it = d->images.erase(it);
        if (d->images.size() >= kMaxImages)
            d->images.clear();
        RUZLinkInfo links[kRUZMaxSections];
        std::uint8_t count = 0;
        RUZ_GetLinkInformation(object, &count, links);
        int kind3 = 0;
        for (int i = 0; i < count; ++i) {
            if (links[i].kind != 3)
                continue;
            ++kind3;
            auto image = std::make_unique<RUZImage>();
            image->length = std::min<int>(links[i].value, 4092);
            std::memcpy(image->data, links[i].position, static_cast<std::size_t>(image->length));
            const QByteArray imageType =
                jhtml::imageType(QByteArray(reinterpret_cast<const char*>(links[i].firstPart), links[i].firstLength));
            std::memcpy(image->type, imageType.constData(), static_cast<std::size_t>(imageType.size()));
            d->images[idText + "-" + QString::number(kind3) + "." + QString::fromLatin1(imageType)] = std::move(image);
        }
    }

    if (!d->indexTemplate)
        d->indexTemplate = std::make_unique<HtmlTemplate>(kIndexTemplate, styleRoot, theme);
    HtmlTemplate& page = *d->indexTemplate;
    page.refresh(d->reloadTemplates);
    page.setList("HISTORY", d->history);
    page.setVariable("OBJECT_ID", idText);
    page.setVariable("VERSION", QString::number(version));
    page.setVariable("PAGE-ROOT", pageRoot);
    page.setVariable("PAGE-URL", pageRoot + idText + ".html" + historyQuery);
    page.setVariable("PAGE-HOME-URL", pageRoot + "0.html?hist=0");
    page.setVariable("PAGE-URL-NAV-PREV", pageRoot + "nav_prev");
    page.setVariable("PAGE-URL-NAV-UP", pageRoot + "nav_up");
    page.setVariable("PAGE-URL-NAV-NEXT", pageRoot + "nav_next");

    QString title;
    QString titleKey;
    if (showObject && !sectionError) {
        title = QString::fromLatin1(escapeHtml(stripControlCodes(titleBytes(object))));
    } else {
        // An object whose data sections cannot be read is an invalid one.
        const RUZFailureTitle& failed = pageTitle(sectionError ? int{RUZ_ERROR_OBJECT_INVALID} : failure);
        title = failed.text;
        titleKey = failed.key;
    }
    if (debug) {
        title += " [" + idText + "]";
        titleKey.clear();
    }
    page.setVariable("PAGE-TITLE", title);
    page.setVariable("PAGE-TITLE-KEY", titleKey);

    if (debug) {
        Record general;
        if (showObject)
            general = {value("available", "true"), value("objectId", idText),
                       value("objectType", objectTypeName(type))};
        else
            general = {value("available", "false"), value("errorCode", QString::number(failure))};
        page.setRecord("GENERALINFORMATION", general);
    }

    if (showObject && !sectionError) {
        switch (type) {
        case RUZ_OBJECT_MENU:
            page.setRecord("MENU_OBJECT", menuItems(object, objectId, -1, historyQuery, strings));
            break;
        case RUZ_OBJECT_PLAIN_TEXT:
            page.setRecord("TEXT_OBJECT", textObject(object, objectId, strings));
            break;
        case RUZ_OBJECT_TITLE_ONLY:
            page.setRecord("TICKER_OBJECT", tickerObject(object, objectId, strings));
            break;
        case RUZ_OBJECT_LIST:
            page.setRecord("LIST_OBJECT", listObject(object, objectId, strings));
            break;
        default:
            break;
        }
        page.setRecord("LINKINFORMATION", linkInformation(objectId, sections, historyQuery, strings));
        page.setRecord("ADDITIONALINFO", additionalInfo(object, objectId, sections, strings));
    } else {
        const RUZErrorBox& box = errorText(sectionError, hasReceivedData(), failure, objectId);
        page.setRecord("OBJECTERRORINFO",
                       {value("title", box.title), value("description", box.text), value("key", box.key)});
    }
    reply = page.render(d->showTemplateInstructions).toUtf8();
    return static_cast<int>(reply.size());
}

void RUZRendererHTML::historyItems(const RUZHistoryPath& path, RUZStringTable& strings)
{
    d->history.clear();
    const std::size_t n = path.lastIndex;
    while (d->historyCache.size() < n)
        d->historyCache.push_back({});
    for (std::size_t i = n; i < d->historyCache.size(); ++i)
        d->historyCache[i].objectId = 0xFFFF;
    for (std::size_t level = 0; level < n; ++level) {
        const std::uint16_t id = path.ids[level];
        RUZHistoryEntry& entry = d->historyCache[level];
        if (entry.objectId != id) {
            entry.objectId = id;
            entry.label = "History Item " + QString::number(level + 1);
            entry.titleLoaded = false;
            ObjectBuffer buffer;
            if (getObject(id, buffer.get(), false) == RUZ_SUCCESS) {
                nmlToHtml(entry.label, id, titleBytes(buffer.get()), strings);
                entry.titleLoaded = true;
            }
        }
        d->history.push_back({value("level", QString::number(level)), value("label", entry.label),
                              value("link", pageRoot + QString::number(id) + ".html")});
    }
}

HtmlTemplate::Record RUZRendererHTML::objectTitle(const RUZObjectBuffer* object, std::uint16_t objectId,
                                                  RUZStringTable& strings)
{
    const QByteArray title = titleBytes(object);
    QString html;
    if (title.isEmpty())
        html = "Object currently not available ...";
    else
        nmlToHtml(html, objectId, title, strings);
    return {value("title", html)};
}

HtmlTemplate::Record RUZRendererHTML::tickerObject(const RUZObjectBuffer* object, std::uint16_t objectId,
                                                   RUZStringTable& strings)
{
    return objectTitle(object, objectId, strings);
}

HtmlTemplate::Record RUZRendererHTML::textObject(const RUZObjectBuffer* object, std::uint16_t objectId,
                                                 RUZStringTable& strings)
{
    Record record = objectTitle(object, objectId, strings);
    QString content;
    nmlToHtml(content, objectId, bodyBytes(object), strings);
    record.push_back(value("content", content));
    return record;
}

HtmlTemplate::Record RUZRendererHTML::listObject(const RUZObjectBuffer* object, std::uint16_t objectId,
                                                 RUZStringTable& strings)
{
    Record record = objectTitle(object, objectId, strings);
    const QByteArray body = bodyBytes(object);
    QString content = "Waiting for data ...";
    if (!body.isEmpty())
        nmlToHtml(content, objectId, body, strings);
    record.push_back(value("content", content));
    return record;
}

HtmlTemplate::Record RUZRendererHTML::menuItems(const RUZObjectBuffer* object, std::uint16_t objectId, int highlightId,
                                                const QString& historyQuery, RUZStringTable& strings)
{
    Record record = objectTitle(object, objectId, strings);
    std::uint16_t count = 0;
    RUZ_GetNumberOfItems(object, &count);
    HtmlTemplate::List items;
    for (std::uint16_t i = 0; i < count; ++i) {
        std::uint16_t target = 0;
        RUZ_GetItemLinkId(object, i, &target);
        const QString targetText = QString::number(target);
        Record item{value("link", pageRoot + targetText + ".html" + historyQuery + "," + targetText)};
        if (isObjectAvailable(target) == RUZ_SUCCESS) {
            item.push_back(value("available", "true"));
            item.push_back(value("highlight", highlightId > 0 && highlightId == target ? "true" : "false"));
        }
        if (debug)
            item.push_back(value("debugInfo", "[" + targetText + "]"));
        const std::uint8_t* text = nullptr;
        std::uint16_t length = 0;
        RUZ_GetItemText(object, i, &text, &length);
        QString label;
        nmlToHtml(label, objectId, text, length, strings);
        item.push_back(value("label", label));
        items.push_back(item);
    }
    record.push_back(list("ITEMS", items));
    return record;
}
