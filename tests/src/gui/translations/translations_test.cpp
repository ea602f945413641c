// Every text the program can show, as Qt's own extractor finds it in the sources (notices, dialogs, menus,
// tooltips, accessible names and the interface texts of the pages), has an entry in every translation file,
// and the German and Japanese translations built into the program give each of them a text of their own
// with the same placeholders.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>

#include "support/files.h"

namespace {

struct Message {
    QString context;
    QString source;
    bool operator==(const Message& other) const { return context == other.context && source == other.source; }
};

size_t qHash(const Message& m, size_t seed = 0)
{
    return ::qHash(m.context, seed) ^ ::qHash(m.source, seed + 1);
}

/// The messages of a .ts file; those that the extractor marked as gone are left out.
QList<Message> readTs(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QList<Message> messages;
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    bool gone = false;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            const auto type = xml.attributes().value(QLatin1String("type"));
            gone = type == QLatin1String("vanished") || type == QLatin1String("obsolete");
            if (!gone)
                messages.append({context, source});
        }
    }
    return messages;
}

QString sourceRoot()
{
    return QDir::cleanPath(QString::fromStdString((test::dataPath("") / "../..").string()));
}

/// What the extractor finds in the program's sources.
QList<Message> extracted()
{
    static const QList<Message> messages = [] {
        QTemporaryDir dir;
        const QString out = dir.path() + QStringLiteral("/all.ts");
        QProcess lupdate;
        lupdate.setWorkingDirectory(sourceRoot());
        lupdate.start(QStringLiteral(ZTV_LUPDATE),
                      {QStringLiteral("-silent"), QStringLiteral("-recursive"), QStringLiteral("src"),
                       QStringLiteral("journaline"), QStringLiteral("-extensions"), QStringLiteral("cpp,h"),
                       QStringLiteral("-ts"), out});
        if (!lupdate.waitForFinished(60000) || lupdate.exitCode() != 0)
            return QList<Message>{};
        return readTs(out);
    }();
    return messages;
}

QSet<QString> placeholders(const QString& text)
{
    QSet<QString> found;
    static const QRegularExpression marker(QStringLiteral("%\\d"));
    for (auto it = marker.globalMatch(text); it.hasNext();)
        found.insert(it.next().captured(0));
    return found;
}

TEST(Translations, EveryFileHasAnEntryForEveryText)
{
    const QList<Message> all = extracted();
    // The service manager's table alone holds more than 170 texts: a short list means the extractor failed.
    ASSERT_GT(all.size(), 400);
    const QStringList files = QDir(sourceRoot() + QStringLiteral("/resources/translations"))
                                  .entryList({QStringLiteral("zentavio_*.ts")}, QDir::Files, QDir::Name);
    ASSERT_GE(files.size(), 2);
    for (const QString& name : files) {
        const QList<Message> entries = readTs(sourceRoot() + QStringLiteral("/resources/translations/") + name);
        const QSet<Message> present(entries.cbegin(), entries.cend());
        for (const Message& m : all)
            EXPECT_TRUE(present.contains(m))
                << name.toStdString() << ": " << m.context.toStdString() << " | " << m.source.toStdString();
    }
}

TEST(Translations, GermanAndJapaneseTranslateEveryText)
{
    const QList<Message> all = extracted();
    ASSERT_GT(all.size(), 400);
    for (const char* code : {"de", "ja"}) {
        QTranslator translator;
        ASSERT_TRUE(translator.load(QStringLiteral(":/translations/zentavio_") + QLatin1String(code)));
        for (const Message& m : all) {
            const QString text = translator.translate(m.context.toUtf8().constData(), m.source.toUtf8().constData());
            SCOPED_TRACE(std::string(code) + ": " + m.context.toStdString() + " | " + m.source.toStdString());
            EXPECT_FALSE(text.isEmpty());
            EXPECT_EQ(placeholders(text), placeholders(m.source)) << text.toStdString();
        }
    }
}

} // namespace
