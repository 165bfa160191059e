// Coding retrieved hits in a data file whose text variable holds rich text:
// the span of each unit, the bookmark's name from the scripted clock and
// seed, the code read back by the engine's coded-segment reader, hits that
// are no longer in their document, "Code all hits" writing each document
// once with the bytes of coding its hits one by one, a data file that
// cannot be written, and an independent reading of a coded document by
// Debian's unrtf and pandoc.
#include "analysis/HitCoding.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "engine/CaseText.h"
#include "engine/DataModule.h"
#include "platform/DbfTable.h"
#include "platform/RtfPatch.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {

namespace hit_coding_test {

namespace fs = std::filesystem;
using Grid = std::vector<std::vector<std::string>>;

// Three paragraphs, formatting groups and an escape.
const std::string kStory =
    "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\\pard\\plain\\f0\\fs20 The {\\b cat} sat. "
    "The dog barked loudly. Snow fell.\\par\r\nSecond paragraph about a lion.\\par\r\n"
    "Third para\\'e9 with {\\i snow}.\\par}";
const std::string kPlain = "Just plain words about a dog.";

// 2026-03-01 12:00 UTC: the same local date in every time zone from -11 to +11.
std::chrono::system_clock::time_point Noon() {
  using namespace std::chrono;
  return sys_days{year{2026} / March / 1} + hours{12};
}
constexpr int64_t kDay = 46082;  // (date(2026,3,1) - date(1899,12,30)).days

struct DataFile {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  fs::path path;

  explicit DataFile(const std::vector<std::string>& texts) {
    path = dirs.root() / "CODED.DBF";
    auto t = DbfTable::Create(path, {{"TEXT", 'G', 10, 0}, {"AGE", 'N', 3, 0}});
    for (const std::string& text : texts) {
      t->Append();
      t->SetMemo(0, text);
      t->SetNumber(1, 40);
      t->Post();
    }
    t->Close();
    ui.fakeWallNow = Noon();
    dm.OpenTable1(path);
  }

  std::string Field(uint32_t recNo) const {
    auto t = DbfTable::Open(path);
    t->Go(recNo);
    return t->GetString(0);
  }

  CodingOutcome Code(const Grid& grid, RetrievalUnit unit, std::vector<size_t> rows, CodingRandom& random) {
    CodingRequest r;
    r.Code = "Anger";
    r.User = "Ann";
    r.Unit = unit;
    r.Hits = HitsOfRows(grid, rows);
    r.DataFile = path;
    return CodeHits(dm, r, ui, random);
  }
};

// The hit rows the search makes of a record's text: cut by the search's
// own cutter, with its columns (case, text, variable, paragraph numbers).
Grid HitRows(const std::string& rtf, RetrievalUnit unit, uint32_t recNo = 1) {
  Grid grid = {{"Case #", "Text", "Variable"}};
  const std::string text = ReadRtf(rtf).text;
  UnitCutter cut(text, unit);
  for (TextUnit u; cut.Next(u);) {
    std::vector<std::string> row = {std::to_string(recNo),
                                    unit == RetrievalUnit::Documents ? std::string(kClickToSeeRecord) : u.Text, "TEXT"};
    if (unit != RetrievalUnit::Documents) row.push_back(std::to_string(u.Paragraph));
    if (unit == RetrievalUnit::Sentences) row.push_back(std::to_string(u.Sentence));
    grid.push_back(row);
  }
  return grid;
}

// The sentence rows of records 1 and 2, both holding kStory; perDocument
// is the number of rows of each.
Grid SentencesOfTwo(size_t& perDocument) {
  Grid grid = HitRows(kStory, RetrievalUnit::Sentences);
  perDocument = grid.size() - 1;
  const Grid second = HitRows(kStory, RetrievalUnit::Sentences, 2);
  grid.insert(grid.end(), second.begin() + 1, second.end());
  return grid;
}

// The one bookmark a coding added to the field.
RtfBookmark NewBookmark(const std::string& field) {
  const RtfText r = ReadRtf(field);
  EXPECT_EQ(r.bookmarks.size(), 1u);
  return r.bookmarks.empty() ? RtfBookmark{} : r.bookmarks[0];
}

}  // namespace hit_coding_test

using namespace hit_coding_test;

