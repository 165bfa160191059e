#include "engine/HostDataFile.h"

#include "engine/UiServices.h"
#include "platform/DbfTable.h"

namespace lexi {

void AppendDbfFields(const std::filesystem::path& dbfFileName, const std::vector<std::string>& names,
                     char fieldType, int decimals, int width, UiServices& ui) {
  int length = fieldType == 'B' ? 8 : fieldType == 'I' ? 4 : width;
  std::vector<DbfFieldSpec> specs;
  for (const std::string& name : names) specs.push_back({name.substr(0, 10), fieldType, length, decimals});
  try {
    DbfAddFields(dbfFileName, specs, [&ui](int percent) {
      ui.ShowProgress(percent);
      ui.ProcessEvents();
    });
  } catch (...) {
    ui.ShowProgress(0);
    throw;
  }
  ui.ShowProgress(0);
}

void WriteIntegerToFields(DbfTable& table, const std::vector<std::string>& fieldNames, int64_t value) {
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
