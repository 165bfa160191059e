// The main window's pages offscreen: options as loaded, the recount flag of
// every option control, the page changes around the word count, and
// pictures of every page on the bundled sample data.
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <sstream>

#include "engine/UiHelpers.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/OptionsBinder.h"
#include "platform/Cp1252.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace main_pages_test {

namespace fs = std::filesystem;

// A data file of four cases (the third deleted) and its options file.
struct Launch {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  fs::path data;
  fs::path options;

  explicit Launch(const std::string& optionsText = "") {
    data = dirs.root() / "data/DOCS.DBF";
    fs::create_directories(data.parent_path());
    auto t = DbfTable::Create(data, {{"TEXT", 'C', 40, 0}, {"WEIGHT", 'N', 3, 0}, {"NOTE", 'C', 10, 0}});
    for (const char* text : {"the cat sat", "the dog ran", "zzz", "a cat ran"}) {
      t->Append();
      t->SetString(0, text);
      t->SetNumber(1, 1);
      t->Post();
    }
    t->Go(3);
    t->Delete();
    t->Close();
    // "@/" in the options stands for the test's folder.
    std::string text = optionsText;
    for (size_t at = text.find("@/"); at != std::string::npos; at = text.find("@/"))
      text.replace(at, 2, dirs.root().string() + "/");
    options = dirs.Write("data/DOCS.OPT", text);
    dirs.Write("data/TOPICS.CAT", "ANIMALS\r\n\tPETS\r\n\t\tCAT (1)\r\n\t\tDOG (1)\r\n");
  }

  std::string Path(const char* relative) const { return (dirs.root() / relative).string(); }
};

// Starts the window as main() does, with the real word count.
std::unique_ptr<TForm1> Start(Launch& l, std::vector<std::string> args) {
  auto form = std::make_unique<TForm1>(std::move(args), l.dirs.folders, l.ui, l.dm);
  form->SetWordCounter([](MainSession& s) { return s.CountWords(); });
  form->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
  form->Start();
  EXPECT_FALSE(form->Finished()) << (l.ui.shown.empty() ? "" : l.ui.shown[0]);
  return form;
}

bool Shown(const QWidget* w) { return !w->isHidden(); }

bool Red(const QLineEdit* edit) { return edit->palette().color(QPalette::Text) == QColor(Qt::red); }

TEST(MainPages, OptionsAsLoadedWithAMissingExclusionList) {
  Launch l("[Lexitune]\r\nExclusion List=@/data/MISSING.EXC\r\nExclusion=1\r\n"
           "Category List=@/data/TOPICS.CAT\r\nCategorize=1\r\nLevel=2\r\nLevelType=0\r\nFull path=1\r\nRemove words=1\r\n"
           "InBracket=1\r\nIgnore Brackets=1\r\nMonitor substitution=1\r\n");
  auto form = Start(l, {l.data.string(), "TEXT"});
  DictionariesPage& d = *form->DictPage;
  OptionsPage& o = *form->OptPage;

  EXPECT_EQ(d.ExclusionL->text().toStdString(), l.Path("data/MISSING.EXC"));
  EXPECT_TRUE(Red(d.ExclusionL));
  EXPECT_FALSE(d.ExclusionActive->isChecked());
  EXPECT_FALSE(form->Session().Options.ExclusionActive);  // what Close saves
  EXPECT_TRUE(d.SubstitutionActive->isChecked());
  EXPECT_FALSE(Red(d.ChangeL));
  EXPECT_TRUE(Shown(d.LevelLabel) && Shown(d.AsShown) && Shown(d.IncludeLevel));
  EXPECT_EQ(d.IncludeLevel->value(), 2);
  EXPECT_TRUE(Shown(d.Collapse) && d.Collapse->isChecked());
  EXPECT_TRUE(Shown(d.CatOnly));
  EXPECT_TRUE(Shown(d.EditStemming));
  EXPECT_FALSE(d.EditStemming->isEnabled());
  EXPECT_EQ(o.ForceInclude->checkState(), Qt::Unchecked);
  EXPECT_FALSE(o.LeaveZero->isEnabled());
  EXPECT_FALSE(o.InBracket->isChecked());
  EXPECT_TRUE(o.IgnoreBracket->isChecked());
  EXPECT_FALSE(form->FeaturePage->RemoveEndWithStop->isEnabled());
  EXPECT_TRUE(form->FeaturePage->RemoveInCat->isEnabled());

  // "As shown" hides the level and "Categories only"; the full path stays.
  d.AsShown->setCurrentIndex(1);
  EXPECT_FALSE(Shown(d.IncludeLevel));
  EXPECT_FALSE(Shown(d.CatOnly));
  EXPECT_TRUE(Shown(d.Collapse));

  // Applying options in one go marks no recount.
  RunState& state = form->Session().State;
  state.RecountNeeded = false;
  form->Recount->setEnabled(false);
  form->Binder().OptionsSet();
  form->Binder().ApplyCountChanges({.UncheckSubstitutionActive = true});
  EXPECT_FALSE(state.RecountNeeded);
  EXPECT_FALSE(form->Recount->isEnabled());
  EXPECT_FALSE(d.SubstitutionActive->isChecked());
  EXPECT_EQ(o.ForceInclude->checkState(), Qt::PartiallyChecked);
  EXPECT_FALSE(Shown(d.LevelLabel) || Shown(d.AsShown) || Shown(d.Collapse));
}

