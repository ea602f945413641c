#include "mps_writer.h"

namespace mpstest {

void BitWriter::put(std::uint32_t value, int bits)
{
    for (int i = bits - 1; i >= 0; --i) {
        if (count_ % 8 == 0)
            bytes_.push_back(0);
        if ((value >> i) & 1)
            bytes_.back() |= static_cast<std::uint8_t>(0x80 >> (count_ % 8));
        ++count_;
    }
}

void BitWriter::align()
{
    while (count_ % 8 != 0)
        put(0, 1);
}

namespace {

// ISO/IEC 23003-1, tree configurations: the OTT box that carries the LFE (bsOttBands is written for it).
int lfeBoxOf(int tree)
{
    switch (tree) {
    case 0:
        return 4;
    case 1:
        return 2;
    default:
        return 0;
    }
}

int ottBoxesOf(int tree)
{
    return tree <= 1 ? 5 : 3;
}

} // namespace

std::vector<std::uint8_t> writeSpatialSpecificConfig(const Config& c)
{
    BitWriter w;
    w.put(static_cast<std::uint32_t>(c.frequencyIndex), 4);
    w.put(static_cast<std::uint32_t>(c.frameLength), 7);
    w.put(static_cast<std::uint32_t>(c.freqRes), 3);
    w.put(static_cast<std::uint32_t>(c.treeConfig), 4);
    w.put(static_cast<std::uint32_t>(c.quantMode), 2);
    w.put(static_cast<std::uint32_t>(c.oneIcc), 1);
    w.put(static_cast<std::uint32_t>(c.arbitraryDownmix), 1);
    w.put(static_cast<std::uint32_t>(c.gainSur), 3);
    w.put(static_cast<std::uint32_t>(c.gainLfe), 3);
    w.put(static_cast<std::uint32_t>(c.gainDmx), 3);
    w.put(static_cast<std::uint32_t>(c.matrixMode), 1);
    w.put(static_cast<std::uint32_t>(c.tempShapeConfig), 2);
    w.put(static_cast<std::uint32_t>(c.decorrConfig), 2);
    w.put(0, 1); // bs3DaudioMode
    if (c.treeConfig <= 2) {
        for (int box = 0; box < ottBoxesOf(c.treeConfig); ++box)
            if (box == lfeBoxOf(c.treeConfig))
                w.put(static_cast<std::uint32_t>(c.lfeBands), 5);
        if (c.treeConfig == 2) {
            w.put(0, 1); // bsTttDualMode
            w.put(static_cast<std::uint32_t>(c.tttModeLow), 3);
        }
    }
    if (c.tempShapeConfig == 2)
        w.put(0, 1); // bsEnvQuantMode
    w.align();
    for (const Extension& e : c.extensions) {
        w.put(static_cast<std::uint32_t>(e.type), 4);
        const auto length = static_cast<std::uint32_t>(e.content.size());
        if (length < 15) {
            w.put(length, 4);
        } else if (length < 270) {
            w.put(15, 4);
            w.put(length - 15, 8);
        } else {
            w.put(15, 4);
            w.put(255, 8);
            w.put(length - 270, 16);
        }
        for (std::uint8_t b : e.content)
            w.put(b, 8);
    }
    w.align();
    return w.bytes();
}

std::vector<std::uint8_t> writeConfigPayload(const Config& config, const std::vector<std::uint8_t>& frame)
{
    const std::vector<std::uint8_t> ssc = writeSpatialSpecificConfig(config);
    BitWriter w;
    w.put((1 << 2) | 3, 8); // configuration type 1, complete payload
    w.put(0, 1);            // no trailing word
    const auto length = static_cast<std::uint32_t>(ssc.size());
    if (length < 127) {
        w.put(length, 7);
    } else {
        w.put(127, 7);
        w.put(length - 127, 16);
    }
    for (std::uint8_t b : ssc)
        w.put(b, 8);
    for (std::uint8_t b : frame)
        w.put(b, 8);
    return w.bytes();
}

} // namespace mpstest
