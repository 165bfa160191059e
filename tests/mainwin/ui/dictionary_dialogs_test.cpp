// The dictionary's print dialog, the list of overlaps and the output dialog
// offscreen: a dictionary printed into a PDF file through the scripted
// services and read back with pdftotext, the print settings, the overlap
// review after a count and its "Delete", and the output dialog's boxes.
#include <QApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>

#include "engine/FrequencyReport.h"
#include "mainwin/ui/DictionariesPage.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/OutputDialog.h"
#include "mainwin/ui/OverlapDialog.h"
#include "mainwin/ui/PrintTreeDialog.h"
#include "mainwin/ui/QtUiServices.h"
#include "platform/IniFile.h"
#include "tests/mainwin/ui/SampleDataWindow.h"
#include "tests/support/ModalWindow.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace dictionary_dialogs_test {

namespace fs = std::filesystem;

// Makes the folder on each call, so whichever picture a run saves first still finds it;
// create_directories does nothing if the folder is already there.
fs::path Shots() {
  const fs::path shots = fs::path(LEXI_PROGRAM_DIR).parent_path() / "screenshots";
  fs::create_directories(shots);
  return shots;
}
// EXPECT rather than ASSERT: a picture that cannot be saved marks the test failed but lets the
// rest of its checks run.
void Shoot(QWidget& w, const char* name) {
  EXPECT_TRUE(w.grab().save(QString::fromStdString((Shots() / name).string())));
}

// The main window on three cases and the dictionary `catText`.
struct Launch {
  // Members are built in declaration order and destroyed in reverse, so the window is torn down
  // before the data module, the scripted services and the folders it uses.
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  fs::path cat;
  std::unique_ptr<TForm1> form;

  // `options` is appended inside the same [Lexitune] section, so it must be whole lines ending in
  // "\r\n", as "Full path=1\r\n" is.
  explicit Launch(const std::string& catText, const std::string& options = "") {
    const fs::path data = dirs.WriteTextTable("data/DOCS.DBF", {"the cat sat", "the dog ran", "a cat ran"});
    cat = dirs.Write("data/TOPICS.CAT", catText);
    dirs.Write("data/DOCS.OPT", "[Lexitune]\r\nCategory List=" + cat.string() + "\r\nCategorize=1\r\nLevel=2\r\n" + options);
    form = test::StartMainWindow({data.string(), "TEXT"}, dirs.folders, ui, dm, 900, 640);
    // Messages from start-up are dropped, so each test's checks of `shown` see only what its own
    // steps caused.
    ui.shown.clear();
  }
  MainSession& Session() { return form->Session(); }
  fs::path SettingsFile() { return Session().Settings.GlobalSettingsFile; }
};

// Prints through the dialog into `pdf`, after `set` chose its options.
void PrintToPdf(Launch& l, const fs::path& pdf, const std::function<void(TPrintTreeDlg&)>& set) {
  // This target is what the scripted services hand back when the dialog asks where to print.
  PrintTarget target;
  target.pdfFile = pdf;
  l.ui.Queue(target);
  bool printed = false;
  // The test stops here if OnModal reports that no TPrintTreeDlg came up after the click; the
  // second function runs on the dialog while it is modal.
  ASSERT_TRUE(test::OnModal<TPrintTreeDlg>([&] { l.form->DictPage->PrintBtn->click(); },
                                           [&](TPrintTreeDlg& d) {
                                             // While the dialog is open, the window's PrintTreeDlg
                                             // pointer names it; once it closes the pointer is
                                             // null again (checked after OnModal).
                                             EXPECT_EQ(l.form->PrintTreeDlg, &d);
                                             // The last printer entry is the PDF one, as the
                                             // settings test checks against kPdfEntry.
                                             // PrinterListChange is called by hand because setting
                                             // the index from code does not stand for a user's
                                             // choice here.
                                             d.PrinterList->setCurrentIndex(d.PrinterList->count() - 1);
                                             d.PrinterListChange();
                                             set(d);
                                             d.PrintBtn->click();
                                             // Printed() is read inside the callback, since the
                                             // dialog no longer exists once OnModal returns.
                                             printed = d.Printed();
                                           }));
  EXPECT_TRUE(printed);
  EXPECT_EQ(l.form->PrintTreeDlg, nullptr);
  // Exactly one prompt, the PDF file question, and no error message.
  EXPECT_EQ(l.ui.shown, std::vector<std::string>{"print: PDF file"});
}

