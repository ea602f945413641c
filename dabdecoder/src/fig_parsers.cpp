// Field parsers of the FIGs of ETSI EN 300 401, clauses 6 and 8 (FIG types 0, 1 and 2).

#include "bit_reader.h"
#include "fic_store.h"

#include <array>
#include <span>

namespace dab {
namespace {

/// Reads one entry of a FIG from the data position the intake gives (0 means the first, at 1).
class Entry {
public:
    Entry(const SplitFig& fig, FigRecord& record, int pos)
        : r(std::span<const std::uint8_t>(fig.data, fig.length), pos == 0 ? 1 : static_cast<std::size_t>(pos)),
          fig_(fig), record_(record)
    {
    }

    std::uint8_t cn() const { return record_.header[0]; }
    std::uint8_t pd() const { return record_.header[2]; }
    std::uint32_t readSid(bool wide) { return r.read(wide ? 32 : 16); }

    /// A database entry: start or continuation by C/N, or clear when its list is empty.
    void setOperation(bool empty)
    {
        record_.operation = empty ? kFigDbClear : (cn() ? kFigDbContinuation : kFigDbStart);
    }

    void fail(std::uint8_t bit) { record_.errorBits |= bit; }

    /// End of an entry of a multi-entry FIG: whether another entry follows.
    bool next(int& pos)
    {
        if (r.overrun()) {
            fail(kFigFaultyLength);
            return false;
        }
        pos = static_cast<int>(r.bytePosition());
        return pos < fig_.length;
    }

    /// End of a single-entry FIG whose length must be the one given.
    bool single(int expectedLength)
    {
        if (r.overrun() || fig_.length != expectedLength)
            fail(kFigFaultyLength);
        return false;
    }

    /// Stops a multi-entry FIG after an entry whose size cannot be derived.
    bool stop(std::uint8_t bit)
    {
        fail(bit);
        return false;
    }

    int length() const { return fig_.length; }

