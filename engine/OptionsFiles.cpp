/*
 * Maps the fields of AnalysisOptions to ini keys through one static table of OptionKey entries,
 * and moves options and keyword colours between those keys and the options files. Each entry names
 * a section, a key, a type, a default rule, a range rule, a writing rule and a pointer to the
 * member. ReadOptions and WriteOptions walk the table in order. RunSettings picks the file to use:
 * the data file's project options file, which is .WPJ when a .WPJ of the same stem exists and .OPT
 * otherwise, or else the global settings file. After reading, paths to a dictionary or exclusion
 * list that fail the extension or regular-file test are put back. Saving loads the existing file
 * first, so keys the table does not write are kept.
 */
#include "engine/OptionsFiles.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <system_error>

#include <sys/stat.h>

#include "platform/Cp1252.h"
#include "platform/PathLookup.h"
#include "platform/TextFile.h"

namespace fs = std::filesystem;

namespace lexi {
namespace options_files_detail {

using AO = AnalysisOptions;

constexpr std::string_view kLexitune = "Lexitune";
constexpr std::string_view kSpelling = "Spelling";
constexpr std::string_view kZep = "ZEP";
constexpr std::string_view kOptions = "Options";
constexpr std::string_view kBColors = "BColors";
constexpr std::string_view kFColors = "FColors";
// Looked up regardless of case wherever it is searched for (FindPathNoCase).
constexpr std::string_view kSettingsFileName = "Lexitune.INI";

// ---- Table builders ----

OptionKey Make(std::string_view key, OptionType type, DefaultKind kind, OptionMember member) {
  OptionKey k;
  k.Section = kLexitune;
  k.Key = key;
  k.Type = type;
  k.Default = kind;
  k.Written = Writing::Yes;
  k.Member = member;
  return k;
}
// Fixed default: a missing key yields def, whatever the member held before.
OptionKey Int(std::string_view key, int def, int AO::*member) {
  OptionKey k = Make(key, OptionType::Integer, DefaultKind::Fixed, member);
  k.IntDefault = def;
  return k;
}
// DefaultKind::Current: ReadOptions passes the member's present value as the default, so a missing
// key leaves the member unchanged.
OptionKey IntCurrent(std::string_view key, int AO::*member) {
  return Make(key, OptionType::Integer, DefaultKind::Current, member);
}
// The bool default goes into IntDefault as 1 or 0; ReadOptions turns it back with != 0.
OptionKey Bool(std::string_view key, bool def, bool AO::*member) {
  OptionKey k = Make(key, OptionType::Boolean, DefaultKind::Fixed, member);
  k.IntDefault = def ? 1 : 0;
  return k;
}
OptionKey BoolCurrent(std::string_view key, bool AO::*member) {
  return Make(key, OptionType::Boolean, DefaultKind::Current, member);
}
OptionKey Text(std::string_view key, std::string_view def, std::string AO::*member) {
  OptionKey k = Make(key, OptionType::Text, DefaultKind::Fixed, member);
  k.TextDefault = def;
  return k;
}
OptionKey TextCurrent(std::string_view key, std::string AO::*member) {
  return Make(key, OptionType::Text, DefaultKind::Current, member);
}
// An integer read as True when it equals trueValue, written trueValue or
// falseValue.
OptionKey Choice(std::string_view key, int def, int trueValue, int falseValue, bool AO::*member) {
  OptionKey k = Make(key, OptionType::IntegerChoice, DefaultKind::Fixed, member);
  k.IntDefault = def;
  k.TrueValue = trueValue;
  k.FalseValue = falseValue;
  return k;
}

// Out-of-range values move to the nearest bound on reading, e.g. "MaxPct" 150 -> 99 and 0 -> 1.
OptionKey Clamp(OptionKey k, int min, int max) {
  k.Range = RangeRule::Clamp;
  k.Min = min;
  k.Max = max;
  return k;
}
// A combo box with `items` fixed items.
OptionKey Combo(OptionKey k, int items) {
  k.Range = RangeRule::FirstItem;
  k.Min = 0;
  k.Max = items - 1;
  return k;
}
OptionKey In(std::string_view section, OptionKey k) {
  k.Section = section;
  return k;
}
OptionKey Write(Writing w, OptionKey k) {
  k.Written = w;
  return k;
}

// Built once on first use as a function-local static. Entry order is the order of reading and
// writing. Each member pointer's type must match the entry's OptionType, because the readers and
// writers take it out with std::get.
const std::vector<OptionKey>& BuildTable() {
  static const std::vector<OptionKey> table = {
      Write(Writing::UnlessMaximized, IntCurrent("Width", &AO::Width)),
      Write(Writing::UnlessMaximized, IntCurrent("Height", &AO::Height)),
      Write(Writing::UnlessMaximized, IntCurrent("Top", &AO::Top)),
      Write(Writing::UnlessMaximized, IntCurrent("Left", &AO::Left)),
      Bool("Maximized", false, &AO::Maximized),
      TextCurrent("Category List", &AO::ChangeL),
      Bool("Categorize", true, &AO::SubstitutionActive),
      Int("Level", 1, &AO::IncludeLevel),  // held once the dictionary is known
      Combo(Int("LevelType", 0, &AO::AsShown), 2),
      Bool("Stemming", false, &AO::StemmingActive),
      Bool("Preprocessing", false, &AO::PreprocessingActive),
      Text("Stemming type", "", &AO::StemmingList),
      Bool("Monitor substitution", false, &AO::isMonitorCB),
      Text("Preprocessing type", "", &AO::PreprocessingList),
      TextCurrent("Exclusion List", &AO::ExclusionL),
      BoolCurrent("Exclusion", &AO::ExclusionActive),
      Bool("InBraces", false, &AO::InBraces),
      Bool("InBracket", false, &AO::InBracket),
      Bool("Ignore Brackets", false, &AO::IgnoreBracket),
      Bool("Full path", false, &AO::Collapse),
      Bool("Last Category", true, &AO::CatOnly),
      Bool("Select", false, &AO::CanSelect),
      BoolCurrent("Process Numeric", &AO::ProcessNumeric),
      Clamp(IntCurrent("Nb Records to skip", &AO::SkipSize), 1, 100),
      BoolCurrent("Sample Only", &AO::SampleOnly),
      Bool("Case sensitive", false, &AO::CaseSensitive),
      Bool("Overlap", false, &AO::Overlap),
      Clamp(Int("Unknown freq", 3, &AO::MinFreq), 1, 100000),
      Bool("Irrecular cases", false, &AO::isIrregular),
      Clamp(Int("Phrase frequency", 2, &AO::MinFreqPhrase), 2, 9999),
      Clamp(Int("Phrase length", 2, &AO::MinWords), 2, 100),
      Bool("Remove end stop", true, &AO::RemoveEndWithStop),
      Bool("Remove in dictionary", false, &AO::RemoveInCat),
      Combo(Int("Phrase sort", 1, &AO::SortPhraseBy), 4),
      Clamp(Int("PCT Decimals", 1, &AO::PctDecimals), 1, 3),
      Clamp(Int("Freq Decimals", 1, &AO::FreqDecimals), 0, 3),
      Bool("KWIC Highlight", true, &AO::ViewText),
      // The value of "Remove items with:"; "MinFreq2" below is the value of
      // "Add words with:", and "MinStat2" the radio buttons of removal.
      Clamp(Int("Minimum frequency", 0, &AO::MinStat2), 1, 10000),
      Bool("MinStatF", true, &AO::MinStatF),
      BoolCurrent("Add frequent words", &AO::ForceInclude),
      Clamp(Int("MinFreq2", 5, &AO::MinStat), 1, 10000),
      Bool("MinStat2", false, &AO::MinStatF2),
      BoolCurrent("Remove words", &AO::ForceExclude),
      Bool("Exclude Category Names", true, &AO::ExcludeCName),
      Bool("FGridlines", false, &AO::FGrid),
      Bool("CGridlines", false, &AO::CGrid),
      Bool("PGridlines", false, &AO::PGrid),
      Clamp(Int("MaxPct", 70, &AO::MaxPct), 1, 99),
      Bool("Remove frequent words", false, &AO::ForceExclude2),
      Clamp(Int("KWIC Window", 5, &AO::NbWords), 1, 50),
      Bool("KWIC Sentence", false, &AO::WithinSentence),
      Int("KWIC memo", 75, &AO::KwicMemo),
      Clamp(IntCurrent("Dendrogram", &AO::WidthDendrogram), 40, 250),
      Clamp(IntCurrent("Dendrogram font", &AO::FontSize), 4, 30),
      Combo(Int("Dendrogram Coefficient", 0, &AO::Coefficient), 5),
      Clamp(Int("MDS Tolerance", 6, &AO::ToleranceValue), 2, 9),
      Clamp(Int("MDS Iterations", 500, &AO::MaxIterations), 0, 10000),
      Bool("MDS Animation", false, &AO::Animation),
      Bool("MDS Metric", true, &AO::Classic),
      Combo(Int("Clustering order", 0, &AO::ClusterOrder), 2),
      Bool("Reduced clusters", false, &AO::Reduce),
      Bool("Probabilistic", true, &AO::isProbabilistic),
      // Not read: the Show box always starts on "Included".
      [] {
        // Read false makes ReadOptions set Show to 1 whatever the file says. AsDefault makes
        // WriteOptions write 1 instead of the member.
        OptionKey k = Write(Writing::AsDefault, Int("Show words", 1, &AO::Show));
        k.Read = false;
        return k;
      }(),
      Combo(IntCurrent("Sort words by", &AO::SortWordList), 5),
      Combo(IntCurrent("Tabulate", &AO::Lexitune), 2),
      Combo(IntCurrent("Display", &AO::DisplayStat), 5),
      Combo(IntCurrent("Sort by", &AO::SortTableList), 6),
      Combo(IntCurrent("Keyword List", &AO::KWICList), 3),
      // The sort list grows with the variables: ListIndexOrFirst.
      IntCurrent("Keyword Sort", &AO::KWICSort),
      Text("User Keyword", "", &AO::KwicUserWord),
      Bool("Custom Colors", false, &AO::CustomColors),
      Combo(Int("Occurrence", 0, &AO::OccIndicator), 6),
      Clamp(Int("WindowNWord", 5, &AO::WindowWord), 2, 50),
      Bool("ClusterWord", true, &AO::ClusterWord),
      Text("Case Desc", "", &AO::VarList),
      Bool("Show Record", false, &AO::ShowRecord),
      Int("Record window", 200, &AO::RecordWindow),
      Bool("Disable Thesaurus", false, &AO::NoThesaurus),
      In(kSpelling, Make("Dictionaries", OptionType::TextList, DefaultKind::Fixed, &AO::DictionaryList)),
      In(kSpelling, Bool("Confirm Add", true, &AO::ConfirmAdd)),
      In(kSpelling, Bool("Ignore Words with numbers", true, &AO::IgnoreNumbers)),
      In(kSpelling, Bool("Ignore Words in Uppercase", true, &AO::IgnoreUppercase)),
      Choice("Probability", 1, 1, 2, &AO::OneTail),
      Choice("RelativeFreq", 1, 1, 0, &AO::RelFreq),
      Bool("Append to file", false, &AO::AppendTo),
      Combo(Int("Type of data", 0, &AO::TypeOfData), 3),
      // Read back as "Vertical Lines" too: keys match regardless of case.
      Combo(Int("Vertical lines", 0, &AO::Leaves), 2),
      Bool("Use prefix", true, &AO::UsePrefix),
      Bool("KWIC all", false, &AO::KwicAll),
      Combo(Int("KWIC delimitor", 0, &AO::ContextDelimitor), 5),
      Write(Writing::No, In(kZep, Bool("SelectedCodes", false, &AO::CodeFilterActive))),
      // "Included" 0 keeps the listed codes' segments.
      Write(Writing::No, In(kZep, Choice("Included", 0, 0, 1, &AO::CodeFilterInclude))),
      Write(Writing::No, In(kZep, Make("Code list", OptionType::CodeList, DefaultKind::Fixed, &AO::CodeFilterList))),
      Bool("Disable crosstab", false, &AO::CrossInfo),
      Text("Note", "", &AO::NoteFields),
      Write(Writing::No, Bool("NoteVisible", true, &AO::NoteVisible)),
      Bool("Use Disk", false, &AO::WorkOnDisk),
      Text("Variable prefix", "WORD", &AO::VarPrefix),
      Text("Characters", "_-'", &AO::ValidChar2),
      Write(Writing::No, In(kOptions, Bool("From Tabulon", true, &AO::LaunchedByHost))),
  };
  return table;
}

// Splits on tabs and drops empty pieces, e.g. "en\t\tfr\t" -> {"en", "fr"}; empty text gives no
// names. Running while start <= size also takes the piece after the last tab; then start becomes
// size + 1 and the loop ends.
std::vector<std::string> SplitTabList(std::string_view text) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= text.size()) {
    size_t tab = text.find('\t', start);
    if (tab == std::string_view::npos) tab = text.size();
    if (tab > start) names.emplace_back(text.substr(start, tab - start));
    start = tab + 1;
  }
  return names;
}

