/*
 * Answers the process queries through the Windows API. The parent's ID comes from walking a
 * Toolhelp snapshot of all processes, and the executable path from the opened process. Failure
 * shows as 0 or an empty path instead of an error.
 */
#include "processquery.h"

#include <windows.h>

#include <psapi.h>
#include <tlhelp32.h>

#include <array>
#include <cwchar>

namespace ProcessQuery {

std::uint32_t currentProcessId()
{
    return GetCurrentProcessId();
}

std::uint32_t parentProcessId(std::uint32_t processId)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof(entry);

    std::uint32_t parentId = 0;
    // Walks the snapshot entry by entry until it finds processId; when no entry matches, parentId
    // stays 0.
    if (Process32FirstW(snapshot, &entry)) {
        do {
            if (entry.th32ProcessID == processId) {
                parentId = entry.th32ParentProcessID;
                break;
            }
        } while (Process32NextW(snapshot, &entry));
    }
    CloseHandle(snapshot);
    return parentId;
}

NativePath executablePath(std::uint32_t processId)
{
    // Zeroed so that a process we cannot read yields an empty path.
    std::array<wchar_t, MAX_PATH> buffer{};

    HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_VM_READ, FALSE, processId);
    if (process != nullptr) {
        // No module handle: the process's main executable.
        K32GetModuleFileNameExW(process, nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        CloseHandle(process);
    }
    // wcsnlen stops at the end of the buffer even when it holds no terminating zero.
    return NativePath(buffer.data(), wcsnlen(buffer.data(), buffer.size()));
}

} // namespace ProcessQuery
