#include "engine/WordCount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

#include "engine/CaseText.h"
#include "engine/NumberFormat.h"
#include "engine/Sampling.h"
#include "engine/UiHelpers.h"
#include "platform/DbfTable.h"
#include "platform/RtfReader.h"
#include "platform/TextFile.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/SearchFixture.h"
#include "tests/support/TestFolders.h"

namespace fs = std::filesystem;

namespace lexi {
namespace word_count_test {

// One record of the fixture data file: two memo texts, two cross
// variables (a number and a text), a weight. Empty texts for the numbers
// are blank (missing) fields.
struct Rec {
  std::string text1;
  std::string text2;
  std::string group = "1";
  std::string region = "NORTH";
  std::string weight = "1";
};

// The fixture's dictionary: three levels, words, wildcard patterns, a
// phrase, a rule, and an entry that also names a category.
const char* kDictionary =
    "ANIMALS\n"
    "\tPETS\n"
    "\t\tCAT (1)\n"
    "\t\tDOG (1)\n"
    "\t\tKITTEN* (1)\n"
    "\tWILD\n"
    "\t\tLION (2)\n"
    "\t\tTIGER (0.5)\n"
    "WEATHER\n"
    "\tCOLD\n"
    "\t\tSNOW (1)\n"
    "\t\tICE_AGE (1)\n"
    "\t\tFROST* (1)\n"
    "\tHOT (1)\n"
    "\tSUN (1)\n"
    "\t@R1 [CAT\xA0NEAR\xA0#WEATHER\xA0/S\xA0" "3] (1)\n"
    "EMPTY\n"
    "\tUNICORN (1)\n";

const char* kExclusion = "THE\nA\nOF_THE\nAND\n";

// Services whose clock moves a second at each reading, so every pump point
// of the count pumps (and Stop after N calls lands at a fixed place).
class SteppingUi : public test::ScriptedUiServices {
 public:
  Clock::time_point SteadyNow() override {
    fakeSteadyNow += std::chrono::seconds(1);
    return fakeSteadyNow;
  }
};

struct Scenario {
  const char* name;
  std::vector<Rec> records;
  std::function<void(AnalysisOptions&)> setOptions;
  int stopAfterCalls = 0;
  int textVariables = 1;
  bool withLemmas = false;
  std::string dictionary = kDictionary;
  // Changes the written data file before the count (a damaged record).
  std::function<void(const fs::path&)> damage = nullptr;
  // Stop is pressed once the case of this record has been counted.
  uint32_t stopAfterRecord = 0;
  // The type of the text fields: 'M' memo, 'G' rich-text document.
  char textType = 'M';
};

AnalysisOptions BaseOptions(const test::TestFolders& f) {
  AnalysisOptions o;
  o.ChangeL = (f.root() / "dict.CAT").string();
  o.ExclusionL = (f.root() / "excl.EXC").string();
  o.SubstitutionActive = true;
  o.ExclusionActive = true;
  o.IncludeLevel = 2;
  o.ExcludeCName = true;
  o.MinStat = 1;
  o.MinStat2 = 1;
  o.LeaveZero = false;
  o.OccIndicator = 0;
  return o;
}

// Writes the data file, dictionary and exclusion list; counts; dumps
// everything the later views read.
struct Outcome {
  std::string dump;
  WordCountResult result;
  int64_t validCases = 0;
  int64_t excludedCases = 0;
  uint32_t seed = 0;
  std::vector<std::string> shown;
  std::vector<std::string> matched;  // the dictionary's matched raw forms
  std::vector<double> progress;      // every value the bar showed
};

Outcome RunScenario(const Scenario& sc, bool onDisk, bool oneWordAtATime = false, CountThreading threading = {}) {
  test::TestFolders f;
  f.Write("dict.CAT", sc.dictionary);
  f.Write("excl.EXC", kExclusion);
  const fs::path dbf = f.root() / "DATA.DBF";
  {
    auto table = DbfTable::Create(dbf, {{"TEXT", sc.textType, 10, 0},
                                        {"TEXT2", sc.textType, 10, 0},
                                        {"GROUP", 'N', 4, 0},
                                        {"REGION", 'C', 10, 0},
                                        {"WEIGHT", 'N', 6, 2}});
    for (const Rec& r : sc.records) {
      table->Append();
      table->SetMemo(0, r.text1);
      table->SetMemo(1, r.text2);
      if (!r.group.empty()) table->SetString(2, r.group);
      table->SetString(3, r.region);
      if (!r.weight.empty()) table->SetString(4, r.weight);
      table->Post();
    }
    table->Close();
  }
  if (sc.damage) sc.damage(dbf);
  if (sc.withLemmas) {
    const fs::path proof = f.folders.programFolder / "Proof";
    fs::create_directories(proof);
    for (const char* file : {"mini.lem", "mini.lex", "lemmas.wl", "words.wl"})
      fs::copy_file(test::Fixture(std::string("lemmatizer/") + file), proof / file);
  }

  auto table = DbfTable::Open(dbf);
  RecordCursor cursor(*table);
  SteppingUi ui;
  ui.stopAfterCalls = sc.stopAfterCalls;
  ui.fixedSeed = 20240607;
  RunState state(ui);
  state.Show = ShowMode::All;
  VariableInfoList variables;
  variables.LoadVariableInfo(dbf, {"TEXT", "TEXT2", "GROUP", "REGION", "WEIGHT"});

  AnalysisOptions options = BaseOptions(f);
  options.WorkOnDisk = onDisk;
  if (sc.setOptions) sc.setOptions(options);
  // The lemma monitor makes the count read one word at a time; without
  // lemmas it changes nothing else.
  if (oneWordAtATime) options.isMonitorCB = true;

  WordCountInput input;
  input.Table = table.get();
  input.Cursor = &cursor;
  input.TextVariables = sc.textVariables == 2 ? std::vector<std::string>{"TEXT", "TEXT2"}
                                              : std::vector<std::string>{"TEXT"};
  input.CrossVariables = {"GROUP", "REGION"};
  input.Variables = &variables;
  input.Tree = test::DictionaryTreeOf(sc.dictionary);
  input.Folders = f.folders;
  input.Threading = threading;
  if (sc.stopAfterRecord > 0)
    input.Threading.AfterCase = [&ui, stopAt = sc.stopAfterRecord](uint32_t recNo) {
      if (recNo == stopAt) ui.SetStopRequested(true);
    };

  Outcome out;
  out.result = CountWords(state, options, input);
  out.validCases = state.ValidCaseCount;
  out.excludedCases = state.ExcludedCases;
  out.seed = state.SampleSeed;
  out.shown = ui.shown;
  out.progress = ui.progress;
  for (int i = 0; i < state.Dictionary.MatchedWords.Count(); ++i)
    out.matched.push_back(state.Dictionary.MatchedWords.Strings(i));

  std::string d;
  auto slots = [](const StringList& list, int i, int n) {
    std::string s;
    for (int k = 1; k <= n; ++k) s += "\t" + FormatGeneral(list.GetValue(i, k));
    return s;
  };
  d += "[totals]\n";
  d += "ValidCaseCount " + std::to_string(state.ValidCaseCount) + "\n";
  d += "ExcludedCases " + std::to_string(state.ExcludedCases) + "\n";
  d += "TotalWordsRead " + FormatGeneral(state.TotalWordsRead) + "\n";
  d += "WordsProcessed " + std::to_string(state.WordsProcessed) + "\n";
  d += "CategorizedCount " + std::to_string(state.CategorizedCount) + "\n";
  d += "ExcludedWordsCount " + FormatGeneral(state.ExcludedWordsCount) + "\n";
  d += "Stopped " + std::to_string(out.result.Stopped) + "\n";
  d += "RecountNeeded " + std::to_string(state.RecountNeeded) + "\n";
  d += "[WordFreqList]\n";
  for (int i = 0; i < state.WordFreqList.Count(); ++i)
    d += state.WordFreqList.Strings(i) + slots(state.WordFreqList, i, 4) + "\n";
  d += "[KeywordFreqList]\n";
  for (int i = 0; i < state.KeywordFreqList.Count(); ++i)
    d += state.KeywordFreqList.Strings(i) + slots(state.KeywordFreqList, i, 5) + "\n";
  d += "[ZeroKeywords]\n";
  for (int i = 0; i < state.ZeroKeywords.Count(); ++i) d += state.ZeroKeywords.Strings(i) + "\n";
  d += "[rows]\n";
  state.CaseRecords->ForEachRowText([&](std::string_view text, const ItemStats& s) {
    std::string line(text);
    for (int k = 1; k <= 4; ++k) line += "|" + FormatGeneral(s.Slot(k));
    d += line + "\n";
    return true;
  });
  d += "[cases]\n";
  for (uint32_t c = 0; c < state.CaseRecords->CaseCount(); ++c)
    d += std::to_string(state.CaseRecords->RecordNumber(c)) + "\t" + FormatGeneral(state.CaseRecords->WordTotal(c)) +
         "\n";
  if (sc.withLemmas) {
    d += "[lemm.tmp]\n";
    const fs::path monitor = f.folders.tempFolder / kLemmaMonitorFile;
    if (fs::exists(monitor)) d += ReadFileBytes(monitor);
  }
  out.dump = d;
  return out;
}

std::vector<Rec> BasicRecords() {
  return {
      {"The cat and the dog. A kitten in the snow!", "sun", "1", "NORTH", "1"},
      {"Lion, tiger; the end of the day. Cold ice age cat.", "hot hot", "2", "SOUTH", "2"},
      {"Frosty frost: cat near snow, weather cold.", "", "1", "SOUTH", "0.5"},
      {"Nothing here but words and words.", "cat", "3", "NORTH", "1"},
  };
}

// Ten cases for the percentage boundary: ALPHA in 6 cases, BETA in 5.
std::vector<Rec> TenRecords() {
  std::vector<Rec> recs;
  for (int i = 0; i < 10; ++i) {
    Rec r;
    r.text1 = std::string(i < 6 ? "alpha " : "") + (i < 5 ? "beta " : "") + "gamma" + static_cast<char>('a' + i);
    r.group = std::to_string(i % 3 + 1);
    recs.push_back(r);
  }
  return recs;
}

std::vector<Rec> LongRecords() {
  // A 20,000-character text; the word BOUNDARY stands across position 9000.
  std::string text;
  while (text.size() < 8996) text += "cat ";
  text.resize(8996, ' ');
  text += "boundary ";
  while (text.size() < 19990) text += "dog ";
  text.resize(19995, ' ');
  text += "lion";
  while (text.size() < 20000) text += ' ';
  return {{text, "", "1", "NORTH", "1"}};
}

std::vector<Rec> ManyRecords(int n) {
  std::vector<Rec> recs;
  for (int i = 0; i < n; ++i) {
    Rec r;
    r.text1 = "record" + std::to_string(i) + " cat dog";
    r.group = std::to_string(i % 4 + 1);
    recs.push_back(r);
  }
  return recs;
}

std::vector<Rec> ThresholdRecords() {
  // ALPHA 29 times, BETA 30 times.
  std::string a, b;
  for (int i = 0; i < 29; ++i) a += "alpha ";
  for (int i = 0; i < 30; ++i) b += "beta ";
  return {{a, "", "1", "NORTH", "1"}, {b, "", "2", "NORTH", "1"}};
}

std::vector<Scenario> Scenarios() {
  std::vector<Scenario> s;
  s.push_back({"categorized", BasicRecords(), nullptr});
  s.push_back({"categorized_level3_weights", BasicRecords(), [](AnalysisOptions& o) {
                 o.IncludeLevel = 3;
                 o.WeightVariable = "WEIGHT";
               }});
  s.push_back({"overlaps", BasicRecords(), [](AnalysisOptions& o) { o.Overlap = true; }});
  // SNOW is also an entry of WINTER\SEASON: counted in both categories.
  s.back().dictionary = std::string(kDictionary) + "WINTER\n\tSEASON\n\t\tSNOW (3)\n";
  s.push_back({"uncoded_not_processed", BasicRecords(), [](AnalysisOptions& o) { o.UncodedInfo = true; }});
  s.push_back({"add_words_and_leave_zero", BasicRecords(), [](AnalysisOptions& o) {
                 o.ForceInclude = true;
                 o.MinStat = 2;
                 o.LeaveZero = true;
               }});
  s.push_back({"leave_zero_with_remove_items", BasicRecords(), [](AnalysisOptions& o) {
                 o.LeaveZero = true;
                 o.ForceExclude = true;
                 o.MinStatF2 = false;
                 o.MinStat2 = 1;
               }});
  s.push_back({"no_dictionaries_two_text_variables_paragraphs", BasicRecords(),
               [](AnalysisOptions& o) {
                 o.SubstitutionActive = false;
                 o.ExclusionActive = false;
                 o.OccIndicator = 2;
                 o.SortWordList = 4;
               },
               0, 2});
  s.push_back({"exclude_category_names_off_dictionary_order", BasicRecords(), [](AnalysisOptions& o) {
                 o.ExcludeCName = false;
                 o.SortWordList = 3;
               }});
  // Text in brackets is skipped; a phrase is read from after its first
  // word whatever stands in brackets between.
  s.push_back({"brackets_and_phrases",
               {{"[Cat dog] ice [snow] age. The ice age [and] the end of [x] the day, cat.", "", "1", "NORTH", "1"},
                {"{lion} ice age ice", "", "2", "SOUTH", "1"}},
               [](AnalysisOptions& o) {
                 o.IgnoreBracket = true;
                 o.InBraces = true;
               }});
  s.push_back({"crosstab_disabled", BasicRecords(), [](AnalysisOptions& o) { o.CrossInfo = true; }});
  s.push_back({"missing_values", BasicRecords(), [](AnalysisOptions&) {}});
  s.back().records[1].group = "";   // a missing cross value
  s.back().records[2].weight = "";  // a missing weight
  s.back().setOptions = [](AnalysisOptions& o) { o.WeightVariable = "WEIGHT"; };
  s.push_back({"remove_items_in_more_than_50_percent", TenRecords(), [](AnalysisOptions& o) {
                 o.SubstitutionActive = false;
                 o.ExclusionActive = false;
                 o.ForceExclude2 = true;
                 o.MaxPct = 50;
               }});
  s.push_back({"add_words_threshold_30", ThresholdRecords(), [](AnalysisOptions& o) {
                 o.SubstitutionActive = false;
                 o.MinStat = 30;
               }});
  s.push_back({"long_text", LongRecords(), nullptr});
  s.push_back({"sample_fixed_seed", ManyRecords(40), [](AnalysisOptions& o) {
                 o.SampleOnly = true;
                 o.SkipSize = 3;
               }});
  s.push_back({"stop_in_the_middle", ManyRecords(40), [](AnalysisOptions& o) { o.LeaveZero = true; }});
  s.back().stopAfterRecord = 19;
  s.push_back({"lemmatization_monitor",
               {{"Cats and kittens; cities, boxes and the hopping mice.", "", "1", "NORTH", "1"},
                {"children stopped hoping", "", "2", "NORTH", "1"}},
               [](AnalysisOptions& o) {
                 o.StemmingActive = true;
                 o.StemmingList = "mini";
                 o.isMonitorCB = true;
               },
               0, 1, true});
  return s;
}

fs::path GoldenPath(const std::string& name) { return fs::path(LEXI_FIXTURES_DIR) / "word_count" / (name + ".golden"); }

class WordCountGolden : public ::testing::TestWithParam<Scenario> {};

// Every scenario: the dump equals its golden, in memory and on disk alike.
TEST_P(WordCountGolden, MatchesGoldenInMemoryAndOnDisk) {
  const Scenario& sc = GetParam();
  const Outcome memory = RunScenario(sc, false);
  const Outcome disk = RunScenario(sc, true);
  EXPECT_EQ(memory.dump, disk.dump);
  // Words read in batches count as words read one at a time.
  if (!sc.withLemmas) {
    EXPECT_EQ(memory.dump, RunScenario(sc, false, true).dump);
  }
  const fs::path golden = GoldenPath(sc.name);
  if (std::getenv("LEXI_UPDATE_GOLDENS")) {
    fs::create_directories(golden.parent_path());
    WriteFileBytesAtomic(golden, memory.dump);
  }
  ASSERT_TRUE(fs::exists(golden)) << golden;
  EXPECT_EQ(memory.dump, ReadFileBytes(golden)) << sc.name;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, WordCountGolden, ::testing::ValuesIn(Scenarios()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace word_count_test
}  // namespace lexi

namespace lexi {
namespace word_count_test {

// Sampling: the same seed reads the same records; every skip is 0 to
// 2n - 1; a skip past the last record ends at the end.
TEST(CaseSampler, SameSeedSameSkipsWithinRange) {
  CaseSampler a(77), b(77), c(78);
  std::set<uint32_t> seen;
  bool differs = false;
  for (int i = 0; i < 2000; ++i) {
    const uint32_t x = a.NextSkip(3);
    EXPECT_EQ(x, b.NextSkip(3));
    differs = differs || x != c.NextSkip(3);
    EXPECT_LT(x, 6u);
    seen.insert(x);
  }
  EXPECT_EQ(seen.size(), 6u);  // 0..5 all drawn
  EXPECT_TRUE(differs);
  EXPECT_EQ(a.SampleSeed(), 77u);
  EXPECT_EQ(CaseSampler(5).NextSkip(0), 0u);  // n below 1 counts as 1: 0 or 1
}

TEST(CaseSampler, SkipNeverPassesTheEnd) {
  test::TestFolders f;
  const fs::path dbf = f.root() / "S.DBF";
  {
    auto t = DbfTable::Create(dbf, {{"X", 'N', 4, 0}});
    for (int i = 0; i < 3; ++i) {
      t->Append();
      t->SetNumber(0, i);
      t->Post();
    }
    t->Close();
  }
  auto table = DbfTable::Open(dbf);
  RecordCursor cursor(*table);
  // With n = 100 a skip from record 1 passes record 3 for most seeds.
  int ended = 0;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    CaseSampler s(seed);
    ASSERT_TRUE(cursor.First());
    const uint32_t skip = CaseSampler(seed).NextSkip(100);
    const bool at = s.Skip(cursor, 100);
    EXPECT_EQ(at, skip <= 2u) << seed;
    if (at) {
      EXPECT_EQ(cursor.RecNo(), 1 + skip);
    } else {
      EXPECT_TRUE(cursor.Eof());
      ++ended;
    }
  }
  EXPECT_GT(ended, 0);
}

Scenario Single(const char* name, std::vector<Rec> recs, std::function<void(AnalysisOptions&)> set) {
  Scenario s;
  s.name = name;
  s.records = std::move(recs);
  s.setOptions = std::move(set);
  return s;
}

// With sampling, the cross values of the record reached are checked: every
// counted case has a valid group, and every record reached is either
// counted or excluded.
TEST(WordCount, SamplingChecksTheRecordReached) {
  std::vector<Rec> recs = ManyRecords(60);
  for (size_t i = 1; i < recs.size(); i += 2) recs[i].group = "";  // even record numbers lack a group
  const Outcome o = RunScenario(Single("sample_missing", recs, [](AnalysisOptions& opt) {
                                  opt.SampleOnly = true;
                                  opt.SkipSize = 2;
                                }),
                                false);
  EXPECT_EQ(o.seed, 20240607u);
  // Replaying the sample: skip first, then read.
  CaseSampler s(o.seed);
  int64_t reached = 0, valid = 0;
  std::string expectCases;
  for (int64_t rec = 1 + s.NextSkip(2); rec <= 60; rec += 1 + s.NextSkip(2)) {
    ++reached;
    if (rec % 2 == 1) {
      ++valid;
      expectCases += std::to_string(rec) + "\t3\n";
    }
  }
  EXPECT_EQ(o.validCases, valid);
  EXPECT_EQ(o.excludedCases, reached - valid);
  EXPECT_NE(o.dump.find("[cases]\n" + expectCases), std::string::npos) << o.dump;
}

// Options the count turns off when their files fail, and the check of every
// text variable before the run.
TEST(WordCount, MissingFilesUntickTheirOptions) {
  const Outcome o = RunScenario(Single("missing_files", BasicRecords(), [](AnalysisOptions& opt) {
                                  opt.ChangeL += ".missing";
                                  opt.ExclusionL += ".missing";
                                  opt.StemmingActive = true;
                                  opt.StemmingList = "nosuchlanguage";
                                }),
                                false);
  EXPECT_TRUE(o.result.Ran);
  EXPECT_TRUE(o.result.UncheckSubstitutionActive);
  EXPECT_TRUE(o.result.UncheckExclusionActive);
  EXPECT_TRUE(o.result.UncheckStemmingActive);
  EXPECT_TRUE(o.result.ResetStatType);
  EXPECT_EQ(o.validCases, 4);
  // Without exclusion and categories, THE is a counted word.
  EXPECT_NE(o.dump.find("\nTHE\t5\t"), std::string::npos) << o.dump;
}

// A data file "D.DBF" of one record whose memo TEXT is "cat dog".
fs::path CatDogTable(const test::TestFolders& f) {
  const fs::path dbf = f.root() / "D.DBF";
  auto t = DbfTable::Create(dbf, {{"TEXT", 'M', 10, 0}});
  t->Append();
  t->SetMemo(0, "cat dog");
  t->Post();
  t->Close();
  return dbf;
}

TEST(WordCount, EveryVariableIsCheckedBeforeTheRun) {
  test::TestFolders f;
  const fs::path dbf = CatDogTable(f);
  auto table = DbfTable::Open(dbf);
  RecordCursor cursor(*table);
  test::ScriptedUiServices ui;
  RunState state(ui);
  VariableInfoList variables;
  AnalysisOptions options;
  options.SubstitutionActive = false;
  options.ExclusionActive = false;
  WordCountInput input;
  input.Table = table.get();
  input.Cursor = &cursor;
  input.TextVariables = {"TEXT", "NOTHERE"};
  input.CrossVariables = {"NOCROSS"};
  input.Variables = &variables;
  input.Folders = f.folders;
  const WordCountResult r = CountWords(state, options, input);
  EXPECT_EQ(r.Error, "Variable not found: NOTHERE, NOCROSS");
  EXPECT_TRUE(ui.Saw("error: Variable not found: NOTHERE, NOCROSS"));
  EXPECT_EQ(state.ValidCaseCount, 0);
  EXPECT_EQ(state.WordFreqList.Count(), 0);
  EXPECT_FALSE(ui.stopButtonVisible);  // the end of the run still ran
}

// A preprocessing routine that cannot be loaded ends the count before
// anything is reset.
TEST(WordCount, FailedPreprocessingResetsNothing) {
  test::TestFolders f;
  const fs::path dbf = f.root() / "D.DBF";
  DbfTable::Create(dbf, {{"TEXT", 'M', 10, 0}})->Close();
  auto table = DbfTable::Open(dbf);
  RecordCursor cursor(*table);
  test::ScriptedUiServices ui;
  RunState state(ui);
  state.ValidCaseCount = 12;
  state.WordFreqList.AddCount("KEPT", 1, 1);
  AnalysisOptions options;
  options.PreprocessingActive = true;
  options.PreprocessingList = "nosuchroutine";
  WordCountInput input;
  input.Table = table.get();
  input.Cursor = &cursor;
  input.TextVariables = {"TEXT"};
  input.Folders = f.folders;
  const WordCountResult r = CountWords(state, options, input);
  EXPECT_FALSE(r.Ran);
  EXPECT_TRUE(r.UncheckPreprocessing);
  EXPECT_EQ(state.ValidCaseCount, 12);
  EXPECT_EQ(state.WordFreqList.Count(), 1);
}

// Points the TEXT memo of record `recNo` past the end of the memo file.
void DamageMemoPointer(const fs::path& dbf, uint32_t recNo) {
  std::string bytes = ReadFileBytes(dbf);
  const auto le16 = [&](size_t at) {
    return static_cast<size_t>(static_cast<uint8_t>(bytes[at])) |
           static_cast<size_t>(static_cast<uint8_t>(bytes[at + 1])) << 8;
  };
  const size_t at = le16(8) + (recNo - 1) * le16(10) + 1;  // TEXT is the first field
  bytes.replace(at, 10, "    999999");
  WriteFileBytesAtomic(dbf, bytes);
}

// A record whose memo cannot be read is left out like a case without a
// weight; the count goes on, and one message lists the records (the first
// 20, then how many more).
TEST(WordCount, DamagedMemoPointerExcludesTheRecordOnly) {
  struct Case {
    int records;
    std::vector<uint32_t> damaged;
    const char* tail;  // how the message ends
  };
  std::vector<uint32_t> many;
  for (uint32_t r = 2; r <= 24; ++r) many.push_back(r);
  for (const Case& c : {Case{5, {2}, "outside the file"}, Case{25, many, "... and 3 more"}}) {
    std::vector<Rec> recs;
    for (int i = 1; i <= c.records; ++i) recs.push_back({"cat word" + std::to_string(i), "", "1", "NORTH", "1"});
    Scenario s = Single("damaged_memo", recs, [](AnalysisOptions& o) { o.ExclusionActive = false; });
    s.damage = [&](const fs::path& dbf) {
      for (uint32_t r : c.damaged) DamageMemoPointer(dbf, r);
    };
    const Outcome o = RunScenario(s, true);
    const int64_t bad = static_cast<int64_t>(c.damaged.size());
    EXPECT_EQ(o.validCases, c.records - bad);
    EXPECT_EQ(o.excludedCases, bad);
    EXPECT_TRUE(o.result.Error.empty()) << o.result.Error;
    // The case table holds the readable records, each with its two words.
    std::string cases = "[cases]\n1\t2\n";
    for (int r = 2; r <= c.records; ++r)
      if (std::find(c.damaged.begin(), c.damaged.end(), r) == c.damaged.end()) cases += std::to_string(r) + "\t2\n";
    EXPECT_NE(o.dump.find(cases), std::string::npos) << o.dump;
    std::vector<std::string> warnings;
    for (const std::string& m : o.shown)
      if (m.rfind("warning: ", 0) == 0) warnings.push_back(m);
    ASSERT_EQ(warnings.size(), 1u);
    const std::string& w = warnings[0];
    EXPECT_NE(w.find("\nRecord 2: "), std::string::npos) << w;
    if (c.records > 20) {
      EXPECT_NE(w.find("\nRecord 21: "), std::string::npos) << w;
    }
    EXPECT_EQ(w.find("\nRecord 22: "), std::string::npos) << w;
    EXPECT_EQ(w.substr(w.size() - std::string(c.tail).size()), c.tail) << w;
  }
}

// A word table that cannot be written ends the count with an error; the
// end time is set all the same, so the processing time is not negative.
TEST(WordCount, FailedWordTableWriteStillSetsTheEndTime) {
  test::TestFolders f;
  const fs::path dbf = CatDogTable(f);
  // Every write to the word table fails: the disk is full.
  fs::create_symlink("/dev/full", f.folders.tempFolder / std::string(WordTable::kFileName));
  auto table = DbfTable::Open(dbf);
  RecordCursor cursor(*table);
  SteppingUi ui;
  RunState state(ui);
  VariableInfoList variables;
  AnalysisOptions options;
  options.SubstitutionActive = false;
  options.ExclusionActive = false;
  options.WorkOnDisk = true;
  WordCountInput input;
  input.Table = table.get();
  input.Cursor = &cursor;
  input.TextVariables = {"TEXT"};
  input.Variables = &variables;
  input.Folders = f.folders;
  EXPECT_THROW(CountWords(state, options, input), FileError);
  EXPECT_GT(state.CountEndTime, state.CountStartTime);
  FillWordGrid(state);
  EXPECT_GE(state.ProcessingSeconds, 0);
}

// A keyword whose first byte sorts before "!" still follows its case row.
TEST(WordCount, CaseRowStaysFirst) {
  Scenario s = Single("low_bytes", {{"\x01zebra cat", "", "1", "NORTH", "1"}}, [](AnalysisOptions& o) {
    o.SubstitutionActive = false;
    o.ExclusionActive = false;
    o.ValidChar2 = "_'-\x01";
  });
  const Outcome o = RunScenario(s, false);
  const size_t rows = o.dump.find("[rows]\n");
  ASSERT_NE(rows, std::string::npos);
  EXPECT_EQ(o.dump.compare(rows + 7, 7, "!!!!!!\t"), 0) << o.dump;
  EXPECT_NE(o.dump.find("\x01ZEBRA\t1\t1\tNORTH\t1|1"), std::string::npos) << o.dump;
  EXPECT_EQ(o.dump, RunScenario(s, true).dump);
}

}  // namespace word_count_test
}  // namespace lexi

namespace lexi {
namespace word_count_test {

// The same scenario with the lemma monitor off.
Scenario WithoutMonitor(const Scenario& sc) {
  Scenario plain = sc;
  plain.setOptions = [set = sc.setOptions](AnalysisOptions& o) {
    set(o);
    o.isMonitorCB = false;
  };
  return plain;
}

Scenario LemmatizedWeightedScenario();

// With lemmas and no monitor, words are read in batches with their raw
// forms: the counts are those of the monitored run (words whose lemma is
// empty included).
TEST(WordCount, LemmasCountAlikeWithAndWithoutMonitor) {
  std::vector<Scenario> all = Scenarios();
  all.push_back(LemmatizedWeightedScenario());
  for (const Scenario& sc : all) {
    if (!sc.withLemmas) continue;
    const Scenario plain = WithoutMonitor(sc);
    const std::string monitored = RunScenario(sc, false).dump;
    const std::string batched = RunScenario(plain, false).dump;
    const size_t cut = monitored.find("[lemm.tmp]");
    ASSERT_NE(cut, std::string::npos);
    EXPECT_EQ(batched, monitored.substr(0, cut + 11));  // no file without the monitor
  }
}

}  // namespace word_count_test
}  // namespace lexi

namespace lexi {
namespace word_count_test {

// The lines of a section of a count's dump.
std::vector<std::string> DumpSection(const std::string& dump, const std::string& name) {
  std::vector<std::string> lines;
  std::istringstream in(dump);
  std::string line;
  bool inside = false;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] == '[') {
      inside = line == "[" + name + "]";
      continue;
    }
    if (inside) lines.push_back(line);
  }
  return lines;
}

// "Leave categories equal to zero": every keyword never counted stands
// once in the word list, with weight 0, 0 cases and case -1, whether the
// list held it already (a word whose weights add up to 0) or not (a
// category never met); the list stays in order.
TEST(WordCount, LeftZeroKeywordsStandOnceInTheWordList) {
  Scenario sc{"zero", BasicRecords(), [](AnalysisOptions& o) {
                o.ForceInclude = true;
                o.MinStat = 0;
                o.LeaveZero = true;
                o.WeightVariable = "WEIGHT";
              }};
  // Weights that cancel: counted, with weight 0 in all.
  sc.records.push_back({"zebra", "", "1", "NORTH", "2"});
  sc.records.push_back({"zebra", "", "1", "NORTH", "-2"});
  const Outcome out = RunScenario(sc, false);
  const std::vector<std::string> zero = DumpSection(out.dump, "ZeroKeywords");
  const std::vector<std::string> words = DumpSection(out.dump, "WordFreqList");
  ASSERT_NE(std::find(zero.begin(), zero.end(), "ZEBRA"), zero.end()) << out.dump;
  ASSERT_GE(zero.size(), 2u);
  std::vector<std::string> texts;
  for (const std::string& w : words) texts.push_back(w.substr(0, w.find('\t')));
  EXPECT_TRUE(std::adjacent_find(texts.begin(), texts.end(), std::greater_equal<>()) == texts.end());
  for (const std::string& k : zero) {
    EXPECT_EQ(std::count(texts.begin(), texts.end(), k), 1) << k;
    const auto at = std::find(texts.begin(), texts.end(), k) - texts.begin();
    if (at < static_cast<std::ptrdiff_t>(words.size()))
      EXPECT_EQ(words[static_cast<size_t>(at)].rfind(k + "\t0\t0\t-1\t", 0), 0u) << words[static_cast<size_t>(at)];
  }
}

TEST(WordCount, SortCaptionsFollowTheShowBox) {
  std::vector<std::string> items = {"Word", "Frequency", "Case occurrence", "Dictionary Order", "Word ending", "Norm"};
  UpdateWordSortCaptions(items, ShowMode::Included);
  EXPECT_EQ(items, (std::vector<std::string>{"Keyword", "Frequency", "Case occurrence", "Dictionary Order",
                                             "Keyword ending", "Norm"}));
  UpdateWordSortCaptions(items, ShowMode::Leftover);
  EXPECT_EQ(items[0], "Word");
  EXPECT_EQ(items[4], "Word ending");
}

}  // namespace word_count_test
}  // namespace lexi

