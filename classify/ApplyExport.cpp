/*
 * Writes a classifier's predicted class and per-class scores back into the dBase data file.
 * ExportPredictions drives the steps in order. ChosenVariables names and checks the variables,
 * CheckExisting matches them to existing fields under the write guard, and PlanValues converts
 * every value against its field into an ExportPlan. Only after the user confirms is the table
 * reopened for writing; AddNewVariables then appends fields and WriteRecords stores the values.
 * Afterwards the ".STR"/".VLB" lines are appended and the table is reopened for reading. Refused
 * carries a message that is shown to the user unchanged.
 */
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
#include "platform/TextFile.h"

namespace lexi {

namespace apply_export_impl {

// A variable the export writes.
struct ExportVariable {
  std::string name;
  // True for the predicted-class variable, false for a score variable; this choice decides field
  // type, width and value source.
  bool predicted = false;
  std::string label;  // its ".STR" label
  // Set by CheckExisting when a field of that name is already in the table.
  bool exists = false;
};

// Thrown to stop the export; ExportPredictions shows its message as is.
struct Refused {
  std::string message;
};

bool IsNumericField(const DbfField& f) {
  // 'B' counts only at width 8, the width ShapeOf and AddNewVariables give new score fields.
  return f.type == 'N' || f.type == 'F' || f.type == 'I' || (f.type == 'B' && f.width == 8);
}

// Case-insensitive match on the field name; returns a pointer into the table's field list, or null
// when there is no such field.
const DbfField* FieldNamed(const DbfTable& table, const std::string& name) {
  const std::string up = cp1252::ToUpper(name);
  for (const DbfField& f : table.Fields())
    if (cp1252::ToUpper(f.name) == up) return &f;
  return nullptr;
}

// The predicted variable comes first, then one score variable per class label, named Prefix plus
// 1..n. For example, prefix "SC" with three classes gives SC1, SC2 and SC3. Text, cross, class and
// weight variable names are refused.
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
    // The result is not checked here because ExportNameProblem already rejected every name for
    // which MakeFieldName fails.
    MakeFieldName(v.name);
  }
  // Duplicates are compared after upper-casing and field-name conversion, so two different inputs
  // can collide here.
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
    // The field's own spelling is used from here on, so later FieldIndex lookups and messages name
    // the field as the file has it.
    v.name = f->name;
    if (std::optional<std::string> why = guard.Refusal(table, f->name)) throw Refused{*why};
    if (!IsNumericField(*f)) throw Refused{"The variable " + f->name + " is not numeric and cannot hold the results."};
  }
}

// The field a variable is written into: its own, or the one it gets.
DbfField ShapeOf(const ExportVariable& v, const DbfTable& table) {
  // exists is set only when FieldNamed found the field in this table, so this lookup finds it
  // again.
  if (v.exists) return *FieldNamed(table, v.name);
  DbfField f;
  f.name = v.name;
  // These shapes must match the DbfFieldSpec that AddNewVariables creates, since values are
  // checked against them before the fields exist.
  f.type = v.predicted ? 'N' : 'B';
  f.width = v.predicted ? 6 : 8;
  return f;
}

// The class value of a predicted label as a whole number its field holds.
std::optional<double> StoredClass(const DbfField& f, const std::string& valueText) {
  // For example, "3" gives 3 when the field can hold it, while "2.5" or non-numeric text gives
  // nothing and the class is left blank.
  const std::optional<double> v = ParseHostNumber(valueText);
  if (!v || *v != std::floor(*v) || !NumberFitsField(f, *v)) return std::nullopt;
  return *v;
}

// One classified record's values, per variable (nothing: missing).
struct RecordValues {
  uint32_t record = 0;
  std::vector<std::optional<double>> values;
};

// Every value checked against its field before anything is written.
struct ExportPlan {
  std::vector<RecordValues> records;
  int blank = 0;                  // predicted classes left blank
  std::vector<uint32_t> outside;  // record numbers the data file does not have
};

