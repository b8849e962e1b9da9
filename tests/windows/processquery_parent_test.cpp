// Starts processquery_child and checks what it found out about its parent
// (this program) against what this program knows about itself. Runs once in
// place and once from a copy in a directory whose name has spaces and
// characters outside ASCII, so that the path has to travel as UTF-16 unharmed.

#include "testsupport.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

namespace {

const wchar_t childName[] = L"processquery_child.exe";
const wchar_t relocatedArgument[] = L"--relocated";

void checkChildSeesThisProgramAsParent()
{
    const TestSupport::ChildRun child = TestSupport::runChild(TestSupport::besideThisProgram(childName));
    CHECK(child.started);
    CHECK_EQUAL(child.exitCode, 0u);

    std::wstring report(child.output.size() / sizeof(wchar_t), L'\0');
    std::memcpy(report.data(), child.output.data(), report.size() * sizeof(wchar_t));
    const std::size_t firstBreak = report.find(L'\n');
    const std::size_t secondBreak = report.find(L'\n', firstBreak + 1);
    CHECK(secondBreak != std::wstring::npos);
    if (secondBreak == std::wstring::npos)
        return;

    const std::wstring ownId = report.substr(0, firstBreak);
    const std::wstring parentId = report.substr(firstBreak + 1, secondBreak - firstBreak - 1);
    const std::wstring parentPath = report.substr(secondBreak + 1);

    CHECK_EQUAL(ownId, std::to_wstring(child.processId));
    CHECK_EQUAL(parentId, std::to_wstring(GetCurrentProcessId()));
    CHECK_EQUAL(parentPath, TestSupport::thisProgram());
}

void checkFromDirectoryWithWideName()
{
    wchar_t temporary[MAX_PATH + 1] = {};
    GetTempPathW(MAX_PATH + 1, temporary);
    const std::wstring directory = std::wstring(temporary) + L"process query \u00e9\u00df \u66f4\u65b0 "
        + std::to_wstring(GetCurrentProcessId()) + L"\\";
    const std::wstring program = TestSupport::thisProgram();
    const std::wstring parentCopy = directory + program.substr(program.find_last_of(L'\\') + 1);
    const std::wstring childCopy = directory + childName;

    CHECK(CreateDirectoryW(directory.c_str(), nullptr));
    CHECK(CopyFileW(program.c_str(), parentCopy.c_str(), TRUE));
    CHECK(CopyFileW(TestSupport::besideThisProgram(childName).c_str(), childCopy.c_str(), TRUE));

    // The copy reports its own failures on the shared standard error.
    const TestSupport::ChildRun copy = TestSupport::runChild(parentCopy, relocatedArgument);
    CHECK(copy.started);
    CHECK_EQUAL(copy.exitCode, 0u);

    DeleteFileW(childCopy.c_str());
    DeleteFileW(parentCopy.c_str());
    RemoveDirectoryW(directory.c_str());
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    checkChildSeesThisProgramAsParent();
    if (argc < 2 || std::wcscmp(argv[1], relocatedArgument) != 0)
        checkFromDirectoryWithWideName();
    return TestSupport::result();
}