TEST(MainPages, AMissingDictionaryUnticksCategorization) {
  Launch l("[Lexitune]\r\nCategory List=@/data/NONE.CAT\r\nCategorize=1\r\nLevel=2\r\n");
  auto form = Start(l, {l.data.string(), "TEXT"});
  EXPECT_FALSE(form->DictPage->SubstitutionActive->isChecked());
  EXPECT_EQ(form->OptPage->ForceInclude->checkState(), Qt::PartiallyChecked);
  EXPECT_FALSE(Shown(form->DictPage->AsShown));
  EXPECT_FALSE(Shown(form->DictPage->IncludeLevel));
  EXPECT_FALSE(Shown(form->DictPage->Collapse));
  EXPECT_FALSE(form->FeaturePage->RemoveInCat->isEnabled());
}

// Changes each control as a user would.
void ChangeControl(TForm1& form, const OptionControlInfo& info) {
  QWidget* w = form.findChild<QWidget*>(QString::fromUtf8(info.Name.data(), static_cast<int>(info.Name.size())));
  // "Leave categories equal to zero" can be changed only while "Remove
  // items with:" is unchecked.
  if (info.Control == OptionControl::LeaveZero && form.OptPage->ForceExclude->isChecked()) {
    form.OptPage->ForceExclude->click();
    form.Session().State.RecountNeeded = false;
    form.Recount->setEnabled(false);
  }
  if (w) {
    EXPECT_TRUE(w->isEnabled());
  }
  if (info.Control == OptionControl::ValidChar2) {
    QTest::keyClick(w, Qt::Key_A);
  } else if (auto* radio = qobject_cast<QRadioButton*>(w)) {
    // The other button of the pair first, so that this one is unchecked.
    if (radio->isChecked())
      for (QRadioButton* other : radio->parentWidget()->findChildren<QRadioButton*>())
        if (other != radio && other->group() == radio->group()) other->setChecked(true);
    form.Session().State.RecountNeeded = false;
    form.Recount->setEnabled(false);
    radio->click();
  } else if (auto* box = qobject_cast<QCheckBox*>(w)) {
    box->click();
  } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
    if (spin->value() == spin->maximum()) spin->stepDown(); else spin->stepUp();
  } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    combo->setCurrentIndex(combo->currentIndex() == 1 ? 0 : 1);
  } else if (auto* list = qobject_cast<QListWidget*>(w)) {
    list->item(0)->setCheckState(list->item(0)->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
  } else {
    form.Binder().ControlChanged(info.Control);  // paths and the tree
  }
}

