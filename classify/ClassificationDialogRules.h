#pragma once
// What the classification dialog and its small dialogs decide without a
// window: what the dialog reads from the run, the checks of the names that
// predictions are saved under, the fields of an external test table, and
// the files the file list offers.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "analysis/Crosstab.h"
#include "platform/Folders.h"

namespace lexi {

class CaseRecordStore;
class CompiledDictionary;
class TDM;
class FastStringList;
class UiServices;
class RunSettings;
class VariableInfoList;
struct AnalysisOptions;
struct TFileDialog;

// What the classification dialog reads from the main window when it opens:
// the last count's lists and records, the crosstab by the class variable
// and the choices it was built with, and the main window's services (its
// meter, status line and Stop serve the matrix build).
struct ClassificationSource {
  const CaseRecordStore* Store = nullptr;
  const FastStringList* KeywordFreqList = nullptr;
  const CrosstabState* Crosstab = nullptr;
  CrosstabChoices Choices;
  const VariableInfoList* Variables = nullptr;
  std::string ClassVariable;    // the `CrossWith` text
  int ClassVariableIndex = 2;   // the `CrossWith` index (2 = the first cross variable)
  double ValidCases = 0;        // `ValidCaseCount`
  UiServices* MainUi = nullptr;
  // For the test on external data.
  std::filesystem::path DataFileName;
  std::vector<std::string> TextVariables;  // the command line's
  const CompiledDictionary* Dictionary = nullptr;
  const AnalysisOptions* Options = nullptr;
  bool AllWordsAreKeywords = false;
  RunFolders Folders;
  const TFileDialog* SaveChartDialog1 = nullptr;  // the program's chart save dialog
  // For applying the model to the data file and writing the results back.
  TDM* DM = nullptr;
  std::filesystem::path IndexFileName;
  std::vector<std::string> CrossVariables;
  std::string WeightVariable;  // "" for none
  std::function<void()> ApplyCategoryFilter;
  std::function<void()> ReloadVariables;
  // The dialog's settings live in the data file's options file; the model
  // export starts in the models folder.
  const RunSettings* Settings = nullptr;
  // The folder the model export used last, kept by the main window so the
  // next opening of the dialog starts there; none: kept by the dialog.
  std::filesystem::path* LastModelFolder = nullptr;
  // Appends the categorization model of the last count (the model export's
  // first lines); none: the export stays disabled.
  std::function<void(std::vector<std::string>&)> GetCategorizationInfo;
};

// ---- "Save classification data" ----

// A key typed into a name box is taken: letters, digits, "_" and backspace.
bool SaveClassKeyAccepted(char c);
// OK is enabled: a box is ticked and each ticked box's name has at least 2
// characters.
bool SaveClassOkEnabled(bool savePredicted, const std::string& varName, bool saveScores, const std::string& prefix);
// The message OK shows for the predicted class's name, or "" when it may
// be used: "Invalid var name" when it is no dBASE field name, "Cannot
// overwrite this variable" when it names the class variable.
std::string PredictedNameProblem(std::string varName, const std::string& classVariable);

// ---- "Test database" ----

// The fields of a test table: character, memo and blob fields hold texts,
// all others classes. Throws (DbfError, FileError) when the table cannot
// be read.
struct TestTableFields {
  std::vector<std::string> Text, Class;
};
TestTableFields ReadTestTableFields(const std::filesystem::path& table);
// The labels the dialog shows for "External data": "FILE: " + the
// upper-cased file name and "VAR: " + text field + " x " + class field.
std::string ExternalFileLabel(const std::filesystem::path& table);
std::string ExternalVarLabel(const std::string& textField, const std::string& classField);

// ---- "File list" ----

// The items of the mask box.
const std::vector<std::string>& FileListMasks();
// Whether a file name matches a mask of ";"-separated patterns ("*" and
// "?", letter case ignored).
bool FileMatchesMask(const std::string& fileName, const std::string& mask);
// The files of a folder that match the mask and are not chosen yet (by full
// path), sorted by name. A folder that cannot be read gives none.
std::vector<std::filesystem::path> FilesToOffer(const std::filesystem::path& folder, const std::string& mask,
                                                const std::vector<std::filesystem::path>& chosen);

}  // namespace lexi
