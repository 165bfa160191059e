#include "engine/DictionaryFiles.h"

#include <gtest/gtest.h>

#include "platform/TextFile.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace fs = std::filesystem;

namespace lexi {
namespace dictionary_files_test {

using Lines = std::vector<std::string>;

void MakeDictFileReadOnly(const fs::path& p, bool readOnly) {
  fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  readOnly ? fs::perm_options::remove : fs::perm_options::add);
}

struct DictFolder {
  test::TestFolders t;
  test::ScriptedUiServices ui;
  fs::path dir = t.root() / "dict";
  DictFolder() { fs::create_directories(dir); }
  fs::path CopyFixture(const std::string& name, const std::string& as) {
    fs::copy_file(test::Fixture("dictionaries/" + name), dir / as);
    return dir / as;
  }
  fs::path Write(const std::string& name, std::string_view bytes) { return t.Write("dict/" + name, bytes); }
};

TEST(DictionaryFiles, LoadAndSaveKeepEveryByte) {
  DictFolder f;
  fs::path cat = f.CopyFixture("sample.cat", "SAMPLE.CAT");
  std::string original = test::ReadBytes(cat);
  ASSERT_NE(original.find('\xA0'), std::string::npos);
  ASSERT_NE(original.find('\xB6'), std::string::npos);

  CategoryTree tree;
  LoadCategoryTree(tree, cat);
  EXPECT_EQ(tree.Count(), 14u);
  EXPECT_EQ(tree.FindByPath("\\CAF\xC9 \xB6 NOTES\\NO\xA0""BREAK (0.5)")->Level(), 1);
  EXPECT_EQ(tree.Selected(), tree.First());
  SaveCategoryTree(tree, f.dir / "COPY.CAT");
  EXPECT_EQ(test::ReadBytes(f.dir / "COPY.CAT"), original);

  // LF and CR line ends read the same; the save writes CRLF.
  std::string lf = original;
  std::erase(lf, '\r');
  fs::path lfFile = f.Write("LF.CAT", lf);
  CategoryTree other;
  LoadCategoryTree(other, lfFile);
  EXPECT_EQ(other.Lines(), tree.Lines());
  SaveCategoryTree(other, lfFile);
  EXPECT_EQ(test::ReadBytes(lfFile), original);
}

TEST(DictionaryFiles, ADictionaryIsWrittenOnlyWhenItChanged) {
  DictFolder f;
  fs::path cat = f.CopyFixture("sample.cat", "SAMPLE.CAT");
  std::string original = test::ReadBytes(cat);
  CategoryTree tree;
  LoadCategoryTree(tree, cat);

  // Unchanged: nothing is written, so a read-only file is no error.
  MakeDictFileReadOnly(cat, true);
  EXPECT_FALSE(SaveCategoryTreeIfChanged(tree, cat));
  tree.SetChecked(tree.First(), false);
  tree.SetExpanded(tree.First(), true);
  EXPECT_FALSE(SaveCategoryTreeIfChanged(tree, cat));

  // Changed: saving a read-only file is an error and leaves it as it was.
  tree.AddChild(tree.Top(2), "GREEN (1)");
  try {
    SaveCategoryTreeIfChanged(tree, cat);
    ADD_FAILURE() << "saved a read-only file";
  } catch (const FileError& e) {
    EXPECT_NE(std::string(e.what()).find("SAMPLE.CAT is read-only"), std::string::npos) << e.what();
  }
  EXPECT_EQ(test::ReadBytes(cat), original);
  EXPECT_TRUE(tree.Modified());

  MakeDictFileReadOnly(cat, false);
  EXPECT_TRUE(SaveCategoryTreeIfChanged(tree, cat));
  EXPECT_EQ(test::ReadBytes(cat), original + "\tGREEN (1)\r\n");
  EXPECT_FALSE(tree.Modified());
  EXPECT_FALSE(SaveCategoryTreeIfChanged(tree, cat));
  // Another name is always written, and becomes the tree's file.
  EXPECT_TRUE(SaveCategoryTreeIfChanged(tree, f.dir / "NEW.CAT"));
  EXPECT_EQ(test::ReadBytes(f.dir / "NEW.CAT"), original + "\tGREEN (1)\r\n");
  EXPECT_EQ(tree.FileName(), f.dir / "NEW.CAT");
  // No temporary file is left beside them.
  EXPECT_EQ(std::distance(fs::directory_iterator(f.dir), fs::directory_iterator()), 2);
}

// Two windows on one dictionary: the second save finds the file changed
// since its tree read it and refuses, so the first window's word stays.
TEST(DictionaryFiles, ASaveOverAnotherProgramsChangeIsRefused) {
  DictFolder f;
  fs::path cat = f.CopyFixture("sample.cat", "SAMPLE.CAT");
  const std::string original = test::ReadBytes(cat);
  CategoryTree a, b;
  LoadCategoryTree(a, cat);
  LoadCategoryTree(b, cat);
  b.AddChild(b.Top(2), "PEAR (1)");
  SaveCategoryTree(b, cat);
  const std::string withPear = test::ReadBytes(cat);
  ASSERT_EQ(withPear, original + "\tPEAR (1)\r\n");

  a.AddChild(a.Top(2), "APPLE (1)");
  const std::vector<std::string> edited = a.Lines();
  const std::string expected = "The dictionary " + cat.string() +
                               " was changed by another program since it was loaded; reload it and repeat your change.";
  for (const bool ifChanged : {false, true}) {
    try {
      if (ifChanged)
        SaveCategoryTreeIfChanged(a, cat);
      else
        SaveCategoryTree(a, cat);
      ADD_FAILURE() << "saved over the other window's change";
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), expected);
    }
    EXPECT_EQ(test::ReadBytes(cat), withPear);
    EXPECT_EQ(a.Lines(), edited);
    EXPECT_TRUE(a.Modified());
  }
  // The count's re-read keeps the edited tree too.
  EXPECT_FALSE(ReloadCategoryTreeIfChangedOnDisk(a));
  EXPECT_EQ(a.Lines(), edited);

  // Saved under another name it is written; reloaded, the change can be
  // made again and saved.
  SaveCategoryTree(a, f.dir / "MINE.CAT");
  LoadCategoryTree(a, cat);
  a.AddChild(a.Top(2), "APPLE (1)");
  SaveCategoryTree(a, cat);
  EXPECT_EQ(test::ReadBytes(cat), withPear + "\tAPPLE (1)\r\n");
  // An unedited tree is read again when its file changed.
  CategoryTree c;
  LoadCategoryTree(c, f.dir / "MINE.CAT");
  f.Write("MINE.CAT", "ONLY\r\n");
  EXPECT_TRUE(ReloadCategoryTreeIfChangedOnDisk(c));
  EXPECT_EQ(c.Lines(), std::vector<std::string>{"ONLY"});
}

