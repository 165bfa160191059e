// The keyword-in-context dialog offscreen on a small data file with two
// text variables and two cross variables: its columns and sort items after
// the first activation, Go and the word lists, docking and floating, the
// frequency and crosstab pages' "Key-Word-In-Context", the formatted
// report with its printout, and the listing appended at Close.
#include <QApplication>
#include <QTabBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QtTest/QTest>
#include <algorithm>
#include <cstdio>
#include <sstream>
#include <gtest/gtest.h>
#include <QHeaderView>

#include "analysis/ui/KwicDialog.h"
#include "analysis/ui/ReportDialog.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/QtText.h"
#include "platform/TextFile.h"
#include "tests/mainwin/ui/SampleDataWindow.h"
#include "tests/mainwin/ui/Screenshots.h"
#include "tests/support/PaintRecorder.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/SearchFixture.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace kwic_dialog_test {

namespace fs = std::filesystem;
using Texts = std::vector<std::string>;

struct Launch {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  fs::path data;

  Launch() {
    data = dirs.root() / "data/NOTES.DBF";
    fs::create_directories(data.parent_path());
    auto t = DbfTable::Create(data, {{"TEXT", 'M', 10, 0}, {"NOTE", 'C', 40, 0}, {"AGE", 'N', 3, 0},
                                     {"GROUP", 'N', 2, 0}});
    struct Case {
      const char* text;
      const char* note;
      int age, group;
    };
    const Case cases[] = {
        {"The cat sat with a dog. [Note] a {brace} here.", "cat note", 30, 1},
        {"A lion and snow.\r\nThe cat ran.", "nothing", 9, 2},
        {"Dog days", "snow", 10, 1},
    };
    for (const Case& c : cases) {
      t->Append();
      t->SetMemo(0, c.text);
      t->SetString(1, c.note);
      t->SetNumber(2, c.age);
      t->SetNumber(3, c.group);
      t->Post();
    }
    t->Close();
    dirs.Write("data/NOTES.VLB", "GROUP\t2\r\n1 = 'One'\r\n2 = 'Two'\r\n");
    const fs::path dict = dirs.Write("data/ANIMALS.CAT", test::kSearchDictionary);
    dirs.Write("data/NOTES.OPT",
               "[Lexitune]\r\nMinFreq2=1\r\nCategorize=1\r\nCategory List=" + dict.string() + "\r\n");
  }
};

std::unique_ptr<TForm1> Start(Launch& l) {
  auto form = test::StartMainWindow(Texts{l.data.string(), "TEXT", "NOTE", "/", "AGE", "GROUP"}, l.dirs.folders, l.ui, l.dm);
  return form;
}

Texts Items(const QComboBox& box) {
  Texts out;
  for (int i = 0; i < box.count(); ++i) out.push_back(FromQString(box.itemText(i)));
  return out;
}

// The grid as shown: row by row, every cell.
std::vector<Texts> Grid(const TKwicDlg& d) {
  std::vector<Texts> rows;
  const QAbstractItemModel* m = d.KwicGrid->model();
  for (int r = 0; r < m->rowCount(); ++r) {
    rows.emplace_back();
    for (int c = 0; c < m->columnCount(); ++c) rows.back().push_back(FromQString(m->index(r, c).data().toString()));
  }
  return rows;
}

void Search(TKwicDlg& d, int list, const std::string& word) {
  d.KWICList->setCurrentIndex(list);
  if (list == 2) {
    d.KwicUserWord->setText(ToQString(word));
  } else {
    const int at = d.KWICWord->findText(ToQString(word));
    ASSERT_GE(at, 0) << word;
    d.KWICWord->setCurrentIndex(at);
  }
  QTest::mouseClick(d.GetKwic, Qt::LeftButton);
}

fs::path Shots() {
  const fs::path shots = fs::path(LEXI_PROGRAM_DIR).parent_path() / "screenshots";
  fs::create_directories(shots);
  return shots;
}

