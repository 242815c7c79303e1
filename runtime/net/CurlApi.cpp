#include "runtime/net/CurlApi.h"

#include "runtime/core/Log.h"
#include "runtime/core/SharedLibrary.h"

namespace rt::net {
namespace {

// curl_global_init once per process, before the first handle. It is never undone: handles may still
// be cleaned up while the process's statics are torn down, and the process's end frees the rest.
struct Loaded {
    SharedLibrary lib{"libcurl.so.4"};
    Curl table;
    bool ready = false;
    Loaded() {
        bool ok = lib.loaded();
#define RT_CURL_BIND(name) ok = ok && lib.bind(table.name, #name);
        RT_CURL_FUNCTIONS(RT_CURL_BIND)
#undef RT_CURL_BIND
        if (!ok) {
            log("[Http] ", "cannot use libcurl: " + lib.error());
            return;
        }
        ready = table.curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!ready) log("[Http] ", "curl_global_init failed");
    }
};

}  // namespace

const Curl* curl() {
    static const Loaded* loaded = new Loaded;
    return loaded->ready ? &loaded->table : nullptr;
}

}  // namespace rt::net
