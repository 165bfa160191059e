#pragma once
// The run's folders and settings files, and the analysis options kept in
// them.
//
// Two ini files hold the options: the per-user global settings file
// "Lexitune.INI", which supplies the defaults, and an options file beside
// each data file (".OPT", or the coded-document program's ".WPJ" project
// file when the data file has one), which is read over it and written back
// when the main window closes. Every key goes through one table
// (OptionKeys()), read into and written from an AnalysisOptions value; the
// window binds its controls to that value.
//
// A key's default is either fixed (a file that lacks the key resets the
// option) or the option's current value (a file that lacks the key leaves
// the option as it was: the form's state at the first read, the global
// file's value at the second).
//
// What needs the window's own lists is left to the window, which calls the
// small functions below after each LoadOptions: a combo-box text is
// selected only when its list holds it (IndexOfListText, CaseDescIndex),
// the spelling dictionaries read are checked and none is unchecked
// (CheckSpellingDictionaries), and the level is held to the maximum the
// dictionary sets (ClampIncludeLevel). Nothing here touches a widget.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/AnalysisOptions.h"
#include "engine/Tokenizer.h"
#include "engine/UiServices.h"
#include "engine/WordLists.h"
#include "platform/Folders.h"
#include "platform/IniFile.h"

namespace lexi {

// ---------------------------------------------------------------------------
// The key table

enum class OptionType {
  Integer,  // decimal integer
  Boolean,  // integer, 0 false; written 1 or 0
  Text,
  // Names each followed by a TAB ("Dictionaries").
  TextList,
  // An integer read as a Boolean: True when it equals TrueValue; written
  // as TrueValue or FalseValue ("Probability", "RelativeFreq", "Included").
  IntegerChoice,
  // The code list of coded documents: "[A],[B]" reads as ",A,B,".
  CodeList,
};

enum class DefaultKind { Fixed, Current };

enum class Writing {
  Yes,
  No,
  AsDefault,        // always the fixed default, never the option ("Show words")
  UnlessMaximized,  // the window geometry
};

enum class RangeRule {
  None,
  Clamp,      // a spin edit: held to [Min, Max]
  FirstItem,  // a combo box of Max + 1 fixed items: anything else selects the first
};

using OptionMember = std::variant<int AnalysisOptions::*, bool AnalysisOptions::*, std::string AnalysisOptions::*,
                                  std::vector<std::string> AnalysisOptions::*>;

struct OptionKey {
  std::string_view Section;
  std::string_view Key;
  OptionType Type = OptionType::Integer;
  DefaultKind Default = DefaultKind::Fixed;
  int IntDefault = 0;             // Integer, Boolean (0/1), IntegerChoice (the integer)
  std::string_view TextDefault;   // Text, TextList, CodeList
  Writing Written = Writing::Yes;
  OptionMember Member;
  RangeRule Range = RangeRule::None;
  int Min = 0, Max = 0;
  int TrueValue = 1, FalseValue = 0;  // IntegerChoice
  bool Read = true;                   // false: not read, the option takes IntDefault
};

// Every key, in the order the options are read.
std::span<const OptionKey> OptionKeys();

// Reads every key from ini into options (see the file comment for the
// defaults) and holds values to their controls' ranges. The level is left
// as read: ClampIncludeLevel holds it once the dictionary is known.
void ReadOptions(const IniFile& ini, AnalysisOptions& options);
// Writes every written key into ini; other keys and sections stay as they
// are.
void WriteOptions(const AnalysisOptions& options, IniFile& ini);

// The dictionary's depth is known: the level box's maximum becomes
// `maximum` and the level is held to 1..maximum.
void ClampIncludeLevel(AnalysisOptions& options, int maximum);

// ---- What the window does with its own lists after a read ----
// The position of text in a combo box's items (an exact match first, else
// one that differs only in letter case); `current` when the list does not
// hold it or text is empty ("Stemming type", "Preprocessing type", "Note").
int IndexOfListText(const std::vector<std::string>& items, std::string_view text, int current);
// "Case Desc": the variable's position when the list holds it at position
// 1 or later, else 0 ("<none>").
int CaseDescIndex(const std::vector<std::string>& items, std::string_view text);
// A combo box whose items the window adds (frequency and key-word-in-context
// sort orders): the stored position, or the first item when the list has
// no such position.
int ListIndexOrFirst(int index, int count);
// "Dictionaries": every item of the spelling dictionary list whose name is
// one of `names` (whole names) is checked; none is unchecked.
void CheckSpellingDictionaries(const std::vector<std::string>& items, const std::vector<std::string>& names,
                               std::vector<bool>& checked);

// ---------------------------------------------------------------------------
// Keyword colours of the text editor

// The background colour that means "none"; loading gives the system window
// colour for a keyword without a key.
constexpr int32_t kNoBackground = -1;
constexpr int32_t kSystemWindowColor = -16777211;  // 0xFF000005
constexpr int32_t kNoFontColor = 0;

// Colours are the platform's values: 0x00BBGGRR, or 0xFF0000nn for a
// system colour.
struct KeywordColor {
  int32_t Background = kNoBackground;
  int32_t Font = kNoFontColor;
  bool operator==(const KeywordColor&) const = default;
};
// By keyword text. Kept apart from the keyword list's value slots, which
// the crosstab statistics use.
using KeywordColors = std::map<std::string, KeywordColor>;

// ---------------------------------------------------------------------------
// Files

// Copies a file in blocks of 2048 bytes: 0 copied, 1 source and target are
// the same file, 2 the source cannot be opened, 3 the target cannot be
// created, 4 a block could not be written whole, 5 the source could not be
// read to its end. An incomplete target is removed.
int FileCopy(const std::filesystem::path& source, const std::filesystem::path& target);

// The message shown when the options restrict the analysis of coded
// documents (codes without the enclosing commas).
std::string CodeFilterMessage(bool include, std::string_view codeFilterList);

class RunSettings {
 public:
  // The engine's start: folders, the global settings file (copied from the
  // program folder on a user's first start) and the letter set.
  explicit RunSettings(const RunFolders& folders);