// "[A],[B]" -> ",A,B,".
std::string CodeListFromText(std::string_view text) {
  // Removes brackets anywhere in the text, not only in pairs; empty text gives ",,".
  std::string codes = ",";
  for (char c : text)
    if (c != '[' && c != ']') codes += c;
  codes += ',';
  return codes;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// A text value as written: reading trims blanks and strips one pair of
// matching quotes, so a value that would lose something is quoted.
// A line break would end the line and start a key or section of its own,
// so each CR and LF is written as a blank.
std::string ProfileValue(std::string value) {
  std::replace(value.begin(), value.end(), '\r', ' ');
  std::replace(value.begin(), value.end(), '\n', ' ');
  // Examples: " a" is written "\" a\"", and "'x'" is written "\"'x'\"", so stripping one pair on
  // reading gives back 'x'. A lone quote character (size 1) stays unquoted.
  bool needsQuotes = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
    needsQuotes = true;
  return needsQuotes ? "\"" + value + "\"" : value;
}

// Paths in messages are shown in the CP1252 text the messages use.
std::string Cp1252Path(const fs::path& path) { return cp1252::FromUtf8(path.string()); }

// A keyword that can stand as an ini key and be read back as itself.
bool UsableAsKey(std::string_view text) {
  if (text.empty() || IsBlank(text.front()) || IsBlank(text.back())) return false;
  // A leading "[" would read back as a section line and ";" as a comment. An "=" would split the
  // key from its value at the wrong place.
  if (text.front() == '[' || text.front() == ';') return false;
  return text.find('=') == std::string_view::npos && text.find('\r') == std::string_view::npos &&
         text.find('\n') == std::string_view::npos;
}

// Upper-casing by CP1252, so accented letters match regardless of case too.
std::string UpperText(std::string_view s) { return cp1252::ToUpper(s); }

}  // namespace options_files_detail

