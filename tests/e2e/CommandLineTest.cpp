// The command line as a hostile or careless user types it: every bad argument is a clear message
// on the error output and exit status 2, before anything runs.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct GameRun {
    int status = -1;
    std::string output;
};

// Runs the game headless with the arguments (already quoted for the shell), its output merged.
GameRun runGame(const std::string& args) {
    std::string cmd = std::string("'") + DENTIST_BINARY + "' --headless --quiet " + args + " 2>&1";
    GameRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 512> buf{};
    while (fgets(buf.data(), int(buf.size()), p)) r.output += buf.data();
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace

TEST(CommandLine, BadArgumentsAreClearMessagesAndExitTwo) {
    auto dir = std::filesystem::temp_directory_path() / ("dentist-cli-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "file") << "x";
    const std::string data = " --data-dir '" + (dir / "data").string() + "'";
    struct Case {
        std::string args;
        const char* message;
    } cases[] = {
        {"--frames -1", "--frames takes a whole number"},
        {"--frames abc", "--frames takes a whole number"},
        {"--frames 99999999999999999999", "--frames takes a whole number"},
        {"--seed xyz", "--seed takes a whole number"},
        {"--seed -3", "--seed takes a whole number"},
        {"--data-dir ''", "--data-dir needs a folder"},
        {"--frames", "--frames needs a value"},
        {"--input '" + (dir / "missing.json").string() + "'" + data, "no such file"},
        {"--snapshot '" + (dir / "file" / "sub").string() + "'" + data, "cannot make the snapshot folder"},
        {"--frames 1 --dump '" + (dir / "file" / "d.txt").string() + "'" + data, "cannot write the dump"},
        {"--bogus", "unknown option --bogus"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        GameRun r = runGame(c.args);
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
    std::filesystem::remove_all(dir);
}

// An art folder that lacks what the game needs to start is a clear error, not a blank game.
TEST(CommandLine, ArtWithoutTheRootOrTheStepsStopsTheStart) {
    auto dir = std::filesystem::temp_directory_path() / ("dentist-cli-art-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "only.json") << R"({"frameRate": 30, "symbols": {"Other": {"size": [10, 10], "frames": 1, "items": []}}})";
    GameRun r = runGame("--frames 1 --art '" + dir.string() + "' --data-dir '" + (dir / "data").string() + "'");
    EXPECT_EQ(r.status, 3) << r.output;
    EXPECT_NE(r.output.find("GameMain"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("EndStep"), std::string::npos) << r.output;
    std::filesystem::remove_all(dir);
}
