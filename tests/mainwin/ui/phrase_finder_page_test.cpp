// The phrase finder's page offscreen on the shipped sample data: "  &Go"
// fills the grid, the sort choices, the filters down to one empty row, the
// grid's menu under each lock, "To exclusion list", "Key-Word-In-Context"
// and a picture of the page.
#include <QApplication>
#include <QItemSelectionModel>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "analysis/ui/KwicDialog.h"
#include "engine/DictionaryFiles.h"
#include "engine/NumberFormat.h"
#include "engine/WordLists.h"
#include "mainwin/ui/ChangeToDialog.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/QtText.h"
#include "platform/Cp1252.h"
#include "platform/TextFile.h"
#include "tests/mainwin/ui/SampleDataWindow.h"
#include "tests/support/ModalWindow.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace phrase_finder_page_test {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

// The main window on the shipped sample data with an exclusion list of its
// own, on the phrase finder's page.
struct SampleWindow : test::SampleDataWindow<> {
  fs::path exclusion;

  SampleWindow() {
    EXPECT_FALSE(form->Finished()) << (ui.shown.empty() ? "" : ui.shown[0]);
    exclusion = dirs.Write("mine.EXC", "THE\r\nA\r\n");
    MainSession& s = form->Session();
    s.Options.ExclusionL = exclusion.string();
    s.Options.ExclusionActive = true;
    s.State.RecountNeeded = true;  // the exclusion list above is compiled by the run
    form->Notebook->setCurrentIndex(kFeatureExtractionPage);
  }

  FeatureExtractionPage& page() { return *form->FeaturePage; }
  QAbstractItemModel& grid() { return *page().PhraseGrid->model(); }
  std::string Cell(int row, int column) { return FromQString(grid().index(row, column).data().toString()); }
  std::string Status() { return FromQString(form->Info->text()); }
  void Go() {
    page().FindPhrasesBtn->click();
    QCoreApplication::processEvents();
  }
};

