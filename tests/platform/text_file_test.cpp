#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "platform/DbfTable.h"
#include "platform/IdxHeader.h"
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

// Imported texts: UTF-8 with non-ASCII bytes is converted, anything else
// (ASCII, cp1252, broken or overlong UTF-8) is kept as cp1252 bytes.
TEST(TextFile, ImportedTextIsConvertedOnlyFromValidUtf8) {
  struct Case {
    std::string bytes;
    bool valid;
    std::string cp1252;
  } cases[] = {
      {"plain ascii", true, "plain ascii"},
      {"caf\xC3\xA9 \xE2\x82\xAC" "5", true, "caf\xE9 \x80" "5"},
      {"\xEF\xBB\xBFna\xC3\xAFve", true, "na\xEFve"},
      {"\xE2\x98\x83 snow", true, "? snow"},
      {"caf\xE9 \x80" "5", false, "caf\xE9 \x80" "5"},
      {"\xC0\xAF overlong", false, "\xC0\xAF overlong"},
      {"\xED\xA0\x80 surrogate", false, "\xED\xA0\x80 surrogate"},
      {"cut \xC3", false, "cut \xC3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsValidUtf8(c.bytes), c.valid) << c.bytes;
    EXPECT_EQ(ImportedTextToCp1252(c.bytes), c.cp1252) << c.bytes;
  }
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

TEST(TextFile, RewriteKeepsTheFilesPermissions) {
  test::TestFolders t;
  auto p = t.root() / "shared.wpj";
  WriteFileBytesAtomic(p, "a");
  std::filesystem::permissions(p, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                                      std::filesystem::perms::group_read | std::filesystem::perms::group_write);
  WriteFileBytesAtomic(p, "b");
  EXPECT_EQ(test::ReadBytes(p), "b");
  EXPECT_EQ(std::filesystem::status(p).permissions() & std::filesystem::perms::group_write,
            std::filesystem::perms::group_write);
}

// The work file of a save has a name nobody can foresee: a link planted at
// the name a save once used does not redirect the write.
TEST(TextFile, PlantedLinkDoesNotRedirectASave) {
  test::TestFolders t;
  const auto victim = t.Write("victim.txt", "precious");
  const auto target = t.root() / "list.exc";
  std::filesystem::create_symlink(victim, target.string() + ".tmp~" + std::to_string(::getpid()));
  WriteTextLines(target, {"WORD"});
  EXPECT_EQ(test::ReadBytes(target), "WORD\r\n");
  EXPECT_EQ(test::ReadBytes(victim), "precious");
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(t.root())) ++entries;
  EXPECT_EQ(entries, 6);  // program/, temp/, settings/, the victim, the link, the list: no work file left
}

// A copy takes the permission bits of its original, never wider, also over
// an older copy that was readable by everyone.
TEST(TextFile, CopyKeepsThePermissionsOfItsOriginal) {
  namespace fs = std::filesystem;
  test::TestFolders t;
  const auto original = t.Write("key.exc", "A\r\n");
  fs::permissions(original, fs::perms::owner_read | fs::perms::owner_write);
  const auto copy = t.Write("key.~xc", "old");
  fs::permissions(copy, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                            fs::perms::others_read);
  WriteTextLines(copy, {"A"}, original);
  EXPECT_EQ(fs::status(copy).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(test::ReadBytes(copy), "A\r\n");
}

// A FIFO, a device or a folder given where a file is read is refused at
// once with a message naming it; nothing waits for a writer.
TEST(TextFile, NonRegularFilesAreRefusedWithoutWaiting) {
  test::TestFolders t;
  const auto fifo = t.root() / "DATA.DBF";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  for (const std::filesystem::path& p : {fifo, std::filesystem::path("/dev/zero"), t.root()}) {
    SCOPED_TRACE(p.string());
    try {
      ReadFileBytes(p);
      ADD_FAILURE() << "read";
    } catch (const FileError& e) {
      EXPECT_NE(std::string(e.what()).find(p.string()), std::string::npos) << e.what();
    }
    EXPECT_THROW(DbfTable::Open(p), DbfError);
    EXPECT_THROW(DbfMemo(p, DbfMemoFormat::Fpt, false), DbfError);
    EXPECT_THROW(ReadIdxHeader(p), IdxError);
  }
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

// TMPDIR is used only when it names a folder that can be written.
TEST(Folders, TempFolderParentFallsBackToTheSystemFolder) {
  test::TestFolders t;
  const auto file = t.Write("plain.txt", "");
  const std::filesystem::path system = "/sys-tmp";
  const std::string root = t.root().string();
  EXPECT_EQ(TempFolderParent(root.c_str(), system), t.root());
  for (const std::string& bad : {std::string(), (t.root() / "missing").string(), file.string(), std::string("rel")})
    EXPECT_EQ(TempFolderParent(bad.c_str(), system), system) << bad;
  EXPECT_EQ(TempFolderParent(nullptr, system), system);
  EXPECT_THROW(PrivateTempFolder(t.root() / "missing"), std::runtime_error);
}

}  // namespace lexi
