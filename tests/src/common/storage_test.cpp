#include "common/storage/dab_ensemble_cache.h"
#include "common/storage/journaline_cache.h"
#include "common/storage/scheduler_cache.h"

#include "support/file_size_limit.h"
#include "support/files.h"
#include "support/sandbox.h"

#include <QDir>
#include <QFile>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace ZTV;

namespace {

QString folder()
{
    return QString::fromStdString((test::homePath() / ".ztv").string()) + QLatin1Char('/');
}

QByteArray streamed(const std::function<void(QDataStream&)>& fill)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(QDataStream::Qt_4_8);
    fill(out);
    return bytes;
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    test::writeFile(path.toStdString(), test::Bytes(bytes.begin(), bytes.end()));
}

QByteArray header(quint32 version, quint32 kind)
{
    return streamed([&](QDataStream& out) { out << QStringLiteral("ZTV-STORAGE") << version << kind; });
}

QVector<ScheduleItem> twoItems()
{
    ScheduleItem a(1700000000, 3600, 0x01020300, QStringLiteral("news"), 7, 2);
    a.ensembleId = 0x1001;
    a.serviceId = 0xD210;
    a.label = QStringLiteral("Label A");
    a.recording = true;
    ScheduleItem b(1700007200, 60, -1, QString(), 0, -1);
    return {a, b};
}

TEST(SchedulerCache, RoundTripsEveryStoredField)
{
    ASSERT_TRUE(SchedulerCache(folder(), QStringLiteral("Scheduler.ztv")).write(twoItems()));
    SchedulerCache cache(folder(), QStringLiteral("Scheduler.ztv"));
    ASSERT_TRUE(cache.isValid());
    QVector<ScheduleItem> items;
    cache.read(items);
    QVector<ScheduleItem> expected = twoItems();
    expected[0].recording = false;
    EXPECT_EQ(items, expected);
}

TEST(SchedulerCache, EmptyVectorIsHeaderAndZeroCount)
{
    ASSERT_TRUE(SchedulerCache(folder(), QStringLiteral("Scheduler.ztv")).write({}));
    QFile file(folder() + QStringLiteral("Scheduler.ztv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), header(1, 2) + QByteArray(4, '\0'));
}

TEST(SchedulerCache, ForeignHeadersAreNotValid)
{
    const std::pair<QByteArray, const char*> cases[] = {
        {header(1, 1), "other kind"},
        {header(0, 2), "version 0"},
        {streamed([](QDataStream& out) { out << QStringLiteral("ZTV-STORAGX") << quint32(1) << quint32(2); }), "magic"},
        {QByteArray("\x00\x00", 2), "truncated header"},
    };
    for (const auto& [bytes, name] : cases) {
        writeBytes(folder() + QStringLiteral("Scheduler.ztv"), bytes);
        EXPECT_FALSE(SchedulerCache(folder(), QStringLiteral("Scheduler.ztv")).isValid()) << name;
    }
    writeBytes(folder() + QStringLiteral("Scheduler.ztv"), header(5, 2));
    EXPECT_TRUE(SchedulerCache(folder(), QStringLiteral("Scheduler.ztv")).isValid()) << "any version but 0";
}

TEST(SchedulerCache, DamagedPayloadKeepsWholeItemsAndTrustsNoCount)
{
    const QByteArray items = streamed([](QDataStream& out) {
        out << quint32(0xFFFFFFF0); // a count far beyond the file
        for (const ScheduleItem& item : twoItems())
            out << item;
    });
    // Cut inside the second item.
    writeBytes(folder() + QStringLiteral("Scheduler.ztv"), header(1, 2) + items.left(items.size() - 3));
    SchedulerCache cache(folder(), QStringLiteral("Scheduler.ztv"));
    ASSERT_TRUE(cache.isValid());
    QVector<ScheduleItem> read;
    cache.read(read);
    ASSERT_EQ(read.size(), 1);
    EXPECT_EQ(read[0].label, QStringLiteral("Label A"));
}

TEST(SchedulerCache, ImportsTheLegacyFileOnce)
{
    writeBytes(folder() + QStringLiteral("scheduler.dat"), streamed([](QDataStream& out) {
                   out << QStringLiteral("ZTV-SCHEDULER-DB.v1#DATABEGIN");
                   out << quint32(2);
                   for (const ScheduleItem& item : twoItems())
                       out << item;
               }));
    {
        SchedulerCache cache(folder(), QStringLiteral("Scheduler.ztv"));
        EXPECT_TRUE(cache.isValid());
        QVector<ScheduleItem> items;
        cache.read(items);
        EXPECT_EQ(items.size(), 2);
    }
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("scheduler.dat")));
    EXPECT_TRUE(SchedulerCache(folder(), QStringLiteral("Scheduler.ztv")).isValid());
}

