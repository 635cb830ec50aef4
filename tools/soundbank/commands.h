#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace tarvika {

// Exit codes of the sound bank tool.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// Runs one command of the sound bank tool (`args` without the program name): default, list,
// extract or put. Results go to `out`, messages to `err`; returns the exit code.
int runSoundBankTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace tarvika
