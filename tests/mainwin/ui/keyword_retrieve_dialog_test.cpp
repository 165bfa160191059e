// Keyword retrieval offscreen on a small data file (a memo text variable,
// AGE, and SEX with value labels): the retrieval request with its presets
// and edge cases, the hit list, the segments report, the text pane's
// commands, the frequency page's command and Go, and a screenshot of each
// page.
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTabBar>
#include <QTextBlock>
#include <QTimer>
#include <QtTest/QTest>
#include <set>
#include <gtest/gtest.h>

#include "analysis/ReportDocument.h"
#include "analysis/RetrievalReport.h"
#include "analysis/ui/CheckComboBox.h"
#include "analysis/ui/CodeTreeBox.h"
#include "analysis/ui/KeywordRetrieveDialog.h"
#include "analysis/ui/KwicDialog.h"
#include "analysis/ui/ReportDialog.h"
#include "mainwin/ui/CategoryTreeModel.h"
#include "mainwin/ui/ChangeToDialog.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/NewWordDialog.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/QtUiServices.h"
#include "tests/mainwin/ui/SampleDataWindow.h"
#include "tests/support/ModalWindow.h"
#include "tests/mainwin/ui/ReportChoices.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/SearchFixture.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace keyword_retrieve_dialog_test {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

struct Launch {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  fs::path data;
  fs::path exclusion;

  Launch() {
    data = dirs.root() / "data/PEOPLE.DBF";
    fs::create_directories(data.parent_path());
    auto t = DbfTable::Create(data, {{"TEXT", 'M', 10, 0}, {"AGE", 'N', 3, 0}, {"SEX", 'N', 1, 0}});
    struct Case {
      const char* text;
      int age, sex;
    };
    const Case cases[] = {
        {"The cat sat with a dog. Snow fell.", 30, 1},
        {"A lion and snow.\r\nThe cat ran.", 9, 2},
        {"Dog days", 10, 2},
        {"Nothing here at all.", 50, 1},
    };
    for (const Case& c : cases) {
      t->Append();
      t->SetMemo(0, c.text);
      t->SetNumber(1, c.age);
      t->SetNumber(2, c.sex);
      t->Post();
    }
    t->Close();
    dirs.Write("data/PEOPLE.VLB", "SEX\t2\r\n1 = 'Men'\r\n2 = 'Women'\r\n");
    const fs::path dict = dirs.Write("data/ANIMALS.CAT", test::kSearchDictionary);
    exclusion = dirs.Write("data/WORDS.EXC", "THE\r\n");
    dirs.Write("data/PEOPLE.OPT", "[Lexitune]\r\nMinFreq2=1\r\nCategorize=1\r\nCategory List=" + dict.string() +
                                      "\r\nExclusion=1\r\nExclusion List=" + exclusion.string() + "\r\n");
  }
};

std::unique_ptr<TForm1> Start(Launch& l) {
  auto form = test::StartMainWindow(Texts{l.data.string(), "TEXT", "/", "AGE", "SEX"}, l.dirs.folders, l.ui, l.dm);
  form->Notebook->setCurrentIndex(kFrequenciesPage);  // counts
  return form;
}

std::vector<Texts> Hits(const TKeywordRetrieveDlg& d) {
  std::vector<Texts> rows;
  const QAbstractItemModel* m = d.HitGrid->model();
  for (int r = 0; r < m->rowCount(); ++r) {
    rows.emplace_back();
    for (int c = 0; c < m->columnCount(); ++c) rows.back().push_back(FromQString(m->index(r, c).data().toString()));
  }
  return rows;
}

Texts Headers(const TKeywordRetrieveDlg& d) {
  Texts out;
  const QAbstractItemModel* m = d.HitGrid->model();
  for (int c = 0; c < m->columnCount(); ++c) out.push_back(FromQString(m->headerData(c, Qt::Horizontal).toString()));
  return out;
}

Texts Items(const QComboBox& box) {
  Texts out;
  for (int i = 0; i < box.count(); ++i) out.push_back(FromQString(box.itemText(i)));
  return out;
}

fs::path Shots() {
  const fs::path shots = fs::path(LEXI_PROGRAM_DIR).parent_path() / "screenshots";
  fs::create_directories(shots);
  return shots;
}

