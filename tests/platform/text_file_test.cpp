#include <fstream>
#include "platform/PathLookup.h"
#include "platform/TextFile.h"

#include <gtest/gtest.h>

#include "tests/support/TestFolders.h"

namespace lexi {

TEST(TextFile, SplitsAtCrLfAndCrlf) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (V{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\n"), (V{"a"}));
  EXPECT_EQ(SplitLines("a\r\n\r\nb"), (V{"a", "", "b"}));
  EXPECT_EQ(SplitLines("\n\n"), (V{"", ""}));
  EXPECT_EQ(SplitLines(""), V{});
}

TEST(TextFile, WritesCrlfAndKeepsBytes) {
  test::TestFolders t;
  auto p = t.root() / "x.txt";
  WriteTextLines(p, {"\xA0\xB6", "", "z"});
  EXPECT_EQ(test::ReadBytes(p), "\xA0\xB6\r\n\r\nz\r\n");
  EXPECT_EQ(ReadTextLines(p), (std::vector<std::string>{"\xA0\xB6", "", "z"}));
  EXPECT_THROW(ReadFileBytes(t.root() / "missing.txt"), FileError);
  EXPECT_THROW(ReadFileBytes(t.root()), FileError);  // a folder
}

TEST(PathLookup, FindsNamesRegardlessOfLetterCase) {
  test::TestFolders t;
  t.Write("program/proof/X.LEM", "rules");
  auto base = t.root() / "program";
  auto found = FindPathNoCase(base, "Proof/x.lem");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(*found, base / "proof" / "X.LEM");
  EXPECT_EQ(FindPathNoCase(base, "PROOF\\X.lem"), found);
  EXPECT_FALSE(FindPathNoCase(base, "Proof/y.lem").has_value());
  // A file to be created keeps the existing folder spelling.
  EXPECT_EQ(ResolvePathNoCase(base, "PROOF/new.lex"), base / "proof" / "new.lex");
  EXPECT_EQ(NormalizeSeparators("C:\\DICT\\A.CAT"), "C:/DICT/A.CAT");
}

TEST(Folders, PrivateTempFolderIsFreshPrivateAndRemoved) {
  std::filesystem::path kept;
  {
    PrivateTempFolder a, b;
    EXPECT_NE(a.path(), b.path());
    auto perms = std::filesystem::status(a.path()).permissions();
    EXPECT_EQ(perms & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    kept = a.path();
    test::TestFolders t;  // writes inside its own folder
    std::ofstream(kept / "WORDREC.DBF") << "x";
  }
  EXPECT_FALSE(std::filesystem::exists(kept));
}

}  // namespace lexi
