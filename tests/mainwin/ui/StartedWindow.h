#pragma once
// The main window started on a data file as the host starts it, shown at
// the given size with the word count of the program; the start's messages
// are left to the caller.
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/DataModule.h"
#include "mainwin/ui/MainWindow.h"
#include "tests/support/ScriptedUiServices.h"

namespace lexi::test {

inline std::unique_ptr<TForm1> StartWindow(std::vector<std::string> args, const RunFolders& folders,
                                           ScriptedUiServices& ui, TDM& dm, int width = 900, int height = 640) {
  auto form = std::make_unique<TForm1>(std::move(args), folders, ui, dm);
  form->SetWordCounter([](MainSession& s) { return s.CountWords(); });
  form->resize(width, height);
  form->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->Start();
  EXPECT_FALSE(form->Finished()) << (ui.shown.empty() ? "" : ui.shown[0]);
  ui.shown.clear();
  return form;
}

}  // namespace lexi::test
