#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "eti_source.h"
#include "rtkdab.h"

namespace rtkdab {

/// The stand-in stick: tuning opens "<channel>.eti" of the ensembles folder (a named pipe stays open
/// from then on, see EtiSources), and a thread of its own plays one frame per 24 ms against absolute
/// deadlines, handing the FIC and the added sub-channels to the callbacks. The callbacks are never
/// called while `mutex_` is held.
class Stick {
public:
    static Stick& instance();
    ~Stick();

    std::atomic<RtdabFicCallback> ficCallback{nullptr};
    std::atomic<RtdabMscCallback> mscCallback{nullptr};
    std::atomic<RtdabPacketCallback> packetCallback{nullptr};

    int open();
    int close();
    int start();
    int stop();
    int tune(int frequencyKHz, int bandwidth);
    int frequency(int* frequencyKHz, int* bandwidth);
    int addComponent(int type, int subChId, int packetAddress);
    int removeComponent(int type, int subChId, int packetAddress);
    /// Locked while frames arrived within the last second.
    int signalLock(int* locked);
    int quality(int* value, int whenLocked);
    int model(int* code);

private:
    struct Component {
        int type;
        int subChId;
        int packetAddress;
    };

    Stick() = default;
    void play();
    void deliver(const std::vector<std::uint8_t>& frame, const std::vector<Component>& components,
                 std::uint64_t generation);
    bool lockedNow() const;
    void waitForDelivery(std::unique_lock<std::mutex>& lock);

    std::mutex mutex_; // guards every field below
    std::condition_variable wakeup_;
    std::condition_variable delivered_;
    bool open_ = false;
    bool started_ = false;
    bool stopRequested_ = false;
    bool delivering_ = false;
    std::thread player_;
    int frequencyKHz_ = 0;
    int bandwidth_ = 0;
    EtiSources sources_;
    std::shared_ptr<EtiSource> source_; // the tuned channel's, one of `sources_`' pipes or a recording
    std::vector<Component> components_;
    std::chrono::steady_clock::time_point lastFrame_{};
    /// Raised by every tuning; a frame read before it is not delivered.
    std::atomic<std::uint64_t> generation_{0};
};

} // namespace rtkdab
