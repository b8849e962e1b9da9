#pragma once

#include <QProcess>

// Exit codes of a check-mode run that did not end with the tool's own code.
namespace CheckExitCode {
constexpr int ToolNotStarted = 127;
constexpr int ToolCrashed = 128;
} // namespace CheckExitCode

// The tool's own code when it ended by itself, so that a caller can tell
// "no updates" from "repository unreachable".
inline int checkExitCode(int p_toolExitCode, QProcess::ExitStatus p_status)
{
    return p_status == QProcess::CrashExit ? CheckExitCode::ToolCrashed : p_toolExitCode;
}
