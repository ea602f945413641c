// Journaline: 10,000 objects taken in by the provider (with its memory growth), and object pages
// rendered from a full store. Goals: the 10,000 objects within a second, a page under 5 ms.

#include <benchmark/benchmark.h>

#include "journaline/ruz_renderer_html.h"
#include "support/journaline_writer.h"

namespace {

using namespace jtest;

std::vector<Bytes> manyObjects(int count)
{
    std::vector<Bytes> groups;
    for (int i = 0; i < count; ++i) {
        const auto id = static_cast<std::uint16_t>(1 + i);
        Bytes body = plainBody(bytes({'S', 't', 'o', 'r', 'y', ' '}), {});
        append(body, "Object " + std::to_string(i) + ": the footbridge over the river is open again after repairs.");
        groups.push_back(objectGroup(object(id, kPlain, body)));
    }
    return groups;
}

std::unique_ptr<RUZRendererHTML> makeRenderer()
{
    auto renderer = std::make_unique<RUZRendererHTML>(false, false, "bench-style-none", "");
    renderer->pageRoot = "/journaline-1/";
    renderer->addHttpHeader = false;
    renderer->initRenderer(true, 0);
    return renderer;
}

void BM_TakeIn10000Objects(benchmark::State& state)
{
    const std::vector<Bytes> groups = manyObjects(10000);
    for (auto _ : state) {
        state.PauseTiming();
        auto renderer = makeRenderer();
        state.ResumeTiming();
        for (const Bytes& g : groups)
            renderer->processDataGroup(g.data(), static_cast<int>(g.size()));
        state.PauseTiming();
        RUZStatistics s;
        renderer->getStatistics(s);
        if (s.objectsStored != 10000)
            state.SkipWithError("not every object was stored");
        renderer.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TakeIn10000Objects)->Unit(benchmark::kMillisecond);

void BM_RenderPage(benchmark::State& state)
{
    auto renderer = makeRenderer();
    std::vector<MenuItem> items;
    for (int i = 1; i <= 32; ++i)
        items.push_back({static_cast<std::uint16_t>(i), "Headline number " + std::to_string(i)});
    const Bytes menu = objectGroup(object(0, kMenu, menuBody("Upland News", items)));
    renderer->processDataGroup(menu.data(), static_cast<int>(menu.size()));
    for (const Bytes& g : manyObjects(2000))
        renderer->processDataGroup(g.data(), static_cast<int>(g.size()));
    const QString request =
        state.range(0) == 0 ? "GET /0.html?hist=0 HTTP/1.1\r\n\r\n" : "GET /7.html?hist=0,7 HTTP/1.1\r\n\r\n";
    QByteArray reply;
    for (auto _ : state) {
        renderer->handleRequest(request, reply);
        benchmark::DoNotOptimize(reply.data());
    }
    state.SetLabel(state.range(0) == 0 ? "menu of 32 items" : "text message");
}
BENCHMARK(BM_RenderPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
