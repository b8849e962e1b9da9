#include "processquery.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ProcessQuery {

std::uint32_t currentProcessId()
{
    return static_cast<std::uint32_t>(getpid());
}

std::uint32_t parentProcessId(std::uint32_t processId)
{
    // Field 4 of /proc/<pid>/stat; the command name before it may hold spaces
    // and parentheses, so read from after its last ')'.
    FILE *stat = std::fopen(("/proc/" + std::to_string(processId) + "/stat").c_str(), "r");
    if (!stat)
        return 0;
    char buffer[1024] = {};
    const size_t length = std::fread(buffer, 1, sizeof buffer - 1, stat);
    std::fclose(stat);
    const std::string text(buffer, length);
    const size_t nameEnd = text.rfind(')');
    unsigned long parent = 0;
    char state = 0;
    if (nameEnd == std::string::npos
        || std::sscanf(text.c_str() + nameEnd + 1, " %c %lu", &state, &parent) != 2)
        return 0;
    return static_cast<std::uint32_t>(parent);
}

NativePath executablePath(std::uint32_t processId)
{
    if (processId == 0)
        return {};
    const std::string link = "/proc/" + std::to_string(processId) + "/exe";
    char buffer[4096];
    const ssize_t length = readlink(link.c_str(), buffer, sizeof buffer);
    if (length <= 0 || length == static_cast<ssize_t>(sizeof buffer))
        return {};
    std::string path(buffer, static_cast<size_t>(length));
    // An executable replaced since it started reads back as "<path> (deleted)";
    // the program to restart is the one now at <path>.
    const std::string deletedSuffix = " (deleted)";
    struct stat status;
    if (path.size() > deletedSuffix.size()
        && path.compare(path.size() - deletedSuffix.size(), deletedSuffix.size(), deletedSuffix) == 0
        && ::stat(path.c_str(), &status) != 0)
        path.resize(path.size() - deletedSuffix.size());
    return path;
}

} // namespace ProcessQuery