using options_files_detail::AO;
using options_files_detail::BuildTable;
using options_files_detail::CodeListFromText;
using options_files_detail::Cp1252Path;
using options_files_detail::kBColors;
using options_files_detail::kFColors;
using options_files_detail::kSettingsFileName;
using options_files_detail::ProfileValue;
using options_files_detail::SplitTabList;
using options_files_detail::UpperText;
using options_files_detail::UsableAsKey;

// A view of the static table, valid for the whole run.
std::span<const OptionKey> OptionKeys() { return BuildTable(); }

// ---------------------------------------------------------------------------
// Reading and writing the table

void ReadOptions(const IniFile& ini, AnalysisOptions& options) {
  for (const OptionKey& k : OptionKeys()) {
    switch (k.Type) {
      case OptionType::Integer: {
        // Binds a reference to the field of options that the member pointer names, so the
        // assignments below change options directly.
        int& value = options.*std::get<int AO::*>(k.Member);
        if (!k.Read) {
          value = k.IntDefault;
          break;
        }
        // Current default: the value the member holds now becomes the fallback for a missing or
        // unreadable key.
        int def = k.Default == DefaultKind::Current ? value : k.IntDefault;
        value = ini.ReadInteger(k.Section, k.Key, def);
        if (k.Range == RangeRule::Clamp) value = std::clamp(value, k.Min, k.Max);
        // A FirstItem entry reads in-range values unchanged and anything else as Min, which Combo
        // sets to 0.
        if (k.Range == RangeRule::FirstItem && (value < k.Min || value > k.Max)) value = k.Min;
        break;
      }
      case OptionType::Boolean: {
        bool& value = options.*std::get<bool AO::*>(k.Member);
        bool def = k.Default == DefaultKind::Current ? value : k.IntDefault != 0;
        value = ini.ReadBool(k.Section, k.Key, def);
        break;
      }
      case OptionType::IntegerChoice: {
        bool& value = options.*std::get<bool AO::*>(k.Member);
        // No range check: a stored value other than TrueValue, including FalseValue or junk, is
        // simply false.
        value = ini.ReadInteger(k.Section, k.Key, k.IntDefault) == k.TrueValue;
        break;
      }
      case OptionType::Text: {
        std::string& value = options.*std::get<std::string AO::*>(k.Member);
        std::string def = k.Default == DefaultKind::Current ? value : std::string(k.TextDefault);
        value = ini.ReadString(k.Section, k.Key, def);
        break;
      }
      case OptionType::TextList: {
        auto& value = options.*std::get<std::vector<std::string> AO::*>(k.Member);
        // A tab-separated list as WriteOptions writes it; empty pieces vanish in SplitTabList.
        value = SplitTabList(ini.ReadString(k.Section, k.Key, k.TextDefault));
        break;
      }
      case OptionType::CodeList: {
        std::string& value = options.*std::get<std::string AO::*>(k.Member);
        value = CodeListFromText(ini.ReadString(k.Section, k.Key, k.TextDefault));
        break;
      }
    }
  }
}

