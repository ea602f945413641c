#pragma once

// The request side of the Journaline web renderer: parses a raw GET request, applies the page's
// "hist" navigation path and hands the request to the page builder.

#include <QByteArray>
#include <QMap>
#include <QString>
#include <cstdint>
#include <vector>

#include "journaline/nsj_api_provider.h"

struct RUZRequest {
    QString raw;
    QString path; ///< the URL path with its query
    QString dir;  ///< the path up to and including its last "/"
    QString file; ///< after that "/", up to the first "?"
};

class RUZRenderer : public NSJAPIProvider {
public:
    RUZRenderer();
    ~RUZRenderer() override;

    virtual int initRenderer(bool crcCheck, std::uint8_t extHeaderLength);
    /// Fills the reply; returns its length, or -1 when the request cannot be answered.
    virtual int render(RUZRequest request, QByteArray& reply) = 0;
    virtual void setStyleRoot(const char* root);
    virtual void setTheme(const char* theme);

    int handleRequest(const QString& raw, QByteArray& reply);
    QString parseRequest(const QString& raw, RUZRequest& request);
    int buildHttpResponse(QByteArray& reply, const QString& contentType, int length);
    QString getContentType() const;
    void setPageRoot(const char* root);
    void setAddHttpHeader(bool add);
    int setAutoCycle(const std::vector<std::uint16_t>& ids, int interval);

    static QString urlDecode(const QString& text);
    static QByteArray stripControlCodes(const QByteArray& bytes);

    bool debug = false;
    bool autoCycle = false;
    int autoCycleInterval = 0;
    std::int64_t startTime;
    QString pageRoot;
    QString styleRoot = "style";
    QString theme;
    QMap<QString, QString> parameters;
    std::vector<std::uint16_t> autoCycleIds;
    bool addHttpHeader = true;
    QString contentType = "text/html";
};

/// Code points of UTF-8 bytes; malformed sequences give 0xFFFF.
std::vector<std::uint32_t> decodeUtf8(const QByteArray& bytes);
/// Drops NML control codes: 0x10-0x14, 0x1A/0x1B sections, 0x1C/0x1D pairs.
QByteArray stripControlCodes(const char* data, int length);
