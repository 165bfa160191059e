#include "classify/ApplyExport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>

#include "engine/DataFileWrite.h"
#include "engine/DataModule.h"
#include "engine/EventPump.h"
#include "engine/HostDataFile.h"
#include "engine/HostVariables.h"
#include "engine/UiServices.h"
#include "platform/Cp1252.h"
#include "platform/DbfTable.h"
#include "platform/RecordOrder.h"

namespace lexi {

namespace apply_export_impl {

// A variable the export writes.
struct ExportVariable {
  std::string name;
  bool predicted = false;
  std::string label;  // its ".STR" label
  bool exists = false;
};

struct Refused {
  std::string message;
};

bool IsNumericField(const DbfField& f) {
  return f.type == 'N' || f.type == 'F' || f.type == 'I' || (f.type == 'B' && f.width == 8);
}

const DbfField* FieldNamed(const DbfTable& table, const std::string& name) {
  const std::string up = cp1252::ToUpper(name);
  for (const DbfField& f : table.Fields())
    if (cp1252::ToUpper(f.name) == up) return &f;
  return nullptr;
}

std::vector<ExportVariable> ChosenVariables(const PredictionTarget& target, const PredictionChoice& choice,
                                            const PredictionRows& rows) {
  std::vector<std::string> refused = target.TextVariables;
  refused.insert(refused.end(), target.CrossVariables.begin(), target.CrossVariables.end());
  refused.push_back(target.ClassVariable);
  if (!target.WeightVariable.empty()) refused.push_back(target.WeightVariable);
  std::vector<ExportVariable> vars;
  if (choice.SavePredicted) vars.push_back({choice.VarName, true, "Prediction of " + target.ClassVariable});
  if (choice.SaveScores)
    for (size_t k = 0; k < rows.ClassLabels.size(); ++k)
      vars.push_back({choice.Prefix + std::to_string(k + 1), false, "Score for " + rows.ClassLabels[k]});
  for (ExportVariable& v : vars) {
    if (std::string problem = ExportNameProblem(v.name, refused); !problem.empty()) throw Refused{problem};
    v.name = cp1252::ToUpper(v.name);
    MakeFieldName(v.name);
  }
  for (size_t i = 0; i < vars.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (vars[i].name == vars[j].name) throw Refused{"The variable " + vars[i].name + " is chosen twice."};
  return vars;
}

// Marks the variables that exist, under the field's own spelling; a field
// the guard protects, or one that cannot hold numbers, stops the export.
void CheckExisting(std::vector<ExportVariable>& vars, const DbfTable& table, const DataFileWriteGuard& guard) {
  for (ExportVariable& v : vars) {
    const DbfField* f = FieldNamed(table, v.name);
    if (!f) continue;
    v.exists = true;
    v.name = f->name;
    if (std::optional<std::string> why = guard.Refusal(table, f->name)) throw Refused{*why};
    if (!IsNumericField(*f)) throw Refused{"The variable " + f->name + " is not numeric and cannot hold the results."};
  }
}

void SetMissing(DbfTable& t, int field) {
  const char type = t.Field(field).type;
  if (type == 'B')
    t.SetNumber(field, MissingValue);
  else if (type == 'I')
    t.SetNumber(field, MissingInteger);
  else
    t.SetNull(field);
}

// The class value of a predicted label as a whole number its field holds.
std::optional<double> StoredClass(const DbfField& f, const std::string& valueText) {
  const std::optional<double> v = ParseHostNumber(valueText);
  if (!v || *v != std::floor(*v)) return std::nullopt;
  if (f.type == 'I' && std::fabs(*v) > 2147483647.0) return std::nullopt;
  if (f.type == 'N' || f.type == 'F') {
    char buf[400];
    const int n = std::snprintf(buf, sizeof buf, "%.0f", *v);
    if (n < 0 || n > f.width) return std::nullopt;
  }
  return *v;
}

// Adds the new variables' fields and their ".STR" and ".VLB" lines.
void AddNewVariables(TDM& dm, const PredictionTarget& target, const std::vector<ExportVariable>& vars,
                     UiServices& ui) {
  std::vector<std::string> predicted, scores, str, vlb;
  for (const ExportVariable& v : vars) {
    if (v.exists) continue;
    (v.predicted ? predicted : scores).push_back(v.name);
    str.push_back(StrCountLine(v.name, v.label, true));
    if (v.predicted) {
      const int index = target.Variables ? target.Variables->IndexOfVariable(target.ClassVariable) : -1;
      vlb = VlbBlock(v.name, index >= 0 ? (*target.Variables)[index].ValueLabels : std::vector<std::string>{});
    }
  }
  if (str.empty()) return;
  ui.SetStatusText("Creating new variables");
  CloseTableIndexes(dm);
  CaseRecordStore* wordTable = dm.Table2;  // CloseTables forgets it
  dm.CloseTables();
  dm.Table2 = wordTable;
  if (!predicted.empty()) AppendDbfFields(target.DataFileName, predicted, 'N', 0, 6, ui);
  if (!scores.empty()) AppendDbfFields(target.DataFileName, scores, 'B', 0, 8, ui);
  AppendStrLines(target.DataFileName, str);
  if (!vlb.empty()) AppendVlbLines(target.DataFileName, vlb);
  dm.OpenTable1(target.DataFileName, DbfTable::Mode::Write);
}

// Writes every classified record; returns the number of records whose
// predicted class was left blank.
int WriteRecords(TDM& dm, const PredictionTarget& target, const std::vector<ExportVariable>& vars,
                 const PredictionRows& rows, UiServices& ui) {
  DbfTable& t = dm.Table1();
  std::vector<int> fields;
  for (const ExportVariable& v : vars) fields.push_back(dm.FieldIndex(v.name));
  int blank = 0;
  EventPump pump(ui);
  for (size_t r = 0; r < rows.Records.size(); ++r) {
    if (rows.Records[r] == 0 || rows.Records[r] > t.RecordCount()) continue;
    t.Go(rows.Records[r]);
    size_t score = 0;
    for (size_t k = 0; k < vars.size(); ++k) {
      const int f = fields[k];
      if (vars[k].predicted) {
        const std::string& label = rows.Predicted[r];
        const std::optional<double> v =
            target.Variables ? StoredClass(t.Field(f), target.Variables->ValueOfLabel(label, target.ClassVariable))
                             : StoredClass(t.Field(f), label);
        if (v) {
          t.SetNumber(f, *v);
        } else {
          SetMissing(t, f);
          if (!label.empty()) ++blank;
        }
        continue;
      }
      const std::vector<std::string>& cells = rows.Scores[r];
      const std::optional<double> v = score < cells.size() ? ParseHostNumber(cells[score]) : std::nullopt;
      ++score;
      if (v)
        t.SetNumber(f, *v);
      else
        SetMissing(t, f);
    }
    t.Post();
    pump.Point([&] { ui.ShowProgress(100.0 * static_cast<double>(r + 1) / static_cast<double>(rows.Records.size())); });
  }
  return blank;
}

// The data file read-only again, its filter applied, its variables reloaded.
void ReopenForReading(TDM& dm, const PredictionTarget& target, bool reload) {
  dm.OpenTable1(target.DataFileName, DbfTable::Mode::Read);
  if (target.ApplyCategoryFilter) target.ApplyCategoryFilter();
  if (reload && target.ReloadVariables) target.ReloadVariables();
}

}  // namespace apply_export_impl

std::string ExportConfirmation(int created, int overwritten) {
  std::string text = "Do you want to";
  if (created > 0) text += " create " + std::to_string(created) + " new variable" + (created >= 2 ? "s" : "");
  if (created > 0 && overwritten > 0) text += " and";
  if (overwritten > 0)
    text += " overwrite " + std::to_string(overwritten) + " existing variable" + (overwritten >= 2 ? "s" : "");
  return text + "?";
}

std::string ExportNameProblem(std::string name, const std::vector<std::string>& refused) {
  name = cp1252::ToUpper(name);
  if (!MakeFieldName(name)) return "Invalid var name";
  const std::string up = cp1252::ToUpper(name);
  for (const std::string& r : refused)
    if (!r.empty() && cp1252::ToUpper(r) == up) return "Cannot overwrite this variable";
  return {};
}

bool ExportPredictions(const PredictionTarget& target, const PredictionChoice& choice, const PredictionRows& rows,
                       UiServices& ui) {
  using namespace apply_export_impl;
  TDM& dm = *target.DM;
  bool reopened = false;
  bool added = false;
  try {
    std::vector<ExportVariable> vars = ChosenVariables(target, choice, rows);
    if (vars.empty()) return false;
    const DataFileWriteGuard guard =
        MakeDataFileWriteGuard(dm.Table1(), target.IndexFileName, &dm.Table1Cursor().Order());
    CheckExisting(vars, dm.Table1(), guard);
    const int overwritten = static_cast<int>(std::count_if(vars.begin(), vars.end(), [](auto& v) { return v.exists; }));
    const int created = static_cast<int>(vars.size()) - overwritten;
    if (!ui.AskYesNo(ExportConfirmation(created, overwritten))) return false;
    // Opened for writing before anything changes: a file that cannot be
    // written changes nothing.
    try {
      ReopenTable1(dm, DbfTable::Mode::Write);
    } catch (const DbfError& e) {
      throw Refused{CannotWriteDataFileMessage(target.DataFileName, e.what())};
    }
    reopened = true;
    added = created > 0;
    AddNewVariables(dm, target, vars, ui);
    ui.SetStatusText("Entering new values");
    const int blank = WriteRecords(dm, target, vars, rows, ui);
    ReopenForReading(dm, target, added);
    ui.ShowProgress(0);
    ui.SetStatusText("Data saved");
    if (blank > 0)
      ui.ShowWarning("The predicted class was left blank in " + std::to_string(blank) + " record" +
                     (blank >= 2 ? "s" : "") + ": the class of " + target.ClassVariable +
                     " is not a whole number that the variable " + vars.front().name +
                     " can hold. The scores were written.");
    return true;
  } catch (const Refused& stop) {
    ui.ShowError(stop.message);
  } catch (const std::exception& e) {
    ui.ShowError("The results could not be saved to " + cp1252::FromUtf8(target.DataFileName.string()) + ": " +
                 e.what());
  }
  ui.ShowProgress(0);
  if (reopened || !dm.Table1Active()) {
    try {
      ReopenForReading(dm, target, added);
    } catch (...) {
    }
  }
  return false;
}

}  // namespace lexi