void WriteOptions(const AnalysisOptions& options, IniFile& ini) {
  for (const OptionKey& k : OptionKeys()) {
    if (k.Written == Writing::No) continue;
    // When the window is maximized its size and position keys are skipped, so the file keeps the
    // last unmaximized geometry it held.
    if (k.Written == Writing::UnlessMaximized && options.Maximized) continue;
    switch (k.Type) {
      case OptionType::Integer:
        ini.WriteInteger(k.Section, k.Key,
                         k.Written == Writing::AsDefault ? k.IntDefault : options.*std::get<int AO::*>(k.Member));
        break;
      case OptionType::Boolean:
        ini.WriteBool(k.Section, k.Key, options.*std::get<bool AO::*>(k.Member));
        break;
      case OptionType::IntegerChoice:
        ini.WriteInteger(k.Section, k.Key, options.*std::get<bool AO::*>(k.Member) ? k.TrueValue : k.FalseValue);
        break;
      case OptionType::Text:
        // Quoted or blanked as needed so that reading it back gives the same text.
        ini.WriteString(k.Section, k.Key, ProfileValue(options.*std::get<std::string AO::*>(k.Member)));
        break;
      case OptionType::TextList: {
        // Each name gets a trailing tab, including the last: {"en", "fr"} -> "en\tfr\t".
        // SplitTabList drops the empty piece after the final tab.
        std::string text;
        for (const std::string& name : options.*std::get<std::vector<std::string> AO::*>(k.Member))
          text += name + "\t";
        ini.WriteString(k.Section, k.Key, text);
        break;
      }
      case OptionType::CodeList:
        // Code lists are only read; WriteOptions leaves their key in the file untouched.
        break;  // read only
    }
  }
}

