#pragma once

// The per-OS process queries the launcher needs to find the calling application.
// Kept free of Qt so that the Windows implementation builds and is tested with
// a plain cross compiler.

#include <cstdint>
#include <string>

namespace ProcessQuery {

#ifdef _WIN32
using NativePath = std::wstring;
#else
using NativePath = std::string;
#endif

// The ID of the running process.
std::uint32_t currentProcessId();

// The ID of the process that started processId; 0 when it cannot be found.
std::uint32_t parentProcessId(std::uint32_t processId);

// The full path of the executable that processId runs, as the OS reports it;
// empty when the process cannot be opened or its path cannot be read.
NativePath executablePath(std::uint32_t processId);

} // namespace ProcessQuery