TEST(DictionaryFiles, OpeningSetsTheLevelMaximumAndWritesTheBackup) {
  DictFolder f;
  f.Write("deep.cat", "A\r\n\tB\r\n\t\tC\r\n\t\t\tD (1)\r\nE\r\n");
  AnalysisOptions o;
  o.ChangeL = (f.dir / "DEEP.CAT").string();  // found regardless of letter case
  o.IncludeLevel = 9;
  CategoryTree tree;
  ASSERT_TRUE(LoadDictionaryTree(tree, o, true, f.ui));
  EXPECT_EQ(o.IncludeLevelMax, 4);
  EXPECT_EQ(o.IncludeLevel, 4);
  EXPECT_TRUE(o.SubstitutionActive);
  EXPECT_EQ(tree.Count(), 5u);
  EXPECT_EQ(test::ReadBytes(f.dir / "deep.~AT"), test::ReadBytes(f.dir / "deep.cat"));
  EXPECT_TRUE(f.ui.shown.empty());

  o.IncludeLevel = 2;
  f.Write("flat.cat", "A\r\nB\r\n");
  o.ChangeL = (f.dir / "flat.cat").string();
  ASSERT_TRUE(LoadDictionaryTree(tree, o, false, f.ui));
  EXPECT_EQ(o.IncludeLevelMax, 1);
  EXPECT_EQ(o.IncludeLevel, 1);
  EXPECT_FALSE(fs::exists(f.dir / "flat.~AT"));
  EXPECT_EQ(DictionaryLevelMax({}), 1);

  // A missing dictionary unchecks categorization, silently, and keeps the tree.
  o.ChangeL = (f.dir / "NONE.CAT").string();
  EXPECT_FALSE(LoadDictionaryTree(tree, o, true, f.ui));
  EXPECT_FALSE(o.SubstitutionActive);
  EXPECT_EQ(tree.Lines(), (Lines{"A", "B"}));
  EXPECT_TRUE(f.ui.shown.empty());
}