TEST(HitCoding, DayNumbersAndBookmarkNames) {
  using namespace std::chrono;
  // Days since 30 December 1899 (python: (date(...) - date(1899, 12, 30)).days).
  const struct {
    sys_days day;
    int64_t number;
  } days[] = {{sys_days{year{1899} / December / 30}, 0}, {sys_days{year{1900} / March / 1}, 61},
              {sys_days{year{2000} / January / 1}, 36526}, {sys_days{year{2026} / March / 1}, 46082}};
  for (const auto& d : days) EXPECT_EQ(DayNumber(d.day + hours{12}), d.number);
  EXPECT_EQ(CodeBookmarkName("Anger", 46082, "Ann", 7), "Anger:46082&Ann%7\xA6");
  EXPECT_EQ(CodeOfBoxText("Emotions\\Anger"), "Anger");
  EXPECT_EQ(CodeOfBoxText("a\\b\\Joy"), "Joy");
  EXPECT_EQ(CodeOfBoxText("Fear"), "Fear");
}

TEST(HitCoding, SpansOfDocumentsParagraphsAndSentences) {
  const std::string text = ReadRtf(kStory).text;
  const struct {
    RetrievalUnit unit;
    size_t row;  // grid row of the hit
    std::string covered;
  } cases[] = {
      {RetrievalUnit::Documents, 1, text},
      {RetrievalUnit::Paragraphs, 3, "Third para\xE9 with snow."},
      {RetrievalUnit::Paragraphs, 1, "The cat sat. The dog barked loudly. Snow fell."},
      // A sentence is its own characters: its full stop, not the one before.
      {RetrievalUnit::Sentences, 2, "The dog barked loudly."},
      {RetrievalUnit::Sentences, 3, "Snow fell."},
      {RetrievalUnit::Sentences, 4, "Second paragraph about a lion."},
  };
  for (const auto& c : cases) {
    const Grid grid = HitRows(kStory, c.unit);
    ASSERT_LT(c.row, grid.size());
    const std::optional<TextSpan> span = HitSpan(text, c.unit, grid[c.row]);
    ASSERT_TRUE(span) << c.covered;
    EXPECT_EQ(text.substr(span->Start, span->Length), c.covered);
  }
  // The letters decide: a hit that differs in case, blanks or punctuation
  // is found; one whose words changed is not.
  EXPECT_EQ(SelectSentenceInParagraph("Yes. \"Quoted, it is!\" Next.", "\"quoted it is!\""), (TextSpan{5, 16}));
  EXPECT_EQ(SelectSentenceInParagraph("One. Two three.", "Two four."), std::nullopt);
  EXPECT_EQ(SelectSentenceInParagraph("Value 42. Next.", "42."), (TextSpan{6, 3}));
  // Only whole words match: the letters of "No." inside "cannot" are not it.
  EXPECT_EQ(SelectSentenceInParagraph("He cannot go. No.", "No."), (TextSpan{14, 3}));
  EXPECT_EQ(SelectSentenceInParagraph("Nothing. No.", "No."), (TextSpan{9, 3}));
  EXPECT_EQ(SelectSentenceInParagraph("He cannot go.", "No."), std::nullopt);
  EXPECT_EQ(ParagraphSpan("a\r\nb\r\n\r\nc", 4), (TextSpan{8, 1}));
  EXPECT_EQ(ParagraphSpan("a\r\nb", 3), std::nullopt);
  // A paragraph hit whose paragraph no longer holds its words.
  Grid grid = HitRows(kStory, RetrievalUnit::Paragraphs);
  grid[2][1] = "Second paragraph about a tiger.";
  EXPECT_EQ(HitSpan(text, RetrievalUnit::Paragraphs, grid[2]), std::nullopt);
}

TEST(HitCoding, ASentenceIsCodedAndReadBackAsTheCodesSegment) {
  DataFile f({kStory});
  const Grid grid = HitRows(kStory, RetrievalUnit::Sentences);
  CodingRandom random(f.ui.RandomSeed());
  const CodingOutcome out = f.Code(grid, RetrievalUnit::Sentences, {2}, random);
  EXPECT_EQ(out.Coded, (std::vector<size_t>{2}));
  EXPECT_EQ(CodingMessage(out), "");
  const std::string field = f.Field(1);
  const RtfBookmark b = NewBookmark(field);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(b.name, m, std::regex("Anger:(\\d+)&Ann%(\\d+)\xA6"))) << b.name;
  EXPECT_EQ(std::stoll(m[1]), kDay);
  EXPECT_LT(std::stoll(m[2]), 100000);
  EXPECT_EQ(std::stoll(m[2]), CodingRandom(f.ui.RandomSeed()).Next());
  // Only the two groups were added: 14 and 12 bytes before the name, a brace after it.
  EXPECT_EQ(field.size(), kStory.size() + 2 * EscapeRtfText(b.name).size() + 14 + 12 + 2);

  auto t = DbfTable::Open(f.path);
  t->Go(1);
  CodeFilterOptions only{true, true, ",Anger,"};
  EXPECT_EQ(GetCaseText(*t, "TEXT", only, nullptr), "\r\nThe dog barked loudly.");
  CodeFilterOptions others{true, true, ",Joy,"};
  EXPECT_EQ(GetCaseText(*t, "TEXT", others, nullptr), "");
}

