#include "common/audio/audio_frame.h"

namespace ZTV {

bool AudioStreamConfig::operator==(const AudioStreamConfig& other) const
{
    return valid == other.valid && enabled == other.enabled && name == other.name && realtime == other.realtime &&
           wavFile == other.wavFile && bitsPerSample == other.bitsPerSample && numChannels == other.numChannels &&
           sampleRate == other.sampleRate;
}

} // namespace ZTV
