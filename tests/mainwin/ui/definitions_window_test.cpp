// The definitions window offscreen on the thesaurus database of the build,
// with a small committed spelling dictionary for the words of a pattern:
// its lookups against independent readings of WordNet, its failures, its
// look and first placement; and its callers in the main window (the
// dictionary tree, "View definition", the frequency grid and closing).
#include <QApplication>
#include <QScreen>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <fstream>

#include "engine/Speller.h"
#include "mainwin/ui/CategoryTreeModel.h"
#include "mainwin/ui/DictionariesPage.h"
#include "mainwin/ui/FrequenciesPage.h"
#include "mainwin/ui/MainWindow.h"
#include "mainwin/ui/DragDictDialog.h"
#include "mainwin/ui/DragDictGridModel.h"
#include "mainwin/ui/OutlineView.h"
#include "mainwin/ui/QtText.h"
#include "mainwin/ui/SuggestDialog.h"
#include "platform/Cp1252.h"
#include "tests/mainwin/ui/SampleDataWindow.h"
#include "tests/mainwin/ui/Screenshots.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"
#include "thesaurus/WWError.h"
#include "thesaurus/ui/DefWindow.h"

namespace lexi {
namespace definitions_window_test {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// Every test here needs the database the build generated under the program directory; SetUp stops
// a test when it is absent, LayOutProgram links it in, and the damaged-database test reads its
// bytes.
fs::path BuiltDatabase() { return ThesaurusDatabaseFile(LEXI_PROGRAM_DIR); }

// The fields of a line as Python's csv module writes them.
Lines CsvFields(const std::string& line) {
  // Starts with one empty field, so an empty line gives one empty field. Inside quotes a doubled
  // quote adds one quote; any other quote toggles the quoted state, and a comma outside quotes
  // opens the next field. For example, a,"b,""c""" gives the two fields a and b,"c".
  Lines out(1);
  bool quoted = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"' && i + 1 < line.size() && line[i + 1] == '"') {
      out.back() += '"';
      ++i;
    } else if (c == '"') {
      quoted = !quoted;
    } else if (c == ',' && !quoted) {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// The window's lines for DOG from the thesaurus reference (one row per
// sense: query, part of speech, matched member, gloss).
Lines DogLines() {
  // Indexed by the number in the second column, 0 to 3. The spaces around each name plus the " - "
  // appended below give two spaces before the dash, as in "DOG (noun)  - ...".
  static const char* const kPos[] = {" (noun) ", " (verb) ", " (adjective) ", " (adverb) "};
  std::ifstream f(std::string(LEXI_SOURCE_DIR) + "/tests/thesaurus/data/thesaurus_lookups.csv", std::ios::binary);
  Lines out;
  for (std::string line; std::getline(f, line);) {
    const Lines fields = CsvFields(line);
    // Only four-field rows whose query is exactly "dog" count; the matched member is upper-cased
    // to match how the window shows it.
    if (fields.size() == 4 && fields[0] == "dog")
      out.push_back(cp1252::ToUpper(fields[2]) + kPos[std::stoi(fields[1])] + " - " + fields[3]);
  }
  return out;
}

// The window's lines for query from the definitions reference.
Lines ReferenceLines(const std::string& query) {
  // Each line is a query, a tab, and one expected window line, so a query with several senses has
  // several lines kept in file order.
  std::ifstream f(test::Fixture("definitions/definition_lines.tsv"), std::ios::binary);
  Lines out;
  for (std::string line; std::getline(f, line);)
    if (line.substr(0, line.find('\t')) == query) out.push_back(line.substr(line.find('\t') + 1));
  return out;
}

// The spelling dictionary's words that begin with prefix, upper-cased, in
// byte order: read from the fixture itself.
Lines FixtureWordsFrom(const std::string& prefix) {
  std::ifstream f(test::Fixture("definitions/Proof/Defs.dic"), std::ios::binary);
  Lines out;
  std::string line;
  // The first line of the dictionary holds the word count, not a word, so it is skipped before the
  // stems are read.
  std::getline(f, line);  // the word count
  while (std::getline(f, line)) {
    // Text after a '/' holds affix flags, so only the stem before it is compared. The prefix test
    // is case-sensitive against the stem as stored.
    const std::string stem = line.substr(0, line.find('/'));
    if (stem.compare(0, prefix.size(), prefix) == 0) out.push_back(cp1252::ToUpper(stem));
  }
  // The stems are sorted after upper-casing, which gives the byte order that the window's list is
  // expected to have.
  std::sort(out.begin(), out.end());
  return out;
}

Lines Items(const QListWidget& list) {
  Lines out;
  for (int i = 0; i < list.count(); ++i) out.push_back(FromQString(list.item(i)->text()));
  return out;
}

// The small dictionary as the program's "American" one; the database
// linked in under another letter case.
void LayOutProgram(const fs::path& program, bool withDatabase) {
  // The fixture becomes the American dictionary. The database link is named in lower case while
  // the error text expects DIru16.WWD, so lookups must find the file whatever its letter case.
  // Passing false leaves no database at all.
  fs::create_directories(program / "Proof");
  fs::copy_file(test::Fixture("definitions/Proof/Defs.dic"), program / "Proof/American.dic");
  fs::copy_file(test::Fixture("definitions/Proof/Defs.aff"), program / "Proof/American.aff");
  if (withDatabase) fs::create_symlink(BuiltDatabase(), program / "Proof/diru16.wwd");
}

// The members are built in declaration order and destroyed in reverse, so the window is destroyed
// before the speller and the UI services it was given.
struct Window {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  Speller spell;
  std::unique_ptr<TDefWindow> w;
  explicit Window(bool withDatabase = true) {
    const fs::path program = dirs.folders.programFolder;
    LayOutProgram(program, withDatabase);
    w = std::make_unique<TDefWindow>(program, ui, spell,
                                     [program] { return SpellerSetup{program, {}, false, false}; });
  }
};

class DefWindowTest : public ::testing::Test {
 protected:
  // Without the generated database every lookup would fail, so each test stops here with a clear
  // reason instead.
  void SetUp() override { ASSERT_TRUE(fs::exists(BuiltDatabase())) << "the build did not generate DIru16.WWD"; }
};

// Each case gives the text typed, the expected word list and the expected definition lines. A
// sense number in parentheses and extra spaces are dropped before the lookup. A pattern lists the
// dictionary words with that prefix, and the definitions shown are those of the first word listed.
TEST_F(DefWindowTest, WordsEntriesAndPatterns) {
  struct Case {
    const char* text;
    Lines words;
    Lines lines;
  };
  const Case cases[] = {
      {"dog", {"dog"}, DogLines()},
      {"word (2)", {"word"}, ReferenceLines("word")},
      {"  word   (1)", {"word"}, ReferenceLines("word")},
      {"hap*", FixtureWordsFrom("hap"), ReferenceLines("hap")},
      {"hap ?*", FixtureWordsFrom("hap"), ReferenceLines("hap")},
      {"HA*", FixtureWordsFrom("ha"), ReferenceLines("hap")},
      // No dictionary word begins so; a one-letter prefix lists nothing.
      {"qqq*", {}, {}},
      {"h*", {}, {}},
      // A word with no synset is still listed.
      {"xyzzyq", {"xyzzyq"}, {}},
  };
  // One window serves every case in turn, so each lookup must replace the lists left by the one
  // before it.
  Window t;
  // These guards keep the pattern cases from passing when the fixture or the reference holds
  // nothing for "hap".
  ASSERT_GE(FixtureWordsFrom("hap").size(), 3u);
  ASSERT_FALSE(ReferenceLines("hap").empty());
  for (const Case& c : cases) {
    t.w->FindWordList(c.text);
    EXPECT_EQ(Items(*t.w->WordList), c.words) << c.text;
    EXPECT_EQ(Items(*t.w->Definition), c.lines) << c.text;
    // A non-empty list selects its first row; an empty one leaves no current row (-1).
    EXPECT_EQ(t.w->WordList->currentRow(), c.words.empty() ? -1 : 0) << c.text;
    // The word shown; an empty list shows none and leaves it as it was.
    if (!c.words.empty()) {
      EXPECT_EQ(FromQString(t.w->Panel1->text()), c.words.front()) << c.text;
    }
  }
  // DogLines is checked against a known first sense, so the "dog" case cannot pass against an
  // empty or misparsed reference.
  const Lines dog = DogLines();
  ASSERT_GE(dog.size(), 2u);
  EXPECT_EQ(dog.front().rfind("DOG (noun)  - a member of the genus Canis", 0), 0u);
  // Google Test builds the streamed message only when the check fails, so front() is called only
  // on a non-empty list.
  EXPECT_TRUE(t.ui.shown.empty()) << t.ui.shown.front();
}

TEST_F(DefWindowTest, ClickAndKeyboardShowTheChosenWord) {
  Window t;
  t.w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(t.w.get()));
  t.w->FindWordList("hap*");
  const Lines words = Items(*t.w->WordList);
  // This is the position of HAPLESS, or the list size when it is missing, which the next assertion
  // rejects.
  const int hapless = static_cast<int>(std::find(words.begin(), words.end(), "HAPLESS") - words.begin());
  ASSERT_LT(hapless, static_cast<int>(words.size()));
  QListWidget& list = *t.w->WordList;
  // This is a real click at the centre of the item's rectangle in viewport coordinates, so the
  // list's own selection handling drives the lookup.
  QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(hapless)).center());
  EXPECT_EQ(FromQString(t.w->Panel1->text()), "HAPLESS");
  EXPECT_EQ(Items(*t.w->Definition), ReferenceLines("hapless"));
  // The first word again, chosen by the keyboard.
  list.setFocus();
  // Home moves the current row to 0, and that change alone must re-show the first word and its
  // definitions.
  QTest::keyClick(&list, Qt::Key_Home);
  EXPECT_EQ(FromQString(t.w->Panel1->text()), words.front());
  EXPECT_EQ(Items(*t.w->Definition), ReferenceLines("hap"));
  EXPECT_TRUE(t.ui.shown.empty()) << t.ui.shown.front();
}

