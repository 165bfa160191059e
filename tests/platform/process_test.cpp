/*
 * Tests the process and library helpers. It covers SplitCommandLine's quoting rules,
 * RunProgramAndWait's start failures, exit codes and output redirection, and the ELF reader that
 * lists a shared library's exported functions without loading it. The helper program and library
 * come from the build through LEXI_UPPER_ROUTINE and LEXI_QV_ROUTINES.
 */
#include "platform/Process.h"
#include "platform/SharedLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/TestFolders.h"

namespace lexi {

TEST(SplitCommandLine, WindowsRules) {
  using V = std::vector<std::string>;
  // Quotes group and vanish anywhere in a word, so a"b c"d becomes ab cd, and two quotes inside
  // quotes give one quote. Backslashes are literal unless they come before a quote: there a pair
  // becomes one backslash and a single one escapes the quote. An open quote runs to the end.
  struct Case {
    const char* line;
    V args;
  } cases[] = {
      {"a b\t c ", V{"a", "b", "c"}},
      {"   ", V{}},
      {"\"a b\" c", V{"a b", "c"}},
      {"/tmp/x/\"LEXITUNE.IN\" /tmp/x/\"LEXITUNE.OUT\"", V{"/tmp/x/LEXITUNE.IN", "/tmp/x/LEXITUNE.OUT"}},
      {"a\"b c\"d e", V{"ab cd", "e"}},
      {"\"\" x", V{"", "x"}},
      {"\"a\"\"b\" c", V{"a\"b", "c"}},
      {"a\\b c\\\\d", V{"a\\b", "c\\\\d"}},
      {"a\\\"b", V{"a\"b"}},
      {"\"a\\\\\" b", V{"a\\", "b"}},
      {"\"unterminated arg", V{"unterminated arg"}},
  };
  for (const auto& c : cases) EXPECT_EQ(SplitCommandLine(c.line), c.args) << c.line;
}

TEST(RunProgramAndWait, ReportsWhatCannotStart) {
  test::TestFolders t;
  auto notExecutable = t.Write("plain.txt", "just text");
  struct Case {
    std::filesystem::path program;
    std::filesystem::path folder;
  } cases[] = {
      {t.root() / "missing", {}},
      {notExecutable, {}},
      {LEXI_UPPER_ROUTINE, t.root() / "no such folder"},
  };
  for (const auto& c : cases) {
    // The program is missing, not executable, or set to start in a folder that does not exist.
    // Each must fail to start and carry an error text instead of running.
    ProcessResult r = RunProgramAndWait({c.program, {"--args", "/dev/null"}, c.folder, {}, {}}, {});
    EXPECT_EQ(r.outcome, ProcessResult::Outcome::StartFailed) << c.program;
    EXPECT_FALSE(r.error.empty());
  }
  ProcessResult ok = RunProgramAndWait({LEXI_UPPER_ROUTINE, {"--args", "/dev/null"}, t.root(), {}, {}}, {});
  EXPECT_EQ(ok.outcome, ProcessResult::Outcome::Finished);
  EXPECT_EQ(ok.exitCode, 0);
  ProcessResult usage = RunProgramAndWait({LEXI_UPPER_ROUTINE, {}, {}, {}, {}}, {});
  // Called without arguments, the helper exits with 2, and that code is passed through.
  EXPECT_EQ(usage.exitCode, 2);
}

// The child's standard output goes into the file asked for, replacing what
// the file held, and is private to the user.
TEST(RunProgramAndWait, RedirectsStandardOutputIntoAFile) {
  test::TestFolders t;
  const std::filesystem::path out = t.Write("out.txt", "old text that is longer than the output");
  ProcessRequest request{"/bin/sh", {"-c", "printf 'one\\ntwo'; exit 3"}, t.root(), {}, {}};
  request.standardOutput = out;
  const ProcessResult r = RunProgramAndWait(request, {});
  EXPECT_EQ(r.outcome, ProcessResult::Outcome::Finished);
  EXPECT_EQ(r.exitCode, 3);
  // The old, longer contents are gone entirely, and exit 3 is reported as a normal finish with
  // code 3.
  EXPECT_EQ(test::ReadBytes(out), "one\ntwo");
  const std::filesystem::path fresh = t.root() / "fresh.txt";
  request.standardOutput = fresh;
  RunProgramAndWait(request, {});
  // A file created for the output gets read and write permission for its owner only.
  EXPECT_EQ(std::filesystem::status(fresh).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(SharedLibrary, ListsExportedFunctionsWithoutLoading) {
  auto names = ListLibraryFunctions(LEXI_QV_ROUTINES);
  auto has = [&](const char* n) { return std::find(names.begin(), names.end(), n) != names.end(); };
  EXPECT_TRUE(has("QVUpper"));
  EXPECT_TRUE(has("QVDouble"));
  EXPECT_TRUE(has("HelperCount"));
  EXPECT_FALSE(has("QVHidden"));  // hidden visibility
  EXPECT_FALSE(has("strlen"));    // imported, not defined
  // A path that does not exist lists nothing instead of failing.
  EXPECT_TRUE(ListLibraryFunctions("/nonexistent/lib.so").empty());

  SharedLibrary lib;
  ASSERT_TRUE(lib.Open(LEXI_QV_ROUTINES));
  EXPECT_NE(lib.Symbol("QVUpper"), nullptr);
  // Loading agrees with the listing: the exported name resolves and the hidden one does not.
  EXPECT_EQ(lib.Symbol("QVHidden"), nullptr);
}

TEST(SharedLibrary, DamagedElfFilesListNothingAndNeverOverread) {
  std::string bytes = test::ReadBytes(LEXI_QV_ROUTINES);
  ASSERT_GT(bytes.size(), 1000u);
  EXPECT_TRUE(ListElfFunctions("not an ELF file at all").empty());
  // Every cut of the file, and the file with its section table offset and
  // sizes scrambled, is read within its bytes and lists no invented name.
  const auto full = ListElfFunctions(bytes);
  auto subset = [&](const std::vector<std::string>& names) {
    return std::all_of(names.begin(), names.end(),
                       [&](const std::string& n) { return std::find(full.begin(), full.end(), n) != full.end(); });
  };
  // Cuts the file every 61 bytes. Each cut may list fewer names than the full file, but only names
  // from the full list.
  for (size_t cut = 0; cut < bytes.size(); cut += 61) EXPECT_TRUE(subset(ListElfFunctions(bytes.substr(0, cut))));
  for (size_t at : {0x28, 0x3A, 0x3C}) {
    std::string damaged = bytes;
    // Each of the three header offsets gets the bytes FF 7F in its first two bytes.
    damaged[at] = '\xFF';
    damaged[at + 1] = '\x7F';
    EXPECT_TRUE(subset(ListElfFunctions(damaged))) << at;
  }
}

}  // namespace lexi
