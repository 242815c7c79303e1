#pragma once
// A fresh temporary data dir per test, next to an "outside" folder that no storage call may touch,
// with debug lines captured (and printed too when DENTIST_TEST_VERBOSE is set). Removed again after the test.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/core/Log.h"
#include "runtime/storage/Storage.h"
#include "support/Fixtures.h"

namespace rt::storage::test {

namespace fs = std::filesystem;

inline std::vector<std::uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

inline void writeRaw(const fs::path& p, std::string_view content) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(content.data(), std::streamsize(content.size()));
}

inline std::string readRaw(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = testsupport::makeTempDir("dentist-storage");
        ASSERT_FALSE(base_.empty());
        data_ = base_ / "data";
        outside_ = base_ / "outside";
        fs::create_directories(data_);
        fs::create_directories(outside_);
        writeRaw(outside_ / "victim", "untouched");
        setDataDir(data_);
        resetForTests();
    }
    void TearDown() override {
        // Nothing outside the data dir may have changed.
        EXPECT_EQ(readRaw(outside_ / "victim"), "untouched");
        EXPECT_EQ(std::distance(fs::directory_iterator(outside_), fs::directory_iterator()), 1);
        resetForTests();
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    fs::path base_, data_, outside_;
    rt::LogCapture log_{std::getenv("DENTIST_TEST_VERBOSE") != nullptr};  // echoed when verbose
};

}  // namespace rt::storage::test