// maximum <= 0 still allows level 1. Example: level 4 with maximum 3 becomes 3; level 0 becomes 1.
void ClampIncludeLevel(AnalysisOptions& options, int maximum) {
  options.IncludeLevelMax = std::max(1, maximum);
  options.IncludeLevel = std::clamp(options.IncludeLevel, 1, options.IncludeLevelMax);
}

// An exact match wins first, then a CP1252 case-insensitive one. Empty text, or no match, returns
// current.
int IndexOfListText(const std::vector<std::string>& items, std::string_view text, int current) {
  if (text.empty()) return current;
  for (size_t i = 0; i < items.size(); ++i)
    if (items[i] == text) return static_cast<int>(i);
  std::string upper = UpperText(text);
  for (size_t i = 0; i < items.size(); ++i)
    if (UpperText(items[i]) == upper) return static_cast<int>(i);
  return current;
}

// Index 0 stands both for no match and for a match on the first item. Example: items {"(none)",
// "Age"} with text "age" gives 1; unknown text gives 0.
int CaseDescIndex(const std::vector<std::string>& items, std::string_view text) {
  int i = IndexOfListText(items, text, -1);
  return i >= 1 ? i : 0;
}

// Any out-of-range index, negative included, falls back to 0 (the first item).
int ListIndexOrFirst(int index, int count) { return index >= 0 && index < count ? index : 0; }

