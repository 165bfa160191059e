/*
 * Tests Preprocessor, which passes text through a routine described by a "[ROUTINE]" file in the
 * program's Proof folder. The routine is either an external program that exchanges the text
 * through LEXITUNE.IN and LEXITUNE.OUT in the temp folder, or a function in a shared library.
 * LoadPreprocessInfo reads the routine named in the options and must come before PreprocessText. A
 * routine that fails shows an error, clears PreprocessInfo.Active and sets UncheckPreprocessing.
 * The free helpers for macros, program paths and listing routines are tested as well.
 */
#include "engine/Preprocess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/TextFile.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace fs = std::filesystem;

namespace lexi {

namespace {

// A run's folders with one routine file "Proof/<name>.exp".
struct RoutineFixture {
  test::TestFolders t;
  test::ScriptedUiServices ui;
  // Members are initialised in declaration order, so t and ui are built before pre, which takes
  // their references.
  Preprocessor pre{t.folders, ui};

  // Writes the routine file, then loads it through options that name it; a Buffer key is written
  // only when one is given.
  bool Load(const std::string& name, const std::string& program, const std::string& folderOrFunction,
            const std::string& parameters, const std::string& buffer = "") {
    std::string ini = "[ROUTINE]\r\nProgram=" + program + "\r\nFolder/Function=" + folderOrFunction +
                      "\r\nParameters=" + parameters + "\r\n";
    if (!buffer.empty()) ini += "Buffer=" + buffer + "\r\n";
    t.Write("program/Proof/" + name + ".exp", ini);
    AnalysisOptions options;
    options.PreprocessingActive = true;
    options.PreprocessingList = name;
    return pre.LoadPreprocessInfo(options);
  }
  // PreprocessText rewrites the string in place; Apply returns the result.
  std::string Apply(std::string text) {
    pre.PreprocessText(text);
    return text;
  }
  // After each run the exchange files must be gone from the temp folder.
  bool ExchangeFilesLeft() const {
    return fs::exists(t.folders.tempFolder / "LEXITUNE.IN") || fs::exists(t.folders.tempFolder / "LEXITUNE.OUT");
  }
};

}  // namespace

TEST(Preprocess, MacrosAndProgramPath) {
  fs::path temp = "/tmp/run-1";
  // Macros ignore case: "$temp" gives the temp folder with a trailing slash, and "$In" and "$OUT"
  // give the quoted exchange file names.
  EXPECT_EQ(ExpandRoutineMacros("$temp$In x $OUT $Temp", temp),
            "/tmp/run-1/\"LEXITUNE.IN\" x \"LEXITUNE.OUT\" /tmp/run-1/");
  EXPECT_EQ(ExpandRoutineMacros("no macros", temp), "no macros");

  test::TestFolders t;
  auto tool = t.Write("program/Tools/Filter", "x");
  // A backslash path is matched against the program folder ignoring case. A relative path that
  // does not resolve comes back unchanged, and an absolute path is kept.
  EXPECT_EQ(ResolveProgramPath("tools\\filter", t.folders.programFolder), tool);
  EXPECT_EQ(ResolveProgramPath("other/prog", t.folders.programFolder), fs::path("other/prog"));
  EXPECT_EQ(ResolveProgramPath("/usr/bin/tr", t.folders.programFolder), fs::path("/usr/bin/tr"));

  t.Write("program/proof/Beta.exp", "");
  t.Write("program/proof/alpha.EXP", "");
  t.Write("program/proof/notes.txt", "");
  // The ".exp" extension is matched in any case, other files are skipped, and the names come back
  // sorted without regard to case.
  EXPECT_EQ(ListPreprocessRoutines(t.folders.programFolder), (std::vector<std::string>{"alpha", "Beta"}));
}

TEST(Preprocess, ProgramRoutineWithBothParameterForms) {
  struct Case {
    const char* folder;
    const char* parameters;
  } cases[] = {{"$TEMP", "$IN $OUT"}, {"", "$TEMP$IN $TEMP$OUT"}};
  for (const auto& c : cases) {
    RoutineFixture f;
    ASSERT_TRUE(f.Load("upper", LEXI_UPPER_ROUTINE, c.folder, c.parameters)) << c.parameters;
    EXPECT_TRUE(f.pre.PreprocessInfo.IsProgram);
    // Each line of the output gets CRLF; the text goes out as it is.
    EXPECT_EQ(f.Apply("Hello world\nsecond line"), "HELLO WORLD\r\nSECOND LINE\r\n") << c.parameters;
    // Empty text gives empty output.
    EXPECT_EQ(f.Apply(""), "") << c.parameters;
    EXPECT_FALSE(f.ExchangeFilesLeft());
    EXPECT_TRUE(f.ui.shown.empty());
  }
}

TEST(Preprocess, ProgramSeesThePrivateTempFolder) {
  RoutineFixture f;
  ASSERT_TRUE(f.Load("env", LEXI_UPPER_ROUTINE, "$TEMP", "--env $OUT"));
  std::string temp = f.t.folders.tempFolder.string();
  std::string cwd = fs::canonical(f.t.folders.tempFolder).string();
  // The expected output is the temp folder path on two lines, then its canonical form on a third.
  EXPECT_EQ(f.Apply("x"), temp + "\r\n" + temp + "\r\n" + cwd + "\r\n");
}

TEST(Preprocess, StaleOutputIsNeverTakenForNewOutput) {
  RoutineFixture f;
  // The program ends without writing "LEXITUNE.OUT": the text stays.
  ASSERT_TRUE(f.Load("quiet", LEXI_UPPER_ROUTINE, "$TEMP", "--args /dev/null"));
  // Stale outputs in both cases are written before the run; since the program writes none, the
  // text must come back unchanged.
  f.t.Write("temp/LEXITUNE.OUT", "stale output of an earlier run");
  f.t.Write("temp/lexitune.out", "stale output of an earlier run");
  EXPECT_EQ(f.Apply("keep me"), "keep me");
  EXPECT_FALSE(f.ExchangeFilesLeft());
}

TEST(Preprocess, MissingProgramOrLibrary) {
  RoutineFixture f;
  // A program that does not exist makes loading fail and shows its path in the error.
  EXPECT_FALSE(f.Load("gone", "routines/missing-program", "", "$IN $OUT"));
  EXPECT_FALSE(f.pre.PreprocessInfo.Active);
  EXPECT_TRUE(f.ui.Saw("error: Preprocessing program "));
  EXPECT_TRUE(f.ui.Saw("routines/missing-program not found!"));

  RoutineFixture none;  // no routine file at all
  AnalysisOptions options;
  options.PreprocessingActive = true;
  options.PreprocessingList = "absent";
  EXPECT_FALSE(none.pre.LoadPreprocessInfo(options));
  // With no routine file there is no program name, hence the two spaces in the message.
  EXPECT_TRUE(none.ui.Saw("Preprocessing program  not found!"));

  RoutineFixture off;
  options.PreprocessingActive = false;
  // With preprocessing off, loading succeeds and the text passes through unchanged.
  EXPECT_TRUE(off.pre.LoadPreprocessInfo(options));
  EXPECT_EQ(off.Apply("same"), "same");
}

TEST(Preprocess, ProgramThatCannotStartSwitchesPreprocessingOff) {
  RoutineFixture f;
  f.t.Write("program/notes.txt", "not a program");
  // Loading only checks that the file exists; the failure to start appears at the first Apply.
  ASSERT_TRUE(f.Load("bad", "notes.txt", "", "$TEMP$IN $TEMP$OUT"));
  EXPECT_EQ(f.pre.PreprocessInfo.Program, (f.t.folders.programFolder / "notes.txt").string());
  EXPECT_EQ(f.Apply("text"), "text");
  EXPECT_TRUE(f.ui.Saw("notes.txt could not be started"));
  EXPECT_FALSE(f.pre.PreprocessInfo.Active);
  EXPECT_TRUE(f.pre.UncheckPreprocessing);
  // Once switched off, later calls pass the text through and show no further message.
  EXPECT_EQ(f.Apply("more"), "more");
  EXPECT_EQ(f.ui.shown.size(), 1u);
}

TEST(Preprocess, StopEndsAProgramThatNeverEnds) {
  RoutineFixture f;
  ASSERT_TRUE(f.Load("hang", LEXI_UPPER_ROUTINE, "$TEMP", "--hang $IN $OUT"));
  // The scripted ui requests a stop after five process-events calls; the text stays unchanged and
  // the exchange files are removed.
  f.ui.stopAfterCalls = 5;
  EXPECT_EQ(f.Apply("text"), "text");
  EXPECT_TRUE(f.ui.StopRequested());
  EXPECT_GE(f.ui.processEventsCalls, 5);
  EXPECT_FALSE(f.ExchangeFilesLeft());
}

TEST(Preprocess, LibraryRoutine) {
  // Buffer factor, output without a zero byte taken whole, empty text.
  struct Case {
    const char* function;
    const char* buffer;
    std::string in;
    std::string out;
  } cases[] = {
      {"QVUpper", "", "Hello, world", "HELLO, WORLD"},
      {"QVUpper", "", "", ""},
      {"QVUpper", "0.5", "abcdef", "ABC"},
      {"QVDouble", "2", "abc", "aabbcc"},
      {"QVDouble", "1", "abc", "aab"},
      {"QVDouble", "1000", "ab", "aabb"},
      {"QVDouble", "-3", "ab", ""},
  };
  // Worked cases: buffer 0.5 on "abcdef" keeps three characters, "ABC"; QVDouble with buffer 1 on
  // "abc" keeps three, "aab"; a buffer of 1000 gives "aabb"; and -3 gives empty text.
  for (const auto& c : cases) {
    RoutineFixture f;
    ASSERT_TRUE(f.Load("lib", LEXI_QV_ROUTINES, c.function, "", c.buffer));
    EXPECT_FALSE(f.pre.PreprocessInfo.IsProgram);
    EXPECT_EQ(f.Apply(c.in), c.out) << c.function << " " << c.buffer << " " << c.in;
    // A second call on the same Preprocessor gives the same result.
    EXPECT_EQ(f.Apply(c.in), c.out) << "second call";
    EXPECT_TRUE(f.ui.shown.empty());
  }
}

TEST(Preprocess, LibraryFailuresSwitchPreprocessingOff) {
  RoutineFixture f;
  ASSERT_TRUE(f.Load("lib", LEXI_QV_ROUTINES, "QVMissing", ""));
  EXPECT_EQ(f.Apply("text"), "text");
  // A function missing from the library is reported at the first Apply, not at load.
  EXPECT_TRUE(f.ui.Saw("error: QVMissing DLL Function not found!"));
  EXPECT_FALSE(f.pre.PreprocessInfo.Active);
  EXPECT_TRUE(f.pre.UncheckPreprocessing);

  RoutineFixture g;
  // A file that is not a library is reported by its full path.
  auto fake = g.t.Write("program/fake.so", "not a library");
  ASSERT_TRUE(g.Load("lib", "fake.so", "QVUpper", ""));
  EXPECT_EQ(g.Apply("text"), "text");
  EXPECT_TRUE(g.ui.Saw("error: " + fake.string() + " library not found!"));
  EXPECT_TRUE(g.pre.UncheckPreprocessing);
}

}  // namespace lexi
