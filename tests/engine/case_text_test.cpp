/*
 * Checks how GetCaseText turns the current record of a case source or a dBase table into case
 * text. Character fields lose their trailing spaces and memo fields come back as stored. Rich-text
 * fields are converted to plain text and can be narrowed to coded segments, and a preprocessor,
 * when one is given, transforms the result. MergeSegmentSpans, which joins the spans of coded
 * segments, and RichCaseText, which converts a single rich-text string, are also tested on their
 * own.
 */
#include "engine/CaseText.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/CaseSource.h"
#include "engine/Preprocess.h"
#include "platform/DbfTable.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {

namespace {

// A document coded in the coding program: bookmarks named code ":" text.
// A:first and B:second overlap; C:third stands alone; "note" carries no code.
const std::string kCodedRtf =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\f0\\fs20 Intro. "
    "{\\*\\bkmkstart A:first}Alpha {\\*\\bkmkstart B:second}both{\\*\\bkmkend A:first} beta."
    "{\\*\\bkmkend B:second} Middle. {\\*\\bkmkstart C:third}Gamma.{\\*\\bkmkend C:third} "
    "{\\*\\bkmkstart note}End.{\\*\\bkmkend note}\\par}";
// The plain text of kCodedRtf: the bookmark groups drop out and the closing \par becomes CR LF.
const std::string kCodedText = "Intro. Alpha both beta. Middle. Gamma. End.\r\n";

// Four fields, one of each kind under test, and each case gives its values in field order. The
// second case is empty in every field, and the third holds a rich-text hex escape for one byte
// above 127.
MemoryCaseSource Cases() {
  MemoryCaseSource src({{"TEXT", XFieldKind::Character},
                        {"NOTES", XFieldKind::Memo},
                        {"DOC", XFieldKind::Blob},
                        {"SCORE", XFieldKind::Numeric}});
  src.AddCase({"short answer   ", "First line\r\nsecond line  ", kCodedRtf, "4.5"});
  src.AddCase({"", "", "", ""});
  src.AddCase({"x", "plain memo", "{\\rtf1 caf\\'e9\\par}", "-2"});
  return src;
}

}  // namespace

TEST(CaseText, CharacterMemoAndRichTextFields) {
  MemoryCaseSource src = Cases();
  CodeFilterOptions off;
  ASSERT_EQ(src.CaseCount(), 3u);
  ASSERT_TRUE(src.First());
  const XbaseRecord& r = src.Current();
  // Field names match without regard to case, and the character field loses its trailing spaces
  // while the memo below keeps them.
  EXPECT_EQ(GetCaseText(r, "text", off, nullptr), "short answer");
  EXPECT_EQ(GetCaseText(r, "Notes", off, nullptr), "First line\r\nsecond line  ");
  EXPECT_EQ(GetCaseText(r, "DOC", off, nullptr), kCodedText);
  EXPECT_EQ(GetCaseText(r, "SCORE", off, nullptr), "4.5");
  // A name that is no field throws std::out_of_range rather than giving empty text.
  EXPECT_THROW(GetCaseText(r, "MISSING", off, nullptr), std::out_of_range);
  ASSERT_TRUE(src.Next());
  // An empty rich-text or numeric value gives empty text, with no line break added.
  EXPECT_EQ(GetCaseText(src.Current(), "DOC", off, nullptr), "");
  EXPECT_EQ(GetCaseText(src.Current(), "SCORE", off, nullptr), "");
  ASSERT_TRUE(src.Next());
  EXPECT_EQ(src.Current().RecNo(), 3u);
  // The hex escape becomes that one byte, left as is, and \par ends the text with CR LF.
  EXPECT_EQ(GetCaseText(src.Current(), "DOC", off, nullptr), "caf\xE9\r\n");
  EXPECT_FALSE(src.Next());
}

TEST(CaseText, FieldsOfADbaseTable) {
  test::TestFolders t;
  auto path = t.root() / "CASES.DBF";
  {
    // The table is built and closed in its own scope, so the reopened table reads what was posted.
    auto table = DbfTable::Create(path, {{"ANSWER", 'C', 20, 0}, {"NOTES", 'M', 10, 0}, {"DOC", 'G', 10, 0}});
    table->Append();
    table->SetString(0, "caf\xE9 answer");
    table->SetMemo(1, "memo line\r\nsecond");
    table->SetMemo(2, kCodedRtf);
    table->Post();
    table->Close();
  }
  auto table = DbfTable::Open(path);
  table->Go(1);
  // The code filter is on and keeps segments coded C, yet the character and memo fields are
  // untouched by it; a default filter gives the whole document.
  CodeFilterOptions keepC{true, true, ",C,"};
  EXPECT_EQ(GetCaseText(*table, "answer", keepC, nullptr), "caf\xE9 answer");
  EXPECT_EQ(GetCaseText(*table, "NOTES", keepC, nullptr), "memo line\r\nsecond");
  EXPECT_EQ(GetCaseText(*table, "DOC", CodeFilterOptions{}, nullptr), kCodedText);
  // Only the C segment is kept, preceded by a line break.
  EXPECT_EQ(GetCaseText(*table, "DOC", keepC, nullptr), "\r\nGamma.");
}

