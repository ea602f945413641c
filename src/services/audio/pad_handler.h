#pragma once

#include <QMap>
#include <QMutex>
#include <QRegularExpression>
#include <QString>
#include <QVector>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "common/json/json_value.h"

struct DabPadDecoder;
struct DABplusStreamInfo;

namespace ZTV {

/// A data service carried in the X-PAD of an audio service. The handler keeps one reference on it while the
/// application is registered.
class PadClient {
public:
    virtual ~PadClient() = default;
    /// One complete X-PAD data group, on the stick callback thread.
    virtual void padDataGroup(const std::uint8_t* data, int length) = 0;
    /// The X-PAD application type the PAD decoder files the data groups under.
    virtual int padApplicationType() const = 0;
    virtual QString padShortName() const = 0;
    virtual void padAddRef() = 0;
    virtual void padRelease() = 0;
};

/// One X-PAD application of a child service.
struct PadApplication {
    PadClient* child = nullptr;
    std::unique_ptr<std::uint8_t[]> buffer; ///< the PAD decoder's work buffer for this application
    std::uint8_t applicationType = 0;
    bool active = true;
};

struct IntelliTextSubMenu {
    QString name;
    QVector<QString> items;
};

/// The programme-associated data of a DAB or DAB+ audio service (EN 300 401, 7.4): the PAD decoder with the
/// dynamic-label application and one application per X-PAD child, and what the labels carry: DL Plus items
/// (ETSI TS 102 980) and intelliText menus.
///
/// The decoder side (open, close, registerPadApplication, processFrame) runs under the audio service's
/// mutex; dlPlusInfo and intelliTextInfo run on HTTP threads. stateMutex_ guards what both sides touch.
class PadHandler {
public:
    /// A new dynamic label is complete; called inside processFrame.
    using LabelCallback = std::function<void(const QString& label)>;
    /// DL Plus with item running set: the now-playing texts.
    using NowPlayingCallback = std::function<void(const QString& artist, const QString& title)>;

    static constexpr std::uint32_t kBufferBytes = 0x3C000;

    PadHandler();
    ~PadHandler();
    PadHandler(const PadHandler&) = delete;
    PadHandler& operator=(const PadHandler&) = delete;

    void setCallbacks(LabelCallback label, NowPlayingCallback nowPlaying);

    /// Creates the PAD decoder and registers the dynamic label; false (logged) when either fails.
    bool open();
    /// Unregisters and releases every child (last to first) and frees the PAD decoder.
    void close();
    bool isOpen() const { return decoder_ != nullptr; }
    /// The next decoder opening takes the next label whatever its toggle.
    void forgetLabelToggle() { lastLabelToggle_ = kNoToggle; }

    void registerPadApplication(PadClient* child, const bool& log);
    /// Unregisters one child and releases it.
    void unregisterPadApplication(PadClient* child);
    int applicationCount() const { return static_cast<int>(applications_.size()); }

    /// The PAD of one decoded frame: feeds it to the PAD decoder and takes a new dynamic label.
    void processFrame(const DABplusStreamInfo* info);

    /// Resets the DL Plus state (construction and retranslation).
    void resetDlPlus();
    /// Removes the items of the content types 1 to 11.
    void removeDlPlusItems();

    JsonValue dlPlusInfo();
    JsonValue intelliTextInfo();

    static QString dlPlusContentTypeName(int contentType);
    static const char* padDecoderErrorText(int code);

    /// The DL Plus and intelliText steps on one decoded label (labelBytes: its length in the PAD decoder).
    void applyDlPlus(const std::uint8_t* command, int commandLength, const QString& label, int labelBytes);
    void applyIntelliText(const QString& label);

private:
    static constexpr std::uint8_t kNoToggle = 0xFF;

    static int padDataGroupCallback(const std::uint8_t* data, std::uint32_t length, void* user);
    void takeLabel();

    DabPadDecoder* decoder_ = nullptr;
    std::vector<PadApplication> applications_;
    std::unique_ptr<std::uint8_t[]> labelBuffer_;
    std::uint8_t lastLabelToggle_ = kNoToggle;
    LabelCallback onLabel_;
    NowPlayingCallback onNowPlaying_;
    QRegularExpression intelliTextExpression_;

    mutable QMutex stateMutex_; // guards every field below
    bool dlPlusChanged_ = true;
    bool itemToggle_ = false;
    bool itemRunning_ = false;
    QString artist_;
    QString title_;
    QMap<int, QString> items_; // DL Plus content type (0..63) to its text
    JsonValue dlPlusJson_;
    QMap<QString, QVector<IntelliTextSubMenu>> menus_;
    bool intelliTextChanged_ = true;
    JsonValue intelliTextJson_;
};

} // namespace ZTV
