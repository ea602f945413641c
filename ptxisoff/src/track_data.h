#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "box_reader.h"
#include "sample_entry.h"

/// Seconds since 1904-01-01 00:00 UTC, as box times count.
std::uint32_t isoTimeNow();

/// value × to ÷ from in 64 bits without overflow of the product (from > 0).
constexpr std::uint64_t scaleDuration(std::uint64_t value, std::uint32_t to, std::uint32_t from)
{
    return value / from * to + value % from * to / from;
}

struct TimeRun {
    std::uint32_t count;
    std::uint32_t value; ///< sample delta ("stts") or composition offset ("ctts")
};

struct ChunkRun {
    std::uint32_t firstChunk;
    std::uint32_t samplesPerChunk;
    std::uint32_t descriptionIndex;
};

struct EditEntry {
    std::uint64_t segmentDuration = 0;
    std::int64_t mediaTime = 0;
    std::int16_t rateInteger = 1;
    std::int16_t rateFraction = 0;
};

/// One raw user-data entry: its type and its payload.
struct UserDataEntry {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> payload;
};

/// "udta" with an optional copyright notice "cprt".
struct UserData {
    std::vector<UserDataEntry> entries;
    bool hasCopyright = false;
    std::uint16_t copyrightLanguage = 0x15C7; ///< pad bit and "eng"
    std::vector<std::uint8_t> copyrightNotice;
};

/// Entries of a sample table column: held whole, or (read in mode 1) a page of 4,096 entries
/// loaded from the file on demand.
template <class T>
class TableColumn {
public:
    static constexpr std::uint32_t kPageEntries = 4096;

    std::vector<T> values; ///< every entry, or the page held
    std::uint32_t count = 0;

    void holdWhole() { count = std::uint32_t(values.size()); }
    void page(SourceStream& source, std::uint64_t position, int width, std::uint32_t entries)
    {
        source_ = &source;
        position_ = position;
        width_ = width;
        count = entries;
        paged_ = true;
        values.clear();
        pageBase_ = ~std::uint64_t(0);
    }
    bool paged() const { return paged_; }

    T at(std::uint32_t i)
    {
        if (!paged_)
            return i < values.size() ? values[i] : T{};
        if (i >= count)
            return T{};
        const std::uint64_t base = std::uint64_t(i / kPageEntries) * kPageEntries;
        if (base != pageBase_)
            load(base);
        const std::uint64_t k = i - base;
        return k < values.size() ? values[std::size_t(k)] : T{};
    }

private:
    void load(std::uint64_t base)
    {
        pageBase_ = base;
        const std::uint64_t n = std::min<std::uint64_t>(kPageEntries, count - base);
        std::vector<std::uint8_t> raw(std::size_t(n) * std::size_t(width_));
        const std::size_t got = source_->read(position_ + base * std::uint64_t(width_), raw.data(), raw.size());
        values.assign(got / std::size_t(width_), T{});
        for (std::size_t k = 0; k < values.size(); ++k) {
            std::uint64_t v = 0;
            for (int b = 0; b < width_; ++b)
                v = v << 8 | raw[k * std::size_t(width_) + std::size_t(b)];
            values[k] = T(v);
        }
    }

    SourceStream* source_ = nullptr;
    std::uint64_t position_ = 0;
    int width_ = 4;
    bool paged_ = false;
    std::uint64_t pageBase_ = ~std::uint64_t(0);
};

/// One sub-sample of a "subs" entry (ISO/IEC 14496-12, 8.7.7).
struct SubSample {
    std::uint32_t size = 0;
    std::uint8_t priority = 0;
    std::uint8_t discardable = 0;
    std::uint32_t reserved = 0;
};

struct SubSampleEntry {
    std::uint32_t sampleNumber; ///< 1-based
    std::vector<SubSample> subSamples;
};

/// The padding bits of "padb" (ISO/IEC 14496-12, 8.7.6): one byte vector per field, each entry
/// standing for a pair of samples.
struct PaddingBits {
    std::uint32_t sampleCount = 0;
    std::vector<std::uint8_t> reserved1, pad1, reserved2, pad2;
};
