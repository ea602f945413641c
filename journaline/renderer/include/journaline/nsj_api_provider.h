#pragma once

// The thread-safe face of the Journaline core decoder: owns the decoder's memory, runs every core
// call under one recursive mutex, turns the core's callbacks into a virtual method and a clock, grows
// the object memory when it runs short, and saves and restores the object cache.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>

#include "journaline/ruz_decoder.h"

struct RUZDecoderContext;

class NSJAPIProvider {
public:
    NSJAPIProvider();
    virtual ~NSJAPIProvider();
    NSJAPIProvider(const NSJAPIProvider&) = delete;
    NSJAPIProvider& operator=(const NSJAPIProvider&) = delete;

    /// 0, or -1 after printing the reason to standard error.
    virtual int init(bool crcCheck, std::uint8_t extHeaderLength);
    /// Called inside core calls, with the provider's mutex held.
    virtual bool onObjectNotification(int objectId, int flags);

    /// "" or an error text.
    QString processDataGroup(const std::uint8_t* data, int length);
    QString processDataGroupFragment(const std::uint8_t* data, int length);
    /// Moves the store into a block of at least `requested` bytes (doubling); "" or an error text.
    QString setMemorySize(const unsigned& requested);
    bool getObjectCache(QByteArray& image);
    bool setObjectCache(const QByteArray& image);
    void getStatistics(RUZStatistics& statistics);
    bool isMainMenuAvailable();
    int isObjectAvailable(std::uint16_t id);
    std::uint16_t getCurrentObjectId();
    int getObject(std::uint16_t id, RUZObjectBuffer* object, const bool& withHistory);
    int getUpperObject(RUZObjectBuffer* object);
    int getPreviousObject(RUZObjectBuffer* object);
    int getNextObject(RUZObjectBuffer* object);
    int getHistoryPath(RUZHistoryPath* path);
    int setHistoryPath(const RUZHistoryPath* path);
    int getInstanceState(std::uint8_t* buffer, std::uint32_t size);
    int setInstanceState(const std::uint8_t* buffer, std::uint32_t size);
    bool isProfilingEnabled() const;
    bool hasReceivedData() const;
    void dumpProfiling(const QString& fileName);

    RUZInstance* instance() const;
    QByteArray profilingTable() const;
    std::uint32_t* spareCounter();
    void printProfilingDisabled() const;
    std::uint32_t memorySize() const;

    static int notifyCallback(RUZInstance* instance, std::uint16_t objectId, std::uint8_t flags);
    static std::uint32_t timeCallback(RUZInstance* instance);

    /// The object memory never grows beyond this.
    static constexpr std::uint32_t kMaxMemorySize = 9000u * 4096u;
    static constexpr std::uint32_t kInitialMemorySize = 9000;

private:
    std::unique_ptr<RUZDecoderContext> context_;
};
