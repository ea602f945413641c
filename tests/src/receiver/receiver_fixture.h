#pragma once

#include <QVector>
#include <functional>
#include <memory>
#include <string>

#include "common/settings/settings.h"
#include "receiver/receiver.h"

namespace test {

/// A receiver on the real stick library, which plays build/bin/ensembles. The test steps the state
/// machine itself and may move the receiver's clock forward where the stick is silent.
class ReceiverRun {
public:
    ReceiverRun();
    ~ReceiverRun();

    ZTV::Receiver& receiver() { return *receiver_; }
    ZTV::Settings& settings() { return *settings_; }

    /// Steps until `done` holds or `limitMs` of real time passed; returns whether it holds.
    /// While `fastForward` holds, every step moves the clock on by 200 ms.
    bool drive(const std::function<bool()>& done, int limitMs, const std::function<bool()>& fastForward = {});
    /// Steps for a while.
    void driveFor(int ms);

    /// Every question asked so far.
    QVector<ZTV::ReceiverQuestion> questions;
    /// The answer given to "Scan needed".
    bool acceptScan = true;
    bool includeLBand = false;

private:
    std::unique_ptr<ZTV::Settings> settings_;
    ZTV::Receiver* receiver_ = nullptr;
};

/// Writes a database with one ensemble that has only its grid and frequency, and makes it the last one.
void seedDatabase(int key);

/// Services, labels, sub-channels and user applications of the ensembles, one line per item.
std::string describe(const QVector<ZTV::Ensemble>& ensembles);

} // namespace test
