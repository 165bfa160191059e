/*
 * Runs test bodies in forked children that may die by SIGKILL, and checks what an interrupted file
 * operation leaves on disk. StartChild forks and turns the body's outcome into an exit code, Reap
 * waits and tells a kill from a normal end, and RunInChild joins them with an optional timed kill
 * from the parent. CheckKilledRuns first runs the operation to its end on a fresh folder copy,
 * learning its final files and its ProcessEvents count. It then kills child runs at spread pump
 * counts and after spread delays, runs FinishTableRewrites on each copy, and requires the files to
 * equal the old or the new state.
 */
#include "tests/support/ChildRun.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <exception>

#include "platform/DbfRewrite.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi::test {

namespace fs = std::filesystem;

namespace {

pid_t StartChild(const std::function<void()>& body) {
  // Flushes all stdio streams before forking, so buffered output is not written twice; the child
  // leaves through _exit, which flushes nothing.
  std::fflush(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    int code = 0;
    // Exit code 2 (std::exception, message on stderr) or 3 (anything else) makes Reap fail the
    // test in the parent.
    try {
      body();
    } catch (const std::exception& e) {
      std::fprintf(stderr, "child: %s\n", e.what());
      code = 2;
    } catch (...) {
      code = 3;
    }
    ::_exit(code);
  }
  return pid;
}

// True when the child was killed.
bool Reap(pid_t pid) {
  int status = 0;
  // Retries while waitpid returns an error, such as an interruption by a signal.
  while (::waitpid(pid, &status, 0) < 0) {
  }
  // Any signal counts as killed, but only SIGKILL passes the expectation.
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), SIGKILL);
    return true;
  }
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child failed: " << status;
  return false;
}

// A fresh copy of the folder of dataFile; the copy's data file.
fs::path FreshCopy(const fs::path& dataFile, const fs::path& under, int n) {
  const fs::path folder = under / ("run" + std::to_string(n));
  // Clears the folder of an earlier run with the same number, so the copy starts from the original
  // files.
  fs::remove_all(folder);
  fs::create_directories(folder);
  fs::copy(dataFile.parent_path(), folder);
  return folder / dataFile.filename();
}

}  // namespace

bool RunInChild(const std::function<void()>& body, std::optional<std::chrono::microseconds> killAfter) {
  const pid_t pid = StartChild(body);
  // fork gives -1 on failure; no child exists then, so nothing is reaped.
  if (pid < 0) {
    ADD_FAILURE() << "fork failed";
    return false;
  }
  // If the child ends before the delay, the kill hits a finished, unreaped child and Reap sees a
  // normal exit.
  if (killAfter) {
    ::usleep(static_cast<useconds_t>(killAfter->count()));
    ::kill(pid, SIGKILL);
  }
  return Reap(pid);
}

void KillThisProcess() {
  ::raise(SIGKILL);
  ::_exit(9);
}

void KillAtPump(ScriptedUiServices& ui, int killAtPump, int& pumps) {
  ui.onProcessEvents = [killAtPump, &pumps] {
    // The counter is incremented before the comparison, so killAtPump 1 kills at the first call;
    // pumps is held by reference and must outlive the callback.
    if (++pumps == killAtPump) KillThisProcess();
  };
}

std::map<std::string, std::string> FilesOf(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(folder)) {
    // A non-file entry such as a leftover work folder fails the test but is skipped, so the rest
    // is still compared.
    if (!e.is_regular_file()) {
      ADD_FAILURE() << "left in the folder: " << e.path();
      continue;
    }
    files[e.path().filename().string()] = ReadBytes(e.path());
  }
  return files;
}

KillRuns CheckKilledRuns(const fs::path& dataFile, const KilledOperation& operation, int pumpPoints,
                         int timedPoints) {
  TestFolders scratch;
  KillRuns runs;
  const auto before = FilesOf(dataFile.parent_path());
  int n = 0;
  const fs::path whole = FreshCopy(dataFile, scratch.root(), n++);
  // This complete run happens in the test process with killAtPump 0, giving the new state and the
  // pump count the pump kills are spread over.
  const int pumps = operation(whole, 0);
  const auto after = FilesOf(whole.parent_path());
  EXPECT_NE(after, before) << "the operation changed nothing";
  const auto check = [&](const fs::path& copy, const std::string& how) {
    // Runs the clean-up a next opening would do before comparing, so a half-finished rewrite is
    // settled one way or the other.
    FinishTableRewrites(copy);
    const auto left = FilesOf(copy.parent_path());
    if (left == before)
      ++runs.wholeOld;
    else if (left == after)
      ++runs.wholeNew;
    else
      ADD_FAILURE() << "a run killed " << how << " left files that are neither the old nor the new ones";
  };
  for (int i = 1; i <= pumpPoints; ++i) {
    // Spreads kills evenly and ends on the last pump; e.g. pumps 10 and pumpPoints 4 give 2, 5, 7,
    // 10. max keeps the point at least 1, since 0 means no kill.
    const int at = std::max(1, pumps * i / pumpPoints);
    const fs::path copy = FreshCopy(dataFile, scratch.root(), n++);
    // The kill comes from the operation itself, so a run that never reaches pump at fails the
    // expectation below.
    const bool killed = RunInChild([&] { operation(copy, at); });
    EXPECT_TRUE(killed) << "not killed at pump " << at << " of " << pumps;
    runs.killed += killed;
    check(copy, "at pump " + std::to_string(at));
  }
  // The running time of a complete run, then kills spread over it (the
  // commit among them, at whatever moment it falls).
  const fs::path timing = FreshCopy(dataFile, scratch.root(), n++);
  const auto start = std::chrono::steady_clock::now();
  RunInChild([&] { operation(timing, 0); });
  const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
  for (int i = 1; i <= timedPoints; ++i) {
    const fs::path copy = FreshCopy(dataFile, scratch.root(), n++);
    // Delays of i/(timedPoints+1) of the run never reach its end; e.g. took 900 us and 2 points
    // give 300 and 600 us.
    const auto delay = took * i / (timedPoints + 1);
    // A child that ends before its delay counts as not killed, yet its files must still match one
    // of the two states.
    runs.killed += RunInChild([&] { operation(copy, 0); }, delay);
    check(copy, "after " + std::to_string(delay.count()) + " us");
  }
  std::printf("[ kill     ] %d of %d runs killed; afterwards %d as before, %d as after a complete run\n",
              runs.killed, pumpPoints + timedPoints, runs.wholeOld, runs.wholeNew);
  return runs;
}

}  // namespace lexi::test
