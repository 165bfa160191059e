/*
 * Tests how analysis options move between INI-style files and AnalysisOptions: reading each key
 * with range limits and defaults, writing in the existing file format, and how RunSettings finds,
 * copies, loads and saves the global settings file and the options file beside a data file. The
 * Project fixture places a data file in a temporary tree so that options files can be written
 * beside it. A RunSettings is built from the folders and given the data file name, then
 * LoadOptions(true, …) reads the global file and LoadOptions(false, …) reads the project file.
 * Other tests cover list-index helpers, keyword colour sections and FileCopy result codes.
 */
#include "engine/OptionsFiles.h"

#include <gtest/gtest.h>

#include "engine/Tokenizer.h"
#include "platform/Cp1252.h"
#include "platform/TextFile.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace fs = std::filesystem;

namespace lexi {
namespace {

// A data file beside which the options files live.
struct Project {
  // Holds the temporary folder tree; its folders are what every RunSettings in these tests is
  // built from.
  test::TestFolders t;
  // Records each message shown, so tests can require one given info or error line, or none at all.
  test::ScriptedUiServices ui;
  // The data file is never created; only its folder and name matter, because options files take
  // its stem, as in "Study.OPT".
  fs::path data;
  Project() {
    data = t.root() / "data" / "Study.dbf";
    // The folder must exist before any options file can be written beside the data file.
    fs::create_directories(data.parent_path());
  }
  // Each call builds a fresh RunSettings, so a test can load from disk again the way a new run
  // would.
  RunSettings Start() {
    RunSettings s(t.folders);
    s.DataFileName = data;
    return s;
  }
  // Writes the global file to the settings folder under the name that RunSettings reports as
  // GlobalSettingsFile.
  void WriteGlobal(std::string_view bytes) { WriteFileBytesAtomic(t.folders.settingsFolder / "Lexitune.INI", bytes); }
  fs::path Beside(const std::string& name) const { return data.parent_path() / name; }
};

// Every key with a value other than its default, spelt as existing files
// spell them (typos included, "Vertical Lines" in the case it is read in).
constexpr std::string_view kEveryKey =
    "[Lexitune]\r\n"
    "Width=800\r\nHeight=600\r\nTop=10\r\nLeft=20\r\nMaximized=1\r\n"
    "Category List=C:\\dict\\main.CAT\r\nCategorize=0\r\nLevel=3\r\nLevelType=1\r\n"
    "Stemming=1\r\nPreprocessing=1\r\nStemming type=english\r\nMonitor substitution=1\r\n"
    "Preprocessing type=pdf\r\nExclusion List=C:\\dict\\stop.EXC\r\nExclusion=0\r\n"
    "InBraces=1\r\nInBracket=1\r\nIgnore Brackets=1\r\nFull path=1\r\nLast Category=0\r\nSelect=1\r\n"
    "Process Numeric=1\r\nNb Records to skip=7\r\nSample Only=1\r\nCase sensitive=1\r\nOverlap=1\r\n"
    "Unknown freq=9\r\nIrrecular cases=1\r\nPhrase frequency=4\r\nPhrase length=5\r\nRemove end stop=0\r\n"
    "Remove in dictionary=1\r\nPhrase sort=2\r\nPCT Decimals=2\r\nFreq Decimals=3\r\nKWIC Highlight=0\r\n"
    "Minimum frequency=11\r\nMinStatF=0\r\nAdd frequent words=1\r\nMinFreq2=12\r\nMinStat2=1\r\n"
    "Remove words=1\r\nExclude Category Names=0\r\nFGridlines=1\r\nCGridlines=1\r\nPGridlines=1\r\n"
    "MaxPct=44\r\nRemove frequent words=1\r\nKWIC Window=8\r\nKWIC Sentence=1\r\nKWIC memo=120\r\n"
    "Dendrogram=100\r\nDendrogram font=12\r\nDendrogram Coefficient=3\r\nMDS Tolerance=4\r\n"
    "MDS Iterations=250\r\nMDS Animation=1\r\nMDS Metric=0\r\nClustering order=1\r\nReduced clusters=1\r\n"
    "Probabilistic=0\r\nShow words=0\r\nSort words by=3\r\nTabulate=1\r\nDisplay=2\r\nSort by=4\r\n"
    "Keyword List=2\r\nKeyword Sort=7\r\nUser Keyword=MONEY\r\nCustom Colors=1\r\nOccurrence=5\r\n"
    "WindowNWord=9\r\nClusterWord=0\r\nCase Desc=REGION\r\nShow Record=1\r\nRecord window=333\r\n"
    "Disable Thesaurus=1\r\nProbability=2\r\nRelativeFreq=0\r\nAppend to file=1\r\nType of data=2\r\n"
    "Vertical Lines=1\r\nUse prefix=0\r\nKWIC all=1\r\nKWIC delimitor=4\r\nDisable crosstab=1\r\n"
    "Note=COMMENTS\r\nNoteVisible=0\r\nUse Disk=1\r\nVariable prefix=KW\r\nCharacters=-\r\n"
    "[Spelling]\r\nDictionaries=en_US\ten_GB\t\r\nConfirm Add=0\r\nIgnore Words with numbers=0\r\n"
    "Ignore Words in Uppercase=0\r\n"
    "[ZEP]\r\nSelectedCodes=1\r\nIncluded=1\r\nCode list=[X],[Y Z]\r\n"
    "[Options]\r\nFrom Tabulon=0\r\n";

// Gives the options that kEveryKey must produce. Several keys land in members with other names:
// "Full path" sets Collapse, "Last Category" sets CatOnly, "Tabulate" sets Lexitune,
// "Probability=2" clears OneTail and "Vertical Lines" sets Leaves.
AnalysisOptions EveryKeyExpected() {
  AnalysisOptions o;
  o.Width = 800, o.Height = 600, o.Top = 10, o.Left = 20, o.Maximized = true;
  o.ChangeL = "C:\\dict\\main.CAT", o.SubstitutionActive = false, o.IncludeLevel = 3, o.AsShown = 1;
  o.StemmingActive = true, o.PreprocessingActive = true, o.StemmingList = "english", o.isMonitorCB = true;
  o.PreprocessingList = "pdf", o.ExclusionL = "C:\\dict\\stop.EXC", o.ExclusionActive = false;
  o.InBraces = true, o.InBracket = true, o.IgnoreBracket = true, o.Collapse = true, o.CatOnly = false;
  o.CanSelect = true, o.ProcessNumeric = true, o.SkipSize = 7, o.SampleOnly = true, o.CaseSensitive = true;
  o.Overlap = true, o.MinFreq = 9, o.isIrregular = true, o.MinFreqPhrase = 4, o.MinWords = 5;
  o.RemoveEndWithStop = false, o.RemoveInCat = true, o.SortPhraseBy = 2, o.PctDecimals = 2;
  o.FreqDecimals = 3, o.ViewText = false;
  // The crossed names of existing files: "Minimum frequency" is the value of
  // "Remove items with:", "MinFreq2" that of "Add words with:", and
  // "MinStat2" the radio buttons of removal.
  o.MinStat2 = 11, o.MinStatF = false, o.ForceInclude = true, o.MinStat = 12, o.MinStatF2 = true;
  o.ForceExclude = true, o.ExcludeCName = false, o.FGrid = true, o.CGrid = true, o.PGrid = true;
  o.MaxPct = 44, o.ForceExclude2 = true, o.NbWords = 8, o.WithinSentence = true, o.KwicMemo = 120;
  o.WidthDendrogram = 100, o.FontSize = 12, o.Coefficient = 3, o.ToleranceValue = 4, o.MaxIterations = 250;
  o.Animation = true, o.Classic = false, o.ClusterOrder = 1, o.Reduce = true, o.isProbabilistic = false;
  o.Show = 1;  // never read
  o.SortWordList = 3, o.Lexitune = 1, o.DisplayStat = 2, o.SortTableList = 4, o.KWICList = 2, o.KWICSort = 7;
  o.KwicUserWord = "MONEY", o.CustomColors = true, o.OccIndicator = 5, o.WindowWord = 9, o.ClusterWord = false;
  o.VarList = "REGION", o.ShowRecord = true, o.RecordWindow = 333, o.NoThesaurus = true;
  o.OneTail = false, o.RelFreq = false, o.AppendTo = true, o.TypeOfData = 2, o.Leaves = 1, o.UsePrefix = false;
  o.KwicAll = true, o.ContextDelimitor = 4, o.CrossInfo = true, o.NoteFields = "COMMENTS", o.NoteVisible = false;
  o.WorkOnDisk = true, o.VarPrefix = "KW", o.ValidChar2 = "-";
  o.DictionaryList = {"en_US", "en_GB"}, o.ConfirmAdd = false, o.IgnoreNumbers = false;
  o.IgnoreUppercase = false;
  // "Included=1" gives CodeFilterInclude false, and the list "[X],[Y Z]" is stored without
  // brackets and framed by commas, as ",X,Y Z,".
  o.CodeFilterActive = true, o.CodeFilterInclude = false, o.CodeFilterList = ",X,Y Z,";
  // "From Tabulon=0" is what leaves LaunchedByHost false.
  o.LaunchedByHost = false;
  return o;
}

TEST(OptionKeys, EveryKeyOfExistingFilesReachesItsOption) {
  AnalysisOptions o;
  // Reading starts from a default-constructed AnalysisOptions, so every difference comes from the
  // file.
  ReadOptions(IniFile(kEveryKey), o);
  EXPECT_EQ(o, EveryKeyExpected());
  // Every key of the file was read: no option has the value an empty file gives.
  AnalysisOptions start;
  // An empty file gives the baseline: keys with fixed defaults are reset, and the others keep
  // their constructor values.
  ReadOptions(IniFile(""), start);
  int unchanged = 0;
  // OptionKeys() is the key table; each entry carries the key's name, a variant of member pointers
  // and a Read flag.
  for (const OptionKey& k : OptionKeys()) {
    // std::visit dispatches on the member pointer's type, so each option is compared with its own
    // type's operator==.
    bool same = std::visit([&](auto member) { return o.*member == start.*member; }, k.Member);
    // Only keys marked Read are counted. ADD_FAILURE does not stop the loop, so every unchanged
    // key is named in a single run.
    if (same && k.Read) ++unchanged, ADD_FAILURE() << "unchanged: " << k.Key;
  }
  EXPECT_EQ(unchanged, 0);
}

TEST(OptionKeys, FixedDefaultsHoldAndCurrentDefaultsKeepTheOption) {
  // The form's states differ from the keys' fixed defaults; an empty file
  // resets the fixed ones and keeps the others.
  AnalysisOptions o;
  // Each of these values differs from what an empty file would give, so the result shows which
  // keys reset and which keep their values.
  o.SkipSize = 9, o.ExclusionActive = false, o.ChangeL = "a.cat", o.SortWordList = 2, o.FontSize = 11;
  o.StemmingActive = true, o.CatOnly = false;
  ReadOptions(IniFile(""), o);
  EXPECT_EQ(o.MaxPct, 70);
  EXPECT_EQ(o.MinStat, 5);        // "MinFreq2"
  EXPECT_EQ(o.MinStat2, 1);       // "Minimum frequency" 0, held to the box's range
  EXPECT_EQ(o.FreqDecimals, 1);
  EXPECT_EQ(o.MinFreqPhrase, 2);  // the phrase finder's boxes start at 2
  EXPECT_EQ(o.MinWords, 2);
  EXPECT_EQ(o.MinFreq, 3);
  EXPECT_EQ(o.SortPhraseBy, 1);
  // The default set of extra word characters is underscore, hyphen and apostrophe.
  EXPECT_EQ(o.ValidChar2, "_-'");
  EXPECT_TRUE(o.IgnoreUppercase);
  EXPECT_TRUE(o.CatOnly);
  EXPECT_FALSE(o.StemmingActive);
  EXPECT_TRUE(o.OneTail);
  EXPECT_TRUE(o.CodeFilterInclude);
  // An empty code filter list is kept as the two framing commas alone.
  EXPECT_EQ(o.CodeFilterList, ",,");
  // SkipSize, ExclusionActive, ChangeL, SortWordList and FontSize have current defaults, so an
  // empty file leaves the values set above.
  EXPECT_EQ(o.SkipSize, 9);
  EXPECT_FALSE(o.ExclusionActive);
  EXPECT_EQ(o.ChangeL, "a.cat");
  EXPECT_EQ(o.SortWordList, 2);
  EXPECT_EQ(o.FontSize, 11);
}

TEST(OptionKeys, ValuesAreHeldToTheirControls) {
  struct Case {
    const char* line;
    // A pointer to an int member lets one table check different options.
    int AnalysisOptions::*member;
    int expected;
  };
  // Worked limits: "Nb Records to skip" is held to 1..100, MaxPct to at most 99, and the
  // dendrogram font to at least 4. An out-of-range list index such as Display=9 becomes 0.
  const Case cases[] = {
      {"Minimum frequency=0", &AnalysisOptions::MinStat2, 1},
      {"MinFreq2=20000", &AnalysisOptions::MinStat, 10000},
      {"Nb Records to skip=0", &AnalysisOptions::SkipSize, 1},
      {"Nb Records to skip=500", &AnalysisOptions::SkipSize, 100},
      {"MaxPct=100", &AnalysisOptions::MaxPct, 99},
      {"PCT Decimals=0", &AnalysisOptions::PctDecimals, 1},
      {"Dendrogram font=2", &AnalysisOptions::FontSize, 4},
      {"Phrase length=1", &AnalysisOptions::MinWords, 2},
      {"Display=9", &AnalysisOptions::DisplayStat, 0},     // selects nothing: first item
      {"Vertical lines=-1", &AnalysisOptions::Leaves, 0},
      {"Occurrence=5", &AnalysisOptions::OccIndicator, 5},  // last item stays
      {"Level=9", &AnalysisOptions::IncludeLevel, 9},       // held only once the dictionary is known
      {"MaxPct=abc", &AnalysisOptions::MaxPct, 70},         // not a number: the default
  };
  for (const Case& c : cases) {
    AnalysisOptions o;
    // Each case is read alone, under the [Lexitune] section, into fresh options, so the cases
    // cannot affect each other.
    ReadOptions(IniFile("[Lexitune]\r\n" + std::string(c.line) + "\r\n"), o);
    EXPECT_EQ(o.*c.member, c.expected) << c.line;
  }
  // OneTail is true for "Probability=1" and when the key is missing, and false for 2 and 3.
  for (auto [line, oneTail] : {std::pair{"Probability=2", false}, {"Probability=1", true}, {"", true},
                               {"Probability=3", false}}) {
    AnalysisOptions o;
    ReadOptions(IniFile("[Lexitune]\r\n" + std::string(line) + "\r\n"), o);
    EXPECT_EQ(o.OneTail, oneTail) << line;
  }
}

TEST(OptionKeys, WritingKeepsTheFileFormat) {
  AnalysisOptions o;
  // These values differ from the defaults, so the expected lines below show how each one is spelt
  // on writing.
  o.OneTail = false, o.RelFreq = false, o.Show = 0, o.DictionaryList = {"en_US", "de_DE"};
  o.CodeFilterActive = true, o.NoteVisible = false, o.LaunchedByHost = false;
  IniFile ini;
  WriteOptions(o, ini);
  std::string bytes = ini.ToBytes();
  // OneTail false writes "Probability=2". Show 0 still writes "Show words=1". "Vertical lines" is
  // written in lower case, and the dictionaries are joined with a tab after each name.
  for (const char* line : {"Probability=2\r\n", "RelativeFreq=0\r\n", "Show words=1\r\n", "Vertical lines=0\r\n",
                           "Dictionaries=en_US\tde_DE\t\r\n", "Width=0\r\n", "Irrecular cases=0\r\n",
                           "KWIC delimitor=0\r\n", "[Spelling]\r\n"}) {
    EXPECT_NE(bytes.find(line), std::string::npos) << line;
  }
  // The [ZEP] and [Options] sections and the NoteVisible key are never written, even though
  // CodeFilterActive is true here.
  for (const char* never : {"[ZEP]", "SelectedCodes", "NoteVisible", "From Tabulon", "[Options]"})
    EXPECT_EQ(bytes.find(never), std::string::npos) << never;

  // A typed line break cannot start keys or sections of its own.
  o.KwicUserWord = "A\r\n[ZEP]\r\nSelectedCodes=1";
  IniFile typed;
  WriteOptions(o, typed);
  EXPECT_FALSE(typed.SectionExists("ZEP"));
  // Each CR and each LF becomes one space, so "A\r\n[ZEP]" is stored as "A  [ZEP]" and stays
  // inside one value.
  EXPECT_EQ(typed.Read("Lexitune", "User Keyword"), "A  [ZEP]  SelectedCodes=1");

  o.Maximized = true;
  IniFile maximized;
  WriteOptions(o, maximized);
  // When the window is maximized, its size and position keys are left out entirely, not written as
  // zero.
  for (const char* key : {"Width", "Height", "Top", "Left"}) EXPECT_FALSE(maximized.ValueExists("Lexitune", key));
  EXPECT_EQ(maximized.Read("Lexitune", "Maximized"), "1");
}

TEST(OptionKeys, LevelIsHeldOnceTheDictionarySetsItsMaximum) {
  AnalysisOptions o;
  // At read time no dictionary maximum is known yet, so Level=6 is kept as it stands.
  ReadOptions(IniFile("[Lexitune]\r\nLevel=6\r\n"), o);
  // With a maximum of 7 the level 6 stays. A maximum of 4 lowers it to 4 and records
  // IncludeLevelMax. A level of 0 is raised to 1.
  ClampIncludeLevel(o, 7);
  EXPECT_EQ(o.IncludeLevel, 6);
  ClampIncludeLevel(o, 4);
  EXPECT_EQ(o.IncludeLevel, 4);
  EXPECT_EQ(o.IncludeLevelMax, 4);
  o.IncludeLevel = 0;
  ClampIncludeLevel(o, 4);
  EXPECT_EQ(o.IncludeLevel, 1);
}

TEST(OptionLists, WindowListsSelectWhatTheyHold) {
  const std::vector<std::string> languages = {"english", "French"};
  // The match ignores case. When nothing matches, or the text is empty, the third argument (the
  // current index) is returned.
  EXPECT_EQ(IndexOfListText(languages, "french", 0), 1);
  EXPECT_EQ(IndexOfListText(languages, "german", 1), 1);  // not held: no change
  EXPECT_EQ(IndexOfListText(languages, "", 1), 1);        // empty: no change

  const std::vector<std::string> variables = {"<none>", "REGION", "AGE"};
  EXPECT_EQ(CaseDescIndex(variables, "AGE"), 2);
  EXPECT_EQ(CaseDescIndex(variables, "<none>"), 0);
  EXPECT_EQ(CaseDescIndex(variables, "GONE"), 0);

  // An index inside 0..count-1 is kept; 5 of 5 and -1 both give 0.
  EXPECT_EQ(ListIndexOrFirst(4, 5), 4);
  EXPECT_EQ(ListIndexOrFirst(5, 5), 0);
  EXPECT_EQ(ListIndexOrFirst(-1, 5), 0);

  // Whole names: "en_US_large" does not check "en_US"; nothing is unchecked.
  const std::vector<std::string> dictionaries = {"en_US", "en_US_large", "fr_FR"};
  std::vector<bool> checked = {false, false, true};
  // Only exact names are checked. Entries that are not named, such as fr_FR, keep the state they
  // had.
  CheckSpellingDictionaries(dictionaries, {"en_US_large"}, checked);
  EXPECT_EQ(checked, (std::vector<bool>{false, true, true}));
}

TEST(RunSettings, FirstStartCopiesTheProgramSettingsFile) {
  test::TestFolders t;
  std::string program(5000, 'x');
  // A comment line thousands of characters long, compared byte for byte below, shows the file is
  // copied whole rather than parsed and rewritten.
  program = "[Lexitune]\r\nMaxPct=55\r\n;" + program + "\r\n";
  // The program folder's copy is named "LEXITUNE.INI"; the user copy is named "Lexitune.INI".
  WriteFileBytesAtomic(t.folders.programFolder / "LEXITUNE.INI", program);
  // A "models" subfolder of the program folder becomes ModelsFolder; without one, the program
  // folder itself serves, as the next test shows.
  fs::create_directories(t.folders.programFolder / "models");
  // Removing the settings folder requires RunSettings to create it before copying into it.
  fs::remove(t.folders.settingsFolder);  // made with its parents

  RunSettings s(t.folders);
  EXPECT_EQ(s.GlobalSettingsFile, t.folders.settingsFolder / "Lexitune.INI");
  EXPECT_EQ(test::ReadBytes(s.GlobalSettingsFile), program);
  EXPECT_EQ(s.ModelsFolder, t.folders.programFolder / "models");
  EXPECT_EQ(s.TempFolder, t.folders.tempFolder);

  // A user's own file is never replaced.
  WriteFileBytesAtomic(s.GlobalSettingsFile, "[Lexitune]\r\nMaxPct=60\r\n");
  RunSettings again(t.folders);
  EXPECT_EQ(test::ReadBytes(again.GlobalSettingsFile), "[Lexitune]\r\nMaxPct=60\r\n");
}

TEST(RunSettings, WithoutAProgramSettingsFileEveryOptionTakesItsDefault) {
  Project p;
  RunSettings s = p.Start();
  // There is no program settings file, so nothing is copied and the global file stays absent.
  EXPECT_FALSE(fs::exists(s.GlobalSettingsFile));
  EXPECT_EQ(s.ModelsFolder, p.t.folders.programFolder);
  AnalysisOptions o;
  // Loading a missing global file gives the defaults and shows no message.
  s.LoadOptions(true, o, p.ui);
  EXPECT_EQ(o.MaxPct, 70);
  EXPECT_TRUE(p.ui.shown.empty());

  // No application-data folder: the program folder serves.
  RunFolders noSettings = p.t.folders;
  // A cleared settings folder makes the program folder hold the global file.
  noSettings.settingsFolder.clear();
  RunSettings inProgram(noSettings);
  EXPECT_EQ(inProgram.SettingsFolder, p.t.folders.programFolder);
  EXPECT_EQ(inProgram.GlobalSettingsFile, p.t.folders.programFolder / "Lexitune.INI");
}

TEST(RunSettings, LetterSetHoldsTheCodePageLetters) {
  RunSettings s(test::TestFolders().folders);
  // Letters include Windows-1252 letters above 0x7F. Digits, space, underscore, 0x80, and the
  // multiplication and division signs are excluded.
  for (int c : {0x41, 0x7A, 0x8A, 0x9F, 0xAA, 0xB5, 0xC0, 0xFF}) EXPECT_TRUE(s.LetterSet.Contains(static_cast<unsigned char>(c))) << c;
  for (int c : {0x31, 0x20, 0x5F, 0x80, 0xD7, 0xF7}) EXPECT_FALSE(s.LetterSet.Contains(static_cast<unsigned char>(c))) << c;
  // The settings use the same letter set as a default Tokenizer.
  EXPECT_EQ(s.LetterSet, Tokenizer().LetterSet);
}

TEST(LoadOptions, DataFileOptionsOverrideTheGlobalFile) {
  Project p;
  p.WriteGlobal(
      "[Lexitune]\r\nStemming=1\r\nNb Records to skip=10\r\nMaxPct=50\r\nCategory List=/g/global.cat\r\n"
      "Phrase sort=3\r\n");
  // An options file beside the data file, with the data file's stem and the .OPT extension.
  WriteFileBytesAtomic(p.Beside("Study.OPT"), "[Lexitune]\r\nPhrase sort=2\r\n");
  RunSettings s = p.Start();
  AnalysisOptions o;
  // The global file is read first, into options whose keys then hold the global values.
  s.LoadOptions(true, o, p.ui);
  EXPECT_TRUE(o.StemmingActive);
  EXPECT_EQ(o.SkipSize, 10);
  // The project load then applies its own keys. A key it lacks falls back to its fixed default, or
  // keeps its current value for keys with a current default.
  s.LoadOptions(false, o, p.ui);
  // OptionsExtension records which extension was found beside the data file.
  EXPECT_EQ(s.OptionsExtension, ".OPT");
  EXPECT_EQ(o.SortPhraseBy, 2);         // from the data file
  EXPECT_FALSE(o.StemmingActive);       // fixed default
  EXPECT_EQ(o.MaxPct, 70);              // fixed default
  EXPECT_EQ(o.SkipSize, 10);            // current: the global value survives
  EXPECT_EQ(o.ChangeL, "/g/global.cat");
}

TEST(LoadOptions, WithoutAnOptionsFileTheGlobalFileServesAndCloseCreatesOpt) {
  Project p;
  p.WriteGlobal("[Lexitune]\r\nStemming=1\r\nMaxPct=50\r\n");
  RunSettings s = p.Start();
  AnalysisOptions o;
  s.LoadOptions(true, o, p.ui);
  // With no options file, the project load leaves the options from the global file untouched.
  s.LoadOptions(false, o, p.ui);
  EXPECT_TRUE(o.StemmingActive);
  EXPECT_EQ(o.MaxPct, 50);
  // ProjectOptionsFile names Study.OPT even before that file exists.
  EXPECT_EQ(s.ProjectOptionsFile(), p.Beside("Study.OPT"));
  // Saving creates the .OPT file; the global file is not touched.
  ASSERT_TRUE(s.SaveOptions(s.ProjectOptionsFile(), o, p.ui));
  EXPECT_TRUE(fs::exists(p.Beside("Study.OPT")));
  EXPECT_EQ(test::ReadBytes(p.t.folders.settingsFolder / "Lexitune.INI"),
            "[Lexitune]\r\nStemming=1\r\nMaxPct=50\r\n");  // never written
}

TEST(LoadOptions, SaveThenLoadGivesTheSameOptions) {
  Project p;
  RunSettings s = p.Start();
  AnalysisOptions o = EveryKeyExpected();
  // What the files do not keep stays at its start value.
  AnalysisOptions start;
  // Maximized is false so that the window geometry is written and read back.
  o.Maximized = false, o.NoteVisible = start.NoteVisible, o.LaunchedByHost = start.LaunchedByHost;
  o.CodeFilterActive = start.CodeFilterActive, o.CodeFilterInclude = start.CodeFilterInclude;
  o.CodeFilterList = ",,";
  // Values that a plain line would lose, and one far beyond 2,047 characters.
  o.ValidChar2 = "'-'";
  o.KwicUserWord = " LEADING";
  o.ChangeL = "/data/" + std::string(5000, 'd') + ".CAT";
  // Values at the top or bottom of their ranges come back unchanged through the clamping on load.
  o.SkipSize = 100, o.MinStat2 = 1, o.MaxPct = 99;
  ASSERT_TRUE(s.SaveOptions(s.ProjectOptionsFile(), o, p.ui));

  RunSettings again = p.Start();
  AnalysisOptions loaded;
  // Only the project file is loaded, so every value compared comes from what SaveOptions wrote.
  again.LoadOptions(false, loaded, p.ui);
  EXPECT_EQ(loaded, o);
  EXPECT_TRUE(p.ui.shown.empty());
}

TEST(LoadOptions, SaveIntoTheSiblingProjectKeepsEverythingElse) {
  Project p;
  // The sibling program's project: its own sections, comments, a raw
  // "[CODES]" section with lines that are no keys, bare LF line ends, and
  // our section in the middle with a key spelt in another case.
  const std::string before =
      "; project of the coded-document program\r\n"
      "[Project]\r\nName=Interviews 2024\r\nPath = \"C:\\Data\\Study.dbf\"\r\n\r\n"
      "[CODES]\r\n\\Economy\\Taxes\t12\t\xE9t\xE9\r\nraw line without key\n  [not a section\r\n=odd\r\n\r\n";
  // Our section sits in the middle and spells the key as "Vertical Lines", with a capital L.
  const std::string ourSection = "[Lexitune]\r\nVertical Lines=1\r\nMaxPct=40\r\n\r\n";
  const std::string after =
      "[ZEP]\r\nSelectedCodes=0\r\nIncluded=0\r\nCode list=[A],[B]\r\n\r\n"
      "[Users]\r\n1=Anna\r\n2=Ben";
  // The file name is lower case. It is still found, reported as ".WPJ" in OptionsExtension, and
  // kept under its own name.
  WriteFileBytesAtomic(p.Beside("study.wpj"), before + ourSection + after);

  RunSettings s = p.Start();
  AnalysisOptions o;
  s.LoadOptions(false, o, p.ui);
  EXPECT_EQ(s.OptionsExtension, ".WPJ");
  EXPECT_EQ(s.ProjectOptionsFile(), p.Beside("study.wpj"));
  EXPECT_EQ(o.Leaves, 1);
  EXPECT_EQ(o.MaxPct, 40);
  o.MaxPct = 45;
  o.Leaves = 0;
  ASSERT_TRUE(s.SaveOptions(s.ProjectOptionsFile(), o, p.ui));

  std::string saved = test::ReadBytes(p.Beside("study.wpj"));
  // Everything before our section is byte-identical after saving, including the bare LF, the lines
  // without keys and byte 0xE9.
  ASSERT_EQ(saved.substr(0, before.size()), before);
  std::string rest = saved.substr(before.size());
  // Worked count: "[Lexitune]\r\n" is 12 characters and "Vertical Lines=0\r\n" is 18, and with
  // "MaxPct" the prefix is 36.
  EXPECT_EQ(rest.substr(0, 36), "[Lexitune]\r\nVertical Lines=0\r\nMaxPct");
  EXPECT_EQ(rest.find("Vertical lines"), std::string::npos);  // changed in place, not added
  EXPECT_NE(rest.find("MaxPct=45\r\n"), std::string::npos);
  // The sections that follow ours stay; a section we lack is added after them.
  size_t at = saved.find(after);
  ASSERT_NE(at, std::string::npos);
  // The sibling's last line has no line end, so a CRLF ends it, a blank line follows, and then the
  // missing [Spelling] section starts.
  EXPECT_EQ(saved.substr(at + after.size(), 16), "\r\n\r\n[Spelling]\r\n");
  // When a project file of the sibling program is present, no .OPT file is created.
  EXPECT_FALSE(fs::exists(p.Beside("Study.OPT")));
}

TEST(LoadOptions, CodeRestrictionOfCodedDocuments) {
  struct Case {
    const char* included;
    bool include;
    const char* message;
  };
  // "Included=0" restricts the analysis to the listed codes (CodeFilterInclude true); "Included=1"
  // excludes them.
  for (const Case& c : {Case{"0", true, "will be restricted to segments coded as:"},
                        Case{"1", false, "will exclude segments coded as:"}}) {
    Project p;
    WriteFileBytesAtomic(p.Beside("Study.OPT"),
                         std::string("[ZEP]\r\nSelectedCodes=1\r\nIncluded=") + c.included + "\r\nCode list=[A],[B]\r\n");
    RunSettings s = p.Start();
    AnalysisOptions o;
    s.LoadOptions(false, o, p.ui);
    EXPECT_TRUE(o.CodeFilterActive);
    EXPECT_EQ(o.CodeFilterInclude, c.include);
    // The brackets go, and the codes are framed by commas: "[A],[B]" becomes ",A,B,".
    EXPECT_EQ(o.CodeFilterList, ",A,B,");
    ASSERT_EQ(p.ui.shown.size(), 1u);
    // The info message lists the codes joined by commas, without brackets or framing commas.
    EXPECT_EQ(p.ui.shown[0], std::string("info: Please note that all content analysis performed on coded documents\r\n") +
                                 c.message + "\r\n\r\nA,B");
  }
  Project p;
  // SelectedCodes=0 leaves the filter off, and no message is shown.
  WriteFileBytesAtomic(p.Beside("Study.OPT"), "[ZEP]\r\nSelectedCodes=0\r\nCode list=[A]\r\n");
  RunSettings s = p.Start();
  AnalysisOptions o;
  s.LoadOptions(false, o, p.ui);
  EXPECT_FALSE(o.CodeFilterActive);
  EXPECT_TRUE(p.ui.shown.empty());
}

TEST(LoadOptions, AFailedSaveIsReportedAndNothingIsOverwritten) {
  Project p;
  RunSettings s = p.Start();
  // The folder cannot take the file (a plain file stands where the folder
  // should be: the same failure as a read-only folder, also for root).
  WriteFileBytesAtomic(p.Beside("blocked"), "x");
  // The file cannot be created, so SaveOptions returns false and shows one error naming the file.
  EXPECT_FALSE(s.SaveOptions(p.Beside("blocked") / "Study.OPT", AnalysisOptions{}, p.ui));
  ASSERT_EQ(p.ui.shown.size(), 1u);
  EXPECT_TRUE(p.ui.Saw("error: Cannot save the options file "));
  // An options file that cannot be read is left alone.
  fs::create_directories(p.Beside("Study.OPT"));
  EXPECT_FALSE(s.SaveOptions(p.Beside("Study.OPT"), AnalysisOptions{}, p.ui));
  EXPECT_TRUE(fs::is_directory(p.Beside("Study.OPT")));
  EXPECT_EQ(p.ui.shown.size(), 2u);
}

TEST(ColorScheme, LoadingThenSavingLeavesTheColourSectionsAsTheyWere) {
  Project p;
  const std::string file =
      "[Lexitune]\r\nMaxPct=40\r\n\r\n[BColors]\r\nALPHA=255\r\nBETA=65280\r\nOTHER=12\r\n\r\n"
      "[FColors]\r\nALPHA=16711680\r\nGAMMA=-16777208\r\n";
  WriteFileBytesAtomic(p.Beside("Study.OPT"), file);
  RunSettings s = p.Start();
  AnalysisOptions o;
  s.LoadOptions(false, o, p.ui);

  FastStringList keywords;
  for (const char* k : {"ALPHA", "BETA", "GAMMA", "DELTA"}) keywords.Add(k);
  // Slots 3 and 4 hold a statistic; the colours never touch them.
  keywords.SetValue(0, 3, 0.25);
  keywords.SetValue(0, 4, 0.5);
  KeywordColors colors;
  // LoadColorScheme reads each keyword's background from [BColors] and its font colour from
  // [FColors]. A missing background gives kSystemWindowColor and a missing font colour gives 0.
  s.LoadColorScheme(keywords, colors, p.ui);
  EXPECT_EQ(colors["ALPHA"], (KeywordColor{255, 16711680}));
  EXPECT_EQ(colors["GAMMA"], (KeywordColor{kSystemWindowColor, -16777208}));
  EXPECT_EQ(colors["DELTA"], (KeywordColor{kSystemWindowColor, 0}));
  EXPECT_EQ(keywords.GetValue(0, 3), 0.25);
  EXPECT_EQ(keywords.GetValue(0, 4), 0.5);

  // Saving unchanged colours rewrites the file byte for byte, keeping OTHER, which is not a
  // keyword.
  ASSERT_TRUE(s.SaveColorScheme(keywords, colors, p.ui));
  EXPECT_EQ(test::ReadBytes(p.Beside("Study.OPT")), file);

  // No colours: both keys go; a new colour is added; other keys stay.
  colors["ALPHA"] = {kNoBackground, kNoFontColor};
  // The background 0x00FF00 is written, while a font colour of 0 leaves no [FColors] key.
  colors["DELTA"] = {0x00FF00, 0};
  ASSERT_TRUE(s.SaveColorScheme(keywords, colors, p.ui));
  IniFile saved = IniFile::Load(p.Beside("Study.OPT"));
  EXPECT_FALSE(saved.ValueExists("BColors", "ALPHA"));
  EXPECT_FALSE(saved.ValueExists("FColors", "ALPHA"));
  EXPECT_EQ(saved.ReadInteger("BColors", "DELTA", -1), 0x00FF00);
  EXPECT_FALSE(saved.ValueExists("FColors", "DELTA"));
  EXPECT_EQ(saved.Read("BColors", "OTHER"), "12");
  EXPECT_EQ(saved.Read("BColors", "BETA"), "65280");
}

TEST(FileCopy, ResultCodes) {
  test::TestFolders t;
  std::string bytes;
  // i * 7 truncated to a char covers many byte values, zero included, so the copy must handle
  // binary data.
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>(i * 7);
  fs::path source = t.Write("src.bin", bytes);
  fs::path target = t.root() / "copy.bin";
  // Result codes: 0 is a copy; 1 is a target that resolves to the source (the source is left
  // intact); 2 is a missing source; 3 is a missing target folder; 4 is a failed write.
  EXPECT_EQ(FileCopy(source, target), 0);
  EXPECT_EQ(test::ReadBytes(target), bytes);
  EXPECT_EQ(FileCopy(source, t.root() / "." / "src.bin"), 1);
  EXPECT_EQ(test::ReadBytes(source), bytes);
  EXPECT_EQ(FileCopy(t.root() / "missing", target), 2);
  EXPECT_EQ(FileCopy(source, t.root() / "no" / "such" / "folder"), 3);
  // /dev/full exists only on some systems and fails every write, so this check runs only where it
  // is present.
  if (fs::exists("/dev/full")) {
    EXPECT_EQ(FileCopy(source, "/dev/full"), 4);
    EXPECT_TRUE(fs::exists("/dev/full"));
  }
}

}  // namespace
}  // namespace lexi
