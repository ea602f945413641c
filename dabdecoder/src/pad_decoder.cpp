// Programme-associated data (ETSI EN 300 401, clause 7): F-PAD, X-PAD contents indicators, data groups
// per X-PAD application, and the dynamic label with DL Plus (ETSI TS 102 980).

#include "dabdecoder/pad_decoder.h"

#include "dabdecoder/crc.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr std::uint8_t kNoToggle = 2;
constexpr int kMaxContentsIndicators = 4;
constexpr int kLabelSegments = 8;
constexpr int kSegmentBytes = 16;
constexpr int kLabelBytes = kLabelSegments * kSegmentBytes;
constexpr std::uint32_t kShortXpadBytes = 4;
constexpr std::uint32_t kShortSubFieldBytes = 3;
constexpr std::uint32_t kDlPrefixAndCrc = 4;
constexpr std::uint32_t kMinReRegisterBuffer = 32;

// Sub-field lengths of a variable-size X-PAD by length index (EN 300 401, 7.4.3).
constexpr std::uint8_t kSubFieldLengths[8] = {4, 6, 8, 12, 16, 24, 32, 48};

enum XpadKind : std::uint8_t { kNoXpad = 0, kShortXpad = 1, kVariableXpad = 2 };
enum XpadApplication : std::uint8_t {
    kEndMarker = 0,
    kLengthIndicator = 1,
    kDynamicLabel = 2,
};
enum DlCommand : std::uint8_t { kClearDisplay = 1, kDlPlus = 2 };
enum DlKind : std::uint8_t { kSegments = 0, kCommand = 1 };

struct Application {
    std::uint8_t* buffer;
    std::uint32_t fill;
    std::uint32_t size;
    DabPadCallback callback;
    void* user;
    std::uint8_t type;
    std::uint32_t expected;
    std::uint8_t dataGroups;
    std::uint8_t inProgress;
};

struct ContentsIndicator {
    std::uint8_t type;
    std::uint8_t length;
};

struct Xpad {
    std::uint32_t position; // PAD index of the X-PAD's first data byte (read downwards)
    ContentsIndicator indicators[kMaxContentsIndicators];
    std::uint32_t length;
    std::uint8_t count;
};

struct LengthIndicator {
    std::uint16_t length;
    std::uint16_t crc;
    std::uint8_t pending;       // a checked length waits for its data group
    std::uint8_t crcIncomplete; // short X-PAD: the CRC's second byte comes in the next X-PAD
    std::uint8_t lengthBytes[2];
};

struct DynamicLabel {
    std::uint8_t segments[kLabelSegments][kSegmentBytes];
    std::uint8_t segmentLength[kLabelSegments];
    std::uint8_t assembledLength;
    std::uint8_t assemblingToggle;
    std::uint8_t assemblingKind;
    std::uint8_t label[kLabelBytes];
    std::uint8_t labelLength;
    std::uint8_t dlPlus[kLabelBytes];
    std::uint8_t dlPlusLength;
    std::uint8_t lastCommand;
    std::uint8_t segmentCount;
    std::uint8_t charset;
    std::uint8_t assemblingCharset;
    std::uint8_t labelToggle;
    std::uint8_t dlPlusToggle;
    std::uint8_t complete;
    std::uint8_t changeCounter;
    std::uint8_t received[kLabelSegments];
    std::uint8_t linkBit;
};

} // namespace

struct DabPadDecoder {
    Application applications[kDabPadMaxApplications];
    std::uint8_t applicationCount;
    std::uint8_t fpadType;
    std::uint8_t xpadKind;
    std::uint8_t previousXpadKind;
    std::uint8_t byteLIndicator;
    std::uint8_t type2Indicator, type2State, type2FlagA, type2FlagB;
    std::uint8_t ciFlag;
    std::uint8_t z;
    Xpad current;
    Xpad previous;
    LengthIndicator indicator;
    DynamicLabel label;
    std::uint32_t errors;
};

