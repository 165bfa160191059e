// The dictionary compile: fixture dictionaries compiled under each mode and
// compared, dumped as text, with committed golden files
// (tests/fixtures/dictionary_compile/<case>.golden). The golden files were
// written by this test with LEXI_UPDATE_GOLDEN=1 and checked by hand; see
// the README there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>

#include "engine/CompiledDictionary.h"
#include "engine/DictionaryInfo.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace dictcompile_test {

using test::ScriptedUiServices;
using test::TestFolders;

constexpr char S = '\xA0';  // the rule separator

// Three levels: categories, sub-categories and entries; entries at each
// depth, a pattern, a phrase, an invalid weight, a category with an
// accented name, a duplicated word and two rules.
std::string ThreeLevel() {
  std::string rule1 = std::string("@PETNEAR [#MAMMALS") + S + "NEAR" + S + "#BIRDS" + S + "/S" + S + "3] (2)";
  std::string rule2 = std::string("@COLDPET [COLD") + S + "AND" + S + "#MAMMALS" + S + "&" + S + "COLD" + S +
                      "NOT BEFORE" + S + "#PET_FOOD" + S + "/D] (1)";
  return "ANIMALS\n"
         "\tMAMMALS\n"
         "\t\tDOG (1)\n"
         "\t\tCAT* (1)\n"
         "\t\tBIG_CAT (2)\n"
         "\tBIRDS\n"
         "\t\tEAGLE (1)\n"
         "\t\tEAGLE (2)\n"
         "\t\t?WL (1,5)\n"
         "\tPET (1)\n"
         "\tPET FOOD\n"
         "\t\tKIBBLE (1)\n"
         "COLOURS\n"
         "\tRED (1)\n"
         "\tBLUE (x)\n"
         "\tCaf\xE9\n"
         "\t\tCr\xE8me (1)\n"
         "\t\tDOG (3)\n"
         "RULES\n"
         "\t" + rule1 + "\n"
         "\t" + rule2 + "\n";
}

std::string Flat() {
  return "POSITIVE\n"
         "\tGOOD (1)\n"
         "\tGREAT* (2)\n"
         "\tWELL_DONE (1)\n"
         "NEGATIVE\n"
         "\tBAD (1)\n"
         "\t*LESS (1)\n"
         "\tNOT_GOOD (2)\n";
}

std::vector<std::string> SplitTestLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

// Loads a tab-indented text into the tree as the window does (every item
// checked and collapsed), then expands and unchecks the items whose full
// paths are listed, through the tree model.
void SetTree(CategoryTree& tree, const std::string& text, const std::set<std::string>& expanded = {},
             const std::set<std::string>& unchecked = {}) {
  tree.SetLines(SplitTestLines(text), "test");
  for (const std::string& path : expanded) {
    CategoryItem* item = tree.FindByPath(path);
    ASSERT_NE(item, nullptr) << path;
    tree.SetExpanded(item, true);
  }
  for (const std::string& path : unchecked) {
    CategoryItem* item = tree.FindByPath(path);
    ASSERT_NE(item, nullptr) << path;
    tree.SetChecked(item, false);
  }
}

// The flat item list of a text, for the compile's list form.
std::vector<DictionaryItem> ItemsOf(const std::string& text) {
  CategoryTree tree;
  SetTree(tree, text);
  std::vector<DictionaryItem> items;
  for (const CategoryItem* item : tree.Items()) items.push_back({item->Text(), item->Level(), true, false});
  return items;
}

struct CompileCase {
  const char* name;
  std::string (*dictionary)();
  void (*setOptions)(AnalysisOptions&);
  std::set<std::string> expanded;
  std::set<std::string> unchecked;
  std::set<std::string> locked;
  std::vector<int> answers;  // overlap question
};

