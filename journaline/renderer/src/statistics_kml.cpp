// The statistics page and the KML document of an object's positions and regions.

#include "journaline/string_tools.h"
#include "renderer_html_private.h"

namespace {

using Field = HtmlTemplate::Field;
using Record = HtmlTemplate::Record;

constexpr const char* kStatisticsTemplate = "/templates/services/journaline/statistics.html";
constexpr const char* kKmlTemplate = "/templates/services/journaline/default.kml";
constexpr std::uint8_t kSectionPositions = 0xB0;
constexpr std::uint8_t kSectionRegion = 0xB1;

Field value(const QString& name, const QString& text)
{
    return {name, text, false, {}};
}

Record fieldset(const QString& label, std::initializer_list<std::pair<const char*, unsigned>> items)
{
    HtmlTemplate::List rows;
    for (const auto& [name, number] : items)
        rows.push_back({value("name", name), value("value", QString::number(number))});
    return {value("label", label), {"ITEMS", {}, true, rows}};
}

// XML text: what escapeHtml gives, with the control bytes and non-characters XML forbids replaced.
QString kmlText(const QByteArray& nml)
{
    const QByteArray plain = RUZRenderer::stripControlCodes(nml);
    QByteArray out;
    for (std::uint32_t u : decodeUtf8(plain)) {
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            u = ' ';
        if (u == 0xFFFE || u == 0xFFFF || (u >= 0xD800 && u <= 0xDFFF) || u >= 0x10000)
            u = 0xFFFD;
        if (u < 128 && u != '<' && u != '>' && u != '&')
            out += static_cast<char>(u);
        else
            out += "&#" + QByteArray::number(u) + ";";
    }
    return QString::fromLatin1(out);
}

QString coordinate(double degrees)
{
    return QString::number(degrees, 'g', 10);
}

} // namespace

QByteArray RUZRendererHTML::renderStatistics()
{
    RUZStatistics s;
    getStatistics(s);
    if (!d->statisticsTemplate)
        d->statisticsTemplate = std::make_unique<HtmlTemplate>(kStatisticsTemplate, styleRoot, theme);
    HtmlTemplate& page = *d->statisticsTemplate;
    page.refresh(d->reloadTemplates);
    page.setVariable("PAGE-ROOT", pageRoot);
    page.setVariable("PAGE-HOME-URL", pageRoot + "0.html?hist=0");
    const HtmlTemplate::List fieldsets{
        fieldset("Objects",
                 {{"Updated", s.objectsUpdated}, {"Stored", s.objectsStored}, {"EverStored", s.objectsEverStored}}),
        fieldset("Data Groups", {{"Processed", s.dataGroupsProcessed},
                                 {"Invalid", s.dataGroupsInvalid},
                                 {"Management (TOC)", s.managementDataGroups},
                                 {"Fragments", s.splitDataGroups}}),
        fieldset("Data Segments", {{"Size", s.blockSize}, {"Free", s.freeBlocks}, {"Total", s.blockCount}}),
        fieldset("Directory List", {{"EntriesFree", s.entriesFree}, {"EntriesTotal", s.entriesTotal}}),
        fieldset("Memory Manager", {{"Used", s.storage - s.freeStorage},
                                    {"Free", s.freeStorage},
                                    {"Storage", s.storage},
                                    {"Management Overhead", s.managementOverhead},
                                    {"Total", s.objectMemorySize}}),
    };
    page.setList("FIELDSETS", fieldsets);
    return page.render(d->showTemplateInstructions).toUtf8();
}

int RUZRendererHTML::renderKml(const RUZObjectBuffer* object, QByteArray& reply)
{
    std::vector<RUZDataSection> sections;
    if (collectDataSections(object, sections) == -1)
        return -1;
    const auto positionsAt = std::find_if(sections.begin(), sections.end(),
                                          [](const RUZDataSection& s) { return s.type == kSectionPositions; });
    const bool hasRegion =
        std::any_of(sections.begin(), sections.end(), [](const RUZDataSection& s) { return s.type == kSectionRegion; });
    if (positionsAt == sections.end() && !hasRegion)
        return -1;
    if (!d->kmlTemplate)
        d->kmlTemplate = std::make_unique<HtmlTemplate>(kKmlTemplate, styleRoot, theme);
    HtmlTemplate& kml = *d->kmlTemplate;
    kml.refresh(d->reloadTemplates);

    const std::uint8_t* text;
    std::uint16_t length;
    RUZ_GetObjectTitle(object, &text, &length);
    const QString title = kmlText(QByteArray(reinterpret_cast<const char*>(text), length));
    RUZ_GetObjectBody(object, &text, &length);
    const QString body = kmlText(QByteArray(reinterpret_cast<const char*>(text), length));

    HtmlTemplate::List placemarks, regions;
    if (positionsAt != sections.end() && positionsAt->data.size() % 6 == 0) {
        for (qsizetype at = 0, k = 1; at < positionsAt->data.size(); at += 6, ++k) {
            int latitude = 0, longitude = 0;
            const QByteArray chunk = positionsAt->data.mid(at, 6);
            readGeoPair(std::string(chunk.constData(), 6), &latitude, &longitude);
            std::string position;
            formatGeoPosition(latitude, longitude, position, "&nbsp;", false);
            placemarks.push_back(
                {value("name", title + " - Position " + QString::number(k)),
                 value("coordinates", coordinate(longitude / 46000.0) + "," + coordinate(latitude / 92000.0)),
                 value("CDATA", body + "<br /><br />" + QString::fromStdString(position) + "<br /><br />")});
        }
    }
    int r = 0;
    for (const RUZDataSection& section : sections) {
        if (section.type != kSectionRegion)
            continue;
        if (section.data.size() % 6 != 0)
            break;
        QString positionsText, lines, lastLine;
        for (qsizetype at = 0; at < section.data.size(); at += 6) {
            int latitude = 0, longitude = 0;
            readGeoPair(std::string(section.data.constData() + at, 6), &latitude, &longitude);
            std::string position;
            formatGeoPosition(latitude, longitude, position, "&nbsp;", false);
            positionsText += QString::fromStdString(position) + ", ";
            lastLine = "\t\t\t\t\t\t\t" + coordinate(longitude / 46000.0) + "," + coordinate(latitude / 92000.0) + "\n";
            lines += lastLine;
        }
        if (section.data.size() == 18)
            lines += lastLine;
        regions.push_back({value("name", title + " - Region " + QString::number(++r)), value("coordinates", lines),
                           value("CDATA", positionsText + "<br /><br />")});
    }
    kml.setList("PLACEMARKS", placemarks);
    kml.setList("PLACEMARKS2", regions);
    reply = kml.render(d->showTemplateInstructions).toUtf8();
    return static_cast<int>(reply.size());
}
