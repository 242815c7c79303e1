// The publisher client's answers at their hostile sizes: a more-games list of 12,000 entries merged
// into the list, and a banner campaign of 18,000 games taken as the next campaign. Both are cut to
// their caps; the figures are the cost of one answer, which a frame pays when it arrives.
#include <benchmark/benchmark.h>

#include <string>

#include "game/publisher/BannerState.h"
#include "game/publisher/MoreGamesApp.h"
#include "game/publisher/VobRelix.h"
#include "runtime/core/Log.h"
#include "runtime/core/Value.h"

namespace {

rt::Value moreGamesList(int first, int n, const char* stamp) {
    rt::Value games = rt::Value::array();
    for (int i = 0; i < n; ++i)
        games.push_back({{"campaign_id", 1}, {"id_game", first + i}, {"title", "Game " + std::to_string(i)},
                         {"icon_url", ""}, {"icon_last_update", stamp}, {"market_url", "market://x"},
                         {"priority", i}, {"featured", 0}});
    return {{"total", n}, {"games", std::move(games)}};
}

rt::Value campaign(int n) {
    rt::Value games = rt::Value::array();
    for (int i = 0; i < n; ++i)
        games.push_back({{"game_id", 30 + i}, {"campaign_id", "8"}, {"icon", "icon" + std::to_string(i) + ".png"},
                         {"market_url", "market://details?id=banner" + std::to_string(i)},
                         {"name", "Bee game " + std::to_string(i)}});
    return {{"total", n}, {"games", std::move(games)}};
}

// A fresh list takes a 12,000-entry answer, then a second one naming half of it anew with newer stamps.
void BM_MergeMoreGames12000(benchmark::State& state) {
    rt::LogCapture quiet;
    const rt::Value first = moreGamesList(100, 12000, "100");
    const rt::Value second = moreGamesList(350, 12000, "200");
    for (auto _ : state) {
        game::publisher::MoreGamesApp app("0123456789abcdef0123456789abcdef", nullptr);
        app.newGamesListFromServer(first);
        app.newGamesListFromServer(second);
        benchmark::DoNotOptimize(app.viewList().size());
        quiet.clear();
    }
}
BENCHMARK(BM_MergeMoreGames12000)->Unit(benchmark::kMillisecond);

void BM_BannerCampaign18000(benchmark::State& state) {
    rt::LogCapture quiet;
    const rt::Value games = campaign(18000);
    auto& banner = game::publisher::VobRelix::banner();
    for (auto _ : state) {
        banner.setNextCampaign(games, 7);
        benchmark::DoNotOptimize(banner.iconsNext().size());
        quiet.clear();
    }
    banner.reset();
}
BENCHMARK(BM_BannerCampaign18000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
