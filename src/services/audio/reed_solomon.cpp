#include "services/audio/reed_solomon.h"

#include <cstdio>
#include <cstring>

#include <array>

#include "ksv/rs_codec.h"
#include "services/audio/superframe_checker.h"

namespace ZTV {

namespace {

constexpr int kCacheEntries = 17;
constexpr int kKeyBytes = 100;
constexpr int kCodewordBytes = 120;
constexpr int kDataBytes = 110;

struct CacheEntry {
    char key[kKeyBytes] = {};
    std::unique_ptr<ReedSolomonCodec> codec;
};

struct CodecCache {
    std::array<CacheEntry, kCacheEntries> entries;
    int used = 0;
};

CodecCache& cache()
{
    static CodecCache instance;
    return instance;
}

} // namespace

ReedSolomonCodec::ReedSolomonCodec(int symbolSize, int fieldPolynomial, int firstRoot, int primitiveElement, int roots,
                                   int padding)
    : codec_(std::make_unique<KsvRsCodec>())
{
    valid_ =
        KsvTools_RsCreate(codec_.get(), symbolSize, fieldPolynomial, firstRoot, primitiveElement, roots, padding) == 0;
}

ReedSolomonCodec::~ReedSolomonCodec() = default;

int ReedSolomonCodec::blockLength() const
{
    return codec_->length;
}

int ReedSolomonCodec::dataLength() const
{
    return codec_->messageLength;
}

int ReedSolomonCodec::roots() const
{
    return codec_->roots;
}

int ReedSolomonCodec::decode(std::uint8_t* codeword, const int* erasures, int erasureCount)
{
    if (!valid_ || codeword == nullptr)
        return -1;
    return KsvTools_RsDecode(codec_.get(), codeword, erasures, erasures == nullptr ? 0 : erasureCount);
}

int getReedSolomonCodec(int symbolSize, int fieldPolynomial, int firstRoot, int primitiveElement, int roots,
                        int padding)
{
    char key[kKeyBytes];
    std::snprintf(key, sizeof key, "%d/%d/%d/%d/%d/%d", symbolSize, fieldPolynomial, firstRoot, primitiveElement, roots,
                  padding);
    CodecCache& c = cache();
    for (int i = 0; i < c.used; ++i) {
        if (std::strcmp(c.entries[i].key, key) == 0)
            return i;
    }
    if (c.used >= kCacheEntries)
        return -1;
    CacheEntry& entry = c.entries[c.used];
    std::snprintf(entry.key, sizeof entry.key, "%s", key);
    entry.codec =
        std::make_unique<ReedSolomonCodec>(symbolSize, fieldPolynomial, firstRoot, primitiveElement, roots, padding);
    return c.used++;
}

ReedSolomonCodec* reedSolomonCodec(int index)
{
    CodecCache& c = cache();
    if (index < 0 || index >= c.used)
        return nullptr;
    return c.entries[index].codec.get();
}

void freeReedSolomonCodecs()
{
    CodecCache& c = cache();
    for (int i = 0; i < c.used; ++i)
        c.entries[i].codec.reset();
    c.used = 0;
}

bool correctSuperframe(std::uint8_t* data, int length, bool writeBack)
{
    if (data == nullptr || length <= 0 || length % kCodewordBytes != 0)
        return false;
    ReedSolomonCodec* codec = reedSolomonCodec(SuperframeChecker::instance().codecIndex());
    if (codec == nullptr || codec->blockLength() != kCodewordBytes)
        return false;
    const int columns = length / kCodewordBytes;
    std::array<std::uint8_t, kCodewordBytes> word{};
    bool ok = true;
    for (int c = 0; c < columns; ++c) {
        for (int j = 0; j < kCodewordBytes; ++j)
            word[j] = data[c + j * columns];
        if (codec->decode(word.data(), nullptr, 0) < 0) {
            ok = false;
            continue;
        }
        if (writeBack) {
            for (int j = 0; j < kDataBytes; ++j)
                data[c + j * columns] = word[j];
        }
    }
    return ok;
}

} // namespace ZTV
