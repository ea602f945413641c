// The links an object carries (type-0x03 sections) and its additional information (timeouts,
// language, positions and regions).

#include <QStringList>
#include <algorithm>

#include "journaline/string_tools.h"
#include "journaline/system_tools.h"
#include "renderer_html_private.h"

namespace {

using Field = HtmlTemplate::Field;
using Record = HtmlTemplate::Record;

constexpr std::uint8_t kSectionAbsoluteTimeout = 0x01;
constexpr std::uint8_t kSectionRelativeTimeout = 0x02;
constexpr std::uint8_t kSectionLink = 0x03;
constexpr std::uint8_t kSectionLanguage = 0xA0;
constexpr std::uint8_t kSectionPositions = 0xB0;
constexpr std::uint8_t kSectionRegion = 0xB1;
constexpr std::int64_t kQuarterHourZero = 946681200; // 1999-12-31 23:00 UTC, zero of the signalled quarter hours
constexpr const char* kMapService = "https://maps.google.com/maps";

Field value(const QString& name, const QString& text)
{
    return {name, text, false, {}};
}

std::string stdBytes(const QByteArray& bytes)
{
    return std::string(bytes.constData(), bytes.size());
}

QString hexBytes(const QByteArray& bytes)
{
    QStringList parts;
    for (const char c : bytes)
        parts << QString::number(static_cast<unsigned char>(c), 16);
    return parts.join(" 0x");
}

const RUZDataSection* firstOf(const std::vector<RUZDataSection>& sections, std::uint8_t type)
{
    const auto found =
        std::find_if(sections.begin(), sections.end(), [type](const RUZDataSection& s) { return s.type == type; });
    return found == sections.end() ? nullptr : &*found;
}

bool schemeIs(const QByteArray& target, const char* scheme)
{
    return target.toLower().startsWith(QByteArray(scheme));
}

} // namespace

HtmlTemplate::Record RUZRendererHTML::linkInformation(std::uint16_t, const std::vector<RUZDataSection>& sections,
                                                      const QString& historyQuery, RUZStringTable& strings)
{
    HtmlTemplate::List lists[5];
    for (const RUZDataSection& section : sections) {
        if (section.type != kSectionLink || section.data.isEmpty())
            continue;
        const QByteArray& data = section.data;
        const int kind = static_cast<unsigned char>(data[0]);
        if (kind > 4)
            continue;
        if (kind == 0) {
            if (data.size() < 3)
                continue;
            const auto target = static_cast<std::uint16_t>(static_cast<unsigned char>(data[1]) << 8 |
                                                           static_cast<unsigned char>(data[2]));
            QByteArray label = data.size() > 4 && data[3] == 0 ? data.mid(4) : QByteArray();
            ObjectBuffer buffer;
            if (isObjectAvailable(target) == RUZ_SUCCESS && getObject(target, buffer.get(), false) == RUZ_SUCCESS) {
                const std::uint8_t* title;
                std::uint16_t length;
                RUZ_GetObjectTitle(buffer.get(), &title, &length);
                label = QByteArray(reinterpret_cast<const char*>(title), length);
            } else {
                d->watchedObjectIds.push_back(target);
            }
            const QString targetText = QString::number(target);
            QString html;
            nmlToHtml(html, target, label, strings);
            if (debug)
                html += " [" + targetText + "]";
            lists[0].push_back({value("linkId", targetText),
                                value("url", pageRoot + targetText + ".html" + historyQuery + "," + targetText),
                                value("label", html)});
            continue;
        }
        const QByteArray rest = data.mid(1);
        const qsizetype zero = rest.indexOf('\0');
        const QByteArray target = zero < 0 ? rest : rest.left(zero);
        const QByteArray labelBytes = zero < 0 ? rest : rest.mid(zero + 1);
        QString label;
        nmlToHtml(label, 0, labelBytes, strings);
        const QByteArray plainTarget = RUZRenderer::stripControlCodes(target);
        QByteArray url = plainTarget;
        if (kind == 4) {
            const qsizetype plus = url.indexOf('+', 1);
            if (plus > 0)
                url.replace(plus, 1, "?body=");
            url.prepend("sms:");
        }
        if (debug)
            label += " (" + QString::fromLatin1(escapeHtml(url)) + ")";
        // Only addresses of the kinds a link may open are made clickable; the rest show their label.
        bool clickable = true;
        if (kind == 1)
            clickable = schemeIs(plainTarget, "dab:") || schemeIs(plainTarget, "drm:");
        if (kind == 2)
            clickable = jhtml::isRemoteWebAddress(plainTarget) || schemeIs(plainTarget, "mailto:");
        Record item;
        if (kind == 2) {
            const bool mail = schemeIs(plainTarget, "mailto:");
            item.push_back(value("type", mail ? "mail" : "url"));
            item.push_back(value("url", jhtml::scriptAttribute(url)));
            item.push_back(value("description", mail ? "Click here to send an e-mail"
                                                     : "Click here to open the indicated website or URL' "
                                                       "target='_blank"));
        } else {
            item.push_back(value("url", jhtml::scriptAttribute(url)));
        }
        item.push_back(value("label", label));
        if (clickable)
            item.push_back(value("clickable", "true"));
        // A mail address has a tooltip of its own in the interface's texts.
        if (kind == 2 && schemeIs(plainTarget, "mailto:"))
            item.push_back(value("mail", "true"));
        lists[kind].push_back(item);
    }
    Record record;
    for (int kind = 0; kind < 5; ++kind)
        if (!lists[kind].empty())
            record.push_back({"LINKS" + QString::number(kind), {}, true, lists[kind]});
    return record;
}