TEST(HitCoding, DocumentsAndParagraphsCodeTheirWholeSpan) {
  for (RetrievalUnit unit : {RetrievalUnit::Documents, RetrievalUnit::Paragraphs}) {
    DataFile f({kStory});
    const Grid grid = HitRows(kStory, unit);
    CodingRandom random(1);
    const size_t row = unit == RetrievalUnit::Documents ? 1 : 3;
    EXPECT_EQ(f.Code(grid, unit, {row}, random).Coded, (std::vector<size_t>{row}));
    const RtfBookmark b = NewBookmark(f.Field(1));
    const std::string text = ReadRtf(kStory).text;
    EXPECT_EQ(text.substr(b.start, b.length),
              unit == RetrievalUnit::Documents ? text : std::string("Third para\xE9 with snow."));
  }
}

TEST(HitCoding, HitsThatAreNoLongerThereAreReportedAndNotCoded) {
  DataFile f({kStory, kPlain});
  Grid grid = HitRows(kStory, RetrievalUnit::Sentences);
  grid[4][1] = "Second paragraph about a tiger.";  // edited after the search
  grid.push_back({"2", "Just plain words about a dog.", "TEXT", "1", "1"});  // not RTF
  grid.push_back({"9", "Gone.", "TEXT", "1", "1"});                          // no such record
  CodingRandom random(3);
  const CodingOutcome out = f.Code(grid, RetrievalUnit::Sentences, {1, 4, 6, 7}, random);
  EXPECT_EQ(out.Coded, (std::vector<size_t>{1}));
  ASSERT_EQ(out.NotCoded.size(), 3u);
  const std::string message = CodingMessage(out);
  EXPECT_NE(message.find("These hits were not coded:"), std::string::npos) << message;
  EXPECT_NE(message.find("Hit 4: its text is no longer in the document"), std::string::npos) << message;
  EXPECT_NE(message.find("Hit 6: its text is not a rich-text (RTF) document"), std::string::npos) << message;
  EXPECT_NE(message.find("Hit 7: its record can no longer be reached"), std::string::npos) << message;
  EXPECT_EQ(f.Field(2), kPlain);
  EXPECT_EQ(ReadRtf(f.Field(1)).bookmarks.size(), 1u);
}

TEST(HitCoding, CodeAllWritesEachDocumentOnceWithTheBytesOfOneByOne) {
  DataFile all({kStory, kStory});
  DataFile single({kStory, kStory});
  size_t perDocument = 0;
  const Grid grid = SentencesOfTwo(perDocument);
  const std::vector<size_t> rows = {1, 2, 3, perDocument + 2};
  const auto memo = [](const DataFile& f) { return fs::file_size(fs::path(f.path).replace_extension(".FPT")); };
  const uintmax_t before = memo(all);

  CodingRandom a(77), b(77);
  const CodingOutcome out = all.Code(grid, RetrievalUnit::Sentences, rows, a);
  EXPECT_EQ(out.Coded, rows);
  EXPECT_EQ(out.DocumentsWritten, 2);
  for (size_t row : rows) single.Code(grid, RetrievalUnit::Sentences, {row}, b);
  EXPECT_EQ(all.Field(1), single.Field(1));
  EXPECT_EQ(all.Field(2), single.Field(2));
  EXPECT_EQ(ReadRtf(all.Field(1)).bookmarks.size(), 3u);
  // The memo file grew by one copy of each coded document (whole blocks,
  // each copy with an 8-byte block header), not one per hit.
  const std::string header = test::ReadBytes(fs::path(all.path).replace_extension(".FPT")).substr(0, 8);
  const uintmax_t block = static_cast<unsigned char>(header[6]) * 256u + static_cast<unsigned char>(header[7]);
  ASSERT_GT(block, 0u);
  const auto blocks = [&](size_t bytes) { return (bytes + 8 + block - 1) / block * block; };
  const uintmax_t grown = memo(all) - before;
  const uintmax_t copies = blocks(all.Field(1).size()) + blocks(all.Field(2).size());
  EXPECT_EQ(grown, copies);
  EXPECT_GT(memo(single) - before, grown);
}