TEST(MainPages, RecountFlagAndButtonOfEveryOptionControl) {
  Launch l("[Lexitune]\r\nCategory List=@/data/TOPICS.CAT\r\nLevel=2\r\n");
  l.dirs.Write("data/WORDS.EXC", "THE\r\n");
  // "Preprocessing:" is enabled only while there are routines.
  for (const char* name : {"upper", "lower"}) l.dirs.Write(std::string("program/Proof/") + name + ".exp", "[ROUTINE]\r\n");
  auto form = Start(l, {l.data.string(), "TEXT"});
  form->Binder().SetStemmingItems({"english", "french"});
  form->Binder().SetPreprocessingItems({"upper", "lower"});
  form->Binder().SetSpellingDictionaries({"en_US", "fr_FR"});
  RunState& state = form->Session().State;
  EXPECT_TRUE(state.RecountNeeded);  // set at the first activation
  int lemmaMonitorCleared = 0;
  form->Binder().LemmaListChanged = [&] { ++lemmaMonitorCleared; };

  for (const OptionControlInfo& info : OptionControls()) {
    SCOPED_TRACE(std::string(info.Name));
    state.RecountNeeded = false;
    form->Recount->setEnabled(false);
    ChangeControl(*form, info);
    EXPECT_EQ(state.RecountNeeded, info.SetsRecount);
    EXPECT_EQ(form->Recount->isEnabled(), info.SetsRecount);
  }
  EXPECT_EQ(lemmaMonitorCleared, 1);
  // Typed letters A to Z are dropped; other characters go in upper case.
  EXPECT_EQ(form->OptPage->ValidChar2->text(), "_-'");
  QTest::keyClicks(form->OptPage->ValidChar2, "x#");
  QKeyEvent accented(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("\u00e9"));
  QApplication::sendEvent(form->OptPage->ValidChar2, &accented);
  EXPECT_EQ(form->OptPage->ValidChar2->text(), QString::fromUtf8("_-'#\u00c9"));
  EXPECT_EQ(form->Session().Options.ValidChar2, "_-'#\xC9");
  // A tree item opened or closed counts only for "As shown".
  form->DictPage->AsShown->setCurrentIndex(1);
  state.RecountNeeded = false;
  form->Binder().ControlChanged(OptionControl::TreeExpand);
  EXPECT_TRUE(state.RecountNeeded);
  // Percent decimals change the grid's format.
  form->OptPage->PctDecimals->setValue(3);
  EXPECT_EQ(state.PercentFormat, "%3.3f%%");
}

// A stand-in for the word count: every word of TEXT, one record at a time,
// letting events run after each record and stopping when asked.
struct FakeCount {
  int calls = 0;
  std::function<void(int record)> afterRecord;

  CountOptionChanges operator()(MainSession& s) {
    ++calls;
    RunState& st = s.State;
    st.SetStopRequested(false);
    st.WordFreqList.Clear();
    st.TotalWordsRead = 0;
    st.ValidCaseCount = 0;
    st.CountStartTime = st.Ui->SteadyNow();
    RecordCursor& cursor = s.DM.Table1Cursor();
    int record = 0;
    for (bool ok = cursor.First(); ok; ok = cursor.Next()) {
      ++record;
      std::istringstream words(cp1252::ToUpper(s.DM.FieldText("TEXT")));
      for (std::string w; words >> w;) {
        st.WordFreqList.AddCount(w, record, 1);
        st.TotalWordsRead += 1;
      }
      st.ValidCaseCount = record;
      if (afterRecord) afterRecord(record);
      st.Ui->ProcessEvents();
      if (st.StopRequested()) break;
    }
    st.CountEndTime = st.CountStartTime;
    // As the real count: a stopped count leaves the recount pending.
    if (!st.StopRequested()) st.RecountNeeded = false;
    FillWordGrid(st);
    return {};
  }
};

std::vector<std::string> GridRows(TForm1& form) {
  std::vector<std::string> rows;
  QAbstractItemModel* m = form.FreqPage->WordGrid->model();
  for (int r = 0; r < m->rowCount(); ++r) {
    std::string row;
    for (int c = 0; c < 2; ++c) row += (c ? "|" : "") + m->index(r, c).data().toString().toStdString();
    rows.push_back(row);
  }
  return rows;
}

TEST(MainPages, FrequenciesRunTheRealCountOnce) {
  Launch l("[Lexitune]\r\nCategory List=@/data/TOPICS.CAT\r\nCategorize=1\r\nLevel=1\r\n");
  auto form = Start(l, {l.data.string(), "TEXT"});
  form->FreqPage->Show->setCurrentIndex(0);  // "All"

  form->Notebook->setCurrentIndex(kFrequenciesPage);
  EXPECT_EQ(form->Flow().CountsRun(), 1);
  EXPECT_FALSE(form->Session().State.RecountNeeded);
  EXPECT_FALSE(form->Recount->isEnabled());
  EXPECT_TRUE(form->Notebook->isEnabled());
  // Cases 1, 2 and 4: CAT twice and DOG once are ANIMALS.
  EXPECT_EQ(GridRows(*form),
            (std::vector<std::string>{"A|  1", "ANIMALS|  3", "RAN|  2", "SAT|  1", "THE|  2"}));
  const std::string status = "Shown: 5  Unique: 5/9  Time: 0.0s  Valid cases: 3  Cases excluded: 0";
  EXPECT_EQ(l.ui.statusTexts.back(), status);

  // A second visit shows the saved status line and does not count.
  form->Notebook->setCurrentIndex(kDictionariesPage);
  l.ui.statusTexts.push_back("something else");
  form->Notebook->setCurrentIndex(kFrequenciesPage);
  EXPECT_EQ(form->Flow().CountsRun(), 1);
  EXPECT_EQ(l.ui.statusTexts.back(), status);
  EXPECT_EQ(GridRows(*form).size(), 5u);
}