ExportPlan PlanValues(const PredictionTarget& target, const std::vector<ExportVariable>& vars,
                      const PredictionRows& rows, const DbfTable& table) {
  std::vector<DbfField> shapes;
  for (const ExportVariable& v : vars) shapes.push_back(ShapeOf(v, table));
  ExportPlan plan;
  for (size_t r = 0; r < rows.Records.size(); ++r) {
    const uint32_t record = rows.Records[r];
    // Record 0 and numbers past the last record are collected for the closing warning instead of
    // stopping the export.
    if (record == 0 || record > table.RecordCount()) {
      plan.outside.push_back(record);
      continue;
    }
    RecordValues rv{record, {}};
    // score counts only score variables, so the k-th variable that is a score reads cell score of
    // the row, whatever predicted variable sits before it.
    size_t score = 0;
    for (size_t k = 0; k < vars.size(); ++k) {
      if (vars[k].predicted) {
        const std::string& label = r < rows.Predicted.size() ? rows.Predicted[r] : std::string();
        const std::string valueText =
            target.Variables ? target.Variables->ValueOfLabel(label, target.ClassVariable) : label;
        rv.values.push_back(StoredClass(shapes[k], valueText));
        // Only a non-empty label that cannot be stored is counted as blanked; an absent prediction
        // stays missing without a warning.
        if (!rv.values.back() && !label.empty()) ++plan.blank;
        continue;
      }
      // This static empty vector gives the reference something to bind to when a row has no
      // scores.
      static const std::vector<std::string> none;
      const std::vector<std::string>& cells = r < rows.Scores.size() ? rows.Scores[r] : none;
      const std::string cell = score < cells.size() ? cells[score] : std::string();
      ++score;
      const std::optional<double> v = ParseHostNumber(cell);
      // A score that does not fit refuses the whole export before anything is written, unlike a
      // predicted class, which is only blanked.
      if (v && !NumberFitsField(shapes[k], *v))
        throw Refused{"The variable " + shapes[k].name + " cannot hold the score " + cell + " of record " +
                      std::to_string(record) + ". Please choose another variable. Nothing was changed."};
      rv.values.push_back(v);
    }
    plan.records.push_back(std::move(rv));
  }
  return plan;
}

// The ".STR" and ".VLB" lines of the new variables, written once their
// values are saved.
struct NewLabels {
  std::vector<std::string> str, vlb;
};

// Adds the new variables' fields, all in one go, and gives their ".STR" and
// ".VLB" lines.
NewLabels AddNewVariables(TDM& dm, const PredictionTarget& target, const std::vector<ExportVariable>& vars,
                          UiServices& ui) {
  std::vector<DbfFieldSpec> fields;
  NewLabels labels;
  std::vector<std::string>& str = labels.str;
  std::vector<std::string>& vlb = labels.vlb;
  for (const ExportVariable& v : vars) {
    if (v.exists) continue;
    fields.push_back(v.predicted ? DbfFieldSpec{v.name, 'N', 6, 0} : DbfFieldSpec{v.name, 'B', 8, 0});
    str.push_back(StrCountLine(v.name, v.label, true));
    if (v.predicted) {
      const int index = target.Variables ? target.Variables->IndexOfVariable(target.ClassVariable) : -1;
      // vlb is assigned rather than appended because ChosenVariables yields at most one predicted
      // variable.
      vlb = VlbBlock(v.name, index >= 0 ? (*target.Variables)[index].ValueLabels : std::vector<std::string>{});
    }
  }
  if (fields.empty()) return labels;
  ui.SetStatusText("Creating new variables");
  // Indexes and tables are closed before the fields are appended to the file. Table2 is saved
  // across CloseTables and put back afterwards.
  CloseTableIndexes(dm);
  CaseRecordStore* wordTable = dm.Table2;  // CloseTables forgets it
  dm.CloseTables();
  dm.Table2 = wordTable;
  AppendDbfFields(target.DataFileName, fields, ui);
  // Reopened for writing after the append, so WriteRecords finds the new fields through
  // FieldIndex.
  dm.OpenTable1(target.DataFileName, DbfTable::Mode::Write);
  return labels;
}