void CheckSpellingDictionaries(const std::vector<std::string>& items, const std::vector<std::string>& names,
                               std::vector<bool>& checked) {
  // Resizing only adds false flags for new items. Flags already set stay set, because the loop
  // only turns flags on.
  checked.resize(items.size(), false);
  for (size_t i = 0; i < items.size(); ++i)
    if (std::find(names.begin(), names.end(), items[i]) != names.end()) checked[i] = true;
}

std::string CodeFilterMessage(bool include, std::string_view codeFilterList) {
  std::string_view codes = codeFilterList;
  // Drops the outer commas that CodeListFromText adds: ",A,B," -> "A,B". Inner commas remain as
  // separators.
  if (codes.size() >= 2 && codes.front() == ',' && codes.back() == ',') codes = codes.substr(1, codes.size() - 2);
  std::string text = "Please note that all content analysis performed on coded documents\r\n";
  text += include ? "will be restricted to segments coded as:\r\n\r\n" : "will exclude segments coded as:\r\n\r\n";
  text += codes;
  return text;
}

// ---------------------------------------------------------------------------
// Files

namespace options_files_detail {

// A file option of the options file: the file is used only when it has
// one of the extensions the option expects.
struct FileOption {
  // The key as the message names it; path and active point at the file path and at the tick that
  // enables it.
  std::string_view key;
  std::string AO::*path;
  bool AO::*active;
  // Uppercase, with the leading dot, as HasExtensionNoCase compares them.
  std::vector<std::string_view> extensions;
  std::string_view what;
};

bool HasExtensionNoCase(std::string_view storedPath, const std::vector<std::string_view>& extensions) {
  // Only the last path component is checked, so a dot in a folder name ("a.cat/list") does not
  // count as an extension.
  const size_t slash = storedPath.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? storedPath : storedPath.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  // Takes the text from the last dot on, so "list.old.EXC" is tested as ".EXC" and "names." as
  // ".".
  const std::string ext = cp1252::ToUpper(std::string(name.substr(dot)));
  return std::find(extensions.begin(), extensions.end(), ext) != extensions.end();
}

// The options file of a data folder may come from someone else: a file it
// names as a dictionary or a list that is not one (another extension, or not
// a regular file) is refused, so that the program never copies, rewrites or
// reads it as such; its option goes back to what it was and is unticked,
// as for a missing file.
void RefuseForeignFiles(const fs::path& optionsFile, const AnalysisOptions& before, AnalysisOptions& options,
                        UiServices& ui) {
  static const std::vector<FileOption> kFileOptions = {
      {"Category List", &AO::ChangeL, &AO::SubstitutionActive, {".CAT", ".SUB"}, "a dictionary (.CAT, .SUB)"},
      {"Exclusion List", &AO::ExclusionL, &AO::ExclusionActive, {".EXC"}, "an exclusion list (.EXC)"},
  };
  for (const FileOption& o : kFileOptions) {
    const std::string& stored = options.*o.path;
    // Only a path this file changed is checked; an empty path, or the one held before reading,
    // passes.
    if (stored.empty() || stored == before.*o.path) continue;
    std::string why;
    if (!HasExtensionNoCase(stored, o.extensions)) {
      why = "it is not " + std::string(o.what);
    } else if (auto found = FindPathNoCase(stored)) {
      std::error_code ec;
      if (!fs::is_regular_file(*found, ec)) why = "it is not a regular file";
    }
    if (why.empty()) continue;
    ui.ShowError("The options file " + Cp1252Path(optionsFile) + " names the file " + stored + " for the option \"" +
                 std::string(o.key) + "\", but " + why + ". The file is not used.");
    // Both the path and its tick go back, so the option keeps its former file but starts disabled.
    options.*o.path = before.*o.path;
    options.*o.active = false;
  }
}

}  // namespace options_files_detail

