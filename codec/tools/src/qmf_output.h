#pragma once

#include <cstdint>

/// The output stage of the QMF synthesis: each of the m window sums g shifted right by shift (1..31 on the
/// vector path, 0..31 in all), rounded towards zero and limited to +-32767, into every stride-th sample.
void KsvTools_QmfOutputStage(const std::int32_t* g, int m, int shift, std::int16_t* pcm, int stride);
/// The same one sample at a time: the form for machines without SSE2, and what the vector form must equal.
void KsvTools_QmfOutputStageScalar(const std::int32_t* g, int m, int shift, std::int16_t* pcm, int stride);
/// Real-valued synthesis: the DCT-II output y of m bands laid out around its middle into the 2m values v.
void KsvTools_QmfLayOutReal(const std::int32_t* y, int m, std::int32_t* v);
/// The same one value at a time.
void KsvTools_QmfLayOutRealScalar(const std::int32_t* y, int m, std::int32_t* v);