// Each lookup without the database shows exactly one error naming the file. The failure is not
// remembered, and the file is looked for again on every call.
TEST_F(DefWindowTest, MissingDatabaseFailsEachLookupUntilItIsThere) {
  Window t(false);
  for (const char* text : {"dog", "word (1)"}) {
    t.ui.shown.clear();
    t.w->FindWordList(text);
    ASSERT_EQ(t.ui.shown.size(), 1u) << text;
    EXPECT_EQ(t.ui.shown[0].rfind("error: Cannot open ", 0), 0u) << t.ui.shown[0];
    EXPECT_NE(t.ui.shown[0].find("DIru16.WWD"), std::string::npos) << t.ui.shown[0];
    // The word list was filled before the lookup failed.
    EXPECT_EQ(Items(*t.w->WordList).size(), 1u);
    EXPECT_TRUE(Items(*t.w->Definition).empty());
  }
  // Put in place under another letter case, the file is found.
  fs::create_symlink(BuiltDatabase(), t.dirs.folders.programFolder / "Proof/dIRU16.wwd");
  t.ui.shown.clear();
  t.w->FindWordList("dog");
  EXPECT_EQ(Items(*t.w->Definition), DogLines());
  EXPECT_TRUE(t.ui.shown.empty()) << t.ui.shown.front();
}

