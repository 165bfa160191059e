/*
 * Holds the single data file (Table1), a cursor over it and a reference to the UI services. The
 * global DM points to the instance that is in use. OpenTable1 replaces the table and cursor, and
 * the accessors throw logic_error when nothing is open. Field lookups ignore letter case by
 * comparing cp1252 upper-case names. Execute turns a file dialog description into a UiServices
 * file choice.
 */
#include "engine/DataModule.h"

#include <stdexcept>

#include "engine/UiServices.h"
#include "platform/Cp1252.h"

namespace lexi {

TDM* DM = nullptr;

TDM::TDM(UiServices& ui) : ui_(ui) {}

// The destructor discards any close failure.
TDM::~TDM() {
  try {
    CloseTables();
  } catch (...) {
  }
}

void TDM::OpenTable1(const std::filesystem::path& fileName, DbfTable::Mode mode) {
  // The new table is opened first, so a failed open leaves the old table and cursor in use. The
  // cursor is then reset before the old table is closed, because it refers to that table.
  auto table = DbfTable::Open(fileName, mode);
  cursor1_.reset();
  std::string closeFailure;
  if (table1_) {
    try {
      table1_->Close();
    } catch (const DbfError& e) {
      closeFailure = e.what();
    }
  }
  table1_ = std::move(table);
  cursor1_ = std::make_unique<RecordCursor>(*table1_);
  cursor1_->First();
  // The close failure of the old table is thrown only after the new table and its cursor are
  // installed at the first record.
  if (!closeFailure.empty()) throw TableCloseError(closeFailure);
}

DbfTable& TDM::Table1() const {
  if (!table1_) throw std::logic_error("The data file is not open");
  return *table1_;
}

RecordCursor& TDM::Table1Cursor() const {
  if (!cursor1_) throw std::logic_error("The data file is not open");
  return *cursor1_;
}

void TDM::SetTable1Order(std::shared_ptr<const RecordOrder> order) {
  RecordCursor& c = Table1Cursor();
  c.SetOrder(std::move(order));
  c.First();
}

void TDM::SetTable1Filter(std::string_view expression) {
  RecordCursor& c = Table1Cursor();
  c.SetFilter(expression, AdsSettings1.Xbase);
  c.First();
}

std::vector<std::string> TDM::FieldNames() const {
  std::vector<std::string> names;
  for (const DbfField& f : Table1().Fields()) names.push_back(f.name);
  return names;
}

int TDM::FieldIndex(std::string_view name) const {
  const std::string wanted = cp1252::ToUpper(name);
  const auto& fields = Table1().Fields();
  for (size_t i = 0; i < fields.size(); ++i)
    if (cp1252::ToUpper(fields[i].name) == wanted) return static_cast<int>(i);
  return -1;
}

std::string TDM::FieldText(std::string_view name) const {
  int i = FieldIndex(name);
  if (i < 0) throw DbfError("Field not found: " + std::string(name));
  return Table1().GetString(i);
}

void TDM::CloseTables() {
  cursor1_.reset();
  if (table1_) {
    // table1_ is moved out so that it is already empty even if Close throws.
    auto t = std::move(table1_);
    try {
      t->Close();
    } catch (const DbfError& e) {
      throw TableCloseError(e.what());
    }
  }
  // Table2 is cleared as well. This step is skipped when closing Table1 throws.
  Table2 = nullptr;
}

std::optional<std::filesystem::path> TDM::Execute(const TFileDialog& dialog, const std::string& caption,
                                                  const std::filesystem::path& initialFolder,
                                                  const std::string& initialName) const {
  FileChoice choice;
  choice.caption = caption;
  choice.filter = dialog.filter;
  choice.initialFolder = initialFolder;
  choice.initialName = initialName;
  choice.defaultExtension = dialog.defaultExt;
  return dialog.kind == TFileDialog::Kind::Save ? ui_.ChooseSaveFile(choice) : ui_.ChooseOpenFile(choice);
}

}  // namespace lexi