// pdftotext writes to standard output ("-") and ends each page with a form feed. The loop cuts at
// every form feed, so any text after the last one is not kept; "a\fb\f" gives {"a", "b"}.
std::vector<std::string> PdfPages(const fs::path& pdf) {
  std::string text = test::RunCommand("pdftotext -enc UTF-8 '" + pdf.string() + "' -");
  std::vector<std::string> pages;
  size_t at = 0;
  for (size_t ff; (ff = text.find('\f', at)) != std::string::npos; at = ff + 1) pages.push_back(text.substr(at, ff - at));
  return pages;
}

// Five categories of eight entries each, weights 1 to 8.
std::string FortyEntries() {
  // Topic lines sit at the top level and their words one tab in; c = 2, e = 3 gives the line
  // "\tWORD23 (3)".
  std::string cat;
  for (int c = 1; c <= 5; ++c) {
    cat += "TOPIC" + std::to_string(c) + "\r\n";
    for (int e = 1; e <= 8; ++e) cat += "\tWORD" + std::to_string(c) + std::to_string(e) + " (" + std::to_string(e) + ")\r\n";
  }
  return cat;
}

TEST(DictionaryPrinting, PrintsTheTreeIntoAPdfFile) {
  // Forty-five lines at font size 20 in a single column are expected to need at least two pages,
  // which the ASSERT_GE below relies on.
  Launch l(FortyEntries());
  l.ui.fakeWallNow = std::chrono::system_clock::time_point(std::chrono::seconds(1797163200));  // 2026-12-13 12:00 UTC
  const fs::path pdf = l.dirs.root() / "out/topics.pdf";
  fs::create_directories(pdf.parent_path());
  // A title, the largest font, one column and hidden weights, so each page can be checked for the
  // title and for the absence of "(".
  PrintToPdf(l, pdf, [](TPrintTreeDlg& d) {
    d.isTitle->setChecked(true);
    d.TitleText->setText("Topic list");
    d.FontSize->setValue(20);
    d.LastColNo->setValue(1);
    d.IsNoWeight->setChecked(true);
  });
  const std::vector<std::string> pages = PdfPages(pdf);
  ASSERT_GE(pages.size(), 2u);
  std::string items;
  for (size_t p = 0; p < pages.size(); ++p) {
    const std::string& page = pages[p];
    // Each page repeats the title and carries the dictionary's file name and the date in
    // day/month/year order in its footer.
    EXPECT_NE(page.find("Topic list"), std::string::npos) << p;
    EXPECT_NE(page.find("TOPICS.CAT"), std::string::npos) << p;
    EXPECT_NE(page.find("13/12/2026"), std::string::npos) << p;
    // The page number must stand alone between blanks or the page's ends, so "1" is not found
    // inside "12" or inside the date.
    EXPECT_TRUE(std::regex_search(page, std::regex("(^|\\s)" + std::to_string(p + 1) + "(\\s|$)"))) << page;
    EXPECT_EQ(page.find("("), std::string::npos) << p;
    // The item lines in order: bullets before entries.
    const std::regex item("(\xE2\x80\xA2\\s*)?(TOPIC\\d|WORD\\d\\d)");
    for (auto it = std::sregex_iterator(page.begin(), page.end(), item);
         it != std::sregex_iterator(); ++it)
      items += std::string((*it)[1].matched ? "*" : "") + (*it)[2].str() + " ";
  }
  // Across all pages in order: each topic without a bullet, then its eight words with one, e.g.
  // "TOPIC1 *WORD11 ... *WORD18 TOPIC2 ...".
  std::string want;
  for (int c = 1; c <= 5; ++c) {
    want += "TOPIC" + std::to_string(c) + " ";
    for (int e = 1; e <= 8; ++e) want += "*WORD" + std::to_string(c) + std::to_string(e) + " ";
  }
  EXPECT_EQ(items, want);
  // The choices went to section "Printing".
  const IniFile ini = IniFile::Load(l.SettingsFile());
  EXPECT_EQ(ini.ReadInteger("Printing", "Font size", 0), 20);
  EXPECT_EQ(ini.ReadString("Printing", "Title Text", ""), "Topic list");
  EXPECT_EQ(ini.ReadInteger("Printing", "Columns", 0), 1);
}