TEST(HitCoding, StopEndsCodeAllAfterTheDocumentInHand) {
  DataFile f({kStory, kStory});
  size_t perDocument = 0;
  const Grid grid = SentencesOfTwo(perDocument);
  f.ui.stopAfterCalls = 2;  // pressed while the first document's progress shows
  CodingRandom random(9);
  const CodingOutcome out = f.Code(grid, RetrievalUnit::Sentences, {1, perDocument + 1}, random);
  EXPECT_TRUE(out.Stopped);
  EXPECT_EQ(out.Coded, (std::vector<size_t>{1}));
  EXPECT_EQ(CodingMessage(out), "This hit was not coded:\r\nHit " + std::to_string(perDocument + 1) + ": stopped");
  EXPECT_EQ(f.Field(2), kStory);
  EXPECT_EQ(ReadRtf(f.Field(1)).bookmarks.size(), 1u);
}

TEST(HitCoding, ADataFileThatCannotBeWrittenKeepsItsFieldsAndSaysSo) {
  DataFile f({kStory});
  const Grid grid = HitRows(kStory, RetrievalUnit::Sentences);
  const std::string table = test::ReadBytes(f.path);
  const std::string memo = test::ReadBytes(fs::path(f.path).replace_extension(".FPT"));
  auto other = DbfTable::Open(f.path, DbfTable::Mode::Write);  // another writer holds the file
  CodingRandom random(5);
  const CodingOutcome out = f.Code(grid, RetrievalUnit::Sentences, {1, 2}, random);
  EXPECT_TRUE(out.Coded.empty());
  EXPECT_NE(out.Error.find("cannot be written"), std::string::npos) << out.Error;
  EXPECT_NE(CodingMessage(out).find("Hit 2: not written"), std::string::npos);
  other->Close();
  EXPECT_EQ(test::ReadBytes(f.path), table);
  EXPECT_EQ(test::ReadBytes(fs::path(f.path).replace_extension(".FPT")), memo);
  EXPECT_TRUE(f.dm.Table1Active());
}

TEST(HitCoding, AFailingWriteLeavesTheDocumentAsItWasAndSaysWhy) {
  // Two sentences of one document coded in one write. Each call that
  // changes the data file or its memo file fails in turn.
  const DataFile master({kStory});
  const fs::path folder = master.dirs.root() / "data";
  const Grid grid = HitRows(kStory, RetrievalUnit::Sentences);
  const int points = test::WalkWriteFailures({
      .folders = {folder},
      .setup =
          [&] {
            fs::remove_all(folder);
            fs::create_directories(folder);
            fs::copy_file(master.path, folder / "CODED.DBF");
            fs::copy_file(master.dirs.root() / "CODED.FPT", folder / "CODED.FPT");
          },
      .operation =
          [&] {
            test::ScriptedUiServices ui;
            ui.fakeWallNow = Noon();
            TDM dm{ui};
            dm.OpenTable1(folder / "CODED.DBF");
            CodingRequest r;
            r.Code = "Anger";
            r.User = "Ann";
            r.Unit = RetrievalUnit::Sentences;
            r.Hits = HitsOfRows(grid, {1, 2});
            r.DataFile = folder / "CODED.DBF";
            CodingRandom random(1);
            const CodingOutcome out = CodeHits(dm, r, ui, random);
            return out.Error.empty() ? std::string("(rows coded)") : out.Error;
          },
      .fileNames = {"CODED.DBF", "CODED.FPT"},
      .successTexts = {"(rows coded)"},
      .inPlace = true,
  });
  // Table and memo opened for writing, the memo's head, text and tail, its
  // pointer, the date, the record, the flushes of table and memo.
  EXPECT_EQ(points, 10);
}

TEST(HitCoding, UnrtfAndPandocReadTheCodedDocument) {
  DataFile f({kStory});
  const Grid grid = HitRows(kStory, RetrievalUnit::Sentences);
  CodingRandom random(11);
  ASSERT_EQ(f.Code(grid, RetrievalUnit::Sentences, {2}, random).Coded.size(), 1u);
  const std::string coded = f.Field(1);
  const fs::path before = f.dirs.Write("before.rtf", kStory), after = f.dirs.Write("after.rtf", coded);
  const std::string unrtfBefore = test::RunCommand("unrtf --text " + before.string());
  EXPECT_NE(unrtfBefore.find("The dog barked loudly."), std::string::npos) << unrtfBefore;
  EXPECT_EQ(test::RunCommand("unrtf --text " + after.string()), unrtfBefore);
  // pandoc reads a bookmark as a span named up to the name's first escaped
  // character (the final broken bar).
  const std::string html = test::RunCommand("pandoc -f rtf -t html --wrap=none " + after.string());
  std::string name = NewBookmark(coded).name;
  name = std::regex_replace(name.substr(0, name.find('\xA6')), std::regex("&"), "&amp;");
  EXPECT_NE(html.find("<span id=\"" + name + "\">The dog barked loudly.</span>"), std::string::npos) << html;
}

}  // namespace lexi