TEST(SchedulerCache, LegacyFileIsKeptWhenItsConversionCannotBeWritten)
{
    writeBytes(folder() + QStringLiteral("scheduler.dat"), streamed([](QDataStream& out) {
                   out << QStringLiteral("ZTV-SCHEDULER-DB.v1#DATABEGIN") << quint32(0);
               }));
    // The cache file's place is taken by a folder, so the new file cannot be written.
    QDir().mkpath(folder() + QStringLiteral("Scheduler.ztv/x"));
    EXPECT_FALSE(SchedulerCache(folder(), QStringLiteral("Scheduler.ztv")).isValid());
    EXPECT_TRUE(QFile::exists(folder() + QStringLiteral("scheduler.dat")));
}

TEST(JournalineCache, RoundTripAndFailedWriteIsReported)
{
    const QString sub = folder() + QStringLiteral("cache/journaline/x/");
    ASSERT_TRUE(JournalineCache(sub, QStringLiteral("last.ztv")).write(QByteArray("objects")));
    QByteArray read;
    JournalineCache cache(sub, QStringLiteral("last.ztv"));
    ASSERT_TRUE(cache.isValid());
    cache.read(read);
    EXPECT_EQ(read, QByteArray("objects"));

    // A folder that is a file: nothing can be written, and the failure is reported.
    writeBytes(folder() + QStringLiteral("blocked"), QByteArray("x"));
    EXPECT_FALSE(JournalineCache(folder() + QStringLiteral("blocked/"), QStringLiteral("last.ztv")).write("new"));
}

/// A stand-in for the receiver's ensemble record.
struct FakeEnsemble {
    explicit FakeEnsemble(int grid) : gridIndex(grid) {}
    void read(QDataStream& in, quint32 version)
    {
        readVersion = version;
        in >> channelIndex >> label;
    }
    void write(QDataStream& out) const { out << channelIndex << label; }
    qint32 channelIndex = -1;
    int gridIndex;
    QString label;
    quint32 readVersion = 99;
};

struct FakeKey {
    qint32 ensembleId = 0;
    qint32 serviceId = 0;
    friend QDataStream& operator<<(QDataStream& out, const FakeKey& key)
    {
        return out << key.ensembleId << key.serviceId;
    }
    friend QDataStream& operator>>(QDataStream& in, FakeKey& key) { return in >> key.ensembleId >> key.serviceId; }
};

using Cache = DABEnsembleCacheT<FakeEnsemble, FakeKey>;

TEST(DABEnsembleCache, WritesKeysBeforeEnsemblesAndReadsThemBack)
{
    Cache::EnsembleMap map;
    for (int channel : {12, 3}) {
        auto* ensemble = new FakeEnsemble(0);
        ensemble->channelIndex = channel;
        ensemble->label = QStringLiteral("E%1").arg(channel);
        map.insert(channel, ensemble);
    }
    ASSERT_TRUE(Cache(folder(), QStringLiteral("DAB.default.ztv")).write(QStringLiteral("default"), {{1, 2}}, map));
    QFile file(folder() + QStringLiteral("DAB.default.ztv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), header(1, 1) + streamed([](QDataStream& out) {
                                  out << QStringLiteral("default") << quint32(2) << quint32(1) << qint32(1) << qint32(2)
                                      << qint32(3) << QStringLiteral("E3") << qint32(12) << QStringLiteral("E12");
                              }));

    Cache cache(folder(), QStringLiteral("DAB.default.ztv"));
    ASSERT_TRUE(cache.isValid());
    QString name;
    QVector<FakeKey> keys;
    Cache::EnsembleMap read;
    EXPECT_TRUE(cache.read(name, keys, read));
    EXPECT_EQ(name, QStringLiteral("default"));
    ASSERT_EQ(keys.size(), 1);
    EXPECT_EQ(keys[0].serviceId, 2);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[12]->label, QStringLiteral("E12"));
    EXPECT_EQ(read[12]->readVersion, 1u);
    Cache::clear(keys, read);
    Cache::clear(keys, map);
}

