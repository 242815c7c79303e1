// The include arrows between the folders run one way: every `#include "game/..."` and
// `#include "runtime/..."` of the sources is checked against the layers, from the bottom:
//   runtime  <  webgame, localization, mobile  <  privacy  <  ads, publisher  <  shell
//            <  steps, timeline, taskgame  <  the registry files in game/ itself.
// A folder includes its own files and those of lower layers; folders of one layer do not include
// each other, except the three games, which share pieces. The few files where the root hosts the
// games are listed below with their reason, so that a new upward arrow fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::map<std::string, int>& ranks() {
    static const std::map<std::string, int> r = {
        {"runtime", 0},  {"config.h", 0},  // the generated build settings, for every layer
        {"webgame", 1},  {"localization", 1}, {"mobile", 1},
        {"privacy", 2},  {"ads", 3},          {"publisher", 3},
        {"shell", 4},    {"steps", 5},        {"timeline", 5},  {"taskgame", 5},
        {"(top)", 6},  // game/GameRegistry.*, game/AppIdentity.*
    };
    return r;
}

// Files where the root document hosts the games (it derives the timeline game's state, makes the
// tooth-task game and its tilt helper, switches that game's music and seeds the step game's
// store), and the root's label clips, which find the root through the tooth-task game's main object.
const std::set<std::string>& hostingFiles() {
    static const std::set<std::string> f = {"game/shell/GameMain.h", "game/shell/GameMain.cpp",
                                            "game/shell/GameMainRelays.cpp", "game/shell/LabelClip.cpp"};
    return f;
}

bool isGame(const std::string& layer) { return layer == "steps" || layer == "timeline" || layer == "taskgame"; }

// "runtime", a game folder, "config.h" or "(top)" for the file or include path below the root.
std::string layerOf(const std::string& path) {
    if (path.rfind("runtime/", 0) == 0) return "runtime";
    const std::string rest = path.substr(std::string("game/").size());
    const auto slash = rest.find('/');
    if (slash != std::string::npos) return rest.substr(0, slash);
    return rest == "config.h" ? "config.h" : "(top)";
}

TEST(IncludeArrowsTest, NoArrowRunsUpTheLayers) {
    const fs::path source = fs::path(DENTIST_TEST_DIR).parent_path();
    const std::regex include(R"re(^\s*#\s*include\s+"((game|runtime)/[^"]+)")re");
    std::vector<std::string> upward;
    int files = 0;
    for (const char* top : {"runtime", "game"}) {
        for (const auto& entry : fs::recursive_directory_iterator(source / top)) {
            const auto ext = entry.path().extension();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".inc")) continue;
            ++files;
            const std::string file = fs::relative(entry.path(), source).generic_string();
            const std::string from = layerOf(file);
            std::ifstream in(entry.path());
            std::string line;
            int lineNo = 0;
            while (std::getline(in, line)) {
                ++lineNo;
                std::smatch m;
                if (!std::regex_search(line, m, include)) continue;
                const std::string to = layerOf(m[1].str());
                if (to == from) continue;
                const int fromRank = ranks().at(from), toRank = ranks().at(to);
                const bool down = toRank < fromRank;
                const bool gamePeers = isGame(from) && isGame(to);
                const bool hosting = hostingFiles().count(file) && isGame(to);
                if (!down && !gamePeers && !hosting)
                    upward.push_back(file + ":" + std::to_string(lineNo) + " (" + from + ") includes " + m[1].str());
            }
        }
    }
    ASSERT_GT(files, 0) << "no sources found under " << source;
    for (const auto& arrow : upward) ADD_FAILURE() << arrow;
}

}  // namespace