TEST(MainPages, StopKeepsPartialCountsAndTheRecountPending) {
  Launch l;
  auto form = Start(l, {l.data.string(), "TEXT"});
  auto count = std::make_shared<FakeCount>();
  form->SetWordCounter([count](MainSession& s) { return (*count)(s); });
  form->FreqPage->Show->setCurrentIndex(0);  // "All"

  // Stop after the second record: what was counted stays in the grid.
  count->afterRecord = [&](int record) {
    EXPECT_FALSE(form->Notebook->isEnabled());
    if (record == 2) l.ui.SetStopRequested(true);
  };
  form->Notebook->setCurrentIndex(kFrequenciesPage);
  EXPECT_EQ(count->calls, 1);
  EXPECT_TRUE(form->Notebook->isEnabled());
  EXPECT_EQ(GridRows(*form), (std::vector<std::string>{"CAT|  1", "DOG|  1", "RAN|  1", "SAT|  1", "THE|  2"}));
  EXPECT_EQ(l.ui.statusTexts.back(), "Shown: 5  Unique: 5/6  Time: 0.0s  Valid cases: 2  Cases excluded: 0");

  // The stopped count leaves the recount pending: "Recount" counts again on
  // this page and does nothing on the Dictionaries page.
  ASSERT_TRUE(form->Recount->isEnabled());
  count->afterRecord = nullptr;
  form->Recount->click();
  EXPECT_EQ(count->calls, 2);
  EXPECT_EQ(GridRows(*form), (std::vector<std::string>{"A|  1", "CAT|  2", "DOG|  1", "RAN|  2", "SAT|  1",
                                                      "THE|  2"}));
  EXPECT_FALSE(form->Recount->isEnabled());
  form->OptPage->SampleOnly->click();
  form->Notebook->setCurrentIndex(kDictionariesPage);
  form->Recount->click();
  EXPECT_EQ(count->calls, 2);
}

TEST(MainPages, EndingsDuringACountWaitForIt) {
  Launch l("[Lexitune]\r\nMinFreq2=12\r\n");
  const std::string before = test::ReadBytes(l.options);
  auto form = Start(l, {l.data.string(), "TEXT"});
  auto count = std::make_shared<FakeCount>();
  form->SetWordCounter([count](MainSession& s) { return (*count)(s); });
  count->afterRecord = [&](int record) {
    if (record != 1) return;
    form->close();           // the close box
    form->BitBtn3->click();  // Cancel
    form->Recount->click();  // no second count
    EXPECT_FALSE(form->Finished());
  };
  form->Notebook->setCurrentIndex(kKwicPage);
  EXPECT_EQ(count->calls, 1);
  EXPECT_EQ(form->Session().State.ValidCaseCount, 1);  // stopped after the first case
  EXPECT_FALSE(form->Finished());
  QCoreApplication::processEvents();
  EXPECT_TRUE(form->Finished());
  EXPECT_EQ(test::ReadBytes(l.options), before);  // Cancel saved nothing
}

TEST(MainPages, CrosstabDisabledSendsBackToTheFirstPage) {
  Launch l;
  auto form = Start(l, {l.data.string(), "TEXT"});
  form->OptPage->CrossInfo->click();
  EXPECT_FALSE(form->CrossPage->isEnabled());
  form->Notebook->setCurrentIndex(kCrosstabPage);
  EXPECT_EQ(l.ui.shown.back(), "error: Crosstabulation disabled");
  EXPECT_EQ(form->Notebook->currentIndex(), kDictionariesPage);

  // Stop sets the flag and goes.
  ShowStopButton(l.ui);
  form->StopButton->show();
  form->StopButton->click();
  EXPECT_TRUE(l.ui.StopRequested());
  EXPECT_FALSE(l.ui.stopButtonVisible);
}

