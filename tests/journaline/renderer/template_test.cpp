#include <functional>

#include "renderer_fixture.h"

namespace {

using Field = HtmlTemplate::Field;

QString renderText(RendererTest*, const std::filesystem::path& root, const std::string& text,
                   const std::function<void(HtmlTemplate&)>& fill)
{
    std::filesystem::create_directories(root / "style" / "t");
    std::ofstream(root / "style" / "t" / "page.html", std::ios::binary) << text;
    HtmlTemplate page("/t/page.html", QString::fromStdString((root / "style").string()), "");
    fill(page);
    return page.render(false);
}

} // namespace

TEST_F(RendererTest, TemplateLanguage)
{
    const HtmlTemplate::List three{{{"v", "a", false, {}}}, {{"v", "b", false, {}}}, {{"v", "c", false, {}}}};
    struct Case {
        const char* name;
        std::string text;
        std::function<void(HtmlTemplate&)> fill;
        QString expected;
    } cases[] = {
        {"false value", "<if X>a</if X><ifnot X>b</ifnot X>", [](HtmlTemplate& t) { t.setVariable("X", "false"); },
         "b"},
        {"zero is true", "<if X>a</if X><ifnot X>b</ifnot X>", [](HtmlTemplate& t) { t.setVariable("X", "0"); }, "a"},
        {"list positions", "<!-- begin:L -->{L:__INDEX+ONE__}<if L:__LAST_ITEM__>.</if L:__LAST_ITEM__><!-- end:L -->",
         [&](HtmlTemplate& t) { t.setList("L", three); }, "123."},
        {"list fields", "[<!-- begin:L -->{L:v}{L:__INDEX__}<!-- end:L -->]",
         [&](HtmlTemplate& t) { t.setList("L", three); }, "[a0b1c2]"},
        {"empty list", "<!-- begin:L -->x<!-- end:L --><if L>y</if L>{L}", [](HtmlTemplate& t) { t.setList("L", {}); },
         "false"},
        {"unset conditionals", "<if Y>a</if Y><ifnot Y>b</ifnot Y>{NAME}", [](HtmlTemplate&) {}, "b{NAME}"},
        {"record", "<if R>{R:a}<if R:b>B</if R:b></if R>",
         [](HtmlTemplate& t) {
             t.setRecord("R", {{"a", "1", false, {}}, {"b", "", false, {}}});
         },
         "1"},
        {"values are not expanded again", "{A}|{B}",
         [](HtmlTemplate& t) {
             t.setVariable("A", "{B}<if C>x</if C>");
             t.setVariable("B", "b");
             t.setVariable("C", "false");
         },
         "{B}<if C>x</if C>|b"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(renderText(this, root, c.text, c.fill), c.expected) << c.name;
}

TEST_F(RendererTest, TemplateLoadDirectives)
{
    writeText(
        root / "style" / "t" / "outer.html",
        "<!-- #replace \"K\":\"outer\" -->[{K}{J}]<!-- #include \"/t/inner.html\" --><!-- #include \"/t/none\" -->");
    writeText(root / "style" / "t" / "inner.html", "<!-- #replace \"J\":\"inner\" -->({K}{J})");
    writeText(root / "style" / "t" / "loop.html", "a<!-- #include \"/t/loop.html\" -->");
    const QString style = QString::fromStdString((root / "style").string());
    HtmlTemplate outer("/t/outer.html", style, "");
    EXPECT_EQ(outer.render(false), "[outer{J}](outerinner)");
    HtmlTemplate loop("/t/loop.html", style, "");
    EXPECT_TRUE(loop.render(false).startsWith("aaaa"));
    HtmlTemplate relative("t/outer.html", style, "");
    EXPECT_EQ(relative.render(false), "");
    // A theme's copy wins over the plain one; the compiled-in files come last.
    writeText(root / "style" / "dark" / "t" / "outer.html", "dark");
    HtmlTemplate themed("/t/outer.html", style, "dark");
    EXPECT_EQ(themed.render(false), "dark");
    HtmlTemplate builtIn("/templates/services/journaline/default.kml", style, "");
    EXPECT_TRUE(builtIn.render(false).contains("<kml"));
}

TEST_F(RendererTest, TemplateInstructionsAndPrepareCallback)
{
    writeText(root / "style" / "t" / "doc.html", "<html><head></head><body>{A}</body></html>");
    HtmlTemplate page("/t/doc.html", QString::fromStdString((root / "style").string()), "");
    static int prepared = 0;
    HtmlTemplate::setPrepareCallback([](HtmlTemplate* t) {
        ++prepared;
        t->setVariable("A", "x");
    });
    const QString shown = page.render(true);
    HtmlTemplate::setPrepareCallback(nullptr);
    EXPECT_EQ(prepared, 1);
    EXPECT_TRUE(shown.contains("<tr><th>A</th><td>:</td><td>x</td></tr>"));
    EXPECT_TRUE(shown.contains(".template-instructions {"));
    page.refresh(false);
    EXPECT_EQ(page.render(false), "<html><head></head><body>{A}</body></html>");

    // The table goes to the template's marker, or else right after the body tag, attributes or not.
    const std::string table = "<center><table class='template-instructions'>\n<tr><th>A</th><td>:</td><td>x</td></tr>\n"
                              "</table></center>\n";
    const struct {
        std::string text;
        std::string expected;
    } cases[] = {
        {"<head>\n</head>\n<body class=\"nj_body\">\n{A}</body>", "<body class=\"nj_body\">" + table + "\nx</body>"},
        {"<head></head><body class=\"nj_body\"><div></div>\n<!-- template instructions -->\n{A}</body>",
         "<div></div>\n" + table + "\nx</body>"},
        {"<head></head><body data-page=\"j\"><main>\n<!-- TEMPLATE_INSTRUCTIONS -->{A}</main></body>",
         "<main>\n" + table + "x</main>"},
    };
    // The compiled-in header marks the place after its navigation bar.
    feedDemo();
    renderer->setShowTemplateInstructions(true);
    const std::string menu = get("/0.html").text();
    const std::size_t at = menu.find("<center><table class='template-instructions'>\n<tr><th>HISTORY</th>");
    EXPECT_NE(at, std::string::npos) << menu;
    EXPECT_GT(at, menu.find("<body class=\"nj_body\">"));
    EXPECT_NE(menu.find("<tr><th>OBJECT_ID</th><td>:</td><td>0</td></tr>"), std::string::npos);
    int n = 0;
    for (const auto& c : cases) {
        const std::string name = "t/case" + std::to_string(n++) + ".html";
        writeText(root / "style" / name, c.text);
        HtmlTemplate doc(QString::fromStdString("/" + name), QString::fromStdString((root / "style").string()), "");
        doc.setVariable("A", "x");
        const std::string out = doc.render(true).toStdString();
        EXPECT_NE(out.find(c.expected), std::string::npos) << c.text << "\n-> " << out;
        EXPECT_EQ(countOf(out, "template-instructions'>"), 1) << out;
        EXPECT_NE(out.find(".template-instructions {"), std::string::npos) << out;
    }
}