TEST(DictionaryPrinting, TheSecondColumnStartsAtItsOffset) {
  // One hundred top-level categories, C100 to C199, with no entries below them.
  std::string cat;
  for (int i = 100; i < 200; ++i) cat += "C" + std::to_string(i) + "\r\n";
  Launch l(cat);
  const fs::path pdf = l.dirs.root() / "columns.pdf";
  // No title and no footer, so the first word in the bounding-box listing is the first item, C100.
  PrintToPdf(l, pdf, [](TPrintTreeDlg& d) {
    d.FontSize->setValue(12);
    d.LastColNo->setValue(2);
    d.isTitle->setChecked(false);
    d.isFooter->setChecked(false);
  });
  // -bbox lists every word of page 1 with its box; only xMin and the word's text are used.
  const std::string html = test::RunCommand("pdftotext -f 1 -l 1 -bbox '" + pdf.string() + "' -");
  std::vector<std::pair<double, std::string>> words;
  const std::regex word("<word xMin=\"([0-9.]+)\"[^>]*>([^<]*)</word>");
  for (auto it = std::sregex_iterator(html.begin(), html.end(), word); it != std::sregex_iterator(); ++it)
    words.emplace_back(std::stod((*it)[1]), (*it)[2]);
  ASSERT_GT(words.size(), 10u);
  // The printable area of the PDF page: A4 with 10 mm margins at 1200 dpi;
  // left margin W / 30, second column at (W - 2 margin) / 2 after it.
  const QPageLayout page(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                         QPageLayout::Millimeter);
  // Device pixels at 1200 dpi are turned into points by 72/1200. leftPt adds the page's own 10 mm
  // left margin, already in points.
  const int w = page.paintRectPixels(1200).width();
  const int margin = w / 30;
  const double leftPt = page.paintRect(QPageLayout::Point).left();
  const double first = leftPt + margin * 72.0 / 1200;
  // Integer arithmetic: for an odd w - 2 * margin, the half is rounded down before conversion.
  const double second = leftPt + (margin + (w - 2 * margin) * 1 / 2) * 72.0 / 1200;
  EXPECT_EQ(words[0].second, "C100");
  // Within one point, which allows for rounding in the PDF and in pdftotext.
  EXPECT_NEAR(words[0].first, first, 1.0);
  // Items fill the first column, then the second begins.
  size_t k = 1;
  while (k < words.size() && words[k].first < first + 50) ++k;
  // At least one word must lie more than 50 points right of the first column; otherwise there is
  // no second column to check.
  ASSERT_LT(k, words.size());
  // Items are printed in order, so if k words sit in the first column, the second column starts
  // with C(100 + k).
  EXPECT_EQ(words[k].second, "C" + std::to_string(100 + k));
  EXPECT_NEAR(words[k].first, second, 1.0);
}

