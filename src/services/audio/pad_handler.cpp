#include "services/audio/pad_handler.h"

#include <QCoreApplication>
#include <QMutexLocker>

#include <algorithm>

#include "common/log/logger.h"
#include "dabdecoder/pad_decoder.h"
#include "dabplus/dabplus_decoder.h"
#include "receiver/dab_labels.h"

namespace ZTV {

namespace {

constexpr std::uint8_t kDynamicLabelType = 2;
constexpr std::uint8_t kDataGroupFlag = 1;
constexpr int kMaxContentType = 63;
constexpr int kMaxStart = 127;
constexpr int kMaxLengthMarker = 126;
constexpr int kItemTypesEnd = 11; // content types 1 to 11 describe the running item

// ETSI TS 102 980, Annex A: the content types' names (0 and 54 to 58 have none here).
const char* const kContentTypeNames[64] = {
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "unknown"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Title"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Album"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Track #"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Artist"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Composition"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Movement"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Conductor"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Composer"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Band"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Comment"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Genre"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "News"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "News Local"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Stockmarket"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Sport"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Lottery"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Horoscope"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Daily Diversion"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Health"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Event"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Scene"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Cinema"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Tv"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Date & Time"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Weather"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Traffic"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Alarm"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Advertisement"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Url"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Other"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Stationname Short"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Stationname"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Now"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Next"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Part"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Host"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Editorial Staff"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Frequency"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Homepage"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Subchannel"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Phone Hotline"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Phone Studio"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Phone Other"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "SMS Studio"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "SMS Other"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "eMail Hotline"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "eMail Studio"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "eMail Other"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "MMS Other"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Chat"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Chat Center"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Vote Question"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Vote Centre"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "unknown"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "unknown"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "unknown"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "unknown"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "unknown"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Place"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Appointment"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Identifier"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "Purchase"),
    QT_TRANSLATE_NOOP("ServiceAudioDAB", "DataNumberOrLink"),
};

struct Category {
    const char* name;
    int first;
    int last;
};

constexpr Category kCategories[] = {
    {QT_TRANSLATE_NOOP("ServiceAudioDAB", "Item"), 1, 11},
    {QT_TRANSLATE_NOOP("ServiceAudioDAB", "Info"), 12, 30},
    {QT_TRANSLATE_NOOP("ServiceAudioDAB", "Programme"), 31, 40},
    {QT_TRANSLATE_NOOP("ServiceAudioDAB", "Interactivity"), 41, 53},
    {QT_TRANSLATE_NOOP("ServiceAudioDAB", "Descriptor"), 54, 63},
};

struct PadErrorText {
    int code;
    const char* text;
};

constexpr PadErrorText kPadErrorTexts[] = {
    {1, "missing ressource(not enough memory, no PAD Decoder handle, no apptype decoder available)"},
    {2, "internal status message: no x pad available-->only f-pad decoding, no applications will be decoded"},
    {3, "a reserved parameter is used-->not allowed according to the standard"},
    {4, "could neither find a content indicator in this pad field nor using the previous content indicator--> "
        "this PAD field can not be decoded"},
    {5, "there is no complete dynamic label(DL) or DL command in the DL assembling buffer of the PAD decoder-->feed "
        "more input data to the PAD decoder"},
    {6, "no callback defined for apptype"},
};

// "[menu][position] - submenu[item]: text" labels (intelliText).
const char* const kIntelliTextPattern =
    R"(\s*(\+\+)?([\w_]{1,16})(\[(\d{1,3})\])?\s*-\s*([\w_]{1,16})(\[(\d{1,3})\])\s*:\s*(.*)\s*)";

QString translated(const char* text)
{
    return QCoreApplication::translate("ServiceAudioDAB", text);
}

} // namespace

PadHandler::PadHandler()
    : labelBuffer_(std::make_unique<std::uint8_t[]>(kBufferBytes)),
      intelliTextExpression_(QString::fromLatin1(kIntelliTextPattern))
{
}

PadHandler::~PadHandler()
{
    close();
}

void PadHandler::setCallbacks(LabelCallback label, NowPlayingCallback nowPlaying)
{
    onLabel_ = std::move(label);
    onNowPlaying_ = std::move(nowPlaying);
}

bool PadHandler::open()
{
    close();
    lastLabelToggle_ = kNoToggle;
    decoder_ = DABPAD_Create();
    if (decoder_ == nullptr) {
        ZTV_LOG(LogError, LogAudioServices,
                QStringLiteral("ServiceAudioDAB::registerPadApplication() -> error: could not create a PAD decoder!"));
        return false;
    }
    if (DABPAD_RegisterApplication(labelBuffer_.get(), kBufferBytes, DABPAD_DynamicLabelCallback, decoder_,
                                   kDynamicLabelType, kDataGroupFlag, decoder_) != 0) {
        ZTV_LOG(LogError, LogAudioServices,
                QStringLiteral("ServiceAudioDAB::registerPadApplication() -> error: could not initialize a PAD "
                               "decoder for dynamic labels!"));
        return false;
    }
    return true;
}

void PadHandler::close()
{
    while (!applications_.empty()) {
        PadApplication& application = applications_.back();
        if (decoder_ != nullptr)
            DABPAD_UnregisterApplication(application.applicationType, decoder_);
        if (application.child != nullptr)
            application.child->padRelease();
        applications_.pop_back();
    }
    if (decoder_ != nullptr) {
        DABPAD_Free(decoder_);
        decoder_ = nullptr;
    }
}

void PadHandler::registerPadApplication(PadClient* child, const bool& log)
{
    if (child == nullptr || decoder_ == nullptr)
        return;
    if (log)
        ZTV_LOG(LogDetail, LogAudioServices,
                QStringLiteral("ServiceAudioDAB::registerPadApplication() -> new PAD service [%1]")
                    .arg(child->padShortName()));
    if (std::any_of(applications_.begin(), applications_.end(),
                    [child](const PadApplication& a) { return a.child == child; }))
        return;
    child->padAddRef();
    PadApplication application;
    application.child = child;
    application.buffer = std::make_unique<std::uint8_t[]>(kBufferBytes);
    application.applicationType = static_cast<std::uint8_t>(child->padApplicationType());
    const std::uint8_t type = application.applicationType;
    std::uint8_t* buffer = application.buffer.get();
    applications_.push_back(std::move(application));
    if (DABPAD_RegisterApplication(buffer, kBufferBytes, padDataGroupCallback, child, type, kDataGroupFlag, decoder_) !=
        0) {
        ZTV_LOG(LogError, LogAudioServices,
                QStringLiteral("ServiceAudioDAB::registerPadApplication() -> error: could not initialize a PAD "
                               "decoder for apptype %1!")
                    .arg(type));
        applications_.pop_back();
        child->padRelease();
    }
}

void PadHandler::unregisterPadApplication(PadClient* child)
{
    const auto it = std::find_if(applications_.begin(), applications_.end(),
                                 [child](const PadApplication& a) { return a.child == child; });
    if (it == applications_.end())
        return;
    if (decoder_ != nullptr)
        DABPAD_UnregisterApplication(it->applicationType, decoder_);
    child->padRelease();
    applications_.erase(it);
}

int PadHandler::padDataGroupCallback(const std::uint8_t* data, std::uint32_t length, void* user)
{
    if (auto* child = static_cast<PadClient*>(user); child != nullptr)
        child->padDataGroup(data, static_cast<int>(length));
    return 0;
}

void PadHandler::processFrame(const DABplusStreamInfo* info)
{
    if (decoder_ == nullptr || info == nullptr || info->pad == nullptr)
        return;
    const std::int32_t lengths[2] = {info->padLength, info->secondPadLength};
    const std::uint8_t* part = info->pad;
    for (const std::int32_t length : lengths) {
        if (length <= 0)
            continue;
        const int result = DABPAD_Process(part, static_cast<std::uint32_t>(length), decoder_);
        if (result != 0)
            ZTV_LOG(LogNone, LogAudioServices,
                    QStringLiteral("ServiceAudioDAB::run() -> warning: could not decode PAD data '%1'")
                        .arg(QString::fromLatin1(padDecoderErrorText(result))));
        std::uint8_t toggle = 0;
        if (DABPAD_GetLabelToggle(&toggle, decoder_) == 0 && toggle != lastLabelToggle_) {
            lastLabelToggle_ = toggle;
            takeLabel();
        }
        part += length;
    }
}

void PadHandler::takeLabel()
{
    DabPadLabelInfo label{};
    if (DABPAD_GetDynamicLabel(&label, decoder_) != 0 || label.label == nullptr || label.labelLength == 0)
        return;
    const QString text = decodeDabLabel(label.charset, label.label, label.labelLength);
    if (label.dlPlus != nullptr && label.dlPlusLength > 0)
        applyDlPlus(label.dlPlus, static_cast<int>(label.dlPlusLength), text, label.labelLength);
    applyIntelliText(text);
    if (onLabel_)
        onLabel_(text);
}

void PadHandler::applyDlPlus(const std::uint8_t* d, int length, const QString& label, int labelBytes)
{
    if (d == nullptr || length < 1)
        return;
    static const QRegularExpression whiteSpace(QStringLiteral("\\s+"));
    QString artist;
    QString title;
    bool running = false;
    {
        QMutexLocker lock(&stateMutex_);
        const bool itemRunning = (d[0] & 0x04) != 0;
        if (itemRunning != itemRunning_) {
            itemRunning_ = itemRunning;
            dlPlusChanged_ = true;
        }
        const bool itemToggle = (d[0] & 0x08) != 0;
        if (itemToggle != itemToggle_) {
            itemToggle_ = itemToggle;
            for (int type = 1; type <= kItemTypesEnd; ++type)
                items_.remove(type);
            dlPlusChanged_ = true;
        }
        // Tags announced beyond the command's bytes are not there to read.
        const int tags = (d[0] & 3) + 1;
        for (int t = 0; t < tags && 3 + 3 * t < length; ++t) {
            const int type = d[1 + 3 * t];
            const int start = d[2 + 3 * t];
            const int marker = d[3 + 3 * t];
            const int count = marker + 1;
            if (type < 1 || type > kMaxContentType || start > kMaxStart || marker > kMaxLengthMarker ||
                start + count > labelBytes)
                continue;
            const QString part = label.mid(start, count);
            const bool deletes = count == 1 && part == QStringLiteral(" ");
            const QString text = deletes ? QString() : QString(part).replace(whiteSpace, QStringLiteral(" "));
            items_[type] = text;
            if (type == 4)
                artist_ = text;
            else if (type == 1)
                title_ = text;
            dlPlusChanged_ = true;
        }
        running = itemRunning_;
        artist = artist_;
        title = title_;
    }
    if (running && onNowPlaying_)
        onNowPlaying_(artist, title);
}

void PadHandler::applyIntelliText(const QString& label)
{
    const QRegularExpressionMatch match = intelliTextExpression_.match(label);
    if (!match.hasMatch())
        return;
    const QString menu = match.captured(2).trimmed();
    const QString position = match.captured(4).trimmed();
    const QString subMenuName = match.captured(5).trimmed();
    const int firstItem = match.captured(7).trimmed().toInt();
    QString text = match.captured(8);
    if (text.endsWith(QStringLiteral("...")))
        text.chop(3);
    else if (text.endsWith(QStringLiteral("..")))
        text.chop(2);
    else if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    const QStringList parts =
        text.contains(QLatin1Char(';')) ? text.split(QLatin1Char(';'), Qt::KeepEmptyParts) : QStringList{text};

    QMutexLocker lock(&stateMutex_);
    QVector<IntelliTextSubMenu>& subMenus = menus_[menu];
    IntelliTextSubMenu* subMenu = nullptr;
    if (position.isEmpty()) {
        const auto byName = [&]() -> IntelliTextSubMenu* {
            for (auto it = subMenus.rbegin(); it != subMenus.rend(); ++it) {
                if (it->name == subMenuName)
                    return &*it;
            }
            return nullptr;
        };
        subMenu = byName();
        if (subMenu == nullptr) {
            subMenus.append(IntelliTextSubMenu{subMenuName, {}});
            std::stable_sort(subMenus.begin(), subMenus.end(),
                             [](const IntelliTextSubMenu& a, const IntelliTextSubMenu& b) { return a.name < b.name; });
            subMenu = byName();
        }
    } else {
        const int p = position.toInt();
        while (subMenus.size() < p + 1)
            subMenus.append(IntelliTextSubMenu{});
        subMenu = &subMenus[p];
        if (subMenu->name != subMenuName) {
            subMenu->name = subMenuName;
            subMenu->items.clear();
        }
    }
    while (subMenu->items.size() < firstItem + parts.size())
        subMenu->items.append(QString());
    for (int i = 0; i < parts.size(); ++i)
        subMenu->items[firstItem + i] = parts[i].trimmed();
    intelliTextChanged_ = true;
}

void PadHandler::resetDlPlus()
{
    QMutexLocker lock(&stateMutex_);
    dlPlusChanged_ = true;
    itemToggle_ = false;
    itemRunning_ = false;
    artist_.clear();
    title_.clear();
    items_.clear();
}

void PadHandler::removeDlPlusItems()
{
    QMutexLocker lock(&stateMutex_);
    for (int type = 1; type <= kItemTypesEnd; ++type)
        items_.remove(type);
    dlPlusChanged_ = true;
}

JsonValue PadHandler::dlPlusInfo()
{
    QMutexLocker lock(&stateMutex_);
    if (dlPlusChanged_) {
        dlPlusChanged_ = false;
        JsonValue result(QStringLiteral("dlPlusInfo"), JsonValue::Array);
        for (const Category& category : kCategories) {
            if (category.first == 1 && !itemRunning_)
                continue;
            JsonValue data(QStringLiteral("data"), JsonValue::Array);
            bool any = false;
            for (auto it = items_.cbegin(); it != items_.cend(); ++it) {
                const int type = it.key();
                if (type < category.first || type > category.last || type <= 0 || it.value().isEmpty())
                    continue;
                JsonValue item;
                item << JsonValue(QStringLiteral("type"), QString::number(type))
                     << JsonValue(QStringLiteral("name"), dlPlusContentTypeName(type))
                     << JsonValue(QStringLiteral("content"), it.value());
                data << item;
                any = true;
            }
            if (!any)
                continue;
            JsonValue entry;
            entry << JsonValue(QStringLiteral("name"), translated(category.name)) << data;
            result << entry;
        }
        dlPlusJson_ = result;
    }
    return dlPlusJson_;
}

JsonValue PadHandler::intelliTextInfo()
{
    QMutexLocker lock(&stateMutex_);
    if (intelliTextChanged_) {
        intelliTextChanged_ = false;
        JsonValue result(QStringLiteral("intelliTextInfo"), JsonValue::Array);
        for (auto it = menus_.cbegin(); it != menus_.cend(); ++it) {
            JsonValue subMenus(QStringLiteral("subMenus"), JsonValue::Array);
            for (const IntelliTextSubMenu& subMenu : it.value()) {
                JsonValue data(QStringLiteral("data"), JsonValue::Array);
                bool any = false;
                for (const QString& item : subMenu.items) {
                    if (item.isEmpty())
                        continue;
                    data << JsonValue(QString(), item);
                    any = true;
                }
                if (!any)
                    continue;
                JsonValue entry;
                entry << JsonValue(QStringLiteral("name"), subMenu.name) << data;
                subMenus << entry;
            }
            JsonValue menu;
            menu << JsonValue(QStringLiteral("name"), it.key()) << subMenus;
            result << menu;
        }
        intelliTextJson_ = result;
    }
    return intelliTextJson_;
}

QString PadHandler::dlPlusContentTypeName(int contentType)
{
    if (contentType < 0 || contentType > kMaxContentType)
        return translated(QT_TRANSLATE_NOOP("ServiceAudioDAB", "unknown"));
    return translated(kContentTypeNames[contentType]);
}

const char* PadHandler::padDecoderErrorText(int code)
{
    for (const PadErrorText& row : kPadErrorTexts) {
        if (row.code == code)
            return row.text;
    }
    return "no error";
}

} // namespace ZTV
