#pragma once

// The AAC decoder's reader of the residual channel streams of MPEG Surround (ISO/IEC 23003-1), handed to the
// MPEG Surround decoder with MpsDecoder_SetResidualReader.

#include "ksv/bit_buffer.h"
#include "surround/residual_stream.h"

/// Reads one stream with the 1024/128-line band tables of the sampling-frequency index (0..12), rescales it and
/// applies TNS. The window sequence (0..3), or -1 when the stream is damaged or runs past the reader's end.
int AacResidual_ReadChannelStream(KsvBitReader* reader, int samplingFrequencyIndex, AacResidualStream* out);