HtmlTemplate::Record RUZRendererHTML::additionalInfo(const RUZObjectBuffer* object, std::uint16_t objectId,
                                                     const std::vector<RUZDataSection>& sections, RUZStringTable&)
{
    const bool any = std::any_of(sections.begin(), sections.end(), [](const RUZDataSection& s) {
        return s.type == kSectionAbsoluteTimeout || s.type == kSectionRelativeTimeout || s.type == kSectionLanguage ||
               s.type == kSectionPositions || s.type == kSectionRegion;
    });
    if (!any)
        return {};
    Record record{value("objectId", QString::number(objectId))};
    if (debug) {
        const RUZDataSection* absolute = firstOf(sections, kSectionAbsoluteTimeout);
        const RUZDataSection* relative = firstOf(sections, kSectionRelativeTimeout);
        const RUZDataSection* language = firstOf(sections, kSectionLanguage);
        if (absolute || relative || language)
            record.push_back(value("MANAGEMENT", "true"));
        if (absolute && absolute->data.size() == 3) {
            const std::int64_t seconds = std::int64_t{bytesToUInt(stdBytes(absolute->data))} * 900 + kQuarterHourZero;
            // The time is shown in UTC without the zone letter.
            std::string stamp = getIsoTimestamp(false, true, seconds, 0);
            if (!stamp.empty() && stamp.back() == 'Z')
                stamp.pop_back();
            record.push_back(value("MANAGEMENT:absoluteTimeout",
                                   QString::fromStdString(stamp) + " (signalled: 0x" + hexBytes(absolute->data) + ")"));
        }
        if (relative && relative->data.size() == 2) {
            const unsigned n = bytesToUInt(stdBytes(relative->data));
            record.push_back(value("MANAGEMENT:relativeTimeout", QString::number(n) + "minute" + (n > 1 ? "s" : "")));
        }
        if (language && language->data.size() == 3)
            record.push_back(value(
                "MANAGEMENT:defaultLanguage",
                QString::fromLatin1(escapeHtml(iso639LanguageName(QString::fromLatin1(language->data)).toUtf8()))));
    }

    HtmlTemplate::List positions, regions;
    const RUZDataSection* positionSection = firstOf(sections, kSectionPositions);
    if (positionSection && positionSection->data.size() % 6 == 0) {
        const std::uint8_t* title;
        std::uint16_t titleLength;
        RUZ_GetObjectTitle(object, &title, &titleLength);
        const QByteArray query =
            percentEncode(stripControlCodes(QByteArray(reinterpret_cast<const char*>(title), titleLength)));
        for (qsizetype at = 0, k = 1; at < positionSection->data.size(); at += 6, ++k) {
            const std::string chunk = stdBytes(positionSection->data.mid(at, 6));
            std::string degrees, decimal;
            parseGeoPosition(chunk, degrees, " ", false);
            parseGeoPosition(chunk, decimal, "", true);
            const QByteArray url =
                QByteArray(kMapService) + "?q=\"" + query + "\"@" + QByteArray::fromStdString(decimal);
            positions.push_back(
                {value("value", QString::fromStdString(degrees)), value("url", jhtml::scriptAttribute(url)),
                 value("label", "Position " + QString::number(k)),
                 value("debugInfo",
                       debug ? " (signalled: 0x" + hexBytes(positionSection->data.mid(at, 6)) + ")" : QString())});
        }
    }
    int r = 0;
    for (const RUZDataSection& section : sections) {
        if (section.type != kSectionRegion)
            continue;
        if (section.data.size() % 6 != 0)
            break;
        HtmlTemplate::List points;
        for (qsizetype at = 0; at < section.data.size(); at += 6) {
            std::string degrees;
            parseGeoPosition(stdBytes(section.data.mid(at, 6)), degrees, " ", false);
            points.push_back({value("position", QString::fromStdString(degrees))});
        }
        regions.push_back(
            {value("label", "Region " + QString::number(++r)),
             {"ITEMS", {}, true, points},
             value("debugInfo", debug ? "<br />(signalled: 0x" + hexBytes(section.data) + ")" : QString())});
    }
    const bool geo = !positions.empty() || !regions.empty();
    record.push_back({"POSITIONS", {}, true, positions});
    record.push_back({"REGIONS", {}, true, regions});
    record.push_back(value("POSITION_OR_REGION", geo ? "true" : "false"));
    return record;
}