TEST(KwicDialog, FirstActivationSetsColumnsSortItemsAndDocks) {
  Launch l;
  auto form = Start(l);
  TKwicDlg& d = *form->KwicDlg;
  const QAbstractItemModel* m = d.KwicGrid->model();
  Texts headings;
  for (int c = 0; c < m->columnCount(); ++c) headings.push_back(FromQString(m->headerData(c, Qt::Horizontal).toString()));
  EXPECT_EQ(headings, (Texts{"RECNO", "", "KEYWORD", "", "AGE", "GROUP", "VARIABLE"}));
  EXPECT_EQ(d.KwicGrid->columnWidth(0), 46);
  EXPECT_EQ(d.KwicGrid->columnWidth(4), 45);
  EXPECT_EQ(d.KwicGrid->columnWidth(5), 45);
  EXPECT_EQ(d.KwicGrid->columnWidth(6), 57);
  EXPECT_EQ(Items(*d.KWICSort),
            (Texts{"Case number", "Keyword & Before", "Keyword & After", "Keyword & AGE", "Keyword & GROUP",
                   "Keyword & VARIABLE", "AGE & Keyword", "GROUP & Keyword", "VARIABLE & Keyword"}));
  EXPECT_EQ(Items(*d.KWICList), (Texts{"Included", "Leftover", "User defined"}));
  EXPECT_EQ(Items(*d.ContextDelimitor),
            (Texts{"None", "Paragraph", "Sentences", "Use defined", "Window of n words"}));
  EXPECT_EQ(d.GetKwic->text(), "  &Go");
  EXPECT_EQ(d.GetKwic->toolTip(), "Search text for keywords");
  EXPECT_EQ(d.ReportBTN->toolTip(), "Create keyword out of context report");
  EXPECT_FALSE(d.ReportBTN->isEnabled());
  EXPECT_FALSE(d.PrintKwicBtn->isEnabled());
  EXPECT_TRUE(d.KwicAttached);
  EXPECT_EQ(d.parentWidget(), form->Pages[kKwicPage]);
  EXPECT_EQ(d.KWICWordLabel->text(), "Key&word:");
}

TEST(KwicDialog, GoListsTheRowsAndLeftoverOnlyUncountedWords) {
  Launch l;
  auto form = Start(l);
  form->Notebook->setCurrentIndex(kKwicPage);  // counts, then refreshes the list
  TKwicDlg& d = *form->KwicDlg;
  EXPECT_EQ(Items(*d.KWICWord), (Texts{"ANIMALS", "WEATHER"}));
  Search(d, 0, "ANIMALS");
  // Every animal of both text variables, by case number; the cross values
  // by their labels, the variable each was found in.
  const std::vector<Texts> rows = Grid(d);
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[0], (Texts{"1", "The", "cat", "sat with a dog. [Note] a {brace} here.", "30", "One", "TEXT"}));
  Texts keywords, records;
  for (const Texts& r : rows) keywords.push_back(r[2]), records.push_back(r[0]);
  EXPECT_EQ(records, (Texts{"1", "1", "1", "2", "2", "3"}));
  EXPECT_EQ(rows[1][6], "NOTE");  // equal keys in the order found: TEXT, then NOTE
  EXPECT_TRUE(d.PrintKwicBtn->isEnabled());
  EXPECT_TRUE(d.SaveKWICBtn->isEnabled());
  EXPECT_TRUE(d.ReportBTN->isEnabled());
  // The text view shows the first row's case with the keyword marked.
  EXPECT_NE(FromQString(d.KwicMemo->toPlainText()).find("The cat sat"), std::string::npos);
  // A new delimiter disables the report until the next search.
  d.ContextDelimitor->setCurrentIndex(2);
  EXPECT_FALSE(d.ReportBTN->isEnabled());

  d.KWICList->setCurrentIndex(1);
  EXPECT_EQ(d.KWICWordLabel->text(), "&Word:");
  EXPECT_EQ(Items(*d.KWICWord),
            (Texts{"A", "AND", "BRACE", "DAYS", "HERE", "NOTE", "NOTHING", "RAN", "SAT", "THE", "WITH"}));
  d.KWICList->setCurrentIndex(2);
  EXPECT_TRUE(d.KwicUserWord->isVisibleTo(&d));
  EXPECT_FALSE(d.KWICWord->isVisibleTo(&d));
  // A typed space becomes "_", in upper case.
  d.KwicUserWord->clear();
  QTest::keyClicks(d.KwicUserWord, "ice age");
  EXPECT_EQ(FromQString(d.KwicUserWord->text()), "ICE_AGE");

  // Saving asks for the file under the dialog's title.
  const fs::path saved = l.dirs.root() / "list.txt";
  l.ui.Queue(saved);
  QTest::mouseClick(d.SaveKWICBtn, Qt::LeftButton);
  EXPECT_EQ(l.ui.lastSaveChoice.caption, "Save KWIC list");
  std::string written;
  for (const auto& entry : fs::directory_iterator(l.dirs.root()))
    if (entry.path().stem() == "list") written = test::ReadBytes(entry.path());
  EXPECT_NE(written.find("RECNO"), std::string::npos) << written;
}