TEST_F(DefWindowTest, DamagedDatabaseShowsTheReadersError) {
  const std::string whole = test::ReadBytes(BuiltDatabase());
  // The file is cut to four sizes: empty, 39 bytes, half the file, and all but the last byte.
  for (size_t keep : {size_t{0}, size_t{39}, whole.size() / 2, whole.size() - 1}) {
    Window t(false);
    const fs::path file = t.dirs.folders.programFolder / "Proof/DIru16.WWD";
    {
      std::ofstream out(file, std::ios::binary);
      out.write(whole.data(), static_cast<std::streamsize>(keep));
    }
    std::string expected;
    // The expected message comes from reading the same truncated file with the database reader
    // itself. The window must show exactly that text after "error: ".
    try {
      TWWDatabase db(file);
      db.Lookup("dog");
    } catch (const EWWError& e) {
      expected = e.what();
    }
    // This fails if the reader accepted a truncated file, so the comparison below is never made
    // against an empty message.
    ASSERT_FALSE(expected.empty()) << keep;
    t.w->FindWordList("dog");
    EXPECT_EQ(t.ui.shown, (Lines{"error: " + expected})) << keep;
    EXPECT_EQ(Items(*t.w->WordList), (Lines{"dog"}));
    EXPECT_TRUE(Items(*t.w->Definition).empty());
  }
}

