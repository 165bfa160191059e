// The result grids of the main window on the sample data: the stripes of
// the "Guidelines" toggle as painted, the print buttons' proposed titles and
// their printouts through the scripted services, and a screenshot of the
// crosstab page with guidelines on.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QHeaderView>
#include <QTest>
#include <regex>

#include "engine/DataModule.h"
#include "mainwin/PageFlow.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/QtText.h"
#include "platform/Cp1252.h"
#include "tests/mainwin/ui/SampleDataWindow.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace grid_printing_test {

namespace fs = std::filesystem;

// Scripted services that also keep the text each input box proposed.
class TitleUi : public test::ScriptedUiServices {
 public:
  std::vector<std::string> proposed;
  std::optional<std::string> InputText(const std::string& caption, const std::string& prompt,
                                       const std::string& initial) override {
    proposed.push_back(initial);
    return ScriptedUiServices::InputText(caption, prompt, initial);
  }
};

using SampleWindow = test::SampleDataWindow<TitleUi>;

int PdfPages(const fs::path& pdf) {
  std::smatch m;
  const std::string info = test::RunCommand("pdfinfo '" + pdf.string() + "'");
  return std::regex_search(info, m, std::regex("Pages:\\s+([0-9]+)")) ? std::stoi(m[1]) : -1;
}

// The colour painted near the left edge of a cell, as 0xRRGGBB.
QRgb Painted(const QImage& shot, QTableView& grid, int row, int column) {
  const QRect cell = grid.visualRect(grid.model()->index(row, column));
  return shot.pixel(cell.left() + 2, cell.center().y()) & 0xFFFFFF;
}
QRgb Role(QTableView& grid, QPalette::ColorRole role) { return grid.palette().color(role).rgb() & 0xFFFFFF; }

TEST(GridPrinting, CrosstabStripesTitleAndScreenshot) {
  SampleWindow w;
  ASSERT_FALSE(w.form->Finished()) << (w.ui.shown.empty() ? "" : w.ui.shown[0]);
  TForm1& form = *w.form;
  form.Notebook->setCurrentIndex(kCrosstabPage);
  QTableView& grid = *form.CrossPage->CrossGrid;
  ASSERT_GT(grid.model()->rowCount(), 3);
  grid.selectRow(2);

  // Guidelines up: only column 0 of the selected row is coloured.
  if (form.CrossPage->CGrid->isChecked()) form.CrossPage->CGrid->click();
  QCoreApplication::processEvents();
  QImage shot = grid.viewport()->grab().toImage();
  EXPECT_EQ(Painted(shot, grid, 2, 0), Role(grid, QPalette::Dark));
  EXPECT_EQ(Painted(shot, grid, 2, 1), Role(grid, QPalette::Base));
  EXPECT_EQ(Painted(shot, grid, 1, 1), Role(grid, QPalette::Base));

  // Guidelines down: odd data rows white, even ones pale cyan, the selected
  // row in the highlight colour.
  form.CrossPage->CGrid->click();
  ASSERT_TRUE(form.CrossPage->CGrid->isChecked());
  QCoreApplication::processEvents();
  shot = grid.viewport()->grab().toImage();
  EXPECT_EQ(Painted(shot, grid, 0, 1), 0xFFFFFFu);
  EXPECT_EQ(Painted(shot, grid, 1, 1), 0xC6FFFFu);
  EXPECT_EQ(Painted(shot, grid, 3, 0), 0xC6FFFFu);
  EXPECT_EQ(Painted(shot, grid, 2, 1), Role(grid, QPalette::Highlight));

  const fs::path shots = fs::path(LEXI_PROGRAM_DIR).parent_path() / "screenshots";
  fs::create_directories(shots);
  const fs::path file = shots / "main_page_3_crosstab_guidelines.png";
  ASSERT_TRUE(form.grab().save(QString::fromStdString(file.string())));

  // The print button proposes its title; the printout is the chosen pages.
  ASSERT_TRUE(form.CrossPage->PrintCrossBtn->isEnabled());
  const fs::path pdf = w.dirs.root() / "cross.pdf";
  w.ui.Queue(std::string("My crosstab"));
  PrintTarget target;
  target.pdfFile = pdf;
  target.fromPage = target.toPage = 1;
  w.ui.Queue(target);
  form.CrossPage->PrintCrossBtn->click();
  ASSERT_EQ(w.ui.proposed.size(), 1u);
  const std::string expected = FromQString(form.CrossPage->DisplayStat->currentText()) + " of " +
                               cp1252::ToLower(FromQString(form.CrossPage->Lexitune->currentText())) + " by SOURCE (sorted by " +
                               cp1252::ToLower(FromQString(form.CrossPage->SortTableList->currentText())) + ")";
  EXPECT_EQ(w.ui.proposed[0], expected);
  EXPECT_EQ(form.PrintTitle, "My crosstab");
  EXPECT_EQ(PdfPages(pdf), 1);
  EXPECT_NE(test::RunCommand("pdftotext '" + pdf.string() + "' -").find("My crosstab"), std::string::npos);

  // A heading click names the clicked heading, as it is.
  form.CrossGridClickSort(1);
  const std::string heading = FromQString(grid.model()->headerData(1, Qt::Horizontal).toString());
  w.ui.Queue(std::nullopt);
  form.CrossPage->PrintCrossBtn->click();
  ASSERT_EQ(w.ui.proposed.size(), 2u);
  EXPECT_NE(w.ui.proposed[1].find("(sorted by " + heading + ")"), std::string::npos) << w.ui.proposed[1];
  EXPECT_TRUE(w.ui.AllAnswersUsed());
}

TEST(GridPrinting, FrequencyGridPrintsTheChosenRange) {
  SampleWindow w;
  ASSERT_FALSE(w.form->Finished());
  TForm1& form = *w.form;
  form.FreqPage->Show->setCurrentIndex(0);  // "All"
  form.Notebook->setCurrentIndex(kFrequenciesPage);
  ASSERT_GE(form.FreqPage->WordGrid->model()->rowCount(), 200);
  const fs::path pdf = w.dirs.root() / "words.pdf";
  w.ui.Queue(std::string("Words"));
  PrintTarget target;
  target.pdfFile = pdf;
  target.fromPage = 2;
  target.toPage = 3;
  w.ui.Queue(target);
  form.FreqPage->PrintWordBtn->click();
  ASSERT_EQ(w.ui.proposed.size(), 1u);
  EXPECT_EQ(w.ui.proposed[0], FromQString(form.FreqPage->Show->currentText()) + " words sorted by " +
                                  cp1252::ToLower(FromQString(form.FreqPage->SortWordList->currentText())));
  EXPECT_EQ(PdfPages(pdf), 2);
  EXPECT_TRUE(w.ui.AllAnswersUsed());
}

}  // namespace grid_printing_test
}  // namespace lexi