namespace lexi {
namespace word_count_test {

// A few hundred cases whose weights do not add exactly: case weights 0.1,
// 0.33 and 2.7, entry weights 0.1, 1/3 and 2.7; some records without a
// cross value; phrases, wildcards, the rule and overlaps.
const std::vector<std::string> kWeightedWords = {"cat", "dog",   "ice",   "age",  "kitten", "frost",
                                                 "snow", "the",  "of",    "the",  "day",    "lion",
                                                 "tiger", "one", "third", "lots", "sun",    "frosty",
                                                 "hot",  "a",    "end",   "near", "weather"};

Scenario WeightedScenario(const std::vector<std::string>& kWords = kWeightedWords) {
  std::vector<Rec> recs;
  uint64_t x = 88172645463325252ULL;
  for (int i = 0; i < 300; ++i) {
    Rec r;
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    const int n = 3 + static_cast<int>(x % 14);
    for (int k = 0; k < n; ++k) {
      x ^= x << 13;
      x ^= x >> 7;
      x ^= x << 17;
      r.text1 += kWords[x % kWords.size()] + (x % 9 == 0 ? ". " : " ");
    }
    r.text2 = i % 5 == 0 ? "lots of words" + std::to_string(i % 7) : "";
    r.group = i % 29 == 0 ? "" : std::to_string(i % 4 + 1);
    r.weight = i % 3 == 0 ? "0.10" : i % 3 == 1 ? "0.33" : "2.70";
    recs.push_back(r);
  }
  Scenario sc{"weighted_few_hundred", recs, [](AnalysisOptions& o) {
                o.WeightVariable = "WEIGHT";
                o.Overlap = true;
                o.OccIndicator = 2;
              }};
  sc.textVariables = 2;
  sc.dictionary = std::string(kDictionary) + "NUMBERS\n\tONE (0.1)\n\tTHIRD (0.3333333333333333)\n\tLOTS (2.7)\n" +
                  "WINTER\n\tSEASON\n\t\tSNOW (0.1)\n";
  return sc;
}

// Every result of the count is the same for one worker and for several,
// for each size of the blocks (the sums are added per block, so one worker
// counts in blocks of the same size): each golden scenario and the weighted
// cases, in memory and on disk.
TEST(WordCountThreads, SameResultsForEveryNumberOfWorkers) {
  std::vector<Scenario> all = Scenarios();
  all.push_back(WeightedScenario());
  // Lemmas without the monitor: every worker lemmatizes with its own cache.
  for (const Scenario& sc : Scenarios())
    if (sc.withLemmas) all.push_back(WithoutMonitor(sc));
  const CountThreading kSplits[] = {{2, 1, nullptr, nullptr}, {3, 2, nullptr, nullptr}, {8, 3, nullptr, nullptr}};
  for (const Scenario& sc : all) {
    for (const bool disk : {false, true}) {
      // Its texts hold "kitten", "frost", "frosty" (patterns KITTEN*,
      // FROST*) and the phrase "ice age": those, and no word read near them.
      const bool weighted = std::string(sc.name) == "weighted_few_hundred";
      for (const CountThreading& split : kSplits) {
        const Outcome one = RunScenario(sc, disk, false, CountThreading{1, split.BlockSize, nullptr, nullptr});
        if (weighted) {
          EXPECT_EQ(one.matched, (std::vector<std::string>{"FROST", "FROSTY", "ICE_AGE", "KITTEN"}));
        }
        // The matched forms in runs of one to three, merged once the loop
        // ends, repeats across the runs included.
        CountThreading inRuns = split;
        inRuns.MatchedFormRun = split.BlockSize;
        const Outcome many = RunScenario(sc, disk, false, inRuns);
        EXPECT_EQ(one.dump, many.dump) << sc.name << (disk ? " on disk" : " in memory") << ", " << split.Threads
                                       << " workers, blocks of " << split.BlockSize;
        EXPECT_EQ(one.matched, many.matched) << sc.name << ", " << split.Threads << " workers";
        // (The lemma monitor keeps the golden lemma counts on one.)
        if (weighted) {
          EXPECT_EQ(many.result.Workers, split.Threads);
        }
      }
    }
  }
}

// The weighted cases with lemmas: inflected forms of the dictionary's
// words, of a phrase's first and later words, exceptions of the language
// and words it leaves alone. Each worker lemmatizes through the language
// loaded once, with its own look-up state and its tokens kept by their raw
// word; the lists match those of one worker reading word by word with the
// monitor (which keeps a per-word lemma table instead), block size for
// block size.
// "oxen" has an empty lemma: it is no token, and a phrase's words pass
// over it ("ox oxen stop" is OX_* then STOP).
Scenario LemmatizedWeightedScenario() {
  Scenario sc = WeightedScenario({"cats", "dogs", "ice", "age", "kittens", "frosts", "snow", "the", "of", "the",
                                  "lion", "tigers", "one", "third", "lots", "sun", "hopping", "mice", "children",
                                  "cities", "boxes", "bus stopped", "cats boxes", "bus", "stop", "news", "oxen",
                                  "bus oxen stop", "ox oxen stop"});
  sc.dictionary += "TRAVEL\n\tBUS_STOP (1)\n\tCAT_BOX (0.5)\n\tOX_* (2)\n";
  sc.withLemmas = true;
  sc.setOptions = [set = sc.setOptions](AnalysisOptions& o) {
    set(o);
    o.StemmingActive = true;
    o.StemmingList = "mini";
    o.isMonitorCB = true;
  };
  return sc;
}

TEST(WordCountThreads, LemmatizedCountIsTheSameOnEveryNumberOfWorkers) {
  const Scenario sc = LemmatizedWeightedScenario();
  const Scenario plain = WithoutMonitor(sc);
  const CountThreading kSplits[] = {{1, 2, nullptr, nullptr}, {2, 1, nullptr, nullptr},
                                    {3, 2, nullptr, nullptr}, {8, 3, nullptr, nullptr}};
  for (const CountThreading& split : kSplits) {
    const Outcome monitored = RunScenario(sc, false, false, CountThreading{1, split.BlockSize, nullptr, nullptr});
    const size_t cut = monitored.dump.find("[lemm.tmp]");
    ASSERT_NE(cut, std::string::npos);
    const std::string reference = monitored.dump.substr(0, cut + 11);
    // The lemmas reached the lists, and phrases were found through the
    // lemmas of their first and of their later words.
    for (const char* lemma : {"\nBOX\t", "\nCITY\t", "\nMOUSE\t", "\nHOP\t", "\nCHILD\t", "\nBUS_STOP\t", "\nCAT_BOX\t"})
      EXPECT_NE(reference.find(lemma), std::string::npos) << lemma;
    for (const char* raw : {"\nBOXES\t", "\nCITIES\t", "\nMICE\t"}) EXPECT_EQ(reference.find(raw), std::string::npos) << raw;
    for (const char* form : {"BUS_STOPPED", "CATS_BOXES"})
      EXPECT_NE(std::find(monitored.matched.begin(), monitored.matched.end(), form), monitored.matched.end()) << form;
    for (const bool disk : {false, true}) {
      const Outcome many = RunScenario(plain, disk, false, split);
      EXPECT_EQ(many.dump, reference) << (disk ? "on disk" : "in memory") << ", " << split.Threads
                                      << " workers, blocks of " << split.BlockSize;
      EXPECT_EQ(many.matched, monitored.matched) << split.Threads << " workers";
      EXPECT_EQ(many.result.Workers, split.Threads);
    }
  }
}

// A word's slots in a list of the dump ("[WordFreqList]"): frequency,
// cases, last case, ...; empty if the word is not there.
std::vector<std::string> SlotsOf(const std::string& dump, const std::string& list, const std::string& word) {
  const size_t from = dump.find("[" + list + "]\n");
  if (from == std::string::npos) return {};
  const size_t end = dump.find("\n[", from + 1);
  const size_t at = dump.find("\n" + word + "\t", from);
  if (at == std::string::npos || at > end) return {};
  const size_t lineEnd = dump.find('\n', at + 1);
  std::vector<std::string> slots;
  size_t p = at + 1 + word.size();
  while (p < lineEnd && dump[p] == '\t') {
    const size_t next = std::min(dump.find('\t', p + 1), lineEnd);
    slots.push_back(dump.substr(p + 1, next - p - 1));
    p = next;
  }
  return slots;
}

// The block sums add up to what the records hold, whatever the size of the
// blocks and the number of workers: for words of no category, the cases
// that hold them and the last of those exactly, the weighted frequency
// closely (its last digits follow the blocks), worked out from the records.
TEST(WordCountThreads, BlockSumsMatchTheRecords) {
  const Scenario sc = WeightedScenario();
  const CountThreading kSplits[] = {
      {1, 1, nullptr, nullptr}, {1, 300, nullptr, nullptr}, {4, 1, nullptr, nullptr}, {3, 7, nullptr, nullptr}};
  for (const char* word : {"day", "end"}) {
    int64_t cases = 0;
    int64_t lastCase = 0;
    double frequency = 0;
    for (size_t i = 0; i < sc.records.size(); ++i) {
      const Rec& r = sc.records[i];
      if (r.group.empty()) continue;  // no cross value: not counted
      const double weight = std::stod(r.weight);
      int inCase = 0;
      std::string token;
      for (const char ch : r.text1 + " ") {
        if (ch != ' ' && ch != '.') {
          token += ch;
          continue;
        }
        if (token == word) ++inCase;
        token.clear();
      }
      if (inCase == 0) continue;
      ++cases;
      lastCase = static_cast<int64_t>(i + 1);
      frequency += inCase * weight;
    }
    ASSERT_GT(cases, 3) << word;
    std::string upper(word);
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    for (const bool disk : {false, true}) {
      for (const CountThreading& split : kSplits) {
        const Outcome o = RunScenario(sc, disk, false, split);
        const std::vector<std::string> slots = SlotsOf(o.dump, "WordFreqList", upper);
        ASSERT_GE(slots.size(), 3u) << upper << "\n" << o.dump;
        EXPECT_NEAR(std::stod(slots[0]), frequency, 1e-9) << upper << ", " << split.Threads << " workers";
        EXPECT_EQ(slots[1], std::to_string(cases)) << upper << ", " << split.Threads << " workers, blocks of "
                                                   << split.BlockSize;
        EXPECT_EQ(slots[2], std::to_string(lastCase)) << upper << ", " << split.Threads << " workers, blocks of "
                                                      << split.BlockSize;
      }
    }
  }
}

// The weighted cases with a word matched by a pattern (FROST*) in the
// given record only: a count that ends before that record must not keep
// it, though workers may have counted the record ahead.
Scenario WithLateMatch(size_t recordNumber) {
  Scenario sc = WeightedScenario();
  sc.records[recordNumber - 1].text1 += " frostbite";
  return sc;
}

// A slow case in front holds no other worker up: while the first case is
// being counted, the driving thread reads on and the other worker counts
// cases well past the first blocks; the results are those of one worker.
TEST(WordCountThreads, OtherWorkersGoOnWhileTheFirstCaseIsCounted) {
  const Scenario sc{"read_ahead", ManyRecords(24), nullptr};
  constexpr uint32_t kFurther = 7;  // beyond two blocks of one case per worker
  std::mutex mutex;
  std::condition_variable counted;
  uint32_t furthest = 0;
  bool reached = false;
  CountThreading two{2, 1, nullptr, nullptr};
  two.BeforeCount = [&](uint32_t recNo) {
    std::unique_lock<std::mutex> lock(mutex);
    if (recNo == 1) {
      // Only a safety net against a hang: the other worker gets there at once.
      reached = counted.wait_for(lock, std::chrono::seconds(30), [&] { return furthest >= kFurther; });
      return;
    }
    furthest = std::max(furthest, recNo);
    counted.notify_all();
  };
  const Outcome o = RunScenario(sc, false, false, two);
  EXPECT_TRUE(reached) << "furthest case counted while the first was held: " << furthest;
  EXPECT_EQ(o.dump, RunScenario(sc, false, false, CountThreading{1, 1, nullptr, nullptr}).dump);
}

// A merge thread held on the first case neither stops the reading nor
// takes more than its share: on two workers with blocks of one case, the
// merge thread is given two blocks, and the workers go on counting the
// eight read ahead after them; the results are those of one worker.
TEST(WordCountThreads, ReadingGoesOnWhileTheMergeThreadIsBehind) {
  const Scenario sc{"merge_behind", ManyRecords(24), nullptr};
  constexpr uint32_t kGiven = 2, kFurther = kGiven + 8;
  std::mutex mutex;
  std::condition_variable counted;
  uint32_t furthest = 0, decided = 0, decidedWhileHeld = 0;
  bool reached = false;
  CountThreading two{2, 1, nullptr, nullptr};
  two.BeforeCount = [&](uint32_t recNo) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      furthest = std::max(furthest, recNo);
    }
    counted.notify_all();
  };
  two.AfterCase = [&](uint32_t recNo) {
    std::lock_guard<std::mutex> lock(mutex);
    decided = std::max(decided, recNo);
  };
  two.BeforeStore = [&](uint32_t recNo) {
    if (recNo != 1) return;
    std::unique_lock<std::mutex> lock(mutex);
    // Only a safety net against a hang: the workers get there at once.
    reached = counted.wait_for(lock, std::chrono::seconds(30), [&] { return furthest >= kFurther; });
    decidedWhileHeld = decided;
  };
  const Outcome o = RunScenario(sc, false, false, two);
  EXPECT_TRUE(reached) << "furthest case counted while the merge was held: " << furthest;
  EXPECT_LE(decidedWhileHeld, kGiven);
  EXPECT_EQ(o.dump, RunScenario(sc, false, false, CountThreading{1, 1, nullptr, nullptr}).dump);
}

