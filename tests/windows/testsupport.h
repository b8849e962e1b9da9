#pragma once

// What the Windows test programs share: there is no test framework for the
// cross toolchain, so checks report to stderr and decide the exit code.

#include <cstdint>
#include <string>

namespace TestSupport {

// Full path of the running test program.
std::wstring thisProgram();

// Full path of fileName in the directory of the running test program.
std::wstring besideThisProgram(const std::wstring &fileName);

struct ChildRun {
    bool started = false;
    std::uint32_t processId = 0;
    std::uint32_t exitCode = 0;
    std::string output; // raw bytes of the child's standard output
};

// Starts program with its standard output on a pipe and waits for its end.
ChildRun runChild(const std::wstring &program, const std::wstring &arguments = {});

void check(bool condition, const char *expression, const char *file, int line);
void checkEqual(std::uint64_t actual, std::uint64_t expected, const char *expression, const char *file, int line);
void checkEqual(const std::wstring &actual, const std::wstring &expected, const char *expression, const char *file,
                int line);

// The program's exit code: 0 when every check passed.
int result();

} // namespace TestSupport

#define CHECK(condition) TestSupport::check((condition), #condition, __FILE__, __LINE__)
#define CHECK_EQUAL(actual, expected) \
    TestSupport::checkEqual((actual), (expected), #actual " == " #expected, __FILE__, __LINE__)