// The character format at the first occurrence of word in the pane.
QTextCharFormat FormatAt(const QTextEdit& pane, const QString& word) {
  const int at = pane.toPlainText().indexOf(word);
  EXPECT_GE(at, 0) << word.toStdString();
  QTextCursor c(pane.document());
  c.setPosition(at + 1);
  return c.charFormat();
}

TEST(KeywordRetrieveDialog, RequestChecksItsKeywordsRunsTheSearchAndShowsTheHits) {
  Launch l;
  auto form = Start(l);
  TKeywordRetrieveDlg& d = *form->KeywordRetrieveDlg;
  form->RetrieveCodes("ANIMALS;WEATHER", 0, 2, "");
  EXPECT_TRUE(d.isVisible());
  EXPECT_EQ(d.KeywordList->Items(), (Texts{"ANIMALS", "WEATHER"}));
  EXPECT_EQ(d.KeywordList->CheckedItems(), (Texts{"ANIMALS", "WEATHER"}));
  EXPECT_EQ(d.CodeList2->Items(), (Texts{"ANIMALS", "WEATHER"}));
  EXPECT_EQ(d.RetrieveIf->currentText(), "Include at least");
  EXPECT_EQ(d.RetrieveWhat->currentText(), "Documents");
  EXPECT_EQ(d.SpinNbCat->value(), 2);
  EXPECT_EQ(Items(*d.Var1), (Texts{"<none>", "AGE", "SEX"}));
  EXPECT_EQ(Items(*d.Var2), (Texts{"<none>", "AGE", "SEX"}));
  // The report variables: the command line from the last text variable on.
  EXPECT_EQ(d.VarList->CheckedItems(), (Texts{"AGE", "SEX"}));
  EXPECT_EQ(Items(*d.Bool2), (Texts{"AND", "OR"}));

  // Both keywords in one document: cases 1 and 2.
  EXPECT_EQ(Headers(d), (Texts{"Case #", "Text", "AGE", "SEX", "Variable"}));
  EXPECT_EQ(Hits(d), (std::vector<Texts>{{"1", "Click to see record", "30", "Men", "TEXT"},
                                         {"2", "Click to see record", "9", "Women", "TEXT"}}));
  EXPECT_TRUE(d.CRNotebook->isTabEnabled(1));
  EXPECT_EQ(d.CRNotebook->currentIndex(), 1);
  EXPECT_FALSE(d.HitGrid->horizontalHeader()->isSortIndicatorShown());
  EXPECT_FALSE(d.Panel1->isVisible());
  EXPECT_EQ(d.HitGrid->currentIndex().row(), 0);
  EXPECT_GE(d.HitGrid->columnWidth(1), 300);
  // "Text" takes the free width, also after the window is widened.
  auto sections = [&] {
    int sum = 0;
    for (int c = 0; c < d.HitGrid->model()->columnCount(); ++c) sum += d.HitGrid->columnWidth(c);
    return sum;
  };
  QCoreApplication::processEvents();
  EXPECT_EQ(sections(), d.HitGrid->viewport()->width());
  const int text = d.HitGrid->columnWidth(1);
  d.resize(d.width() + 200, d.height());
  QCoreApplication::processEvents();
  EXPECT_EQ(sections(), d.HitGrid->viewport()->width());
  EXPECT_EQ(d.HitGrid->columnWidth(1), text + 200);
  // The first document, its matched words bold navy.
  EXPECT_EQ(FromQString(d.RecMemo->toPlainText()), "The cat sat with a dog. Snow fell.");
  for (const char* word : {"cat", "dog", "Snow"}) {
    const QTextCharFormat f = FormatAt(*d.RecMemo, word);
    EXPECT_EQ(f.fontWeight(), QFont::Bold) << word;
    EXPECT_EQ(f.foreground().color(), QColor(0, 0, 0x80)) << word;
  }
  EXPECT_NE(FormatAt(*d.RecMemo, "sat").fontWeight(), QFont::Bold);
  // The second document: its lines as the field holds them.
  d.HitGrid->setCurrentIndex(d.HitGrid->model()->index(1, 0));
  EXPECT_EQ(FromQString(d.RecMemo->toPlainText()), "A lion and snow.\nThe cat ran.");
  // A memo text variable is not rich text: the code controls stay off.
  for (QWidget* w : std::initializer_list<QWidget*>{d.CodeList, d.CodeBtn, d.codeallbtn}) EXPECT_FALSE(w->isEnabled());
  EXPECT_TRUE(d.DelBtn->isEnabled());
  // Closing clears the pane and returns to "Criterion".
  d.reject();
  EXPECT_TRUE(d.RecMemo->toPlainText().isEmpty());
  EXPECT_EQ(d.CRNotebook->currentIndex(), 0);

  // Paragraphs of the weather keyword, a request keeping the unit (-1).
  d.KeywordList->SetChecked(0, false);
  form->RetrieveCodes("WEATHER", 1, 1, "");
  EXPECT_EQ(Headers(d), (Texts{"Case #", "Text", "AGE", "SEX", "Variable", "Paragraph"}));
  EXPECT_EQ(Hits(d), (std::vector<Texts>{{"1", "The cat sat with a dog. Snow fell.", "30", "Men", "TEXT", "1"},
                                         {"2", "A lion and snow.", "9", "Women", "TEXT", "1"}}));
  EXPECT_EQ(d.Module.LastUnit, RetrievalUnit::Paragraphs);
}

