// The dictionary's XML file: a fixture tree against a golden file written by
// hand, read back by Python's own XML parser, and the failures that must
// leave the old file alone.
#include "mainwin/DictionaryXml.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/DictionaryFiles.h"
#include "mainwin/MainSession.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace dictionary_xml_test {

namespace fs = std::filesystem;

// Members are built in declaration order, so dirs, ui and dm exist before the MainSession that is
// built from them. The constructor copies the fixture into dict/NESTED.CAT, makes it the session's
// dictionary and loads its tree.
struct Session {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  MainSession s{{}, dirs.folders, ui, dm};
  fs::path cat;
  explicit Session(const std::string& fixture = "dictionary_xml/NESTED.CAT") {
    cat = dirs.Write("dict/NESTED.CAT", test::ReadBytes(test::Fixture(fixture)));
    s.Options.ChangeL = cat.string();
    LoadCategoryTree(s.Tree, cat);
  }
};

TEST(DictionaryXml, FixtureMatchesTheGoldenFileAndReadsBackNested) {
  Session t;
  const fs::path out = t.dirs.root() / "out.xml";
  std::vector<double> percents;
  // The callback receives each progress percentage, and the test collects them in order.
  WriteDictionaryXml(t.s.Tree, out, [&](double p) { percents.push_back(p); });
  const std::string golden = test::ReadBytes(test::Fixture("dictionary_xml/NESTED.XML"));
  EXPECT_EQ(test::ReadBytes(out), golden);
  // Ten items: the meter reaches 100 and never goes back.
  ASSERT_FALSE(percents.empty());
  EXPECT_DOUBLE_EQ(percents.back(), 100.0);
  EXPECT_TRUE(std::is_sorted(percents.begin(), percents.end()));

  // The script prints one line per element: its depth, its tag, then its attributes. The output
  // shows that ampersands, angle brackets, quotes and a non-ASCII letter all read back intact.
  EXPECT_EQ(test::RunFixtureScript("dictionary_xml/readback.py", {out.string()}),
            "0 DATA\n"
            "1 CATEGORY level=0 text=FOOD\n"
            "2 WORD text=BREAD weight=1\n"
            "2 PHRASE text=A B weight=2\n"
            "2 CATEGORY level=1 text=SWEETS\n"
            "3 WORD text=CR\\xc8ME weight=1.5\n"
            "3 WORD text=SAY \"HI\" weight=1\n"
            "2 CATEGORY level=1 text=EMPTY\n"
            "1 WORD text=LOOSE weight=1\n"
            "1 CATEGORY level=0 text=R&D\n"
            "2 WORD text=LAB<1> weight=3\n");
}

// Each item is found by its backslash-joined path from the root. Underscores turn a word into a
// PHRASE with spaces, and a decimal comma becomes a point. "(" with no number gives an empty
// weight, and a missing ")" still yields the number. A category's level is its depth.
TEST(DictionaryXml, ItemLines) {
  CategoryTree tree;
  tree.SetLines({"A \"Q\"", "\tICE_CREAM_CONE (0,25)", "\tPLAIN", "\t\tX (7)", "\tNOWEIGHT (", "\tODD (2"},
                "t");
  const std::pair<const char*, const char*> cases[] = {
      {"\\A \"Q\"", "<CATEGORY level=\"0\" text=\"A &quot;Q&quot;\">"},
      {"\\A \"Q\"\\ICE_CREAM_CONE (0,25)", "<PHRASE text=\"ICE CREAM CONE\" weight=\"0.25\"/>"},
      {"\\A \"Q\"\\PLAIN", "<CATEGORY level=\"1\" text=\"PLAIN\">"},
      {"\\A \"Q\"\\PLAIN\\X (7)", "<WORD text=\"X\" weight=\"7\"/>"},
      {"\\A \"Q\"\\NOWEIGHT (", "<WORD text=\"NOWEIGHT\" weight=\"\"/>"},
      {"\\A \"Q\"\\ODD (2", "<WORD text=\"ODD\" weight=\"2\"/>"},
  };
  for (const auto& [path, line] : cases) {
    const CategoryItem* item = tree.FindByPath(path);
    ASSERT_NE(item, nullptr) << path;
    EXPECT_EQ(DictionaryXmlItemLine(*item), line) << path;
  }
}

