// Started by the process query tests: writes, as UTF-16 lines on its standard
// output, its own ID, its parent's ID and its parent's executable path.

#include "processquery.h"

#include <windows.h>

#include <string>

int main()
{
    const std::uint32_t ownId = ProcessQuery::currentProcessId();
    const std::uint32_t parentId = ProcessQuery::parentProcessId(ownId);
    const std::wstring report = std::to_wstring(ownId) + L'\n' + std::to_wstring(parentId) + L'\n'
        + ProcessQuery::executablePath(parentId);

    DWORD written = 0;
    const DWORD size = static_cast<DWORD>(report.size() * sizeof(wchar_t));
    return WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), report.data(), size, &written, nullptr) && written == size ? 0 : 1;
}
