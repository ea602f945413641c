// The interface texts of the page script: their tree, their count and the order of their keys.
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "service_manager_fixture.h"
#include "support/files.h"

namespace {

int countTexts(const QJsonValue& value)
{
    if (value.isString())
        return 1;
    int count = 0;
    if (value.isArray())
        for (const auto& item : value.toArray())
            count += countTexts(item);
    if (value.isObject())
        for (const auto& item : value.toObject())
            count += countTexts(item);
    return count;
}

class StringTableTest : public test::ServiceManagerTest {};

TEST_F(StringTableTest, HoldsEveryTextOnceInTheFixedTree)
{
    const QString text = manager_->stringTable();
    QJsonParseError error{};
    const QJsonObject root = QJsonDocument::fromJson(text.toUtf8(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << text.toStdString();
    // The table's 167 texts, the name of a Broadcast Website's frame, and the news pages' 5 fixed texts, 6
    // tooltips, 9 error boxes of a title and a text each and 5 error titles, which would show in English otherwise.
    EXPECT_EQ(countTexts(root), 202);
    EXPECT_EQ(root.size(), 35);

    // Members keep the order of the table: the serialised keys follow one another.
    qsizetype last = 0;
    for (const char* key : {"ADDITIONAL_LICENSES", "CONTEXTMENU", "DAY_SHORT", "HOMECALL", "JOURNALINE", "MONTH_LONG",
                            "POPUP", "SCHEDULER", "SIGNAL", "TOOLTIPS", "THIS_MONTH", "WEBSITE"}) {
        const qsizetype at = text.indexOf(QStringLiteral("\"%1\":").arg(QLatin1String(key)), last);
        EXPECT_GT(at, last - 1) << key;
        last = at;
    }
    EXPECT_EQ(root[QStringLiteral("TOOLTIPS")].toObject().size(), 67);
    EXPECT_EQ(root[QStringLiteral("DAY_SHORT")].toArray().first().toString(), QStringLiteral("Su"));
    EXPECT_EQ(root[QStringLiteral("MONTH_LONG")].toArray().size(), 12);
    const QJsonObject menu = root[QStringLiteral("CONTEXTMENU")].toObject();
    EXPECT_EQ(menu[QStringLiteral("LANGUAGES")].toObject()[QStringLiteral("SJ")].toString(),
              QStringLiteral("Norwegian"));
    EXPECT_EQ(menu[QStringLiteral("SERVICE_ORDER")].toObject()[QStringLiteral("FAVOURITES_ONLY")].toString(),
              QStringLiteral("Favourites Only"));
    EXPECT_EQ(root[QStringLiteral("HOMECALL")].toObject()[QStringLiteral("FEEDBACK_TYPES")].toString(),
              QStringLiteral("<option value='1'>Give normal feedback</option><option value='2'>Report a bug</option>"
                             "<option value='3'>Comment on design and application flow</option>"));
}

// Every key that a page or the page script names for a text, a tooltip or an accessible name leads to a text
// of the table, so that nothing shows in English, or empty, in another language. Keys that a page composes
// from its values are checked where they are composed.
TEST_F(StringTableTest, EveryKeyThePagesNameHasAText)
{
    const QJsonObject root = QJsonDocument::fromJson(manager_->stringTable().toUtf8()).object();
    auto textOf = [&root](const QString& path) {
        QJsonValue node = root;
        for (const QString& part : path.split(QLatin1Char('.')))
            node = node.toObject().value(part);
        return node.toString();
    };
    const QString source = QString::fromStdString((test::dataPath("") / "../..").lexically_normal().string());
    const QRegularExpression attribute(QStringLiteral(R"re(data-(?:label|text|text-tip|title)="([^"<{]+)")re"));
    const QRegularExpression script(
        QStringLiteral(R"re((?:ztv\.t\(|ztv\.label\([^,()]+,\s*)"([A-Za-z_.]+)"\s*[,)])re"));
    int keys = 0;
    for (const char* folder : {"resources/interface", "resources/script", "journaline/renderer/files"}) {
        QDirIterator files(source + QLatin1String(folder), {QStringLiteral("*.html"), QStringLiteral("*.js")},
                           QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString text = QString::fromUtf8(file.readAll());
            for (const QRegularExpression* pattern : {&attribute, &script}) {
                for (auto it = pattern->globalMatch(text); it.hasNext();) {
                    const QString key = it.next().captured(1);
                    ++keys;
                    EXPECT_FALSE(textOf(key).isEmpty()) << file.fileName().toStdString() << ": " << key.toStdString();
                }
            }
        }
    }
    EXPECT_GT(keys, 50);
}

} // namespace
