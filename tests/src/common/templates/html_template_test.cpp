#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gmock/gmock.h>

#include "common/json/json_value.h"
#include "common/settings/settings.h"
#include "common/templates/html_template.h"

void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {

using ZTV::HtmlTemplate;

/// A style root on disk, with the settings pointing at it.
class TemplateTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        settings_ = ZTV::Settings::instance();
        settings_->parseCommandLine({QStringLiteral("zentavio"), QStringLiteral("-sr"), root_.path()});
    }
    void TearDown() override { ZTV::Settings::destroyInstance(); }

    void write(const QString& name, const QByteArray& bytes)
    {
        const QString path = root_.path() + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    /// Loads a page made of the text, fills it and renders it.
    QString page(const QByteArray& text, const std::function<void(HtmlTemplate&)>& fill = {})
    {
        write(QStringLiteral("/page.html"), text);
        HtmlTemplate page(QStringLiteral("/page.html"));
        page.refresh();
        if (fill)
            fill(page);
        return QString::fromUtf8(page.content());
    }

    QTemporaryDir root_;
    ZTV::Settings* settings_ = nullptr;
};

TEST_F(TemplateTest, AppliesDefinitionsAndInclusionsWhenReading)
{
    write(QStringLiteral("/inc.html"), "[{T}]");
    // The included file's own definition counts inside it; the page's outside.
    write(QStringLiteral("/head.html"), "<!-- #replace \"H\":\"inner\" -->({H})");
    write(QStringLiteral("/self.html"), "s<!-- #include \"/self.html\" --><!-- #include \"/self.html\" -->");
    EXPECT_EQ(page("<!-- #replace \"T\":\"x\" --><!-- #include \"/inc.html\" -->{LANGUAGE}|<ifnot ENABLE_SCHEDULER>"
                   "off</ifnot ENABLE_SCHEDULER>|{PAGE-REFRESH}|<!-- c -->\xFC"),
              QStringLiteral("[x]en||1000|ü"));
    EXPECT_EQ(
        page("<!-- #replace \"H\":\"outer\" --><!-- #include \"/head.html\" -->{H}<!-- #include \"/missing\" -->"),
        QStringLiteral("(inner)outer"));
    EXPECT_EQ(page("<!-- #include \"/self.html\" -->"), QStringLiteral("s"));
    // A definition's value is template text that the page fills later.
    EXPECT_EQ(page("<!-- #replace \"TITLE\":\"{STR}!\" -->{TITLE}",
                   [](HtmlTemplate& t) { t.setVariable(QStringLiteral("STR"), QStringLiteral("Settings")); }),
              QStringLiteral("Settings!"));
}

TEST_F(TemplateTest, ConditionalsFollowTheFirstValue)
{
    const QByteArray text = "<if A>a</if A><ifnot A>!a</ifnot A><if B>b</if B><ifnot B>!b</ifnot B>"
                            "<if C>c</if C><ifnot C>!c</ifnot C>|<if D>open|{A}{A}";
    EXPECT_EQ(page(text,
                   [](HtmlTemplate& t) {
                       t.setVariable(QStringLiteral("A"), QStringLiteral("false"));
                       t.setVariable(QStringLiteral("A"), QStringLiteral("true"));
                       t.setVariable(QStringLiteral("B"), QStringLiteral("0"));
                   }),
              QStringLiteral("!ab!c|<if D>open|falsefalse"));
    for (const QString& value : {QStringLiteral("0"), QStringLiteral("no"), QStringLiteral(" ")}) {
        EXPECT_EQ(page("<if X>y</if X>", [&](HtmlTemplate& t) { t.setVariable(QStringLiteral("X"), value); }),
                  QStringLiteral("y"));
    }
    EXPECT_EQ(page("<if X>y</if X>", [&](HtmlTemplate& t) { t.setVariable(QStringLiteral("X"), QString()); }),
              QString());
}

TEST_F(TemplateTest, ListsRepeatTheirBlockPerRow)
{
    const TemplateList sub = {{TemplateVariable(QStringLiteral("F"), QStringLiteral("s1"))},
                              {TemplateVariable(QStringLiteral("F"), QStringLiteral("s2"))}};
    TemplateList rows;
    for (const char* name : {"a", "b", "c"}) {
        rows.append({TemplateVariable(QStringLiteral("N"), QString::fromLatin1(name)),
                     TemplateVariable(QStringLiteral("SUB"), name[0] == 'b' ? sub : TemplateList())});
    }
    rows[2].append(TemplateVariable(QStringLiteral("X"), QStringLiteral("<!-- begin:L -->{L:N}<!-- end:L -->")));
    const QByteArray text = "{L}<!-- begin:L -->[{L:N}{L:__INDEX__}{L:__INDEX+ONE__}<if L:__FIRST_ITEM__>F</if "
                            "L:__FIRST_ITEM__><if L:__LAST_ITEM__>L</if L:__LAST_ITEM__><!-- begin:L:SUB -->"
                            "({L:SUB:F}{L:SUB:__INDEX__})<!-- end:L:SUB --><if L:SUB>+</if L:SUB>]<!-- end:L -->"
                            "|{E}<!-- begin:E -->gone<!-- end:E --><ifnot E>none</ifnot E>|<!-- begin:U -->u";
    EXPECT_EQ(page(text,
                   [&](HtmlTemplate& t) {
                       t.setList(QStringLiteral("L"), rows);
                       t.setList(QStringLiteral("E"), {});
                       t.setList(QStringLiteral("U"), rows);
                   }),
              QStringLiteral("true[a01F][b12(s10)(s21)+][c23L]|falsenone|u"));
}

