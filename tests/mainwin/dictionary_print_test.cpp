// The dictionary printout's page layout and the print dialog's settings.
// Expected positions are worked out by hand from the measures below:
//   page 900 x 200, top offset 10, H 12, U 5  ->  left margin 900/30 = 30,
//   L = 15, T = 200/30 = 6, B = max(10, 200/40) = 10,
//   R = round((200 - 10 - 6) / 15) - 2 = round(12.27) - 2 = 10 (8 with the footer),
//   column offset (900 - 60) (c - 1) / C, row position k at 6 + round(15 k).
#include <gtest/gtest.h>

#include "mainwin/DictionaryPrint.h"
#include "platform/IniFile.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace dictionary_print_test {

PrintMeasures Page() {
  PrintMeasures m;
  m.PageWidth = 900;
  m.PageHeight = 200;
  m.PhysicalTopOffset = 10;
  m.TextHeight = 12;
  m.IndentWidth = 5;
  m.TitleHeight = 20;
  m.TitleWidth = 100;
  m.FooterHeight = 10;
  m.DateWidth = 60;
  return m;
}

PrintTreeSettings Plain(int columns = 1) {
  PrintTreeSettings s;
  s.isFooter = false;
  s.IsNoWeight = false;
  s.LastColNo = columns;
  return s;
}

PrintTreeItem Category(std::string text, int level = 0, bool children = false) {
  return {std::move(text), level, true, true, children};
}
PrintTreeItem Entry(std::string text, int level = 1) { return {std::move(text), level, true, true, false}; }

// The item texts of a page with their positions, title and footer left out.
struct Placed {
  std::string text;
  int x, y;
  bool operator==(const Placed&) const = default;
};
std::vector<Placed> Texts(const PrintPageSteps& page) {
  std::vector<Placed> out;
  for (const auto& s : page.Steps)
    if (s.Kind == PrintStepKind::Text) out.push_back({s.Text, s.X, s.Y});
  return out;
}
std::vector<std::string> Names(const std::vector<PrintPageSteps>& pages) {
  std::vector<std::string> out;
  for (const auto& p : pages) {
    std::string line;
    for (const auto& t : Texts(p)) line += (line.empty() ? "" : " ") + t.text;
    out.push_back(line);
  }
  return out;
}
std::vector<PrintTreeItem> Numbered(int count, int level = 0) {
  std::vector<PrintTreeItem> items;
  for (int i = 1; i <= count; ++i) items.push_back(Category("C" + std::to_string(i), level));
  return items;
}

TEST(DictionaryPrintLayout, MeasuresFromThePage) {
  struct Case {
    const char* name;
    bool title, footer;
    int top, rows;
  };
  const Case cases[] = {
      {"plain", false, false, 6, 10},
      {"footer takes two rows", false, true, 6, 8},
      // T = round(2 x 20) = 40: round((200 - 10 - 40) / 15) - 2 = 8.
      {"title moves the top", true, false, 40, 8},
      {"title and footer", true, true, 40, 6},
  };
  for (const Case& c : cases) {
    PrintTreeSettings s = Plain();
    s.isTitle = c.title;
    s.isFooter = c.footer;
    const PrintGrid g = PrintGridOf(Page(), s);
    EXPECT_EQ(g.Top, c.top) << c.name;
    EXPECT_EQ(g.Rows, c.rows) << c.name;
    EXPECT_EQ(g.LeftMargin, 30) << c.name;
    EXPECT_EQ(g.LineHeight, 15) << c.name;
    // round(round(0.9 x 12) x 1.2) = round(13.2)
    EXPECT_EQ(g.PictureSize, 13) << c.name;
  }
  // A font too tall for the page still gives one row.
  PrintMeasures tall = Page();
  tall.TextHeight = 400;
  EXPECT_EQ(PrintGridOf(tall, Plain()).Rows, 1);
}