TEST(KeywordRetrieveDialog, FilterPresetChecksTheLabelAndFiltersOnItsValue) {
  Launch l;
  auto form = Start(l);
  TKeywordRetrieveDlg& d = *form->KeywordRetrieveDlg;
  // As the chart window passes a group's name.
  form->RetrieveCodes("ANIMALS", 0, 1, "SEX\tWomen");
  EXPECT_EQ(d.Var1->currentText(), "SEX");
  EXPECT_EQ(d.Operator1->currentText(), "equals");
  EXPECT_EQ(Items(*d.Operator1), (Texts{"equals", "does not equal", "is empty", "is not empty"}));
  EXPECT_EQ(d.ValueList1->Items(), (Texts{"Men", "Women"}));
  EXPECT_EQ(d.ValueList1->CheckedItems(), (Texts{"Women"}));
  EXPECT_EQ(FromQString(d.Criteria1->text()), "Women");
  EXPECT_FALSE(d.ValueList1->isHidden());
  EXPECT_TRUE(d.Criteria1->isHidden());
  EXPECT_EQ(d.Module.VariableFilter, "  (SEX = 2)");
  Texts cases;
  for (const Texts& row : Hits(d)) cases.push_back(row[0]);
  EXPECT_EQ(cases, (Texts{"2", "3"}));
  // Criterion 1 complete: the criterion-2 controls are enabled, white.
  EXPECT_TRUE(d.Var2->isEnabled());
  EXPECT_TRUE(d.Bool2->isEnabled());
  EXPECT_EQ(d.Criteria2->palette().color(QPalette::Base), QColor(Qt::white));
  d.Var1->setCurrentIndex(0);
  EXPECT_FALSE(d.Var2->isEnabled());
  EXPECT_FALSE(d.Operator1->isEnabled());
  EXPECT_NE(d.Criteria2->palette().color(QPalette::Base), QColor(Qt::white));
}

// The chart passes the cross variable as typed on the command line; a
// search waits while another pass reads the data file's cursor.
TEST(KeywordRetrieveDialog, PresetIgnoresLetterCaseAndASearchWaitsForOtherPasses) {
  Launch l;
  auto form = Start(l);
  TKeywordRetrieveDlg& d = *form->KeywordRetrieveDlg;
  form->RetrieveCodes("ANIMALS", 0, 1, "sex\tWomen");
  EXPECT_EQ(d.Var1->currentText(), "SEX");
  EXPECT_EQ(d.Module.VariableFilter, "  (SEX = 2)");
  const std::vector<Texts> hits = Hits(d);
  ASSERT_EQ(hits.size(), 2u);

  form->PhraseRunBusy = true;
  const int beeps = l.ui.beeps;
  d.Var1->setCurrentIndex(0);
  d.RetrieveBtnClick();
  EXPECT_EQ(l.ui.beeps, beeps + 1);
  EXPECT_EQ(Hits(d), hits);
  EXPECT_FALSE(d.Searching());
  form->PhraseRunBusy = false;
  d.RetrieveBtnClick();
  EXPECT_EQ(l.ui.beeps, beeps + 1);
  EXPECT_GT(Hits(d).size(), hits.size());
}