std::string RunCase(const CompileCase& c, const TestFolders& folders) {
  AnalysisOptions options;
  options.ChangeL = folders.Write("dict/TEST.CAT", c.dictionary()).string();
  options.ExclusionL = folders.Write("dict/TEST.EXC", "the\r\nof_the\r\n*ly\r\nand\r\n").string();
  options.Overlap = true;
  c.setOptions(options);

  ScriptedUiServices ui;
  for (int a : c.answers) ui.Queue(a);
  Tokenizer tokenizer;
  FastStringList keywords;
  CompiledDictionary dict;
  CategoryTree tree;
  SetTree(tree, c.dictionary(), c.expanded, c.unchecked);
  TDictInfo info;
  for (const std::string& path : c.locked) info.SetCategoryLocked(path, true);
  // The exclusion list box holds the file's entries, so the file stays.
  const std::vector<std::string> listBox{"the", "of_the", "*ly", "and"};
  CompileResult r = dict.CompileDictionaries(options, tree, info, &listBox, tokenizer, keywords, ui);
  // The tree came from no file: when the compile saves it, it becomes the
  // tree of the dictionary file.
  const int saves = tree.FileName().empty() ? 0 : 1;
  dict.PrepareInclusionMatchLists();
  dict.PrepareExclusionMatchLists();
  EXPECT_TRUE(ui.AllAnswersUsed()) << c.name;

  std::string out = DumpCompiledDictionary(dict, keywords);
  out += "[Result]\n";
  out += "CheckOverlap " + std::to_string(r.CheckOverlap) + "  Cancelled " + std::to_string(r.Cancelled) +
         "  ShowFirstPage " + std::to_string(r.ShowFirstPage) + "  Overlaps " + std::to_string(r.Overlaps) +
         "  Stop " + std::to_string(ui.StopRequested()) + "  TreeSaved " + std::to_string(saves) + "\n";
  if (!r.OverlapRows.empty()) {
    out += "[Overlap rows]\n";
    for (const auto& row : r.OverlapRows) out += row.Item + "\t" + row.Category + "\n";
  }
  out += "[Shown]\n";
  for (const auto& s : ui.shown) out += s + "\n";
  return out;
}

const CompileCase kCases[] = {
    {"flat_level1", Flat, [](AnalysisOptions& o) { o.IncludeLevel = 1; }, {}, {}, {}, {}},
    {"flat_level2_names", Flat,
     [](AnalysisOptions& o) {
       o.IncludeLevel = 2;
       o.ExcludeCName = false;
     },
     {}, {}, {}, {}},
    {"three_level1", ThreeLevel, [](AnalysisOptions& o) { o.IncludeLevel = 1; }, {}, {}, {}, {}},
    {"three_level2", ThreeLevel, [](AnalysisOptions& o) { o.IncludeLevel = 2; }, {}, {}, {}, {}},
    {"three_level2_fullpath", ThreeLevel,
     [](AnalysisOptions& o) {
       o.IncludeLevel = 2;
       o.Collapse = true;
     },
     {}, {}, {}, {}},
    {"three_level3_catonly", ThreeLevel,
     [](AnalysisOptions& o) {
       o.IncludeLevel = 3;
       o.CatOnly = true;
     },
     {}, {}, {}, {}},
    {"three_level3_fullpath_catonly_names", ThreeLevel,
     [](AnalysisOptions& o) {
       o.IncludeLevel = 3;
       o.Collapse = true;
       o.CatOnly = true;
       o.ExcludeCName = false;
     },
     {}, {}, {}, {}},
    {"three_level2_select", ThreeLevel,
     [](AnalysisOptions& o) {
       o.IncludeLevel = 2;
       o.CanSelect = true;
     },
     {}, {"\\ANIMALS\\MAMMALS\\DOG (1)", "\\ANIMALS\\MAMMALS\\CAT* (1)", "\\ANIMALS\\MAMMALS\\BIG_CAT (2)",
          "\\ANIMALS\\PET (1)", "\\COLOURS\\RED (1)"},
     {}, {}},
    {"three_level3_locked", ThreeLevel, [](AnalysisOptions& o) { o.IncludeLevel = 3; },
     {}, {}, {"\\ANIMALS\\MAMMALS", "\\COLOURS"}, {}},
    {"three_level3_locked_fullpath", ThreeLevel,
     [](AnalysisOptions& o) {
       o.IncludeLevel = 3;
       o.Collapse = true;
     },
     {}, {}, {"\\ANIMALS\\MAMMALS"}, {}},
    {"three_asshown", ThreeLevel, [](AnalysisOptions& o) { o.AsShown = 1; },
     {"\\ANIMALS", "\\ANIMALS\\BIRDS", "\\RULES"}, {}, {}, {}},
    {"three_asshown_fullpath_locked", ThreeLevel,
     [](AnalysisOptions& o) {
       o.AsShown = 1;
       o.Collapse = true;
     },
     {"\\ANIMALS", "\\ANIMALS\\MAMMALS", "\\COLOURS"}, {}, {"\\ANIMALS\\MAMMALS"}, {}},
    {"three_asshown_select", ThreeLevel,
     [](AnalysisOptions& o) {
       o.AsShown = 1;
       o.CanSelect = true;
     },
     {"\\ANIMALS"}, {"\\ANIMALS\\BIRDS\\EAGLE (1)", "\\COLOURS\\BLUE (x)"}, {}, {}},
    {"three_case_sensitive", ThreeLevel,
     [](AnalysisOptions& o) {
       o.IncludeLevel = 2;
       o.CaseSensitive = true;
     },
     {}, {}, {}, {}},
    {"three_overlap_enable", ThreeLevel,
     [](AnalysisOptions& o) {
       o.IncludeLevel = 2;
       o.Overlap = false;
     },
     {}, {}, {}, {2}},
    {"three_overlap_cancel", ThreeLevel,
     [](AnalysisOptions& o) {
       o.IncludeLevel = 2;
       o.Overlap = false;
     },
     {}, {}, {}, {0}},
    {"three_overlap_review", ThreeLevel,
     [](AnalysisOptions& o) {
       o.IncludeLevel = 2;
       o.Overlap = false;
     },
     {}, {}, {}, {1}},
    {"three_categorization_off", ThreeLevel,
     [](AnalysisOptions& o) {
       o.SubstitutionActive = false;
       o.ExclusionActive = false;
     },
     {}, {}, {}, {}},
};

