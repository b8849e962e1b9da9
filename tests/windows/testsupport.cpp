/*
 * Implements the shared checks and process helpers. Each failed check raises a file-wide counter
 * and prints file, line and expression to stderr, and result turns that counter into the exit
 * code, so it is called last. runChild puts a program's standard output on an anonymous pipe,
 * drains it until the child closes it, then waits for the exit code.
 */
#include "testsupport.h"

#include <windows.h>

#include <cstdio>

namespace TestSupport {
namespace {

// Shared by every check in the process and never reset.
int failures = 0;

std::string utf8(const std::wstring &text)
{
    // The first call, with no buffer, returns the needed byte count; the second fills a string of
    // exactly that size. Passing the length instead of -1 keeps a terminating null out of the
    // result.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string converted(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), converted.data(), size, nullptr,
                        nullptr);
    return converted;
}

void fail(const char *expression, const char *file, int line, const std::string &detail)
{
    ++failures;
    std::fprintf(stderr, "%s:%d: FAILED: %s%s\n", file, line, expression, detail.c_str());
}

} // namespace

std::wstring thisProgram()
{
    // 32768 wide characters holds the longest extended-length path; the returned count, which
    // excludes the terminator, trims the string.
    std::wstring path(32768, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    return path;
}

std::wstring besideThisProgram(const std::wstring &fileName)
{
    const std::wstring path = thisProgram();
    // Keeps everything up to and including the last backslash: C:\t\a.exe with b.exe gives
    // C:\t\b.exe.
    return path.substr(0, path.find_last_of(L'\\') + 1) + fileName;
}

ChildRun runChild(const std::wstring &program, const std::wstring &arguments)
{
    ChildRun run;

    SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&readEnd, &writeEnd, &inheritable, 0))
        return run;
    // Only the write end is meant for the child, so the read end is made non-inheritable.
    SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    // Input and error stay shared with this process, so a child's own failure messages appear on
    // the same stderr.
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);

    // CreateProcessW may write into the command line.
    std::wstring commandLine = L"\"" + program + L"\"" + (arguments.empty() ? L"" : L" " + arguments);
    PROCESS_INFORMATION process{};
    run.started = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                 &startup, &process);
    // Only the child may hold the write end, or the reads below never see its end.
    CloseHandle(writeEnd);

    if (run.started) {
        run.processId = process.dwProcessId;
        char chunk[4096];
        DWORD read = 0;
        // Reading to the end before waiting keeps a child from blocking on a full pipe; ReadFile
        // fails once the child's write end closes.
        while (ReadFile(readEnd, chunk, sizeof(chunk), &read, nullptr) && read > 0)
            run.output.append(chunk, read);
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD exitCode = 0;
        GetExitCodeProcess(process.hProcess, &exitCode);
        run.exitCode = exitCode;
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    CloseHandle(readEnd);
    return run;
}

void check(bool condition, const char *expression, const char *file, int line)
{
    if (!condition)
        fail(expression, file, line, {});
}

void checkEqual(std::uint64_t actual, std::uint64_t expected, const char *expression, const char *file, int line)
{
    if (actual != expected)
        fail(expression, file, line, " (" + std::to_string(actual) + " != " + std::to_string(expected) + ")");
}

void checkEqual(const std::wstring &actual, const std::wstring &expected, const char *expression, const char *file,
                int line)
{
    if (actual != expected)
        fail(expression, file, line, " (\"" + utf8(actual) + "\" != \"" + utf8(expected) + "\")");
}

int result()
{
    if (failures == 0)
        std::puts("all checks passed");
    return failures == 0 ? 0 : 1;
}

} // namespace TestSupport
