#pragma once

// The HTML side of the Journaline web renderer: answers each request with a style-folder file, a
// compiled-in "jourc/" file, the statistics page, a KML document, the version answer of an open page
// or an object page, and turns the decoder's notifications into per-object version counters.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "journaline/html_template.h"
#include "journaline/ruz_renderer.h"

/// A data section of an object's text: its type and its data (continuations appended).
struct RUZDataSection {
    std::uint8_t type = 0;
    QByteArray data;
};

/// The strings defined on one page (type-0x21 sections).
struct RUZStringTable {
    std::map<std::uint8_t, QByteArray> strings;
};

class RUZRendererHTML : public RUZRenderer {
public:
    RUZRendererHTML(bool showTemplateInstructions, bool reloadTemplates, const std::string& styleRoot,
                    const std::string& theme);
    ~RUZRendererHTML() override;

    bool onObjectNotification(int objectId, int flags) override;
    int render(RUZRequest request, QByteArray& reply) override;
    void setStyleRoot(const char* root) override;
    void setTheme(const char* theme) override;

    void setShowTemplateInstructions(const bool& show);
    void setReloadTemplates(const bool& reload);
    void applyObjectNotifications();
    int replyPage(QByteArray& reply);
    static QString mimeTypeForFile(const QString& fileName);

    // NML conversion.
    static QByteArray escapeHtml(const QByteArray& utf8);
    static QByteArray escapeHtml(const char* data, int length);
    static QByteArray percentEncode(const QByteArray& utf8);
    QString& nmlToHtml(QString& out, const std::uint16_t& objectId, const QByteArray& text, RUZStringTable& strings);
    QString& nmlToHtml(QString& out, const std::uint16_t& objectId, const std::uint8_t* text, int length,
                       RUZStringTable& strings);
    static int collectDataSections(const RUZObjectBuffer* object, std::vector<RUZDataSection>& sections);

    // Pages.
    int renderObjectPage(const RUZObjectBuffer* object, std::uint8_t resultCode, QByteArray& reply,
                         const std::uint16_t& objectId, const QString& historyQuery, const RUZHistoryPath& path);
    void historyItems(const RUZHistoryPath& path, RUZStringTable& strings);
    HtmlTemplate::Record objectTitle(const RUZObjectBuffer* object, std::uint16_t objectId, RUZStringTable& strings);
    HtmlTemplate::Record tickerObject(const RUZObjectBuffer* object, std::uint16_t objectId, RUZStringTable& strings);
    HtmlTemplate::Record textObject(const RUZObjectBuffer* object, std::uint16_t objectId, RUZStringTable& strings);
    HtmlTemplate::Record listObject(const RUZObjectBuffer* object, std::uint16_t objectId, RUZStringTable& strings);
    HtmlTemplate::Record menuItems(const RUZObjectBuffer* object, std::uint16_t objectId, int highlightId,
                                   const QString& historyQuery, RUZStringTable& strings);
    HtmlTemplate::Record linkInformation(std::uint16_t objectId, const std::vector<RUZDataSection>& sections,
                                         const QString& historyQuery, RUZStringTable& strings);
    HtmlTemplate::Record additionalInfo(const RUZObjectBuffer* object, std::uint16_t objectId,
                                        const std::vector<RUZDataSection>& sections, RUZStringTable& strings);
    QByteArray renderStatistics();
    int renderKml(const RUZObjectBuffer* object, QByteArray& reply);

    struct Private;

private:
    std::unique_ptr<Private> d;
};

/// The English name of an ISO 639-2 code (bibliographic or terminology, any case); "" when unknown.
QString iso639LanguageName(const QString& code);
