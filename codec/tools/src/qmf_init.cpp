// Set-up of the QMF banks and the synthesis output stage: gain and output scale.

#include <algorithm>
#include <cstring>

#include "ksv/fix_ops.h"
#include "ksv/qmf.h"
#include "qmf_tables.h"

int KsvTools_QmfInit(KsvQmfBank* bank, void* states, int timeSlots, int lsb, int usb, int bands, std::uint32_t flags)
{
    *bank = KsvQmfBank{};
    bank->flags = flags;
    if ((flags & kKsvQmfLowDelay) != 0 || (bands != 32 && bands != 64))
        return -1;
    bank->prototype = kKsvQmfWindowRows;
    if (bands == 32) {
        bank->cosTwiddle = kKsvQmfCos32;
        bank->sinTwiddle = kKsvQmfSin32;
        bank->protoStep = 2;
    } else {
        bank->cosTwiddle = kKsvQmfCos64;
        bank->sinTwiddle = kKsvQmfSin64;
        bank->protoStep = 1;
    }
    bank->timeSlots = timeSlots;
    bank->bands = bands;
    bank->lsb = lsb;
    bank->states = states;
    bank->usb = std::min(usb, bands);
    bank->outScale = bank->protoStep == 2 ? 7 : 8;
    bank->outGain = kKsvQmfNoGain;
    return 0;
}

int KsvTools_QmfInitAnalysis(KsvQmfBank* bank, void* states, int timeSlots, int lsb, int usb, int bands,
                             std::uint32_t flags)
{
    return KsvTools_QmfInit(bank, states, timeSlots, lsb, usb, bands, flags);
}

int KsvTools_QmfInitSynthesis(KsvQmfBank* bank, void* states, int timeSlots, int lsb, int usb, int bands,
                              std::uint32_t flags)
{
    return KsvTools_QmfInit(bank, states, timeSlots, lsb, usb, bands, flags);
}

void KsvTools_QmfSetSynthesisGain(KsvQmfBank* bank, std::int32_t gain)
{
    bank->outGain = gain;
}

void KsvTools_QmfChangeOutScale(KsvQmfBank* bank, int scale)
{
    if (bank == nullptr)
        return;
    const int wanted = std::clamp(scale, -64, 64) + (bank->protoStep == 2 ? 7 : 8);
    if (wanted == bank->outScale)
        return;
    const int next = std::clamp(wanted, -15, 15);
    // The partial sums keep their meaning: PCM = sum >> (15 - outScale).
    const int shift = bank->outScale - next;
    auto* t = static_cast<std::int32_t*>(bank->states);
    for (int i = 0; i < 9 * bank->bands; ++i)
        t[i] = KsvFix_ShiftWrap(t[i], shift);
    bank->outScale = next;
}