// The blocks read ahead hold a bounded number of bytes of text: a huge
// text among small ones fills a small budget by itself. The texts held
// pass a budget below the whole corpus by the block read last at most, a
// budget of two small blocks holds at most two, the spare blocks never
// keep the huge text's room for their next read, and every result is that
// of one worker.
TEST(WordCountThreads, WindowBoundedByTextBytesTakesAHugeTextAlone) {
  std::vector<Rec> recs = ManyRecords(120);
  std::string huge;
  while (huge.size() < 200000) huge += "tiger snow frost cat kitten ";
  recs[41].text1 = huge;
  const Scenario sc{"huge_text", recs, nullptr};
  constexpr int kBlock = 2;
  size_t smallest = SIZE_MAX, largest = 0, corpus = 0;
  for (size_t b = 0; b < recs.size(); b += kBlock) {
    size_t bytes = 0;
    for (size_t i = b; i < b + kBlock; ++i) bytes += recs[i].text1.size() + recs[i].text2.size();
    smallest = std::min(smallest, bytes);
    largest = std::max(largest, bytes);
    corpus += bytes;
  }
  const Outcome one = RunScenario(sc, false, false, CountThreading{1, kBlock, nullptr, nullptr});
  for (const size_t budget : {2 * smallest, size_t{4096}, size_t{1} << 20}) {
    CountProfile profile;
    CountThreading three{3, kBlock, nullptr, nullptr};
    three.Profile = &profile;
    three.WindowTextBytes = budget;
    const Outcome o = RunScenario(sc, false, false, three);
    EXPECT_EQ(o.dump, one.dump) << "budget " << budget;
    EXPECT_EQ(o.matched, one.matched) << "budget " << budget;
    if (budget < corpus) {
      EXPECT_LT(profile.heldTextPeak, budget + largest) << "budget " << budget;
    }
    EXPECT_LT(profile.spareRoomPeak, huge.size()) << "budget " << budget;
    if (budget == 2 * smallest) {
      EXPECT_LE(profile.heldBlocksPeak, 2u);
    }
  }
}