TEST(MainPages, LayoutMnemonicsAndTabOrder) {
  Launch l;
  auto form = Start(l, {l.data.string(), "TEXT"});
  EXPECT_EQ(form->minimumSize(), QSize(710, 532));
  EXPECT_EQ(form->Notebook->tabBar()->height(), 25);
  form->resize(710, 532);
  EXPECT_EQ(form->OptPage->ForceExclude2->text(), "Remove items occurring in more than ");
  // Every caption with "&" has its mnemonic: a button by its shortcut, a
  // label through its buddy.
  for (QAbstractButton* b : form->findChildren<QAbstractButton*>()) {
    const QString text = b->text();
    if (text.contains('&') && !text.contains("&&")) {
      EXPECT_FALSE(b->shortcut().isEmpty()) << text.toStdString();
    }
  }
  for (QLabel* label : form->findChildren<QLabel*>()) {
    if (label->text().contains('&')) {
      EXPECT_NE(label->buddy(), nullptr) << label->text().toStdString();
    }
  }
  // Tab order on the Analysis page runs row by row, left to right.
  form->Notebook->setCurrentIndex(kOptionsPage);
  QCoreApplication::processEvents();
  QWidget* page = form->OptPage->AnalysisPage;
  std::vector<QWidget*> chain;
  for (QWidget* w = form->OptPage->ForceInclude; chain.size() < 40; w = w->nextInFocusChain()) {
    if (!page->isAncestorOf(w)) break;
    if (w->isVisible() && w->focusPolicy() & Qt::TabFocus) chain.push_back(w);
  }
  ASSERT_GT(chain.size(), 20u);
  for (size_t i = 1; i < chain.size(); ++i) {
    const QPoint a = chain[i - 1]->mapTo(page, QPoint(0, chain[i - 1]->height() / 2));
    const QPoint b = chain[i]->mapTo(page, QPoint(0, chain[i]->height() / 2));
    EXPECT_TRUE(b.y() > a.y() || (b.y() >= a.y() - 4 && b.x() > a.x()))
        << chain[i - 1]->objectName().toStdString() << " -> " << chain[i]->objectName().toStdString();
  }
}

TEST(MainPages, ScreenshotsOfEveryPageOnTheSampleData) {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  const fs::path program = LEXI_PROGRAM_DIR;
  for (const char* f : {"FORTUNES.DBF", "FORTUNES.FPT", "FORTUNES.OPT", "FORTUNES.STR", "FORTUNES.VLB"})
    if (fs::exists(program / "Samples" / f)) {
      fs::create_directories(dirs.root() / "data");
      fs::copy_file(program / "Samples" / f, dirs.root() / "data" / f);
    }
  RunFolders folders = dirs.folders;
  folders.programFolder = program;
  TForm1 form({(dirs.root() / "data/FORTUNES.DBF").string(), "TEXT", "/", "SOURCE"}, folders, ui, dm);
  form.SetWordCounter([](MainSession& s) { return s.CountWords(); });
  form.resize(900, 640);
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  form.Start();
  ASSERT_FALSE(form.Finished()) << (ui.shown.empty() ? "" : ui.shown[0]);
  const fs::path shots = program.parent_path() / "screenshots";
  fs::create_directories(shots);
  const char* names[] = {"0_dictionaries", "1_options", "2_frequencies", "3_crosstab", "4_kwic", "",
                         "6_feature_extraction", "7_info"};
  auto save = [&](const std::string& name) {
    QCoreApplication::processEvents();
    const fs::path file = shots / ("main_page_" + name + ".png");
    ASSERT_TRUE(form.grab().save(QString::fromStdString(file.string())));
    EXPECT_GT(fs::file_size(file), 1000u);
  };
  for (int page = 0; page < 8; ++page) {
    // The Crosstab page is pictured with a filled table by its own test.
    if (page == kTextRetrievalPage || page == kCrosstabPage) continue;
    form.Notebook->setCurrentIndex(page);
    // The scripted services record the status line; the picture shows it
    // where the window's own services would.
    if (!ui.statusTexts.empty()) form.Info->setText(QString::fromStdString(cp1252::ToUtf8(ui.statusTexts.back())));
    save(names[page]);
  }
  // One real count of the sample, by its dictionary, without a message.
  EXPECT_EQ(form.Flow().CountsRun(), 1);
  EXPECT_GT(form.Session().State.WordGrid.WordsShown(), 0);
  EXPECT_GT(form.Session().State.CategorizedCount, 0);
  EXPECT_TRUE(ui.shown.empty()) << ui.shown[0];
  form.Notebook->setCurrentIndex(kOptionsPage);
  form.OptPage->OvcNotebook1->setCurrentIndex(1);
  save("1_options_speller");
  form.OptPage->OvcNotebook1->setCurrentIndex(2);
  save("1_options_others");
  form.Notebook->setCurrentIndex(kFeatureExtractionPage);
  form.FeaturePage->Notebook2->setCurrentIndex(1);
  save("6_vocabulary_finder");
}

}  // namespace main_pages_test
}  // namespace lexi