TEST_F(TemplateTest, RecordsFillPrefixedFields)
{
    TemplateRecord record = {
        TemplateVariable(QStringLiteral("key"), QStringLiteral("Qt")),
        TemplateVariable(QStringLiteral("ROWS"),
                         TemplateList{{TemplateVariable(QStringLiteral("v"), QStringLiteral("1"))}})};
    EXPECT_EQ(page("<if APP>{APP:key}<!-- begin:APP:ROWS -->{APP:ROWS:v}<!-- end:APP:ROWS --></if APP><if NONE>x</if "
                   "NONE>{key}",
                   [&](HtmlTemplate& t) {
                       t.setRecord(QStringLiteral("APP"), record);
                       t.setRecord(QStringLiteral("NONE"), {});
                       t.setRecord(QString(), record);
                   }),
              QStringLiteral("Qt1Qt"));
}

TEST_F(TemplateTest, OutsideTextIsEscapedInPagesAndRawInJson)
{
    const QString label = QStringLiteral("<b>Rock & \"Roll\"</b> {SECRET} <!-- begin:L --><if A>");
    const TemplateList rows = {{TemplateVariable::outsideText(QStringLiteral("label"), label),
                                TemplateVariable(QStringLiteral("id"), QStringLiteral("7"))}};
    const QString rendered =
        page("<p>{T}</p><!-- begin:L -->{L:label}|<!-- end:L --><script><!-- #json L as data --></script>",
             [&](HtmlTemplate& t) {
                 t.setOutsideText(QStringLiteral("T"), label);
                 t.setList(QStringLiteral("L"), rows);
                 t.setVariable(QStringLiteral("SECRET"), QStringLiteral("leaked"));
                 t.setVariable(QStringLiteral("A"), QStringLiteral("true"));
             });
    const QString escaped = QStringLiteral("&lt;b&gt;Rock &amp; &quot;Roll&quot;&lt;/b&gt; &#123;SECRET} "
                                           "&lt;!-- begin:L --&gt;&lt;if A&gt;");
    EXPECT_EQ(rendered, QStringLiteral("<p>") + escaped + QStringLiteral("</p>") + escaped +
                            QStringLiteral("|<script>var data = [{\"label\":\"\\u003cb>Rock & \\\"Roll\\\"\\u003c/b> "
                                           "\\u007bSECRET} \\u003c!-- begin:L -->\\u003cif A>\",\"id\":7}];</script>"));
    EXPECT_EQ(TemplateVariable::listToJson(rows).toString(),
              QStringLiteral("[{\"label\":\"<b>Rock & \\\"Roll\\\"</b> {SECRET} <!-- begin:L --><if A>\",\"id\":7}]"));
}

TEST_F(TemplateTest, CommentsGoAtRenderUnlessUnterminated)
{
    EXPECT_EQ(page("a<!-- x -->b<!-- <!-- y -->c<!-- open"), QStringLiteral("ab<!-- c<!-- open"));
    EXPECT_EQ(page("<!<!-- x -->-- joined -->d"), QStringLiteral("d"));
}

TEST_F(TemplateTest, RefreshReusesTheCachedTextUntilForced)
{
    write(QStringLiteral("/cached.html"), "one {V}");
    HtmlTemplate page(QStringLiteral("/cached.html"));
    page.refresh();
    page.setVariable(QStringLiteral("V"), QStringLiteral("1"));
    EXPECT_EQ(page.content(), "one 1");
    write(QStringLiteral("/cached.html"), "two {V}");
    page.refresh();
    EXPECT_EQ(page.content(), "one {V}");
    page.forceReload();
    page.refresh();
    EXPECT_EQ(page.content(), "two {V}");

    HtmlTemplate missing(QStringLiteral("/nothing.html"));
    missing.refresh();
    EXPECT_TRUE(missing.content().isEmpty());
    EXPECT_FALSE(missing.load(QStringLiteral("relative.html")));
    EXPECT_FALSE(missing.load(QStringLiteral("/../page.html")));
}

TEST_F(TemplateTest, ToJsonFindsPageVariables)
{
    write(QStringLiteral("/j.html"), "x");
    HtmlTemplate page(QStringLiteral("/j.html"));
    page.refresh();
    page.setVariable(QStringLiteral("a"), QStringLiteral("1"));
    page.setList(QStringLiteral("L"), {{TemplateVariable(QStringLiteral("f"), QStringLiteral("007"))}});
    EXPECT_EQ(page.toJson(QStringLiteral("L")).toString(), QStringLiteral("{\"content\":[{\"f\":\"007\"}]}"));
    EXPECT_EQ(page.toJson(QStringLiteral("nothing")).toString(), QStringLiteral("{\"content\":{}}"));
    EXPECT_EQ(page.toJson(QString()).toString(), QStringLiteral("{\"content\":{\"a\":1,\"L\":[{\"f\":\"007\"}]}}"));
}

