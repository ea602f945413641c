#include "ps_decoder.h"
namespace codec::sbr {
struct PsDecoder {
    int x;
};
int PsDecoder_Init(PsDecoder** slot, int)
{
    if (!*slot)
        *slot = new PsDecoder{};
    return 0;
}
void PsDecoder_Free(PsDecoder** slot)
{
    delete *slot;
    *slot = nullptr;
}
int Ps_Parse(PsDecoder*, KsvBitReader*, int)
{
    return 0;
}
bool PsDecoder_HasNewData(const PsDecoder*)
{
    return false;
}
bool PsDecoder_WasActive(const PsDecoder*)
{
    return false;
}
void PsDecoder_ClearAfterError(PsDecoder*) {}
void Ps_DecodeParameters(PsDecoder*, int) {}
void PsDecoder_MarkRestart(PsDecoder*) {}
void PsDecoder_ApplyFrame(PsDecoder*, SbrChannel*, SbrChannel*, int, int) {}
} // namespace codec::sbr
