// The reference for the window's start-up: a program that links only SDL2,
// opens a window and presents one cleared frame, then writes the wall-clock
// time of that present as latchkey play does under LATCHKEY_REPORT_STARTUP
// ("first frame after X ms (wall clock T s)"). bench/startup.sh times it
// beside the game.
#include <chrono>
#include <cstdio>

#include <SDL.h>

int main(int, char**) {
    auto t0 = std::chrono::steady_clock::now();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::fprintf(stderr, "minimal window: %s\n", SDL_GetError());
        return 2;
    }
    SDL_Window* window = SDL_CreateWindow("minimal", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 800, 480, 0);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "minimal window: %s\n", SDL_GetError());
        return 2;
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderPresent(renderer);
    std::fprintf(stderr, "first frame after %.1f ms (wall clock %.3f s)\n",
                 std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count(),
                 std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count());
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