TEST(KeywordRetrieveDialog, EdgeCasesOfTheRequest) {
  Launch l;
  auto form = Start(l);
  TKeywordRetrieveDlg& d = *form->KeywordRetrieveDlg;
  // Keywords not in the list: nothing checked, the search still runs and
  // finds nothing under "Include at least".
  form->RetrieveCodes("NOSUCH", 0, 1, "");
  EXPECT_TRUE(d.KeywordList->CheckedItems().empty());
  EXPECT_EQ(d.Result.Hits, 0);
  EXPECT_EQ(d.StatusBar->currentMessage().left(15), "  0 Documents (");
  EXPECT_FALSE(d.CRNotebook->isTabEnabled(1));
  EXPECT_FALSE(d.RetrieveBtn->isEnabled());  // no keyword checked
  EXPECT_EQ(d.HitGrid->model()->rowCount(), 1);  // the one empty row

  // A preset on a variable without value labels: the variable and its
  // first operator, no value, so no filter.
  form->RetrieveCodes("ANIMALS", 0, 1, "AGE\t30");
  EXPECT_EQ(d.Var1->currentText(), "AGE");
  EXPECT_EQ(d.Operator1->currentText(), "equals");
  EXPECT_TRUE(d.Criteria1->text().isEmpty());
  EXPECT_EQ(d.Module.VariableFilter, "");
  EXPECT_EQ(d.Result.Hits, 3);
  EXPECT_FALSE(d.Var2->isEnabled());

  // "No keyword": searching needs no checked keyword; criterion 2's
  // boolean is set to "Or" and disabled.
  d.RetrieveIf->setCurrentIndex(1);
  EXPECT_TRUE(d.RetrieveBtn->isEnabled());
  EXPECT_TRUE(d.KeywordList->isHidden());
  d.Button1Click();
  EXPECT_EQ(d.Button1->text(), QString::fromUtf8("\xC2\xAB Less"));
  EXPECT_FALSE(d.CodeList2->isHidden());
  EXPECT_EQ(d.TheBoolean->currentText(), "Or");
  EXPECT_FALSE(d.TheBoolean->isEnabled());
  EXPECT_FALSE(d.RetrieveBtn->isEnabled());  // nothing checked in list 2
  // A request turns criterion 2 off again.
  form->CodeBtn();
  EXPECT_FALSE(d.IsSecond->isChecked());
  EXPECT_EQ(d.Button1->text(), QString::fromUtf8("More \xC2\xBB"));
}

TEST(KeywordRetrieveDialog, AValueCriterionFiltersTheSearch) {
  Launch l;
  auto form = Start(l);
  TKeywordRetrieveDlg& d = *form->KeywordRetrieveDlg;
  form->RetrieveCodes("ANIMALS", 0, 1, "");
  const int hits = static_cast<int>(d.Result.Hits);
  std::string filter = "unchanged";
  d.Var1->setCurrentIndex(1);  // AGE: the value box
  d.Operator1->setCurrentIndex(0);
  d.Criteria1->setText("30");
  ASSERT_TRUE(d.BuildVariableFilter(filter));
  EXPECT_EQ(filter, "  (AGE = 30)");
  d.RetrieveBtnClick();
  EXPECT_EQ(d.Result.Hits, 1);
  EXPECT_LT(d.Result.Hits, hits);
}