// A case of many distinct words leaves long lists in its block (its
// items, rows and new items): once the block is merged they give their
// room back rather than keep it for the block's next read, and every
// result is that of one worker.
TEST(WordCountThreads, SpareBlocksGiveBackTheRoomOfLongLists) {
  constexpr int kWords = 20000;
  std::vector<Rec> recs = ManyRecords(60);
  std::string many;
  for (int i = 0; i < kWords; ++i) {
    std::string w = "q";
    for (int n = i, k = 0; k < 4; ++k, n /= 26) w += static_cast<char>('a' + n % 26);
    many += w + ' ';
  }
  recs[21].text1 = many;
  const Scenario sc{"many_words", recs, nullptr};
  const Outcome one = RunScenario(sc, false, false, CountThreading{1, 2, nullptr, nullptr});
  CountProfile profile;
  CountThreading three{3, 2, nullptr, nullptr};
  three.Profile = &profile;
  const Outcome o = RunScenario(sc, false, false, three);
  EXPECT_EQ(o.dump, one.dump);
  EXPECT_EQ(o.matched, one.matched);
  // The case's new items alone fill a list of kWords strings.
  EXPECT_LT(profile.spareRoomPeak, kWords * sizeof(std::string));
}

// Cases of some hundred distinct words, spread over a run long enough
// for each block to be used many times: the workers trim the lists such
// cases leave in a block before its next count, and every result is that
// of one worker.
TEST(WordCountThreads, WorkersTrimTheListsOfReusedBlocks) {
  std::vector<Rec> recs = ManyRecords(400);
  for (size_t r = 0; r < recs.size(); r += 7) {
    std::string text;
    for (int i = 0; i < 300; ++i) {
      std::string w = "z";
      for (int n = i + static_cast<int>(r), k = 0; k < 4; ++k, n /= 26) w += static_cast<char>('a' + n % 26);
      text += w + ' ';
    }
    recs[r].text1 = text;
  }
  const Scenario sc{"reused_blocks", recs, nullptr};
  const Outcome one = RunScenario(sc, false, false, CountThreading{1, 2, nullptr, nullptr});
  const Outcome three = RunScenario(sc, false, false, CountThreading{3, 2, nullptr, nullptr});
  EXPECT_EQ(three.dump, one.dump);
  EXPECT_EQ(three.matched, one.matched);
}