    BitReader r;

private:
    const SplitFig& fig_;
    FigRecord& record_;
};

bool fig0_0(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    auto& f = rec.fig0_0;
    f.eid = e.r.read16(16);
    f.changeFlags = e.r.read8(2);
    f.alFlag = e.r.read8(1);
    f.cifCountHigh = e.r.read8(5);
    f.cifCountLow = e.r.read8(8);
    if (f.changeFlags != 0)
        f.occurrenceChange = e.r.read8(8);
    if (f.cifCountHigh > 19 || f.cifCountLow > 249)
        e.fail(kFigNoValidData);
    return e.single(f.changeFlags != 0 ? 6 : 5);
}

bool fig0_1(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    auto& f = rec.fig0_1;
    f.subChId = e.r.read8(6);
    f.startAddress = e.r.read16(10);
    f.longForm = e.r.read8(1);
    if (f.longForm == 0) {
        f.tableSwitch = e.r.read8(1);
        f.tableIndex = e.r.read8(6);
    } else {
        f.option = e.r.read8(3);
        f.protectionLevel = e.r.read8(2);
        f.subChannelSize = e.r.read16(10);
    }
    return e.next(pos);
}

bool fig0_2(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    auto& f = rec.fig0_2;
    const bool wide = e.pd() != 0;
    f.sid = e.readSid(wide);
    f.rfa = e.r.read8(1);
    f.caId = e.r.read8(3);
    f.numComponents = e.r.read8(4);
    if (f.numComponents > (wide ? 11 : 12))
        return e.stop(kFigTooManySubItems);
    for (int i = 0; i < f.numComponents; ++i) {
        auto& c = f.components[i];
        c.tmId = e.r.read8(2);
        switch (c.tmId) {
        case 0:
            c.ascTy = e.r.read8(6);
            c.subChId = e.r.read8(6);
            break;
        case 1:
            c.dscTy = e.r.read8(6);
            c.subChId = e.r.read8(6);
            break;
        case 2:
            c.dscTy = e.r.read8(6);
            c.fidcId = e.r.read8(6);
            break;
        default:
            c.scId = e.r.read16(12);
            break;
        }
        c.ps = e.r.read8(1);
        c.caFlag = e.r.read8(1);
    }
    return e.next(pos);
}

bool fig0_3(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    auto& f = rec.fig0_3;
    f.scId = e.r.read16(12);
    f.rfa = e.r.read8(3);
    f.sccaFlag = e.r.read8(1);
    f.dgFlag = e.r.read8(1);
    f.rfu = e.r.read8(1);
    f.dscTy = e.r.read8(6);
    f.subChId = e.r.read8(6);
    f.packetAddress = e.r.read16(10);
    if (f.sccaFlag)
        f.scca = e.r.read16(16);
    return e.next(pos);
}

bool fig0_4(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    auto& f = rec.fig0_4;
    f.rfa = e.r.read8(1);
    f.mf = e.r.read8(1);
    if (f.mf == 0)
        f.subChId = e.r.read8(6);
    else
        f.fidcId = e.r.read8(6);
    f.caOrg = e.r.read16(16);
    return e.next(pos);
}

bool fig0_5(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    auto& f = rec.fig0_5;
    f.ls = e.r.read8(1);
    if (f.ls == 0) {
        f.mscFic = e.r.read8(1);
        if (f.mscFic == 0)
            f.subChId = e.r.read8(6);
        else
            f.fidcId = e.r.read8(6);
    } else {
        f.rfa = e.r.read8(3);
        f.scId = e.r.read16(12);
    }
    f.language = e.r.read8(8);
    return e.next(pos);
}

bool fig0_6(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    auto& f = rec.fig0_6;
    f.idListFlag = e.r.read8(1);
    f.la = e.r.read8(1);
    f.sh = e.r.read8(1);
    f.ils = e.r.read8(1);
    f.lsn = e.r.read16(12);
    if (f.idListFlag) {
        if (e.pd() == 0) {
            f.rfu = e.r.read8(1);
            f.idLq = e.r.read8(2);
            f.shd = e.r.read8(1);
        } else {
            f.rfu = e.r.read8(4);
        }
        f.numIds = e.r.read8(4);
        if (f.numIds > 12)
            return e.stop(kFigFaultyLength);
        for (int i = 0; i < f.numIds; ++i) {
            if (e.pd() != 0) {
                f.ids[i] = e.r.read(32);
            } else {
                if (f.ils)
                    f.eccs[i] = e.r.read8(8);
                f.ids[i] = e.r.read(16);
            }
        }
    }
    e.setOperation(f.idListFlag == 0);
    return e.next(pos);
}

bool fig0_8(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    auto& f = rec.fig0_8;
    f.sid = e.readSid(e.pd() != 0);
    f.extFlag = e.r.read8(1);
    f.rfa = e.r.read8(3);
    f.scIdS = e.r.read8(4);
    f.ls = e.r.read8(1);
    if (f.ls == 0) {
        f.mscFic = e.r.read8(1);
        if (f.mscFic == 0)
            f.subChId = e.r.read8(6);
        else
            f.fidcId = e.r.read8(6);
    } else {
        f.rfa = static_cast<std::uint8_t>(f.rfa << 3 | e.r.read8(3));
        f.scId = e.r.read16(12);
    }
    if (f.extFlag)
        f.rfa2 = e.r.read8(8);
    return e.next(pos);
}

bool fig0_9(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    auto& f = rec.fig0_9;
    f.extFlag = e.r.read8(1);
    f.ltoUnique = e.r.read8(1);
    f.ensembleLto = e.r.read8(6);
    f.ensembleEcc = e.r.read8(8);
    f.interTableId = e.r.read8(8);
    e.setOperation(false);
    if (f.extFlag) {
        while (!e.r.overrun() && static_cast<int>(e.r.bytePosition()) < e.length()) {
            if (f.numSubFields == 6)
                return e.stop(kFigFaultyLength);
            auto& s = f.subFields[f.numSubFields];
            s.numServices = e.r.read8(2);
            s.lto = e.r.read8(6);
            if (s.numServices == 0 && s.lto == 0) {
                e.setOperation(true);
                return false;
            }
            if (e.pd() == 0)
                s.ecc = e.r.read8(8);
            for (int i = 0; i < s.numServices; ++i)
                s.sids[i] = e.readSid(e.pd() != 0);
            ++f.numSubFields;
        }
    }
    if (e.length() < 4)
        e.fail(kFigFaultyLength);
    return e.single(static_cast<int>(e.r.bytePosition()));
}

bool fig0_10(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    auto& f = rec.fig0_10;
    f.rfu = e.r.read8(1);
    f.mjd = e.r.read(17);
    f.lsi = e.r.read8(1);
    f.confInd = e.r.read8(1);
    f.utcFlag = e.r.read8(1);
    f.hours = e.r.read8(5);
    f.minutes = e.r.read8(6);
    if (f.utcFlag) {
        f.seconds = e.r.read8(6);
        f.milliseconds = e.r.read16(10);
    }
    return e.single(f.utcFlag ? 7 : 5);
}

bool fig0_11(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    auto& f = rec.fig0_11;
    f.gaTy = e.r.read8(4);
    f.geFlag = e.r.read8(1);
    f.regionIdUpper = e.r.read8(5);
    f.regionIdLower = e.r.read8(6);
    if (f.gaTy == 0) {
        f.rfa = e.r.read8(3);
        f.tiiListLength = e.r.read8(5);
        if (f.tiiListLength > 25)
            return e.stop(kFigFaultyLength);
        e.r.readBytes(f.tiiList, f.tiiListLength);
        e.setOperation(f.tiiListLength == 0);
    } else if (f.gaTy == 1) {
        f.latitudeCoarse = e.r.read16(16);
        f.longitudeCoarse = e.r.read16(16);
        f.latitudeExtent = e.r.read16(12);
        f.longitudeExtent = e.r.read16(12);
        e.setOperation(false);
    } else {
        return e.stop(kFigFaultyLength);
    }
    return e.next(pos);
}

bool fig0_12(const SplitFig& fig, FigRecord& rec, int& pos)
{
    static constexpr std::array<std::uint8_t, 4> kWordsByKind = {1, 2, 6, 4};
    Entry e(fig, rec, pos);
    auto& f = rec.fig0_12;
    f.identifier = e.r.read16(16);
    f.flag = e.r.read8(1);
    f.field3 = e.r.read8(3);
    f.field2 = e.r.read8(2);
    f.kind = e.r.read8(2);
    if (f.flag)
        f.extraByte = e.r.read8(8);
    f.numWords = kWordsByKind[f.kind];
    for (int i = 0; i < f.numWords; ++i)
        f.words[i] = e.r.read(32);
    return e.single(4 + f.flag + 4 * f.numWords);
}

bool fig0_13(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    auto& f = rec.fig0_13;
    f.sid = e.readSid(e.pd() != 0);
    f.scIdS = e.r.read8(4);
    f.numApplications = e.r.read8(4);
    if (f.numApplications > 6)
        return e.stop(kFigTooManySubItems);
    for (int i = 0; i < f.numApplications; ++i) {
        auto& a = f.applications[i];
        a.type = e.r.read16(11);
        a.dataLength = e.r.read8(5);
        if (a.dataLength >= 24) {
            e.fail(kFigFaultyLength);
            e.r.skip(8 * a.dataLength);
            a.dataLength = 0;
        } else {
            e.r.readBytes(a.data, a.dataLength);
        }
    }
    return e.next(pos);
}

bool fig0_14(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    rec.fig0_14.subChId = e.r.read8(6);
    rec.fig0_14.fecScheme = e.r.read8(2);
    return e.next(pos);
}

bool fig0_16(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    auto& f = rec.fig0_16;
    f.sid = e.r.read16(16);
    f.pNum = e.r.read16(16);
    f.rfa = e.r.read8(2);
    f.rfu = e.r.read8(4);
    f.continuationFlag = e.r.read8(1);
    f.updateFlag = e.r.read8(1);
    if (f.updateFlag) {
        f.newSid = e.r.read16(16);
        f.newPNum = e.r.read16(16);
    }
    return e.next(pos);
}

bool fig0_17(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    auto& f = rec.fig0_17;
    f.sid = e.r.read16(16);
    f.sd = e.r.read8(1);
    f.ps = e.r.read8(1);
    f.lFlag = e.r.read8(1);
    f.ccFlag = e.r.read8(1);
    f.rfa = e.r.read8(4);
    if (f.lFlag)
        f.language = e.r.read8(8);
    f.rfa2 = e.r.read8(2);
    f.rfu = e.r.read8(1);
    f.intCode = e.r.read8(5);
    if (f.ccFlag) {
        f.rfa3 = e.r.read8(2);
        f.rfu2 = e.r.read8(1);
        f.compCode = e.r.read8(5);
    }
    return e.next(pos);
}

bool fig0_18(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    auto& f = rec.fig0_18;
    f.sid = e.r.read16(16);
    f.asuFlags = e.r.read16(16);
    f.rfa = e.r.read8(3);
    f.numClusters = e.r.read8(5);
    if (f.numClusters > 23)
        return e.stop(kFigFaultyLength);
    e.r.readBytes(f.clusterIds, f.numClusters);
    e.setOperation(f.asuFlags == 0 && f.numClusters == 0);
    return e.next(pos);
}

bool fig0_19(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    auto& f = rec.fig0_19;
    f.clusterId = e.r.read8(8);
    f.aswFlags = e.r.read16(16);
    f.newFlag = e.r.read8(1);
    f.regionFlag = e.r.read8(1);
    f.subChId = e.r.read8(6);
    if (f.regionFlag) {
        f.rfa = e.r.read8(2);
        f.regionIdLower = e.r.read8(6);
    }
    return e.next(pos);
}

/// FIG 0/21: region blocks, each a 2-byte header and FI list entries that fill its FI list length.
/// blockEnd is the data position where the current region block ends (0 before the first).
bool fig0_21(const SplitFig& fig, FigRecord& rec, int& pos, int& blockEnd, std::uint16_t& regionId,
             std::uint8_t& listLength)
{
    int at = pos == 0 ? 1 : pos;
    if (at >= blockEnd) {
        BitReader header(std::span<const std::uint8_t>(fig.data, fig.length), static_cast<std::size_t>(at));
        regionId = header.read16(11);
        listLength = header.read8(5);
        if (header.overrun()) {
            rec.errorBits |= kFigFaultyLength;
            return false;
        }
        at += 2;
        blockEnd = at + listLength;
        if (blockEnd > fig.length) {
            rec.errorBits |= kFigFaultyLength;
            return false;
        }
        if (listLength == 0) { // a block without entries gives no record
            rec.errorBits |= kFigNoValidData;
            pos = at;
            return pos < fig.length;
        }
    }
    Entry e(fig, rec, at);
    auto& f = rec.fig0_21;
    f.regionIdUpper = static_cast<std::uint8_t>(regionId >> 6);
    f.regionIdLower = static_cast<std::uint8_t>(regionId & 0x3F);
    f.fiListLength = listLength;
    f.idField = e.r.read16(16);
    f.rm = e.r.read8(4);
    f.continuityFlag = e.r.read8(1);
    f.freqListLength = e.r.read8(3);
    e.r.readBytes(f.freqList, f.freqListLength);
    e.setOperation(f.freqListLength == 0);
    if (static_cast<int>(e.r.bytePosition()) > blockEnd)
        return e.stop(kFigFaultyLength);
    return e.next(pos);
}

bool fig0_22(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    auto& f = rec.fig0_22;
    f.ms = e.r.read8(1);
    f.mainId = e.r.read8(7);
    if (f.ms == 0) {
        f.latitudeCoarse = e.r.read16(16);
        f.longitudeCoarse = e.r.read16(16);
        f.latitudeFine = e.r.read8(4);
        f.longitudeFine = e.r.read8(4);
        e.setOperation(false);
    } else {
        f.rfa = e.r.read8(5);
        f.numSubIds = e.r.read8(3);
        if (f.numSubIds > 4)
            return e.stop(kFigFaultyLength);
        for (int i = 0; i < f.numSubIds; ++i) {
            auto& s = f.subIds[i];
            s.subId = e.r.read8(5);
            s.td = e.r.read16(11);
            s.latitudeOffset = e.r.read16(16);
            s.longitudeOffset = e.r.read16(16);
        }
        e.setOperation(f.numSubIds == 0);
    }
    return e.next(pos);
}

bool fig0_24(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    auto& f = rec.fig0_24;
    f.sid = e.readSid(e.pd() != 0);
    f.rfa = e.r.read8(1);
    f.caId = e.r.read8(3);
    f.numEids = e.r.read8(4);
    if (f.numEids > 12)
        return e.stop(kFigFaultyLength);
    for (int i = 0; i < f.numEids; ++i)
        f.eids[i] = e.r.read16(16);
    e.setOperation(f.numEids == 0);
    return e.next(pos);
}

bool fig0_25(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    auto& f = rec.fig0_25;
    f.sid = e.r.read16(16);
    f.asuFlags = e.r.read16(16);
    f.rfa = e.r.read8(4);
    f.numEids = e.r.read8(4);
    if (f.numEids > 11)
        return e.stop(kFigFaultyLength);
    for (int i = 0; i < f.numEids; ++i)
        f.eids[i] = e.r.read16(16);
    e.setOperation(f.numEids == 0);
    return e.next(pos);
}

bool fig0_26(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    auto& f = rec.fig0_26;
    f.clusterIdCurrent = e.r.read8(8);
    f.aswFlags = e.r.read16(16);
    f.newFlag = e.r.read8(1);
    f.regionFlag = e.r.read8(1);
    f.regionIdCurrent = e.r.read8(6);
    f.eidOther = e.r.read16(16);
    f.clusterIdOther = e.r.read8(8);
    if (f.regionFlag) {
        f.rfa = e.r.read8(2);
        f.regionIdOther = e.r.read8(6);
    }
    return e.next(pos);
}

bool fig0_27(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    auto& f = rec.fig0_27;
    f.sid = e.r.read16(16);
    f.rfa = e.r.read8(4);
    f.numPi = e.r.read8(4);
    if (f.numPi > 12)
        return e.stop(kFigFaultyLength);
    for (int i = 0; i < f.numPi; ++i)
        f.pi[i] = e.r.read16(16);
    e.setOperation(f.numPi == 0);
    return e.next(pos);
}

bool fig0_28(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    auto& f = rec.fig0_28;
    f.clusterId = e.r.read8(8);
    f.newFlag = e.r.read8(1);
    f.rfa = e.r.read8(1);
    f.regionIdCurrent = e.r.read8(6);
    f.pi = e.r.read16(16);
    return e.next(pos);
}

bool fig0_31(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    rec.fig0_31.fig0Flags = e.r.read(32);
    rec.fig0_31.fig1Flags = e.r.read8(8);
    rec.fig0_31.fig2Flags = e.r.read8(8);
    return e.single(7);
}

// ---- FIG type 1: labels ----

/// The label and character flag field that end every label FIG.
void readLabel(Entry& e, Fig1Label& f)
{
    e.r.readBytes(f.label, kFicLabelLength);
    f.charFlags = e.r.read16(16);
}

bool fig1_0(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    rec.label.eid = e.r.read16(16);
    readLabel(e, rec.label);
    return e.single(21);
}

bool fig1_1(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    rec.label.sid = e.r.read(16);
    readLabel(e, rec.label);
    return e.single(21);
}

bool fig1_2(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    auto& f = rec.label;
    f.flagA = e.r.read8(1);
    f.flagB = e.r.read8(1);
    f.field6 = e.r.read8(6);
    if (f.flagB)
        f.byteB = e.r.read8(8);
    f.byte1 = e.r.read8(8);
    readLabel(e, f);
    if (f.flagA) {
        f.byteA = e.r.read8(8);
        f.field4a = e.r.read8(4);
        f.field4b = e.r.read8(4);
    }
    return e.single(21 + f.flagB + 2 * f.flagA);
}

bool fig1_3(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    rec.label.rfa = e.r.read8(2);
    rec.label.regionIdLower = e.r.read8(6);
    readLabel(e, rec.label);
    return e.single(20);
}

/// P/D, rfa, SCIdS and the 16- or 32-bit SId of FIG 1/4, 1/6, 2/4 and 2/6.
template <typename Fields>
void readComponentId(Entry& e, Fields& f)
{
    f.pd = e.r.read8(1);
    f.rfa = e.r.read8(3);
    f.scIdS = e.r.read8(4);
    f.sid = e.readSid(f.pd != 0);
}

template <typename Fields>
void readXpadApplication(Entry& e, Fields& f)
{
    f.rfa2 = e.r.read8(2);
    f.rfu = e.r.read8(1);
    f.xpadApplicationType = e.r.read8(5);
}

bool fig1_4(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    readComponentId(e, rec.label);
    readLabel(e, rec.label);
    return e.single(rec.label.pd ? 24 : 22);
}

bool fig1_5(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    rec.label.sid = e.r.read(32);
    readLabel(e, rec.label);
    return e.single(23);
}

bool fig1_6(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    readComponentId(e, rec.label);
    readXpadApplication(e, rec.label);
    readLabel(e, rec.label);
    return e.single(rec.label.pd ? 25 : 23);
}

// ---- FIG type 2: extended label segments ----

/// The segment bytes after the identifier fields: the rest of the FIG.
bool readSegment(Entry& e, Fig2Segment& f)
{
    const int count = e.length() - static_cast<int>(e.r.bytePosition());
    if (e.r.overrun() || count < 0 || count > 27) {
        e.fail(kFigFaultyLength);
        return false;
    }
    f.numBytes = static_cast<std::uint8_t>(count);
    e.r.readBytes(f.bytes, f.numBytes);
    return false;
}

bool fig2_0(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    rec.segment.eid = e.r.read16(16);
    return readSegment(e, rec.segment);
}

bool fig2_1(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    rec.segment.sid = e.r.read(16);
    return readSegment(e, rec.segment);
}

bool fig2_3(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    rec.segment.rfa = e.r.read8(2);
    rec.segment.regionIdLower = e.r.read8(6);
    return readSegment(e, rec.segment);
}

bool fig2_4(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    readComponentId(e, rec.segment);
    return readSegment(e, rec.segment);
}

bool fig2_5(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    rec.segment.sid = e.r.read(32);
    return readSegment(e, rec.segment);
}

bool fig2_6(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    readComponentId(e, rec.segment);
    readXpadApplication(e, rec.segment);
    return readSegment(e, rec.segment);
}

bool fig2_7(const SplitFig& fig, FigRecord& rec, int& pos)
{
    Entry e(fig, rec, pos);
    rec.segment.identifier = e.r.read16(16);
    return readSegment(e, rec.segment);
}

struct ParserEntry {
    int type;
    int extension;
    FigParser parser;
};

constexpr ParserEntry kParsers[] = {
    {0, 0, fig0_0},   {0, 1, fig0_1},   {0, 2, fig0_2},   {0, 3, fig0_3},   {0, 4, fig0_4},   {0, 5, fig0_5},
    {0, 6, fig0_6},   {0, 8, fig0_8},   {0, 9, fig0_9},   {0, 10, fig0_10}, {0, 11, fig0_11}, {0, 12, fig0_12},
    {0, 13, fig0_13}, {0, 14, fig0_14}, {0, 16, fig0_16}, {0, 17, fig0_17}, {0, 18, fig0_18}, {0, 19, fig0_19},
    {0, 22, fig0_22}, {0, 24, fig0_24}, {0, 25, fig0_25}, {0, 26, fig0_26}, {0, 27, fig0_27}, {0, 28, fig0_28},
    {0, 31, fig0_31}, {1, 0, fig1_0},   {1, 1, fig1_1},   {1, 2, fig1_2},   {1, 3, fig1_3},   {1, 4, fig1_4},
    {1, 5, fig1_5},   {1, 6, fig1_6},   {2, 0, fig2_0},   {2, 1, fig2_1},   {2, 3, fig2_3},   {2, 4, fig2_4},
    {2, 5, fig2_5},   {2, 6, fig2_6},   {2, 7, fig2_7},
};

constexpr std::array<FigParser, kFigListCount> makeParserTable()
{
    std::array<FigParser, kFigListCount> table{};
    for (const auto& entry : kParsers)
        table[static_cast<std::size_t>(listIndex(entry.type, entry.extension))] = entry.parser;
    return table;
}

constexpr auto kParserTable = makeParserTable();

} // namespace

FigParser figParser(int figType, int extension)
{
    if (figType < 0 || figType > 2 || extension < 0 || extension > 31)
        return nullptr;
    return kParserTable[static_cast<std::size_t>(listIndex(figType, extension))];
}

bool parseFig0_21(const SplitFig& fig, FigRecord& record, int& pos, int& blockEnd, std::uint16_t& regionId,
                  std::uint8_t& listLength)
{
    return fig0_21(fig, record, pos, blockEnd, regionId, listLength);
}

} // namespace dab
