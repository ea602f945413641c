#include <regex>

#include "renderer_fixture.h"

using namespace jtest;

namespace {

Bytes link(int kind, const std::string& target, const std::string& label = "")
{
    Bytes data{static_cast<std::uint8_t>(kind)};
    append(data, target);
    if (!label.empty()) {
        data.push_back(0);
        append(data, label);
    }
    return section(0x03, data);
}

Bytes image(int kind, const std::string& reference, const std::string& caption)
{
    Bytes data{static_cast<std::uint8_t>(kind), static_cast<std::uint8_t>(reference.size() >> 8),
               static_cast<std::uint8_t>(reference.size())};
    append(data, reference);
    data.push_back(static_cast<std::uint8_t>(caption.size()));
    append(data, caption);
    return section(0xC0, data);
}

// Every attribute of the page that can make the browser fetch or run something.
std::vector<std::string> activeAttributes(const std::string& page)
{
    static const std::regex attribute(
        R"((src|href|onclick|onmouseover|onmouseout|action|title)\s*=\s*('[^']*'|"[^"]*"))");
    std::vector<std::string> out;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), attribute); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[0]);
    return out;
}

} // namespace

TEST_F(RendererTest, BroadcastTextNeverBecomesMarkupScriptOrLocalUrl)
{
    feedDemo();
    const int templateScripts = countOf(get("/1.html").text(), "<script");
    struct Case {
        const char* name;
        Bytes body;
        std::vector<std::string> forbidden;
        std::vector<std::string> expected;
    } cases[] = {
        {"directive-like title",
         plainBody(bytes({'{', 'P', 'A', 'G', 'E', '-', 'U', 'R', 'L', '}', '<', 's', 'c', 'r', 'i', 'p', 't', '>'}),
                   bytes({'x'})),
         {"<script>"},
         {"{PAGE-URL}&#60;script&#62;"}},
        {"template names in text",
         plainBody(bytes({'T'}),
                   [] {
                       Bytes b;
                       append(b,
                              std::string("{SERVICE:label}<if HISTORY>{VERSION}</if HISTORY><!-- begin:HISTORY -->"));
                       return b;
                   }()),
         {},
         {"{SERVICE:label}&#60;if HISTORY&#62;{VERSION}"}},
        {"typed image markup",
         plainBody(bytes({'T'}),
                   [] {
                       Bytes b;
                       append(b, std::string("[IMAGE='x']y[/IMAGE]"));
                       return b;
                   }()),
         {"ruz_image_box"},
         {"[IMAGE='x']y[/IMAGE]"}},
        {"image pointing at the command interface",
         [] {
             Bytes b = plainBody(bytes({'T'}), bytes({'x'}));
             append(b, image(0, "/ajax?shutDownApplication", "cap<b>"));
             append(b, image(0, "http://127.0.0.1:8080/ajax?shutDownApplication", "c2"));
             append(b, image(1, "http://localhost/x.png", "c3"));
             append(b, image(2, "%2e%2e/ajax", "c4"));
             append(b, image(0, "//evil.example/x", "c5"));
             append(b, image(0, "javascript:alert(1)", "c6"));
             return b;
         }(),
         {"ajax", "//localhost", "127.0.0.1", "javascript:", "//evil", "cap<b>"},
         {"cap&#60;b&#62;", "c6"}},
        {"web, service and mail links",
         [] {
             Bytes b = plainBody(bytes({'T'}), bytes({'x'}));
             append(b, link(2, "javascript:alert(1)", "js"));
             append(b, link(2, "file:///etc/passwd", "file"));
             append(b, link(2, "/ajax?shutDownApplication", "cmd"));
             append(b, link(2, "http://127.0.0.1/ajax", "loop"));
             append(b, link(1, "javascript:alert(2)", "svc"));
             append(b, link(2, "mailto:a@b.example?subject=');alert(3);//", "mail"));
             append(b, link(3, "123');alert(4);//\"><script>", "phone"));
             append(b, link(4, "+1'\\x27+body", "sms"));
             append(b, link(2, "https://news.example/a&#39;);alert(5)//", "web"));
             return b;
         }(),
         {"javascript:", "file:", "'/ajax", "127.0.0.1", "alert(3)'", "');alert", "<script>"},
         {">js<", ">file<", ">cmd<", ">svc<", "https://news.example"}},
    };
    std::uint16_t id = 30;
    for (const Case& c : cases) {
        feed(objectGroup(object(id, kPlain, c.body)));
        const std::string page = get("/" + QString::number(id) + ".html").text();
        EXPECT_EQ(countOf(page, "<script"), templateScripts) << c.name;
        for (const std::string& bad : c.forbidden) {
            for (const std::string& attribute : activeAttributes(page)) {
                EXPECT_EQ(attribute.find(bad), std::string::npos) << c.name << ": " << attribute;
            }
        }
        for (const std::string& bad : c.forbidden) {
            if (bad == "<script>" || bad == "ruz_image_box" || bad == "cap<b>") {
                EXPECT_EQ(page.find(bad), std::string::npos) << c.name;
            }
        }
        for (const std::string& good : c.expected)
            EXPECT_NE(page.find(good), std::string::npos) << c.name << ": " << good;
        ++id;
    }
}