TEST(DictionaryPrinting, DialogControlsSettingsAndAFileThatCannotBeMade) {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  // Stored values out of range or unreadable: Content 2 has no entry without "Selected", Columns 9
  // is above the box's maximum, and "x" is not a number. The checks below show them as index 0, 7
  // and the default 8.
  const fs::path settings = dirs.Write("settings/Lexitune.INI", "[Printing]\r\nContent=2\r\nColumns=9\r\nFont size=x\r\n");
  CategoryTree tree;
  tree.SetLines({"A", "\tB (1)"}, "t");
  // CanSelect is false here, so the content list has only two entries; the settings path points at
  // the file just written.
  TPrintTreeDlg::Source source{&tree, QFont(), "/d/T.CAT", false, settings};
  {
    TPrintTreeDlg d(ui, source);
    EXPECT_EQ(d.windowTitle(), "Print Categorization Dictionary");
    ASSERT_EQ(d.PrintWhat->count(), 2);
    EXPECT_EQ(d.PrintWhat->itemText(1), "As shown");
    EXPECT_EQ(d.PrintWhat->currentIndex(), 0);
    EXPECT_EQ(d.LastColNo->value(), 7);
    EXPECT_EQ(d.FontSize->value(), 8);
    EXPECT_EQ(std::make_pair(d.FontSize->minimum(), d.FontSize->maximum()), std::make_pair(3, 20));
    EXPECT_EQ(std::make_pair(d.LastColNo->minimum(), d.LastColNo->maximum()), std::make_pair(1, 7));
    EXPECT_TRUE(d.IsNoWeight->isChecked());
    EXPECT_FALSE(d.isPageBreak->isChecked());
    EXPECT_FALSE(d.isTitle->isChecked());
    EXPECT_EQ(d.PrinterList->itemText(d.PrinterList->count() - 1), TPrintTreeDlg::kPdfEntry);
    // Every check box and button has a caption.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{d.IsNoWeight, d.isPageBreak, d.isFooter,
                                                                      d.isFilename, d.isPageNumber, d.isDate,
                                                                      d.PropertiesBtn, d.PrintBtn, d.ElPopupButton2})
      EXPECT_FALSE(b->text().isEmpty());
    EXPECT_EQ(d.isPageBreak->text(), "Start new page on root category");
    EXPECT_EQ(d.PropertiesBtn->text(), "Properties...");
    // "Footer" enables its three boxes and their label.
    d.isFooter->setChecked(false);
    for (QWidget* w : std::initializer_list<QWidget*>{d.FooterLabel, d.isFilename, d.isPageNumber, d.isDate})
      EXPECT_FALSE(w->isEnabled());
    d.isFooter->setChecked(true);
    EXPECT_TRUE(d.isDate->isEnabled());
    // A fixed width keeps the picture the same from run to run.
    d.resize(420, d.sizeHint().height());
    Shoot(d, "print_tree_dialog.png");

    // No file named: the dialog stays, nothing printed, nothing said.
    d.PrinterList->setCurrentIndex(d.PrinterList->count() - 1);
    d.PrinterListChange();
    d.show();
    // No answer to the file question stands for a cancelled choice: the dialog stays open and the
    // only message is the prompt itself.
    ui.Queue(std::nullopt);
    d.PrintBtn->click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_FALSE(d.Printed());
    EXPECT_EQ(ui.shown, std::vector<std::string>{"print: PDF file"});
    // A PDF file in a folder that does not exist: a message naming it,
    // nothing printed.
    PrintTarget target;
    target.pdfFile = dirs.root() / "missing/x.pdf";
    ui.Queue(target);
    // Font size 11 is set before the failing print, so the value written when the dialog is freed
    // can be told from the stored 20 or the default.
    d.FontSize->setValue(11);
    d.PrintBtn->click();
    EXPECT_FALSE(d.Printed());
    // The two prompts, then the error as the third message; after it the dialog is hidden.
    ASSERT_EQ(ui.shown.size(), 3u);
    EXPECT_EQ(ui.shown[2], "error: Cannot make the file " + target.pdfFile.string() + ".");
    EXPECT_FALSE(d.isVisible());
  }
  // Freed: the choices written back, the stored content kept valid.
  const IniFile ini = IniFile::Load(settings);
  EXPECT_EQ(ini.ReadInteger("Printing", "Font size", 0), 11);
  EXPECT_EQ(ini.ReadInteger("Printing", "Columns", 0), 7);
  EXPECT_EQ(ini.ReadInteger("Printing", "Content", -1), 0);
  // With "Select items" ticked the list offers "Selected".
  source.CanSelect = true;
  // With CanSelect set, a third entry, "Selected", is offered.
  TPrintTreeDlg selectable(ui, source);
  EXPECT_EQ(selectable.PrintWhat->count(), 3);
  EXPECT_EQ(selectable.PrintWhat->itemText(2), "Selected");
}