namespace {

void blankLabel(DynamicLabel& l)
{
    std::memset(l.label, ' ', sizeof(l.label));
    l.labelLength = 0;
}

void startMessage(DynamicLabel& l, std::uint8_t toggle, std::uint8_t kind)
{
    std::memset(l.segments, ' ', sizeof(l.segments));
    std::memset(l.segmentLength, 0, sizeof(l.segmentLength));
    std::memset(l.received, 0, sizeof(l.received));
    l.assembledLength = 0;
    l.segmentCount = 0;
    l.assemblingToggle = toggle;
    l.assemblingKind = kind;
    l.complete = 0;
}

void initLabel(DynamicLabel& l)
{
    l = DynamicLabel{};
    startMessage(l, kNoToggle, kSegments);
    blankLabel(l);
    std::memset(l.dlPlus, 0, sizeof(l.dlPlus));
    l.labelToggle = kNoToggle;
    l.dlPlusToggle = kNoToggle;
}

/// Byte i of the sub-field or X-PAD that starts at PAD index start (X-PAD bytes run downwards).
std::uint8_t xpadByte(const std::uint8_t* pad, std::uint32_t start, std::uint32_t i)
{
    return pad[start - i];
}

int deliver(Application& a, const std::uint8_t* pad, std::uint32_t start, std::uint32_t length)
{
    if (!a.dataGroups)
        a.expected = length;
    // Bytes after the end of a data group are padding.
    const std::uint32_t take = a.expected != 0 ? std::min(length, a.expected - std::min(a.fill, a.expected)) : length;
    if (a.fill + take > a.size || a.buffer == nullptr) {
        a.fill = 0;
        a.inProgress = 0;
        return kDabPadMissingResource;
    }
    for (std::uint32_t i = 0; i < take; ++i)
        a.buffer[a.fill++] = xpadByte(pad, start, i);
    if (a.expected == 0 || a.fill < a.expected)
        return kDabPadOk;
    const std::uint32_t size = a.fill;
    a.expected = 0;
    a.fill = 0;
    a.inProgress = 0;
    if (a.callback == nullptr || a.callback(a.buffer, size, a.user) != 0)
        return kDabPadCallbackFailed;
    return kDabPadOk;
}

/// The expected length of a dynamic-label data group from its prefix (EN 300 401, 7.4.5.2).
std::uint32_t dynamicLabelLength(const std::uint8_t* pad, std::uint32_t start, std::uint32_t length)
{
    if (length < 2)
        return length;
    const std::uint8_t prefix0 = xpadByte(pad, start, 0);
    const std::uint8_t prefix1 = xpadByte(pad, start, 1);
    if ((prefix0 & 0x10) == 0)
        return (prefix0 & 0x0F) + 1u + kDlPrefixAndCrc;
    switch (prefix0 & 0x0F) {
    case kDlPlus:
        return (prefix1 & 0x0F) + 1u + kDlPrefixAndCrc;
    case kClearDisplay:
        return kDlPrefixAndCrc;
    default:
        return length;
    }
}

bool registeredWithDataGroups(const DabPadDecoder& d, std::uint8_t type)
{
    for (int i = 0; i < d.applicationCount; ++i)
        if (d.applications[i].type == type && d.applications[i].dataGroups)
            return true;
    return false;
}

bool startsDataGroup(const DabPadDecoder& d, std::uint8_t type)
{
    for (int i = 0; i < d.applicationCount; ++i)
        if (d.applications[i].type == type)
            return true;
    return false;
}

void takeLengthIndicator(DabPadDecoder& d, const std::uint8_t* pad, std::uint32_t start, std::uint32_t length,
                         bool shortXpad)
{
    LengthIndicator& li = d.indicator;
    li = LengthIndicator{};
    if (length < 3)
        return;
    li.lengthBytes[0] = xpadByte(pad, start, 0);
    li.lengthBytes[1] = xpadByte(pad, start, 1);
    li.length = static_cast<std::uint16_t>((li.lengthBytes[0] & 0x3F) << 8 | li.lengthBytes[1]);
    li.crc = static_cast<std::uint16_t>(xpadByte(pad, start, 2) << 8);
    if (shortXpad) {
        li.crcIncomplete = 1;
        return;
    }
    if (length < 4)
        return;
    li.crc = static_cast<std::uint16_t>(li.crc | xpadByte(pad, start, 3));
    if (Crc16Check(li.lengthBytes, 2, li.crc))
        li.pending = 1;
    else
        li.length = 0;
}

/// Step through the contents indicators of the current X-PAD, delivering sub-fields.
int processSubFields(DabPadDecoder& d, const std::uint8_t* pad)
{
    int status = kDabPadOk;
    std::uint32_t start = d.current.position;
    for (int c = 0; c < d.current.count; ++c) {
        const ContentsIndicator ci = d.current.indicators[c];
        if (ci.type == kEndMarker)
            break;
        LengthIndicator& li = d.indicator;
        if (li.crcIncomplete && d.xpadKind == kShortXpad && !d.ciFlag) {
            li.crc = static_cast<std::uint16_t>(li.crc | xpadByte(pad, start, 0));
            li.crcIncomplete = 0;
            if (Crc16Check(li.lengthBytes, 2, li.crc))
                li.pending = 1;
            else
                li.length = 0;
            return status; // the rest of this X-PAD carries nothing
        }
        // The length indicator belongs to the next data group that starts; the dynamic label, which
        // takes its length from its own prefix, may come in between and leaves it pending.
        if (li.pending && d.ciFlag && ci.type != kDynamicLabel && startsDataGroup(d, ci.type)) {
            for (int i = 0; i < d.applicationCount; ++i) {
                if (d.applications[i].type == ci.type) {
                    d.applications[i].expected = li.length;
                    d.applications[i].fill = 0;
                }
            }
            li.pending = 0;
        }
        if (ci.type == kLengthIndicator) {
            takeLengthIndicator(d, pad, start, ci.length, d.xpadKind == kShortXpad);
        } else {
            for (int i = 0; i < d.applicationCount; ++i) {
                Application& a = d.applications[i];
                bool take = false;
                if (a.type == ci.type) {
                    a.inProgress = 1;
                    a.fill = 0; // a new data group starts
                    if (a.type == kDynamicLabel)
                        a.expected = dynamicLabelLength(pad, start, ci.length);
                    take = true;
                } else if (a.inProgress && a.dataGroups && ci.type == a.type + 1) {
                    take = true;
                }
                if (!take)
                    continue;
                const int delivered = deliver(a, pad, start, ci.length);
                if (delivered != kDabPadOk) {
                    ++d.errors;
                    status = delivered;
                }
            }
        }
        start -= ci.length;
    }
    return status;
}

/// Parses the contents indicators; status 0 to go on, or the status to return.
int readContentsIndicators(DabPadDecoder& d, const std::uint8_t* pad, std::uint32_t length)
{
    Xpad& x = d.current;
    x = Xpad{};
    if (d.xpadKind == kShortXpad) {
        if (length < 6)
            return kDabPadMissingResource;
        x.indicators[0] = {static_cast<std::uint8_t>(pad[length - 3] & 0x1F), kShortSubFieldBytes};
        x.count = 1;
        x.length = kShortXpadBytes;
        x.position = length - 4;
        return kDabPadOk;
    }
    std::uint32_t sum = 0;
    while (x.count < kMaxContentsIndicators) {
        const std::int64_t at = static_cast<std::int64_t>(length) - 3 - x.count;
        if (at < 0)
            return kDabPadMissingResource;
        const std::uint8_t byte = pad[at];
        ContentsIndicator ci{static_cast<std::uint8_t>(byte & 0x1F), 0};
        if (ci.type != kEndMarker)
            ci.length = kSubFieldLengths[byte >> 5];
        x.indicators[x.count++] = ci;
        sum += ci.length;
        if (ci.type == kEndMarker)
            break;
    }
    x.length = sum + x.count;
    if (length < x.length + 2)
        return kDabPadMissingResource;
    x.position = length - 3 - x.count;
    return kDabPadOk;
}

int continuePrevious(DabPadDecoder& d, std::uint32_t length)
{
    const Xpad& p = d.previous;
    if (p.length == 0 || length - 2 < p.length || p.count == 0) {
        ++d.errors;
        d.previous.length = 0;
        d.current.length = 0;
        return kDabPadNoContentsIndicator;
    }
    std::uint8_t type = p.indicators[p.count - 1].type;
    if (type == kEndMarker) {
        if (p.count < 2) {
            ++d.errors;
            return kDabPadNoContentsIndicator;
        }
        type = p.indicators[p.count - 2].type;
    }
    if (registeredWithDataGroups(d, type))
        type = static_cast<std::uint8_t>(type + 1);
    Xpad& x = d.current;
    x = Xpad{};
    x.indicators[0] = {type, static_cast<std::uint8_t>(std::min<std::uint32_t>(p.length, 255))};
    x.count = 1;
    x.length = p.length;
    x.position = length - 3;
    return kDabPadOk;
}

void parseFpad(DabPadDecoder& d, std::uint8_t byteL1, std::uint8_t byteL)
{
    d.previousXpadKind = d.xpadKind;
    d.fpadType = byteL1 >> 6;
    if (d.fpadType == 0) {
        d.xpadKind = (byteL1 >> 4) & 3;
        d.byteLIndicator = byteL1 & 0x0F;
    } else if (d.fpadType == 2) {
        d.type2Indicator = (byteL1 >> 4) & 3;
        d.type2State = (byteL1 >> 2) & 3;
        d.type2FlagA = (byteL1 >> 1) & 1;
        d.type2FlagB = byteL1 & 1;
    }
    d.ciFlag = (byteL >> 1) & 1;
    d.z = byteL & 1;
}

} // namespace