TEST(KwicDialog, PrintingProposesTheTitleAndPrintsTheGrid) {
  Launch l;
  auto form = Start(l);
  form->Notebook->setCurrentIndex(kKwicPage);
  TKwicDlg& d = *form->KwicDlg;
  d.KWICSort->setCurrentIndex(1);
  Search(d, 0, "WEATHER");
  ASSERT_TRUE(d.PrintKwicBtn->isEnabled());
  const fs::path pdf = l.dirs.root() / "kwic.pdf";
  l.ui.Queue(std::string("Weather words"));
  PrintTarget target;
  target.pdfFile = pdf;
  l.ui.Queue(target);
  QTest::mouseClick(d.PrintKwicBtn, Qt::LeftButton);
  // The proposed title names the term and the sort item in lower case.
  EXPECT_EQ(d.KwicTitle(), "Key-Word-in-context for WEATHER sorted by keyword & before");
  EXPECT_EQ(form->PrintTitle, "Weather words");
  const std::string text = test::RunCommand("pdftotext " + pdf.string() + " -");
  EXPECT_NE(text.find("Weather words"), std::string::npos) << text;
  EXPECT_NE(text.find("RECNO"), std::string::npos) << text;
  EXPECT_NE(text.find("snow"), std::string::npos) << text;
  EXPECT_TRUE(l.ui.AllAnswersUsed());
}

// The texts the grid paints in a cell.
std::vector<test::PaintedText> CellTexts(const test::PaintRecorder& painted, const QRect& cell) {
  std::vector<test::PaintedText> out;
  for (const test::PaintedText& t : painted.texts)
    if (cell.contains(t.rect.center().toPoint())) out.push_back(t);
  return out;
}

// The cell's text as painted, its runs left to right; empty when it is not
// painted on one line.
QString CellLine(const test::PaintRecorder& painted, const QRect& cell) {
  std::vector<test::PaintedText> runs = CellTexts(painted, cell);
  std::sort(runs.begin(), runs.end(), [](const auto& a, const auto& b) { return a.rect.left() < b.rect.left(); });
  QString line;
  for (const auto& r : runs) {
    if (std::abs(r.baseline.y() - runs.front().baseline.y()) > 0.5) return {};
    line += r.text;
  }
  return line;
}

