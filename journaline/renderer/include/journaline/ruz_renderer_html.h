#pragma once

// The HTML side of the Journaline web renderer: answers each request with a style-folder file, a
// compiled-in "jourc/" file, the statistics page, a KML document, the version answer of an open page
// or an object page, and turns the decoder's notifications into per-object version counters.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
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

/// The title of an object page that cannot show its object, for a result code of the decoder: the English
/// text, and the key under which the interface's text table translates it (JOURNALINE.TITLES.<key>).
struct RUZFailureTitle {
    int code;
    const char* key;
    const char* text;
};

/// The error box of such a page, for a result code of the decoder or one of the cases below: its English
/// title and text, and the key under which the text table translates them (JOURNALINE.ERRORS.<key>.TITLE
/// and .TEXT).
struct RUZErrorBox {
    int code;
    const char* key;
    const char* title;
    const char* text;
};

/// The cases of an error box that the renderer finds itself, before the decoder's result code counts.
constexpr int kRUZInvalidSections = -1; ///< the object's data sections cannot be read
constexpr int kRUZNoConfiguration = -2; ///< nothing of the service has been received yet
constexpr int kRUZNoMainMenu = -3;      ///< the main menu was asked for and has not arrived

/// Every title such a page can have; the last row answers every code that no other row names.
std::span<const RUZFailureTitle> ruzFailureTitles();
/// Every error box such a page can show; the last row answers every case that no other row names.
std::span<const RUZErrorBox> ruzErrorBoxes();
