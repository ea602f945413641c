// The DAB+ path of the decoder: one access unit per call through the AAC decoder.

#include "decoder_state.h"

// The AAC decoder is not part of this library yet: its access units are answered as a stream the decoder
// does not support, each counted as consumed so that the next call moves on.
std::int32_t DABplusDecoder_DecodeAacUnit(DABplusDecoder* h, std::int16_t*, std::int32_t, std::int32_t*)
{
    DABplusDecoder_CloseLayer2(h);
    ++h->auIndex;
    h->info->mode = DABplusParser_GetHeaderInfo(h->parser)->streamKind;
    return kDABplusUnsupportedStream;
}

void DABplusDecoder_CloseAac(DABplusDecoder* h)
{
    h->aac = nullptr;
}
