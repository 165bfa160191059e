/*
 * Changes the host's dBASE data file and tables: it adds empty fields, rebuilds the file with new
 * fields, writes one integer into several fields of the current record, creates a table from a
 * field-spec text, and drops the table's index order. Both AppendDbfFields overloads and
 * RewriteDataFile go through WithFieldsAdded. It cuts each name to 10 characters, passes the
 * platform's progress percentages to the UI while letting events run, and hides the progress bar
 * again whether the addition succeeds or throws.
 */
#include "engine/HostDataFile.h"

#include "engine/UiServices.h"
#include "engine/CaseRecords.h"
#include "engine/DataModule.h"
#include "platform/DbfRewrite.h"
#include "platform/DbfTable.h"

#include <optional>

namespace lexi {

void AppendDbfFields(const std::filesystem::path& dbfFileName, const std::vector<std::string>& names,
                     char fieldType, int decimals, int width, UiServices& ui) {
  // The width argument only counts for other types: 'I' with width 12 still makes a 4-byte field.
  int length = fieldType == 'B' ? 8 : fieldType == 'I' ? 4 : width;
  std::vector<DbfFieldSpec> specs;
  for (const std::string& name : names) specs.push_back({name, fieldType, length, decimals});
  AppendDbfFields(dbfFileName, specs, ui);
}

namespace hostdatafile_impl {
// Runs `add` with the names cut to 10 characters and its progress shown.
template <class Add>
auto WithFieldsAdded(const std::vector<DbfFieldSpec>& fields, UiServices& ui, Add add) {
  std::vector<DbfFieldSpec> specs = fields;
  for (DbfFieldSpec& s : specs) s.name = s.name.substr(0, 10);
  const auto progress = [&ui](int percent) {
    ui.ShowProgress(percent);
    ui.ProcessEvents();
  };
  try {
    auto result = add(specs, progress);
    ui.ShowProgress(0);
    return result;
  } catch (...) {
    ui.ShowProgress(0);
    throw;
  }
}
}  // namespace hostdatafile_impl

void AppendDbfFields(const std::filesystem::path& dbfFileName, const std::vector<DbfFieldSpec>& fields,
                     UiServices& ui) {
  hostdatafile_impl::WithFieldsAdded(fields, ui, [&](const auto& specs, const auto& progress) {
    DbfAddFields(dbfFileName, specs, progress);
    // WithFieldsAdded stores and returns the lambda's result, so a lambda returning nothing would
    // not compile; the true is discarded.
    return true;
  });
}

std::unique_ptr<DbfRewrite> RewriteDataFile(const std::filesystem::path& dbfFileName,
                                            const std::vector<DbfFieldSpec>& fields, UiServices& ui,
                                            DbfRecordFiller* filler) {
  return hostdatafile_impl::WithFieldsAdded(fields, ui, [&](const auto& specs, const auto& progress) {
    return std::make_unique<DbfRewrite>(dbfFileName, specs, progress, false, filler);
  });
}

void WriteIntegerToFields(DbfTable& table, const std::vector<std::string>& fieldNames, int64_t value) {
  // The fields are set one by one and posted together. If any field is missing or refuses the
  // value, Cancel drops the fields already set before the error goes on.
  try {
    for (const std::string& name : fieldNames) {
      std::optional<int> field = table.FieldIndex(name);
      if (!field) throw DbfError(table.Path().filename().string() + " has no field " + name);
      table.SetInteger(*field, value);
    }
    table.Post();
  } catch (...) {
    table.Cancel();
    throw;
  }
}

}  // namespace lexi

namespace lexi {

std::unique_ptr<DbfTable> CreateTableFromSpec(FieldSpec& spec, const std::filesystem::path& fileName) {
  std::vector<DbfFieldSpec> fields;
  std::string_view text = spec.Text;
  // Items are split at ';' and each item at ','. A trailing ';' or ";;" gives an empty item, which
  // is skipped, so "NAME,C,20,0;" yields one field.
  while (!text.empty()) {
    size_t end = text.find(';');
    std::string_view item = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (item.empty()) continue;
    std::vector<std::string> parts;
    size_t at = 0;
    while (true) {
      size_t comma = item.find(',', at);
      parts.emplace_back(item.substr(at, comma == std::string_view::npos ? comma : comma - at));
      if (comma == std::string_view::npos) break;
      at = comma + 1;
    }
    std::optional<char> type = parts.size() == 4 ? DbfTypeFromName(parts[1]) : std::nullopt;
    std::optional<int> width, decimals;
    if (type) {
      // std::stoi throws on text with no leading number or one outside int; that is swallowed and
      // leaves width or decimals empty, so the check below reports the item. Text after a leading
      // number is ignored: "20x" reads as 20.
      try {
        width = std::stoi(parts[2]);
        decimals = std::stoi(parts[3]);
      } catch (const std::exception&) {
      }
    }
    if (!type || !width || !decimals) throw DbfError("cannot read the field specification \"" + std::string(item) + "\"");
    fields.push_back(DbfFieldSpec{parts[0], *type, *width, *decimals});
  }
  auto table = DbfTable::Create(fileName, fields);
  // The spec is cleared only once the table exists; when parsing or Create throws, its text is
  // kept.
  spec.ClearFieldSpec();
  return table;
}

void CloseTableIndexes(TDM& dm) {
  try {
    if (dm.Table1Active()) dm.SetTable1Order(nullptr);
  } catch (...) {
  }
}

}  // namespace lexi
