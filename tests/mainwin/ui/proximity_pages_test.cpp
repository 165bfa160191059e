// The dendrogram window's "Proximity" and "Statistics" pages after a run on
// a small data file: the table and plot of a chosen keyword, the pair the
// search would retrieve, the table saved as text, the plot printed to a PDF
// file, the statistics grid's first cells, and after a case run the two
// cases' texts side by side.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/ui/CheckComboBox.h"
#include "analysis/ui/KeywordRetrieveDialog.h"
#include "engine/ui/QtText.h"
#include "mainwin/ui/FrequenciesPage.h"
#include "mainwin/ui/MainPages.h"
#include "mainwin/ui/MainWindow.h"
#include "maps/ui/DendrogramWindow.h"
#include "maps/ui/ProximityPage.h"
#include "maps/ui/StatisticsPage.h"
#include "platform/Cp1252.h"
#include "platform/TextFile.h"
#include "tests/mainwin/ui/SampleDataWindow.h"
#include "tests/mainwin/ui/SmallDataFile.h"

namespace lexi {
namespace proximity_pages_test {

namespace fs = std::filesystem;

// Cases holding each word: alpha, beta, gamma and delta 3 each, epsilon 1.
// Together: alpha-beta 3, gamma-delta 2, alpha-gamma, beta-gamma and
// delta-epsilon 1. Jaccard a / (own + own - a): gamma-delta 2/4 = 0.5,
// alpha-gamma and beta-gamma 1/5 = 0.2.
const char* const kTexts[] = {"alpha beta", "alpha beta", "alpha beta gamma", "gamma delta", "gamma delta",
                              "delta epsilon"};

struct Launch : test::SmallDataFile {
  explicit Launch(const std::string& extraOptions = "")
      : SmallDataFile(
            "PROX.DBF", {{"TEXT", 'C', 40, 0}}, 6, [](DbfTable& t, int i) { t.SetString(0, kTexts[i]); },
            "[Lexitune]\r\nMinFreq2=1\r\nProbabilistic=0\r\n" + extraOptions) {}
};

std::unique_ptr<TForm1> Start(Launch& l) {
  auto form = test::StartMainWindow({l.data.string(), "TEXT"}, l.dirs.folders, l.ui, l.dm, 900, 600);
  form->Notebook->setCurrentIndex(kFrequenciesPage);
  return form;
}

std::string Upper(const std::string& s) { return cp1252::ToUpper(s); }
std::string Upper(const QString& s) { return Upper(FromQString(s)); }

std::string Cell(const QAbstractItemModel& m, int row, int col) {
  return FromQString(m.index(row, col).data().toString());
}

void Screenshot(QWidget& w, const std::string& name) {
  fs::create_directories(LEXI_SCREENSHOT_DIR);
  w.grab().save(QString::fromStdString(std::string(LEXI_SCREENSHOT_DIR) + "/" + name));
}

int PdfPages(const fs::path& pdf) {
  std::smatch m;
  const std::string info = test::RunCommand("pdfinfo '" + pdf.string() + "'");
  return std::regex_search(info, m, std::regex("Pages:\\s+([0-9]+)")) ? std::stoi(m[1]) : -1;
}

TDendrogram& OpenProximity(TForm1& form) {
  form.FreqPage->TreeButton->click();
  TDendrogram& w = *form.Dendrogram;
  EXPECT_TRUE(w.OvcNotebook1->isTabEnabled(TDendrogram::kProximityPage));
  w.OvcNotebook1->setCurrentIndex(TDendrogram::kProximityPage);
  EXPECT_EQ(w.OvcNotebook1->currentIndex(), TDendrogram::kProximityPage);
  return w;
}

void Choose(TProximityPage& p, const std::string& word) {
  const int index = p.TheWordList->findText(ToQString(word), Qt::MatchFixedString);
  ASSERT_GE(index, 0) << word;
  p.TheWordList->setCurrentIndex(index);
}

TEST(ProximityPages, KeywordTablePlotSearchSaveAndPrint) {
  Launch l;
  auto form = Start(l);
  TDendrogram& w = OpenProximity(*form);
  TProximityPage& p = *w.ProximityPage;
  ASSERT_EQ(p.TheWordList->count(), 5);
  EXPECT_GE(p.TheWordList->width(), 200);
  EXPECT_EQ(p.SearchBtn->x(), p.TheWordList->geometry().right() + 1 + 10);
  EXPECT_EQ(p.ViewDocuments->x(), p.SearchBtn->x());
  EXPECT_TRUE(p.ViewDocuments->isHidden());  // keywords
  Choose(p, "gamma");

  // The table: delta, then alpha and beta (equal, in item order).
  p.ProximityPages->setCurrentIndex(1);
  const QAbstractItemModel& m = *p.CoocGrid->model();
  const std::vector<std::string> headings = {"KEYWORD", "CO-OCCURS", "DO NOT", "IS ABSENT", "Jaccard"};
  for (int c = 0; c < 5; ++c)
    EXPECT_EQ(FromQString(m.headerData(c, Qt::Horizontal).toString()), headings[static_cast<size_t>(c)]);
  const struct {
    const char* name;
    const char *a, *others, *absent, *coefficient;
    size_t bar;
  } expected[] = {{"DELTA", "2", "1", "1", "0.500", 25}, {"ALPHA", "1", "2", "2", "0.200", 10},
                  {"BETA", "1", "2", "2", "0.200", 10}};
  ASSERT_EQ(m.rowCount(), 3);
  for (int r = 0; r < 3; ++r) {
    const auto& e = expected[r];
    EXPECT_EQ(Upper(Cell(m, r, 0)), e.name);
    EXPECT_EQ(Cell(m, r, 1), e.a);
    EXPECT_EQ(Cell(m, r, 2), e.others);
    EXPECT_EQ(Cell(m, r, 3), e.absent);
    EXPECT_EQ(Cell(m, r, 4), e.coefficient);
    EXPECT_EQ(Cell(m, r, 5), std::string(e.bar, '\x95'));
  }
  EXPECT_FALSE(p.CoocGrid->isColumnHidden(1));
  EXPECT_TRUE(p.CopyBtn->isHidden());
  // The table's selected row is the pair searched.
  p.CoocGrid->selectRow(1);
  EXPECT_TRUE(p.SearchBtn->isEnabled());
  EXPECT_EQ(Upper(p.SearchText->text()), "GAMMA AND ALPHA");
  Screenshot(w, "proximity_table.png");

  // Saved as text through the grid saving dialog.
  const fs::path saved = l.dirs.root() / "cooc.TXT";
  l.ui.Queue(test::SavedAs{saved, 1});
  p.SaveBtn->click();
  ASSERT_TRUE(fs::exists(saved));
  const std::vector<std::string> lines = ReadTextLines(saved);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_NE(lines[0].find("KEYWORD"), std::string::npos);
  EXPECT_NE(Upper(lines[1]).find("DELTA"), std::string::npos);
  EXPECT_NE(lines[1].find(std::string(25, '\x95')), std::string::npos);
  EXPECT_NE(std::find(l.ui.shown.begin(), l.ui.shown.end(), "save: Co-occurrences with " + FromQString(p.TheWordList->currentText())),
            l.ui.shown.end());

  // Double-clicking a name in the first column chooses that item; another
  // column does not.
  const auto doubleClick = [&](const QRect& cell) {
    QTest::mouseClick(p.CoocGrid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mousePress(p.CoocGrid->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(p.CoocGrid->viewport(), Qt::LeftButton, {}, cell.center());
  };
  const QRect byCoefficient = p.CoocGrid->visualRect(m.index(0, 4));
  doubleClick(byCoefficient);
  EXPECT_EQ(Upper(p.TheWordList->currentText()), "GAMMA");
  const QRect byName = p.CoocGrid->visualRect(m.index(0, 0));
  doubleClick(byName);
  EXPECT_EQ(Upper(p.TheWordList->currentText()), "DELTA");
  Choose(p, "gamma");

  // The plot: the chosen item, then the rows indented by the multiplier.
  p.ProximityPages->setCurrentIndex(0);
  EXPECT_FALSE(p.CopyBtn->isHidden());
  ASSERT_EQ(p.CoocMemo->count(), 4);
  EXPECT_EQ(Upper(p.CoocMemo->item(0)->text()), " GAMMA");
  EXPECT_EQ(Upper(p.CoocMemo->item(1)->text()), std::string(62, ' ') + "DELTA");
  EXPECT_EQ(Upper(p.CoocMemo->item(2)->text()), std::string(98, ' ') + "ALPHA");
  p.ScaleMultiplier->setValue(60);
  EXPECT_EQ(Upper(p.CoocMemo->item(1)->text()), std::string(32, ' ') + "DELTA");
  // Search: only a line other than the first.
  p.CoocMemo->setCurrentRow(0);
  EXPECT_FALSE(p.SearchBtn->isEnabled());
  EXPECT_TRUE(p.SearchText->isHidden());
  p.CoocMemo->setCurrentRow(1);
  EXPECT_TRUE(p.SearchBtn->isEnabled());
  EXPECT_EQ(Upper(p.SearchText->text()), "GAMMA AND DELTA");
  EXPECT_EQ(Upper(p.SearchPartner()), "DELTA");
  // The button opens the keyword retrieval on the pair: documents ("Same
  // case"), at least 2 keywords.
  p.SearchBtn->click();
  TKeywordRetrieveDlg& d = *form->KeywordRetrieveDlg;
  EXPECT_TRUE(d.isVisible());
  std::vector<std::string> checked;
  for (const std::string& k : d.KeywordList->CheckedItems()) checked.push_back(Upper(k));
  EXPECT_EQ(checked, (std::vector<std::string>{"DELTA", "GAMMA"}));
  EXPECT_EQ(d.RetrieveWhat->currentText(), "Documents");
  EXPECT_EQ(d.SpinNbCat->value(), 2);
  d.reject();
  // Double-clicking a line chooses its item.
  p.ChooseItem(FromQString(p.CoocMemo->item(1)->text().trimmed()));
  EXPECT_EQ(Upper(p.TheWordList->currentText()), "DELTA");
  Screenshot(w, "proximity_plot.png");

  // The plot printed: one page.
  const fs::path pdf = l.dirs.root() / "plot.pdf";
  PrintTarget target;
  target.pdfFile = pdf;
  l.ui.Queue(target);
  p.PrintBtn->click();
  EXPECT_EQ(PdfPages(pdf), 1);
  const QtPicture picture = p.PlotPicture();
  const int lineHeight = QFontMetrics(p.CoocMemo->font()).height();
  EXPECT_EQ(picture.size.width(), p.ScalePanel->width() + 2);
  EXPECT_GT(picture.size.height(), p.CoocMemo->count() * lineHeight);

  // Saved as a PNG picture: the picture's size, white above the framed
  // light yellow area that starts at twice the scale's height.
  const fs::path png = l.dirs.root() / "plot.PNG";
  l.ui.Queue(test::SavedAs{l.dirs.root() / "plot", 1});
  p.SaveBtn->click();
  const QImage image = QImage(QString::fromStdString(png.string()));
  ASSERT_FALSE(image.isNull());
  EXPECT_EQ(image.size(), picture.size);
  const int top = image.height() - (p.CoocMemo->count() * lineHeight + 2);  // 3 x the scale's height
  ASSERT_EQ(top % 3, 0);
  const int scaleHeight = top / 3;
  EXPECT_EQ(image.pixelColor(image.width() / 2, 2 * scaleHeight + 4), QColor(255, 255, 191));
  EXPECT_EQ(image.pixelColor(image.width() - 5, image.height() - 5), QColor(255, 255, 191));
  EXPECT_EQ(image.pixelColor(2, 2), QColor(Qt::white));
  // Copy: the same picture on the clipboard.
  QApplication::clipboard()->clear();
  p.CopyBtn->click();
  EXPECT_EQ(QApplication::clipboard()->image().size(), picture.size);

  // Statistics: the first cells of "Both".
  w.OvcNotebook1->setCurrentIndex(TDendrogram::kStatisticsPage);
  TStatisticsPage& s = *w.StatisticsPage;
  const QAbstractItemModel& g = *s.CGrid->model();
  EXPECT_EQ(s.MatrixType->currentText(), "Both");
  EXPECT_EQ(g.rowCount(), 3 * 5 + 14);
  EXPECT_EQ(g.columnCount(), 6);
  EXPECT_EQ(Cell(g, 0, 0), "CLUSTER ANALYSIS");
  EXPECT_EQ(Cell(g, 1, 0), "   Cooccurrence : Same case");
  EXPECT_EQ(Cell(g, 2, 0), "   Jaccard's coefficient ");
  EXPECT_EQ(Cell(g, 4, 0), "Cooccurrence matrix");
  EXPECT_EQ(Upper(Cell(g, 5, 1)), "ALPHA");
  EXPECT_EQ(Cell(g, 6, 1), "3");  // alpha's own count
  EXPECT_EQ(Cell(g, 7, 1), "3");  // alpha with beta
  EXPECT_TRUE(g.index(0, 0).data(Qt::FontRole).value<QFont>().bold());
  Screenshot(w, "statistics_page.png");
  s.MatrixType->setCurrentIndex(1);
  EXPECT_EQ(g.rowCount(), 2 * 5 + 11);
  EXPECT_EQ(Cell(g, 4, 0), "Similarity matrix : Jaccard's coefficient");
  EXPECT_EQ(Cell(g, 7, 1), "1.000");  // alpha with beta

  const fs::path stats = l.dirs.root() / "stats.TXT";
  l.ui.Queue(test::SavedAs{stats, 1});
  s.SaveBtn->click();
  const std::vector<std::string> statLines = ReadTextLines(stats);
  ASSERT_GE(statLines.size(), 2u);
  EXPECT_EQ(statLines[0].substr(0, 16), "CLUSTER ANALYSIS");

  // Printed: the title, then the grid's own first row; the grid has no
  // heading row to print.
  const fs::path statsPdf = l.dirs.root() / "stats.pdf";
  PrintTarget statsTarget;
  statsTarget.pdfFile = statsPdf;
  l.ui.Queue(statsTarget);
  s.PrintBtn->click();
  std::istringstream printed(test::RunCommand("pdftotext -layout '" + statsPdf.string() + "' -"));
  std::vector<std::string> words;
  for (std::string word; printed >> word && words.size() < 4;) words.push_back(word);
  EXPECT_EQ(words, (std::vector<std::string>{"Cluster", "Analysis", "Statistics", "CLUSTER"}));
}

TEST(ProximityPages, CaseRunViewsBothCasesTexts) {
  Launch l("ClusterWord=0\r\n");
  auto form = Start(l);
  TDendrogram& w = OpenProximity(*form);
  TProximityPage& p = *w.ProximityPage;
  ASSERT_TRUE(w.ClusterRecords->isChecked());
  EXPECT_FALSE(p.ViewDocuments->isHidden());
  EXPECT_TRUE(p.SearchBtn->isHidden());
  Choose(p, "#3");
  p.ViewDocuments->setChecked(true);
  ASSERT_FALSE(p.DocGrid->isHidden());
  ASSERT_EQ(p.DocGrid->rowCount(), 1);
  EXPECT_EQ(FromQString(p.DocGrid->item(0, 0)->text()), "TEXT");
  EXPECT_EQ(FromQString(p.DocGrid->item(0, 1)->text()), "alpha beta gamma");
  // Nothing selected: the first listed case, one of the two "alpha beta".
  EXPECT_EQ(FromQString(p.DocGrid->item(0, 2)->text()), "alpha beta");
  EXPECT_EQ(FromQString(p.DocGrid->horizontalHeaderItem(1)->text()), "#3");
  // Choosing a gamma-delta line shows its text.
  int gammaDelta = -1;
  for (int i = 1; i < p.CoocMemo->count(); ++i) {
    const std::string name = FromQString(p.CoocMemo->item(i)->text().trimmed());
    if (name == "#4" || name == "#5") gammaDelta = i;
  }
  ASSERT_GT(gammaDelta, 0);
  p.CoocMemo->setCurrentRow(gammaDelta);
  EXPECT_EQ(FromQString(p.DocGrid->item(0, 2)->text()), "gamma delta");
  // The count columns are hidden for cases; the last heading is "Cosine".
  EXPECT_TRUE(p.CoocGrid->isColumnHidden(1));
  EXPECT_TRUE(p.CoocGrid->isColumnHidden(3));
  EXPECT_EQ(FromQString(p.CoocGrid->model()->headerData(4, Qt::Horizontal).toString()), "Cosine");
  Screenshot(w, "proximity_case_documents.png");
  // The table saved: the hidden count columns are left out.
  p.ProximityPages->setCurrentIndex(1);
  const fs::path saved = l.dirs.root() / "cases.TXT";
  l.ui.Queue(test::SavedAs{saved, 1});
  p.SaveBtn->click();
  const std::vector<std::string> lines = ReadTextLines(saved);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_NE(lines[0].find("KEYWORD"), std::string::npos);
  EXPECT_NE(lines[0].find("Cosine"), std::string::npos);
  for (const char* hidden : {"CO-OCCURS", "DO NOT", "IS ABSENT"}) EXPECT_EQ(lines[0].find(hidden), std::string::npos);
  // No similarity-matrix choice for cases.
  w.OvcNotebook1->setCurrentIndex(TDendrogram::kStatisticsPage);
  EXPECT_TRUE(w.StatisticsPage->MatrixType->isHidden());
  EXPECT_EQ(w.StatisticsPage->CGrid->model()->rowCount(), 2 * 6 + 11);
  // No coefficient line for cases, and none named in the similarity title.
  EXPECT_EQ(Cell(*w.StatisticsPage->CGrid->model(), 2, 0), "");
  EXPECT_EQ(Cell(*w.StatisticsPage->CGrid->model(), 4, 0), "Similarity matrix : ");
}

}  // namespace proximity_pages_test
}  // namespace lexi