// Stop comes at a case boundary: four workers stopped at a case keep
// exactly what one worker stopped there keeps, every record up to it.
TEST(WordCountThreads, StopAtACaseKeepsTheSameCasesOnFourWorkers) {
  Scenario sc = WithLateMatch(140);
  sc.stopAfterRecord = 137;
  for (const bool disk : {false, true}) {
    // Blocks of two: Stop comes inside the block of records 137 and 138.
    const Outcome one = RunScenario(sc, disk, false, CountThreading{1, 2, nullptr, nullptr});
    const Outcome four = RunScenario(sc, disk, false, CountThreading{4, 2, nullptr, nullptr});
    EXPECT_TRUE(one.result.Stopped);
    EXPECT_TRUE(four.result.Stopped);
    EXPECT_EQ(one.validCases + one.excludedCases, 137);
    EXPECT_EQ(one.dump, four.dump);
    EXPECT_EQ(one.matched, (std::vector<std::string>{"FROST", "FROSTY", "ICE_AGE", "KITTEN"}));
    EXPECT_EQ(one.matched, four.matched);
  }
}

}  // namespace word_count_test
}  // namespace lexi

namespace lexi {
namespace word_count_test {

// A case whose counting fails (on the thread that counts it), or after
// whose merge the test hook AfterCase throws (on the driving thread, as the
// merge of each case is decided), ends the count on four workers as on
// one: the cases before it are merged (with the hook, the case itself
// too), the message is shown once, the passes after the loop are skipped;
// in memory and on disk.
TEST(WordCountThreads, AFailedCaseEndsTheCountAsOnOneWorker) {
  const Scenario sc = WithLateMatch(104);
  const std::string message = "Not enough memory to count record 101";
  const std::function<void(uint32_t)> failAt101 = [message](uint32_t recNo) {
    if (recNo == 101) throw std::runtime_error(message);
  };
  struct Failure {
    const char* where;
    CountThreading threading;
    int64_t casesKept;  // counted or excluded
  };
  // Blocks of three: record 101 fails inside the block of records 100 to 102.
  const Failure kFailures[] = {{"count", {0, 3, nullptr, failAt101}, 100}, {"merge", {0, 3, failAt101, nullptr}, 101}};
  for (const Failure& fail : kFailures) {
    for (const bool disk : {false, true}) {
      CountThreading oneWorker = fail.threading;
      oneWorker.Threads = 1;
      CountThreading fourWorkers = fail.threading;
      fourWorkers.Threads = 4;
      const Outcome one = RunScenario(sc, disk, false, oneWorker);
      const Outcome four = RunScenario(sc, disk, false, fourWorkers);
      EXPECT_EQ(one.result.Error, message) << fail.where;
      EXPECT_EQ(four.result.Error, message) << fail.where;
      EXPECT_EQ(one.validCases + one.excludedCases, fail.casesKept) << fail.where;
      EXPECT_EQ(std::count(four.shown.begin(), four.shown.end(), "error: " + message), 1) << fail.where;
      EXPECT_EQ(one.shown, four.shown) << fail.where;
      EXPECT_EQ(one.dump, four.dump) << fail.where << (disk ? " on disk" : " in memory");
      EXPECT_EQ(one.matched, (std::vector<std::string>{"FROST", "FROSTY", "ICE_AGE", "KITTEN"})) << fail.where;
      EXPECT_EQ(one.matched, four.matched) << fail.where;
    }
  }
}

// The record number of the last case in the case table of a dump.
std::string LastStoredRecord(const std::string& dump) {
  const size_t from = dump.find("[cases]\n");
  if (from == std::string::npos) return {};
  std::istringstream lines(dump.substr(from + 8));
  std::string line, last;
  while (std::getline(lines, line) && !line.starts_with("[")) last = line;
  return last.substr(0, last.find('\t'));
}

// Holds the storing of record `hold`, the first of its block of three (on
// the merge thread), until the merge of record hold + kBehind was decided
// on the driving thread, so that the merge thread falls two blocks behind;
// then the storing of record `failing` (0: none) throws `message`. One
// worker, which decides a case's merge after storing it, is not held.
class HeldMerge {
 public:
  static constexpr uint32_t kBehind = 6;
  HeldMerge(int workers, uint32_t hold, uint32_t failing, std::string message)
      : workers_(workers), hold_(hold), failing_(failing), message_(std::move(message)) {}
  CountThreading Threading() {
    CountThreading t{workers_, 3, nullptr, nullptr};
    t.AfterCase = [this](uint32_t recNo) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_ = std::max(seen_, recNo);
      }
      seenMore_.notify_all();
    };
    t.BeforeStore = [this](uint32_t recNo) {
      if (recNo == hold_ && workers_ > 1) {
        std::unique_lock<std::mutex> lock(mutex_);
        // A safety net only: the driving thread gets there at once.
        reached_ = seenMore_.wait_for(lock, std::chrono::seconds(20), [&] { return seen_ >= hold_ + kBehind; });
      }
      if (recNo == failing_) throw std::runtime_error(message_);
    };
    return t;
  }
  bool Reached() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reached_;
  }

 private:
  const int workers_;
  const uint32_t hold_, failing_;
  const std::string message_;
  std::mutex mutex_;
  std::condition_variable seenMore_;
  uint32_t seen_ = 0;
  bool reached_ = false;
};

