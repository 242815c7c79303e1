#pragma once
// SDL2 and SDL2_mixer, opened when a window or the sound device is first needed: a headless run
// never loads them, and with the libraries they pull in they are about half of the process's
// libraries. Their functions are called through these tables, by their own names:
//     const auto* sdl = rt::sdl::video();
//     if (sdl) sdl->SDL_Delay(10);
#include <SDL.h>
#include <SDL_mixer.h>

namespace rt::sdl {

#define RT_SDL_FUNCTIONS(X)                                                                               \
    X(SDL_GetError) X(SDL_SetHint) X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_WasInit) X(SDL_Delay) \
    X(SDL_PollEvent) X(SDL_PushEvent) X(SDL_CreateWindow) X(SDL_DestroyWindow) X(SDL_GetWindowSize)      \
    X(SDL_SetWindowSize) X(SDL_GetCurrentVideoDriver) X(SDL_GetWindowSurface) X(SDL_UpdateWindowSurface)  \
    X(SDL_UpdateWindowSurfaceRects) X(SDL_LockSurface) X(SDL_UnlockSurface) X(SDL_ConvertPixels)           \
    X(SDL_CreateRGBSurfaceWithFormat) X(SDL_FreeSurface)
#define RT_MIXER_FUNCTIONS(X)                                                                                 \
    X(Mix_OpenAudioDevice) X(Mix_QuerySpec) X(Mix_CloseAudio) X(Mix_AllocateChannels) X(Mix_ChannelFinished) \
    X(Mix_QuickLoad_RAW) X(Mix_FreeChunk) X(Mix_PlayChannel) X(Mix_HaltChannel) X(Mix_Volume) X(Mix_SetPanning)

#define RT_SDL_POINTER(name) decltype(&::name) name = nullptr;
struct Video {
    RT_SDL_FUNCTIONS(RT_SDL_POINTER)
};
struct Mixer {
    RT_MIXER_FUNCTIONS(RT_SDL_POINTER)
};
#undef RT_SDL_POINTER

// SDL2's functions, or nullptr when the library cannot be opened (logged once, "[SDL] ").
const Video* video();
// SDL2_mixer's, or nullptr likewise. Its errors are read with video()->SDL_GetError.
const Mixer* mixer();

}  // namespace rt::sdl
