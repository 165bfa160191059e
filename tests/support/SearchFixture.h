#pragma once
// A small data file counted by the word count, for the tests of the searches
// over the case texts: a memo text variable TEXT, a character text variable
// NOTE, a numeric cross-tabulation variable GROUP with value labels, a
// dictionary and an exclusion list. The count's state stays for the search.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/TextSearch.h"
#include "engine/WordCount.h"
#include "platform/DbfTable.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi::test {

struct SearchRecord {
  std::string text;
  std::string note;
  std::string group = "1";  // "" for a missing value
};

// Entry weights 1, a phrase, a pattern, no rules.
inline constexpr const char* kSearchDictionary =
    "ANIMALS\n"
    "\tCAT (1)\n"
    "\tDOG (1)\n"
    "\tKITTEN* (1)\n"
    "\tLION (1)\n"
    "WEATHER\n"
    "\tSNOW (1)\n"
    "\tICE_AGE (1)\n"
    "\tFROST* (1)\n";
inline constexpr const char* kSearchExclusion = "THE\nA\nOF_THE\nAND\n";

// The dictionary items of a tree written one item a line, each indented by
// its level in TABs.
std::vector<DictionaryItem> DictionaryTreeOf(const std::string& text);

// Compares dump with the committed golden tests/fixtures/folder/name.golden
// (rewritten first when LEXI_UPDATE_GOLDENS is set).
void CheckGolden(const std::string& folder, const std::string& name, const std::string& dump);

class SearchFixture {
 public:
  // Writes the files. Value labels of GROUP: 1 "One", 2 "Two".
  SearchFixture(const std::vector<SearchRecord>& records, const std::string& dictionary = kSearchDictionary);

  // Counts with the options (set from Options first); true when it ran.
  WordCountResult Count();

  // Points the memo of record recNo past the end of the memo file and opens
  // the data file again.
  void DamageMemo(uint32_t recNo);

  // What the searches read; textVariables "TEXT" or "TEXT", "NOTE".
  TextSearchInput Input(bool bothTextVariables = false);

  TestFolders Folders;
  ScriptedUiServices Ui;
  std::unique_ptr<RunState> State;
  std::unique_ptr<DbfTable> Table;
  std::unique_ptr<RecordCursor> Cursor;
  VariableInfoList Variables;
  AnalysisOptions Options;
  std::string Dictionary;
  bool BothTextVariables = false;
};

}  // namespace lexi::test