TEST_F(DefWindowTest, LookAndFirstPlacement) {
  Window t;
  TDefWindow& w = *t.w;
  EXPECT_EQ(w.windowTitle().toStdString(), "Definitions");
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::Tool));
  EXPECT_TRUE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // Both the window and the category panel must use 12-pixel Arial.
  for (const QWidget* c : {static_cast<QWidget*>(&w), static_cast<QWidget*>(w.CatPanel)}) {
    EXPECT_EQ(c->font().family().toStdString(), "Arial");
    EXPECT_EQ(c->font().pixelSize(), 12);
  }
  EXPECT_EQ(w.CatPanel->palette().color(QPalette::Base), QColor(255, 255, 193));
  EXPECT_TRUE(w.CatPanel->isReadOnly());
  EXPECT_EQ(w.CatPanel->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_TRUE(w.CatPanel->isHidden());
  // Before any caller chooses a panel, only the word panel is showing.
  EXPECT_TRUE(w.Panel1->isHidden());
  EXPECT_FALSE(w.WordPanel->isHidden());
  EXPECT_EQ(w.Splitter1->widget(0), w.WordList);
  EXPECT_EQ(w.Splitter1->widget(1), w.Definition);

  const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  // The first showing sets x to 15% and the width to 70% of the primary screen's width, with the
  // +50 rounding to the nearest pixel, and y to 20. For a 1024-pixel screen that is x = 15410/100
  // = 154 and width = 71730/100 = 717.
  EXPECT_EQ(w.pos(), QPoint((screenWidth * 15 + 50) / 100, 20));
  EXPECT_EQ(w.width(), (screenWidth * 70 + 50) / 100);
  // Only the first showing places it.
  w.move(40, 60);
  w.resize(300, 200);
  w.hide();
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(w.pos(), QPoint(40, 60));
  EXPECT_EQ(w.width(), 300);
}

TEST_F(DefWindowTest, BothPanelsAsTheCallersShowThem) {
  Window t;
  TDefWindow& w = *t.w;
  int closed = 0;
  // closed counts how many times the Closed signal is emitted; closing once must emit it exactly
  // once.
  QObject::connect(&w, &TDefWindow::Closed, [&] { ++closed; });
  // The title names the word passed first, while the definitions come from the query text, whose
  // sense number is dropped.
  w.ShowWord("DOG", "dog (1)", true);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  EXPECT_EQ(w.windowTitle().toStdString(), " WordNet definition(s) of DOG");
  EXPECT_TRUE(w.CatPanel->isHidden());
  EXPECT_FALSE(w.WordPanel->isHidden());
  EXPECT_EQ(Items(*w.Definition), DogLines());
  w.resize(760, 260);
  test::SaveShot(w, "definitions_word_panel.png");

  w.ShowCategory("ANIMALS\\PETS", "Kept at home\r\nFed daily", false);
  EXPECT_EQ(w.windowTitle().toStdString(), " Definition of category ANIMALS\\PETS");
  EXPECT_TRUE(w.WordPanel->isHidden());
  EXPECT_FALSE(w.CatPanel->isHidden());
  // The description's CRLF line breaks appear as plain newlines in the panel.
  EXPECT_EQ(w.CatPanel->toPlainText().toStdString(), "Kept at home\nFed daily");
  test::SaveShot(w, "definitions_category_panel.png");

  // Back to a word: the word panel again.
  w.ShowWord("WORD", "WORD", false);
  EXPECT_TRUE(w.CatPanel->isHidden());
  EXPECT_EQ(Items(*w.Definition), ReferenceLines("word"));
  EXPECT_EQ(closed, 0);
  w.close();
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(w.isHidden());
}

// ---- The callers in the main window ----

constexpr const char* kCars = "VEHICLES\r\n\tCAR (1)\r\n\tTRUCK (1)\r\nOTHER\r\n\tLORRY (1)\r\n";

// Members are built in declaration order: the data module gets the UI services before the main
// window gets both.
struct Launch {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  std::unique_ptr<TForm1> form;

