#pragma once
// "Export results": the predicted class and the scores of the data file's
// classified cases written back into the data file, as new variables (with
// their ".STR" lines and, for the predicted class, the class variable's
// value labels in the ".VLB" file) or over variables that exist.
//
// Every write goes through the data file's write guard; names of the text,
// cross-tabulation, class and weight variables are refused, and nothing is
// written then. A predicted label that is not a whole number fitting its
// field (a text class variable) leaves that field blank; the record still
// gets its scores, and one message tells how many records this concerned.
// Every value is checked against its field before anything is written: a
// score that an existing field cannot hold refuses the export. The new
// fields of records that were not classified are missing; record numbers
// the data file does not have are named when the export ends. The data
// file and its ".STR" and ".VLB" are made anew and put in place as one
// set, whole or not at all (platform/DbfRewrite.h).
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace lexi {

class TDM;
class UiServices;
class VariableInfoList;

// The data file and what protects it.
struct PredictionTarget {
  TDM* DM = nullptr;
  std::filesystem::path DataFileName;
  std::filesystem::path IndexFileName;
  std::vector<std::string> TextVariables;
  std::vector<std::string> CrossVariables;
  std::string WeightVariable;  // "" for none
  std::string ClassVariable;
  // The variable descriptions (value labels), and how they are reloaded
  // after new variables were added.
  const VariableInfoList* Variables = nullptr;
  std::function<void()> ReloadVariables;
  // Runs the case filter again once the data file is open again.
  std::function<void()> ApplyCategoryFilter;
};

// The names chosen in "Save classification data".
struct PredictionChoice {
  bool SavePredicted = true;
  std::string VarName;
  bool SaveScores = false;
  std::string Prefix;
};

// The classified cases: record number, the predicted class's label and the
// score texts (classifier order), and the classes' labels.
struct PredictionRows {
  std::vector<uint32_t> Records;
  std::vector<std::string> Predicted;
  std::vector<std::vector<std::string>> Scores;
  std::vector<std::string> ClassLabels;
};

// "Do you want to create n new variable(s) and overwrite m existing
// variable(s)?", each part only when its count is above 0.
std::string ExportConfirmation(int created, int overwritten);

// Why a chosen name (taken in upper case) cannot be written ("Invalid var name", "Cannot
// overwrite this variable"), or "" when it can. refused: the names that
// computed variables never replace.
std::string ExportNameProblem(std::string name, const std::vector<std::string>& refused);

// Asks for confirmation and writes. True when written; every failure and
// refusal is shown, and leaves the files as they were.
bool ExportPredictions(const PredictionTarget& target, const PredictionChoice& choice, const PredictionRows& rows,
                       UiServices& ui);

}  // namespace lexi