TEST(DictionaryXml, EmptyTreeAndTrailingCategories) {
  test::TestFolders dirs;
  const fs::path out = dirs.root() / "e.xml";
  CategoryTree tree;
  WriteDictionaryXml(tree, out);
  // Even an empty tree writes the DATA root, and each line ends in CRLF.
  EXPECT_EQ(test::ReadBytes(out), "<DATA>\r\n</DATA>\r\n");
  // Three open levels all close before the end.
  tree.SetLines({"A", "\tB", "\t\tC"}, "t");
  WriteDictionaryXml(tree, out);
  EXPECT_EQ(test::ReadBytes(out),
            "<DATA>\r\n<CATEGORY level=\"0\" text=\"A\">\r\n<CATEGORY level=\"1\" text=\"B\">\r\n"
            "<CATEGORY level=\"2\" text=\"C\">\r\n</CATEGORY>\r\n</CATEGORY>\r\n</CATEGORY>\r\n</DATA>\r\n");
}

// The control character shows as "?" in the message, next to the path of its parent category. The
// old file must keep its bytes.
TEST(DictionaryXml, ControlCharacterOrUnwritableFileLeavesTheOldFile) {
  test::TestFolders dirs;
  const fs::path out = dirs.Write("old.xml", "old");
  CategoryTree tree;
  tree.SetLines({"GOOD", std::string("\tBE\x01L (1)"), "\tTAB\tOK (1)"}, "t");
  try {
    WriteDictionaryXml(tree, out);
    ADD_FAILURE() << "no error";
  } catch (const DictionaryXmlError& e) {
    EXPECT_NE(std::string(e.what()).find("BE?L (1)"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("\\GOOD"), std::string::npos) << e.what();
  }
  EXPECT_EQ(test::ReadBytes(out), "old");
  // Any regular file other than old.xml in the folder fails the test.
  for (const auto& entry : fs::directory_iterator(dirs.root())) {  // no work file left behind
    if (entry.is_regular_file()) {
      EXPECT_EQ(entry.path().filename(), "old.xml");
    }
  }
  // With the bad tree the content error is what comes out, even though the folder is missing. With
  // a plain tree the missing folder gives a FileError.
  EXPECT_THROW(WriteDictionaryXml(tree, dirs.root() / "missing/x.xml"), DictionaryXmlError);
  CategoryTree plain;
  plain.SetLines({"A"}, "t");
  EXPECT_THROW(WriteDictionaryXml(plain, dirs.root() / "missing/x.xml"), FileError);
}

// The queued empty answer cancels the save dialog, so the command returns false. The recorded
// dialog opens in the dictionary's folder, offering the dictionary's name with an XML extension.
TEST(DictionaryXml, CommandStartsBesideTheDictionaryAndReportsFailures) {
  Session t;
  t.ui.Queue(std::nullopt);
  EXPECT_FALSE(ChooseDictionaryXmlFile(t.s));
  EXPECT_EQ(t.ui.lastSaveChoice.initialFolder, t.cat.parent_path());
  EXPECT_EQ(t.ui.lastSaveChoice.initialName, "NESTED.XML");
  EXPECT_EQ(t.ui.lastSaveChoice.filter, t.dm.SaveToXML.filter);
  EXPECT_EQ(t.ui.lastSaveChoice.defaultExtension, "XML");

  const fs::path out = t.dirs.root() / "dict/NESTED.XML";
  EXPECT_TRUE(SaveDictionaryXml(t.s, out));
  EXPECT_EQ(test::ReadBytes(out), test::ReadBytes(test::Fixture("dictionary_xml/NESTED.XML")));
  // A final progress value of 0 means the meter has been hidden.
  EXPECT_DOUBLE_EQ(t.ui.progress.back(), 0.0);  // the meter hidden at the end

  // A failed write returns false and reports "Cannot write file" with the path through the UI
  // services.
  EXPECT_FALSE(SaveDictionaryXml(t.s, t.dirs.root() / "nowhere/N.XML"));
  EXPECT_TRUE(t.ui.Saw("error: Cannot write file " + (t.dirs.root() / "nowhere/N.XML").string()));
  EXPECT_DOUBLE_EQ(t.ui.progress.back(), 0.0);
}

}  // namespace dictionary_xml_test
}  // namespace lexi
