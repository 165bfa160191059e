// The dictionary compile: fixture dictionaries compiled under each mode and
// compared, dumped as text, with committed golden files
// (tests/fixtures/dictionary_compile/<case>.golden). The golden files were
// written by this test with LEXI_UPDATE_GOLDEN=1 and checked by hand; see
// the README there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>

#include "engine/CompiledDictionary.h"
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

// The tree of a tab-indented text; items whose full path is listed are
// expanded, unchecked.
std::vector<DictionaryItem> TreeOf(const std::string& text, const std::set<std::string>& expanded = {},
                                   const std::set<std::string>& unchecked = {}) {
  std::vector<DictionaryItem> items;
  std::vector<std::string> path;
  for (const std::string& line : SplitTestLines(text)) {
    size_t level = 0;
    while (level < line.size() && line[level] == '\t') ++level;
    DictionaryItem item;
    item.Text = line.substr(level);
    item.Level = static_cast<int>(level);
    path.resize(level + 1);
    path[level] = item.Text;
    std::string full;
    for (const auto& p : path) full += "\\" + p;
    item.Expanded = expanded.count(full) != 0;
    item.Checked = unchecked.count(full) == 0;
    items.push_back(item);
  }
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
  CompileHooks hooks;
  std::set<std::string> locked = c.locked;
  hooks.IsCategoryLocked = [locked](const std::string& path) { return locked.count(path) != 0; };
  int saves = 0;
  hooks.SaveCategoryTree = [&saves] { ++saves; };
  CompileResult r = dict.CompileDictionaries(options, TreeOf(c.dictionary(), c.expanded, c.unchecked), hooks,
                                             tokenizer, keywords, ui);
  dict.PrepareInclusionMatchLists();
  dict.PrepareExclusionMatchLists();
  EXPECT_TRUE(ui.AllAnswersUsed()) << c.name;

  std::string out = DumpCompiledDictionary(dict, keywords);
  out += "[Result]\n";
  out += "CheckOverlap " + std::to_string(r.CheckOverlap) + "  Cancelled " + std::to_string(r.Cancelled) +
         "  ShowFirstPage " + std::to_string(r.ShowFirstPage) + "  Overlaps " + std::to_string(r.Overlaps) +
         "  Stop " + std::to_string(ui.StopRequested()) + "  TreeSaved " + std::to_string(saves) + "\n";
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
// caller), a missing exclusion file turns exclusion off; nothing is saved.
TEST(DictionaryCompile, MissingFilesAreReturnedAsOptionChanges) {
  TestFolders folders;
  AnalysisOptions options;
  options.ChangeL = (folders.root() / "none.CAT").string();
  options.ExclusionL = (folders.root() / "none.EXC").string();
  ScriptedUiServices ui;
  Tokenizer tokenizer;
  FastStringList keywords;
  CompiledDictionary dict;
  bool saved = false;
  CompileHooks hooks;
  hooks.SaveCategoryTree = [&saved] { saved = true; };
  hooks.SaveExclusionList = [&saved] { saved = true; };
  CompileResult r = dict.CompileDictionaries(options, TreeOf(Flat()), hooks, tokenizer, keywords, ui);
  EXPECT_TRUE(r.UncheckSubstitutionActive);
  EXPECT_TRUE(r.UncheckExclusionActive);
  EXPECT_FALSE(saved);
  EXPECT_EQ(dict.InclusionList.Count(), 0);
  EXPECT_EQ(keywords.Count(), 0);
}

// The dictionary file is found regardless of letter case; the character
// sets follow the options.
TEST(DictionaryCompile, FindsFilesRegardlessOfCaseAndSetsCharacterSets) {
  TestFolders folders;
  folders.Write("dict/Mixed.cat", Flat());
  AnalysisOptions options;
  options.ChangeL = (folders.root() / "DICT" / "MIXED.CAT").string();
  options.ExclusionActive = false;
  options.ProcessNumeric = true;
  options.ValidChar2 = "#";
  ScriptedUiServices ui;
  Tokenizer tokenizer;
  FastStringList keywords;
  CompiledDictionary dict;
  CompileResult r = dict.CompileDictionaries(options, TreeOf(Flat()), {}, tokenizer, keywords, ui);
  EXPECT_FALSE(r.UncheckSubstitutionActive);
  EXPECT_EQ(keywords.Count(), 2);
  EXPECT_TRUE(tokenizer.WordCharSet.Contains('7'));
  EXPECT_TRUE(tokenizer.WordCharSet.Contains('#'));
  EXPECT_FALSE(tokenizer.WordCharSet.Contains('_'));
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
    dict.CompileDictionaries(options, TreeOf(cat), {}, tokenizer, keywords, ui);
    ASSERT_EQ(dict.InclusionList.Count(), 2);
    for (int i = 0; i < dict.InclusionList.Count(); ++i)
      EXPECT_GE(keywords.IndexOf(dict.InclusionList.GetItemText(i)), 0)
          << dict.InclusionList.GetItemText(i) << " case sensitive " << caseSensitive;
  }
}

}  // namespace dictcompile_test
}  // namespace lexi