// Writes the planned values; the new fields of the records that were not
// classified are missing.
void WriteRecords(TDM& dm, const std::vector<ExportVariable>& vars, const ExportPlan& plan, UiServices& ui) {
  DbfTable& t = dm.Table1();
  std::vector<int> fields, created;
  for (const ExportVariable& v : vars) {
    // fields is aligned with vars and with each RecordValues::values, index k for index k.
    fields.push_back(dm.FieldIndex(v.name));
    if (!v.exists) created.push_back(fields.back());
  }
  if (!created.empty()) {
    ui.SetStatusText("Initializing values");
    std::vector<uint32_t> classified;
    for (const RecordValues& rv : plan.records) classified.push_back(rv.record);
    // New fields of every record not in the classified list are set missing, so only planned
    // records carry values.
    SetMissingOutside(t, created, std::move(classified), ui);
  }
  ui.SetStatusText("Entering new values");
  EventPump pump(ui);
  for (size_t r = 0; r < plan.records.size(); ++r) {
    const RecordValues& rv = plan.records[r];
    t.Go(rv.record);
    for (size_t k = 0; k < fields.size(); ++k) {
      if (rv.values[k])
        t.SetNumber(fields[k], *rv.values[k]);
      else
        SetFieldMissing(t, fields[k]);
    }
    // Each record is posted before moving on; the pump shows progress only at its own points.
    t.Post();
    pump.Point([&] {
      ui.ShowProgress(100.0 * static_cast<double>(r + 1) / static_cast<double>(plan.records.size()));
    });
  }
}

// "1, 5 and 9", at most ten numbers named.
std::string RecordList(const std::vector<uint32_t>& records) {
  // For {1, 5, 9} this gives "1, 5 and 9". For 12 records it lists the first ten with commas, then
  // " and 2 more".
  std::string text;
  const size_t shown = std::min<size_t>(records.size(), 10);
  for (size_t i = 0; i < shown; ++i) {
    if (i > 0) text += i + 1 == shown && shown == records.size() ? " and " : ", ";
    text += std::to_string(records[i]);
  }
  if (shown < records.size()) text += " and " + std::to_string(records.size() - shown) + " more";
  return text;
}

// What the user is told once the results are written.
void ShowClosingMessages(const PredictionTarget& target, const std::vector<ExportVariable>& vars,
                         const ExportPlan& plan, UiServices& ui) {
  if (plan.blank > 0)
    ui.ShowWarning("The predicted class was left blank in " + std::to_string(plan.blank) + " record" +
                   (plan.blank >= 2 ? "s" : "") + ": the class of " + target.ClassVariable +
                   " is not a whole number that the variable " + vars.front().name +
                   " can hold. The scores were written.");
  if (!plan.outside.empty())
    ui.ShowWarning(std::string(plan.outside.size() >= 2 ? "The records " : "The record ") +
                   RecordList(plan.outside) + (plan.outside.size() >= 2 ? " are" : " is") +
                   " not in the data file: " + (plan.outside.size() >= 2 ? "their" : "its") +
                   " results were not saved.");
}

// The data file read-only again, its filter applied, its variables reloaded.
void ReopenForReading(TDM& dm, const PredictionTarget& target, bool reload) {
  dm.OpenTable1(target.DataFileName, DbfTable::Mode::Read);
  // The callbacks are optional. Variables are reloaded only when the caller passes reload, which
  // ExportPredictions does when fields were added.
  if (target.ApplyCategoryFilter) target.ApplyCategoryFilter();
  if (reload && target.ReloadVariables) target.ReloadVariables();
}

}  // namespace apply_export_impl

