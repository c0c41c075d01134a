/* Frame pacing from outside the game, for bench/binary_pacing.sh: loaded with LD_PRELOAD, it
   notes the monotonic time at which every SDL_RenderPresent returns and writes the times (in
   nanoseconds, one a line) to the file named by QUINDLE_PRESENT_TIMES when the program ends. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

enum { maxPresents = 1 << 20 };
static long long times[maxPresents];
static int count;

void SDL_RenderPresent(void *renderer) {
    static void (*real)(void *);
    if (!real) real = (void (*)(void *))dlsym(RTLD_NEXT, "SDL_RenderPresent");
    real(renderer);
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (count < maxPresents) times[count++] = now.tv_sec * 1000000000LL + now.tv_nsec;
}

__attribute__((destructor)) static void writeTimes(void) {
    const char *path = getenv("QUINDLE_PRESENT_TIMES");
    FILE *out = path ? fopen(path, "w") : NULL;
    if (!out) return;
    for (int i = 0; i < count; ++i) fprintf(out, "%lld\n", times[i]);
    fclose(out);
}