std::filesystem::path GoldenPath(const std::string& name) {
  return test::Fixture("dictionary_compile/" + name + ".golden");
}

TEST(DictionaryCompile, MatchesGoldenFiles) {
  const bool update = std::getenv("LEXI_UPDATE_GOLDEN") != nullptr;
  for (const CompileCase& c : kCases) {
    TestFolders folders;
    const std::string got = RunCase(c, folders);
    if (update) {
      std::ofstream(GoldenPath(c.name), std::ios::binary) << got;
      continue;
    }
    std::ifstream in(GoldenPath(c.name), std::ios::binary);
    ASSERT_TRUE(in) << "missing golden file " << GoldenPath(c.name);
    const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, want) << "case " << c.name;
  }
}

// A missing dictionary file turns categorization off (returned to the
// caller), a missing exclusion file turns exclusion off; no file is made.
TEST(DictionaryCompile, MissingFilesAreReturnedAsOptionChanges) {
  TestFolders folders;
  AnalysisOptions options;
  options.ChangeL = (folders.root() / "none.CAT").string();
  options.ExclusionL = (folders.root() / "none.EXC").string();
  ScriptedUiServices ui;
  Tokenizer tokenizer;
  FastStringList keywords;
  CompiledDictionary dict;
  CategoryTree tree;
  SetTree(tree, Flat());
  const std::vector<std::string> listBox{"THE"};
  CompileResult r = dict.CompileDictionaries(options, tree, TDictInfo(), &listBox, tokenizer, keywords, ui);
  EXPECT_TRUE(r.UncheckSubstitutionActive);
  EXPECT_TRUE(r.UncheckExclusionActive);
  EXPECT_FALSE(std::filesystem::exists(options.ChangeL));
  EXPECT_FALSE(std::filesystem::exists(options.ExclusionL));
  EXPECT_TRUE(tree.FileName().empty());
  EXPECT_EQ(dict.InclusionList.Count(), 0);
  EXPECT_EQ(keywords.Count(), 0);
}

