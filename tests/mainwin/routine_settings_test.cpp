// External routine files without the windows: the stored program path, the
// buffer factor, the OK rule, the library's routine functions and the main
// window's new, edit and delete commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>

#include "engine/Preprocess.h"
#include "mainwin/RoutineSettings.h"
#include "platform/TextFile.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace routine_settings_test {

namespace fs = std::filesystem;

// Saving into an existing file replaces only the keys of [ROUTINE]. The leading comment line and
// the [OTHER] section stay byte for byte, and the old Program value is overwritten. The missing
// keys follow in the order Program, Folder/Function, Parameters, Buffer, each with a CRLF end. The
// tool lies under the program folder, so it is stored as tools/conv, and loading turns it back
// into the full path.
TEST(RoutineSettings, ProgramInTheProgramFolderIsStoredRelative) {
  test::TestFolders dirs;
  const fs::path program = dirs.folders.programFolder;
  const fs::path tool = dirs.Write("program/tools/conv", "#!/bin/sh\n");
  const fs::path file = dirs.Write("program/Proof/conv.exp", "; kept\r\n[ROUTINE]\r\nProgram=old\r\n[OTHER]\r\nKey=1\r\n");

  // The fields come in this order: Program, FolderOrFunction, Parameters, Buffer, which is how the
  // loaded checks below read them.
  PreprocessingRoutine r{tool.string(), "$TEMP", "$IN $OUT", 2.5};
  SavePreprocessingRoutine(file, r, program);
  EXPECT_EQ(test::ReadBytes(file),
            "; kept\r\n[ROUTINE]\r\nProgram=tools/conv\r\nFolder/Function=$TEMP\r\nParameters=$IN $OUT\r\nBuffer=2.5\r\n"
            "[OTHER]\r\nKey=1\r\n");

  const PreprocessingRoutine loaded = LoadPreprocessingRoutine(file, program);
  EXPECT_EQ(loaded.Program, tool.string());
  EXPECT_EQ(loaded.FolderOrFunction, "$TEMP");
  EXPECT_EQ(loaded.Parameters, "$IN $OUT");
  EXPECT_EQ(loaded.Buffer, 2.5);
}

// The folder must be a whole leading path. /opt/lexitune-tools shares only a string prefix, and
// the folder itself is no program inside it. A path climbing out with .. is not normalized into
// it, and a relative name is kept as given. Any path that is not inside is stored unchanged.
TEST(RoutineSettings, LyingInTheProgramFolderComparesWholeComponents) {
  struct Case {
    const char* program;
    bool inside;
    const char* stored;
  };
  const fs::path folder = "/opt/lexitune";
  for (const Case& c : std::vector<Case>{
           {"/opt/lexitune/conv", true, "conv"},
           {"/opt/lexitune/bin/conv", true, "bin/conv"},
           {"/opt/lexitune-tools/conv", false, "/opt/lexitune-tools/conv"},
           {"/opt/lexitune", false, "/opt/lexitune"},
           {"/opt/lexitune/../other/conv", false, "/opt/lexitune/../other/conv"},
           {"/opt/lex", false, "/opt/lex"},
           {"conv", false, "conv"},
       }) {
    EXPECT_EQ(LiesInFolder(c.program, folder), c.inside) << c.program;
    EXPECT_EQ(StoredProgramPath(c.program, folder), c.stored) << c.program;
    // A trailing slash on the folder must not change the stored path.
    EXPECT_EQ(StoredProgramPath(c.program, "/opt/lexitune/"), c.stored) << c.program << " (folder with a slash)";
  }
}

TEST(RoutineSettings, BufferIsWrittenWithAPointInEveryLocale) {
  test::TestFolders dirs;
  const fs::path file = dirs.folders.programFolder / "r.exp";
  // The name is copied into a string because the pointer that setlocale returns may be overwritten
  // by the later setlocale calls.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  const char* comma = nullptr;
  // The first locale the system accepts stays set. C is the last resort, so comma names the locale
  // applied whenever one was.
  for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE", "C"})
    if (std::setlocale(LC_ALL, name)) {
      comma = name;
      break;
    }
  SavePreprocessingRoutine(file, {"/bin/x.so", "QVUpper", "", 1.5}, dirs.folders.programFolder);
  // The previous locale is restored before checking, so a failed expectation does not leave later
  // tests in the changed locale.
  std::setlocale(LC_ALL, previous.c_str());
  EXPECT_NE(test::ReadBytes(file).find("Buffer=1.5\r\n"), std::string::npos) << "locale " << comma;
}