// A settings file that cannot be written: Cancel, or Print, says so once,
// and freeing the dialog afterwards does not say it again.
TEST(DictionaryPrinting, AnUnwritableSettingsFileIsReportedOnce) {
  test::TestFolders dirs;
  CategoryTree tree;
  tree.SetLines({"A", "\tB (1)"}, "t");
  // The "missing" folder is never made, so the settings file cannot be written.
  const fs::path settings = dirs.root() / "missing/Lexitune.INI";
  const TPrintTreeDlg::Source source{&tree, QFont(), "/d/T.CAT", false, settings};
  // Counts the shown messages that begin with "error:"; rfind at position 0 is a prefix test.
  const auto errors = [](const std::vector<std::string>& shown) {
    return std::count_if(shown.begin(), shown.end(), [](const std::string& s) { return s.rfind("error:", 0) == 0; });
  };
  {
    // New services for each case, so the error count starts at zero.
    test::ScriptedUiServices ui;
    {
      TPrintTreeDlg d(ui, source);
      // ElPopupButton2 is the Cancel case of the comment above: one error is reported at once.
      d.ElPopupButton2->click();
      EXPECT_EQ(errors(ui.shown), 1);
    }
    // Destroying the dialog after that adds no second error.
    EXPECT_EQ(errors(ui.shown), 1);
  }
  {
    test::ScriptedUiServices ui;
    {
      TPrintTreeDlg d(ui, source);
      d.PrinterList->setCurrentIndex(d.PrinterList->count() - 1);
      d.PrinterListChange();
      PrintTarget target;
      target.pdfFile = dirs.root() / "out.pdf";
      ui.Queue(target);
      d.PrintBtn->click();
      // Printing to the PDF still succeeds, although its settings cannot be saved.
      EXPECT_TRUE(d.Printed());
      EXPECT_EQ(errors(ui.shown), 1);
    }
    EXPECT_EQ(errors(ui.shown), 1);
  }
}

// "cat" appears under ANIMALS/pets and under PLANTS/garden, and "dog" under ANIMALS/pets and
// ANIMALS/wild: two overlapping words, four rows in the review.
constexpr const char* kOverlaps =
    "ANIMALS\r\n\tpets\r\n\t\tcat (1)\r\n\t\tdog (1)\r\n\twild\r\n\t\tdog (2)\r\nPLANTS\r\n\tgarden\r\n\t\tcat (1)\r\n";