// A table with no current record has no case text: every kind of field,
// dates included (they are no text variable), fails the same way.
TEST(CaseText, NoCurrentRecordIsAnErrorForEveryKindOfField) {
  // Go is never called after Open, so no record is current and every lookup, by name and by field
  // index, throws DbfError.
  test::TestFolders t;
  auto path = t.root() / "CASES.DBF";
  const std::vector<DbfFieldSpec> fields = {{"ANSWER", 'C', 20, 0}, {"NOTES", 'M', 10, 0}, {"DOC", 'G', 10, 0},
                                        {"SCORE", 'N', 6, 2},   {"OK", 'L', 1, 0},     {"WHEN", 'D', 8, 0}};
  {
    auto table = DbfTable::Create(path, fields);
    table->Append();
    table->SetString(0, "answer");
    table->Post();
    table->Close();
  }
  auto table = DbfTable::Open(path);
  std::string out = "left over";
  for (const DbfFieldSpec& f : fields) {
    EXPECT_THROW(GetCaseText(*table, f.name, CodeFilterOptions{}, nullptr), DbfError) << f.name;
    const int field = *table->FieldIndex(f.name);
    // The index overload writes into out; only the throw is checked here.
    EXPECT_THROW(GetCaseText(*table, field, CodeFilterOptions{}, nullptr, out), DbfError) << f.name;
  }
}

TEST(CaseText, MergingSegmentSpans) {
  using V = std::vector<SegmentSpan>;
  // Spans are start and length: sorted, they run 5 to 15, 12 to 22 and 20 to 25, and each overlaps
  // the run so far.
  EXPECT_EQ(MergeSegmentSpans({{20, 5}, {5, 10}, {12, 10}}), (V{{5, 20}}));  // 5 to 25
  EXPECT_EQ(MergeSegmentSpans({{0, 3}, {3, 2}, {9, 1}}), (V{{0, 5}, {9, 1}}));  // touching spans join
  EXPECT_EQ(MergeSegmentSpans({{2, 10}, {4, 2}, {6, 1}, {11, 4}}), (V{{2, 13}}));  // the extended end counts
  EXPECT_EQ(MergeSegmentSpans({}), V{});
}

TEST(CaseText, CodedSegments) {
  struct Case {
    const char* codes;
    bool include;
    std::string text;
  } cases[] = {
      // Two overlapping segments: their union once, after one line break.
      {",A,B,", true, "\r\nAlpha both beta."},
      {",A,B,", false, "Intro.  Middle. Gamma. End.\r\n"},
      {",A,C,", true, "\r\nAlpha both\r\nGamma."},
      {",C,", false, "Intro. Alpha both beta. Middle.  End.\r\n"},
      // A code is matched whole, never as a prefix.
      {",AB,", true, ""},
      // No segment carries a chosen code: nothing when only those are kept;
      // the whole document when they are removed.
      {",Z,", true, ""},
      {",Z,", false, kCodedText},
      {",note,", true, ""},
  };
  MemoryCaseSource src = Cases();
  ASSERT_TRUE(src.First());
  for (const auto& c : cases) {
    // The three values are filter on, keep rather than remove, and the comma-bounded list of
    // codes.
    CodeFilterOptions filter{true, c.include, c.codes};
    EXPECT_EQ(GetCaseText(src.Current(), "DOC", filter, nullptr), c.text) << c.codes << " " << c.include;
    // Character and memo fields are never restricted.
    EXPECT_EQ(GetCaseText(src.Current(), "NOTES", filter, nullptr), "First line\r\nsecond line  ");
  }
  // An uncoded document counts whole when coded segments are removed.
  CodeFilterOptions removeA{true, false, ",A,"};
  // One rich-text string converted directly; with no \par there is no closing CR LF.
  EXPECT_EQ(RichCaseText("{\\rtf1 no codes here}", removeA), "no codes here");
  EXPECT_EQ(RichCaseText("{\\rtf1 no codes here}", CodeFilterOptions{true, true, ",A,"}), "");
}

TEST(CaseText, PreprocessingRoutinesTransformTheCaseText) {
  test::TestFolders t;
  test::ScriptedUiServices ui;
  // One routine runs a program with input and output file parameters; the other names the function
  // QVUpper with Buffer=1.
  t.Write("program/Proof/upper.exp", std::string("[ROUTINE]\r\nProgram=") + LEXI_UPPER_ROUTINE +
                                         "\r\nFolder/Function=$TEMP\r\nParameters=$IN $OUT\r\n");
  t.Write("program/Proof/qv.exp", std::string("[ROUTINE]\r\nProgram=") + LEXI_QV_ROUTINES +
                                      "\r\nFolder/Function=QVUpper\r\nBuffer=1\r\n");
  MemoryCaseSource src = Cases();
  ASSERT_TRUE(src.First());
  CodeFilterOptions keepA{true, true, ",A,"};
  for (const char* routine : {"upper", "qv"}) {
    // A fresh preprocessor for each pass, loaded from the single routine named in
    // PreprocessingList.
    Preprocessor pre(t.folders, ui);
    AnalysisOptions options;
    options.PreprocessingActive = true;
    options.PreprocessingList = routine;
    ASSERT_TRUE(pre.LoadPreprocessInfo(options)) << routine;
    std::string memo = GetCaseText(src.Current(), "NOTES", CodeFilterOptions{}, &pre);
    // Both fields pass through the routine; the rich-text field is also narrowed to segment A.
    std::string doc = GetCaseText(src.Current(), "DOC", keepA, &pre);
    if (std::string(routine) == "upper") {
      // A program's output is its lines, each with CRLF.
      EXPECT_EQ(memo, "FIRST LINE\r\nSECOND LINE  \r\n");
      EXPECT_EQ(doc, "\r\nALPHA BOTH\r\n");
    } else {
      // The function's result comes back without a CR LF added after each line.
      EXPECT_EQ(memo, "FIRST LINE\r\nSECOND LINE  ");
      EXPECT_EQ(doc, "\r\nALPHA BOTH");
    }
  }
  // Neither routine showed any message to the user.
  EXPECT_TRUE(ui.shown.empty());
}

}  // namespace lexi
