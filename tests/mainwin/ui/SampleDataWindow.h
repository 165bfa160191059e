#pragma once
// The main window on the shipped sample data (copied into the test's own
// folder), by its text variable TEXT and its variable SOURCE, started and
// shown at 1000 x 640, with the word count of the program; and the main
// window on a test's own data file.
#include <QTest>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/DataModule.h"
#include "mainwin/ui/MainWindow.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi::test {

template <class Ui = ScriptedUiServices>
struct SampleDataWindow {
  TestFolders dirs;
  Ui ui;
  TDM dm{ui};
  std::unique_ptr<TForm1> form;

  SampleDataWindow() {
    namespace fs = std::filesystem;
    const fs::path program = LEXI_PROGRAM_DIR;
    fs::create_directories(dirs.root() / "data");
    for (const char* f : {"FORTUNES.DBF", "FORTUNES.FPT", "FORTUNES.OPT", "FORTUNES.STR", "FORTUNES.VLB"})
      if (fs::exists(program / "Samples" / f)) fs::copy_file(program / "Samples" / f, dirs.root() / "data" / f);
    RunFolders folders = dirs.folders;
    folders.programFolder = program;
    form = std::make_unique<TForm1>(
        std::vector<std::string>{(dirs.root() / "data/FORTUNES.DBF").string(), "TEXT", "/", "SOURCE"}, folders, ui, dm);
    form->resize(1000, 640);
    form->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    form->Start();
    form->SetWordCounter([](MainSession& s) { return s.CountWords(); });
  }
};

// The main window on a test's own command line, with the word count of the
// program, shown at the given size (1000 x 640 unless asked) and started; the
// start must not end the run.
inline std::unique_ptr<TForm1> StartMainWindow(const std::vector<std::string>& args, const RunFolders& folders,
                                               ScriptedUiServices& ui, TDM& dm, int width = 1000,
                                               int height = 640) {
  auto form = std::make_unique<TForm1>(args, folders, ui, dm);
  form->SetWordCounter([](MainSession& s) { return s.CountWords(); });
  form->resize(width, height);
  form->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->Start();
  EXPECT_FALSE(form->Finished()) << (ui.shown.empty() ? "" : ui.shown[0]);
  return form;
}

}  // namespace lexi::test
