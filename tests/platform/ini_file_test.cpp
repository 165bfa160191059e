/*
 * Checks that IniFile parses text into sections and keys, answers reads without regard to case,
 * and prints back byte for byte, so that writes change only the lines they touch. Each test builds
 * an IniFile from a string or a file, reads or writes through it, then compares the results or
 * ToBytes with exact expected text.
 */
#include "platform/IniFile.h"

#include <gtest/gtest.h>

#include "tests/support/TestFolders.h"

namespace lexi {

// A file written by another program: a foreign section, comments, odd
// spacing, mixed line ends and differently-cased keys.
const char kForeign[] =
    "; written by the sibling program\r\n"
    "[ZEP]\r\n"
    "User=Ann\r\n"
    "\r\n"
    "[Lexitune]\r\n"
    "Vertical Lines = 1\r\n"
    "  MaxPct=70\n"
    "Category List=\"C:\\DICT\\A.CAT\"\r\n"
    "ValidChar2=_-',x\r\n"
    "[CODES]\r\n"
    "\tcode one\tdesc\r\n"
    "last line without end";

TEST(IniFile, RewritingOneKeyChangesOnlyItsLine) {
  IniFile ini(kForeign);
  EXPECT_EQ(ini.ToBytes(), kForeign);  // parse + print is lossless
  // Section and key match regardless of case. The line keeps its key spelling MaxPct and its LF
  // end but loses its leading spaces, so the old 12-character line becomes MaxPct=80 followed by
  // LF.
  ini.WriteInteger("LEXITUNE", "maxpct", 80);
  std::string expected(kForeign);
  expected.replace(expected.find("  MaxPct=70\n"), 12, "MaxPct=80\n");
  EXPECT_EQ(ini.ToBytes(), expected);
  // Writing the same value again is not a change.
  IniFile same(kForeign);
  same.WriteString("Lexitune", "ValidChar2", "_-',x");
  EXPECT_FALSE(same.Modified());
}

TEST(IniFile, ReadsWithProfileSemantics) {
  IniFile ini(kForeign);
  // Spaces around the equals sign are trimmed and 1 reads as true; the double quotes round the
  // Category List value are stripped.
  EXPECT_EQ(ini.ReadBool("lexitune", "Vertical lines", false), true);
  EXPECT_EQ(ini.ReadString("Lexitune", "Category List", ""), "C:\\DICT\\A.CAT");
  EXPECT_EQ(ini.ReadString("Lexitune", "ValidChar2", ""), "_-',x");
  EXPECT_EQ(ini.ReadString("Lexitune", "Missing", "dflt"), "dflt");
  EXPECT_EQ(ini.ReadString("zep", "USER", ""), "Ann");
  // Sections come back in file order, each with its own case.
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"ZEP", "Lexitune", "CODES"}));
  EXPECT_EQ(ini.ReadSection("Lexitune"),
            (std::vector<std::string>{"Vertical Lines", "MaxPct", "Category List", "ValidChar2"}));
}

TEST(IniFile, IntegersBooleansAndFloats) {
  struct Row {
    const char* text;
    int32_t expected;  // with default -7
  } rows[] = {{"12", 12},      {"-3", -3},       {"12abc", -7},     {"0x1F", 31},  {"$1f", 31},
              {"", -7},        {"True", -7},     {"2147483647", 2147483647},      {"2147483648", -7},
              {"$FFFFFFFF", -1}, {"-214748364", -214748364}, {"1.5", -7}};
  for (const auto& r : rows) {
    // Hex takes a 0x or $ prefix. Trailing text, a fraction, a word or a value past 2147483647
    // gives the default -7, while $FFFFFFFF wraps to -1.
    IniFile ini(std::string("[S]\r\nk=") + r.text + "\r\n");
    EXPECT_EQ(ini.ReadInteger("S", "k", -7), r.expected) << r.text;
  }
  IniFile b("[S]\r\nt=2\r\nz=0\r\nw=True\r\nq='x'\r\nf=1,5\r\ng=2.25\r\n");
  EXPECT_TRUE(b.ReadBool("S", "t", false));
  EXPECT_FALSE(b.ReadBool("S", "z", true));
  EXPECT_TRUE(b.ReadBool("S", "w", true));  // not a number: the default
  EXPECT_EQ(b.ReadString("S", "q", ""), "x");
  // A comma works as the decimal mark as well as a dot, so 1,5 reads as 1.5.
  EXPECT_DOUBLE_EQ(b.ReadFloat("S", "f", 0), 1.5);
  EXPECT_DOUBLE_EQ(b.ReadFloat("S", "g", 0), 2.25);
  IniFile w;
  w.WriteBool("S", "a", true);
  w.WriteFloat("S", "b", 0.1);
  // A new file gets CRLF line ends, true is written as 1, and 0.1 is written in its shortest form.
  EXPECT_EQ(w.ToBytes(), "[S]\r\na=1\r\nb=0.1\r\n");
}

TEST(IniFile, AddsKeysAndSectionsEraseAndDelete) {
  IniFile ini("[A]\r\nx=1\r\n\r\n[B]\r\ny=2");
  ini.WriteString("a", "z", "3");        // at the end of A, before the blank line
  ini.WriteString("B", "w", "4");        // the last line gets its line end
  ini.WriteString("New", "k", "v");
  // The new section is appended after a blank line of its own.
  EXPECT_EQ(ini.ToBytes(), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\nw=4\r\n\r\n[New]\r\nk=v\r\n");
  ini.DeleteKey("A", "X");
  ini.EraseSection("b");
  // Erasing B removes its header, its keys and its trailing blank line.
  EXPECT_EQ(ini.ToBytes(), "[A]\r\nz=3\r\n\r\n[New]\r\nk=v\r\n");
  EXPECT_FALSE(ini.SectionExists("B"));
  EXPECT_TRUE(ini.ValueExists("new", "K"));
}

TEST(IniFile, FirstDuplicateWinsAndLongValuesStayWhole) {
  std::string longValue(5000, 'q');
  IniFile ini("[S]\r\nk=first\r\nk=second\r\n[s]\r\nk=third\r\nlong=" + longValue + "\r\n");
  // S has two k lines and a later [s] section. The first k is the one read, and it is also the one
  // the write replaces.
  EXPECT_EQ(ini.ReadString("S", "k", ""), "first");
  ini.WriteString("S", "k", "new");
  EXPECT_EQ(ini.ReadString("S", "k", ""), "new");
  IniFile l("[S]\r\nlong=" + longValue + "\r\n");
  EXPECT_EQ(l.ReadString("S", "long", ""), longValue);
}

TEST(IniFile, LoadAndSaveFiles) {
  test::TestFolders t;
  auto p = t.root() / "x.ini";
  // A missing file loads as an empty file, so reads give their defaults; Save then creates the
  // file.
  IniFile missing = IniFile::Load(p);
  EXPECT_EQ(missing.ReadInteger("S", "k", 5), 5);
  missing.WriteInteger("S", "k", 6);
  missing.Save(p);
  EXPECT_EQ(IniFile::Load(p).ReadInteger("s", "K", 0), 6);
}

}  // namespace lexi