TEST_F(RendererTest, AllowedLinksAndImagesStayUsable)
{
    Bytes b = plainBody(bytes({'T'}), bytes({'x'}));
    append(b, link(2, "https://news.example/story", "web"));
    append(b, link(2, "MAILTO:desk@news.example", "mail"));
    append(b, link(4, "+123+Hi", "sms"));
    append(b, link(0, std::string("\x00\x01", 2)));
    append(b, image(0, "https://img.example/a.png", "caption"));
    append(b, image(0, "6-1.png", ""));
    feed(objectGroup(object(6, kPlain, [] {
        Bytes picture = plainBody(bytes({'P'}), bytes({'x'}));
        append(picture, section(0xC0, bytes({0x03, 0x00, 0x02, 3, 'p', 'n', 'g', 0x89, 'P'})));
        return picture;
    }())));
    get("/6.html");
    feed(objectGroup(object(40, kPlain, b)));
    const std::string page = get("/40.html?hist=0,40").text();
    EXPECT_NE(page.find("openLink('https://news.example/story', true)"), std::string::npos);
    EXPECT_NE(page.find("nj_content_infobox_content_link_mail\" onclick=\"openLink('MAILTO:desk@news.example'"),
              std::string::npos);
    EXPECT_NE(page.find("title='Click here to send an e-mail'"), std::string::npos);
    EXPECT_NE(page.find("openLink('sms:+123?body=Hi')"), std::string::npos);
    EXPECT_NE(page.find("openLink('/journaline-1/1.html?hist=0,40,1')"), std::string::npos);
    EXPECT_NE(page.find("<img src='https://img.example/a.png' /><br/><i>caption</i>"), std::string::npos);
    EXPECT_NE(page.find("<img src='6-1.png' />"), std::string::npos) << "an image of the store";
}

// Whatever the images of a page name, the browser's fetching them leaves the reader where it was: "up"
// still leads to the menu the page was opened from.
TEST_F(RendererTest, FetchingThePagesImagesChangesNoNavigation)
{
    feedDemo();
    feed(objectGroup(object(50, kMenu, menuBody("Crafted menu", {{51, "First"}, {52, "Crafted"}, {53, "Third"}}))));
    for (const std::uint16_t id : {51, 53})
        feed(objectGroup(object(id, kTitleOnly, bytes({1, 'T', static_cast<int>('0' + id % 10)}))));
    Bytes b = plainBody(bytes({'C', 'r', 'a', 'f', 't', 'e', 'd'}), bytes({'x'}));
    // An embedded picture whose type makes its name look like a page, "52-1.html".
    append(b, section(0xC0, bytes({0x03, 0x00, 0x02, 4, 'h', 't', 'm', 'l', 0x89, 'P'})));
    for (const auto& [kind, reference] : std::vector<std::pair<int, std::string>>{{0, "nav_next"},
                                                                                  {1, "nav_up"},
                                                                                  {2, "7.html"},
                                                                                  {0, "0.html?hist=0"},
                                                                                  {2, "nav_prev"},
                                                                                  {0, "statistics"},
                                                                                  {1, "../journaline-1/nav_next"},
                                                                                  {0, "52-1.html"}})
        append(b, image(kind, reference, ""));
    feed(objectGroup(object(52, kPlain, b)));

    get("/50.html?hist=50");
    const std::string page = get("/52.html?hist=50,52").text();
    static const std::regex source("<img src='([^']*)'");
    std::vector<std::string> sources;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), source); it != std::sregex_iterator(); ++it)
        sources.push_back((*it)[1]);
    EXPECT_EQ(sources, (std::vector<std::string>{"52-1.html", "52-1.html"})) << page;
    EXPECT_EQ(countOf(page, "ruz_image_box"), 9) << "every box stays, without a source where none may go";
    for (const std::string& name : sources) {
        const Reply picture = get("/" + QString::fromStdString(name));
        EXPECT_EQ(picture.type.toStdString(), "image/html") << name;
        EXPECT_TRUE(picture.body == QByteArray("\x89P")) << name;
    }
    EXPECT_NE(get("/nav_up").text().find("<title>Crafted menu</title>"), std::string::npos);
}

