#include "spatial_frame.h"

#include "spatial_decoder.h"
#include "surround/mps_decoder.h"

void MpsSpatialFrame_Invalidate(MpsSpatialDecoder* decoder)
{
    decoder->newFrame = 0;
}

std::int32_t MpsDecoder_ParseFrame(MpsSpatialDecoder*, const SpatialSpecificConfig&, const std::uint8_t*,
                                   std::int32_t bytes, std::int32_t* bitsRead)
{
    *bitsRead = 0;
    return bytes > 0 ? kMpsOk : kMpsParamSets;
}