TEST(KeywordRetrieveDialog, ReportHasTheHeadingsAndTextsAndLeavesTheClipboard) {
  Launch l;
  auto form = Start(l);
  TKeywordRetrieveDlg& d = *form->KeywordRetrieveDlg;
  QApplication::clipboard()->setText("what the user copied");
  form->RetrieveCodes("ANIMALS", 0, 1, "");
  ASSERT_EQ(d.Result.Hits, 3);
  d.HitGrid->setCurrentIndex(d.HitGrid->model()->index(1, 0));
  d.ShowReportModally = false;
  QTest::mouseClick(d.ReportBtn, Qt::LeftButton);
  ASSERT_NE(d.LastReport(), nullptr);
  const RtfDocument& doc = d.LastReport()->Doc.Document;
  Texts paragraphs;
  for (const RtfParagraph& p : doc.paragraphs) paragraphs.push_back(p.Text());
  EXPECT_EQ(paragraphs, (Texts{"[CASE#1   AGE:30   SEX:Men   Variable:TEXT]", "The cat sat with a dog. Snow fell.",
                               "[CASE#2   AGE:9   SEX:Women   Variable:TEXT]", "A lion and snow.", "The cat ran.",
                               "[CASE#3   AGE:10   SEX:Women   Variable:TEXT]", "Dog days", ""}));
  for (size_t p : {0u, 2u, 5u}) {
    ASSERT_EQ(doc.paragraphs[p].runs.size(), 1u);
    EXPECT_EQ(doc.paragraphs[p].runs[0].format.color, kReportHeadingColor);
  }
  // The matched words bold navy, in the report's font.
  bool sawDog = false;
  for (const RtfRun& run : doc.paragraphs[6].runs)
    if (run.text == "Dog") {
      sawDog = true;
      EXPECT_TRUE(run.format.bold);
      EXPECT_EQ(run.format.color, kHitWordColor);
      EXPECT_EQ(run.format.font, kReportFont);
    }
  EXPECT_TRUE(sawDog);
  EXPECT_EQ(QApplication::clipboard()->text(), "what the user copied");
  EXPECT_EQ(d.HitGrid->currentIndex().row(), 1);  // selected again
}

// The retrieval report is shown modally and on top: its file and print
// dialogs open over it, not behind it with the main window.
TEST(KeywordRetrieveDialog, ReportChoicesOpenOverTheReport) {
  Launch l;
  auto form = Start(l);
  TKeywordRetrieveDlg& d = *form->KeywordRetrieveDlg;
  form->RetrieveCodes("ANIMALS", 0, 1, "");
  ASSERT_EQ(d.Result.Hits, 3);
  QtUiServices screen;  // real dialogs for this report
  screen.SetParentWindow(form.get());
  RunState& state = form->Session().State;
  state.Ui = &screen;
  test::ReportChoiceParents parents;
  TReportDlg* shown = nullptr;
  d.ShowReportModally = true;
  EXPECT_TRUE(test::OnModal<TReportDlg>([&] { QTest::mouseClick(d.ReportBtn, Qt::LeftButton); },
                                        [&](TReportDlg& report) {
                                          shown = &report;
                                          parents = test::ParentsOfReportChoices(report);
                                          report.accept();
                                        }));
  state.Ui = &l.ui;
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(parents.open, shown);
  EXPECT_EQ(parents.save, shown);
  EXPECT_EQ(parents.print, shown);
}

TEST(KeywordRetrieveDialog, DeleteMultilinesAndSaveOfTheHitList) {
  Launch l;
  auto form = Start(l);
  TKeywordRetrieveDlg& d = *form->KeywordRetrieveDlg;
  form->RetrieveCodes("WEATHER", 2, 1, "");
  EXPECT_EQ(Headers(d), (Texts{"Case #", "Text", "AGE", "SEX", "Variable", "Paragraphs", "Sentence"}));
  ASSERT_EQ(Hits(d).size(), 2u);
  // The text pane as RTF, whole or not at all.
  const fs::path rtf = l.dirs.root() / "hit.rtf";
  l.ui.Queue(rtf);
  QTest::mouseClick(d.SaveBtn, Qt::LeftButton);
  EXPECT_EQ(l.ui.lastSaveChoice.filter, "RTF Document|*.rtf");
  EXPECT_EQ(l.ui.lastSaveChoice.defaultExtension, "RTF");
  const std::string saved = test::ReadBytes(rtf);
  EXPECT_NE(saved.find("Snow"), std::string::npos);
  EXPECT_NE(saved.find("\\b"), std::string::npos);
  const fs::path blocked = l.dirs.root() / "missing" / "hit.rtf";
  l.ui.Queue(blocked);
  QTest::mouseClick(d.SaveBtn, Qt::LeftButton);
  EXPECT_TRUE(l.ui.Saw("hit.rtf"));
  EXPECT_FALSE(fs::exists(blocked));

  d.isMultiLines->setChecked(false);
  EXPECT_EQ(d.HitGrid->rowHeight(0), 19);
  d.isMultiLines->setChecked(true);
  EXPECT_GE(d.HitGrid->rowHeight(0), 10);
  EXPECT_LE(d.HitGrid->rowHeight(0), 150);

  d.HitGrid->setCurrentIndex(d.HitGrid->model()->index(0, 0));
  QTest::mouseClick(d.DelBtn, Qt::LeftButton);
  EXPECT_EQ(Hits(d), (std::vector<Texts>{{"2", "A lion and snow.", "9", "Women", "TEXT", "1", "1"}}));
  // The last row is emptied, not removed.
  QTest::mouseClick(d.DelBtn, Qt::LeftButton);
  EXPECT_EQ(Hits(d), (std::vector<Texts>{Texts(7)}));
  EXPECT_FALSE(d.DelBtn->isEnabled());
}

