#pragma once
// Kill tests: an operation run in a child process that dies in the middle
// (SIGKILL: nothing flushed, nothing cleaned up), so that a test can look at
// what it left on the disk.
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace lexi::test {

// Runs body in a forked child, which ends with _exit(0) after it. The
// child is killed by body itself (KillThisProcess) or by the parent once
// killAfter has passed. Returns true when the child was killed, false when
// it ran to its end; a child that failed otherwise fails the test.
bool RunInChild(const std::function<void()>& body,
                std::optional<std::chrono::microseconds> killAfter = std::nullopt);

// SIGKILL to the calling process.
[[noreturn]] void KillThisProcess();

class ScriptedUiServices;
// Makes ui kill the process at its killAtPump-th ProcessEvents call (0:
// never), counting the calls in pumps.
void KillAtPump(ScriptedUiServices& ui, int killAtPump, int& pumps);

// The files of a folder with their bytes; anything but a regular file in it
// (a work folder left behind) fails the test.
std::map<std::string, std::string> FilesOf(const std::filesystem::path& folder);

// An operation on the data file of a folder. It runs on dataFile with its
// own data module and services; killAtPump > 0 kills the process at that
// call of ProcessEvents. Returns the number of ProcessEvents calls made.
using KilledOperation = std::function<int(const std::filesystem::path& dataFile, int killAtPump)>;

struct KillRuns {
  int killed = 0;   // runs that were killed
  int wholeOld = 0; // ... and left the files as they were
  int wholeNew = 0; // ... and left them as a complete run does
};

// Runs the operation on copies of the folder of `dataFile`: once to its end
// (the new state), then killed at `pumpPoints` ProcessEvents calls spread
// over its run and after `timedPoints` delays spread over its running time.
// After each kill the next opening's clean-up (FinishTableRewrites) runs;
// every file of the folder must then be byte for byte as before or as after
// the complete run.
KillRuns CheckKilledRuns(const std::filesystem::path& dataFile, const KilledOperation& operation, int pumpPoints,
                         int timedPoints);

}  // namespace lexi::test