// What the grid shows: a narrow left context keeps its last words (the
// ones right before the keyword), a line break inside a context shows as
// one space, and the record numbers stay readable after a sort has taken
// the selection away.
TEST(KwicDialog, GridShowsTheWordsBeforeTheKeywordOnOneLine) {
  Launch l;
  auto form = Start(l);
  form->Notebook->setCurrentIndex(kKwicPage);
  TKwicDlg& d = *form->KwicDlg;
  Search(d, 0, "ANIMALS");
  const std::vector<Texts> rows = Grid(d);
  ASSERT_EQ(rows.size(), 6u);
  // Contexts with line breaks, as a text with CR line ends leaves them
  // (the search turns only line feeds into blanks).
  int cat = -1, lion = -1;
  for (int r = 0; r < 6; ++r) {
    const KwicRow& row = d.Rows[d.Order[size_t(r)]];
    if (row.Keyword == "cat" && row.RecNo == 2) cat = r;
    if (row.Keyword == "lion") lion = r;
  }
  ASSERT_GE(cat, 0);
  ASSERT_GE(lion, 0);
  d.Rows[d.Order[size_t(cat)]].Left = "A lion and snow.\r\nThe";
  d.Rows[d.Order[size_t(lion)]].Right = "and snow.\rThe cat ran.";
  d.Panel6Click();  // shown again, in the same order
  d.KwicGrid->setColumnWidth(1, 90);
  QApplication::processEvents();
  QWidget* view = d.KwicGrid->viewport();
  test::PaintRecorder painted(view->size());
  view->render(&painted);
  const auto cell = [&](int row, int column) { return d.KwicGrid->visualRect(d.KwicGrid->model()->index(row, column)); };
  const QString shown = CellLine(painted, cell(cat, 1));
  EXPECT_TRUE(shown.endsWith("snow. The")) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith(QChar(0x2026))) << shown.toStdString();
  // The keyword whole, beside it.
  EXPECT_EQ(CellLine(painted, cell(cat, 2)), "cat");
  const QString right = CellLine(painted, cell(lion, 3));
  EXPECT_TRUE(right.startsWith("and snow. The cat ran.")) << right.toStdString();
  test::SaveShot(d, "kwic_grid.png");

  // Sorted: no row is selected, and no record number is drawn in the
  // highlight-text colour on the plain background.
  d.KWICSort->setCurrentIndex(1);
  ASSERT_TRUE(d.KwicGrid->selectionModel()->selectedRows().isEmpty());
  QApplication::processEvents();
  test::PaintRecorder sorted(view->size());
  view->render(&sorted);
  const QColor base = d.KwicGrid->palette().color(QPalette::Base);
  for (int r = 0; r < 6; ++r) {
    const auto number = CellTexts(sorted, d.KwicGrid->visualRect(d.KwicGrid->model()->index(r, 0)));
    ASSERT_EQ(number.size(), 1u) << r;
    EXPECT_GT(std::abs(number[0].color.lightness() - base.lightness()), 100) << "row " << r;
  }
  // And in pixels: each record number leaves dark ink on its cell.
  const QImage image = view->grab().toImage();
  for (int r = 0; r < 6; ++r) {
    const QRect cell = d.KwicGrid->visualRect(d.KwicGrid->model()->index(r, 0)).adjusted(1, 1, -1, -1);
    int ink = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x)
        if (QColor(image.pixel(x, y)).lightness() < base.lightness() - 100) ++ink;
    EXPECT_GT(ink, 5) << "row " << r;
  }
}

// The words of a printout with their boxes, page by page.
struct PdfWord {
  std::string text;
  double xMin, yMin, xMax, yMax;
};
struct PdfPage {
  double width = 0, height = 0;
  std::vector<PdfWord> words;
};
std::vector<PdfPage> PdfWords(const fs::path& pdf) {
  const std::string html = test::RunCommand("pdftotext -bbox " + pdf.string() + " -");
  std::vector<PdfPage> pages;
  std::istringstream in(html);
  std::string line;
  while (std::getline(in, line)) {
    double a = 0, b = 0, c = 0, e = 0;
    if (std::sscanf(line.c_str(), " <page width=\"%lf\" height=\"%lf\"", &a, &b) == 2) {
      pages.push_back({a, b, {}});
    } else if (std::sscanf(line.c_str(), " <word xMin=\"%lf\" yMin=\"%lf\" xMax=\"%lf\" yMax=\"%lf\"", &a, &b, &c,
                           &e) == 4 &&
               !pages.empty()) {
      const size_t open = line.find('>'), close = line.rfind("</word>");
      if (open != std::string::npos && close != std::string::npos && close > open)
        pages.back().words.push_back({line.substr(open + 1, close - open - 1), a, b, c, e});
    }
  }
  return pages;
}

