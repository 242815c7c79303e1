/*
 * Opens SDL2 and SDL2_mixer on first request and fills a table of function pointers by name. A
 * table is handed out only if the library loaded and each listed name was bound. The outcome,
 * failure included, stays in a function static, so later calls neither retry nor log again.
 */
#include "runtime/host/SdlApi.h"

#include "runtime/core/Log.h"
#include "runtime/core/SharedLibrary.h"

namespace rt::sdl {

// After the first failed bind the && skips the remaining names.
#define RT_SDL_BIND(name) ok = ok && lib.bind(table.name, #name);

const Video* video() {
    static const Video* loaded = []() -> const Video* {
        static SharedLibrary lib("libSDL2-2.0.so.0");
        static Video table;
        bool ok = lib.loaded();
        RT_SDL_FUNCTIONS(RT_SDL_BIND)
        if (ok) return &table;
        log("[SDL] ", "cannot use SDL2: " + lib.error());
        return nullptr;
    }();
    return loaded;
}

const Mixer* mixer() {
    static const Mixer* loaded = []() -> const Mixer* {
        if (!video()) return nullptr;
        static SharedLibrary lib("libSDL2_mixer-2.0.so.0");
        static Mixer table;
        bool ok = lib.loaded();
        RT_MIXER_FUNCTIONS(RT_SDL_BIND)
        if (ok) return &table;
        log("[SDL] ", "cannot use SDL2_mixer: " + lib.error());
        return nullptr;
    }();
    return loaded;
}

#undef RT_SDL_BIND

}  // namespace rt::sdl