/// The settings with the template instructions switched on by a configuration file, and the style root in
/// a folder of the test's own.
class TemplateInstructions : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        const QString config = root_.path() + QStringLiteral("/ztv.cfg");
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<ztv><httpShowTemplateInstructions/></ztv>");
        file.close();
        ZTV::Settings::instance()->parseCommandLine(
            {QStringLiteral("zentavio"), QStringLiteral("-cfg"), config, QStringLiteral("-sr"), root_.path()});
        ASSERT_TRUE(ZTV::Settings::instance()->showTemplateInstructions());
    }
    void TearDown() override { ZTV::Settings::destroyInstance(); }

    QTemporaryDir root_;
};

TEST_F(TemplateInstructions, ShowTheVariableTableWhenSwitchedOn)
{
    {
        QFile page(root_.path() + QStringLiteral("/i.html"));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        page.write("<html><head></head><body>{A}<!-- TEMPLATE_INSTRUCTIONS --></body></html>");
    }
    HtmlTemplate page(QStringLiteral("/i.html"));
    page.refresh();
    page.setOutsideText(QStringLiteral("A"), QStringLiteral("<x>"));
    page.setList(QStringLiteral("L"), {});
    const QString text = QString::fromUtf8(page.content());
    EXPECT_TRUE(text.startsWith(QStringLiteral("<html><head>\n<style")));
    EXPECT_TRUE(text.contains(QStringLiteral("<body>&lt;x&gt;<center><table class='template-instructions'>\n"
                                             "<tr><th>A</th><td>:</td><td>&lt;x&gt;</td></tr>\n"
                                             "<tr><th>L</th><td>:</td><td>EMPTY</td></tr>\n")))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith(QStringLiteral("</table></center>\n</body></html>")));
}

// The style and the table go where the page's own markup has its head and body: a "<body>" or "<head>"
// inside a script, an attribute value or a comment is text, and a frameset page has no body to show them.
TEST_F(TemplateInstructions, GoWhereTheMarkupHasItsHeadAndBody)
{
    const QString script = QStringLiteral("<script>var parsed = new DOMParser().parseFromString(\"<body>\" + m + "
                                          "\"</body>\", \"text/html\"); var h = '<head></head>';</script>");
    struct Case {
        const char* name;
        QString page;
        QString styleAfter; // empty: no style block
        QString tableAfter; // empty: no table
    } cases[] = {
        {"frameset page",
         QStringLiteral("<!DOCTYPE html>\n<html><head>") + script +
             QStringLiteral("</head><frameset><frame src=\"/?selection\"></frameset></html>"),
         QStringLiteral("<!DOCTYPE html>\n<html><head>"), QString()},
        {"script in the head",
         QStringLiteral("<html><head>") + script + QStringLiteral("</head><body class=\"page\">A</body></html>"),
         QStringLiteral("<html><head>"),
         QStringLiteral("<html><head>") + script + QStringLiteral("</head><body class=\"page\">")},
        {"script before the head", script + QStringLiteral("<html><head></head><body>A</body></html>"),
         script + QStringLiteral("<html><head>"), script + QStringLiteral("<html><head></head><body>")},
        {"values and text",
         QStringLiteral("<html><head><title>1 < 2 <body></title><meta content=\"<body>\" x='>'><style>p > a "
                        "{}</style></head><body data-x=\"a>b\">A</body></html>"),
         QStringLiteral("<html><head>"),
         QStringLiteral("<html><head><title>1 < 2 <body></title><meta content=\"<body>\" x='>'><style>p > a "
                        "{}</style></head><body data-x=\"a>b\">")},
    };
    for (const Case& c : cases) {
        QFile file(root_.path() + QStringLiteral("/p.html"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.page.toUtf8());
        file.close();
        HtmlTemplate page(QStringLiteral("/p.html"));
        page.refresh();
        page.setVariable(QStringLiteral("A"), QStringLiteral("1"));
        QString text = QString::fromUtf8(page.content());
        // Takes one inserted block out of the text and tells where it stood.
        auto takeOut = [&text](const QString& start, const QString& end) {
            const qsizetype at = text.indexOf(start);
            if (at >= 0)
                text.remove(at, text.indexOf(end, at) + end.size() - at);
            return at;
        };
        const qsizetype style = takeOut(QStringLiteral("\n<style"), QStringLiteral("</style>\n"));
        const qsizetype table = takeOut(QStringLiteral("<center><table class='template-instructions'>"),
                                        QStringLiteral("</table></center>\n"));
        EXPECT_EQ(text, c.page) << c.name << ": nothing else changes";
        EXPECT_EQ(style, c.styleAfter.isEmpty() ? -1 : c.styleAfter.size()) << c.name;
        EXPECT_EQ(table, c.tableAfter.isEmpty() ? -1 : c.tableAfter.size()) << c.name;
    }
}

} // namespace