TEST(DictionaryPrintLayout, RowsColumnsAndPages) {
  struct Case {
    const char* name;
    int items, columns;
    std::vector<size_t> perPage;
  };
  const Case cases[] = {
      {"R + 1 items in one column", 11, 1, {10, 1}},
      {"a full page leaves no empty page", 10, 1, {10}},
      {"three columns", 25, 3, {25}},
      {"three full columns", 30, 3, {30}},
      {"into page two", 31, 3, {30, 1}},
  };
  for (const Case& c : cases) {
    const auto pages = LayOutDictionaryPrint(Numbered(c.items), Page(), Plain(c.columns), {});
    std::vector<size_t> perPage;
    for (const auto& p : pages) perPage.push_back(Texts(p).size());
    EXPECT_EQ(perPage, c.perPage) << c.name;
    for (size_t i = 0; i < pages.size(); ++i) EXPECT_EQ(pages[i].Number, int(i) + 1) << c.name;
  }
  // R + 1: the last item starts page 2 at row 0, the one before sits at row 9.
  auto pages = LayOutDictionaryPrint(Numbered(11), Page(), Plain(1), {});
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(Texts(pages[0]).back(), (Placed{"C10", 30, 6 + 150}));
  EXPECT_EQ(Texts(pages[1]).front(), (Placed{"C11", 30, 6 + 15}));

  // Columns fill left to right at (900 - 60) (c - 1) / 3 = 0, 280, 560.
  pages = LayOutDictionaryPrint(Numbered(25), Page(), Plain(3), {});
  const auto t = Texts(pages[0]);
  EXPECT_EQ(t[0], (Placed{"C1", 30, 21}));
  EXPECT_EQ(t[9], (Placed{"C10", 30, 156}));
  EXPECT_EQ(t[10], (Placed{"C11", 310, 21}));
  EXPECT_EQ(t[20], (Placed{"C21", 590, 21}));
  EXPECT_EQ(t[24], (Placed{"C25", 590, 6 + 75}));
}

TEST(DictionaryPrintLayout, ContentChoosesItems) {
  std::vector<PrintTreeItem> items{Category("A", 0, true), Entry("X (1)"), Entry("Y (1)"), Category("B")};
  items[1].Checked = false;
  items[2].Displayed = false;
  items[3].Displayed = false;
  struct Case {
    PrintContent content;
    std::string texts;
  };
  const Case cases[] = {
      {PrintContent::All, "A X (1) Y (1) B"},
      {PrintContent::AsShown, "A X (1)"},
      {PrintContent::Selected, "A Y (1) B"},
  };
  for (const Case& c : cases) {
    PrintTreeSettings s = Plain();
    s.PrintWhat = int(c.content);
    EXPECT_EQ(Names(LayOutDictionaryPrint(items, Page(), s, {})), std::vector<std::string>{c.texts}) << c.texts;
  }
}

TEST(DictionaryPrintLayout, PageBreakOnRootCategories) {
  const std::vector<PrintTreeItem> tree{Category("A", 0, true), Entry("a (1)"), Category("B", 0, true),
                                        Entry("b (1)"),         Category("C"),   Category("D", 0, true),
                                        Entry("d (1)"),         Category("E (x)", 0, true), Entry("e (1)")};
  struct Case {
    const char* name;
    std::vector<bool> unchecked;  // by index, for "Selected"
    std::vector<std::string> pages;
  };
  const Case cases[] = {
      // C has no children and "E (x)" holds "(": neither breaks.
      {"every root category with children but the first", {}, {"A a", "B b C", "D d E e"}},
      // The first printed item is not the tree's first: no empty first page.
      {"first printed item", {true, true}, {"B b C", "D d E e"}},
  };
  for (const Case& c : cases) {
    std::vector<PrintTreeItem> items = tree;
    for (size_t i = 0; i < c.unchecked.size(); ++i) items[i].Checked = !c.unchecked[i];
    PrintTreeSettings s = Plain();
    s.isPageBreak = true;
    s.IsNoWeight = true;
    s.PrintWhat = int(PrintContent::Selected);
    const auto pages = LayOutDictionaryPrint(items, Page(), s, {});
    EXPECT_EQ(Names(pages), c.pages) << c.name;
    // A page that breaks starts at row 0 of column 1.
    for (const auto& p : pages) EXPECT_EQ(Texts(p).front().y, 21) << c.name;
  }
  // A root category right after a full page starts no further page.
  std::vector<PrintTreeItem> full = Numbered(9);
  full.insert(full.begin(), Category("FIRST", 0, true));
  full.push_back(Category("ROOT", 0, true));
  full.push_back(Entry("w (1)"));
  PrintTreeSettings s = Plain();
  s.isPageBreak = true;
  s.IsNoWeight = true;
  auto names = Names(LayOutDictionaryPrint(full, Page(), s, {}));
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[1], "ROOT w");
  // Without the choice no break.
  s.isPageBreak = false;
  EXPECT_EQ(Names(LayOutDictionaryPrint(tree, Page(), s, {})).size(), 1u);
}