TEST(KeywordRetrieveDialog, PaneWordsGoToTheExclusionListAndToKeywordInContext) {
  Launch l;
  auto form = Start(l);
  MainSession& s = form->Session();
  TKeywordRetrieveDlg& d = *form->KeywordRetrieveDlg;
  form->RetrieveCodes("ANIMALS", 1, 1, "");
  d.HitGrid->setCurrentIndex(d.HitGrid->model()->index(1, 0));  // "A lion and snow."
  ASSERT_EQ(FromQString(d.RecMemo->toPlainText()), "A lion and snow.");
  QTextCursor c(d.RecMemo->document());
  c.setPosition(4);  // inside "lion"
  d.RecMemo->setTextCursor(c);
  s.State.RecountNeeded = false;
  QTimer::singleShot(0, [&] {
    EXPECT_EQ(form->NewWord->windowTitle(), "Add new words");
    EXPECT_EQ(FromQString(form->NewWord->Edit1->text()), "LION");
    form->NewWord->accept();
  });
  d.ToExclusionClick();
  EXPECT_NE(test::ReadBytes(l.exclusion).find("LION"), std::string::npos);
  EXPECT_NE(std::find(s.ExclusionWords.begin(), s.ExclusionWords.end(), "LION"), s.ExclusionWords.end());
  EXPECT_TRUE(s.State.RecountNeeded);

  // The lock of the exclusion list disables the command.
  s.DictInfo.Locks.Exclusion = true;
  d.RecMemo->customContextMenuRequested(QPoint(2, 2));
  d.MemoMenu->close();
  EXPECT_FALSE(d.ToExclusion->isEnabled());
  EXPECT_TRUE(d.ToCategorization->isEnabled());
  s.DictInfo.Locks.Inclusion = true;
  d.RecMemo->customContextMenuRequested(QPoint(2, 2));
  d.MemoMenu->close();
  EXPECT_FALSE(d.ToCategorization->isEnabled());
  s.DictInfo.Locks.Inclusion = false;
  d.RecMemo->customContextMenuRequested(QPoint(2, 2));
  d.MemoMenu->close();

  // "To &Categorization dictionary...": the selected words joined by "_"
  // go to the place chosen in the add-words dialog.
  c.setPosition(2);
  c.setPosition(10, QTextCursor::KeepAnchor);  // "lion and"
  d.RecMemo->setTextCursor(c);
  s.State.RecountNeeded = false;
  const bool asked = test::OnModal<TChangeToDlg>([&] { d.ToCategorization->trigger(); }, [](TChangeToDlg& w) {
    EXPECT_EQ(w.Text(), "LION_AND");
    auto* model = static_cast<CategoryTreeModel*>(w.ToStr->model());
    w.ToStr->setCurrentIndex(model->IndexOf(w.Copy().ItemOfLocation("\\WEATHER")));
    w.OKBtn->click();
  });
  EXPECT_TRUE(asked);
  EXPECT_NE(test::ReadBytes(l.dirs.root() / "data/ANIMALS.CAT").find("WEATHER\r\n\tLION_AND (1)\r\n\tSNOW (1)\r\n"),
            std::string::npos);
  EXPECT_TRUE(s.State.RecountNeeded);

  c.setPosition(12);  // inside "snow"
  d.RecMemo->setTextCursor(c);
  d.ToKwicClick();
  EXPECT_EQ(form->KwicDlg->KWICList->currentIndex(), 2);
  // The listing of the word as typed ("User defined"), found in cases 1
  // and 2.
  EXPECT_EQ(FromQString(form->KwicDlg->KwicUserWord->text()), "snow");
  std::set<uint32_t> cases;
  for (const KwicRow& row : form->KwicDlg->Rows) cases.insert(row.RecNo);
  EXPECT_EQ(cases, (std::set<uint32_t>{1, 2}));
}

