// PAD fields through the PAD decoder, with the dynamic label (and DL Plus) and an MOT application. The first
// byte chooses the layout of the rest. Bit 0 clear: PAD fields of any content, each led by a length byte.
// Bit 0 set: data groups, each led by a byte with the X-PAD application type (bits 0-4) and the sub-field
// size (bits 5-7) and by a length byte; the harness adds the CRC of each (a dynamic-label segment, or an MSC
// data group behind its data group length indicator) and carries it in variable-size X-PAD sub-fields of the
// start type and the continuation type, so that the fuzzer reaches the label and DL Plus parsing behind the
// CRCs.

#include "dabdecoder/crc.h"
#include "dabdecoder/pad_decoder.h"

#include <algorithm>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kSubFieldLengths[8] = {4, 6, 8, 12, 16, 24, 32, 48};
constexpr int kLengthIndicator = 1;

int sink(const std::uint8_t*, std::uint32_t, void*)
{
    return 0;
}

void appendCrc(Bytes& bytes)
{
    const std::uint16_t crc = Crc16Ccitt(bytes.data(), bytes.size());
    bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
    bytes.push_back(static_cast<std::uint8_t>(crc));
}

/// A PAD field in frame order (X-PAD reversed, then F-PAD) with one variable-size sub-field.
Bytes padField(int type, int lengthIndex, Bytes data)
{
    data.resize(kSubFieldLengths[lengthIndex], 0);
    Bytes xpad{static_cast<std::uint8_t>(lengthIndex << 5 | type), 0};
    xpad.insert(xpad.end(), data.begin(), data.end());
    Bytes pad(xpad.rbegin(), xpad.rend());
    pad.push_back(0x20); // F-PAD type 0, variable-size X-PAD
    pad.push_back(0x02); // contents indicator present
    return pad;
}

void inspect(DabPadDecoder* d)
{
    DabPadLabelInfo info;
    DABPAD_GetDynamicLabel(&info, d);
    volatile std::uint8_t sum = 0;
    for (std::uint32_t i = 0; i < info.labelLength; ++i)
        sum = static_cast<std::uint8_t>(sum + info.label[i]);
    for (std::uint32_t i = 0; i < info.dlPlusLength; ++i)
        sum = static_cast<std::uint8_t>(sum + info.dlPlus[i]);
}

void process(DabPadDecoder* d, const Bytes& pad)
{
    DABPAD_Process(pad.data(), static_cast<std::uint32_t>(pad.size()), d);
    inspect(d);
}

/// One data group with its CRC, cut into sub-fields of the start and the continuation type.
void sendDataGroup(DabPadDecoder* d, std::uint8_t control, const std::uint8_t* body, std::size_t size)
{
    const int type = control & 0x1F;
    const int lengthIndex = control >> 5;
    Bytes group(body, body + size);
    appendCrc(group);
    if (type != kXpadDynamicLabel) {
        Bytes indicator{static_cast<std::uint8_t>(group.size() >> 8 & 0x3F), static_cast<std::uint8_t>(group.size())};
        appendCrc(indicator);
        process(d, padField(kLengthIndicator, 0, indicator));
    }
    const std::size_t piece = kSubFieldLengths[lengthIndex];
    for (std::size_t at = 0; at < group.size(); at += piece) {
        const Bytes part(group.begin() + static_cast<std::ptrdiff_t>(at),
                         group.begin() + static_cast<std::ptrdiff_t>(std::min(group.size(), at + piece)));
        process(d, padField(at == 0 ? type : (type + 1) & 0x1F, lengthIndex, part));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    DabPadDecoder* d = DABPAD_Create();
    static std::vector<std::uint8_t> label(245760), mot(4096), small(8);
    DABPAD_RegisterApplication(label.data(), static_cast<std::uint32_t>(label.size()), DABPAD_DynamicLabelCallback, d,
                               kXpadDynamicLabel, 1, d);
    DABPAD_RegisterApplication(mot.data(), static_cast<std::uint32_t>(mot.size()), sink, nullptr, 12, 1, d);
    DABPAD_RegisterApplication(small.data(), static_cast<std::uint32_t>(small.size()), sink, nullptr, 5, 0, d);
    if ((data[0] & 1) == 0) {
        for (std::size_t at = 1; at < size;) {
            const std::size_t length = data[at++];
            const std::size_t take = std::min(length, size - at);
            DABPAD_Process(data + at, static_cast<std::uint32_t>(take), d);
            at += take;
            inspect(d);
        }
        DABPAD_DynamicLabelCallback(data, static_cast<std::uint32_t>(size), d);
    } else {
        for (std::size_t at = 1; at + 2 <= size;) {
            const std::uint8_t control = data[at];
            const std::size_t length = std::min<std::size_t>(data[at + 1], size - at - 2);
            sendDataGroup(d, control, data + at + 2, length);
            at += 2 + length;
        }
    }
    DABPAD_Free(d);
    return 0;
}
