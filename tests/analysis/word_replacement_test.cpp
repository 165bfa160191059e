// The vocabulary finder's replacements: case adaptation (with the mend for
// replacements typed with capitals), whole words, the search going on after
// each replacement, pairs in order; the pass over a data file with a memo
// and a rich-text field (read back by python3-dbfread, ReadRtf and unrtf),
// a data file held by another writer, Stop, a damaged record and a field
// the open index reads.
#include <gtest/gtest.h>

#include "analysis/VocabularyActions.h"
#include "analysis/WordReplacement.h"
#include "engine/DataModule.h"
#include "platform/Cp1252.h"
#include "platform/TextFile.h"
#include "tests/support/ChildRun.h"
#include "tests/support/FailingFileCalls.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace {
namespace fs = std::filesystem;

TEST(WordReplacement, AdaptsTheCase) {
  const struct {
    const char* occurrence;
    const char* replacement;
    const char* expected;
  } cases[] = {
      {"Teh", "the", "The"},  {"TEH", "the", "THE"},  {"teh", "the", "the"},   {"tEH", "the", "the"},
      {"TeH", "the", "The"},  {"usa", "USA", "USA"},  {"Usa", "USA", "USA"},   {"ibm", "IBM", "IBM"},
      {"teh", "thE", "thE"},  {"\xc9T\xc9", "\xe9t\xe9", "\xc9T\xc9"}, {"Teh", "new york", "New york"},
      {"teh", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(AdaptCase(c.occurrence, c.replacement), c.expected) << c.occurrence;
}

TEST(WordReplacement, ReplacesWholeWords) {
  const struct {
    const char* text;
    const char* find;
    const char* replacement;
    const char* expected;
    size_t count;
  } cases[] = {
      {"Teh cat TEH teh tehran", "teh", "the", "The cat THE the tehran", 3},
      {"teh,teh.teh", "teh", "the", "the,the.the", 3},
      {"ateh teha xteh", "teh", "the", "ateh teha xteh", 0},
      {"teh teh", "teh", "teh teh", "teh teh teh teh", 2},
      {"caf\xe9 caf", "caf", "x", "caf\xe9 x", 1},
      {"the usa and USA", "usa", "USA", "the USA and USA", 2},
      {"", "teh", "the", "", 0},
      {"teh", "", "the", "teh", 0},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(ReplaceWholeWords(text, {c.find, c.replacement}), c.count) << c.text;
    EXPECT_EQ(text, c.expected);
  }
  // The edits are in the coordinates of the text as it was.
  std::string text = "Teh cat TEH dog";
  std::vector<RtfTextEdit> edits;
  ReplaceWholeWords(text, {"teh", "these"}, &edits);
  ASSERT_EQ(edits.size(), 2u);
  EXPECT_EQ(edits[0].start, 0u);
  EXPECT_EQ(edits[0].text, "These");
  EXPECT_EQ(edits[1].start, 8u);
  EXPECT_EQ(edits[1].length, 3u);
  EXPECT_EQ(edits[1].text, "THESE");
}

TEST(WordReplacement, PairsApplyInOrder) {
  std::string text = "teh x Teh";
  EXPECT_TRUE(ReplaceInText(text, {{"teh", "the"}, {"the", "thee"}}));
  EXPECT_EQ(text, "thee x Thee");
  // One walk over the words gives what one search per pair gives.
  const std::vector<std::vector<ReplacementPair>> pairSets = {
      {{"teh", "the"}, {"the", "thee"}},
      {{"usa", "USA"}, {"Usa", "america"}, {"america", "states"}},
      {{"teh", "the"}, {"the", "new york"}},  // not a word: searched pair by pair
      {{"a", "b"}, {"b", "a"}, {"tehran", "Paris"}},
  };
  const std::string sample = "Teh the THE usa USA Usa, a b A B tehran TEHRAN teh-teh the.";
  for (const auto& set : pairSets) {
    std::string expected = sample, got = sample;
    for (const ReplacementPair& p : set) ReplaceWholeWords(expected, p);
    EXPECT_EQ(ReplaceInText(got, set), expected != sample);
    EXPECT_EQ(got, expected);
  }
  std::string none = "nothing here";
  EXPECT_FALSE(ReplaceInText(none, {{"teh", "the"}}));
  EXPECT_FALSE(MayHoldOccurrence("tehran and steh", {{"teh", "the"}}));
  EXPECT_TRUE(MayHoldOccurrence("tehran, TEH", {{"teh", "the"}}));
  EXPECT_TRUE(MayHoldOccurrence("anything", {{"te h", "the"}}));  // not a word: searched in full
}

// A story with formatting and a code bookmark around "teh dog".
constexpr const char* kStory =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 Teh cat saw {\\*\\bkmkstart A:1&x%1\\'a6}teh dog"
    "{\\*\\bkmkend A:1&x%1\\'a6}. {\\b TEH} end, tehran.\\par Second teh.}";

struct ReplaceFile {
  test::TestFolders dirs;
  test::ScriptedUiServices ui;
  TDM dm{ui};
  fs::path path;

  using Records = std::vector<std::pair<std::string, std::string>>;
  explicit ReplaceFile(const Records& records) {
    path = dirs.root() / "DATA.DBF";
    auto t = DbfTable::Create(path, {{"TEXT", 'M', 10, 0}, {"RICH", 'G', 10, 0}, {"NOTE", 'C', 20, 0}});
    for (const auto& [memo, rich] : records) {
      t->Append();
      t->SetMemo(0, memo);
      t->SetMemo(1, rich);
      t->SetString(2, "teh note");
      t->Post();
    }
    t->Close();
    dm.OpenTable1(path);
  }
  ReplacementOutcome Replace(const std::vector<ReplacementPair>& pairs) {
    return ApplyReplacements(dm, {{"TEXT", "RICH", "NOTE"}, path, {}}, pairs, ui);
  }
  std::string Field(uint32_t recNo, int field) {
    auto t = DbfTable::Open(path);
    t->Go(recNo);
    return t->GetString(field);
  }
  // Points the memo of record recNo past the end of the memo file.
  void DamageMemo(uint32_t recNo) {
    dm.CloseTables();
    std::string bytes = ReadFileBytes(path);
    const size_t header = static_cast<unsigned char>(bytes[8]) | (static_cast<unsigned char>(bytes[9]) << 8);
    const size_t length = static_cast<unsigned char>(bytes[10]) | (static_cast<unsigned char>(bytes[11]) << 8);
    bytes.replace(header + (recNo - 1) * length + 1, 10, "     99999");
    WriteFileBytesAtomic(path, bytes);
    dm.OpenTable1(path);
  }
};

TEST(WordReplacement, RewritesMemoAndRichTextFields) {
  ReplaceFile f({{"Teh cat and TEH dog, tehran.", kStory}, {"nothing to change", "{\\rtf1 plain}"}});
  const std::string memoBefore = f.Field(2, 0);
  const ReplacementOutcome out = f.Replace({{"teh", "the"}});
  EXPECT_TRUE(out.Done());
  EXPECT_EQ(out.RecordsWritten, 1);
  EXPECT_TRUE(f.ui.shown.empty());
  // The memo, read back by an independent reader.
  const std::string back = test::DbfReadback(f.path);
  EXPECT_NE(back.find("\"The cat and THE dog, tehran.\""), std::string::npos) << back;
  EXPECT_EQ(f.Field(2, 0), memoBefore);
  EXPECT_EQ(f.Field(1, 2), "teh note");  // character fields are left alone

  const std::string rich = f.Field(1, 1);
  const RtfText was = ReadRtf(kStory), now = ReadRtf(rich);
  EXPECT_EQ(now.text, "The cat saw the dog. THE end, tehran.\r\nSecond the.");
  ASSERT_EQ(now.bookmarks.size(), 1u);
  EXPECT_EQ(now.bookmarks[0].name, was.bookmarks[0].name);
  EXPECT_EQ(now.text.substr(now.bookmarks[0].start, now.bookmarks[0].length), "the dog");
  // Every byte outside the replaced words is unchanged.
  std::string expected = kStory;
  for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
           {"Teh cat", "The cat"}, {"}teh dog", "}the dog"}, {"{\\b TEH}", "{\\b THE}"}, {"Second teh", "Second the"}})
    expected.replace(expected.find(from), from.size(), to);
  EXPECT_EQ(rich, expected);
  const fs::path file = f.dirs.Write("after.rtf", rich);
  const std::string text = test::RunCommand("unrtf --text " + file.string());
  EXPECT_NE(text.find("The cat saw the dog. THE end, tehran."), std::string::npos) << text;
}

TEST(WordReplacement, ADataFileHeldByAnotherWriterChangesNothing) {
  ReplaceFile f({{std::string("teh"), std::string(kStory)}});
  const std::string table = test::ReadBytes(f.path);
  const std::string memo = test::ReadBytes(fs::path(f.path).replace_extension(".FPT"));
  auto other = DbfTable::Open(f.path, DbfTable::Mode::Write);
  std::vector<SpellAction> actions = {{ReplaceActionText("teh", "the"), 3}};
  SpellActionHooks hooks;
  hooks.ApplyReplacements = [&](const std::vector<ReplacementPair>& pairs) { return f.Replace(pairs); };
  ApplySpellActions(actions, hooks);
  EXPECT_EQ(actions.size(), 1u);  // kept for another try
  EXPECT_TRUE(f.ui.Saw("cannot be written"));
  EXPECT_TRUE(f.ui.Saw("Nothing was changed."));
  other->Close();
  EXPECT_EQ(test::ReadBytes(f.path), table);
  EXPECT_EQ(test::ReadBytes(fs::path(f.path).replace_extension(".FPT")), memo);
}

TEST(WordReplacement, StopKeepsWhatWasWrittenAndTheActions) {
  ReplaceFile f({{"teh one", ""}, {"teh two", ""}, {"teh three", ""}});
  f.ui.fakeClockStep = std::chrono::milliseconds(200);
  int pumps = 0;  // Stop at the second record's pump (the Stop button's showing pumps first)
  f.ui.onProcessEvents = [&] {
    if (++pumps == 3) f.ui.SetStopRequested(true);
  };
  std::vector<SpellAction> actions = {{ReplaceActionText("teh", "the"), 3}, {AddWordActionText("zorbl"), 2}};
  SpellActionHooks hooks;
  hooks.AddCustomWord = [](const std::string&) { return true; };
  hooks.ApplyReplacements = [&](const std::vector<ReplacementPair>& pairs) { return f.Replace(pairs); };
  ApplySpellActions(actions, hooks);
  EXPECT_EQ(actions, (std::vector<SpellAction>{{"REPLACE: teh -> the", 3}}));
  EXPECT_EQ(f.Field(1, 0), "the one");
  EXPECT_EQ(f.Field(2, 0), "teh two");
  EXPECT_EQ(f.Field(3, 0), "teh three");
  // The user learns that another pass would replace again in record 1.
  EXPECT_TRUE(f.ui.Saw("The replacements were stopped. 1 record was already written")) << f.ui.shown.size();
}

// Records written by the replacements make the counts shown those of the
// old texts: the hook that marks a recount runs whenever a record was
// written, a stopped pass too, and only then.
TEST(WordReplacement, WrittenRecordsMarkTheCountsOutOfDate) {
  struct Case {
    const char* name;
    const char* find;
    int stopAtPump;  // 0: never
    bool marked;
  };
  for (const Case c : {Case{"all written", "teh", 0, true}, Case{"stopped after one", "teh", 3, true},
                       Case{"nothing found", "zzqxv", 0, false}}) {
    SCOPED_TRACE(c.name);
    ReplaceFile f({{"teh one", ""}, {"teh two", ""}, {"teh three", ""}});
    f.ui.fakeClockStep = std::chrono::milliseconds(200);
    int pumps = 0;
    f.ui.onProcessEvents = [&] {
      if (++pumps == c.stopAtPump) f.ui.SetStopRequested(true);
    };
    std::vector<SpellAction> actions = {{ReplaceActionText(c.find, "the"), 3}};
    SpellActionHooks hooks;
    hooks.ApplyReplacements = [&](const std::vector<ReplacementPair>& pairs) { return f.Replace(pairs); };
    int marked = 0;
    hooks.TextsChanged = [&] { ++marked; };
    ApplySpellActions(actions, hooks);
    EXPECT_EQ(marked, c.marked ? 1 : 0);
  }
}

// A close asked for before the replacement step of "Apply changes" (while
// an earlier action ran) stops the replacements: the step joins the pass
// and does not clear the Stop flag the close set.
TEST(WordReplacement, StopBeforeTheReplacementStepWritesNothing) {
  ReplaceFile f({{"teh one", ""}, {"teh two", ""}});
  const PassRun applying(f.ui, kReplacementPass);
  std::vector<SpellAction> actions = {{ReplaceActionText("teh", "the"), 2}, {AddWordActionText("zorbl"), 1}};
  SpellActionHooks hooks;
  hooks.AddCustomWord = [&](const std::string&) {
    f.ui.SetStopRequested(true);  // the window's close, deferred until the pass returns
    return true;
  };
  hooks.ApplyReplacements = [&](const std::vector<ReplacementPair>& pairs) { return f.Replace(pairs); };
  ApplySpellActions(actions, hooks);
  EXPECT_EQ(actions, (std::vector<SpellAction>{{"REPLACE: teh -> the", 2}}));
  EXPECT_EQ(f.Field(1, 0), "teh one");
  EXPECT_EQ(f.Field(2, 0), "teh two");
  EXPECT_TRUE(f.ui.StopRequested());
}

TEST(WordReplacement, ADamagedRecordIsLeftAndNamed) {
  ReplaceFile f({{"teh one", ""}, {"teh two", ""}, {"teh three", ""}});
  f.DamageMemo(2);
  const ReplacementOutcome out = f.Replace({{"teh", "the"}});
  EXPECT_FALSE(out.Done());
  EXPECT_EQ(out.RecordsWritten, 2);
  EXPECT_TRUE(f.ui.Saw("could not be read and was skipped: 2 ("));
  EXPECT_TRUE(f.ui.Saw("2 records were already written"));
  EXPECT_EQ(f.Field(1, 0), "the one");
  EXPECT_EQ(f.Field(3, 0), "the three");
  f.dm.CloseTables();
  auto t = DbfTable::Open(f.path);
  t->Go(2);
  EXPECT_THROW(t->GetString(0), DbfError);  // left as it was
}

TEST(WordReplacement, AFieldTheIndexReadsIsNotWritten) {
  ReplaceFile f({{"teh one", ""}, {"no", ""}});
  auto order = std::make_shared<RecordOrder>(RecordOrder::Build(f.dm.Table1(), "BYTEXT", "NOTE", "LEN(TEXT) >= 0"));
  f.dm.SetTable1Order(order);
  const ReplacementOutcome out = f.Replace({{"teh", "the"}});
  EXPECT_FALSE(out.Done());
  EXPECT_EQ(out.RecordsWritten, 0);
  EXPECT_TRUE(f.ui.Saw("were not written: 1 ("));
  EXPECT_EQ(f.Field(1, 0), "teh one");
}

// Fields left unchanged by the pass are named once each kind, with the
// first reason, while the other fields are still written.
TEST(WordReplacement, FieldsLeftUnchangedAreNamedInOneMessage) {
  const struct {
    const char* rich;
    ReplacementPair pair;
    const char* named;
  } cases[] = {
      // Bytes that are not RTF are not edited as plain text.
      {"teh plain bytes", {"teh", "the"},
       "These records hold no rich text in a binary field and were left unchanged: 1, 2 (RICH)"},
      // An edit that would cut the text of "\\par" in two.
      {"{\\rtf1 teh b\\par c}", {"b\r", "x"},
       "The rich text of these records could not be edited in place and was left unchanged: 1, 2 (RICH: the edit "
       "would cut"},
  };
  for (const auto& c : cases) {
    ReplaceFile f({{"teh b\r", c.rich}, {"teh b\r", c.rich}});
    const ReplacementOutcome out = f.Replace({c.pair});
    EXPECT_FALSE(out.Done()) << c.rich;
    EXPECT_EQ(out.RecordsWritten, 2) << c.rich;  // the memos
    EXPECT_NE(f.Field(1, 0), "teh b\r");
    ASSERT_EQ(f.ui.shown.size(), 1u) << c.rich;
    EXPECT_TRUE(f.ui.Saw(c.named)) << f.ui.shown[0];
    EXPECT_TRUE(f.ui.Saw("2 records were already written")) << f.ui.shown[0];
    EXPECT_EQ(f.Field(1, 1), c.rich);
    EXPECT_EQ(f.Field(2, 1), c.rich);
  }
}

TEST(WordReplacement, NoMemoOrRichTextVariableFails) {
  ReplaceFile f({{"teh one", ""}, {"teh two", ""}});
  const std::string table = test::ReadBytes(f.path);
  std::vector<SpellAction> actions = {{ReplaceActionText("teh", "the"), 3}};
  SpellActionHooks hooks;
  hooks.ApplyReplacements = [&](const std::vector<ReplacementPair>& pairs) {
    return ApplyReplacements(f.dm, {{"NOTE"}, f.path, {}}, pairs, f.ui);
  };
  ApplySpellActions(actions, hooks);
  EXPECT_EQ(actions.size(), 1u);
  EXPECT_TRUE(f.ui.Saw("None of the text variables is a memo or rich-text field"));
  EXPECT_EQ(test::ReadBytes(f.path), table);
}

// An exception out of the pass leaves the data file open for reading only
// and Stop and the progress meter hidden.
TEST(WordReplacement, AnExceptionEndsThePassCleanly) {
  ReplaceFile f({{"teh one", ""}, {"teh two", ""}});
  f.ui.fakeClockStep = std::chrono::milliseconds(200);
  int pumps = 0;  // past the Stop button's own pump
  f.ui.onProcessEvents = [&] {
    if (++pumps == 2) throw std::bad_alloc();
  };
  EXPECT_THROW(f.Replace({{"teh", "the"}}), std::bad_alloc);
  EXPECT_GE(pumps, 2);
  EXPECT_FALSE(f.ui.stopButtonVisible);
  ASSERT_FALSE(f.ui.progress.empty());
  EXPECT_EQ(f.ui.progress.back(), 0.0);
  EXPECT_NO_THROW(DbfTable::Open(f.path, DbfTable::Mode::Write)->Close());
}

// A replacement pass killed at any moment leaves the data file and its memo
// file wholly as they were or wholly replaced, once the next opening has
// cleaned up.
TEST(WordReplacement, APassKilledAtAnyMomentLeavesTheWholeOldOrNewSet) {
  test::TestFolders dirs;
  const fs::path data = dirs.root() / "data" / "DATA.DBF";
  fs::create_directories(data.parent_path());
  {
    auto t = DbfTable::Create(data, {{"TEXT", 'M', 10, 0}, {"NOTE", 'C', 20, 0}});
    for (int i = 0; i < 2000; ++i) {
      t->Append();
      t->SetMemo(0, i % 3 ? "Teh record " + std::to_string(i) + " and teh end" : "nothing " + std::to_string(i));
      t->SetString(1, "teh note");
      t->Post();
    }
  }
  const test::KillRuns runs = test::CheckKilledRuns(
      data,
      [&](const fs::path& file, int killAtPump) {
        test::ScriptedUiServices ui;
        ui.fakeClockStep = std::chrono::milliseconds(30);
        int pumps = 0;
        test::KillAtPump(ui, killAtPump, pumps);
        TDM dm{ui};
        dm.OpenTable1(file);
        const ReplacementOutcome out = ApplyReplacements(dm, {{"TEXT"}, file, {}}, {{"teh", "the"}}, ui);
        EXPECT_TRUE(out.Done()) << testing::PrintToString(ui.shown);
        EXPECT_EQ(out.RecordsWritten, 1333);
        return pumps;
      },
      6, 6);
  EXPECT_EQ(runs.wholeOld + runs.wholeNew, 12);
  EXPECT_GE(runs.wholeOld, 6);  // every kill at a pump comes before the set is put in place
}

// Every call of a replacement pass that changes a file, failed in turn:
// the data file and its memo file stay as they were, and the one message
// names the data file and the system's reason and says nothing changed.
TEST(WordReplacement, EveryFailingCallLeavesTheFilesAsTheyWere) {
  test::TestFolders dirs;
  const fs::path folder = dirs.root() / "data";
  const fs::path data = folder / "DATA.DBF";
  const int points = test::WalkWriteFailures({
      .folders = {folder},
      .setup =
          [&] {
            fs::remove_all(folder);
            fs::create_directories(folder);
            auto t = DbfTable::Create(data, {{"TEXT", 'M', 10, 0}});
            for (const char* text : {"teh one", "no", "teh three"}) {
              t->Append();
              t->SetMemo(0, text);
              t->Post();
            }
          },
      .operation =
          [&] {
            test::ScriptedUiServices ui;
            TDM dm{ui};
            dm.OpenTable1(data);
            const ReplacementOutcome out = ApplyReplacements(dm, {{"TEXT"}, data, {}}, {{"teh", "the"}}, ui);
            std::string told;
            for (const std::string& s : ui.shown) told += s + "\n";
            if (!out.Done()) {
              EXPECT_NE(told.find("Nothing was changed."), std::string::npos) << told;
            }
            return told + (out.Done() ? "done" : "");
          },
      .fileNames = {"DATA.DBF"},
      .successTexts = {"done", "already written"},
  });
  EXPECT_GT(points, 10);
}

}  // namespace
}  // namespace lexi