TEST(DABEnsembleCache, APayloadThatEndsEarlyReadsAsDamagedAndKeepsTheWholeRecords)
{
    const QByteArray payload = streamed([](QDataStream& out) {
        out << QStringLiteral("default") << quint32(2) << quint32(0) << qint32(3) << QStringLiteral("E3") << qint32(12)
            << QStringLiteral("E12");
    });
    // Cut inside the second record, at its start, inside the first, and in the duplicate list.
    const struct {
        qsizetype cut;
        int kept;
    } cases[] = {{payload.size() - 2, 1}, {payload.size() - 14, 1}, {payload.size() - 20, 0}, {20, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cut);
        writeBytes(folder() + QStringLiteral("DAB.default.ztv"), header(1, 1) + payload.left(c.cut));
        Cache cache(folder(), QStringLiteral("DAB.default.ztv"));
        ASSERT_TRUE(cache.isValid());
        QString name;
        QVector<FakeKey> keys;
        Cache::EnsembleMap read;
        EXPECT_FALSE(cache.read(name, keys, read));
        EXPECT_EQ(read.size(), c.kept);
        Cache::clear(keys, read);
    }
}

TEST(DABEnsembleCache, AWriteThatNoLongerFitsOnTheDiskKeepsTheEarlierFile)
{
    Cache::EnsembleMap map;
    for (int channel = 0; channel < 40; ++channel) {
        auto* ensemble = new FakeEnsemble(0);
        ensemble->channelIndex = channel;
        ensemble->label = QString(60, QLatin1Char('a' + channel % 26));
        map.insert(channel, ensemble);
    }
    Cache::EnsembleMap small;
    small.insert(1, new FakeEnsemble(0));
    small[1]->channelIndex = 1;
    ASSERT_TRUE(Cache(folder(), QStringLiteral("DAB.default.ztv")).write(QStringLiteral("default"), {}, small));
    QFile file(folder() + QStringLiteral("DAB.default.ztv"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // Writes past the limit fail as on a full disk; the first of them is taken in part.
    test::FileSizeLimit limit(2000);
    ASSERT_TRUE(limit.isSet());
    const bool written = Cache(folder(), QStringLiteral("DAB.default.ztv")).write(QStringLiteral("default"), {}, map);
    limit.lift();
    EXPECT_FALSE(written);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files), QStringList{QStringLiteral("DAB.default.ztv")});
    QVector<FakeKey> keys;
    Cache::clear(keys, map);
    Cache::clear(keys, small);
}

TEST(DABEnsembleCache, LegacyDatabase)
{
    const auto legacy = [](const QString& marker) {
        return streamed([&](QDataStream& out) {
            out << QStringLiteral("ZTV-DAB-DB.v4.r") << quint32(0) << QString() << quint32(2) << marker << quint32(0)
                << qint32(-1) << QStringLiteral("dropped") << qint32(5) << QStringLiteral("kept");
        });
    };
    writeBytes(folder() + QStringLiteral("DAB.dat"), legacy(QStringLiteral("OTHER")));
    EXPECT_FALSE(Cache(folder(), QStringLiteral("DAB.default.ztv")).isValid());
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("DAB.dat")));
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("DAB.default.ztv")));

    writeBytes(folder() + QStringLiteral("DAB.dat"), legacy(QStringLiteral("DATABEGIN")));
    Cache cache(folder(), QStringLiteral("DAB.default.ztv"));
    ASSERT_TRUE(cache.isValid());
    EXPECT_FALSE(QFile::exists(folder() + QStringLiteral("DAB.dat")));
    QString name = QStringLiteral("x");
    QVector<FakeKey> keys;
    Cache::EnsembleMap read;
    cache.read(name, keys, read);
    EXPECT_TRUE(name.isEmpty());
    ASSERT_EQ(read.size(), 1);
    ASSERT_TRUE(read.contains(5));
    EXPECT_EQ(read.value(5)->label, QStringLiteral("kept"));
    Cache::clear(keys, read);
}

} // namespace