DabPadDecoder* DABPAD_Create()
{
    std::unique_ptr<DabPadDecoder> d(new (std::nothrow) DabPadDecoder());
    if (!d)
        return nullptr;
    DABPAD_Init(d.get());
    return d.release();
}

int DABPAD_Init(DabPadDecoder* decoder)
{
    if (decoder == nullptr)
        return kDabPadMissingResource;
    *decoder = DabPadDecoder{};
    initLabel(decoder->label);
    return kDabPadOk;
}

int DABPAD_Reset(std::uint8_t reRegister, DabPadDecoder* decoder)
{
    if (decoder == nullptr)
        return kDabPadMissingResource;
    Application label{};
    for (int i = 0; i < decoder->applicationCount; ++i) {
        if (decoder->applications[i].type == kDynamicLabel) {
            label = decoder->applications[i];
            break;
        }
    }
    if (label.buffer != nullptr)
        std::memset(label.buffer, 0, label.size);
    DABPAD_Init(decoder);
    if (reRegister && label.buffer != nullptr && label.size > kMinReRegisterBuffer)
        DABPAD_RegisterApplication(label.buffer, label.size, label.callback, label.user, kDynamicLabel, 1, decoder);
    return kDabPadOk;
}

int DABPAD_RegisterApplication(std::uint8_t* buffer, std::uint32_t bufferSize, DabPadCallback callback, void* user,
                               std::uint8_t xpadApplicationType, std::uint8_t dataGroupFlag, DabPadDecoder* decoder)
{
    if (decoder == nullptr || decoder->applicationCount >= kDabPadMaxApplications)
        return kDabPadMissingResource;
    decoder->applications[decoder->applicationCount++] =
        Application{buffer,     0,
                    bufferSize, callback,
                    user,       static_cast<std::uint8_t>(xpadApplicationType & 0x1F),
                    0,          static_cast<std::uint8_t>(dataGroupFlag ? 1 : 0),
                    0};
    return kDabPadOk;
}

