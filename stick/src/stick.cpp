#include "stick.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "channels.h"
#include "eti_frame.h"

namespace rtkdab {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kFramePeriod = std::chrono::milliseconds(24);
/// Late by more than this, the player starts a new schedule instead of catching up.
constexpr auto kMaxLag = std::chrono::milliseconds(240);
constexpr auto kLockHold = std::chrono::milliseconds(1000);
constexpr int kQuality = 90;
constexpr int kStrength = 75;

std::filesystem::path ensemblesFolder()
{
    if (const char* folder = std::getenv("ZTV_ENSEMBLES"); folder != nullptr && *folder != '\0')
        return folder;
    std::error_code error;
    const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
    return (error ? std::filesystem::path(".") : program.parent_path()) / "ensembles";
}

/// While the file that ZTV_STICK_REMOVED names exists, the stick counts as pulled out: it cannot be
/// opened or tuned, answers no signal query and delivers nothing. Stopping and closing still succeed.
bool pulledOut()
{
    const char* marker = std::getenv("ZTV_STICK_REMOVED");
    std::error_code error;
    return marker != nullptr && *marker != '\0' && std::filesystem::exists(marker, error);
}

} // namespace

Stick& Stick::instance()
{
    static Stick stick;
    return stick;
}

Stick::~Stick()
{
    stop();
}

int Stick::open()
{
    if (pulledOut())
        return RTDAB_FAILED;
    const std::lock_guard lock(mutex_);
    open_ = true;
    return RTDAB_SUCCESS;
}

int Stick::close()
{
    stop();
    const std::lock_guard lock(mutex_);
    open_ = false;
    source_.reset();
    components_.clear();
    frequencyKHz_ = 0;
    return RTDAB_SUCCESS;
}

int Stick::start()
{
    const std::lock_guard lock(mutex_);
    if (!open_)
        return RTDAB_FAILED;
    if (started_)
        return RTDAB_SUCCESS;
    started_ = true;
    stopRequested_ = false;
    player_ = std::thread([this] { play(); });
    return RTDAB_SUCCESS;
}

int Stick::stop()
{
    std::thread player;
    {
        const std::lock_guard lock(mutex_);
        if (!started_)
            return RTDAB_SUCCESS;
        started_ = false;
        stopRequested_ = true;
        player = std::move(player_);
    }
    wakeup_.notify_all();
    if (player.joinable() && player.get_id() != std::this_thread::get_id())
        player.join();
    else if (player.joinable())
        player.detach();
    return RTDAB_SUCCESS;
}

int Stick::tune(int frequencyKHz, int bandwidth)
{
    const std::string label = channelLabel(frequencyKHz);
    std::unique_lock lock(mutex_);
    if (!open_ || label.empty() || pulledOut())
        return RTDAB_FAILED;
    generation_.fetch_add(1);
    components_.clear();
    source_.reset();
    waitForDelivery(lock);
    source_ = sources_.tune(ensemblesFolder() / (label + ".eti"));
    frequencyKHz_ = frequencyKHz;
    bandwidth_ = bandwidth;
    lastFrame_ = {};
    return RTDAB_SUCCESS;
}

int Stick::frequency(int* frequencyKHz, int* bandwidth)
{
    const std::lock_guard lock(mutex_);
    if (!open_ || frequencyKHz == nullptr || bandwidth == nullptr)
        return RTDAB_FAILED;
    *frequencyKHz = frequencyKHz_;
    *bandwidth = bandwidth_;
    return RTDAB_SUCCESS;
}

int Stick::addComponent(int type, int subChId, int packetAddress)
{
    const std::lock_guard lock(mutex_);
    if (!open_ || subChId < 0 || subChId > 63)
        return RTDAB_FAILED;
    const Component component{type == RTDAB_PACKET_MODE ? RTDAB_PACKET_MODE : RTDAB_STREAM_MODE, subChId,
                              type == RTDAB_PACKET_MODE ? packetAddress : 0};
    const bool known = std::any_of(components_.begin(), components_.end(), [&](const Component& c) {
        return c.type == component.type && c.subChId == component.subChId && c.packetAddress == component.packetAddress;
    });
    if (known)
        return RTDAB_ALREADY_SELECTED;
    components_.push_back(component);
    return RTDAB_SUCCESS;
}

int Stick::removeComponent(int type, int subChId, int packetAddress)
{
    const std::lock_guard lock(mutex_);
    const auto before = components_.size();
    std::erase_if(components_, [&](const Component& c) {
        return c.type == type && c.subChId == subChId &&
               (type != RTDAB_PACKET_MODE || c.packetAddress == packetAddress);
    });
    return components_.size() != before ? RTDAB_SUCCESS : RTDAB_NO_SUCH_COMPONENT;
}

bool Stick::lockedNow() const
{
    return started_ && source_ != nullptr && lastFrame_ != Clock::time_point{} && Clock::now() - lastFrame_ < kLockHold;
}

int Stick::signalLock(int* locked)
{
    const std::lock_guard lock(mutex_);
    if (!open_ || locked == nullptr || pulledOut())
        return RTDAB_FAILED;
    *locked = lockedNow() ? 1 : 0;
    return RTDAB_SUCCESS;
}

int Stick::quality(int* value, int whenLocked)
{
    const std::lock_guard lock(mutex_);
    if (!open_ || value == nullptr || pulledOut())
        return RTDAB_FAILED;
    *value = lockedNow() ? whenLocked : 0;
    return RTDAB_SUCCESS;
}

