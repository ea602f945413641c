#include <gtest/gtest.h>

#include <QBuffer>
#include <QDataStream>

#include "receiver/channel_grid.h"
#include "receiver/dab_model.h"
#include "support/files.h"

namespace {

using namespace ZTV;

QByteArray bytesOf(const auto& write)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_4_8);
    write(stream);
    return bytes;
}

ServiceComponent sampleComponent()
{
    ServiceComponent component;
    component.valid = true;
    component.changed = true;
    component.serviceId = static_cast<int>(0xE1C00D02);
    component.packetMode = true;
    component.packetAddress = 1000;
    component.subChId = 31;
    component.bitrate = 4;
    component.componentId = 0x123;
    component.scIdS = 2;
    component.label = QStringLiteral("Upland Web");
    component.shortLabel = QStringLiteral("Web");
    component.languageName = QStringLiteral("English");
    component.audio.present = true;
    component.audio.surround = true;
    component.audio.dabPlus = true;
    UserApplication application;
    application.valid = true;
    application.type = 0x44A;
    application.packetAddress = 1000;
    application.data = QByteArray("\x01\x02", 2);
    component.userApplications = {application, application};
    component.subchannelChanged = false;
    component.subchannelKnown = true;
    component.startAddress = 276;
    component.subchannelSize = 18;
    component.longForm = true;
    component.tableIndex = 7;
    component.protection = 6;
    component.fecScheme = 1;
    return component;
}

TEST(DabModel, ComponentRoundTripKeepsEveryStoredField)
{
    const ServiceComponent written = sampleComponent();
    QByteArray bytes = bytesOf([&](QDataStream& stream) { stream << written; });
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in.setVersion(QDataStream::Qt_4_8);
    ServiceComponent read;
    in >> read;
    ASSERT_EQ(in.status(), QDataStream::Ok);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(read.serviceId, written.serviceId);
    EXPECT_EQ(read.packetAddress, 1000);
    EXPECT_EQ(read.subChId, 31);
    EXPECT_EQ(read.bitrate, 4);
    EXPECT_EQ(read.componentId, 0x123);
    EXPECT_EQ(read.scIdS, 2);
    EXPECT_EQ(read.label, written.label);
    EXPECT_EQ(read.languageName, written.languageName);
    EXPECT_TRUE(read.audio.present && read.audio.surround && read.audio.dabPlus);
    ASSERT_EQ(read.userApplications.size(), 2);
    EXPECT_EQ(read.userApplications[1].type, 0x44A);
    EXPECT_EQ(read.userApplications[1].data, written.userApplications[1].data);
    EXPECT_EQ(read.startAddress, 276);
    EXPECT_EQ(read.subchannelSize, 18);
    EXPECT_TRUE(read.longForm);
    EXPECT_EQ(read.tableIndex, 7);
    EXPECT_EQ(read.protection, 6);
    EXPECT_EQ(read.fecScheme, 1);
    // Not stored: the short label, and the sub-channel flag reads back as set.
    EXPECT_TRUE(read.shortLabel.isEmpty());
    EXPECT_TRUE(read.subchannelChanged);
    EXPECT_FALSE(read.timer.isNull());
    // Written again, the record gives the same bytes.
    EXPECT_EQ(bytesOf([&](QDataStream& stream) { stream << read; }), bytes);
}

TEST(DabModel, TextsAreWrittenAsTheDataStreamDoes)
{
    UserApplication application;
    // valid, changed, data (null), type, packet address.
    EXPECT_EQ(bytesOf([&](QDataStream& s) { s << application; }).toHex(), "0000ffffffffffffffff");
    application.data = QByteArray("");
    EXPECT_EQ(bytesOf([&](QDataStream& s) { s << application; }).toHex(), "000000000000ffffffff");

    ServiceComponent component;
    component.label = QString();
    const QByteArray null = bytesOf([&](QDataStream& s) { s << component; });
    component.label = QStringLiteral("");
    const QByteArray empty = bytesOf([&](QDataStream& s) { s << component; });
    EXPECT_NE(null, empty);
    for (QByteArray bytes : {null, empty}) {
        QDataStream in(&bytes, QIODevice::ReadOnly);
        in.setVersion(QDataStream::Qt_4_8);
        ServiceComponent read;
        in >> read;
        EXPECT_TRUE(read.label.isEmpty());
    }
}