  std::filesystem::path ProgramFolder;
  std::filesystem::path ModelsFolder;  // ProgramFolder/Models when present, else ProgramFolder
  std::filesystem::path TempFolder;
  std::filesystem::path SettingsFolder;
  std::filesystem::path GlobalSettingsFile;
  // Every code from 32 to 255 that the code page classes as a letter; the
  // tokenizer's and the compile's sets start from it.
  CharSet LetterSet;

  // The data file whose options file is read and written.
  std::filesystem::path DataFileName;
  // ".WPJ" when the data file has one at the last LoadOptions, else ".OPT".
  std::string OptionsExtension = ".OPT";
  // The data file's options file: its name with OptionsExtension (the
  // spelling on disk when the file exists in another letter case).
  std::filesystem::path ProjectOptionsFile() const;

  // Reads the options from the global settings file when fromGlobal is true
  // or the data file has no options file, else from its options file. When
  // the options restrict coded documents, shows the restriction.
  void LoadOptions(bool fromGlobal, AnalysisOptions& options, UiServices& ui);
  // Writes the options into fileName, keeping everything else it holds. A
  // failure is reported; the result tells whether the file was written.
  bool SaveOptions(const std::filesystem::path& fileName, const AnalysisOptions& options, UiServices& ui) const;

  // The keyword colours of every item of the keyword list, in sections
  // "BColors" and "FColors" of the data file's options file.
  bool SaveColorScheme(const StringList& keywordFreqList, const KeywordColors& colors, UiServices& ui) const;
  void LoadColorScheme(const StringList& keywordFreqList, KeywordColors& colors, UiServices& ui) const;

  // The ini of a file; an unreadable file is reported and reads as empty
  // when emptyOnError, else nothing.
  std::optional<IniFile> LoadIni(const std::filesystem::path& file, UiServices& ui, bool emptyOnError) const;
  // Writes a changed ini; a failure is reported (OptionsSaveErrorText).
  bool SaveIni(const IniFile& ini, const std::filesystem::path& file, UiServices& ui) const;
};

// The message of an options file that cannot be saved, for `reason`.
std::string OptionsSaveErrorText(const std::filesystem::path& file, const std::string& reason);

}  // namespace lexi
