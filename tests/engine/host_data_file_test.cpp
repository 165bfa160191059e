// Writing into the host's data file, and the valid-case test on a real
// table. The tables are assembled byte by byte here, so the expected bytes
// do not come from the table layer under test; what we write is also read
// back by Debian's python3-dbfread.
#include "engine/HostDataFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/HostVariables.h"
#include "platform/DbfTable.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

void PutLe16(std::string& b, size_t at, unsigned v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

std::string Descriptor(const std::string& name, char type, int length, int decimals) {
  std::string d(32, '\0');
  d.replace(0, name.size(), name);
  d[11] = type;
  d[16] = static_cast<char>(length);
  d[17] = static_cast<char>(decimals);
  return d;
}

// A dBASE III table with NAME C(30) and AGE N(10): header length 97 (or 98
// with one more byte after the terminator), record length 41.
std::string SurveyTable(const Strings& names, const Strings& ages, bool extraHeaderByte) {
  std::string b(32, '\0');
  b[0] = 0x03;
  b[1] = 124, b[2] = 1, b[3] = 2;
  b[4] = static_cast<char>(names.size());
  PutLe16(b, 8, extraHeaderByte ? 98 : 97);
  PutLe16(b, 10, 41);
  b += Descriptor("NAME", 'C', 30, 0);
  b += Descriptor("AGE", 'N', 10, 0);
  b += '\x0D';
  if (extraHeaderByte) b += '\0';
  for (size_t i = 0; i < names.size(); ++i) {
    std::string name = names[i] + std::string(30 - names[i].size(), ' ');
    std::string age = std::string(10 - ages[i].size(), ' ') + ages[i];
    b += " " + name + age;
  }
  b += '\x1A';
  return b;
}


Strings FolderListing(const fs::path& dir) {
  Strings names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(HostDataFile, AppendDbfFieldsWorkedExample) {
  for (bool extraByte : {false, true}) {
    SCOPED_TRACE(extraByte ? "old header with a byte after its terminator" : "plain header");
    test::TestFolders tf;
    const Strings names = {"Ann", "Bo", "Cy"}, ages = {"34", "7", ""};
    std::string old = SurveyTable(names, ages, extraByte);
    fs::path p = tf.Write("data/SURVEY.DBF", old);
    test::ScriptedUiServices ui;
    AppendDbfFields(p, {"FREQ_A", "FREQ_B"}, 'N', 0, 5, ui);

    std::string want = old.substr(0, 96);
    PutLe16(want, 8, 161);
    PutLe16(want, 10, 51);
    want += Descriptor("FREQ_A", 'N', 5, 0) + Descriptor("FREQ_B", 'N', 5, 0) + '\x0D';
    size_t oldH = extraByte ? 98 : 97;
    for (size_t i = 0; i < names.size(); ++i) want += old.substr(oldH + i * 41, 41) + std::string(10, ' ');
    want += '\x1A';
    EXPECT_EQ(test::ReadBytes(p), want);
    EXPECT_EQ(FolderListing(p.parent_path()), Strings{"SURVEY.DBF"});  // no work file left
    ASSERT_FALSE(ui.progress.empty());
    EXPECT_EQ(ui.progress.back(), 0);  // the meter is hidden at the end

    EXPECT_EQ(test::DbfReadback(p),
              "version 03\n"
              "fields NAME:C:30:0 AGE:N:10:0 FREQ_A:N:5:0 FREQ_B:N:5:0\n"
              "[\"Ann\", 34, null, null]\n"
              "[\"Bo\", 7, null, null]\n"
              "[\"Cy\", null, null, null]\n");
  }
}

TEST(HostDataFile, AppendDbfFieldsBinaryFieldsMemoAndErrors) {
  test::TestFolders tf;
  fs::create_directories(tf.root() / "data");
  fs::path p = tf.root() / "data" / "NOTES.DBF";
  {
    auto t = DbfTable::Create(p, {{"TEXT", 'M', 10, 0}, {"SEX", 'N', 1, 0}});
    t->Append();
    t->SetMemo(0, "first text");
    t->SetInteger(1, 1);
    t->Append();
    t->SetMemo(0, "second text");
    t->Post();
  }
  fs::path memo = tf.root() / "data" / "NOTES.FPT";
  const std::string memoBefore = test::ReadBytes(memo);
  test::ScriptedUiServices ui;
  // B and I take their own lengths whatever the width; names are cut to 10.
  AppendDbfFields(p, {"PCT_OF_WORDS"}, 'B', 2, 20, ui);
  AppendDbfFields(p, {"N_WORDS"}, 'I', 0, 20, ui);
  EXPECT_EQ(test::ReadBytes(memo), memoBefore);
  {
    auto t = DbfTable::Open(p);
    ASSERT_EQ(t->FieldCount(), 4);
    EXPECT_EQ(t->Field(2).name, "PCT_OF_WOR");
    EXPECT_EQ(t->Field(2).width, 8);
    EXPECT_EQ(t->Field(3).width, 4);
    t->Go(2);
    EXPECT_EQ(t->GetString(0), "second text");
    EXPECT_EQ(t->RawField(2), std::string(8, '\0'));
    EXPECT_EQ(t->RawField(3), std::string(4, '\0'));
  }

  // An unsupported version, or a name the table has: an error, no change.
  const std::string before = test::ReadBytes(p);
  EXPECT_THROW(AppendDbfFields(p, {"SEX"}, 'N', 0, 5, ui), DbfError);
  std::string odd = SurveyTable({"Ann"}, {"1"}, false);
  odd[0] = 0x42;
  fs::path q = tf.Write("data/ODD.DBF", odd);
  EXPECT_THROW(AppendDbfFields(q, {"X"}, 'N', 0, 5, ui), DbfError);
  EXPECT_EQ(test::ReadBytes(q), odd);
  EXPECT_EQ(test::ReadBytes(p), before);
  EXPECT_EQ(FolderListing(p.parent_path()), (Strings{"NOTES.DBF", "NOTES.FPT", "ODD.DBF"}));
  EXPECT_EQ(ui.progress.back(), 0);
}

TEST(HostDataFile, WriteIntegerToFields) {
  test::TestFolders tf;
  fs::path p = tf.Write("SURVEY.DBF", SurveyTable({"Ann", "Bo"}, {"34", "7"}, false));
  test::ScriptedUiServices ui;
  AppendDbfFields(p, {"FREQ_A", "FREQ_B"}, 'N', 0, 5, ui);
  {
    auto t = DbfTable::Open(p, DbfTable::Mode::Write);
    t->Go(2);
    WriteIntegerToFields(*t, {"FREQ_A", "freq_b"}, 42);
    t->Go(1);
    WriteIntegerToFields(*t, {"FREQ_A"}, 3);
    // Neither a value that does not fit nor an unknown field changes the record.
    EXPECT_THROW(WriteIntegerToFields(*t, {"FREQ_B", "FREQ_A"}, MissingInteger), DbfError);
    EXPECT_THROW(WriteIntegerToFields(*t, {"FREQ_B", "NOFIELD"}, 5), DbfError);
    t->Close();
  }
  EXPECT_EQ(test::DbfReadback(p),
            "version 03\n"
            "fields NAME:C:30:0 AGE:N:10:0 FREQ_A:N:5:0 FREQ_B:N:5:0\n"
            "[\"Ann\", 34, 3, null]\n"
            "[\"Bo\", 7, 42, 42]\n");
}

// "sex" on the command line, a field SEX, and a ".STR" whose missing code 9
// excludes the 9s.
TEST(HostDataFile, LowerCaseCrossVariableUsesTheStrMissingCode) {
  test::TestFolders tf;
  fs::path p = tf.root() / "SURVEY.DBF";
  {
    auto t = DbfTable::Create(p, {{"TEXT", 'C', 20, 0}, {"SEX", 'N', 1, 0}});
    for (const char* sex : {"1", "9", "2", "", "9", "1"}) {
      t->Append();
      t->SetString(0, "some words");
      if (*sex) t->SetString(1, sex);
    }
    t->Post();
  }
  tf.Write("SURVEY.STR", "1111111\r\nTEXT\t1\t0\t2\t0\r\nSEX\t1\t0\t2\t0\t9\t1\t\t1\t\t-1\t0\t0\tSex\r\n");
  HostCommandLine cl = HostCommandLine::Parse({p.string(), "text", "/", "sex"});
  auto t = DbfTable::Open(p);
  Strings fields;
  for (const auto& f : t->Fields()) fields.push_back(f.name);
  ASSERT_EQ(cl.ResolveVariables(fields), "");
  EXPECT_EQ(cl.CrossVariables, Strings{"SEX"});
  VariableInfoList list;
  EXPECT_TRUE(list.LoadVariableInfo(p, fields).empty());
  for (bool includeMissing : {false, true}) {
    CrossValueCheck check(*t, list, cl.CrossVariables, includeMissing);
    std::string valid;
    for (uint32_t r = 1; r <= t->RecordCount(); ++r) {
      t->Go(r);
      valid += check.CaseHasValidCrossValues() ? 'y' : 'n';
    }
    EXPECT_EQ(valid, includeMissing ? "yyyyyy" : "ynynny");
  }
}

}  // namespace
}  // namespace lexi
