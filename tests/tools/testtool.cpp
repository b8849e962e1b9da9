// A stand-in for the programs the updater starts: the maintenance tool and the
// calling application. Copy it under the name it should play; it reads what to
// do from files beside that copy, so the updater can start it with any command
// line.
//
// Every run appends one line to "<executable>.calls": the working directory,
// then each argument, separated by tabs.
//
// The script is "<executable>.script.<n>" for the n-th run (counting from 1),
// or else "<executable>.script". One command a line:
//   out TEXT       write TEXT to standard output in one write (C escapes: \n \t \\ \xHH)
//   err TEXT       the same on standard error
//   repeat N TEXT  write TEXT to standard output N times, one write each
//   pieces N SIZE  write N pieces of SIZE bytes to standard output, one write
//                  each, cut from a run of numbered 64-byte text lines
//   stamp FILE     append the CLOCK_MONOTONIC time in nanoseconds and a line
//                  break to FILE
//   sleep MS       pause
//   run PROGRAM [ARGUMENT...]   start PROGRAM as a child and wait for it
//   crash          end through SIGKILL
//   exit CODE      end with CODE
// Without a script, or at its end, the program exits with 0.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

std::string ownPath()
{
    char buffer[4096];
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

std::string unescape(const std::string &text)
{
    std::string result;
    for (size_t index = 0; index < text.size(); ++index) {
        if (text[index] != '\\' || index + 1 == text.size()) {
            result += text[index];
            continue;
        }
        const char escaped = text[++index];
        switch (escaped) {
        case 'n': result += '\n'; break;
        case 'r': result += '\r'; break;
        case 't': result += '\t'; break;
        case 'x':
            result += static_cast<char>(std::stoi(text.substr(index + 1, 2), nullptr, 16));
            index += 2;
            break;
        default: result += escaped; break;
        }
    }
    return result;
}

void writeAll(int descriptor, const std::string &bytes)
{
    size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t result = write(descriptor, bytes.data() + written, bytes.size() - written);
        if (result < 0 && errno == EINTR)
            continue;
        if (result < 0)
            std::exit(70);
        written += static_cast<size_t>(result);
    }
}

int countLines(const std::string &path)
{
    std::ifstream file(path);
    int lines = 0;
    for (std::string line; std::getline(file, line);)
        ++lines;
    return lines;
}

int runChild(const std::vector<std::string> &command)
{
    const pid_t child = fork();
    if (child == 0) {
        std::vector<char *> argv;
        for (const std::string &word : command)
            argv.push_back(const_cast<char *>(word.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

// The numbered 64-byte lines that "pieces" cuts its output from.
class NumberedLines
{
public:
    NumberedLines() : m_line("00000000 " + std::string(54, '.') + '\n') {}

    void fill(std::string &piece)
    {
        for (char &byte : piece) {
            byte = m_line[m_position];
            if (++m_position == m_line.size()) {
                m_position = 0;
                increment();
            }
        }
    }

private:
    void increment()
    {
        for (size_t digit = 8; digit-- > 0;) {
            if (++m_line[digit] <= '9')
                return;
            m_line[digit] = '0';
        }
    }

    std::string m_line;
    size_t m_position = 0;
};

void appendMonotonicTime(const std::string &path)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::ofstream file(path, std::ios::app);
    file << static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    const std::string self = ownPath();
    const std::string callsPath = self + ".calls";
    const int run = countLines(callsPath) + 1;
    {
        char directory[4096] = {};
        std::ofstream calls(callsPath, std::ios::app);
        calls << (getcwd(directory, sizeof directory) ? directory : "?");
        for (int index = 1; index < argc; ++index)
            calls << '\t' << argv[index];
        calls << '\n';
    }

    std::ifstream script(self + ".script." + std::to_string(run));
    if (!script)
        script.open(self + ".script");

    for (std::string line; std::getline(script, line);) {
        std::istringstream words(line);
        std::string command;
        words >> command;
        std::string rest;
        std::getline(words >> std::ws, rest);
        if (command == "out") {
            writeAll(1, unescape(rest));
        } else if (command == "err") {
            writeAll(2, unescape(rest));
        } else if (command == "repeat") {
            std::istringstream parts(rest);
            long count = 0;
            parts >> count;
            std::string text;
            std::getline(parts >> std::ws, text);
            const std::string bytes = unescape(text);
            for (long index = 0; index < count; ++index)
                writeAll(1, bytes);
        } else if (command == "pieces") {
            std::istringstream parts(rest);
            long count = 0;
            size_t size = 0;
            parts >> count >> size;
            NumberedLines lines;
            std::string piece(size, ' ');
            for (long index = 0; index < count; ++index) {
                lines.fill(piece);
                writeAll(1, piece);
            }
        } else if (command == "stamp") {
            appendMonotonicTime(rest);
        } else if (command == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::stol(rest)));
        } else if (command == "run") {
            std::vector<std::string> child;
            std::istringstream parts(rest);
            for (std::string word; parts >> word;)
                child.push_back(word);
            runChild(child);
        } else if (command == "crash") {
            kill(getpid(), SIGKILL);
        } else if (command == "exit") {
            return std::stoi(rest);
        }
    }
    return 0;
}