  explicit Launch(bool withDatabase = true) {
    LayOutProgram(dirs.folders.programFolder, withDatabase);
    // This file is copied from the suggest fixture under the name ENGLISH.THS.
    fs::copy_file(test::Fixture("speller/suggest.ths"), dirs.folders.programFolder / "ENGLISH.THS");
    const fs::path data = dirs.WriteTextTable("data/CARS.DBF", {"a car", "a truck", "word"});
    dirs.Write("data/CARS.CAT", kCars);
    // These options point the session at CARS.CAT, with Categorize=1 and MinFreq2=1.
    dirs.Write("data/CARS.OPT", "[Lexitune]\r\nCategory List=" + (dirs.root() / "data/CARS.CAT").string() +
                                    "\r\nCategorize=1\r\nMinFreq2=1\r\n");
    form = test::StartMainWindow({data.string(), "TEXT"}, dirs.folders, ui, dm, 900, 640);
    // Messages from startup are cleared, so each test's check of ui.shown sees only its own
    // messages.
    ui.shown.clear();
    // Only VEHICLES gets a description, so OTHER can show an empty category panel.
    form->Session().DictInfo.SetCategoryDescription("VEHICLES", "Things that move\r\nOn wheels");
  }
  TDefWindow& Def() { return *form->DefWindow; }
  QCheckBox& ViewDef() { return *form->DictPage->ViewDef; }
  // A mouse click on the tree's item with text.
  void ClickTree(const std::string& text) {
    QTreeView& tree = *form->DictPage->ListBox;
    // Expanding every item gives nested entries a visual rectangle that can be clicked.
    tree.expandAll();
    // The search is exact and recursive over the whole tree, stopping at the first hit. A missing
    // text fails the assertion below and ends only this helper, not the test.
    const QModelIndexList found = tree.model()->match(tree.model()->index(0, 0), Qt::DisplayRole, ToQString(text), 1,
                                                     Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1) << text;
    // Scrolling first keeps the item's centre inside the viewport, where the click lands.
    tree.scrollTo(found[0]);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(found[0]).center());
  }
};

TEST_F(DefWindowTest, DictionaryTreeAndViewDefinitionBox) {
  Launch l;
  ASSERT_NE(l.form->DefWindow, nullptr);
  EXPECT_TRUE(l.Def().isHidden());
  EXPECT_TRUE(l.ViewDef().isEnabled());
  EXPECT_FALSE(l.ViewDef().isChecked());
  l.form->Notebook->setCurrentIndex(kDictionariesPage);

  // Unticked: a click shows nothing.
  l.ClickTree("CAR (1)");
  EXPECT_TRUE(l.Def().isHidden());
  // Ticking the box shows the selected entry at once.
  QTest::mouseClick(&l.ViewDef(), Qt::LeftButton, {}, QPoint(4, l.ViewDef().height() / 2));
  ASSERT_TRUE(l.ViewDef().isChecked());
  EXPECT_TRUE(l.Def().isVisible());
  EXPECT_EQ(l.Def().windowTitle().toStdString(), " WordNet definition(s) of CAR");
  EXPECT_EQ(Items(*l.Def().WordList), (Lines{"CAR"}));
  EXPECT_EQ(Items(*l.Def().Definition), ReferenceLines("car"));

  l.ClickTree("VEHICLES");
  EXPECT_EQ(l.Def().windowTitle().toStdString(), " Definition of category VEHICLES");
  EXPECT_TRUE(l.Def().WordPanel->isHidden());
  EXPECT_EQ(l.Def().CatPanel->toPlainText().toStdString(), "Things that move\nOn wheels");
  l.ClickTree("OTHER");
  // A category with no description shows an empty panel and no stale text.
  EXPECT_EQ(l.Def().CatPanel->toPlainText().toStdString(), "");

  // Unticking hides it.
  QTest::mouseClick(&l.ViewDef(), Qt::LeftButton, {}, QPoint(4, l.ViewDef().height() / 2));
  EXPECT_FALSE(l.ViewDef().isChecked());
  EXPECT_TRUE(l.Def().isHidden());
  EXPECT_TRUE(l.ui.shown.empty()) << l.ui.shown.front();
}

TEST_F(DefWindowTest, DictionaryTreeIgnoresAMissingDatabase) {
  Launch l(false);
  l.form->Notebook->setCurrentIndex(kDictionariesPage);
  l.ViewDef().setChecked(true);
  l.ClickTree("CAR (1)");
  EXPECT_TRUE(l.Def().isVisible());
  EXPECT_EQ(Items(*l.Def().WordList), (Lines{"CAR"}));
  // Through the dictionary tree a missing database gives an empty definition list and no message,
  // unlike FindWordList called directly.
  EXPECT_TRUE(Items(*l.Def().Definition).empty());
  EXPECT_TRUE(l.ui.shown.empty()) << l.ui.shown.front();
}

