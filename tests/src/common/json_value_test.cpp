#include "common/json/json_value.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

JsonValue object(std::initializer_list<std::pair<const char*, const char*>> members, const QString& key = {})
{
    JsonValue value(key, JsonValue::Object);
    for (const auto& [name, text] : members)
        value.addValue(QString::fromUtf8(name), QString::fromUtf8(text));
    return value;
}

struct Case {
    const char* name;
    JsonValue value;
    const char* expected;
};

TEST(JsonValue, WritesTheTableOfCases)
{
    JsonValue devices(QStringLiteral("devices"), JsonValue::Array);
    devices.add(object({{"deviceID", "0"}, {"selected", "true"}}));

    JsonValue mixed(JsonValue::Array);
    mixed.add(JsonValue(QString(), QStringLiteral("x"))).add(JsonValue(QStringLiteral("k"), QStringLiteral("v")));

    JsonValue withEmpty;
    withEmpty.add(JsonValue(QString(), QStringLiteral("dropped")))
        .add(JsonValue(QStringLiteral("empty"), JsonValue::Object))
        .add(JsonValue(QStringLiteral("list"), JsonValue::Array))
        .addValue(QStringLiteral("n"), QStringLiteral("1"));

    JsonValue promoted(QStringLiteral("a"), QStringLiteral("1"));
    promoted.add(JsonValue(QStringLiteral("b"), QStringLiteral("2")));

    const Case cases[] = {
        {"members", object({{"success", "true"}, {"httpRefreshCycle", "3"}}),
         R"({"success":true,"httpRefreshCycle":3})"},
        {"keyed array is wrapped", devices, R"({"devices":[{"deviceID":0,"selected":true}]})"},
        {"key-less items in arrays", mixed, R"(["x","k":"v"])"},
        {"empty members dropped, keyed empty array kept", withEmpty, R"({"list":[],"n":1})"},
        {"plain value turns into object", promoted, R"({"a":1,"b":2})"},
        {"eleven digits quoted", object({{"n", "12345678901"}}), R"({"n":"12345678901"})"},
        {"decimal fraction quoted", object({{"n", "1.5"}}), R"({"n":"1.5"})"},
        {"negative bare", object({{"n", "-3"}}), R"({"n":-3})"},
        {"int32 limits", object({{"a", "2147483647"}, {"b", "-2147483648"}, {"c", "2147483648"}}),
         R"({"a":2147483647,"b":-2147483648,"c":"2147483648"})"},
        {"leading zeros and plus stay text", object({{"a", "007"}, {"b", "+1"}, {"c", "-0"}}),
         R"({"a":"007","b":"+1","c":"-0"})"},
        {"quotes escaped", object({{"t", "say \"hi\" now"}}), R"({"t":"say \"hi\" now"})"},
        {"quoted key escaped once", object({{"a\"b", "1"}}), R"({"a\"b":1})"},
        {"line feeds and blanks trimmed", object({{" k\n", "  a\nb  "}}), R"({"k":"ab"})"},
        {"backslash and controls escaped", object({{"t", "C:\\dir\tx\r\x01"}}), R"({"t":"C:\\dir\tx\r\u0001"})"},
        {"key escaped", object({{"a\\b", "1"}}), R"({"a\\b":1})"},
        {"plain without key", JsonValue(QString(), QStringLiteral("x")), R"({"x"})"},
        {"empty object", JsonValue(), "{}"},
        {"none", JsonValue(JsonValue::None), "{}"},
        {"none from key constructor", JsonValue(QStringLiteral("k"), JsonValue(JsonValue::None)), R"({"k":""})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.value.toString().toStdString(), c.expected) << c.name;
}

// Broadcast texts (labels, dynamic labels, news titles, descriptions) come back from an independent parser
// with every character, as a page's script reads them; the script form parses the same.
TEST(JsonValue, EveryCharacterOfATextSurvivesAParser)
{
    const char* const texts[] = {
        R"(<b>"R&D"'s</b>)",
        R"("DJ")",
        R"(Die "Nacht" & <Tag> &lt;x&gt;)",
        R"(C:\dir\"x"\)",
        "\"",
        "\\\"",
        "tab\tand\x01control",
        "Zo\xc3\xab \xc3\x85kerlind \xe2\x82\xac </script>{X}",
        "{\"k\":\"v\"}",
    };
    for (const char* raw : texts) {
        const QString text = QString::fromUtf8(raw);
        JsonValue list(QStringLiteral("items"), JsonValue::Array);
        list.add(object({{"label", raw}, {raw, "key"}}));
        for (const QString& json : {list.toString(), list.toScriptString()}) {
            QJsonParseError error{};
            const QJsonDocument document = QJsonDocument::fromJson(json.toUtf8(), &error);
            ASSERT_EQ(error.error, QJsonParseError::NoError) << json.toStdString();
            const QJsonObject item = document.object().value(QStringLiteral("items")).toArray().at(0).toObject();
            EXPECT_EQ(item.value(QStringLiteral("label")).toString(), text) << json.toStdString();
            EXPECT_EQ(item.value(text).toString(), QStringLiteral("key")) << json.toStdString();
        }
    }
}

TEST(JsonValue, NoneIsIgnoredOnBothSides)
{
    JsonValue value;
    value.add(JsonValue(JsonValue::None));
    EXPECT_TRUE(value.isEmpty());
    JsonValue none(JsonValue::None);
    none.addValue(QStringLiteral("a"), QStringLiteral("1"));
    EXPECT_EQ(none.toString(), QStringLiteral("{}"));
}

TEST(JsonValue, RemovesEveryMatchingArrayEntry)
{
    JsonValue list(JsonValue::Array);
    list << object({{"id", "1"}}) << object({{"id", "2"}}) << object({{"id", "1"}, {"x", "y"}});
    list.removeArrayEntry(QStringLiteral("id"), QStringLiteral("1"));
    EXPECT_EQ(list.toString(), QStringLiteral(R"([{"id":2}])"));
    JsonValue notArray = object({{"id", "1"}});
    notArray.removeArrayEntry(QStringLiteral("id"), QStringLiteral("1"));
    EXPECT_EQ(notArray.toString(), QStringLiteral(R"({"id":1})"));
}

TEST(JsonValue, ScriptTextCannotEndTheScriptOrOpenAPlaceholder)
{
    const JsonValue value = object({{"label", "</script>{X}"}});
    EXPECT_EQ(value.toScriptString(), QStringLiteral(R"({"label":"\u003c/script>\u007bX}"})"));
    EXPECT_EQ(value.toString(), QStringLiteral(R"({"label":"</script>{X}"})"));
}

TEST(JsonValue, ListConstructorTakesKind)
{
    const QVector<JsonValue> list = {JsonValue(QStringLiteral("a"), QStringLiteral("1"))};
    EXPECT_EQ(JsonValue(QStringLiteral("o"), list, JsonValue::Object).toString(), QStringLiteral(R"({"o":{"a":1}})"));
    EXPECT_EQ(JsonValue(QStringLiteral("l"), list, JsonValue::Array).toString(), QStringLiteral(R"({"l":["a":1]})"));
    EXPECT_EQ(JsonValue(QStringLiteral("n"), list, JsonValue::None).toString(), QStringLiteral(R"({"n":""})"));
}

} // namespace