TEST(RoutineSettings, StoredBufferAsShown) {
  struct Case {
    const char* stored;
    double shown;
  };
  // A comma is read as a decimal point and surrounding spaces are ignored. Text, empty, zero and
  // negative values fall back to 1, and 9 is held to 5.
  for (const Case& c : std::vector<Case>{{"1", 1}, {"3", 3}, {"2.5", 2.5}, {"2,5", 2.5}, {"abc", 1}, {"", 1},
                                         {"0", 1}, {"-4", 1}, {"9", 5}, {" 4 ", 4}})
    EXPECT_EQ(BufferFactorOf(c.stored), c.shown) << c.stored;

  test::TestFolders dirs;
  // This file has no Buffer key at all.
  const fs::path file = dirs.Write("program/Proof/r.exp", "[ROUTINE]\r\nProgram=/bin/true\r\n");
  EXPECT_EQ(LoadPreprocessingRoutine(file, dirs.folders.programFolder).Buffer, 1);  // the default
}

TEST(RoutineSettings, OkState) {
  struct Case {
    bool exists, dll, function, parameters, ok;
  };
  // A library has to exist and have its function chosen. A program needs parameters but does not
  // have to exist, because a missing program is refused later by RoutineOkRefusal with a message.
  for (const Case& c : std::vector<Case>{
           {true, true, true, false, true},     // a library with its function
           {true, true, false, true, false},    // no function chosen
           {false, true, true, false, false},   // the library is missing
           {true, false, false, true, true},    // a program with parameters
           {false, false, false, true, true},   // OK refuses a missing program with a message
           {true, false, true, false, false},   // a program without parameters
       })
    EXPECT_EQ(RoutineOkEnabled(c.exists, c.dll, c.function, c.parameters), c.ok)
        << c.exists << c.dll << c.function << c.parameters;

  test::TestFolders dirs;
  dirs.Write("program/conv", "x");
  EXPECT_EQ(RoutineOkRefusal("", dirs.folders.programFolder), "Program name cannot be left blank!");
  EXPECT_EQ(RoutineOkRefusal("/no/such/program", dirs.folders.programFolder), "Program not found!");
  // A relative name is looked up in the program folder, where conv was written just above.
  EXPECT_EQ(RoutineOkRefusal("conv", dirs.folders.programFolder), std::nullopt);
}

TEST(RoutineSettings, LibraryIsTheEnginesOwnTest) {
  struct Case {
    const char* program;
    bool dll;
  };
  // Only a final .so counts, in any letter case. A version suffix, .dll, or .so in a folder name
  // does not count.
  for (const Case& c : std::vector<Case>{{"/opt/r/libconv.so", true}, {"/opt/r/LIBCONV.SO", true}, {"conv.So", true},
                                         {"/opt/r/libconv.so.1", false}, {"/opt/r/conv.dll", false},
                                         {"/opt/r/conv", false}, {"", false}, {".so/conv", false}})
    EXPECT_EQ(RoutineIsDll(c.program), c.dll) << c.program;
}

TEST(RoutineSettings, OnlyQvExportsAreRoutines) {
  // Exactly the two QV-named exports of the test library are expected.
  std::vector<std::string> names = CompatibleFunctions(LEXI_QV_ROUTINES);
  std::sort(names.begin(), names.end());  // the symbol table's order is not the point
  EXPECT_EQ(names, (std::vector<std::string>{"QVDouble", "QVUpper"}));
  EXPECT_TRUE(CompatibleFunctions(test::Fixture("lemma_review/english.lex")).empty());  // not a library
}

// The settings dialog stood in by a routine that the tests fill.
struct FakeDialog {
  // Every field starts with an old value, so the tests can tell whether EmptyFields cleared it;
  // Buffer is not one of the fields it clears.
  PreprocessingRoutine fields{"/old/program", "/old/folder", "old parameters", 3};
  PreprocessingRoutine onOk;
  std::vector<std::string> calls;
  bool answerOk = true;
  fs::path programFolder;