// The dictionary and exclusion files are found regardless of letter case
// and saved under their own names; the character sets follow the options.
TEST(DictionaryCompile, FindsFilesRegardlessOfCaseAndSetsCharacterSets) {
  TestFolders folders;
  const auto cat = folders.Write("dict/Mixed.cat", Flat());
  const auto exc = folders.Write("dict/Mixed.exc", "THE\r\n");
  AnalysisOptions options;
  options.ChangeL = (folders.root() / "DICT" / "MIXED.CAT").string();
  options.ExclusionL = (folders.root() / "DICT" / "MIXED.EXC").string();
  options.ProcessNumeric = true;
  options.ValidChar2 = "#";
  ScriptedUiServices ui;
  Tokenizer tokenizer;
  FastStringList keywords;
  CompiledDictionary dict;
  CategoryTree tree;
  SetTree(tree, Flat());
  const std::vector<std::string> listBox{"THE", "AN*"};
  CompileResult r = dict.CompileDictionaries(options, tree, TDictInfo(), &listBox, tokenizer, keywords, ui);
  EXPECT_FALSE(r.UncheckSubstitutionActive);
  EXPECT_FALSE(r.UncheckExclusionActive);
  EXPECT_EQ(keywords.Count(), 2);
  EXPECT_EQ(tree.FileName(), cat);
  EXPECT_EQ(test::ReadBytes(cat), "POSITIVE\r\n\tGOOD (1)\r\n\tGREAT* (2)\r\n\tWELL_DONE (1)\r\n"
                                  "NEGATIVE\r\n\tBAD (1)\r\n\t*LESS (1)\r\n\tNOT_GOOD (2)\r\n");
  // The list box was saved before the file was read.
  EXPECT_EQ(test::ReadBytes(exc), "THE\r\nAN*\r\n");
  EXPECT_EQ(dict.ExclusionList.Lines(), (std::vector<std::string>{"AN*", "THE"}));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folders.root() / "dict"),
                          std::filesystem::directory_iterator()),
            2);
  EXPECT_TRUE(tokenizer.WordCharSet.Contains('7'));
  EXPECT_TRUE(tokenizer.WordCharSet.Contains('#'));
  EXPECT_FALSE(tokenizer.WordCharSet.Contains('_'));
}

// Entries are matched against words cut as the count cuts them, so each of
// their words loses the apostrophes and hyphens at its ends, unless nothing
// but wildcards would be left: "*-" is not widened to "*".
TEST(DictionaryCompile, EntriesLoseTheQuotesAndDashesTheirWordsCannotHold) {
  TestFolders folders;
  const std::string text = "QUOTED\n\t'TIS (1)\n\tROCK-_'N'_ROLL- (1)\n\t*- (1)\n\t'TIS* (1)\n\t-- (1)\n"
                           "\tDON'T (1)\n";
  const auto cat = folders.Write("q.CAT", text);
  const auto exc = folders.Write("q.EXC", "'EM\r\n-*-\r\nSELF-'\r\n");
  AnalysisOptions options;
  options.ChangeL = cat.string();
  options.ExclusionL = exc.string();
  options.ExclusionActive = true;
  ScriptedUiServices ui;
  Tokenizer tokenizer;
  FastStringList keywords;
  CompiledDictionary dict;
  CategoryTree tree;
  SetTree(tree, text);
  dict.CompileDictionaries(options, tree, TDictInfo(), nullptr, tokenizer, keywords, ui);
  std::vector<std::string> entries;
  for (int i = 0; i < dict.InclusionList.Count(); ++i) entries.push_back(dict.InclusionList.Strings(i));
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"*-", "--", "DON'T", "ROCK_N_ROLL", "TIS", "TIS*"}));
  EXPECT_EQ(dict.ExclusionList.Lines(), (std::vector<std::string>{"-*-", "EM", "SELF"}));
}