// The per-case records are stored on a thread of their own, behind the
// merge: a case the store fails to take ends the count on four workers as
// on one. The case keeps its totals but not its counts, the cases before it
// are stored, the message is shown once; whether the case starts, ends or
// lies inside its block (blocks of three: records 103 to 105), in memory
// and on disk.
//
// The merge thread is held at record 103 until the merges of the blocks
// after its block (up to record 111) were decided, so that the failure
// meets blocks queued behind it; the bar follows the merged cases all the
// same: it never goes back, nor past the failing case.
TEST(WordCountThreads, AFailedStoreEndsTheCountAsOnOneWorker) {
  const Scenario sc = WithLateMatch(104);
  const std::string message = "The word table could not be written";
  for (const uint32_t failing : {103u, 104u, 105u}) {
    for (const bool disk : {false, true}) {
      HeldMerge notHeld(1, 103, failing, message);
      const Outcome one = RunScenario(sc, disk, false, notHeld.Threading());
      HeldMerge held(4, 103, failing, message);
      const Outcome four = RunScenario(sc, disk, false, held.Threading());
      EXPECT_TRUE(held.Reached()) << failing;
      // The bar is cleared at the end.
      std::vector<double> during = four.progress;
      while (!during.empty() && during.back() == 0) during.pop_back();
      ASSERT_FALSE(during.empty()) << failing;
      EXPECT_TRUE(std::is_sorted(during.begin(), during.end())) << failing << ::testing::PrintToString(during);
      EXPECT_LE(*std::max_element(during.begin(), during.end()), failing * 100.0 / sc.records.size() + 1e-9)
          << failing;
      EXPECT_EQ(one.result.Error, message) << failing;
      EXPECT_EQ(four.result.Error, message) << failing;
      EXPECT_EQ(one.validCases + one.excludedCases, failing);
      EXPECT_EQ(LastStoredRecord(one.dump), std::to_string(failing - 1));
      EXPECT_EQ(std::count(four.shown.begin(), four.shown.end(), "error: " + message), 1) << failing;
      EXPECT_EQ(one.shown, four.shown) << failing;
      EXPECT_EQ(one.dump, four.dump) << failing << (disk ? " on disk" : " in memory");
      EXPECT_EQ(one.matched, four.matched) << failing;
    }
  }
}