TEST_F(DefWindowTest, ClosingTheWindowUnticksViewDefinition) {
  Launch l;
  l.form->Notebook->setCurrentIndex(kDictionariesPage);
  l.ViewDef().click();
  ASSERT_TRUE(l.Def().isVisible());
  l.Def().close();
  EXPECT_FALSE(l.ViewDef().isChecked());
  EXPECT_TRUE(l.Def().isHidden());
  // The other windows stop showing it.
  l.ClickTree("TRUCK (1)");
  EXPECT_TRUE(l.Def().isHidden());
}

TEST_F(DefWindowTest, FrequencyGridRows) {
  Launch l;
  l.form->Notebook->setCurrentIndex(kFrequenciesPage);
  QTableView& grid = *l.form->FreqPage->WordGrid;
  auto selectRow = [&](const std::string& word) {
    // This finds the first row whose first column matches the word exactly and makes it current.
    // It returns false when no row matches.
    for (int r = 0; r < grid.model()->rowCount(); ++r)
      if (FromQString(grid.model()->index(r, 0).data().toString()) == word) {
        grid.setCurrentIndex(grid.model()->index(r, 0));
        return true;
      }
    return false;
  };
  l.ViewDef().setChecked(true);
  // "Included": a category row shows its description.
  ASSERT_EQ(l.form->FreqPage->Show->currentIndex(), 1);
  ASSERT_TRUE(selectRow("VEHICLES"));
  EXPECT_TRUE(l.Def().isVisible());
  EXPECT_EQ(l.Def().windowTitle().toStdString(), " Definition of category VEHICLES");
  EXPECT_FALSE(l.Def().CatPanel->isHidden());
  EXPECT_EQ(l.Def().CatPanel->toPlainText().toStdString(), "Things that move\nOn wheels");

  // "All words": a word row shows its senses.
  l.form->FreqPage->Show->setCurrentIndex(0);
  ASSERT_TRUE(selectRow("WORD"));
  EXPECT_EQ(l.Def().windowTitle().toStdString(), " WordNet definition(s) of WORD");
  EXPECT_TRUE(l.Def().CatPanel->isHidden());
  EXPECT_EQ(Items(*l.Def().WordList), (Lines{"WORD"}));
  EXPECT_EQ(Items(*l.Def().Definition), ReferenceLines("word"));

  // Unticked, a selection hides the window.
  l.ViewDef().setChecked(false);
  // The row changes while the box is unticked, so the window is hidden, not updated.
  ASSERT_TRUE(selectRow("A"));
  EXPECT_TRUE(l.Def().isHidden());
  EXPECT_TRUE(l.ui.shown.empty()) << l.ui.shown.front();
}

// The item of an outline whose text begins with text (0 when none).
int OutlineItem(OutlineView& view, const std::string& text) {
  TOutlineCPlus& o = view.Outline();
  // Outline items are numbered from 1 and matched by prefix, so "AUTO (" finds the entry whatever
  // its count.
  for (int i = 1; i <= o.GetItemCount(); ++i)
    if (o.GetItem(i)->Text().rfind(text, 0) == 0) return i;
  return 0;
}

TEST_F(DefWindowTest, SuggestedWordsShowTheirWord) {
  Launch l;
  l.ViewDef().setChecked(true);
  l.form->DictPage->Basic1->trigger();
  TSuggestDlg& d = *l.form->SuggestDlg;
  ASSERT_TRUE(d.isVisible());
  const int autoItem = OutlineItem(*d.Suggestions, "AUTO (");
  ASSERT_GT(autoItem, 0);
  d.Suggestions->Outline().SetSelectedItem(autoItem);
  // Selecting an item does not update the window by itself; PageClicked applies the selection.
  d.PageClicked();
  EXPECT_TRUE(l.Def().isVisible());
  EXPECT_EQ(l.Def().windowTitle().toStdString(), " WordNet definition(s) of AUTO");
  EXPECT_EQ(Items(*l.Def().WordList), (Lines{"AUTO"}));
  EXPECT_EQ(Items(*l.Def().Definition), ReferenceLines("auto"));
  // A heading shows nothing; unticked, a word hides the window.
  d.Suggestions->Outline().SetSelectedItem(OutlineItem(*d.Suggestions, "VEHICLES"));
  d.PageClicked();
  // The heading leaves the previous word in place.
  EXPECT_EQ(Items(*l.Def().WordList), (Lines{"AUTO"}));
  l.ViewDef().setChecked(false);
  d.Suggestions->Outline().SetSelectedItem(autoItem);
  d.PageClicked();
  EXPECT_TRUE(l.Def().isHidden());
}