int DABPAD_UnregisterApplication(std::uint8_t xpadApplicationType, DabPadDecoder* decoder)
{
    if (decoder == nullptr)
        return kDabPadMissingResource;
    bool removed = false;
    for (int i = 0; i < decoder->applicationCount;) {
        if (decoder->applications[i].type != xpadApplicationType) {
            ++i;
            continue;
        }
        const int last = --decoder->applicationCount;
        decoder->applications[i] = decoder->applications[last];
        decoder->applications[last] = Application{};
        removed = true;
    }
    return removed ? kDabPadOk : kDabPadMissingResource;
}

int DABPAD_Process(const std::uint8_t* pad, std::uint32_t length, DabPadDecoder* decoder)
{
    if (pad == nullptr || decoder == nullptr || length < 2)
        return kDabPadMissingResource;
    DabPadDecoder& d = *decoder;
    parseFpad(d, pad[length - 2], pad[length - 1]);
    if (d.fpadType == 0 && d.xpadKind == 3)
        return kDabPadReservedParameter;
    if (d.xpadKind == kNoXpad)
        return kDabPadOk;
    int status = d.ciFlag ? readContentsIndicators(d, pad, length) : continuePrevious(d, length);
    if (status != kDabPadOk)
        return status;
    status = processSubFields(d, pad);
    d.previous = d.current;
    return status;
}

int DABPAD_GetLabelToggle(std::uint8_t* changeCounter, const DabPadDecoder* decoder)
{
    if (changeCounter == nullptr || decoder == nullptr)
        return kDabPadMissingResource;
    *changeCounter = decoder->label.changeCounter;
    return kDabPadOk;
}