TEST_F(RendererTest, ImagesCarriedInObjectsAreServed)
{
    Bytes jpeg{0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 'J', 'F', 'I', 'F', 0x00, 0xFF, 0xD9};
    Bytes data{0x03, 0x00, static_cast<std::uint8_t>(jpeg.size()), 4, 'j', 'p', 'e', 'g'};
    append(data, jpeg);
    data.push_back(3);
    append(data, std::string("Cap"));
    Bytes hostileType{0x03, 0x00, 2, 6, '.', '.', '/', 'a', 'j', 'x', 1, 2};
    Bytes b = plainBody(bytes({'P', 'i', 'c'}), bytes({'x'}));
    append(b, section(0xC0, data));
    append(b, section(0xC0, hostileType));
    feed(objectGroup(object(6, kPlain, b)));
    const std::string page = get("/6.html").text();
    EXPECT_NE(page.find("<img src='6-1.jpeg' /><br/><i>Cap</i>"), std::string::npos);
    EXPECT_NE(page.find("<img src='6-2.ajx' />"), std::string::npos);
    const Reply picture = get("/6-1.jpeg");
    EXPECT_EQ(picture.type, "image/jpeg");
    EXPECT_EQ(picture.body, QByteArray(reinterpret_cast<const char*>(jpeg.data()), static_cast<int>(jpeg.size())));
}

TEST_F(RendererTest, MalformedObjectsStillGiveAPage)
{
    const Bytes bodies[] = {
        bytes({1, 'a', 0x1A, 0xFF, 0x03}),
        bytes({1, 'a', 0x1A, 0x02, 0x22}),
        bytes({1, 0x1A, 0x00, 0x21}),
        bytes({1, 'a', 0x1C}),
        bytes({1, 'x', 0x1A, 0x01, 0xC0, 0x00, 0x1B, 0x05, 1}),
        bytes({1, 0xC3}),
        bytes({1, 0xF4, 0x90, 0x80, 0x80, 0xE2, 0x80, 0xAB, 'r'}),
    };
    std::uint16_t id = 100;
    for (const Bytes& body : bodies) {
        feed(objectGroup(object(id, kTitleOnly, body)));
        const Reply page = get("/" + QString::number(id) + ".html");
        EXPECT_GT(page.result, 0) << id;
        ++id;
    }
    EXPECT_NE(get("/100.html").text().find("Invalid Journaline Object"), std::string::npos);
    EXPECT_NE(get("/106.html").text().find("&#65533;&#8235;r&#8236;"), std::string::npos);
}

TEST_F(RendererTest, EveryImageNameOfAPageIsServedWithItsOwnPicture)
{
    auto embedded = [](const std::string& type, const Bytes& picture) {
        Bytes data{0x03, static_cast<std::uint8_t>(picture.size() >> 8), static_cast<std::uint8_t>(picture.size()),
                   static_cast<std::uint8_t>(type.size())};
        append(data, type);
        append(data, picture);
        return section(0xC0, data);
    };
    const Bytes png{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 1, 2};
    const Bytes jpeg{0xFF, 0xD8, 0xFF, 0xD9};
    Bytes b = plainBody(bytes({'P'}), bytes({'x'}));
    // Declares 16 picture bytes and carries 2: the decoder keeps no image of it.
    append(b, section(0xC0, bytes({0x03, 0x00, 0x10, 3, 'p', 'n', 'g', 1, 2})));
    append(b, embedded("png", png));
    append(b, embedded("jpeg", jpeg));
    // After an end code the decoder looks for no more sections, so this image is not kept either.
    b.push_back(0x0F);
    append(b, embedded("gif", bytes({'G', 'I', 'F'})));
    feed(objectGroup(object(9, kPlain, b)));
    const std::string page = get("/9.html").text();
    static const std::regex source("<img src='([^']*)'");
    std::vector<std::string> names;
    for (auto it = std::sregex_iterator(page.begin(), page.end(), source); it != std::sregex_iterator(); ++it)
        names.push_back((*it)[1]);
    ASSERT_EQ(names.size(), 2u) << page;
    EXPECT_EQ(countOf(page, "ruz_image_box"), 4);
    const std::pair<const char*, const Bytes*> expected[] = {{"image/png", &png}, {"image/jpeg", &jpeg}};
    for (std::size_t i = 0; i < names.size(); ++i) {
        const Reply picture = get("/" + QString::fromStdString(names[i]));
        EXPECT_EQ(picture.type, expected[i].first) << names[i];
        EXPECT_EQ(picture.body, QByteArray(reinterpret_cast<const char*>(expected[i].second->data()),
                                           static_cast<int>(expected[i].second->size())))
            << names[i];
    }
}