TEST(PhraseFinderPage, GoFillsTheGridAndEachSortOrdersIt) {
  SampleWindow w;
  FeatureExtractionPage& p = w.page();
  Texts headers;
  for (int c = 0; c < w.grid().columnCount(); ++c)
    headers.push_back(FromQString(w.grid().headerData(c, Qt::Horizontal).toString()));
  EXPECT_EQ(headers, (Texts{"", "FREQUENCY", "NB CASES", "% CASES", "LENGTH"}));
  EXPECT_EQ(w.grid().rowCount(), 1);
  EXPECT_FALSE(p.SavePhraseBtn->isEnabled());
  EXPECT_FALSE(p.ListBtn->isEnabled());

  w.Go();
  const int rows = w.grid().rowCount();
  ASSERT_GT(rows, 5);
  EXPECT_EQ(w.Status(), std::to_string(rows) + " phrases");
  // The phrase count is this page's: another page or the vocabulary finder
  // does not show it, the phrase finder shows it again.
  w.form->Notebook->setCurrentIndex(kOptionsPage);
  EXPECT_EQ(w.Status(), "");
  w.form->Notebook->setCurrentIndex(kFeatureExtractionPage);
  EXPECT_EQ(w.Status(), std::to_string(rows) + " phrases");
  p.Notebook2->setCurrentIndex(1);
  EXPECT_EQ(w.Status(), "");
  p.Notebook2->setCurrentIndex(0);
  EXPECT_EQ(w.Status(), std::to_string(rows) + " phrases");
  EXPECT_TRUE(p.PhraseTopPanel->isEnabled());
  // A wide window leaves the page's buttons at their own size.
  w.form->resize(1800, 900);
  QCoreApplication::processEvents();
  for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{p.FindPhrasesBtn, p.ListBtn, p.PGrid,
                                                                     p.SavePhraseBtn, p.PrintPhraseBtn}) {
    EXPECT_LE(b->width(), std::max(b->sizeHint().width(), b->minimumWidth()) + 2) << b->objectName().toStdString();
  }
  EXPECT_TRUE(w.form->Notebook->isEnabled());
  EXPECT_TRUE(p.SavePhraseBtn->isEnabled());
  EXPECT_TRUE(p.PrintPhraseBtn->isEnabled());
  EXPECT_TRUE(p.ListBtn->isEnabled());
  // Every record of the sample was read; the percentage is of them.
  const int64_t records = static_cast<int64_t>(w.form->Session().DM.Table1Cursor().Count());
  EXPECT_EQ(w.form->PhraseList.CasesRead, records);
  for (int r = 0; r < 3; ++r) {
    const std::string phrase = w.Cell(r, 0);
    EXPECT_NE(phrase.find(' '), std::string::npos) << phrase;
    EXPECT_GE(std::stoll(w.Cell(r, 1)), 2);
    const int64_t cases = std::stoll(w.Cell(r, 2));
    EXPECT_EQ(w.Cell(r, 3), FormatFixed(100.0 * cases / records, w.form->Session().Options.PctDecimals) + "%");
    EXPECT_EQ(std::stoi(w.Cell(r, 4)), 1 + std::count(phrase.begin(), phrase.end(), ' '));
  }

  // Each sort choice: column 0 ascending by the collation, the others
  // descending; row 1 selected.
  const int sortedColumn[] = {0, 1, 2, 4};
  for (int item = 3; item >= 0; --item) {
    p.SortPhraseBy->setCurrentIndex(item);
    w.form->SortPhraseByChange();
    const int c = sortedColumn[item];
    for (int r = 1; r < rows; ++r) {
      if (c == 0)
        ASSERT_LE(CompareUserLocale(w.Cell(r - 1, 0), w.Cell(r, 0)), 0) << r;
      else
        ASSERT_GE(std::stoll(w.Cell(r - 1, c)), std::stoll(w.Cell(r, c))) << item << " " << r;
    }
    const QModelIndexList selected = p.PhraseGrid->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected[0].row(), 0);
  }

  // "Print": the title entered, then the chosen page printed.
  const fs::path pdf = w.dirs.root() / "phrases.pdf";
  w.ui.Queue(std::string("My phrases"));
  PrintTarget target;
  target.pdfFile = pdf;
  target.fromPage = target.toPage = 1;
  w.ui.Queue(target);
  p.PrintPhraseBtn->click();
  EXPECT_EQ(w.form->PrintTitle, "My phrases");
  const std::string printed = test::RunCommand("pdftotext '" + pdf.string() + "' -");
  EXPECT_NE(printed.find("My phrases"), std::string::npos) << printed.substr(0, 200);
  EXPECT_NE(printed.find(w.Cell(0, 0)), std::string::npos);
  EXPECT_TRUE(w.ui.AllAnswersUsed());

  // "Save" writes the grid as it is shown.
  const fs::path out = w.dirs.root() / "phrases.csv";
  w.ui.Queue(test::SavedAs{out, 1});
  p.SavePhraseBtn->click();
  EXPECT_TRUE(w.ui.Saw("save: Save Phrase list"));
  const std::string saved = ReadFileBytes(fs::path(out).replace_extension(".CSV"));
  EXPECT_NE(saved.find("FREQUENCY"), std::string::npos);
  EXPECT_NE(saved.find(w.Cell(0, 0)), std::string::npos);

  // Ctrl+Delete removes the current row while the frequency page shows the
  // included words, not otherwise.
  const std::string current = w.Cell(0, 0);
  p.PhraseGrid->setCurrentIndex(w.grid().index(0, 0));
  w.form->Session().State.Show = ShowMode::All;
  w.form->PhraseGridKeyDown();
  EXPECT_EQ(w.grid().rowCount(), rows);
  w.form->Session().State.Show = ShowMode::Included;
  p.PhraseGrid->setFocus();
  QTest::keyClick(p.PhraseGrid, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(w.grid().rowCount(), rows - 1);
  EXPECT_NE(w.Cell(0, 0), current);
  EXPECT_EQ(w.Status(), std::to_string(rows - 1) + " phrases");

  // The hidden buttons show the inner pages.
  p.WordsPageBtn->click();
  EXPECT_EQ(p.Notebook2->currentIndex(), 1);
  p.PhrasesPageBtn->click();
  EXPECT_EQ(p.Notebook2->currentIndex(), 0);

  const fs::path shots = fs::path(LEXI_PROGRAM_DIR).parent_path() / "screenshots";
  fs::create_directories(shots);
  EXPECT_TRUE(w.form->grab().save(QString::fromStdString((shots / "main_page_6_phrase_finder.png").string())));
}

TEST(PhraseFinderPage, FiltersDownToOneEmptyRow) {
  SampleWindow w;
  FeatureExtractionPage& p = w.page();
  // Phrases of 3 words and more; then "Max words:" below every length.
  p.MinWords->setValue(3);
  w.Go();
  ASSERT_GT(w.grid().rowCount(), 1);
  p.MinWords->setValue(2);
  EXPECT_GT(w.grid().rowCount(), 1);  // lowering the minimum removes nothing
  p.MaxWords->setValue(2);
  EXPECT_EQ(w.grid().rowCount(), 1);
  EXPECT_EQ(w.Cell(0, 0), "");
  EXPECT_EQ(w.Status(), "0 phrases");
  EXPECT_FALSE(p.SavePhraseBtn->isEnabled());

  // Raising "Min frequency:" above every frequency does the same.
  p.MaxWords->setValue(6);
  w.Go();
  ASSERT_GT(w.grid().rowCount(), 1);
  const int before = w.grid().rowCount();
  const int raised = p.MinFreqPhrase->value() + 1;
  p.MinFreqPhrase->setValue(raised);
  EXPECT_LT(w.grid().rowCount(), before);
  for (int r = 0; r < w.grid().rowCount(); ++r) EXPECT_GE(std::stoll(w.Cell(r, 1)), raised);
  p.MinFreqPhrase->setValue(9999);
  EXPECT_EQ(w.grid().rowCount(), 1);
  EXPECT_EQ(w.Status(), "0 phrases");
  EXPECT_FALSE(p.ListBtn->isEnabled());
}

