// The code tree and user of the coding program's project file: the
// "[CODES]" part as the coding program writes it, duplicates, defaults,
// files that are missing or cannot be read, and a project file that the
// options writer has rewritten.
#include "analysis/CodeProject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/AnalysisOptions.h"
#include "engine/OptionsFiles.h"
#include "platform/IniFile.h"
#include "tests/support/TestFolders.h"

namespace lexi {

namespace code_project_test {

// The tree as one line per item: TABs for the level, then the name, and for
// codes "|" description "|" text 3 "|" text 4 "|" number "|" flag.
std::vector<std::string> Dump(const std::vector<CodeItem>& items, int level = 0) {
  std::vector<std::string> out;
  for (const CodeItem& i : items) {
    // A category line starts with "+"; a code line carries its six fields joined by "|".
    std::string line = std::string(static_cast<size_t>(level), '\t') + (i.IsCategory ? "+" : "") + i.Name;
    if (!i.IsCategory)
      line += "|" + i.Description + "|" + i.Text3 + "|" + i.Text4 + "|" + std::to_string(i.Number) + "|" +
              (i.Flag ? "T" : "F");
    out.push_back(line);
    // Children are written right after their parent, one TAB deeper, so the whole tree reads as a
    // flat list.
    for (std::string& c : Dump(i.Children, level + 1)) out.push_back(std::move(c));
  }
  return out;
}

// The bytes use CR LF line ends. "ANGER" under Events repeats "Anger" in another case of letters,
// "abc" is not a number, and "emotions" reopens the first category in other case. "[OTHER]" ends
// the codes part, so "\NotACode" is not read as a code.
const char* const kProject =
    "[ZEP]\r\nUser=Ann\r\n"
    "[CODES]\r\n"
    "Emotions\r\n"
    "\\Anger\tStrong \x86" "feeling\tx\x86y\tz\t12\tT\r\n"
    "\\Joy\tHappy\r\n"
    "Events\r\n"
    "\\ANGER\tin another case\t\t\t3\tT\r\n"
    "\\Birth\tdesc\t\t\tabc\tF\r\n"
    "\r\n"
    "emotions\r\n"
    "\\Fear\tafraid\r\n"
    "[OTHER]\r\n"
    "\\NotACode\r\n";

}  // namespace code_project_test

using namespace code_project_test;

TEST(CodeProject, ReadsTheCodesPart) {
  const struct {
    const char* what;
    std::string bytes;
    std::string user;
    std::vector<std::string> tree;
  } cases[] = {
      {"categories, codes, duplicates, 134 and defaults", kProject, "Ann",
       {"+Emotions", "\tAnger|Strong \r\nfeeling|x\r\ny|z|12|T", "\tJoy|Happy|||255|F", "\tFear|afraid|||255|F",
        "+Events", "\tBirth|desc|||255|F"}},
      {"codes led by a TAB or a backslash; a code before any category is at the top level",
       "[codes]\n\\Top\tfirst\n\tTabbed\tsecond\n\tAgain\tthird\nCat\n\\In\n\tOut\tx\n", "Unknown",
       {"Top|first|||255|F", "Tabbed|second|||255|F", "Again|third|||255|F", "+Cat", "\tIn||||255|F",
        "\tOut|x|||255|F"}},
      {"a category line names a category, never a top-level code of the same name",
       "[CODES]\n\\Mood\tcode\nMOOD\n\\Calm\n", "Unknown",
       {"Mood|code|||255|F", "+MOOD", "\tCalm||||255|F"}},
      {"the header must be a whole line", "[CODES] extra\n\\A\n", "Unknown", {}},
      {"no codes part", "[ZEP]\nUser=Bob\n", "Bob", {}},
      {"a number field that is not a number, a missing flag", "[CODES]\nC\n\\X\td\t\t\tabc\n", "Unknown",
       {"+C", "\tX|d|||255|F"}},
  };
  for (const auto& c : cases) {
    // No case may give an error message, including the ones whose codes part is missing or has an
    // invalid header.
    const CodeProject p = ParseCodeProject(c.bytes);
    EXPECT_EQ(p.CodingUser, c.user) << c.what;
    EXPECT_EQ(Dump(p.Codes), c.tree) << c.what;
    EXPECT_EQ(p.Error, "") << c.what;
  }
}

TEST(CodeProject, FindsTheFileRegardlessOfCaseAndNeverWritesIt) {
  test::TestFolders dirs;
  const auto data = dirs.root() / "Survey.dbf";
  // A data file with no project file beside it gives an empty tree and no error.
  EXPECT_TRUE(LoadCodeProject(data).Codes.empty());  // no project file
  EXPECT_EQ(LoadCodeProject(data).Error, "");
  // The project file's name differs in case from "Survey.dbf" and is still found.
  const auto wpj = dirs.Write("SURVEY.WPJ", kProject);
  const auto stamp = std::filesystem::last_write_time(wpj);
  const CodeProject p = LoadCodeProject(data);
  EXPECT_EQ(p.CodingUser, "Ann");
  ASSERT_EQ(p.Codes.size(), 2u);
  EXPECT_EQ(test::ReadBytes(wpj), kProject);
  // Identical bytes and an unchanged write time show that loading never rewrites the project file.
  EXPECT_EQ(std::filesystem::last_write_time(wpj), stamp);
}

TEST(CodeProject, AFileThatCannotBeReadGivesAnEmptyTreeAndOneMessage) {
  test::TestFolders dirs;
  // A directory with the project file's name cannot be read as a file.
  std::filesystem::create_directories(dirs.root() / "a.wpj");  // not a regular file
  const CodeProject p = LoadCodeProject(dirs.root() / "a.dbf");
  EXPECT_TRUE(p.Codes.empty());
  // The error message must name the path of the file that failed.
  EXPECT_NE(p.Error.find((dirs.root() / "a.wpj").string()), std::string::npos) << p.Error;
}

TEST(CodeProject, AProjectFileRewrittenByTheOptionsWriterKeepsItsCodes) {
  test::TestFolders dirs;
  const auto wpj = dirs.Write("DATA.WPJ", kProject);
  const CodeProject before = LoadCodeProject(dirs.root() / "data.dbf");
  IniFile ini = IniFile::Load(wpj);
  AnalysisOptions options;
  options.MinStat = 3;
  // WriteOptions rewrites the same INI file that holds the "[CODES]" part.
  WriteOptions(options, ini);
  ini.Save(wpj);
  const std::string after = test::ReadBytes(wpj);
  ASSERT_NE(after, kProject);  // the options were written
  // The codes part runs from "[CODES]" up to "[OTHER]". It must survive the rewrite byte for byte,
  // so the tree read again matches the one read before.
  const std::string codes(std::string_view(kProject).substr(std::string_view(kProject).find("[CODES]")));
  EXPECT_NE(after.find(codes.substr(0, codes.find("[OTHER]"))), std::string::npos);
  const CodeProject reread = LoadCodeProject(dirs.root() / "data.dbf");
  EXPECT_EQ(reread.CodingUser, "Ann");
  EXPECT_EQ(Dump(reread.Codes), Dump(before.Codes));
}

}  // namespace lexi
