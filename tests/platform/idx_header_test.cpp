// The ".IDX" header reader, against fixtures assembled from the published
// layouts by tests/fixtures/idx/make_idx.py.
#include <gtest/gtest.h>

#include "platform/IdxHeader.h"
#include "tests/platform/xbase_fake_table.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace {

using test::Fixture;
using test::ReadBytes;

TEST(IdxHeader, ReadsKeyConditionAndDirectionOfBothLayouts) {
  struct {
    const char* file;
    bool compact;
    const char* key;
    const char* condition;
    bool descending;
    uint16_t keyLength;
  } cases[] = {
      {"idx/noncompact_for.idx", false, "UPPER(NAME)", "(AGE > 30) AND !DELETED()", false, 6},
      {"idx/noncompact_plain.idx", false, "DTOS(BORN)+NAME", "", false, 14},
      {"idx/compact_for_desc.idx", true, "AGE", "!DELETED()", true, 8},
      {"idx/compact_plain.idx", true, "UPPER(NAME)", "", false, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    IdxHeader h = ReadIdxHeader(Fixture(c.file));
    EXPECT_EQ(h.compact, c.compact);
    EXPECT_EQ(h.keyExpression, c.key);
    EXPECT_EQ(h.forExpression, c.condition);
    EXPECT_EQ(h.descending, c.descending);
    EXPECT_EQ(h.keyLength, c.keyLength);
    EXPECT_FALSE(h.unique);
  }
}

TEST(IdxHeader, TruncatedFilesAreErrorsNeverOverreads) {
  for (const char* file : {"idx/noncompact_for.idx", "idx/compact_for_desc.idx"}) {
    std::string bytes = ReadBytes(Fixture(file));
    size_t needed = bytes.size() > 1024 ? 1024 : 512;
    for (size_t n = 0; n < bytes.size(); n += (n < needed + 8 ? 1 : 64)) {
      // A copy of exactly n bytes, so that the sanitizer sees any overread.
      std::string cut = bytes.substr(0, n);
      if (n < needed)
        EXPECT_THROW(ParseIdxHeader(cut), IdxError) << file << " cut at " << n;
      else
        EXPECT_NO_THROW(ParseIdxHeader(cut)) << file << " cut at " << n;
    }
  }
}

TEST(IdxHeader, LyingHeadersAreClearErrors) {
  std::string compact = ReadBytes(Fixture("idx/compact_for_desc.idx"));
  std::string noncompact = ReadBytes(Fixture("idx/noncompact_for.idx"));
  auto with = [](std::string b, size_t at, std::initializer_list<uint8_t> bytes) {
    for (uint8_t v : bytes) b[at++] = char(v);
    return b;
  };
  struct {
    std::string bytes;
    const char* message;
  } cases[] = {
      {with(compact, 510, {0x00, 0x02}), "expression lengths"},   // key pool of 512 + FOR pool
      {with(compact, 506, {0xFF, 0xFF}), "expression lengths"},   // FOR pool beyond the page
      {with(compact, 510, {0, 0}), "expression lengths"},         // no key pool
      {with(compact, 14, {32 | 64}), "compound"},
      {with(noncompact, 12, {0, 0}), "key length"},
      {with(noncompact, 12, {0xF1, 0x00}), "key length"},
      {with(noncompact, 16, {0}), "no key expression"},
      {std::string(512, ' '), "key length"},
  };
  for (const auto& c : cases) {
    try {
      ParseIdxHeader(c.bytes);
      ADD_FAILURE() << "accepted, expected " << c.message;
    } catch (const IdxError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // A key expression that fills its 220 bytes without an end mark is read
  // to the field's end and no further.
  std::string full = noncompact;
  for (size_t i = 16; i < 236; ++i) full[i] = 'K';
  EXPECT_EQ(ParseIdxHeader(full).keyExpression, std::string(220, 'K'));
  // Without the FOR flag the FOR field is not read.
  EXPECT_EQ(ParseIdxHeader(with(noncompact, 14, {0})).forExpression, "");

  test::TestFolders dirs;
  try {
    ReadIdxHeader(dirs.root() / "MISSING.IDX");
    ADD_FAILURE();
  } catch (const IdxError& e) {
    EXPECT_NE(std::string(e.what()).find("MISSING.IDX"), std::string::npos);
  }
  auto shortFile = dirs.Write("SHORT.IDX", noncompact.substr(0, 100));
  EXPECT_THROW(ReadIdxHeader(shortFile), IdxError);
}

TEST(IdxHeader, TheOrderIsBuiltFromTheHeaderExpressions) {
  test::FakeTable t({{"NAME", XFieldKind::Character, 6}, {"AGE", XFieldKind::Numeric, 3}});
  t.Add({XValue::Char("bob"), XValue::Num(40)});
  t.Add({XValue::Char("Al"), XValue::Num(25)});
  t.Add({XValue::Char("cy"), XValue::Num(70)}, true);
  t.Add({XValue::Char("Di"), XValue::Num(33)});
  RecordOrder byFor = OrderFromIdx(t, ReadIdxHeader(Fixture("idx/noncompact_for.idx")), "IDX");
  EXPECT_EQ(byFor.Records(), (std::vector<uint32_t>{1, 4}));  // BOB, DI: AGE > 30, not deleted
  EXPECT_EQ(byFor.ConditionText(), "(AGE > 30) AND !DELETED()");
  RecordOrder desc = OrderFromIdx(t, ReadIdxHeader(Fixture("idx/compact_for_desc.idx")), "IDX");
  EXPECT_EQ(desc.Records(), (std::vector<uint32_t>{1, 4, 2}));
  // A key the table cannot evaluate is an error, not an unordered table.
  EXPECT_THROW(OrderFromIdx(t, ReadIdxHeader(Fixture("idx/noncompact_plain.idx")), "IDX"), XbaseExprError);
}

}  // namespace
}  // namespace lexi
