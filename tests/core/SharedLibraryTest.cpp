// Libraries opened while the program runs: a missing library or function is a clear error, never
// a crash, and the libraries the runtime opens this way answer through their tables.
#include <gtest/gtest.h>

#include "runtime/core/SharedLibrary.h"
#include "runtime/host/SdlApi.h"
#include "runtime/net/CurlApi.h"

namespace {

TEST(SharedLibrary, MissingLibrariesAndFunctionsAreErrors) {
    rt::SharedLibrary none("libdentist-no-such-library.so.0");
    EXPECT_FALSE(none.loaded());
    EXPECT_NE(none.error().find("libdentist-no-such-library.so.0"), std::string::npos) << none.error();
    int (*fn)(void) = nullptr;
    EXPECT_FALSE(none.bind(fn, "anything"));
    EXPECT_EQ(fn, nullptr);

    rt::SharedLibrary libc("libc.so.6");
    ASSERT_TRUE(libc.loaded()) << libc.error();
    EXPECT_FALSE(libc.bind(fn, "dentist_no_such_function"));
    EXPECT_EQ(libc.error(), "libc.so.6 has no function dentist_no_such_function");
    int (*getpid)(void) = nullptr;
    EXPECT_TRUE(libc.bind(getpid, "getpid"));
    EXPECT_GT(getpid(), 0);
}

TEST(SharedLibrary, TheRuntimesLibrariesOpenWithEveryFunction) {
    const rt::sdl::Video* sdl = rt::sdl::video();
    ASSERT_NE(sdl, nullptr);
    EXPECT_NE(sdl->SDL_GetError, nullptr);
    ASSERT_NE(rt::sdl::mixer(), nullptr);
    EXPECT_EQ(rt::sdl::video(), sdl);  // opened once
    const rt::net::Curl* curl = rt::net::curl();
    ASSERT_NE(curl, nullptr);
    EXPECT_STREQ(curl->curl_easy_strerror(CURLE_OK), "No error");
}

}  // namespace
