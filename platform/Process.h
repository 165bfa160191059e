#pragma once
// Running outside programs: never through a shell, from an argument list,
// in a given working folder, with a few environment variables set, and with
// a way to end a program that does not end by itself.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace lexi {

// Splits a command line into arguments the way Windows programs read theirs:
// spaces and tabs separate arguments; double quotes group (and may sit
// inside an argument: a"b c"d is one argument, ab cd); the quotes are
// removed; 2n backslashes before a quote give n backslashes, 2n+1 give n and
// a literal quote; other backslashes are literal; "" inside quotes is a
// literal quote.
std::vector<std::string> SplitCommandLine(std::string_view commandLine);

struct ProcessRequest {
  std::filesystem::path program;            // the file run (no search of PATH)
  std::vector<std::string> arguments;       // without the program itself
  std::filesystem::path workingFolder;      // empty: the current folder
  std::vector<std::pair<std::string, std::string>> environment;  // set or replaced for the child
  // When set, the child's standard output goes into this file (created
  // with mode 0600, or emptied), not where ours goes.
  std::filesystem::path standardOutput;
};

struct ProcessResult {
  enum class Outcome { Finished, StartFailed, Stopped };
  Outcome outcome = Outcome::Finished;
  int exitCode = 0;     // Finished: the exit status (128 + signal when killed by one)
  std::string error;    // StartFailed: why
};

// Starts the program and waits for its end. While it runs, `stopWanted` is
// called every few milliseconds; when it returns true, the program (and
// whatever it started in its process group) is killed and the outcome is
// Stopped. Standard input is empty; output goes where ours goes unless
// the request redirects standard output.
ProcessResult RunProgramAndWait(const ProcessRequest& request, const std::function<bool()>& stopWanted);

// Runs work in a child process, a copy of this one made by fork, and waits
// for its end as RunProgramAndWait does: for library code that cannot be
// interrupted from outside (a document bomb). The exit status is work's
// return value (125 when it throws); only what work writes to files or
// descriptors comes back.
ProcessResult RunInChildAndWait(const std::function<int()>& work, const std::function<bool()>& stopWanted);

}  // namespace lexi
