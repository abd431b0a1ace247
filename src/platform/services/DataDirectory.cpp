#include "platform/services/DataDirectory.h"

#include <SDL.h>

std::filesystem::path defaultDataDirectory() {
    // An empty organisation keeps the folder at one level: ~/.local/share/vantrel/ on Linux.
    char* path = SDL_GetPrefPath("", "vantrel");
    if (!path) return {};
    std::filesystem::path out(path);
    SDL_free(path);
    return out;
}
