// Tables our layer writes (created, appended, deleted from, with fields
// added) read back by an independent reader, Debian's python3-dbfread,
// through tests/fixtures/dbf/readback.py.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "platform/DbfTable.h"
#include "platform/XbaseExpr.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace {

namespace fs = std::filesystem;


TEST(DbfInterop, TablesWeWriteAreReadByDbfread) {
  test::TestFolders tf;
  fs::path p = tf.root() / "EXPORT.DBF";
  {
    // The date field is requested with width 10, yet the readback expects BORN with width 8. The
    // version byte is expected to read F5.
    auto t = DbfTable::Create(p, {{"NAME", 'C', 10, 0},
                                  {"COUNT", 'N', 5, 0},
                                  {"SHARE", 'N', 7, 2},
                                  {"OK", 'L', 1, 0},
                                  {"BORN", 'D', 10, 0},
                                  {"DBL", 'B', 8, 0},
                                  {"INT", 'I', 4, 0},
                                  {"AMT", 'Y', 8, 0},
                                  {"WHEN", 'T', 8, 0},
                                  {"NOTES", 'M', 10, 0}});
    auto f = [&](const char* n) { return *t->FieldIndex(n); };
    // Records 1 and 2 are never posted explicitly, yet their values appear in the readback. So
    // each Append keeps the record being edited.
    t->Append();
    t->SetString(f("NAME"), "Caf\xe9");
    t->SetInteger(f("COUNT"), 12);
    t->SetNumber(f("SHARE"), -12.5);
    t->SetLogical(f("OK"), true);
    t->SetDate(f("BORN"), XbaseDateFromYmd(1999, 12, 31));
    t->SetNumber(f("DBL"), 0.1);
    t->SetInteger(f("INT"), -214748364);
    t->SetNumber(f("AMT"), 12.3456);
    t->SetDateTime(f("WHEN"), XbaseDateFromYmd(2020, 3, 4), (5 * 3600 + 6 * 60 + 7) * 1000);
    // 0x96 is written as a code page byte, and the reader returns it as U+2013.
    t->SetMemo(f("NOTES"), "line 1\r\nline 2 \x96 dash");
    t->Append();
    t->SetString(f("NAME"), "gone");
    t->Append();
    t->SetString(f("NAME"), "blank");
    t->Post();
    t->Go(2);
    // Record 2 is only marked deleted: the reader still lists it, tagged as deleted.
    t->Delete();
  }
  // The fields are added after the records exist. Unset rows read as null for EXTRA but 0.0 for
  // PCT, which matches the blank and zero fills checked in the added-field tests.
  DbfAddFields(p, {{"EXTRA", 'N', 5, 0}, {"PCT", 'B', 8, 0}});
  {
    auto t = DbfTable::Open(p, DbfTable::Mode::Write);
    t->Go(1);
    t->SetInteger(*t->FieldIndex("EXTRA"), 42);
    t->SetNumber(*t->FieldIndex("PCT"), 0.5);
    t->Post();
  }
  // Unset fields read as null for the text-stored types, but as 0, 0.0 or "0" for the zero-filled
  // I, B and Y fields.
  std::string expected =
      "version F5\n"
      "fields NAME:C:10:0 COUNT:N:5:0 SHARE:N:7:2 OK:L:1:0 BORN:D:8:0 DBL:B:8:0 INT:I:4:0 AMT:Y:8:0 WHEN:T:8:0 "
      "NOTES:M:10:0 EXTRA:N:5:0 PCT:B:8:0\n"
      "[\"Caf\\u00e9\", 12, -12.5, true, \"1999-12-31\", 0.1, -214748364, \"12.3456\", \"2020-03-04 05:06:07\", "
      "\"line 1\\r\\nline 2 \\u2013 dash\", 42, 0.5]\n"
      "[\"blank\", null, null, null, null, 0.0, 0, \"0\", null, null, null, 0.0]\n"
      "deleted [\"gone\", null, null, null, null, 0.0, 0, \"0\", null, null, null, 0.0]\n";
  EXPECT_EQ(test::DbfReadback(p), expected);
}

}  // namespace
}  // namespace lexi
