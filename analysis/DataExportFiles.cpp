// The export's destinations: a new file of one of five kinds, or the
// current data file.
#include <algorithm>
#include <cmath>
#include <cstring>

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
    table->BatchAppends(true);
    const int crossCount = static_cast<int>(in.CrossVariables.size());
    // Keyword columns stored as integers get their 0 written; binary ones
    // hold 0 in a new record already.
    std::vector<uint8_t> integers(vars.size());
    std::vector<int> integerFields;
    for (size_t k = 0; k < vars.size(); ++k) {
      const int field = 1 + crossCount + static_cast<int>(k);
      integers[k] = HoldsIntegers(table->Field(field));
      if (integers[k]) integerFields.push_back(field);
    }
    DataMatrix::RowReader reader(m);
    for (size_t r = 0; r < m.RowCount(); ++r) {
      table->Append();
      table->SetNumber(0, m.RecordNumber(r));
      for (int c = 0; c < crossCount; ++c)
        SetCrossValue(*table, 1 + c, m.Store().CaseCrossValue(m.CaseIndex(r), c));
      for (int field : integerFields) table->SetNumber(field, 0.0);
      for (const auto& [k, v] : reader.Next()) {
        if (v == 0.0 && !integers[k]) continue;
        table->SetNumber(1 + crossCount + static_cast<int>(k), integers[k] ? std::round(v) : v);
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
    // Only a host data file sizes its fields by the largest values.
    const DataMatrix m =
        DataMatrix::Build(*in.Store, in.Keywords, choice.TypeOfData, target == ExportTarget::HostFile);
    switch (target) {
      case ExportTarget::HostFile: WriteHostFile(in, m, choice, file, ui); break;
      case ExportTarget::Tab:
      case ExportTarget::Csv: {
        char delimiter = target == ExportTarget::Tab ? '\t' : ',';
        const char decimal = ui.DecimalSeparator();
        if (delimiter == decimal) delimiter = ';';
        AtomicFileWriter out(file);
        WriteMatrixDelimited(m, Headings(in, choice), delimiter, decimal, out);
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

// The exported values written into every record of the data file while
// it is made anew: a counted case's record gets its values (0 where the
// case lacks the keyword), every other record the missing value. The
// fields' bytes of both kinds of record are made once and copied in runs.
class AppendedValues final : public DbfRecordFiller {
 public:
  AppendedValues(const AppendPlan& plan, const DataMatrix& matrix, std::string fileName)
      : plan_(plan), m_(matrix), rows_(matrix), fileName_(std::move(fileName)) {}

  void Begin(const std::vector<DbfField>& fields, int nullFlagsOffset) override {
    nullFlags_ = nullFlagsOffset;
    size_t length = 0;
    for (const DbfField& f : fields) length = std::max(length, static_cast<size_t>(f.offset + f.width));
    // The fields' bytes only: null flags (Visual FoxPro) are set per record.
    counted_.assign(length, '\0');
    missing_.assign(length, '\0');
    std::vector<std::pair<int, int>> spans;  // the fields' bytes: offset, end
    for (const std::string& name : plan_.names) {
      const std::string up = Upper(name);
      auto f = std::find_if(fields.begin(), fields.end(), [&](const DbfField& x) { return Upper(x.name) == up; });
      if (f == fields.end()) throw DbfError(fileName_ + " has no field " + name);
      fields_.push_back(&*f);
      integers_.push_back(HoldsIntegers(*f));
      Put(counted_.data(), *f, 0.0, -1);
      PutFieldMissing(missing_.data(), *f, -1);
      spans.emplace_back(f->offset, f->offset + f->width);
    }
    std::sort(spans.begin(), spans.end());
    for (const auto& [from, to] : spans) {
      if (!runs_.empty() && runs_.back().second >= from)
        runs_.back().second = std::max(runs_.back().second, to);
      else
        runs_.emplace_back(from, to);
    }
  }

  void Fill(uint32_t recno, char* record) override {
    for (; next_ < m_.RowCount() && m_.RecordNumber(next_) < recno; ++next_) rows_.Next();
    if (next_ == m_.RowCount() || m_.RecordNumber(next_) != recno) {
      Copy(missing_, record);
      if (nullFlags_ >= 0)
        for (const DbfField* f : fields_) PutFieldMissing(record, *f, nullFlags_);
      return;
    }
    // A record counted twice keeps the values of its last case.
    for (; next_ < m_.RowCount() && m_.RecordNumber(next_) == recno; ++next_) {
      Copy(counted_, record);
      if (nullFlags_ >= 0)
        for (const DbfField* f : fields_) Put(record, *f, 0.0, nullFlags_);
      for (const auto& [k, v] : rows_.Next())
        Put(record, *fields_[k], integers_[k] ? std::round(v) : v, nullFlags_);
    }
  }

 private:
  void Put(char* record, const DbfField& f, double v, int nullFlags) const {
    if (auto why = DbfPutNumber(record, f, nullFlags, v))
      throw DbfError("field " + f.name + " of " + fileName_ + ": " + *why);
  }
  void Copy(const std::string& from, char* record) const {
    for (const auto& [a, b] : runs_) std::memcpy(record + a, from.data() + a, static_cast<size_t>(b - a));
  }

  const AppendPlan& plan_;
  const DataMatrix& m_;
  DataMatrix::RowReader rows_;  // at row next_
  std::string fileName_;
  int nullFlags_ = -1;
  std::vector<const DbfField*> fields_;  // per keyword
  std::vector<uint8_t> integers_;
  std::string counted_, missing_;        // the fields' bytes of both kinds
  std::vector<std::pair<int, int>> runs_;
  size_t next_ = 0;                      // the first matrix row not passed
};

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
    // The values are written as the new data file is made.
    ui.SetStatusText(fields.empty() ? "Entering new values" : "Creating new variables");
    AppendedValues values(plan, m, in.DataFileName.filename().string());
    std::unique_ptr<DbfRewrite> set = RewriteDataFile(in.DataFileName, fields, ui, &values);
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
