// publisher-sample-server --port P --seconds S: the publisher's service with the tests' sample
// answers on 127.0.0.1:P, for pointing a build at it by hand. Prints each request (method, raw
// target, form body) and stops by itself after S seconds.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <thread>

#include "support/PublisherService.h"

namespace {

int usage() {
    std::cerr << "usage: publisher-sample-server --port P --seconds S\n";
    return 2;
}

bool number(const char* text, int& out) {
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!end || *end != '\0' || v < 0 || v > 1000000) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    int port = 0, seconds = 60;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        if (arg == "--port" && number(argv[++i], port) && port <= 65535) continue;
        if (arg == "--seconds" && number(argv[++i], seconds)) continue;
        return usage();
    }
    try {
        testsupport::PublisherService service(port);
        std::mutex out;
        service.server().onRequest([&out](const testsupport::RecordedRequest& r) {
            std::lock_guard<std::mutex> lock(out);
            std::cout << r.method << " " << r.target;
            if (!r.body.empty()) std::cout << " " << r.body;
            std::cout << std::endl;
        });
        std::cout << "serving " << service.baseUrl() << " for " << seconds << " s" << std::endl;
        std::this_thread::sleep_for(std::chrono::seconds(seconds));
        std::cout << "stopped" << std::endl;
    } catch (const std::exception& e) {
        std::cerr << "publisher-sample-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
