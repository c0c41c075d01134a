/* The CPU time of a running process, all its threads and those already ended, in nanoseconds:
   the kernel's own sum, not the clock ticks of /proc/<pid>/stat. Usage: process_cpu <pid> */
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    clockid_t clock;
    struct timespec t;
    if (clock_getcpuclockid((pid_t)atol(argv[1]), &clock) != 0 || clock_gettime(clock, &t) != 0) {
        perror("process_cpu");
        return 1;
    }
    printf("%lld\n", (long long)t.tv_sec * 1000000000LL + t.tv_nsec);
    return 0;
}