int Stick::model(int* code)
{
    const std::lock_guard lock(mutex_);
    const char* text = std::getenv("ZTV_STICK_MODEL");
    if (!open_ || code == nullptr || text == nullptr || *text == '\0')
        return RTDAB_FAILED;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (*end != '\0' || value < 0 || value > 0x7FFFFFFF)
        return RTDAB_FAILED;
    *code = static_cast<int>(value);
    return RTDAB_SUCCESS;
}

void Stick::waitForDelivery(std::unique_lock<std::mutex>& lock)
{
    if (std::this_thread::get_id() != player_.get_id())
        delivered_.wait(lock, [this] { return !delivering_; });
}

void Stick::play()
{
    std::vector<std::uint8_t> frame;
    std::unique_lock lock(mutex_);
    auto deadline = Clock::now();
    while (!stopRequested_) {
        if (wakeup_.wait_until(lock, deadline, [this] { return stopRequested_; }))
            break;
        const auto now = Clock::now();
        deadline += kFramePeriod;
        if (now - deadline > kMaxLag)
            deadline = now + kFramePeriod;
        const bool pulled = pulledOut();
        sources_.discardAllBut(pulled ? nullptr : source_.get());
        if (source_ == nullptr || pulled || !source_->nextFrame(frame))
            continue;
        lastFrame_ = now;
        const std::vector<Component> components = components_;
        const std::uint64_t generation = generation_.load();
        delivering_ = true;
        lock.unlock();
        deliver(frame, components, generation);
        lock.lock();
        delivering_ = false;
        delivered_.notify_all();
    }
}

void Stick::deliver(const std::vector<std::uint8_t>& frame, const std::vector<Component>& components,
                    std::uint64_t generation)
{
    const auto parsed = parseEtiFrame(frame);
    if (!parsed)
        return;
    const auto current = [&] { return generation_.load() == generation; };
    if (const auto fic = ficCallback.load(); fic != nullptr && !parsed->fic.empty() && current())
        fic(parsed->fic.data(), static_cast<int>(parsed->fic.size()), 0);
    for (const EtiSubchannel& subchannel : parsed->subchannels) {
        if (subchannel.data.empty())
            continue;
        bool stream = false;
        bool packet = false;
        for (const Component& component : components) {
            if (component.subChId == subchannel.id) {
                stream = stream || component.type == RTDAB_STREAM_MODE;
                packet = packet || component.type == RTDAB_PACKET_MODE;
            }
        }
        const int length = static_cast<int>(subchannel.data.size());
        if (const auto msc = mscCallback.load(); stream && msc != nullptr && current())
            msc(subchannel.data.data(), length, subchannel.id);
        if (const auto callback = packetCallback.load(); packet && callback != nullptr && current())
            callback(subchannel.data.data(), length, 0, subchannel.id);
    }
}

} // namespace rtkdab

using rtkdab::Stick;

extern "C" {

int RTDAB_SetFICCallBack(RtdabFicCallback callback)
{
    Stick::instance().ficCallback = callback;
    return RTDAB_SUCCESS;
}

int RTDAB_SetMSCCallBack(RtdabMscCallback callback)
{
    Stick::instance().mscCallback = callback;
    return RTDAB_SUCCESS;
}

int RTDAB_SetPacketCallBack(RtdabPacketCallback callback)
{
    Stick::instance().packetCallback = callback;
    return RTDAB_SUCCESS;
}

int RTDAB_SetStreamDataCallBack(RtdabStreamDataCallback)
{
    return RTDAB_SUCCESS;
}

int RTDAB_OpenDevice(void)
{
    return Stick::instance().open();
}

int RTDAB_CloseDevice(void)
{
    return Stick::instance().close();
}

int RTDAB_Start(void)
{
    return Stick::instance().start();
}

int RTDAB_Stop(void)
{
    return Stick::instance().stop();
}

int RTDAB_SetFreqAndBW(int frequencyKHz, int bandwidth)
{
    return Stick::instance().tune(frequencyKHz, bandwidth);
}

int RTDAB_GetFreqAndBW(int* frequencyKHz, int* bandwidth)
{
    return Stick::instance().frequency(frequencyKHz, bandwidth);
}

int RTDAB_GetTunerRange(int* lowestKHz, int* highestKHz)
{
    if (lowestKHz == nullptr || highestKHz == nullptr)
        return RTDAB_FAILED;
    *lowestKHz = rtkdab::lowestChannelKHz();
    *highestKHz = rtkdab::highestChannelKHz();
    return RTDAB_SUCCESS;
}

int RTDAB_AddServiceCom(int type, int subChId, int, int, int, int, int, int packetAddress, int)
{
    return Stick::instance().addComponent(type, subChId, packetAddress);
}

int RTDAB_DelServiceCom(int type, int subChId, int, int, int, int, int, int packetAddress, int)
{
    return Stick::instance().removeComponent(type, subChId, packetAddress);
}

int RTDAB_ChangeSCOrg(int, int, int, int, int, int, int, int, int)
{
    // Playback needs no sub-channel organisation: the frames name their sub-channels.
    return RTDAB_SUCCESS;
}

int RTDAB_GetSignalLock(int* locked)
{
    return Stick::instance().signalLock(locked);
}

int RTDAB_GetSignalPresent(int* present)
{
    return Stick::instance().signalLock(present);
}

int RTDAB_GetSignalQuality(int* quality)
{
    return Stick::instance().quality(quality, rtkdab::kQuality);
}

int RTDAB_GetSignalStrength(int* strength)
{
    return Stick::instance().quality(strength, rtkdab::kStrength);
}

int RTDAB_DebugCMD(int, int*)
{
    return RTDAB_FAILED;
}

int RTDAB_GetModelCode(int* model)
{
    return Stick::instance().model(model);
}

} // extern "C"