TEST(OverlapDialog, CountReviewsTheOverlapsAndDeleteRemovesOne) {
  Launch l(kOverlaps, "Full path=1\r\n");
  // The test relies on the session's Collapse option being on.
  ASSERT_TRUE(l.Session().Options.Collapse);
  // This answer is used by the question the count asks when it finds overlaps.
  l.ui.Queue(1);  // "Cancel and review duplicates"
  std::vector<std::string> shownRows;
  bool deleteAtFirst = true, deleteOnRow = false;
  const bool seen = test::OnModal<TOverlapDlg>(
      [&] {
        // Showing the frequencies page starts the count; qWait lets it run until the overlap
        // dialog is modal.
        l.form->Notebook->setCurrentIndex(kFrequenciesPage);
        QTest::qWait(50);
      },
      [&](TOverlapDlg& d) {
        EXPECT_EQ(d.windowTitle(), "List of Overlaps");
        EXPECT_EQ(d.Grid->horizontalHeaderItem(0)->text(), "ITEM");
        EXPECT_EQ(d.Grid->horizontalHeaderItem(1)->text(), "CATEGORY");
        for (int r = 0; r < d.Grid->rowCount(); ++r)
          shownRows.push_back((d.Grid->item(r, 0)->text() + " " + d.Grid->item(r, 1)->text()).toStdString());
        // Delete starts disabled, since no row is selected yet.
        deleteAtFirst = d.DeleteBtn->isEnabled();
        int wild = -1;
        for (int r = 0; r < d.Grid->rowCount(); ++r)
          if (d.Grid->item(r, 1)->text() == "ANIMALS/WILD") wild = r;
        if (wild >= 0) {
          d.Grid->selectRow(wild);
          deleteOnRow = d.DeleteBtn->isEnabled();
          Shoot(d, "overlap_dialog.png");
          d.DeleteBtn->click();
          // Deleting the selected row leaves three of the four.
          EXPECT_EQ(d.Grid->rowCount(), 3);
        }
        d.CloseBtn->click();
      });
  ASSERT_TRUE(seen);
  // Sorted, because only which rows appear is checked, not their order.
  std::sort(shownRows.begin(), shownRows.end());
  EXPECT_EQ(shownRows, (std::vector<std::string>{"CAT ANIMALS/PETS", "CAT PLANTS/GARDEN", "DOG ANIMALS/PETS",
                                                 "DOG ANIMALS/WILD"}));
  EXPECT_FALSE(deleteAtFirst);
  EXPECT_TRUE(deleteOnRow);
  // Only "dog (2)" is gone from the file; "wild" stays as a category without entries.
  EXPECT_EQ(test::ReadBytes(l.cat),
            "ANIMALS\r\n\tpets\r\n\t\tcat (1)\r\n\t\tdog (1)\r\n\twild\r\nPLANTS\r\n\tgarden\r\n\t\tcat (1)\r\n");
  // Events queued while the dialog closed are run, leaving the window on the dictionaries page
  // with a recount pending.
  QApplication::processEvents();
  EXPECT_EQ(l.form->Notebook->currentIndex(), kDictionariesPage);
  EXPECT_TRUE(l.Session().State.RecountNeeded);
}

TEST(OverlapDialog, DeleteStaysOffWhileTheDictionaryIsLocked) {
  bool locked = true;
  int deletes = 0;
  // The delete function counts its calls and reports success; the comma operator returns true
  // after the increment. The lock function reads `locked`.
  TOverlapDlg d({[&](const OverlapRow&) { return ++deletes, true; }, [&] { return locked; }});
  // Each row is word, category and entry path.
  d.SetRows({{"DOG", "A", "\\A\\dog (1)"}, {"DOG", "B", "\\B\\dog (1)"}});
  d.Grid->selectRow(1);
  EXPECT_FALSE(d.DeleteBtn->isEnabled());
  // Calling the handler directly while locked still deletes nothing, so the lock is checked in the
  // handler, not only through the button.
  d.DeleteBtnClick();
  EXPECT_EQ(deletes, 0);
  locked = false;
  // Clearing and selecting again changes the selection, which makes the button's state be worked
  // out anew with the lock now off.
  d.Grid->clearSelection();
  d.Grid->selectRow(1);
  ASSERT_TRUE(d.DeleteBtn->isEnabled());
  d.DeleteBtn->click();
  EXPECT_EQ(deletes, 1);
  // The deleted row (category B) is removed from the dialog's rows; A remains.
  ASSERT_EQ(d.Rows().size(), 1u);
  EXPECT_EQ(d.Rows()[0].Category, "A");
}

ReportCaptions Captions() {
  // Labels are built from these; e.g. Show and SortWordList give "Included keywords sorted by
  // Frequency".
  ReportCaptions c;
  c.Show = "Included";
  c.SortWordList = "Frequency";
  c.KwicWord = "CAT";
  c.KwicOrder = "Record";
  c.CrossValue = "Keyword frequency";
  c.CrossWith = "SOURCE";
  c.SortTableList = "Keyword";
  c.DisplayStat = "None";
  return c;
}