TEST(DictionaryPrintLayout, EntriesCategoriesAndHalvesRoundToEven) {
  const std::vector<PrintTreeItem> items{Category("TOP"), Category("MID", 1), Entry("CAT (1)", 1),
                                         Entry("DOG (2.5)", 2)};
  for (bool noWeight : {true, false}) {
    PrintTreeSettings s = Plain();
    s.IsNoWeight = noWeight;
    const auto pages = LayOutDictionaryPrint(items, Page(), s, {});
    ASSERT_EQ(pages.size(), 1u);
    std::vector<PrintStep> want{
        // Folder at round((v - 0.7) 5) + 30, row r + 0.9: round(-3.5) = -4, 6 + round(13.5) = 20.
        {PrintStepKind::Folder, 26, 20, 13, ""},
        {PrintStepKind::Text, 30, 21, 0, "TOP"},
        // round(1.5) = 2; row 1: 6 + round(28.5) = 34.
        {PrintStepKind::Folder, 32, 34, 13, ""},
        {PrintStepKind::Text, 35, 36, 0, "MID"},
        // Bullet at round((v - 0.5) 5) + 30: round(2.5) = 2.
        {PrintStepKind::Bullet, 32, 51, 0, "\x95"},
        {PrintStepKind::Text, 35, 51, 0, noWeight ? "CAT" : "CAT (1)"},
        // round(7.5) = 8.
        {PrintStepKind::Bullet, 38, 66, 0, "\x95"},
        {PrintStepKind::Text, 40, 66, 0, noWeight ? "DOG" : "DOG (2.5)"},
    };
    ASSERT_EQ(pages[0].Steps.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
      const PrintStep& g = pages[0].Steps[i];
      EXPECT_EQ(int(g.Kind), int(want[i].Kind)) << i;
      EXPECT_EQ(g.X, want[i].X) << i;
      EXPECT_EQ(g.Y, want[i].Y) << i;
      EXPECT_EQ(g.Size, want[i].Size) << i;
      EXPECT_EQ(g.Text, want[i].Text) << i;
    }
  }
  EXPECT_EQ(RoundHalfEven(2.5), 2);
  EXPECT_EQ(RoundHalfEven(-3.5), -4);
}

// The folder picture at exact halves for other indents and line heights:
// page 900 x 600 without title or footer gives left margin 30, top 20;
// r filler categories put the category of level v at row r. Its picture
// sits at 30 + round((v - 0.7) U), 20 + round((r + 0.9) L).
TEST(DictionaryPrintLayout, FolderPictureHalvesRoundToEven) {
  struct Case {
    int indent, textHeight, level, row, x, y;
  } cases[] = {
      // U 15, L 15: round(4.5) = 4; round(13.5) = 14.
      {15, 12, 1, 0, 34, 34},
      // round(-10.5) = -10; round(16.9 * 15 = 253.5) = 254.
      {15, 12, 0, 16, 20, 274},
      // U 5, L 25: round(11.5) = 12; round(4.9 * 25 = 122.5) = 122.
      {5, 22, 3, 4, 42, 142},
      // U 25, L 25: round(57.5) = 58; round(17.9 * 25 = 447.5) = 448.
      {25, 22, 3, 17, 88, 468},
  };
  for (const Case& c : cases) {
    PrintMeasures m = Page();
    m.PageHeight = 600;
    m.IndentWidth = c.indent;
    m.TextHeight = c.textHeight;
    std::vector<PrintTreeItem> items = Numbered(c.row);
    items.push_back(Category("TARGET", c.level));
    const auto pages = LayOutDictionaryPrint(items, m, Plain(), {});
    ASSERT_EQ(pages.size(), 1u) << c.indent << " " << c.row;
    const PrintStep* folder = nullptr;
    for (const PrintStep& st : pages[0].Steps)
      if (st.Kind == PrintStepKind::Folder) folder = &st;
    ASSERT_NE(folder, nullptr);
    EXPECT_EQ(folder->X, c.x) << "U " << c.indent << " level " << c.level;
    EXPECT_EQ(folder->Y, c.y) << "L " << c.textHeight + 3 << " row " << c.row;
  }
}