TEST(DabModel, LegacyLayoutAndChannelAssignment)
{
    initChannelGrids();
    // A legacy ensemble: no grid index, services without country id and short label.
    QByteArray bytes = bytesOf([](QDataStream& stream) {
        stream << true << false << qint32(0xD5C0) << QString() << QStringLiteral("Harbour") << qint32(174928);
        stream << quint32(1);
        EnsembleService service;
        service.available = true;
        service.serviceId = 0xD3A1;
        stream << service.available << service.changed << qint32(service.serviceId) << QStringLiteral("Larkspur")
               << QStringLiteral("Germany") << QString() << QString() << service.primary << quint32(0);
    });
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in.setVersion(QDataStream::Qt_4_8);
    Ensemble ensemble(-1);
    ensemble.read(in, kLegacyDatabaseFormat);
    ASSERT_EQ(in.status(), QDataStream::Ok);
    EXPECT_EQ(ensemble.gridIndex, 0);
    EXPECT_EQ(ensemble.channelIndex, 2); // 5A
    EXPECT_TRUE(ensemble.channelAssigned);
    EXPECT_EQ(ensemble.label, QStringLiteral("5A"));
    EXPECT_EQ(ensemble.shortLabel, QStringLiteral("Harbour"));
    ASSERT_EQ(ensemble.services.size(), 1);
    EXPECT_EQ(ensemble.services[0].countryId, 0xE0D0);
    EXPECT_TRUE(ensemble.services[0].shortLabel.isEmpty());
    EXPECT_EQ(ensemble.services[0].label, QStringLiteral("Larkspur"));

    // A frequency of another grid only keeps the ensemble unassigned.
    Ensemble foreign(0);
    foreign.frequency = 175008;
    foreign.assignChannel();
    EXPECT_EQ(foreign.channelIndex, -1);
    EXPECT_TRUE(foreign.label.isEmpty());

    ensemble.reset();
    EXPECT_EQ(ensemble.channelIndex, 2);
    EXPECT_EQ(ensemble.gridIndex, 0);
    EXPECT_EQ(ensemble.frequency, 0);
    EXPECT_TRUE(ensemble.services.isEmpty());
}

TEST(DabModel, DamagedCountsNeitherAllocateNorInventRecords)
{
    EnsembleService service;
    service.serviceId = 1;
    ServiceComponent labelled;
    labelled.label = QStringLiteral("A component label");
    service.components = {labelled, labelled};
    QByteArray bytes = bytesOf([&](QDataStream& stream) {
        stream << true << false << qint32(0) << qint32(0xC11D) << QString() << QString() << qint32(222064);
        stream << quint32(0xFFFFFFF0) << service;
    });
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in.setVersion(QDataStream::Qt_4_8);
    Ensemble ensemble(-1);
    ensemble.read(in, 1);
    EXPECT_NE(in.status(), QDataStream::Ok);
    EXPECT_TRUE(ensemble.services.isEmpty());

    // A file cut inside the second component keeps the whole records before it.
    QByteArray cut = bytesOf([&](QDataStream& stream) { stream << service; });
    cut.chop(10);
    QDataStream shortStream(&cut, QIODevice::ReadOnly);
    shortStream.setVersion(QDataStream::Qt_4_8);
    EnsembleService read;
    shortStream >> read;
    EXPECT_EQ(read.components.size(), 1);
}

TEST(DabModel, CopiesHoldNoDecoderAndClearChangedReachesEveryRecord)
{
    Ensemble ensemble(0);
    ensemble.ficDecoder.allocate(16);
    ensemble.changed = true;
    EnsembleService service;
    service.changed = true;
    service.primary = sampleComponent();
    service.components = {sampleComponent()};
    ensemble.services = {service};
    const Ensemble copy = ensemble;
    EXPECT_FALSE(copy.ficDecoder);
    EXPECT_TRUE(ensemble.ficDecoder);
    ensemble.clearChanged();
    const EnsembleService& cleared = ensemble.services[0];
    EXPECT_FALSE(ensemble.changed || cleared.changed || cleared.primary.changed || cleared.primary.audio.changed ||
                 cleared.primary.subchannelChanged || cleared.components[0].userApplications[0].changed);
    EXPECT_TRUE(copy.services[0].changed);
}

TEST(DabModel, AStoredDatabaseIsWrittenBackByteForByte)
{
    initChannelGrids();
    // The payload of a database file: name, ensemble count, duplicate list, ensembles (after the
    // fixture's first byte, which names the layout).
    const test::Bytes fixture = test::readFile(test::dataPath("../fuzz/corpus/ensemble_database/current"));
    QByteArray bytes(reinterpret_cast<const char*>(fixture.data()) + 1, static_cast<qsizetype>(fixture.size() - 1));
    QDataStream in(&bytes, QIODevice::ReadOnly);
    in.setVersion(QDataStream::Qt_4_8);
    QString name;
    quint32 count = 0;
    quint32 keys = 0;
    ServiceKey key;
    in >> name >> count >> keys >> key;
    ASSERT_EQ(count, 1u);
    Ensemble ensemble(-1);
    ensemble.read(in, 1);
    ASSERT_EQ(in.status(), QDataStream::Ok);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(ensemble.channelIndex, 0);
    EXPECT_EQ(ensemble.label, QStringLiteral("Harbour Digital"));
    ASSERT_EQ(ensemble.services.size(), 1);
    EXPECT_EQ(ensemble.services[0].primary.userApplications.size(), 1);
    const QByteArray written = bytesOf([&](QDataStream& out) {
        out << name << count << keys << key;
        ensemble.write(out);
    });
    EXPECT_EQ(written, bytes);
}

} // namespace