  // Each hook records its call in calls. Execute records the program and parameters being shown,
  // and it replaces fields with onOk only on OK. Save then writes those fields with the real
  // saver.
  RoutineDialogHooks Hooks() {
    RoutineDialogHooks h;
    h.EmptyFields = [this] {
      calls.push_back("empty");
      fields.Program = fields.FolderOrFunction = fields.Parameters = "";
    };
    h.Load = [this](const fs::path& f) {
      calls.push_back("load");
      fields = LoadPreprocessingRoutine(f, programFolder);
    };
    h.Execute = [this] {
      calls.push_back("show " + fields.Program + "|" + fields.Parameters);
      if (answerOk) fields = onOk;
      return answerOk;
    };
    h.Save = [this](const fs::path& f) {
      calls.push_back("save");
      SavePreprocessingRoutine(f, fields, programFolder);
    };
    return h;
  }
};

struct Commands {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  FakeDialog dialog;
  std::unique_ptr<RoutineCommands> commands;
  fs::path proof;

  // Proof is created before RoutineCommands is built. The dialog shares the program folder, so its
  // load and save resolve relative paths the same way as the commands.
  Commands() {
    proof = dirs.folders.programFolder / "Proof";
    fs::create_directories(proof);
    dialog.programFolder = dirs.folders.programFolder;
    dialog.onOk = {"/usr/bin/tr", "", "a-z A-Z", 1};
    commands = std::make_unique<RoutineCommands>(dirs.folders.programFolder, ui, dialog.Hooks());
  }
};

TEST(RoutineCommands, NewRoutine) {
  struct Case {
    const char* what;
    std::vector<test::ScriptedUiServices::Answer> answers;
    std::optional<std::string> created;
    std::vector<std::string> calls;
    std::string message;
  };
  using A = test::ScriptedUiServices::Answer;
  // Each case queues the answer to the name prompt and, for an existing name, the answer to the
  // overwrite question. Cancel, a blank name, and names with a slash, a backslash or .. touch no
  // hook. An existing name answered Yes is matched regardless of letter case and reported with the
  // file's own spelling, Old.
  const std::vector<Case> cases = {
      {"a new name", {A(std::string("Upper"))}, "Upper", {"empty", "show |", "save"}, ""},
      {"cancelled", {A(std::nullopt)}, std::nullopt, {}, ""},
      {"blank", {A(std::string("   "))}, std::nullopt, {}, "error: Name required!"},
      {"with a slash", {A(std::string("../x"))}, std::nullopt, {}, "error: A routine name cannot hold"},
      {"with a backslash", {A(std::string("a\\b"))}, std::nullopt, {}, "error: A routine name cannot hold"},
      {"dot dot", {A(std::string(".."))}, std::nullopt, {}, "error: A routine name cannot hold"},
      {"existing, No", {A(std::string("Old")), A(false)}, std::nullopt, {}, "ask: This external routine already exists."},
      {"existing, Yes", {A(std::string("old")), A(true)}, "Old", {"empty", "show |", "save"},
       "ask: This external routine already exists. Do you want to overwrite it?"},
  };
  for (const Case& c : cases) {
    Commands t;
    // Old.exp is written fresh for each case, since each Commands has its own folders.
    const fs::path old = t.dirs.Write("program/Proof/Old.exp", "[ROUTINE]\r\nProgram=/bin/cat\r\n; note\r\n");
    const std::string oldBytes = test::ReadBytes(old);
    for (const auto& a : c.answers) t.ui.Queue(a);
    EXPECT_EQ(t.commands->NewPreprocessing(), c.created) << c.what;
    EXPECT_EQ(t.dialog.calls, c.calls) << c.what;
    // Every queued answer was asked for, so the refused names stop before any further question.
    EXPECT_TRUE(t.ui.AllAnswersUsed()) << c.what;
    if (!c.message.empty()) {
      EXPECT_TRUE(t.ui.Saw(c.message)) << c.what;
    }
    if (c.created == "Old") {
      // Overwriting replaces Program in place, keeps the unknown ; note line, and appends the keys
      // the file lacked after it.
      EXPECT_EQ(test::ReadBytes(old),
                "[ROUTINE]\r\nProgram=/usr/bin/tr\r\n; note\r\nFolder/Function=\r\nParameters=a-z A-Z\r\nBuffer=1\r\n");
    } else {
      EXPECT_EQ(test::ReadBytes(old), oldBytes) << c.what;
    }
    if (c.created == "Upper") {
      EXPECT_TRUE(fs::exists(t.proof / "Upper.exp"));
    }
    // Nothing was written outside "Proof".
    EXPECT_FALSE(fs::exists(t.dirs.folders.programFolder / "x.exp")) << c.what;
  }
}

