// The export's destinations: a new file of one of five kinds, or the
// current data file.
#include <algorithm>
#include <cmath>

#include "analysis/DataExport.h"
#include "analysis/GridSaving.h"
#include "engine/DataFileWrite.h"
#include "engine/DataModule.h"
#include "engine/HostDataFile.h"
#include "engine/HostVariables.h"
#include "engine/NumberFormat.h"
#include "engine/UiServices.h"
#include "platform/AtomicFile.h"
#include "platform/Cp1252.h"
#include "platform/DbfRewrite.h"
#include "platform/DbfTable.h"
#include "platform/TextFile.h"

namespace lexi {

namespace dataexportfiles_impl {

namespace fs = std::filesystem;

// An export stopped with a message for the user.
struct ExportStop {
  std::string message;
};

std::string Upper(std::string_view s) { return cp1252::ToUpper(s); }

int Digits(uint64_t n) {
  int d = 1;
  while (n >= 10) n /= 10, ++d;
  return d;
}

bool SameFileName(const fs::path& a, const fs::path& b) {
  return Upper(fs::absolute(a).lexically_normal().string()) == Upper(fs::absolute(b).lexically_normal().string());
}

void Progress(UiServices& ui, size_t done, size_t total) {
  if (done % 50 != 0 || total == 0) return;
  ui.ShowProgress(100.0 * static_cast<double>(done) / static_cast<double>(total));
  ui.ProcessEvents();
}

bool HoldsIntegers(const DbfField& f) { return f.type == 'I' || ((f.type == 'N' || f.type == 'F') && f.decimals == 0); }

// Characters a value needs in an N field with these decimals.
size_t NumberWidth(double v, int decimals) {
  char buf[400];
  int n = std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return n < 0 ? 400 : static_cast<size_t>(n);
}

std::vector<std::string> ReadStrLines(const fs::path& dataFileName) {
  const fs::path str = HostMetadataPath(dataFileName, ".STR");
  std::error_code ec;
  if (!fs::exists(str, ec)) return {};
  try {
    return ReadTextLines(str);
  } catch (const FileError&) {
    return {};
  }
}

// The data file's field of a cross variable (letter case ignored).
const DbfField* FieldNamed(const DbfTable& table, std::string_view name) {
  const std::string up = Upper(name);
  for (const DbfField& f : table.Fields())
    if (Upper(f.name) == up) return &f;
  return nullptr;
}

// The new file's field of a cross variable: a copy of the data file's own.
void AddCrossFieldSpec(FieldSpec& spec, const std::string& name, const DbfField* f) {
  if (!f) {
    spec.AddFieldSpec(name, "C", 254, 0);
    return;
  }
  switch (f->type) {
    case 'L': spec.AddFieldSpec(name, "L", 1, 0); return;
    case 'B':
    case 'Y': spec.AddFieldSpec(name, "B", 8, 0); return;
    case 'D':
    case 'T': spec.AddFieldSpec(name, "D", 8, 0); return;
    case 'I': spec.AddFieldSpec(name, "INTEGER", 4, 0); return;
    case 'N':
    case 'F': spec.AddFieldSpec(name, std::string(1, f->type), f->width, f->decimals); return;
    case 'C': spec.AddFieldSpec(name, "C", f->width, 0); return;
    default: spec.AddFieldSpec(name, "C", 254, 0); return;
  }
}

void SetCrossValue(DbfTable& t, int field, const CrossValue& v) {
  switch (v.kind) {
    case CrossValue::Kind::Empty: t.SetNull(field); return;
    case CrossValue::Kind::Number: t.SetNumber(field, v.number); return;
    case CrossValue::Kind::Text: {
      std::string text = v.Text();
      const DbfField& f = t.Field(field);
      if (f.type == 'C' && text.size() > static_cast<size_t>(f.width)) text.resize(static_cast<size_t>(f.width));
      t.SetString(field, text);
      return;
    }
  }
}

// Step: a new host data file and its ".STR".
void WriteHostFile(const DataExportInput& in, const DataMatrix& m, const ExportChoice& choice, const fs::path& file,
                   UiServices& ui) {
  if (in.Keywords.size() > kMaxHostFileKeywords)
    throw ExportStop{"Too many variables a Tabulon files! Please select another file format."};
  const DbfTable& data = in.DM->Table1();
  FieldSpec spec;
  spec.ClearFieldSpec();
  spec.AddFieldSpec("CASENO", "N", std::max(6, Digits(m.MaxRecordNumber())), 0);
  std::vector<std::string> taken{"CASENO"};
  for (const std::string& v : in.CrossVariables) {
    AddCrossFieldSpec(spec, v, FieldNamed(data, v));
    taken.push_back(Upper(v));
  }
  const std::vector<ExportVariable> vars = NewFileKeywordNames(in.Keywords, choice, taken);
  for (size_t k = 0; k < vars.size(); ++k) {
    if (vars[k].type == 'I')
      spec.AddFieldSpec(vars[k].name, "N", std::max(6, static_cast<int>(NumberWidth(std::round(m.ColumnMax(k)), 0))), 0);
    else
      spec.AddFieldSpec(vars[k].name, "B", 8, 0);
  }
  std::vector<std::string> crossNames;
  for (const std::string& v : in.CrossVariables) crossNames.push_back(v);
  const std::vector<std::string> str =
      NewFileStrLines(ReadStrLines(in.DataFileName), crossNames, vars, in.Keywords, choice.TypeOfData);

  // The table is made under a work name and renamed over the target only
  // when complete, as its ".STR" afterwards.
  AtomicFileWriter work(file);
  const fs::path workPath = work.ReleaseWorkPath();
  ui.SetStatusText("Saving data file");
  {
    auto table = CreateTableFromSpec(spec, workPath);
    const int crossCount = static_cast<int>(in.CrossVariables.size());
    std::vector<double> values;
    for (size_t r = 0; r < m.RowCount(); ++r) {
      table->Append();
      table->SetNumber(0, m.RecordNumber(r));
      for (int c = 0; c < crossCount; ++c)
        SetCrossValue(*table, 1 + c, m.Store().CaseCrossValue(m.CaseIndex(r), c));
      m.RowValues(r, values);
      for (size_t k = 0; k < values.size(); ++k) {
        const int field = 1 + crossCount + static_cast<int>(k);
        // A new record's binary fields hold 0 already.
        if (values[k] == 0.0 && table->Field(field).type == 'B') continue;
        table->SetNumber(field, HoldsIntegers(table->Field(field)) ? std::round(values[k]) : values[k]);
      }
      table->Post();
      Progress(ui, r + 1, m.RowCount());
    }
    table->Close();
  }
  work.Commit();
  fs::path strFile = file;
  strFile.replace_extension(".STR");
  WriteTextLines(strFile, str);
}

std::vector<std::string> Headings(const DataExportInput& in, const ExportChoice& choice) {
  std::vector<std::string> h{"CASENO"};
  for (const std::string& v : in.CrossVariables) h.push_back(v);
  for (std::string& n : TextFileKeywordNames(in.Keywords, choice)) h.push_back(std::move(n));
  return h;
}

// The matrix needs the per-case records of a count.
bool HasRecords(const DataExportInput& in, UiServices& ui) {
  if (in.Store) return true;
  ui.ShowError("There are no per-case keyword records to export. Count the words first, with \"Disable "
               "crosstab and cluster (faster)\" unchecked.");
  return false;
}

// The name written for a format whose extension is ext: a typed name keeps
// its extension when it is ext in any letter case, and gets ext otherwise
// (without one, or with another format's), so that the file's extension
// always tells its format.
fs::path WithFormatExtension(fs::path p, std::string_view ext) {
  if (Upper(p.extension().string()) != ext) p.replace_extension(ext);
  return p;
}

}  // namespace dataexportfiles_impl

bool ExportToNewFile(const DataExportInput& in, const ExportChoice& choice, const std::filesystem::path& chosen,
                     int entry, UiServices& ui) {
  using namespace dataexportfiles_impl;
  namespace fs = std::filesystem;
  if (!HasRecords(in, ui)) return false;
  const ExportTarget target = static_cast<ExportTarget>(std::clamp(entry, 1, 5));
  fs::path file;
  switch (target) {
    case ExportTarget::HostFile: file = WithFormatExtension(chosen, ".DBF"); break;
    case ExportTarget::Tab: file = WithFormatExtension(chosen, ".TAB"); break;
    case ExportTarget::Csv: file = WithFormatExtension(chosen, ".CSV"); break;
    case ExportTarget::Html: {
      const std::string ext = Upper(chosen.extension().string());
      file = ext == ".HTML" || ext == ".HTM" ? chosen : fs::path(chosen).replace_extension(".HTML");
      break;
    }
    case ExportTarget::Worksheet: file = GridFileNameFor(chosen, GridFormat::Excel); break;
  }
  const fs::path dataStr = HostMetadataPath(in.DataFileName, ".STR");
  fs::path newStr = file;
  newStr.replace_extension(".STR");
  if (SameFileName(file, in.DataFileName) || SameFileName(file, dataStr) ||
      (target == ExportTarget::HostFile && SameFileName(newStr, dataStr))) {
    ui.ShowError("The export cannot replace the data file " + in.DataFileName.filename().string() +
                 " or its variable descriptions. Please choose another file name.");
    return false;
  }
  try {
    const DataMatrix m = DataMatrix::Build(*in.Store, in.Keywords, choice.TypeOfData);
    switch (target) {
      case ExportTarget::HostFile: WriteHostFile(in, m, choice, file, ui); break;
      case ExportTarget::Tab:
      case ExportTarget::Csv: {
        char delimiter = target == ExportTarget::Tab ? '\t' : ',';
        const char decimal = ui.DecimalSeparator();
        if (delimiter == decimal) delimiter = ';';
        DataMatrixGrid grid(m, Headings(in, choice), decimal);
        AtomicFileWriter out(file);
        WriteGridDelimited(grid, delimiter, out);
        out.Commit();
        break;
      }
      case ExportTarget::Html:
        WriteGridInFormat(DataMatrixGrid(m, Headings(in, choice), '.'), GridFormat::Html, file);
        break;
      case ExportTarget::Worksheet: {
        DataMatrixGrid grid(m, Headings(in, choice), '.');
        const fs::path tab = GridFileNameFor(chosen, GridFormat::Tab);
        if (auto message = WorksheetFallbackMessage(m.RowCount() + 1, static_cast<size_t>(grid.ColCount()), tab)) {
          ui.ShowInformation(*message);
          WriteGridInFormat(grid, GridFormat::Tab, tab);
        } else {
          WriteGridInFormat(grid, GridFormat::Excel, file);
        }
        break;
      }
    }
  } catch (const ExportStop& stop) {
    ui.ShowProgress(0);
    ui.ShowError(stop.message);
    return false;
  } catch (const std::exception& e) {
    ui.ShowProgress(0);
    ui.ShowError("The data could not be saved to " + file.string() + ": " + e.what());
    return false;
  }
  ui.ShowProgress(0);
  ui.SetStatusText("Data saved");
  return true;
}

namespace dataexportfiles_impl {

struct AppendPlan {
  std::vector<std::string> names;     // per keyword
  std::vector<std::string> newNames;  // not yet fields
  char newType = 'N';
  int newWidth = 5;
};

// The data file's ".STR" after the append, planned once the values are
// written, from the file as it is then: lines another program added
// meanwhile stay. A ".STR" that exists but cannot be read stops the export
// (it would be replaced by a new one).
std::string AppendedStrFile(const DataExportInput& in, const AppendPlan& p, const ExportChoice& choice) {
  const fs::path str = HostMetadataPath(in.DataFileName, ".STR");
  std::error_code ec;
  std::vector<std::string> lines;
  if (fs::exists(str, ec)) lines = ReadTextLines(str);
  return JoinLinesCrlf(AppendModeStrLines(std::move(lines), p.names, in.Keywords, choice.TypeOfData));
}

// Every check of the append, before anything is written.
AppendPlan PlanAppend(const DataExportInput& in, const DataMatrix& m, const ExportChoice& choice, const DbfTable& data,
                      const DataFileWriteGuard& guard) {
  AppendPlan p;
  std::vector<std::string> fields;
  for (const DbfField& f : data.Fields()) fields.push_back(f.name);
  p.names = AppendKeywordNames(in.Keywords, choice);
  const bool percent = choice.TypeOfData == kExportPercent;
  p.newType = percent ? 'B' : 'N';
  double largest = 0;
  for (size_t k = 0; k < m.KeywordCount(); ++k) largest = std::max(largest, m.ColumnMax(k));
  p.newWidth = std::max(5, static_cast<int>(NumberWidth(std::round(largest), 0)));
  for (size_t k = 0; k < p.names.size(); ++k) {
    const DbfField* f = FieldNamed(data, p.names[k]);
    if (!f) {
      p.newNames.push_back(p.names[k]);
      continue;
    }
    p.names[k] = f->name;
    if (auto why = guard.Refusal(data, f->name)) throw ExportStop{*why};
    const bool numeric = f->type == 'N' || f->type == 'F' || f->type == 'B' || f->type == 'I' || f->type == 'Y';
    if (!numeric || (f->type == 'B' && f->width != 8))
      throw ExportStop{"The variable " + f->name + " is not numeric and cannot hold the exported values."};
    const double max = m.ColumnMax(k);
    bool fits = true;
    if (f->type == 'N' || f->type == 'F') {
      const double stored = HoldsIntegers(*f) ? std::round(max) : max;
      fits = NumberWidth(stored, f->decimals) <= static_cast<size_t>(f->width);
    } else if (f->type == 'I') {
      fits = std::round(max) <= 2147483647.0;
    }
    if (!fits)
      throw ExportStop{"The variable " + f->name + " is too narrow for the exported values (largest value " +
                       FormatGeneral(max) + ")."};
  }
  if (m.MaxRecordNumber() > data.RecordCount())
    throw ExportStop{"The data file has fewer records than the last count read (record " +
                     std::to_string(m.MaxRecordNumber()) + "). Please recount before exporting."};
  if (p.newNames.size() + fields.size() > kMaxDataFileFields) throw ExportStop{"Too many variables"};
  AppendedStrFile(in, p, choice);  // a ".STR" that cannot be read stops the export now
  return p;
}

// Writes the fields of one record.
void FillRecord(DbfTable& t, const std::vector<int>& fields, const std::vector<double>& values) {
  for (size_t k = 0; k < fields.size(); ++k) {
    const int f = fields[k];
    t.SetNumber(f, HoldsIntegers(t.Field(f)) ? std::round(values[k]) : values[k]);
  }
  t.Post();
}

// The values into the new data file t (every record: missing where the
// case was not counted).
void WriteAppendedValues(DbfTable& t, const AppendPlan& p, const DataMatrix& m, UiServices& ui) {
  std::vector<int> fields;
  for (const std::string& n : p.names) {
    const std::optional<int> f = t.FieldIndex(n);
    if (!f) throw DbfError(t.Path().filename().string() + " has no field " + n);
    fields.push_back(*f);
  }
  ui.SetStatusText("Initializing values");
  std::vector<uint32_t> counted;
  for (size_t r = 0; r < m.RowCount(); ++r) counted.push_back(m.RecordNumber(r));
  SetMissingOutside(t, fields, std::move(counted), ui);
  ui.SetStatusText("Entering new values");
  std::vector<double> values;
  for (size_t r = 0; r < m.RowCount(); ++r) {
    t.Go(m.RecordNumber(r));
    m.RowValues(r, values);
    FillRecord(t, fields, values);
    Progress(ui, r + 1, m.RowCount());
  }
}

}  // namespace dataexportfiles_impl

bool ExportAppend(const DataExportInput& in, const ExportChoice& choice, UiServices& ui) {
  using namespace dataexportfiles_impl;
  if (!AppendToAllowed(in.DataFileName) || !HasRecords(in, ui)) return false;
  TDM& dm = *in.DM;
  std::vector<std::string> protectedVars = in.TextVariables;
  protectedVars.insert(protectedVars.end(), in.CrossVariables.begin(), in.CrossVariables.end());
  if (!in.WeightVariable.empty()) protectedVars.push_back(in.WeightVariable);
  bool reopened = false;
  try {
    const DataMatrix m = DataMatrix::Build(*in.Store, in.Keywords, choice.TypeOfData);
    DataFileWriteGuard guard =
        MakeDataFileWriteGuard(dm.Table1(), in.IndexFileName, &dm.Table1Cursor().Order(), protectedVars);
    AppendPlan plan = PlanAppend(in, m, choice, dm.Table1(), guard);
    if (!ui.AskYesNo("Add " + std::to_string(plan.newNames.size()) + " and replace " +
                     std::to_string(plan.names.size() - plan.newNames.size()) + " variables?"))
      return false;
    // The data file is opened for writing before anything changes, so a
    // file that cannot be written changes nothing.
    try {
      ReopenTable1(dm, DbfTable::Mode::Write);
    } catch (const DbfError& e) {
      throw ExportStop{CannotWriteDataFileMessage(in.DataFileName, e.what())};
    }
    reopened = true;
    // The data file, its memo file and its ".STR" are made anew as one set
    // and put in place whole or not at all.
    std::vector<DbfFieldSpec> fields;
    for (const std::string& name : plan.newNames)
      fields.push_back({name, plan.newType, plan.newType == 'B' ? 8 : plan.newWidth, 0});
    if (!fields.empty()) ui.SetStatusText("Creating new variables");
    std::unique_ptr<DbfRewrite> set = RewriteDataFile(in.DataFileName, fields, ui);
    WriteAppendedValues(set->Table(), plan, m, ui);
    set->AddFile(HostMetadataPath(in.DataFileName, ".STR"), AppendedStrFile(in, plan, choice));
    set->Commit();
    dm.OpenTable1(in.DataFileName, DbfTable::Mode::Read);
    if (in.ApplyCategoryFilter) in.ApplyCategoryFilter();
  } catch (const ExportStop& stop) {
    ui.ShowProgress(0);
    ui.ShowError(stop.message);
    if (reopened) {
      try {
        dm.OpenTable1(in.DataFileName, DbfTable::Mode::Read);
        if (in.ApplyCategoryFilter) in.ApplyCategoryFilter();
      } catch (...) {
      }
    }
    return false;
  } catch (const std::exception& e) {
    ui.ShowProgress(0);
    ui.ShowError("The data could not be saved to " + in.DataFileName.string() + ": " + e.what());
    try {
      if (!dm.Table1Active() || reopened) {
        dm.OpenTable1(in.DataFileName, DbfTable::Mode::Read);
        if (in.ApplyCategoryFilter) in.ApplyCategoryFilter();
      }
    } catch (...) {
    }
    return false;
  }
  ui.ShowProgress(0);
  ui.SetStatusText("Data saved");
  return true;
}

bool SaveDataMatrix(const DataExportInput& in, const ExportChoice& choice, UiServices& ui) {
  if (!dataexportfiles_impl::HasRecords(in, ui)) return false;
  if (choice.VarPrefix.empty() || !cp1252::IsLetter(static_cast<unsigned char>(choice.VarPrefix[0]))) {
    ui.ShowError("The variable prefix must begin with a letter.");
    return false;
  }
  if (choice.AppendTo && AppendToAllowed(in.DataFileName)) return ExportAppend(in, choice, ui);
  FileChoice fc;
  fc.caption = std::string(kDataExportTitle);
  fc.filter = std::string(kDataExportFilter);
  fc.initialFolder = in.DataFileName.parent_path();
  int entry = 1;
  std::optional<std::filesystem::path> chosen = ui.ChooseSaveFile(fc, &entry);
  if (!chosen) return false;
  return ExportToNewFile(in, choice, *chosen, entry, ui);
}

}  // namespace lexi
