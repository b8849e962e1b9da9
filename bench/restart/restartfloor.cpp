// The least any restarter can cost: starts the tool, waits for its end and
// starts the calling application at once, without arguments. The yardstick
// for the updater's time from the tool's end to the calling application's
// start. Usage: restartfloor <tool> <calling application>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

int main(int argc, char *argv[])
{
    if (argc != 3)
        return 2;
    char *toolArguments[] = {argv[1], nullptr};
    pid_t tool = 0;
    if (posix_spawn(&tool, argv[1], nullptr, nullptr, toolArguments, environ) != 0)
        return 1;
    int status = 0;
    if (waitpid(tool, &status, 0) != tool)
        return 1;
    char *applicationArguments[] = {argv[2], nullptr};
    pid_t application = 0;
    return posix_spawn(&application, argv[2], nullptr, nullptr, applicationArguments, environ) == 0 ? 0 : 1;
}