// Returns 0 on success, 1 when both paths are the same file, 2 when the source cannot be opened, 3
// when the target cannot be opened, 4 on a write or close error and 5 on a read error.
int FileCopy(const fs::path& source, const fs::path& target) {
  std::error_code ec;
  // Opening the source itself with "wb" would empty it first, so a path that resolves to the same
  // file is not copied. fs::equivalent with an error code gives false when the target does not
  // exist yet.
  if (source.lexically_normal() == target.lexically_normal() || fs::equivalent(source, target, ec)) return 1;
  FILE* in = std::fopen(source.c_str(), "rb");
  if (!in) return 2;
  FILE* out = std::fopen(target.c_str(), "wb");
  if (!out) {
    std::fclose(in);
    return 3;
  }
  // The copy is readable by no more people than its original.
  struct stat st {};
  // Copies only the permission bits (masked with 07777), and only when the target is a regular
  // file.
  if (::fstat(fileno(in), &st) == 0 && fs::is_regular_file(target, ec)) ::fchmod(fileno(out), st.st_mode & 07777);
  std::array<char, 2048> block;
  int result = 0;
  for (;;) {
    size_t n = std::fread(block.data(), 1, block.size(), in);
    if (n > 0 && std::fwrite(block.data(), 1, n, out) != n) {
      result = 4;
      break;
    }
    // A short read means end of file or a read error; ferror tells them apart.
    if (n < block.size()) {
      if (std::ferror(in)) result = 5;
      break;
    }
  }
  std::fclose(in);
  // Closing flushes buffered output, so a failed close counts as a write error unless an earlier
  // error is already set.
  if (std::fclose(out) != 0 && result == 0) result = 4;
  // Only a file this copy created is removed, never a device or the like.
  if (result != 0 && fs::is_regular_file(target, ec)) fs::remove(target, ec);
  return result;
}

RunSettings::RunSettings(const RunFolders& folders) {
  ProgramFolder = folders.programFolder;
  auto models = FindPathNoCase(ProgramFolder, "Models");
  std::error_code ec;
  // Without a Models folder (found regardless of case), models are looked for in the program
  // folder.
  ModelsFolder = models && fs::is_directory(*models, ec) ? *models : ProgramFolder;
  TempFolder = folders.tempFolder;
  if (!folders.settingsFolder.empty()) {
    SettingsFolder = folders.settingsFolder;
    fs::create_directories(SettingsFolder, ec);
    // A user's first start: the program's settings file becomes theirs. No
    // file in the program folder leaves every option at its default.
    if (!FindPathNoCase(SettingsFolder, kSettingsFileName))
      FileCopy(ResolvePathNoCase(ProgramFolder, kSettingsFileName), SettingsFolder / kSettingsFileName);
  } else {
    SettingsFolder = ProgramFolder;
  }
  GlobalSettingsFile = ResolvePathNoCase(SettingsFolder, kSettingsFileName);
  // LetterSet gets every byte from 32 to 255 that cp1252::IsLetter accepts; bytes below 32 are
  // never added.
  for (int c = 32; c < 256; ++c)
    if (cp1252::IsLetter(static_cast<unsigned char>(c))) LetterSet.Add(static_cast<unsigned char>(c));
}

fs::path RunSettings::ProjectOptionsFile() const {
  // No data file means no project options file; callers test for the empty path.
  if (DataFileName.empty()) return {};
  fs::path folder = DataFileName.parent_path();
  if (folder.empty()) folder = ".";
  std::string name = DataFileName.stem().string() + OptionsExtension;
  if (auto found = FindPathNoCase(folder, name)) return DataFileName.parent_path() / found->filename();
  return DataFileName.parent_path() / name;
}

// Only FileError is caught. With emptyOnError the caller gets an empty IniFile, so reading goes on
// with defaults; without it, nullopt tells the caller to stop.
std::optional<IniFile> RunSettings::LoadIni(const fs::path& file, UiServices& ui, bool emptyOnError) const {
  try {
    return IniFile::Load(file);
  } catch (const FileError& e) {
    ui.ShowError("Cannot read the options file " + Cp1252Path(file) + "\r\n" + e.what());
    if (emptyOnError) return IniFile();
    return std::nullopt;
  }
}

bool RunSettings::SaveIni(const IniFile& ini, const fs::path& file, UiServices& ui) const {
  // An unchanged file is not rewritten, and that counts as success.
  if (!ini.Modified()) return true;
  try {
    ini.Save(file);
    return true;
  } catch (const FileError& e) {
    ui.ShowError(OptionsSaveErrorText(file, e.what()));
    return false;
  }
}

std::string OptionsSaveErrorText(const fs::path& file, const std::string& reason) {
  return "Cannot save the options file " + Cp1252Path(file) + "\r\n" + reason;
}