// A record that cannot be read (an error other than a damaged text, on the
// driving thread, which reads ahead of the workers) ends the count on four
// workers as on one: every case read before it is merged, the message is
// shown once; whether it is the first record, starts or lies inside a
// block, with the merge thread held blocks behind the read.
TEST(WordCountThreads, AFailedReadEndsTheCountAsOnOneWorker) {
  const Scenario sc = WithLateMatch(104);
  const std::string message = "The temporary file could not be written";
  for (const uint32_t failing : {1u, 109u, 110u}) {
    const std::function<void(uint32_t)> failRead = [&](uint32_t recNo) {
      if (recNo == failing) throw std::runtime_error(message);
    };
    for (const bool disk : {false, true}) {
      HeldMerge notHeld(1, 100, 0, message);
      CountThreading oneWorker = notHeld.Threading();
      oneWorker.BeforeRead = failRead;
      const Outcome one = RunScenario(sc, disk, false, oneWorker);
      HeldMerge held(4, 100, 0, message);
      CountThreading fourWorkers = held.Threading();
      fourWorkers.BeforeRead = failRead;
      const Outcome four = RunScenario(sc, disk, false, fourWorkers);
      if (failing > 100 + HeldMerge::kBehind) {
        EXPECT_TRUE(held.Reached()) << failing;
      }
      EXPECT_EQ(one.result.Error, message) << failing;
      EXPECT_EQ(four.result.Error, message) << failing;
      EXPECT_EQ(one.validCases + one.excludedCases, failing - 1);
      EXPECT_EQ(std::count(four.shown.begin(), four.shown.end(), "error: " + message), 1) << failing;
      EXPECT_EQ(one.shown, four.shown) << failing;
      EXPECT_EQ(one.dump, four.dump) << failing << (disk ? " on disk" : " in memory");
      EXPECT_EQ(one.matched, four.matched) << failing;
    }
  }
}

}  // namespace word_count_test
}  // namespace lexi