std::string ExportConfirmation(int created, int overwritten) {
  std::string text = "Do you want to";
  // For example, (2, 1) gives "Do you want to create 2 new variables and overwrite 1 existing
  // variable?".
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
  // Empty refused names, such as an unset weight variable, match nothing.
  for (const std::string& r : refused)
    if (!r.empty() && cp1252::ToUpper(r) == up) return "Cannot overwrite this variable";
  return {};
}

bool ExportPredictions(const PredictionTarget& target, const PredictionChoice& choice, const PredictionRows& rows,
                       UiServices& ui) {
  using namespace apply_export_impl;
  TDM& dm = *target.DM;
  // These flags record how far the export got: reopened for writing, fields being added, records
  // written. They decide the clean-up after the try block.
  bool reopened = false;
  bool added = false;
  bool written = false;
  std::vector<ExportVariable> vars;
  ExportPlan plan;
  NewLabels labels;
  try {
    vars = ChosenVariables(target, choice, rows);
    // No variables chosen or a declined confirmation returns false with no message and no change.
    if (vars.empty()) return false;
    // The guard is built from the current table, its index file and the cursor's order;
    // CheckExisting consults it per existing field.
    const DataFileWriteGuard guard =
        MakeDataFileWriteGuard(dm.Table1(), target.IndexFileName, &dm.Table1Cursor().Order());
    CheckExisting(vars, dm.Table1(), guard);
    plan = PlanValues(target, vars, rows, dm.Table1());
    const int overwritten = static_cast<int>(std::count_if(vars.begin(), vars.end(), [](auto& v) { return v.exists; }));
    const int created = static_cast<int>(vars.size()) - overwritten;
    if (!ui.AskYesNo(ExportConfirmation(created, overwritten))) return false;
    // Opened for writing before anything changes: a file that cannot be
    // written changes nothing.
    try {
      ReopenTable1(dm, DbfTable::Mode::Write);
    } catch (const DbfError& e) {
      // A write-mode open failure becomes a Refused with a data-file message, before any field or
      // value has changed.
      throw Refused{CannotWriteDataFileMessage(target.DataFileName, e.what())};
    }
    reopened = true;
    added = created > 0;
    labels = AddNewVariables(dm, target, vars, ui);
    WriteRecords(dm, vars, plan, ui);
    written = true;
  } catch (const Refused& stop) {
    ui.ShowError(stop.message);
  } catch (const std::exception& e) {
    ui.ShowError("The results could not be saved to " + cp1252::FromUtf8(target.DataFileName.string()) + ": " +
                 e.what());
  }
  // Progress is cleared on every path that reaches past the try block.
  ui.ShowProgress(0);
  if (written) {
    // The results are in the file; their descriptions follow, before the
    // variables are read again.
    std::string labelsNotSaved;
    try {
      // Labels are appended only after the values are written; a failure here does not undo the
      // values and is reported after the reopen.
      if (!labels.str.empty()) AppendStrLines(target.DataFileName, labels.str);
      if (!labels.vlb.empty()) AppendVlbLines(target.DataFileName, labels.vlb);
    } catch (const FileError& e) {
      labelsNotSaved = LabelsNotSavedMessage(target.DataFileName, e.what());
    }
    try {
      ReopenForReading(dm, target, added);
    } catch (const std::exception& e) {
      ui.ShowError("The results were saved, but the data file " + cp1252::FromUtf8(target.DataFileName.string()) +
                   " could not be opened again: " + e.what());
    }
    if (!labelsNotSaved.empty()) {
      ui.ShowError(labelsNotSaved);
      // When labels failed, the closing warnings and "Data saved" status are skipped.
      return true;
    }
    ui.SetStatusText("Data saved");
    ShowClosingMessages(target, vars, plan, ui);
    return true;
  }
  // The read-only open is restored after a failure that happened once the table was in write mode
  // or closed. Its errors are swallowed because a message was already shown.
  if (reopened || !dm.Table1Active()) {
    try {
      ReopenForReading(dm, target, added);
    } catch (...) {
    }
  }
  return false;
}

}  // namespace lexi