TEST(KeywordRetrieveDialog, NewWordTypesUpperCaseUnlessCaseSensitive) {
  test::ScriptedUiServices ui;
  TNewWord w(ui);
  EXPECT_EQ(w.Label1->text(), "New words:");
  EXPECT_EQ(w.OkBtn->text(), "OK");
  EXPECT_EQ(w.CancelBtn->text(), "Cancel");
  EXPECT_EQ(w.HelpBtn->text(), "&Help");
  w.Prepare("dog", false);
  w.Edit1->end(false);
  QTest::keyClicks(w.Edit1, " cat");
  EXPECT_EQ(w.Words(), "DOG CAT");
  w.Prepare("dog", true);
  w.Edit1->end(false);
  QTest::keyClicks(w.Edit1, " Cat");
  EXPECT_EQ(w.Words(), "dog Cat");
  QTest::mouseClick(w.HelpBtn, Qt::LeftButton);
  EXPECT_TRUE(ui.Saw("30"));
}

TEST(KeywordRetrieveDialog, FrequencyPageCommandsAndGetCodesCompile) {
  Launch l;
  auto form = Start(l);
  TKeywordRetrieveDlg& d = *form->KeywordRetrieveDlg;
  FrequenciesPage& p = *form->FreqPage;
  ASSERT_EQ(p.WordGrid->model()->rowCount(), 2);
  p.WordGrid->setCurrentIndex(p.WordGrid->model()->index(0, 0));
  p.WordGrid->selectAll();
  form->PopupMenu1Popup();
  ASSERT_TRUE(p.Coderetrieval1->isEnabled());
  p.Coderetrieval1->trigger();
  EXPECT_EQ(d.KeywordList->CheckedItems(), (Texts{"ANIMALS", "WEATHER"}));
  EXPECT_EQ(d.RetrieveWhat->currentText(), "Documents");
  EXPECT_EQ(d.Result.Hits, 3);
  d.reject();

  // The crosstab menu's command: the selected row's keyword.
  d.KeywordList->SetChecked(0, false);
  d.KeywordList->SetChecked(1, false);
  form->Notebook->setCurrentIndex(kCrosstabPage);
  QTableView& cross = *form->CrossPage->CrossGrid;
  ASSERT_GT(cross.model()->rowCount(), 1);
  cross.setCurrentIndex(cross.model()->index(1, 0));
  const std::string keyword = FromQString(cross.model()->index(1, 0).data().toString());
  form->PopupMenu2Popup();
  ASSERT_TRUE(form->CrossPage->Coderetrieval2->isEnabled());
  form->CrossPage->Coderetrieval2->trigger();
  EXPECT_EQ(d.KeywordList->CheckedItems(), (Texts{keyword}));
  d.reject();
  form->Notebook->setCurrentIndex(kFrequenciesPage);
  d.KeywordList->SetChecked(0, true);
  d.KeywordList->SetChecked(1, true);

  // A recount pending: GetCodes compiles the dictionaries, and the
  // crosstab built on the old keyword list is no longer ready.
  form->Crosstab.CrosstabReady = true;
  form->Crosstab.StatisticsCached = true;
  form->Session().State.RecountNeeded = true;
  form->ShowRetrievalModally = false;
  QTest::mouseClick(p.SpeedButton3, Qt::LeftButton);
  EXPECT_TRUE(d.isVisible());
  EXPECT_FALSE(form->Crosstab.CrosstabReady);
  EXPECT_FALSE(form->Crosstab.StatisticsCached);
  EXPECT_EQ(d.KeywordList->Items(), (Texts{"ANIMALS", "WEATHER"}));
  EXPECT_EQ(d.KeywordList->CheckedItems(), (Texts{"ANIMALS", "WEATHER"}));  // kept by name

  // A screenshot of each page.
  d.resize(820, 560);
  d.CRNotebook->setCurrentIndex(0);
  EXPECT_TRUE(d.grab().save(QString::fromStdString((Shots() / "retrieval_criterion.png").string())));
  d.RetrieveBtnClick();
  ASSERT_EQ(d.CRNotebook->currentIndex(), 1);
  EXPECT_TRUE(d.grab().save(QString::fromStdString((Shots() / "retrieval_results.png").string())));
}

}  // namespace keyword_retrieve_dialog_test
}  // namespace lexi