// A listing a little wider than the page prints on one landscape page, its
// left contexts ending right before the keywords.
TEST(KwicDialog, PrintedLinesStayOnTheLandscapePageAgainstTheKeyword) {
  Launch l;
  auto form = Start(l);
  form->Notebook->setCurrentIndex(kKwicPage);
  TKwicDlg& d = *form->KwicDlg;
  Search(d, 0, "ANIMALS");
  ASSERT_EQ(Grid(d).size(), 6u);
  // Contexts as wide as a large window gives them.
  d.KwicGrid->setColumnWidth(1, 480);
  d.KwicGrid->setColumnWidth(3, 480);
  int width = 0;
  for (int c = 0; c < d.KwicGrid->model()->columnCount(); ++c) width += d.KwicGrid->columnWidth(c);
  ASSERT_GT(width, 1100);  // wider than a landscape page at the screen's size
  const fs::path pdf = l.dirs.root() / "kwic.pdf";
  l.ui.Queue(std::string("Animals"));
  PrintTarget target;
  target.pdfFile = pdf;
  l.ui.Queue(target);
  QTest::mouseClick(d.PrintKwicBtn, Qt::LeftButton);
  const std::vector<PdfPage> pages = PdfWords(pdf);
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_GT(pages[0].width, pages[0].height);
  const auto& words = pages[0].words;
  const auto find = [&](const std::string& w, double y) -> const PdfWord* {
    for (const PdfWord& p : words)
      if (p.text == w && (y < 0 || std::abs(p.yMin - y) < 2)) return &p;
    return nullptr;
  };
  ASSERT_NE(find("VARIABLE", -1), nullptr);  // the last column on the page
  std::string all;
  for (const PdfWord& p : words) all += p.text + " ";
  // Case 1's "dog" after "The cat sat with a": the keyword alone, its
  // left context on its line.
  const PdfWord *dog = nullptr, *before = nullptr, *sat = nullptr;
  for (const PdfWord& k : words) {
    if (k.text != "dog") continue;
    for (const PdfWord& p : words) {
      if (std::abs(p.yMin - k.yMin) >= 2 || p.xMax > k.xMin) continue;
      if (p.text == "a" && (!before || p.xMax > before->xMax)) before = &p;
      if (p.text == "sat") sat = &p;
    }
    if (before && sat) {
      dog = &k;
      break;
    }
    before = sat = nullptr;
  }
  ASSERT_NE(dog, nullptr) << all;
  // The keyword is centred in its column: a few points from the context.
  EXPECT_LT(dog->xMin - before->xMax, 30) << "left context not against the keyword";
  EXPECT_LT(sat->xMax, before->xMin);
}

TEST(KwicDialog, DetachedThenClosedDocksIntoPage4) {
  Launch l;
  auto form = Start(l);
  TKwicDlg& d = *form->KwicDlg;
  form->Notebook->setCurrentIndex(kKwicPage);
  QTest::mouseClick(d.DetachBtn, Qt::LeftButton);
  EXPECT_FALSE(d.KwicAttached);
  EXPECT_TRUE(d.isWindow());
  EXPECT_EQ(form->Notebook->currentIndex(), kFrequenciesPage);
  EXPECT_FALSE(form->Notebook->isTabVisible(kKwicPage));
  EXPECT_TRUE(d.AttachBtn->isVisibleTo(&d));
  EXPECT_FALSE(d.DetachBtn->isVisibleTo(&d));
  d.resize(700, 420);
  QApplication::processEvents();
  // The grid's headings show whole, before any search ("VARIABLE" and the
  // cross variables' names included).
  auto headingsWhole = [&] {
    const QHeaderView* header = d.KwicGrid->horizontalHeader();
    for (int c = 0; c < d.KwicGrid->model()->columnCount(); ++c) {
      if (c == 1 || c == 3) continue;  // the contexts share the free width
      const QString text = d.KwicGrid->model()->headerData(c, Qt::Horizontal).toString();
      EXPECT_GE(header->sectionSize(c), header->fontMetrics().horizontalAdvance(text) + 4) << text.toStdString();
    }
  };
  ASSERT_GE(d.KwicGrid->model()->columnCount(), 5);
  headingsWhole();
  EXPECT_TRUE(d.grab().save(QString::fromStdString((Shots() / "kwic_dialog_floating.png").string())));
  Search(d, 0, "ANIMALS");
  QApplication::processEvents();
  headingsWhole();
  const QRect bounds = d.geometry();
  d.close();
  EXPECT_TRUE(d.KwicAttached);
  EXPECT_EQ(d.parentWidget(), form->Pages[kKwicPage]);
  EXPECT_TRUE(form->Notebook->isTabVisible(kKwicPage));
  // Floating again: the saved bounds come back.
  d.Detach();
  EXPECT_EQ(d.geometry().size(), bounds.size());
  d.Attach();
  form->Notebook->setCurrentIndex(kKwicPage);
  Search(d, 0, "ANIMALS");
  QApplication::processEvents();
  EXPECT_TRUE(form->grab().save(QString::fromStdString((Shots() / "kwic_dialog_docked.png").string())));
}

