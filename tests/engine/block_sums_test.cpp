// The sums a counter makes of a block of cases before the merge.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "engine/CaseCounter.h"

namespace lexi {
namespace {

CaseJob CaseWith(uint32_t recordNumber, std::vector<CaseItemCount> items) {
  CaseJob job;
  job.valid = true;
  job.complete = true;
  job.recordNumber = recordNumber;
  job.items = std::move(items);
  return job;
}

// Items in the order of their first count in the block; each frequency added
// case by case from zero; the cases that counted the item and the last one.
TEST(BlockSums, AddsCasesInOrderAndKeepsFirstAppearance) {
  BlockSummer summer;
  BlockSums sums;
  summer.Add(CaseWith(3, {{7, 0.1}, {2, 2.7}}), sums);
  summer.Add(CaseWith(5, {{4, 1.0}, {7, 0.2}}), sums);
  summer.Add(CaseWith(6, {{7, 1.0 / 3}}), sums);
  ASSERT_EQ(sums.items.size(), 3u);
  EXPECT_EQ(sums.items[0].item, 7);
  EXPECT_EQ(sums.items[1].item, 2);
  EXPECT_EQ(sums.items[2].item, 4);
  // The exact sum in that order, not merely a close one.
  EXPECT_EQ(sums.items[0].frequency, ((0.0 + 0.1) + 0.2) + 1.0 / 3);
  EXPECT_EQ(sums.items[0].cases, 3);
  EXPECT_EQ(sums.items[0].lastCase, 6);
  EXPECT_EQ(sums.items[1].frequency, 2.7);
  EXPECT_EQ(sums.items[1].cases, 1);
  EXPECT_EQ(sums.items[1].lastCase, 3);
  EXPECT_EQ(sums.items[2].lastCase, 5);
  summer.Done(sums);
}

// After Done, the next block starts from nothing, even for items the last
// block counted (its slots are freed).
TEST(BlockSums, DoneFreesTheSlotsForTheNextBlock) {
  BlockSummer summer;
  BlockSums first;
  summer.Add(CaseWith(1, {{0, 1.0}, {1000, 2.0}}), first);
  summer.Done(first);
  BlockSums second;
  summer.Add(CaseWith(2, {{1000, 0.5}, {3, 4.0}}), second);
  ASSERT_EQ(second.items.size(), 2u);
  EXPECT_EQ(second.items[0].item, 1000);
  EXPECT_EQ(second.items[0].frequency, 0.5);
  EXPECT_EQ(second.items[0].cases, 1);
  EXPECT_EQ(second.items[1].item, 3);
  // Item 0 had the first block's slot 0, which is item 1000's now: freed,
  // it gets a sum of its own.
  summer.Add(CaseWith(3, {{0, 0.25}}), second);
  ASSERT_EQ(second.items.size(), 3u);
  EXPECT_EQ(second.items[0].frequency, 0.5);
  EXPECT_EQ(second.items[2].item, 0);
  EXPECT_EQ(second.items[2].frequency, 0.25);
  EXPECT_EQ(second.items[2].cases, 1);
}

// A case's rows are sorted by their keywords' first bytes before the
// store's comparison: wherever two numbers differ, they must order the
// keywords as the store does. Keywords around 8 bytes, keywords that begin
// others, tabs, zero and high bytes.
TEST(RowOrderKey, OrdersKeywordsAsTheStoreDoes) {
  const std::vector<std::string> keywords = {
      "",         "A",        "AB",        "ABC",       "ABCDEFG",   "ABCDEFGH",  "ABCDEFGHI", "ABCDEFGHIJ",
      "ABCDEFGI", "ABCDEFH",  "A\t",       "A\tB",      "A\t\t",      std::string("A\0", 2), std::string("A\0B", 3),
      "A ",       "A\x01",    "A\xFF",     "\xC9T\xC9",  "ZZZZZZZZZ", "ABCDEFG\t", "ABCDEFG\tX", "_ABC"};
  const CaseRecordStore::Layout layout{1, 0, OccurrenceUnit::SameCase};
  int ordered = 0;
  for (const std::string& a : keywords)
    for (const std::string& b : keywords) {
      const uint64_t ka = RowOrderKey(a), kb = RowOrderKey(b);
      if (a == b) {
        EXPECT_EQ(ka, kb);
        continue;
      }
      if (ka == kb) continue;  // the store's comparison decides
      ++ordered;
      EXPECT_EQ(ka < kb, CaseRecordStore::RowTextLess(layout, a, 1, 1, b, 1, 1)) << '"' << a << "\" \"" << b << '"';
    }
  EXPECT_GT(ordered, 0);
}

}  // namespace
}  // namespace lexi

namespace lexi {
namespace {

// A huge text's room is not kept by the counter: after a case whose text is
// larger than kKeptTextRoom, neither that case's text buffer nor the next
// case's holds such room, whether the text came plain or in rich text. The
// words are counted all the same.
TEST(CaseCounterRoom, AHugeTextsRoomIsGivenBack) {
  const size_t hugeWords = 2 * CaseCounter::kKeptTextRoom / 6 + 1;
  std::string huge;
  for (size_t i = 0; i < hugeWords; ++i) huge += "word ";
  for (const bool rich : {false, true}) {
    SCOPED_TRACE(rich ? "rich text" : "plain text");
    Tokenizer tok;
    CompiledDictionary dict;
    FastStringList keywords;
    std::atomic<bool> stop{false};
    const AnalysisOptions options;
    CaseCounterSetup setup;
    setup.run = &options;
    CaseCounter counter(setup, tok, dict, keywords, stop);
    const CodeFilterOptions filter;
    const auto jobWith = [&](const std::string& text) {
      CaseJob job;
      job.valid = true;
      job.texts = {rich ? "{\\rtf1\\ansi " + text + "\\par}" : text};
      job.richText = {rich};
      job.codeFilter = &filter;
      return job;
    };
    CaseJob big = jobWith(huge), small = jobWith("two words");
    ASSERT_GT(big.texts[0].capacity(), CaseCounter::kKeptTextRoom);
    counter.Count(big);
    counter.Count(small);
    EXPECT_EQ(big.words, static_cast<int64_t>(hugeWords));
    EXPECT_EQ(small.words, 2);
    EXPECT_LE(big.texts[0].capacity(), CaseCounter::kKeptTextRoom);
    EXPECT_LE(small.texts[0].capacity(), CaseCounter::kKeptTextRoom);
  }
}

}  // namespace
}  // namespace lexi