namespace lexi {
namespace word_count_test {

// Rich-text documents are made plain by the worker that counts them: a
// count of documents gives every result of a count of their plain texts,
// with and without the coded-segment filter, on one worker and on several.
// Each first text has its second word coded "A:x"; the second texts carry
// no code.
TEST(WordCountThreads, RichTextCountsAsItsPlainTextOnEveryNumberOfWorkers) {
  struct Filter {
    const char* name;
    bool active, include;
  };
  const Scenario weighted = WeightedScenario();
  for (const Filter& filter : {Filter{"no filter", false, true}, Filter{"only code A", true, true},
                               Filter{"all but code A", true, false}}) {
    SCOPED_TRACE(filter.name);
    Scenario rich = weighted, plain = weighted;
    rich.textType = 'G';
    for (size_t i = 0; i < weighted.records.size(); ++i) {
      const std::string& t = weighted.records[i].text1;
      const size_t s1 = t.find(' '), s2 = t.find(' ', s1 + 1);
      ASSERT_NE(s2, std::string::npos);
      const std::string p0 = t.substr(0, s1 + 1), p1 = t.substr(s1 + 1, s2 - s1), p2 = t.substr(s2 + 1);
      rich.records[i].text1 =
          "{\\rtf1\\ansi " + p0 + "{\\*\\bkmkstart A:x}" + p1 + "{\\*\\bkmkend A:x}" + p2 + "\\par}";
      plain.records[i].text1 = !filter.active    ? p0 + p1 + p2 + "\r\n"
                               : filter.include ? "\r\n" + p1
                                                : p0 + p2 + "\r\n";
      const std::string& t2 = weighted.records[i].text2;
      if (t2.empty()) continue;
      rich.records[i].text2 = "{\\rtf1\\ansi " + t2 + "\\par}";
      plain.records[i].text2 = filter.active && filter.include ? "" : t2 + "\r\n";
    }
    // Damaged documents, read as well as they can be: unbalanced braces,
    // a \binN longer than the rest, groups nested deeper than the reader
    // goes; at the start, in the middle and at the end of the cases. Their
    // plain texts are what the reading thread would make of them.
    const std::string deepOpen(static_cast<size_t>(kRtfMaxDepth) + 20, '{');
    const std::string deepClose(deepOpen.size(), '}');
    const std::vector<std::pair<size_t, std::function<std::string(const std::string&)>>> damaged = {
        {0, [](const std::string& t) { return "{\\rtf1\\ansi {\\*\\bkmkstart A:x}" + t + " {\\b open"; }},
        {1, [](const std::string& t) { return "{\\rtf1 " + t + "}} {\\*\\bkmkend A:x}} tail words}"; }},
        {150, [](const std::string& t) { return "{\\rtf1\\ansi " + t + " \\bin99999 hidden words}"; }},
        {151,
         [&](const std::string& t) {
           return "{\\rtf1\\ansi {\\*\\bkmkstart A:x}" + deepOpen + t + deepClose + "{\\*\\bkmkend A:x} after}";
         }},
        {weighted.records.size() - 1,
         [&](const std::string& t) { return "{\\rtf1 " + deepOpen + t + " \\bin7 ab"; }},
    };
    const CodeFilterOptions codes{filter.active, filter.include, ",A,"};
    for (const auto& [i, make] : damaged) {
      rich.records[i].text1 = make(weighted.records[i].text1);
      plain.records[i].text1 = RichCaseText(rich.records[i].text1, codes);
    }
    for (Scenario* sc : {&rich, &plain})
      sc->setOptions = [set = weighted.setOptions, filter](AnalysisOptions& o) {
        set(o);
        o.CodeFilterActive = filter.active;
        o.CodeFilterInclude = filter.include;
        o.CodeFilterList = ",A,";
      };
    for (const CountThreading& split : {CountThreading{1, 2, nullptr, nullptr}, CountThreading{3, 2, nullptr, nullptr},
                                        CountThreading{8, 1, nullptr, nullptr}}) {
      // The plain texts on one worker, in blocks of the same size (the
      // sums are added per block).
      const Outcome expected = RunScenario(plain, false, false, CountThreading{1, split.BlockSize, nullptr, nullptr});
      ASSERT_GT(expected.validCases, 0);
      for (const bool disk : {false, true}) {
        const Outcome got = RunScenario(rich, disk, false, split);
        EXPECT_EQ(got.dump, expected.dump) << split.Threads << " workers" << (disk ? ", on disk" : "");
        EXPECT_EQ(got.shown, expected.shown) << split.Threads << " workers" << (disk ? ", on disk" : "");
        EXPECT_EQ(got.result.Workers, split.Threads);
      }
    }
  }
}

// Records whose memo pointer lies past the end of the memo file, in the
// first and last cases, at the ends of blocks and side by side: on every
// number of workers each is left out and listed in the one message, in case
// order, and the other cases count as on one worker; memo and rich-text
// fields alike.
TEST(WordCountThreads, DamagedTextsAreLeftOutAlikeOnEveryNumberOfWorkers) {
  // (Record 1 is left out for its missing group.)
  const std::vector<uint32_t> damaged = {2, 3, 31, 64, 65, 150, 299, 300};
  // The messages without the run's own temporary folder.
  const auto messages = [](const Outcome& o) {
    std::vector<std::string> shown;
    for (const std::string& m : o.shown) shown.push_back(std::regex_replace(m, std::regex("/[^ ]*/DATA\\."), "DATA."));
    return shown;
  };
  for (const char textType : {'M', 'G'}) {
    SCOPED_TRACE(textType);
    Scenario sc = WeightedScenario();
    sc.textType = textType;
    sc.damage = [&](const fs::path& dbf) {
      for (const uint32_t r : damaged) DamageMemoPointer(dbf, r);
    };
    for (const CountThreading& split : {CountThreading{3, 2, nullptr, nullptr}, CountThreading{8, 1, nullptr, nullptr}}) {
      const Outcome one = RunScenario(sc, false, false, CountThreading{1, split.BlockSize, nullptr, nullptr});
      const Outcome many = RunScenario(sc, false, false, split);
      EXPECT_EQ(many.dump, one.dump) << split.Threads << " workers";
      EXPECT_EQ(messages(many), messages(one)) << split.Threads << " workers";
      EXPECT_EQ(many.excludedCases - one.excludedCases, 0);
      // Every damaged record is named, in order, and none of them counted.
      std::string warning;
      for (const std::string& m : many.shown)
        if (m.rfind("warning: ", 0) == 0) warning = m;
      size_t at = 0;
      for (const uint32_t r : damaged) {
        const size_t found = warning.find("\nRecord " + std::to_string(r) + ": ", at);
        ASSERT_NE(found, std::string::npos) << r << " in " << warning;
        at = found + 1;
        EXPECT_EQ(many.dump.find("\n" + std::to_string(r) + "\t"), std::string::npos) << r;
      }
    }
  }
}

}  // namespace word_count_test
}  // namespace lexi

namespace lexi {
namespace word_count_test {

// A preprocessing routine that fails while the count reads (its exchange
// file cannot be written: a folder stands in its place) ends the count
// alike on 1, 2 and 8 workers: every case read before the failing one is
// counted, and the failure is shown once. Failing at the first case read
// (record 1 is left out for its missing group, so its text is not read),
// at the start and inside a block, and far behind the workers.
TEST(WordCountThreads, AFailingRoutineEndsTheCountAlikeOnEveryNumberOfWorkers) {
  Scenario sc = WeightedScenario();
  sc.records.resize(24);
  fs::path temp;
  sc.damage = [&temp](const fs::path& dbf) {
    const fs::path proof = dbf.parent_path() / "program" / "Proof";
    fs::create_directories(proof);
    std::ofstream(proof / "upper.exp", std::ios::binary)
        << "[ROUTINE]\r\nProgram=" << LEXI_UPPER_ROUTINE << "\r\nFolder/Function=$TEMP\r\nParameters=$IN $OUT\r\n";
    temp = dbf.parent_path() / "temp";
  };
  sc.setOptions = [set = sc.setOptions](AnalysisOptions& o) {
    if (set) set(o);
    o.PreprocessingActive = true;
    o.PreprocessingList = "upper";
  };
  // The messages without the run's own temporary folder.
  const auto messages = [](const Outcome& o) {
    std::vector<std::string> shown;
    for (const std::string& m : o.shown) shown.push_back(std::regex_replace(m, std::regex("/[^ ]*/temp/"), "temp/"));
    return shown;
  };
  for (const uint32_t failing : {2u, 9u, 10u, 23u}) {
    SCOPED_TRACE(failing);
    const std::function<void(uint32_t)> blockExchangeFile = [&](uint32_t recNo) {
      if (recNo == failing) fs::create_directories(temp / "LEXITUNE.IN" / "in-the-way");
    };
    std::optional<Outcome> one;
    for (const int threads : {1, 2, 8}) {
      CountThreading split{threads, 2, nullptr, nullptr};
      split.BeforeRead = blockExchangeFile;
      const Outcome got = RunScenario(sc, false, false, split);
      EXPECT_NE(got.result.Error.find("Cannot write file"), std::string::npos) << threads << " workers";
      EXPECT_EQ(got.validCases + got.excludedCases, failing - 1) << threads << " workers";
      if (!one) {
        one = got;
        continue;
      }
      EXPECT_EQ(got.dump, one->dump) << threads << " workers";
      EXPECT_EQ(messages(got), messages(*one)) << threads << " workers";
      EXPECT_EQ(got.matched, one->matched) << threads << " workers";
    }
  }
}

}  // namespace word_count_test
}  // namespace lexi
