#pragma once
// Shared set-up of the localization tests: a fresh data dir for the local stores, the device's
// language set per test (and put back), the art catalogue loaded once, the catalogues' shared
// instances forgotten, debug lines captured; and small helpers to make fields and read stores.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "game/localization/LanguageFile.h"
#include "game/localization/LocVOBRELIX.h"
#include "game/localization/LocalizationGAMETITLE.h"
#include "runtime/art/Library.h"
#include "runtime/core/Log.h"
#include "runtime/device/Capabilities.h"
#include "runtime/display/Sprite.h"
#include "runtime/display/TextField.h"
#include "runtime/storage/SharedObject.h"
#include "runtime/storage/Storage.h"
#include "support/Fixtures.h"

namespace loctest {

namespace fs = std::filesystem;

// The whole catalogue, as the screen tests of the same binary load it: loading one of its files
// alone first would make their load find that file's symbols defined twice.
inline void loadArtOnce() {
    auto& lib = rt::art::Library::instance();
    if (!lib.hasSymbol("GameMain")) lib.loadDirectory(fs::path(DENTIST_SOURCE_DIR) / "art");
}

inline void writeFile(const fs::path& p, const std::string& content) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(content.data(), std::streamsize(content.size()));
}

class LocTest : public ::testing::Test {
protected:
    void SetUp() override {
        base_ = testsupport::makeTempDir("dentist-loc");
        ASSERT_FALSE(base_.empty());
        rt::storage::setDataDir(base_ / "data");
        rt::storage::resetForTests();
        rt::device::setLanguage("en-US");
        game::langfile::setDataFolder({});
        game::LocalizationGAMETITLE::resetInstanceForTests();
        game::LocVOBRELIX::resetInstanceForTests();
        loadArtOnce();
    }
    void TearDown() override {
        game::LocalizationGAMETITLE::resetInstanceForTests();
        game::LocVOBRELIX::resetInstanceForTests();
        game::langfile::setDataFolder({});
        rt::device::setLanguage("en-US");
        rt::storage::resetForTests();
        std::error_code ec;
        fs::remove_all(base_, ec);
    }

    // A restart of the app as far as the stores go: the next getLocal reads the files again.
    void restart() { rt::storage::resetForTests(); }

    rt::Value& store() { return rt::SharedObject::getLocal("localization")->data(); }
    void save(const std::string& loc, const std::string& entry = "") {
        auto so = rt::SharedObject::getLocal("localization");
        so->data()["loc"] = loc;
        if (!entry.empty()) so->data()["locEntry"] = entry;
        ASSERT_TRUE(so->flush());
        restart();
    }
    // The saved code as a restarted app reads it from disk.
    std::string savedOnDisk() {
        restart();
        const rt::Value& d = store();
        return d.contains("loc") && d["loc"].is_string() ? d["loc"].get<std::string>() : "";
    }

    // A field as the art makes them: a box at (x, y), a size, left aligned, not bold.
    static std::shared_ptr<rt::TextField> field(double x, double y, double w, double h, double size,
                                                rt::Sprite* parent = nullptr) {
        auto tf = std::make_shared<rt::TextField>();
        rt::TextFormat f;
        f.size = size;
        f.color = 0x2B2B3A;
        tf->setDefaultTextFormat(f);
        tf->setBoxWidth(w);
        tf->setBoxHeight(h);
        tf->setX(x);
        tf->setY(y);
        tf->setSelectable(false);
        tf->setText("art text");
        if (parent) parent->addChild(tf);
        return tf;
    }

    fs::path base_;
    rt::LogCapture log_{std::getenv("DENTIST_TEST_VERBOSE") != nullptr};
};

// Exposes the protected parts of the engines to the tests.
struct TestCatalogue : game::LocalizationGAMETITLE {
    using Localization::changeLang;
    void choose(const std::string& iconLabel) { changeLang(languageByIcon(iconLabel)); }
};

struct TestVob : game::LocVOBRELIX {
    using LocalizationVob::changeLang;
};

}  // namespace loctest
