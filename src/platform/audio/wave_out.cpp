#include "platform/audio/wave_out.h"

#include <alsa/asoundlib.h>
#include <array>
#include <memory>

namespace Platform {

namespace {

constexpr unsigned kLatencyUs = 200'000;
constexpr int kSixChannels = 6;
// Where each channel of the broadcast's order (FL, FR, C, LFE, BL, BR) goes in ALSA's 5.1 layout
// (FL, FR, RL, RR, C, LFE).
constexpr std::array<int, kSixChannels> kAlsaSlotOfChannel = {0, 1, 4, 5, 2, 3};

std::string hintText(void* hint, const char* id)
{
    std::unique_ptr<char, decltype(&free)> text(snd_device_name_get_hint(hint, id), &free);
    return text ? std::string(text.get()) : std::string();
}

} // namespace

WaveOutDevice::~WaveOutDevice()
{
    close();
}

std::vector<WaveOutDeviceInfo> WaveOutDevice::devices()
{
    std::vector<WaveOutDeviceInfo> list;
    void** hints = nullptr;
    if (snd_device_name_hint(-1, "pcm", &hints) < 0)
        return list;
    for (void** hint = hints; *hint != nullptr; ++hint) {
        const std::string direction = hintText(*hint, "IOID");
        if (!direction.empty() && direction != "Output")
            continue;
        std::string name = hintText(*hint, "NAME");
        if (name.empty() || name == "null")
            continue;
        std::string description = hintText(*hint, "DESC");
        for (char& c : description)
            if (c == '\n')
                c = ' ';
        list.push_back({std::move(name), std::move(description)});
    }
    snd_device_name_free_hint(hints);
    return list;
}

int WaveOutDevice::open(int deviceId, int channels, int sampleRate, int bitsPerSample, DoneCallback done)
{
    close();
    if (bitsPerSample != 16 || channels < 1 || sampleRate < 1)
        return -EINVAL;
    std::string name = "default";
    if (deviceId != kDefaultDevice) {
        const auto list = devices();
        if (deviceId < 0 || static_cast<std::size_t>(deviceId) >= list.size())
            return -ENODEV;
        name = list[static_cast<std::size_t>(deviceId)].name;
    }
    snd_pcm_t* pcm = nullptr;
    int result = snd_pcm_open(&pcm, name.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (result < 0)
        return result;
    // No resampling or remixing: the device must take the format as it is.
    result = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                                static_cast<unsigned>(channels), static_cast<unsigned>(sampleRate), 0, kLatencyUs);
    if (result < 0) {
        snd_pcm_close(pcm);
        return result;
    }
    pcm_ = pcm;
    channels_ = channels;
    done_ = std::move(done);
    {
        const std::lock_guard lock(mutex_);
        stopping_ = false;
        dropRequested_ = false;
    }
    thread_ = std::thread(&WaveOutDevice::play, this);
    return 0;
}

bool WaveOutDevice::isOpen() const
{
    return pcm_ != nullptr;
}

bool WaveOutDevice::write(int blockId, std::span<const std::int16_t> samples)
{
    if (pcm_ == nullptr)
        return false;
    Block block{blockId, {samples.begin(), samples.end()}};
    if (channels_ == kSixChannels) {
        const std::size_t frames = block.samples.size() / kSixChannels;
        for (std::size_t f = 0; f < frames; ++f)
            for (int c = 0; c < kSixChannels; ++c)
                block.samples[f * kSixChannels + static_cast<std::size_t>(kAlsaSlotOfChannel[c])] =
                    samples[f * kSixChannels + static_cast<std::size_t>(c)];
    }
    {
        const std::lock_guard lock(mutex_);
        pending_.push_back(std::move(block));
    }
    wake_.notify_one();
    return true;
}

void WaveOutDevice::reset()
{
    if (pcm_ == nullptr)
        return;
    std::deque<Block> dropped;
    {
        const std::lock_guard lock(mutex_);
        dropped.swap(pending_);
        dropRequested_ = true;
    }
    wake_.notify_one();
    reportAll(dropped);
}

void WaveOutDevice::close()
{
    if (pcm_ == nullptr)
        return;
    reset();
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    // Every call on the stream is made by the play thread while it runs; it ends after the write in hand.
    if (thread_.joinable())
        thread_.join();
    snd_pcm_drop(pcm_);
    std::deque<Block> left;
    {
        const std::lock_guard lock(mutex_);
        left.swap(pending_);
    }
    reportAll(left);
    snd_pcm_close(pcm_);
    pcm_ = nullptr;
    done_ = nullptr;
}

void WaveOutDevice::reportAll(std::deque<Block>& blocks)
{
    if (!done_)
        return;
    for (const Block& block : blocks)
        done_(block.id);
    blocks.clear();
}

void WaveOutDevice::play()
{
    snd_pcm_t* pcm = pcm_;
    for (;;) {
        Block block;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || dropRequested_ || !pending_.empty(); });
            if (stopping_)
                return;
            if (dropRequested_) {
                dropRequested_ = false;
                lock.unlock();
                snd_pcm_drop(pcm);
                snd_pcm_prepare(pcm);
                continue;
            }
            block = std::move(pending_.front());
            pending_.pop_front();
        }
        const auto frames = static_cast<snd_pcm_uframes_t>(block.samples.size() / static_cast<std::size_t>(channels_));
        snd_pcm_uframes_t offset = 0;
        while (offset < frames) {
            {
                const std::lock_guard lock(mutex_);
                if (stopping_ || dropRequested_)
                    break;
            }
            const snd_pcm_sframes_t written = snd_pcm_writei(
                pcm, block.samples.data() + offset * static_cast<std::size_t>(channels_), frames - offset);
            if (written >= 0) {
                offset += static_cast<snd_pcm_uframes_t>(written);
                continue;
            }
            // An underrun (-EPIPE) or a suspended device: prepare again and go on with this block.
            if (snd_pcm_recover(pcm, static_cast<int>(written), 1) < 0)
                break;
        }
        if (done_)
            done_(block.id);
    }
}

} // namespace Platform