TEST(KwicDialog, FrequencyAndCrosstabCommandsSearchTheWord) {
  Launch l;
  auto form = Start(l);
  form->Notebook->setCurrentIndex(kFrequenciesPage);
  QTableView& words = *form->FreqPage->WordGrid;
  int row = -1;
  for (int r = 0; r < words.model()->rowCount(); ++r)
    if (FromQString(words.model()->index(r, 0).data().toString()) == "WEATHER") row = r;
  ASSERT_GE(row, 0);
  words.setCurrentIndex(words.model()->index(row, 0));
  form->PopupMenu1Popup();
  ASSERT_TRUE(form->FreqPage->NotAva->isEnabled());
  form->FreqPage->NotAva->trigger();
  TKwicDlg& d = *form->KwicDlg;
  EXPECT_FALSE(d.KwicAttached);
  EXPECT_EQ(d.KWICList->currentIndex(), 0);
  const std::vector<Texts> rows = Grid(d);
  ASSERT_EQ(rows.size(), 2u);  // "snow" in case 2's text and case 3's note
  EXPECT_EQ(rows[0][2], "snow");
  EXPECT_EQ(rows[1][6], "NOTE");
  d.Attach();

  form->Notebook->setCurrentIndex(kCrosstabPage);
  QTableView& cross = *form->CrossPage->CrossGrid;
  ASSERT_GT(cross.model()->rowCount(), 0);
  cross.setCurrentIndex(cross.model()->index(0, 0));
  form->PopupMenu2Popup();
  ASSERT_TRUE(form->CrossPage->KeyWordInContect1->isEnabled());
  form->CrossPage->KeyWordInContect1->trigger();
  EXPECT_FALSE(d.KwicAttached);
  EXPECT_EQ(FromQString(d.KWICWord->currentText()), FromQString(cross.model()->index(0, 0).data().toString()));
  EXPECT_FALSE(Grid(d).empty());
  d.Attach();
}

TEST(KwicDialog, ReportParagraphsPrintoutAndNew) {
  Launch l;
  auto form = Start(l);
  form->Notebook->setCurrentIndex(kKwicPage);
  TKwicDlg& d = *form->KwicDlg;
  Search(d, 0, "WEATHER");
  ASSERT_EQ(Grid(d).size(), 2u);
  d.ShowReportModally = false;
  QTest::mouseClick(d.ReportBTN, Qt::LeftButton);
  TReportDlg* r = d.LastReport();
  ASSERT_NE(r, nullptr);
  // What the editor shows, read back from it.
  const RtfDocument shown = r->EditorDocument();
  ASSERT_EQ(shown.paragraphs.size(), 5u);
  EXPECT_EQ(shown.paragraphs[0].Text(), "[Case #2  AGE = 9  GROUP = Two  VARIABLE = TEXT]");
  EXPECT_EQ(shown.paragraphs[0].format.leftIndent, 100);
  EXPECT_EQ(shown.paragraphs[0].format.firstIndent, 0);
  EXPECT_EQ(shown.paragraphs[0].runs[0].format.color, kReportHeadingColor);
  EXPECT_EQ(shown.paragraphs[1].Text(), "A lion and snow. The cat ran.");
  EXPECT_EQ(shown.paragraphs[1].format.leftIndent, 300);
  ASSERT_EQ(shown.paragraphs[1].runs.size(), 3u);
  EXPECT_TRUE(shown.paragraphs[1].runs[1].format.bold);
  EXPECT_EQ(shown.paragraphs[1].runs[1].text, "snow");
  EXPECT_EQ(shown.paragraphs[1].runs[2].format.color, 0u);  // back in the current colour
  EXPECT_EQ(shown.paragraphs[1].runs[2].format.font, "arial");
  EXPECT_EQ(shown.paragraphs[1].runs[2].format.halfPoints, 18);
  EXPECT_EQ(shown.paragraphs[3].Text(), "snow ");  // the empty right context after its space
  EXPECT_EQ(shown.paragraphs[4].Text(), "");

  r->show();
  QApplication::processEvents();
  EXPECT_TRUE(r->grab().save(QString::fromStdString((Shots() / "report_window.png").string())));
  // Printed to a PDF file through the scripted print choice.
  const fs::path pdf = l.dirs.root() / "report.pdf";
  PrintTarget target;
  target.pdfFile = pdf;
  l.ui.Queue(target);
  r->Print1->trigger();
  const std::string text = test::RunCommand("pdftotext " + pdf.string() + " -");
  // pdftotext gives runs of spaces as one.
  EXPECT_NE(text.find("[Case #3 AGE = 10 GROUP = One VARIABLE = NOTE]"), std::string::npos) << text;
  EXPECT_NE(text.find("A lion and snow. The cat ran."), std::string::npos) << text;
  // Saved and opened again: the same paragraphs and runs.
  const fs::path rtf = l.dirs.root() / "report.rtf";
  ASSERT_TRUE(r->SaveFile(rtf));
  r->New1->trigger();
  ASSERT_EQ(r->EditorDocument().paragraphs.size(), 1u);
  EXPECT_EQ(r->EditorDocument().paragraphs[0].format.firstIndent, 100);
  EXPECT_EQ(r->Doc.Current.font, "arial");
  EXPECT_EQ(r->Doc.Current.halfPoints, 18);
  ASSERT_TRUE(r->OpenFile(rtf));
  EXPECT_EQ(r->EditorDocument().paragraphs, shown.paragraphs);
  // A file that cannot be read leaves the document and names the file.
  EXPECT_FALSE(r->OpenFile(l.dirs.root() / "missing.rtf"));
  EXPECT_NE(l.ui.shown.back().find("missing.rtf"), std::string::npos);
  EXPECT_EQ(r->EditorDocument().paragraphs, shown.paragraphs);
  r->hide();
}

