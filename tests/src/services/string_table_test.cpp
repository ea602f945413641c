// The interface texts of the page script: their tree, their count and the order of their keys.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "service_manager_fixture.h"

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
    EXPECT_EQ(countTexts(root), 167);
    EXPECT_EQ(root.size(), 33);

    // Members keep the order of the table: the serialised keys follow one another.
    qsizetype last = 0;
    for (const char* key : {"ADDITIONAL_LICENSES", "CONTEXTMENU", "DAY_SHORT", "HOMECALL", "MONTH_LONG", "POPUP",
                            "SCHEDULER", "SIGNAL", "TOOLTIPS", "THIS_MONTH", "WEBSITE"}) {
        const qsizetype at = text.indexOf(QStringLiteral("\"%1\":").arg(QLatin1String(key)), last);
        EXPECT_GT(at, last - 1) << key;
        last = at;
    }
    EXPECT_EQ(root[QStringLiteral("TOOLTIPS")].toObject().size(), 61);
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

} // namespace