TEST_F(DefWindowTest, DragEditorGridAndCategoryHint) {
  Launch l;
  l.form->Notebook->setCurrentIndex(kFrequenciesPage);
  l.form->FreqPage->Show->setCurrentIndex(0);  // all words
  l.form->DragWordBtnClick();
  TDragDictDlg& e = *l.form->DragDictDlg;
  ASSERT_TRUE(e.isVisible());
  l.ViewDef().setChecked(true);
  int word = -1;
  // This finds the row whose first column is exactly WORD; the loop stops at the first match.
  for (int r = 0; r < e.Grid()->rowCount() && word < 0; ++r)
    if (e.Grid()->Row(r).front() == "WORD") word = r;
  ASSERT_GE(word, 0);
  e.WGrid->setCurrentIndex(e.Grid()->index(word, 0));
  // The drag editor looks up only after pending events run, as the last test shows, so the events
  // are processed before checking.
  QCoreApplication::processEvents();
  EXPECT_TRUE(l.Def().isVisible());
  EXPECT_EQ(l.Def().windowTitle().toStdString(), " WordNet definition(s) of WORD");
  EXPECT_EQ(Items(*l.Def().Definition), ReferenceLines("word"));

  // The tree's category: its description in the category panel.
  const int vehicles = OutlineItem(*e.AllCat, "VEHICLES");
  ASSERT_GT(vehicles, 0);
  e.AllCat->Outline().SetSelectedItem(vehicles);
  e.ShowDescription();
  EXPECT_EQ(l.Def().windowTitle().toStdString(), " Definition of category VEHICLES");
  EXPECT_FALSE(l.Def().CatPanel->isHidden());
  EXPECT_EQ(l.Def().CatPanel->toPlainText().toStdString(), "Things that move\nOn wheels");
  // The root is no category.
  e.AllCat->Outline().SetSelectedItem(OutlineItem(*e.AllCat, "<ROOT>"));
  e.ShowDescription();
  // The root gives an empty category name, so the title ends after "category " and the panel is
  // empty.
  EXPECT_EQ(l.Def().windowTitle().toStdString(), " Definition of category ");
  EXPECT_EQ(l.Def().CatPanel->toPlainText().toStdString(), "");

  // Unticked, a grid row hides the window.
  l.ViewDef().setChecked(false);
  // A row other than WORD's is chosen, so the current index really changes and the selection
  // handler runs.
  e.WGrid->setCurrentIndex(e.Grid()->index(word == 0 ? 1 : 0, 0));
  QCoreApplication::processEvents();
  EXPECT_TRUE(l.Def().isHidden());
  e.hide();
}

TEST_F(DefWindowTest, DragEditorLooksUpOnceTheRowHasSettled) {
  // With no database, each lookup shows exactly one error, so the number of messages counts the
  // lookups.
  Launch l(false);
  l.form->Notebook->setCurrentIndex(kFrequenciesPage);
  l.form->FreqPage->Show->setCurrentIndex(0);  // all words
  l.form->DragWordBtnClick();
  TDragDictDlg& e = *l.form->DragDictDlg;
  ASSERT_GE(e.Grid()->rowCount(), 2);
  l.ViewDef().setChecked(true);
  l.ui.shown.clear();
  // The row moved three times in one go: one lookup (one failure), of the last row.
  for (int r : {1, 0, 1}) e.WGrid->setCurrentIndex(e.Grid()->index(r, 0));
  // No lookup happens while the row is still moving.
  EXPECT_TRUE(l.ui.shown.empty());
  QCoreApplication::processEvents();
  EXPECT_EQ(l.ui.shown.size(), 1u);
  // The single lookup is of the row that was current when events were processed: row 1, the last
  // one set.
  EXPECT_EQ(Items(*l.Def().WordList), (Lines{e.Grid()->Row(1).front()}));
  e.hide();
}

}  // namespace definitions_window_test
}  // namespace lexi