TEST(KwicDialog, CloseAppendsTheListingToTheReportFile) {
  Launch l;
  auto form = Start(l);
  form->Notebook->setCurrentIndex(kKwicPage);
  TKwicDlg& d = *form->KwicDlg;
  d.KWICSort->setCurrentIndex(6);  // AGE & Keyword: 9 before 10 before 30
  Search(d, 0, "ANIMALS");
  l.ui.Queue(std::vector<bool>{false, false, false, true, false});
  QTest::mouseClick(form->BitBtn2, Qt::LeftButton);
  EXPECT_TRUE(form->Finished());
  EXPECT_NE(l.ui.shown.back().find("Current keyword-in-context matrix: <ANIMALS sorted by AGE & Keyword>"),
            std::string::npos)
      << l.ui.shown.back();
  const std::string report = test::ReadBytes(l.dirs.folders.programFolder / "LEXITUNE.OUT");
  const size_t at = report.find("\r\n\r\nKey-Word-in-context for ANIMALS sorted by age & keyword\r\n");
  ASSERT_NE(at, std::string::npos) << report;
  test::CheckGolden("kwic", "close_listing", report.substr(at));
  EXPECT_TRUE(l.ui.AllAnswersUsed());
}

// The report window keeps characters cp1252 cannot hold, those of the file
// it opened and those typed into it, when it saves the report again.
TEST(KwicDialog, TheReportSavesWhatCp1252CannotHoldAsItWasOpenedAndTyped) {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TReportDlg r(ui);
  const fs::path file = dirs.root() / "wide.rtf";
  WriteFileBytesAtomic(file, "{\\rtf1\\ansi A\\u937?B {\\b \\u-10179?\\u-8704?}\\par end}");
  ASSERT_TRUE(r.OpenFile(file));
  EXPECT_EQ(r.RtfMemo->toPlainText(), QString::fromUtf8("A\u03A9B \U0001F600\nend"));
  QTextCursor c(r.RtfMemo->document());
  c.movePosition(QTextCursor::End);
  c.insertText(QString::fromUtf8(" \u2192"));
  ASSERT_TRUE(r.SaveFile(file));
  const std::string saved = ReadFileBytes(file);
  EXPECT_NE(saved.find("\\u937?"), std::string::npos) << saved;
  EXPECT_NE(saved.find("\\u8594?"), std::string::npos) << saved;
  EXPECT_EQ(test::RunCommand("/usr/bin/python3 '" LEXI_SOURCE_DIR "/tests/support/rtf_unicode_text.py' '" +
                             file.string() + "'"),
            "A\u03A9B \U0001F600\nend \u2192")
      << saved;
  r.hide();
}

}  // namespace kwic_dialog_test
}  // namespace lexi