int DABPAD_GetDynamicLabel(DabPadLabelInfo* info, const DabPadDecoder* decoder)
{
    if (info == nullptr || decoder == nullptr)
        return kDabPadMissingResource;
    const DynamicLabel& l = decoder->label;
    info->dlPlusValid = l.dlPlusLength > 0 ? 1 : 0;
    info->lastCommand = l.lastCommand;
    info->dlPlus = l.dlPlus;
    info->dlPlusLength = l.dlPlusLength;
    info->label = l.label;
    info->labelLength = l.labelLength;
    info->charset = l.charset;
    info->changeCounter = l.changeCounter;
    return kDabPadOk;
}

int DABPAD_GetState(const DabPadDecoder* decoder)
{
    if (decoder == nullptr)
        return kDabPadMissingResource;
    return decoder->type2State > 2 ? 2 : decoder->type2State;
}

namespace {

/// A complete message of the dynamic label: a new label, or new DL Plus data.
void completeMessage(DynamicLabel& l)
{
    if (l.assemblingKind == kSegments) {
        if (l.assemblingToggle == l.labelToggle)
            return; // a repetition
        std::memset(l.label, ' ', sizeof(l.label));
        std::uint32_t at = 0;
        for (int s = 0; s < l.segmentCount; ++s) {
            std::memcpy(l.label + at, l.segments[s], l.segmentLength[s]);
            at += l.segmentLength[s];
        }
        l.labelLength = static_cast<std::uint8_t>(at);
        l.charset = l.assemblingCharset;
        l.dlPlusLength = 0;
        l.dlPlusToggle = kNoToggle;
        l.labelToggle = l.assemblingToggle;
        ++l.changeCounter;
        return;
    }
    if (l.lastCommand != kDlPlus)
        return;
    if (l.linkBit != l.labelToggle) {
        l.dlPlusLength = 0; // it belongs to another label
        return;
    }
    if (l.assemblingToggle == l.dlPlusToggle)
        return;
    std::memcpy(l.dlPlus, l.segments[0], l.segmentLength[0]);
    l.dlPlusLength = l.segmentLength[0];
    l.dlPlusToggle = l.assemblingToggle;
    ++l.changeCounter;
}

} // namespace

int DABPAD_DynamicLabelCallback(const std::uint8_t* data, std::uint32_t size, void* user)
{
    auto* d = static_cast<DabPadDecoder*>(user);
    if (data == nullptr || d == nullptr || size < kDlPrefixAndCrc)
        return kDabPadMissingResource;
    const auto crc = static_cast<std::uint16_t>(data[size - 2] << 8 | data[size - 1]);
    if (!Crc16Check(data, size - 2, crc))
        return kDabPadMissingResource;
    DynamicLabel& l = d->label;
    const std::uint8_t toggle = data[0] >> 7;
    const bool first = data[0] & 0x40;
    const bool last = data[0] & 0x20;
    const std::uint8_t kind = (data[0] & 0x10) ? kCommand : kSegments;
    const std::uint8_t field1 = data[0] & 0x0F;
    if (toggle != l.assemblingToggle || kind != l.assemblingKind)
        startMessage(l, toggle, kind);
    const int segment = first ? 0 : (data[1] >> 4) & 7;
    std::uint32_t count = 0;
    if (kind == kSegments) {
        count = field1 + 1u;
        if (first)
            l.assemblingCharset = data[1] >> 4;
    } else {
        l.lastCommand = field1;
        if (field1 == kClearDisplay) {
            blankLabel(l);
            l.assemblingToggle = kNoToggle;
            return kDabPadOk;
        }
        if (field1 == kDlPlus) {
            count = (data[1] & 0x0F) + 1u;
            l.linkBit = data[1] >> 7;
        }
    }
    if (2 + count + 2 > size)
        return kDabPadMissingResource;
    std::memcpy(l.segments[segment], data + 2, count);
    if (!l.received[segment]) {
        l.segmentLength[segment] = static_cast<std::uint8_t>(count);
        l.assembledLength = static_cast<std::uint8_t>(l.assembledLength + count);
        l.received[segment] = 1;
    }
    if (last)
        l.segmentCount = static_cast<std::uint8_t>(segment + 1);
    if (l.segmentCount == 0)
        return kDabPadOk;
    for (int s = 0; s < l.segmentCount; ++s)
        if (!l.received[s])
            return kDabPadOk;
    l.complete = 1;
    completeMessage(l);
    return kDabPadOk;
}

int DABPAD_Free(DabPadDecoder* decoder)
{
    if (decoder == nullptr)
        return kDabPadMissingResource;
    std::unique_ptr<DabPadDecoder> owned(decoder);
    return kDabPadOk;
}
