#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "bit_buffer.h"
#include "box_reader.h"
#include "mediator.h"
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
/// loaded from the file on demand, through the mediator of the track that took the table.
template <class T>
class TableColumn {
public:
    static constexpr std::uint32_t kPageEntries = 4096;

    std::vector<T> values; ///< every entry, or the page held
    std::uint32_t count = 0;

    void holdWhole() { count = std::uint32_t(values.size()); }
    /// No entries, held whole; the pager stays.
    void clear()
    {
        values.clear();
        count = 0;
        paged_ = false;
        pageBase_ = kNoPage;
    }
    void page(SourceStream& source, std::uint64_t position, int width, std::uint32_t entries)
    {
        source_ = &source;
        position_ = position;
        width_ = width;
        count = entries;
        paged_ = true;
        values.clear();
        pageBase_ = kNoPage;
    }
    bool paged() const { return paged_; }
    /// Pages come from the mediator, which is told about the table whenever one is needed.
    void setPager(CMediator* mediator, CISOBox* table)
    {
        pager_ = mediator;
        table_ = table;
    }

    T at(std::uint32_t i)
    {
        if (!paged_)
            return i < values.size() ? values[i] : T{};
        if (i >= count)
            return T{};
        const std::uint64_t base = std::uint64_t(i / kPageEntries) * kPageEntries;
        if (base != pageBase_) {
            const bool forward = pageBase_ == kNoPage || base > pageBase_;
            requested_ = base;
            values.clear();
            if (pager_)
                pager_->Notify(*table_, forward ? kEventNextPage : kEventPreviousPage);
            else
                load();
            pageBase_ = base;
        }
        const std::uint64_t k = i - base;
        return k < values.size() ? values[std::size_t(k)] : T{};
    }

    // The page asked for, for the pager: where its entries start in the stream and their bytes.
    std::uint64_t pagePosition() const { return position_ + requested_ * std::uint64_t(width_); }
    std::uint64_t pageBytes() const
    {
        return std::min<std::uint64_t>(kPageEntries, count - requested_) * std::uint64_t(width_);
    }
    /// Takes the entries of the page asked for from the bit buffer, as many as it delivers.
    void fillPage(CISOBitBuffer& bits)
    {
        values.clear();
        for (std::uint64_t n = pageBytes() / std::uint64_t(width_); n; --n) {
            std::uint64_t v = 0;
            for (int b = 0; b < width_; ++b)
                v = v << 8 | bits.ReadBits(8);
            if (bits.Overrun())
                break;
            values.push_back(T(v));
        }
    }

private:
    static constexpr std::uint64_t kNoPage = ~std::uint64_t(0);

    /// Without a pager: the page straight from the stream.
    void load()
    {
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(pageBytes()));
        const std::size_t got = source_->read(pagePosition(), raw.data(), raw.size());
        CISOBitBuffer bits(std::span<const std::uint8_t>(raw.data(), got));
        fillPage(bits);
    }

    SourceStream* source_ = nullptr;
    std::uint64_t position_ = 0;
    int width_ = 4;
    bool paged_ = false;
    std::uint64_t pageBase_ = kNoPage;
    std::uint64_t requested_ = 0;
    CMediator* pager_ = nullptr;
    CISOBox* table_ = nullptr;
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
