// The headless host holds a frame to its virtual time only while an HTTP transfer is on the
// network, so a loopback service answers within the frames it would on a device.
#include <gtest/gtest.h>

#include <chrono>

#include "runtime/host/HeadlessHost.h"
#include "runtime/net/Http.h"
#include "support/LoopbackServer.h"

using rt::net::Http;
using testsupport::LoopbackServer;
using testsupport::Reply;

TEST(HeadlessPacing, AnAnswerDelayedBy50MsArrivesWithinTheFramesADeviceSeesIt) {
    LoopbackServer server;
    server.on("GET", "/slow", Reply::text("late").withDelay(50));
    rt::host::HeadlessHost host;
    host.player().stage().setFrameRate(30);
    int answeredAt = -1;
    int frame = 0;
    Http::instance().get(server.url("slow"), [&](const rt::net::Response& r) {
        EXPECT_TRUE(r.ok()) << r.error;
        answeredAt = frame;
    });
    for (; frame < 300 && answeredAt < 0; ++frame) host.runFrame();
    // At 30 frames a second 50 ms is a frame and a half: the answer phase of the third frame is
    // the first one after it (the second, with a loaded machine a few more).
    EXPECT_GE(answeredAt, 2);
    EXPECT_LE(answeredAt, 10);
    EXPECT_EQ(Http::instance().pending(), 0u);
}

TEST(HeadlessPacing, FramesWithNothingOnTheNetworkAreNotHeld) {
    rt::host::HeadlessHost host;
    host.player().stage().setFrameRate(30);
    // A refused request is answered without the network: it holds nothing either.
    Http::instance().setNetworkUp(false);
    Http::instance().get("http://127.0.0.1:9/", {});
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 60; ++i) host.runFrame();
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    Http::instance().setNetworkUp(true);
    // 60 frames are two seconds of virtual time; held frames would take all of them.
    EXPECT_LT(took.count(), 1000.0);
    EXPECT_EQ(Http::instance().pending(), 0u);
}