TEST(PhraseFinderPage, MenuExclusionListAndKwic) {
  SampleWindow w;
  FeatureExtractionPage& p = w.page();
  MainSession& s = w.form->Session();
  w.Go();
  ASSERT_GT(w.grid().rowCount(), 3);

  // The menu under each lock; the drag-and-drop editor needs both lists
  // unlocked.
  for (const bool locked : {true, false}) {
    s.DictInfo.Locks.Exclusion = locked;
    s.DictInfo.Locks.Inclusion = !locked;
    w.form->PhraseGridPopupPopup();
    EXPECT_EQ(p.PhraseToExclusion->isEnabled(), !locked);
    EXPECT_EQ(p.PhraseToCategorization->isEnabled(), locked);
    EXPECT_FALSE(p.DragPhraseBtn->isEnabled());
  }
  // The dictionary editor needs both lists unlocked.
  s.DictInfo.Locks.Exclusion = s.DictInfo.Locks.Inclusion = false;
  w.form->PhraseGridPopupPopup();
  EXPECT_TRUE(p.DragPhraseBtn->isEnabled());
  Texts items;
  for (QAction* a : p.PhrasePopup->actions()) items.push_back(FromQString(a->text()));
  EXPECT_EQ(items, (Texts{"To categorization dictionary...", "To exclusion list", "Drag && drop editor...",
                          "Key-Word-In-Context"}));

  // "To exclusion list": the selected phrases, blanks as "_", are added to
  // the file; their rows go; a recount is pending.
  const int rows = w.grid().rowCount();
  const std::string first = w.Cell(0, 0), third = w.Cell(2, 0);
  p.PhraseGrid->clearSelection();
  for (int r : {0, 2})
    p.PhraseGrid->selectionModel()->select(w.grid().index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
  s.State.RecountNeeded = false;
  p.PhraseToExclusion->trigger();
  EXPECT_EQ(w.grid().rowCount(), rows - 2);
  EXPECT_EQ(w.Status(), std::to_string(rows - 2) + " phrases");
  EXPECT_TRUE(s.State.RecountNeeded);
  const std::string file = ReadFileBytes(w.exclusion);
  for (const std::string& phrase : {first, third}) {
    std::string entry = phrase;
    std::replace(entry.begin(), entry.end(), ' ', '_');
    EXPECT_NE(file.find(entry + "\r\n"), std::string::npos) << entry << "\n" << file;
  }
  EXPECT_NE(file.find("THE\r\n"), std::string::npos);
  // No exclusion file: the error, and the rows stay.
  s.Options.ExclusionL.clear();
  p.PhraseGrid->selectRow(0);
  const size_t messages = w.ui.shown.size();
  p.PhraseToExclusion->trigger();
  EXPECT_EQ(w.grid().rowCount(), rows - 2);
  EXPECT_GT(w.ui.shown.size(), messages);

  // "To categorization dictionary...": the add-words dialog for each
  // selected row from the last; an added phrase's row goes, a cancelled
  // one stays.
  const fs::path dict = w.dirs.Write("mine.CAT", "TOPIC\r\n\tOLD (1)\r\n");
  s.Options.ChangeL = dict.string();
  LoadCategoryTree(s.Tree, dict);
  const int before = w.grid().rowCount();
  std::string added = w.Cell(0, 0), kept = w.Cell(1, 0);
  for (std::string* phrase : {&added, &kept}) {
    std::replace(phrase->begin(), phrase->end(), ' ', '_');
    *phrase = cp1252::ToUpper(*phrase);
  }
  p.PhraseGrid->clearSelection();
  for (int r : {0, 1})
    p.PhraseGrid->selectionModel()->select(w.grid().index(r, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
  s.DictInfo.Locks.Inclusion = false;
  w.form->PhraseGridPopupPopup();
  Texts offered;
  test::OnEachModal<TChangeToDlg>([&] { p.PhraseToCategorization->trigger(); }, [&](TChangeToDlg& d) {
    offered.push_back(d.Text());
    (offered.size() == 1 ? d.CancelBtn : d.OKBtn)->click();
  });
  EXPECT_EQ(offered, (Texts{kept, added}));
  EXPECT_EQ(w.grid().rowCount(), before - 1);
  EXPECT_EQ(ReadTextLines(dict), (Texts{"TOPIC", "\tOLD (1)", added + " (1)"}));

  // "Key-Word-In-Context": the current phrase as the user-defined word, in
  // the dialog detached into its own window.
  p.PhraseGrid->setCurrentIndex(w.grid().index(1, 0));
  std::string word = w.Cell(1, 0);
  std::replace(word.begin(), word.end(), ' ', '_');
  p.PhraseKwic->trigger();
  TKwicDlg& kwic = *w.form->KwicDlg;
  EXPECT_EQ(kwic.KWICList->currentIndex(), 2);
  EXPECT_EQ(FromQString(kwic.KWICList->currentText()), "User defined");
  EXPECT_EQ(FromQString(kwic.KwicUserWord->text()), word);
  EXPECT_FALSE(kwic.KwicAttached);
  EXPECT_FALSE(kwic.Rows.empty());
}

}  // namespace phrase_finder_page_test
}  // namespace lexi
