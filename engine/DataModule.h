#pragma once
// The data module `DM` (class `TDM`): what several windows share without
// showing it: the host's data file (`Table1`) with the record order and
// filter it is read in, the word table of the disk working mode (`Table2`),
// the data engine's settings, and the common file dialogs, which are
// requests to the user-interface services.
//
// Created before the main window and destroyed after it; `DM` points to the
// one instance of the process (set in main()).
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/DbfTable.h"
#include "platform/RecordOrder.h"
#include "platform/XbaseExpr.h"

namespace lexi {

class CaseRecordStore;
class UiServices;
struct FileChoice;

// Settings of the data engine (`AdsSettings1`).
struct TAdsSettings {
  std::string DateFormat = "MM/DD/YY";  // the format of CTOD() and DTOC() (the evaluator's own)
  int NumDecimals = 2;
  bool ShowDeleted = false;             // deleted records are hidden: the orders leave them out
  XbaseSettings Xbase;                  // what compiled expressions read (the two-digit-year window)
};

// A file dialog: its kind and its FileChoice (filter "Name|*.EXT|..."; the
// window lists each extension in both letter cases).
struct TFileDialog {
  enum class Kind { Open, Save };
  Kind kind = Kind::Open;
  std::string defaultExt;  // without the dot
  std::string filter;
  bool overwritePrompt = false;
  bool pathMustExist = false;
};

// The data file that was open could not be closed cleanly (its last
// changes may not have reached the disk): thrown by TDM::OpenTable1 once
// the newly opened file is in place.
class TableCloseError : public DbfError {
 public:
  using DbfError::DbfError;
};

class TDM {
 public:
  explicit TDM(UiServices& ui);
  ~TDM();
  TDM(const TDM&) = delete;
  TDM& operator=(const TDM&) = delete;

  TAdsSettings AdsSettings1;

  // ---- Table1: the host data file ----
  // Opens the data file (closing one that is open) in the natural order
  // without a filter. Throws DbfError carrying the engine's text, the old
  // file still open; or TableCloseError, the new file open.
  void OpenTable1(const std::filesystem::path& fileName, DbfTable::Mode mode = DbfTable::Mode::Read);
  bool Table1Active() const { return table1_ != nullptr; }
  // The open table and its cursor (`DataSource1`: the order and filter it is
  // read in); std::logic_error when no data file is open.
  DbfTable& Table1() const;
  RecordCursor& Table1Cursor() const;
  // The active order (nothing: the natural order) and filter ("" removes it;
  // compiled with AdsSettings1). A filter that cannot be compiled throws
  // XbaseExprError and leaves the old one.
  void SetTable1Order(std::shared_ptr<const RecordOrder> order);
  void SetTable1Filter(std::string_view expression);
  // The data file's field names, in file order, and the 0-based index of a
  // field (letter case ignored), or -1.
  std::vector<std::string> FieldNames() const;
  int FieldIndex(std::string_view name) const;
  // A field of the current record as text (DbfTable::GetString); throws
  // DbfError for an unknown field.
  std::string FieldText(std::string_view name) const;

  // ---- Table2: the word table (owned by the word count) ----
  CaseRecordStore* Table2 = nullptr;

  // Closes both tables (the main window does this before it goes).
  void CloseTables();
  // Does nothing visible.
  void DataModuleDestroy() {}

  // ---- Common dialogs ----
  TFileDialog OpenDialog{TFileDialog::Kind::Open, "", "Substitution list|*.SUB"};
  TFileDialog SaveDict{TFileDialog::Kind::Save, "EXC", "", true};
  TFileDialog SaveToXML{TFileDialog::Kind::Save, "XML", "XML files (*.xml)|*.xml"};
  TFileDialog SaveDialog1{TFileDialog::Kind::Save, "DBF", "XBase file (*.dbf)|*.DBF|Tab separated files|*.TAB",
                          true, true};
  TFileDialog SaveNormsDlg{TFileDialog::Kind::Save, "WNORM", "Word norms |*.wnorm", true};
  TFileDialog OpenNormsDlg{TFileDialog::Kind::Open, "WNORM", "Word norms (*.wnorm)|*.wnorm"};
  // The folder SaveNormsDlg and OpenNormsDlg start in: the folder of the
  // dictionary opened last.
  std::filesystem::path NormsInitialDir;
  TFileDialog SaveFreqListDlg{TFileDialog::Kind::Save, "WFREQ", "Frequency List (*.wfreq)|*.wfreq", true};
  TFileDialog OpenFreqListDlg{TFileDialog::Kind::Open, "WFREQ", "Frequency list (*.wfreq) |*.wfreq;*.wfl"};
  TFileDialog SaveChartDialog1{TFileDialog::Kind::Save, "",
                               "Lexitune Chart (*.QVX)|*.QVX|Windows Bitmap (*.BMP)|*.BMP|"
                               "Windows Meta File (*.WMF)|*.WMF|Windows Enhanced Meta File (*.EMF)|*.EMF",
                               true, true};
  TFileDialog SaveChartDlg{TFileDialog::Kind::Save, "",
                           "Portable Network Graphic (*.png)|*.png|Windows Bitmap (*.bmp)|*.bmp|"
                           "JPEG (*,jpg)|*.jpg"};

  // Runs a dialog through the services: the chosen file, or nothing when
  // cancelled. caption, folder and name are the dialog's start values.
  std::optional<std::filesystem::path> Execute(const TFileDialog& dialog, const std::string& caption = {},
                                               const std::filesystem::path& initialFolder = {},
                                               const std::string& initialName = {}) const;

 private:
  UiServices& ui_;
  std::unique_ptr<DbfTable> table1_;
  std::unique_ptr<RecordCursor> cursor1_;
};

// The data module of the process (set in main()).
extern TDM* DM;

}  // namespace lexi
