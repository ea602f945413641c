#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <filesystem>
#include <fstream>
#include <memory>

#include "journaline/ruz_renderer_html.h"
#include "support/journaline_writer.h"

/// A renderer as the service sets it up, with a style folder of its own in a fresh temporary folder.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = std::filesystem::temp_directory_path() /
               ("jrender-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::create_directories(root / "style");
        renderer = makeRenderer();
    }

    void TearDown() override
    {
        renderer.reset();
        std::filesystem::remove_all(root);
    }

    std::unique_ptr<RUZRendererHTML> makeRenderer()
    {
        auto r = std::make_unique<RUZRendererHTML>(false, false, (root / "style").string(), "");
        r->pageRoot = "/journaline-1/";
        r->addHttpHeader = false;
        EXPECT_EQ(r->initRenderer(true, 0), 0);
        return r;
    }

    void feed(const jtest::Bytes& group, RUZRendererHTML* r = nullptr)
    {
        (r ? r : renderer.get())->processDataGroup(group.data(), static_cast<int>(group.size()));
    }

    void feedDemo()
    {
        for (const jtest::Bytes& group : jtest::demoObjects())
            feed(group);
    }

    struct Reply {
        int result;
        QByteArray body;
        QString type;
        std::string text() const { return body.toStdString(); }
    };

    Reply get(const QString& path, RUZRendererHTML* r = nullptr)
    {
        RUZRendererHTML* target = r ? r : renderer.get();
        Reply reply;
        reply.result = target->handleRequest("GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n", reply.body);
        reply.type = target->getContentType();
        return reply;
    }

    void writeText(const std::filesystem::path& path, const std::string& text)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << text;
    }

    static int& counter()
    {
        static int value = 0;
        return value;
    }

    std::filesystem::path root;
    std::unique_ptr<RUZRendererHTML> renderer;
};

inline int countOf(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}
