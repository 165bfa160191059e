// The one way into the data file: reopening it for writing with its order,
// filter and position kept, a second writer refused with the file as it
// was, and the guard's answers for index, structural-index and protected
// fields.
#include "engine/DataFileWrite.h"

#include <gtest/gtest.h>

#include "engine/DataModule.h"
#include "platform/IdxHeader.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace data_file_write_test {

namespace fs = std::filesystem;

fs::path People(const test::TestFolders& dirs) {
  const fs::path p = dirs.root() / "PEOPLE.DBF";
  auto t = DbfTable::Create(p, {{"NAME", 'C', 10, 0}, {"AGE", 'N', 3, 0}, {"NOTE", 'M', 10, 0}, {"SCORE", 'N', 4, 0}});
  const char* names[] = {"ANN", "BOB", "CY", "DI"};
  for (int i = 0; i < 4; ++i) {
    t->Append();
    t->SetString(0, names[i]);
    t->SetNumber(1, 20 + 10 * i);
    t->Post();
  }
  t->Close();
  return p;
}

}  // namespace data_file_write_test

using namespace data_file_write_test;

TEST(DataFileWrite, ReopeningKeepsOrderFilterAndPositionAndARefusalChangesNothing) {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm(ui);
  const fs::path p = People(dirs);
  dm.OpenTable1(p);
  auto order = std::make_shared<const RecordOrder>(RecordOrder::Build(dm.Table1(), "BYAGE", "-AGE", ""));
  dm.SetTable1Order(order);
  dm.SetTable1Filter("AGE > 20");
  ASSERT_TRUE(dm.Table1Cursor().GoTo(3));

  ReopenTable1(dm, DbfTable::Mode::Write);
  RecordCursor& c = dm.Table1Cursor();
  EXPECT_EQ(c.RecNo(), 3u);
  EXPECT_EQ(c.Order().Name(), "BYAGE");
  std::vector<uint32_t> seen;
  for (bool ok = c.First(); ok; ok = c.Next()) seen.push_back(c.RecNo());
  EXPECT_EQ(seen, (std::vector<uint32_t>{4, 3, 2}));
  dm.Table1().Go(1);
  dm.Table1().SetNumber(3, 7);
  dm.Table1().Post();

  // Another handle cannot write while this one holds the file; reopening
  // there for writing is refused and leaves that handle as it was.
  TDM other(ui);
  other.OpenTable1(p);
  const std::string before = test::ReadBytes(p);
  EXPECT_THROW(ReopenTable1(other, DbfTable::Mode::Write), DbfError);
  EXPECT_TRUE(other.Table1Active());
  EXPECT_EQ(test::ReadBytes(p), before);
  ReopenTable1(dm, DbfTable::Mode::Read);
  dm.Table1().Go(1);
  EXPECT_EQ(dm.Table1().GetNumber(3), 7.0);
}

TEST(DataFileWrite, TheGuardRefusesIndexStructuralAndProtectedFields) {
  test::TestFolders dirs;
  const fs::path p = People(dirs);
  auto t = DbfTable::Open(p);
  EXPECT_EQ(FieldsReadBy("UPPER(name) + STR(Age, 3) + 'SCORE'", *t),
            (std::vector<std::string>{"NAME", "AGE", "SCORE"}));
  // The index fixture: UPPER(NAME) for "(AGE > 30) AND !DELETED()".
  const fs::path idx = dirs.root() / "PEOPLE.IDX";
  fs::copy_file(test::Fixture("idx/noncompact_for.idx"), idx);
  DataFileWriteGuard g = MakeDataFileWriteGuard(*t, idx, nullptr, {"note"});
  struct Case {
    const char* field;
    bool structural;
    const char* refusal;  // a part of the message; nullptr: written
  };
  const Case cases[] = {
      {"SCORE", false, nullptr},
      {"age", false, "the index PEOPLE.IDX reads it"},
      {"NAME", false, "the index PEOPLE.IDX reads it"},
      {"NOTE", false, "text, cross-tabulation or weight"},
      {"SCORE", true, "structural index (.CDX)"},
      {"NEWVAR", true, nullptr},  // added by the writer
  };
  for (const Case& c : cases) {
    g.StructuralIndex = c.structural;
    g.Added = {"NEWVAR"};
    auto why = g.Refusal(*t, c.field);
    EXPECT_EQ(why.has_value(), c.refusal != nullptr) << c.field;
    if (why && c.refusal) {
      EXPECT_NE(why->find(c.refusal), std::string::npos) << *why;
    }
  }
  // A memo field that no one protects may be written on a structural index.
  DataFileWriteGuard plain = MakeDataFileWriteGuard(*t, {}, nullptr);
  plain.StructuralIndex = true;
  EXPECT_FALSE(plain.Refusal(*t, "NOTE").has_value());
}

}  // namespace lexi
