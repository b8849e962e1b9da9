// Stands in for a program whose start is timed: appends the CLOCK_MONOTONIC
// time in nanoseconds to "<argv[0]>.stamps". Without arguments it then exits;
// with a program and its arguments it runs that program in its own place, so
// that the stamp marks the program's start. Linked statically and using only
// system calls, so that its own start adds as little as possible.
#include <cstdio>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[32];
    const int length = std::snprintf(line, sizeof line, "%lld\n",
                                     static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    char path[4096];
    std::snprintf(path, sizeof path, "%s.stamps", argv[0]);
    const int file = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
    if (file < 0 || write(file, line, static_cast<size_t>(length)) != length || close(file) != 0)
        return 1;
    if (argc > 1) {
        execv(argv[1], argv + 1);
        return 127;
    }
    return 0;
}