TEST(RoutineCommands, EditLoadsShowsAndSavesBack) {
  Commands t;
  const fs::path file = t.dirs.Write("program/Proof/Conv.exp", "[ROUTINE]\r\nProgram=/bin/cat\r\nParameters=-u\r\n");
  t.dialog.answerOk = false;
  // Cancel in the dialog: the file is loaded and shown but not saved, and the command returns
  // false.
  EXPECT_FALSE(t.commands->EditPreprocessing("Conv"));
  EXPECT_EQ(t.dialog.calls, (std::vector<std::string>{"load", "show /bin/cat|-u"}));
  t.dialog.answerOk = true;
  EXPECT_TRUE(t.commands->EditPreprocessing("CONV"));  // found regardless of letter case
  EXPECT_NE(test::ReadBytes(file).find("Program=/usr/bin/tr\r\n"), std::string::npos);

  // A routine file that cannot be read is not shown, so nothing is saved over it.
  fs::create_directories(t.proof / "Broken.exp");
  t.dialog.calls.clear();
  // A directory named Broken.exp fails to load. The reader's error is shown, and the dialog is
  // neither shown nor saved.
  EXPECT_FALSE(t.commands->EditPreprocessing("Broken"));
  EXPECT_TRUE(t.dialog.calls == std::vector<std::string>{"load"});
  EXPECT_TRUE(t.ui.Saw("error: ")) << "the reader's message";
  EXPECT_TRUE(fs::is_directory(t.proof / "Broken.exp"));
}

TEST(RoutineCommands, DeletingTheLastRoutineSwitchesPreprocessingOff) {
  Commands t;
  t.dirs.Write("program/Proof/b.exp", "[ROUTINE]\r\n");
  t.dirs.Write("program/Proof/A.exp", "[ROUTINE]\r\n");

  // Names are listed without .exp, A before b, and the second argument selects b, which is at
  // index 1.
  RoutineListState list = RefillRoutineList(t.dirs.folders.programFolder, "b");
  EXPECT_EQ(list.Items, (std::vector<std::string>{"A", "b"}));
  EXPECT_EQ(list.Selected, 1);
  EXPECT_TRUE(list.PreprocessingEnabled && list.EditEnabled && list.DeleteEnabled);

  // Answering No to the confirmation makes the command return false, and the file stays.
  t.ui.Queue(false);
  EXPECT_FALSE(t.commands->DeletePreprocessing("b"));
  EXPECT_TRUE(fs::exists(t.proof / "b.exp"));

  AnalysisOptions options;
  options.PreprocessingActive = true;
  options.PreprocessingList = "b";
  // Both routines are deleted with Yes. After each deletion the list is refilled and applied to
  // the options.
  for (const char* name : {"b", "A"}) {
    t.ui.Queue(true);
    EXPECT_TRUE(t.commands->DeletePreprocessing(name));
    list = RefillRoutineList(t.dirs.folders.programFolder, "");
    ApplyRoutineList(list, options);
  }
  EXPECT_TRUE(t.ui.Saw("ask: Are you sure you want to delete this routine?"));
  EXPECT_TRUE(list.Items.empty());
  // An empty list selects nothing (-1) and disables every control. It also switches preprocessing
  // off and clears its routine name.
  EXPECT_EQ(list.Selected, -1);
  EXPECT_FALSE(list.PreprocessingEnabled || list.EditEnabled || list.DeleteEnabled);
  EXPECT_FALSE(options.PreprocessingActive);
  EXPECT_EQ(options.PreprocessingList, "");
}

}  // namespace routine_settings_test
}  // namespace lexi