void RunSettings::LoadOptions(bool fromGlobal, AnalysisOptions& options, UiServices& ui) {
  // Reset on every load, so ProjectOptionsFile and the saves follow the data file opened last.
  OptionsExtension = ".OPT";
  if (!DataFileName.empty()) {
    fs::path folder = DataFileName.parent_path();
    if (folder.empty()) folder = ".";
    // A .WPJ of the same stem, found regardless of case, takes the place of the .OPT.
    if (FindPathNoCase(folder, DataFileName.stem().string() + ".WPJ")) OptionsExtension = ".WPJ";
  }
  fs::path project = ProjectOptionsFile();
  std::error_code ec;
  // A project file that does not exist falls back to the global settings file.
  bool useGlobal = fromGlobal || project.empty() || !fs::exists(project, ec);
  const fs::path file = useGlobal ? GlobalSettingsFile : project;
  // With emptyOnError LoadIni always returns a value. An unreadable file leaves Current entries
  // unchanged and resets Fixed ones to their defaults.
  IniFile ini = *LoadIni(file, ui, true);
  // The values before reading are what RefuseForeignFiles compares with and restores.
  const AnalysisOptions before = options;
  ReadOptions(ini, options);
  options_files_detail::RefuseForeignFiles(file, before, options, ui);
  if (options.CodeFilterActive)
    ui.ShowInformation(CodeFilterMessage(options.CodeFilterInclude, options.CodeFilterList));
}

bool RunSettings::SaveOptions(const fs::path& fileName, const AnalysisOptions& options, UiServices& ui) const {
  // A file that cannot be read is not overwritten: it may hold the sibling
  // program's project.
  auto ini = LoadIni(fileName, ui, false);
  // The error was already shown by LoadIni; nothing is written.
  if (!ini) return false;
  WriteOptions(options, *ini);
  return SaveIni(*ini, fileName, ui);
}

bool RunSettings::SaveColorScheme(const StringList& keywordFreqList, const KeywordColors& colors,
                                  UiServices& ui) const {
  // Colours live only in the project options file; without a data file nothing is saved.
  fs::path file = ProjectOptionsFile();
  if (file.empty()) return false;
  auto ini = LoadIni(file, ui, false);
  if (!ini) return false;
  for (int i = 0; i < keywordFreqList.Count(); ++i) {
    const std::string& keyword = keywordFreqList.Strings(i);
    // Keywords that cannot be read back as keys are skipped and get no colour key at all.
    if (!UsableAsKey(keyword)) continue;
    KeywordColor color;
    // A keyword without an entry in colors uses a default-constructed KeywordColor.
    if (auto it = colors.find(keyword); it != colors.end()) color = it->second;
    // A key holds only a real colour, so that reading and writing back
    // leaves the sections as they were.
    if (color.Background == kNoBackground || color.Background == kSystemWindowColor)
      ini->DeleteKey(kBColors, keyword);
    else
      ini->WriteInteger(kBColors, keyword, color.Background);
    // kNoFontColor means no key, matching the default LoadColorScheme reads for a missing one.
    if (color.Font == kNoFontColor)
      ini->DeleteKey(kFColors, keyword);
    else
      ini->WriteInteger(kFColors, keyword, color.Font);
  }
  return SaveIni(*ini, file, ui);
}

void RunSettings::LoadColorScheme(const StringList& keywordFreqList, KeywordColors& colors, UiServices& ui) const {
  fs::path file = ProjectOptionsFile();
  // Without a project file an empty ini is used, so every keyword gets the default colours.
  IniFile ini = file.empty() ? IniFile() : *LoadIni(file, ui, true);
  for (int i = 0; i < keywordFreqList.Count(); ++i) {
    const std::string& keyword = keywordFreqList.Strings(i);
    // Keywords that are not usable as keys keep these defaults without being looked up.
    KeywordColor color{kSystemWindowColor, kNoFontColor};
    if (UsableAsKey(keyword)) {
      color.Font = ini.ReadInteger(kFColors, keyword, kNoFontColor);
      color.Background = ini.ReadInteger(kBColors, keyword, kSystemWindowColor);
    }
    // Sets or replaces an entry for each listed keyword; entries for keywords not in the list stay
    // in colors.
    colors[keyword] = color;
  }
}

}  // namespace lexi