TEST(DictionaryPrintLayout, TitleAndFooterOnEveryPage) {
  PrintTreeSettings s = Plain();
  s.isTitle = true;
  s.isFooter = true;
  const PrintTexts texts{"My title", "TOPICS.CAT", "13/12/2026"};
  // R = 6 with title and footer: 7 items give two pages.
  const auto pages = LayOutDictionaryPrint(Numbered(7), Page(), s, texts);
  ASSERT_EQ(pages.size(), 2u);
  for (const auto& p : pages) {
    std::vector<std::tuple<int, int, int, std::string>> extra;
    for (const auto& st : p.Steps)
      if (st.Kind != PrintStepKind::Text && st.Kind != PrintStepKind::Folder)
        extra.emplace_back(int(st.Kind), st.X, st.Y, st.Text);
    // Title centred at (900 - 100) / 2, y = round(40) / 2; footer at
    // 200 - round(2.5 x 10) = 175: date at 900 - 900 / 40 - 60, number at
    // 450, file at 900 / 40.
    const std::vector<std::tuple<int, int, int, std::string>> want{
        {int(PrintStepKind::Title), 400, 20, "My title"},
        {int(PrintStepKind::FooterDate), 818, 175, "13/12/2026"},
        {int(PrintStepKind::FooterPage), 450, 175, std::to_string(p.Number)},
        {int(PrintStepKind::FooterFile), 22, 175, "TOPICS.CAT"},
    };
    EXPECT_EQ(extra, want) << p.Number;
    EXPECT_EQ(Texts(p).front().y, 40 + 15) << p.Number;
  }
  // Footer boxes off one by one.
  s.isDate = false;
  s.isFilename = false;
  const auto one = LayOutDictionaryPrint(Numbered(1), Page(), s, texts);
  int footers = 0;
  for (const auto& st : one[0].Steps) footers += st.Kind >= PrintStepKind::FooterDate;
  EXPECT_EQ(footers, 1);
  EXPECT_EQ(StoredFileName("C:\\Dict\\TOPICS.CAT"), "TOPICS.CAT");
  EXPECT_EQ(StoredFileName("/data/x/TOPICS.CAT"), "TOPICS.CAT");
}

TEST(PrintTreeSettings, RoundTripAndBadValues) {
  test::TestFolders dirs;
  const auto file = dirs.Write("settings/Lexitune.INI", "[Other]\r\nKeep=1\r\n");
  // Missing keys: the defaults.
  EXPECT_EQ(LoadPrintSettings(file, true), PrintTreeSettings{});

  PrintTreeSettings s;
  s.PrintWhat = 2;
  s.TitleText = "Topics";
  s.isTitle = true;
  s.FontSize = 12;
  s.LastColNo = 4;
  s.IsNoWeight = false;
  s.isPageBreak = true;
  s.isFooter = false;
  s.isFilename = false;
  s.isPageNumber = false;
  s.isDate = false;
  SavePrintSettings(file, s);
  EXPECT_EQ(LoadPrintSettings(file, true), s);
  EXPECT_EQ(IniFile::Load(file).ReadString("Other", "Keep", ""), "1");
  // "Selected" is not offered without "Select items": "All".
  EXPECT_EQ(LoadPrintSettings(file, false).PrintWhat, 0);

  struct Case {
    const char* key;
    const char* value;
    int fontSize, columns, content;
  };
  const Case cases[] = {
      {"Columns", "9", 8, 7, 0},     {"Columns", "0", 8, 1, 0},      {"Font size", "x", 8, 2, 0},
      {"Font size", "1", 3, 2, 0},   {"Font size", "25", 20, 2, 0},  {"Content", "7", 8, 2, 0},
      {"Content", "-1", 8, 2, 0},    {"Content", "1", 8, 2, 1},
  };
  for (const Case& c : cases) {
    IniFile ini;
    ini.WriteString(kPrintingSection, c.key, c.value);
    const PrintTreeSettings r = ReadPrintSettings(ini, true);
    EXPECT_EQ(r.FontSize, c.fontSize) << c.key << "=" << c.value;
    EXPECT_EQ(r.LastColNo, c.columns) << c.key << "=" << c.value;
    EXPECT_EQ(r.PrintWhat, c.content) << c.key << "=" << c.value;
  }
  EXPECT_EQ(PrintContentChoices(false), (std::vector<std::string>{"All", "As shown"}));
}

}  // namespace dictionary_print_test
}  // namespace lexi