TEST(DictionaryFiles, BadDictionariesAreReportedAndNeverOverwritten) {
  DictFolder f;
  const std::string jump = "A\r\n\tB (1)\r\n\t\t\tC (1)\r\n";
  // A file cut short by a crash: its end filled with zero bytes.
  const std::string truncated = std::string("A\r\n\tB (1)\r\n\tC", 13) + std::string(8, '\0');
  struct Case {
    const char* file;
    std::string bytes;
    const char* message;
  };
  const Case cases[] = {
      {"JUMP.CAT", jump, "Line 3 of "},
      {"CUT.CAT", truncated, "Line 3 of "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    fs::path file = f.Write(c.file, c.bytes);
    AnalysisOptions o;
    o.ChangeL = file.string();
    CategoryTree tree;
    tree.SetLines({"OLD"}, "old");
    f.ui.shown.clear();
    EXPECT_FALSE(LoadDictionaryTree(tree, o, true, f.ui));
    ASSERT_EQ(f.ui.shown.size(), 1u);
    EXPECT_NE(f.ui.shown[0].find(std::string("error: ") + c.message + file.string()), std::string::npos)
        << f.ui.shown[0];
    EXPECT_FALSE(o.SubstitutionActive);
    EXPECT_TRUE(tree.Empty());
    EXPECT_TRUE(tree.LoadFailed());
    // The compile's save leaves the file alone; an edited tree is refused.
    EXPECT_FALSE(SaveCategoryTreeIfChanged(tree, file));
    tree.AddChild(nullptr, "NEW");
    EXPECT_THROW(SaveCategoryTreeIfChanged(tree, file), FileError);
    EXPECT_EQ(test::ReadBytes(file), c.bytes);
  }
  // A name that is not a readable file.
  fs::create_directories(f.dir / "FOLDER.CAT");
  CategoryTree tree;
  try {
    LoadCategoryTree(tree, f.dir / "FOLDER.CAT");
    ADD_FAILURE() << "loaded a folder";
  } catch (const FileError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot read the dictionary file " + (f.dir / "FOLDER.CAT").string() + ".");
  }
}

TEST(DictionaryFiles, LegacySubFilesAreConverted) {
  DictFolder f;
  f.CopyFixture("legacy.SUB", "LEGACY.SUB");
  AnalysisOptions o;
  o.ChangeL = (f.dir / "LEGACY.SUB").string();
  CategoryTree tree;
  ASSERT_TRUE(LoadDictionaryTree(tree, o, true, f.ui));
  const Lines expected = {"ANIMALS", "\tCAT (1)", "\tDOG (2)", "COLOURS", "\tRED (1)"};
  EXPECT_EQ(o.ChangeL, (f.dir / "LEGACY.CAT").string());
  EXPECT_EQ(ReadTextLines(f.dir / "LEGACY.CAT"), expected);
  EXPECT_EQ(tree.Lines(), expected);
  EXPECT_EQ(tree.FileName(), f.dir / "LEGACY.CAT");
  // The backup holds the dictionary in the form it is saved in.
  EXPECT_EQ(ReadTextLines(f.dir / "LEGACY.~AT"), expected);
  EXPECT_EQ(o.IncludeLevelMax, 2);

  // Only ".SUB" in capitals is converted; a ".sub" loads as it is.
  f.CopyFixture("legacy.SUB", "lower.sub");
  o.ChangeL = (f.dir / "lower.sub").string();
  ASSERT_TRUE(LoadDictionaryTree(tree, o, false, f.ui));
  EXPECT_EQ(o.ChangeL, (f.dir / "lower.sub").string());
  EXPECT_EQ(tree.Lines(), ReadTextLines(f.dir / "lower.sub"));
  EXPECT_FALSE(fs::exists(f.dir / "lower.CAT"));

  // Lines the conversion must not lose: an empty first category, a category
  // without entries, a missing weight, blank lines.
  EXPECT_EQ(ConvertSubLinesToCat({"\tORPHAN\t1", "", "LONELY", "FOOD\tBREAD", "FOOD\tMILK\t0,5"}),
            (Lines{"", "\tORPHAN (1)", "LONELY", "FOOD", "\tBREAD ()", "\tMILK (0,5)"}));
}

// Exclusion matching as the compile does it, reduced to "*" and "?"
// patterns and exact words.
struct WildcardExclusionMatcher : ExclusionMatcher {
  std::vector<std::string> entries;
  int prepared = 0;
  void SetEntries(const std::vector<std::string>& e) override {
    entries = e;
    ++prepared;
  }
  static bool Match(std::string_view p, std::string_view w) {
    if (p.empty()) return w.empty();
    if (p[0] == '*') return Match(p.substr(1), w) || (!w.empty() && Match(p, w.substr(1)));
    return !w.empty() && (p[0] == '?' || p[0] == w[0]) && Match(p.substr(1), w.substr(1));
  }
  bool Matches(std::string_view word) const override {
    for (const auto& e : entries)
      if (Match(e, word)) return true;
    return false;
  }
};

TEST(DictionaryFiles, ExclusionListAdditions) {
  DictFolder f;
  const std::string original = "THE\r\n*ING\r\nAND\r\n";
  fs::path exc = f.Write("words.exc", original);
  std::string exclusionL = (f.dir / "WORDS.EXC").string();
  WildcardExclusionMatcher m;

  // Already covered by a pattern: the file is not even rewritten.
  MakeDictFileReadOnly(exc, true);
  EXPECT_EQ(AddToExclusionList("WALKING", exclusionL, m), (Lines{"THE", "*ING", "AND"}));
  EXPECT_EQ(test::ReadBytes(exc), original);
  EXPECT_THROW(AddToExclusionList("BUT", exclusionL, m), FileError);
  EXPECT_EQ(test::ReadBytes(exc), original);
  MakeDictFileReadOnly(exc, false);

  // A new word: the list is saved in the list box's order.
  EXPECT_EQ(AddToExclusionList("BUT", exclusionL, m), (Lines{"*ING", "AND", "BUT", "THE"}));
  EXPECT_EQ(test::ReadBytes(exc), "*ING\r\nAND\r\nBUT\r\nTHE\r\n");
  // The matcher sees the file as it is now, not as it was.
  EXPECT_EQ(AddListToExclusionList({"BUT", "OR", "SINGING", "A"}, exclusionL, m),
            (Lines{"*ING", "A", "AND", "BUT", "OR", "THE"}));
  EXPECT_EQ(m.entries, (Lines{"*ING", "AND", "BUT", "THE"}));
  EXPECT_EQ(AddWordsToExclusionList("  IF  NOT THE  ", exclusionL, m),
            (Lines{"*ING", "A", "AND", "BUT", "IF", "NOT", "OR", "THE"}));
  EXPECT_EQ(ReadTextLines(exc), (Lines{"*ING", "A", "AND", "BUT", "IF", "NOT", "OR", "THE"}));

  // A missing list is created; an unreadable one is an error and is kept.
  EXPECT_EQ(AddToExclusionList("SO", (f.dir / "new.exc").string(), m), Lines{"SO"});
  EXPECT_EQ(test::ReadBytes(f.dir / "new.exc"), "SO\r\n");
  fs::create_directories(f.dir / "bad.exc");
  EXPECT_THROW(AddToExclusionList("SO", (f.dir / "bad.exc").string(), m), FileError);
  EXPECT_THROW(AddToExclusionList("SO", "", m), FileError);

  // The backup written when a list is opened.
  SaveExclusionBackup(exclusionL, {"THE", "*ING"});
  EXPECT_EQ(test::ReadBytes(f.dir / "words.~XC"), "THE\r\n*ING\r\n");
}

TEST(DictionaryFiles, ListFileNamesAndPaths) {
  DictFolder f;
  for (const char* n : {"b.exp", "A.EXP", "c.txt", "English.exp"}) f.Write(std::string("Proof/") + n, "x");
  fs::create_directories(f.dir / "Proof" / "folder.exp");
  EXPECT_EQ(ListFileNames((f.dir / "PROOF").string() + "\\*.exp"), "A\tb\tEnglish");
  EXPECT_EQ(ListFileNames((f.dir / "Proof").string() + "/?.exp"), "A\tb");
  EXPECT_EQ(ListFileNames((f.dir / "Proof").string() + "/*.lem"), "");
  EXPECT_EQ(ListFileNames((f.dir / "missing").string() + "/*.exp"), "");

  EXPECT_EQ(ReplaceExtension("C:\\DICT\\FOOD.CAT", ".NFO"), "C:\\DICT\\FOOD.NFO");
  EXPECT_EQ(ReplaceExtension("/a.b/FOOD", ".CAT"), "/a.b/FOOD.CAT");
  f.Write("Dict/Default.exc", "THE\r\n");
  fs::path program = f.dir;
  EXPECT_EQ(DefaultExclusionFile(program), f.dir / "Dict" / "Default.exc");
}

}  // namespace dictionary_files_test
}  // namespace lexi
