// PAD fields of any content (each led by a length byte), with the dynamic label and an MOT application.

#include "dabdecoder/pad_decoder.h"

#include <vector>

namespace {

int sink(const std::uint8_t*, std::uint32_t, void*)
{
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    DabPadDecoder* d = DABPAD_Create();
    static std::vector<std::uint8_t> label(245760), mot(4096), small(8);
    DABPAD_RegisterApplication(label.data(), static_cast<std::uint32_t>(label.size()), DABPAD_DynamicLabelCallback, d,
                               2, 1, d);
    DABPAD_RegisterApplication(mot.data(), static_cast<std::uint32_t>(mot.size()), sink, nullptr, 12, 1, d);
    DABPAD_RegisterApplication(small.data(), static_cast<std::uint32_t>(small.size()), sink, nullptr, 5, 0, d);
    for (std::size_t at = 0; at < size;) {
        const std::size_t length = data[at++];
        const std::size_t take = std::min(length, size - at);
        DABPAD_Process(data + at, static_cast<std::uint32_t>(take), d);
        at += take;
        DabPadLabelInfo info;
        DABPAD_GetDynamicLabel(&info, d);
        volatile std::uint8_t sum = 0;
        for (std::uint32_t i = 0; i < info.labelLength; ++i)
            sum = static_cast<std::uint8_t>(sum + info.label[i]);
        for (std::uint32_t i = 0; i < info.dlPlusLength; ++i)
            sum = static_cast<std::uint8_t>(sum + info.dlPlus[i]);
    }
    DABPAD_DynamicLabelCallback(data, static_cast<std::uint32_t>(size), d);
    DABPAD_Free(d);
    return 0;
}