TEST(OutputDialog, ShowsTheGroupThreeBoxesAndTheirLabels) {
  test::ScriptedUiServices ui;
  ReportExtras extras;
  // SaveKwic is the only extra given. In the result the keyword-in-context box and its label are
  // enabled, and the crosstabulation pair is disabled.
  extras.SaveKwic = [](const fs::path&) {};
  TOutputDlg d(CheckDialog(kOutputDialogCaption, kOutputGroupCaption, kOutputDialogHelpTopic),
               FrequencyReportChoices(Captions(), extras), ui);
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  EXPECT_EQ(d.windowTitle(), "Output Dialog");
  EXPECT_EQ(d.GroupBox1->title(), "Output to TABULON notebook");
  std::vector<std::string> boxes, labels;
  for (QCheckBox* b : d.findChildren<QCheckBox*>())
    if (b->isVisible()) boxes.push_back((b->isEnabled() ? "" : "-") + b->text().toStdString());
  for (QLabel* l : d.findChildren<QLabel*>())
    if (l->isVisible()) labels.push_back((l->isEnabled() ? "" : "-") + l->text().toStdString());
  EXPECT_EQ(boxes, (std::vector<std::string>{"Current frequency matrix:", "-Current crosstabulation matrix:",
                                             "Current keyword-in-context matrix:"}));
  // The crosstabulation label is CrossValue by CrossWith sorted by SortTableList, with DisplayStat
  // in brackets.
  EXPECT_EQ(labels, (std::vector<std::string>{"Included keywords sorted by Frequency",
                                              "-Keyword frequency by SOURCE sorted by Keyword (None)",
                                              "CAT sorted by Record"}));
  EXPECT_EQ(d.HelpBtn->text(), "&Help");
  EXPECT_EQ(d.OKBtn->text(), "OK");
  EXPECT_EQ(d.CancelBtn->text(), "Cancel");
  d.HelpBtn->click();
  // Help goes through the services with topic 2.
  EXPECT_EQ(ui.shown, std::vector<std::string>{"help: 2"});
  Shoot(d, "output_dialog.png");
  // The hidden statistics stay ticked, the dendrogram unticked without one.
  const std::vector<bool> states = d.States();
  EXPECT_TRUE(states[kSaveLexitune]);
  EXPECT_FALSE(states[kOutputDendrogram]);
}

TEST(OutputDialog, CancelLeavesTheReportFileAsItWas) {
  test::TestFolders dirs;
  // Earlier content, so the checks can see whether a cancelled write left the file alone.
  const fs::path out = dirs.Write("program/LEXITUNE.OUT", "earlier\r\n");
  // The real Qt services, so WriteFrequencyReport actually opens the output dialog modally.
  QtUiServices ui;
  FrequencyReportInput input;
  input.Captions = Captions();
  bool written = true;
  ASSERT_TRUE(test::OnModal<TOutputDlg>(
      [&] { written = WriteFrequencyReport(out, input, AnalysisOptions{}, {}, ui); },
      [](TOutputDlg& d) { d.CancelBtn->click(); }));
  // Cancel makes WriteFrequencyReport return false without touching the file.
  EXPECT_FALSE(written);
  EXPECT_EQ(test::ReadBytes(out), "earlier\r\n");
  // OK writes it anew.
  ASSERT_TRUE(test::OnModal<TOutputDlg>(
      [&] { written = WriteFrequencyReport(out, input, AnalysisOptions{}, {}, ui); },
      [](TOutputDlg& d) { d.OKBtn->click(); }));
  EXPECT_TRUE(written);
  // OK rewrites the file with the report, whose heading is checked.
  EXPECT_NE(test::ReadBytes(out).find("KEYWORD FREQUENCY ANALYSIS"), std::string::npos);
}

}  // namespace dictionary_dialogs_test
}  // namespace lexi