// The tree is saved only when it changed since it was loaded; a
// read-only dictionary with changes stops the compile with the error, and
// without a list box the exclusion file is left as it is.
TEST(DictionaryCompile, SavesTheTreeOnlyWhenChanged) {
  TestFolders folders;
  const std::string original = "POSITIVE\n\tGOOD (1)\n";
  const auto cat = folders.Write("d.CAT", original);
  const auto exc = folders.Write("d.EXC", "THE\r\n");
  AnalysisOptions options;
  options.ChangeL = cat.string();
  options.ExclusionL = exc.string();
  ScriptedUiServices ui;
  Tokenizer tokenizer;
  FastStringList keywords;
  CompiledDictionary dict;
  CategoryTree tree;
  LoadCategoryTree(tree, cat);
  dict.CompileDictionaries(options, tree, TDictInfo(), nullptr, tokenizer, keywords, ui);
  EXPECT_EQ(test::ReadBytes(cat), original);
  EXPECT_EQ(dict.ExclusionList.Lines(), std::vector<std::string>{"THE"});

  tree.AddChild(tree.Top(0), "FINE (2)");
  std::filesystem::permissions(cat, std::filesystem::perms::owner_write | std::filesystem::perms::group_write | std::filesystem::perms::others_write,
                               std::filesystem::perm_options::remove);
  EXPECT_THROW(dict.CompileDictionaries(options, tree, TDictInfo(), nullptr, tokenizer, keywords, ui), FileError);
  EXPECT_EQ(test::ReadBytes(cat), original);
  EXPECT_TRUE(tree.Modified());

  std::filesystem::permissions(cat, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
  dict.CompileDictionaries(options, tree, TDictInfo(), nullptr, tokenizer, keywords, ui);
  EXPECT_EQ(test::ReadBytes(cat), "POSITIVE\r\n\tGOOD (1)\r\n\tFINE (2)\r\n");
  EXPECT_FALSE(tree.Modified());
  EXPECT_GE(dict.InclusionList.IndexOf("FINE"), 0);
  EXPECT_EQ(test::ReadBytes(exc), "THE\r\n");
}

// "As shown" and "Select items" read the tree as it stands at each
// compile: expanding or unchecking an item changes the next compile.
TEST(DictionaryCompile, FollowsTheTreeBetweenCompiles) {
  TestFolders folders;
  const std::string text = "A\n\tB\n\t\tX (1)\n\tY (1)\n";
  AnalysisOptions options;
  options.ChangeL = folders.Write("d.CAT", text).string();
  options.ExclusionActive = false;
  options.AsShown = 1;
  options.CanSelect = true;
  ScriptedUiServices ui;
  Tokenizer tokenizer;
  FastStringList keywords;
  CompiledDictionary dict;
  CategoryTree tree;
  SetTree(tree, text);
  auto categories = [&] {
    dict.CompileDictionaries(options, tree, TDictInfo(), nullptr, tokenizer, keywords, ui);
    std::string out;
    for (int i = 0; i < dict.InclusionList.Count(); ++i)
      out += dict.InclusionList.Strings(i) + "=" + dict.InclusionList.GetItemText(i) + " ";
    return out;
  };
  EXPECT_EQ(categories(), "X=A Y=A ");
  tree.SetExpanded(tree.FindByPath("\\A"), true);
  EXPECT_EQ(categories(), "X=B Y=Y ");
  tree.SetExpanded(tree.FindByPath("\\A\\B"), true);
  tree.SetChecked(tree.FindByPath("\\A\\Y (1)"), false);
  EXPECT_EQ(categories(), "X=X ");
}

// A category with an accented name is counted: its key and its keyword
// are the same text.
TEST(DictionaryCompile, CategoryKeyAndKeywordAgree) {
  TestFolders folders;
  AnalysisOptions options;
  const std::string cat = "Caf\xE9\n\tCr\xE8me (1)\n\\lead\n\tX (1)\n";
  options.ChangeL = folders.Write("d.CAT", cat).string();
  options.ExclusionActive = false;
  for (bool caseSensitive : {false, true}) {
    options.CaseSensitive = caseSensitive;
    ScriptedUiServices ui;
    Tokenizer tokenizer;
    FastStringList keywords;
    CompiledDictionary dict;
    dict.CompileDictionaries(options, ItemsOf(cat), {}, tokenizer, keywords, ui);
    ASSERT_EQ(dict.InclusionList.Count(), 2);
    for (int i = 0; i < dict.InclusionList.Count(); ++i)
      EXPECT_GE(keywords.IndexOf(dict.InclusionList.GetItemText(i)), 0)
          << dict.InclusionList.GetItemText(i) << " case sensitive " << caseSensitive;
  }
}

// Categories longer than 80 characters are named by "..." and their last
// 84 characters, or all of them when they have fewer.
TEST(DictionaryCompile, ShortensLongCategories) {
  TestFolders folders;
  const std::string name82(82, 'K');
  const std::string name100 = std::string(16, 'L') + std::string(84, 'M');
  const std::string cat = name82 + "\n\tX (1)\n" + name100 + "\n\tY (1)\n";
  AnalysisOptions options;
  options.ChangeL = folders.Write("d.CAT", cat).string();
  options.ExclusionActive = false;
  ScriptedUiServices ui;
  Tokenizer tokenizer;
  FastStringList keywords;
  CompiledDictionary dict;
  dict.CompileDictionaries(options, ItemsOf(cat), {}, tokenizer, keywords, ui);
  ASSERT_EQ(dict.InclusionList.Count(), 2);
  EXPECT_EQ(dict.InclusionList.GetItemText(dict.InclusionList.IndexOf("X")), "..." + name82);
  EXPECT_EQ(dict.InclusionList.GetItemText(dict.InclusionList.IndexOf("Y")), "..." + std::string(84, 'M'));
}

// Opening a dictionary empties the compiled inclusion list and what was
// looked up in it; a missing file leaves them.
TEST(DictionaryCompile, OpeningADictionaryEmptiesTheInclusionList) {
  TestFolders folders;
  AnalysisOptions options;
  options.ChangeL = folders.Write("d.CAT", Flat()).string();
  options.ExclusionActive = false;
  ScriptedUiServices ui;
  Tokenizer tokenizer;
  FastStringList keywords;
  CompiledDictionary dict;
  CategoryTree tree;
  LoadCategoryTree(tree, options.ChangeL);
  dict.CompileDictionaries(options, tree, TDictInfo(), nullptr, tokenizer, keywords, ui);
  dict.PrepareInclusionMatchLists();
  ASSERT_GE(dict.FindInclusion("GREATEST"), 0);

  AnalysisOptions missing = options;
  missing.ChangeL = (folders.root() / "none.CAT").string();
  EXPECT_FALSE(LoadDictionaryTree(tree, missing, false, ui, dict));
  EXPECT_GE(dict.FindInclusion("GREATEST"), 0);

  options.ChangeL = folders.Write("e.cat", "OTHER\n\tWORD (1)\n").string();
  EXPECT_TRUE(LoadDictionaryTree(tree, options, false, ui, dict));
  EXPECT_EQ(tree.Lines(), (std::vector<std::string>{"OTHER", "\tWORD (1)"}));
  EXPECT_EQ(dict.InclusionList.Count(), 0);
  EXPECT_FALSE(dict.InclusionList.Sorted());
  EXPECT_EQ(dict.FindInclusion("GREATEST"), -1);
  EXPECT_EQ(dict.FindInclusion("GOOD"), -1);
}

// Adding to the exclusion list with the compile's matching: a word that an
// entry or a pattern already covers leaves the file as it is, any other
// word is added and the file saved in the list box's order.
TEST(DictionaryCompile, ExclusionListAddsOnlyUncoveredWords) {
  const std::string original = "THE\r\n*ING\r\nUN?\r\nNEW_*\r\nOF_THE\r\n";
  struct Case {
    const char* word;
    bool caseSensitive;
    const char* file;  // nothing: unchanged
  };
  const Case cases[] = {
      {"SINGING", false, nullptr},
      {"SING", false, nullptr},
      {"singing", false, nullptr},
      {"the", false, nullptr},
      {"UNO", false, nullptr},
      {"NEW_YORK", false, nullptr},
      {"OF_THE", false, nullptr},
      {"OF", false, "*ING\r\nNEW_*\r\nOF\r\nOF_THE\r\nTHE\r\nUN?\r\n"},
      {"UNDO", false, "*ING\r\nNEW_*\r\nOF_THE\r\nTHE\r\nUN?\r\nUNDO\r\n"},
      {"DOG", false, "*ING\r\nDOG\r\nNEW_*\r\nOF_THE\r\nTHE\r\nUN?\r\n"},
      {"singing", true, "*ING\r\nNEW_*\r\nOF_THE\r\nsinging\r\nTHE\r\nUN?\r\n"},
  };
  for (const Case& c : cases) {
    TestFolders folders;
    const auto exc = folders.Write("words.exc", original);
    CompiledExclusionMatcher matcher(c.caseSensitive);
    AddToExclusionList(c.word, (folders.root() / "WORDS.EXC").string(), matcher);
    EXPECT_EQ(test::ReadBytes(exc), c.file ? c.file : original) << c.word << " case sensitive " << c.caseSensitive;
  }
}

}  // namespace dictcompile_test
}  // namespace lexi
