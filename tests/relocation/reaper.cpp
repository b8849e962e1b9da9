// Runs a program as a child subreaper: every process of its tree that loses
// its parent (a detached start forks twice) is handed to this one instead of
// init, so this program ends exactly when the whole tree has ended.
//
// Usage: reaper REPORT PROGRAM [ARGUMENT...]
// REPORT gets one line per ended process, tab-separated: "child" for PROGRAM
// or "adopted", the process's command name, and "exit N" or "signal N".

#include <cerrno>
#include <fstream>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string commandName(pid_t process)
{
    std::ifstream comm("/proc/" + std::to_string(process) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

std::string describe(int status)
{
    if (WIFEXITED(status))
        return "exit " + std::to_string(WEXITSTATUS(status));
    return "signal " + std::to_string(WTERMSIG(status));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 3 || prctl(PR_SET_CHILD_SUBREAPER, 1) != 0)
        return 2;
    std::ofstream report(argv[1]);
    const pid_t child = fork();
    if (child == 0) {
        execv(argv[2], argv + 2);
        _exit(127);
    }
    for (;;) {
        // Look before reaping: a zombie still has its command name.
        siginfo_t info = {};
        if (waitid(P_ALL, 0, &info, WEXITED | WNOWAIT) != 0) {
            if (errno == EINTR)
                continue;
            break; // no child left
        }
        const std::string name = commandName(info.si_pid);
        int status = 0;
        while (waitpid(info.si_pid, &status, 0) < 0 && errno == EINTR) {
        }
        report << (info.si_pid == child ? "child" : "adopted") << '\t' << name << '\t'
               << describe(status) << std::endl;
    }
    return 0;
}
