#pragma once
// `TPrintTreeDlg` ("Print Categorization Dictionary"): prints the main
// window's category tree in columns. Its choices come from section
// "Printing" of the global settings file when it is made and go back there
// when it is printed, cancelled or freed. "Printer:" lists the installed
// printers and one entry for printing into a PDF file; "Print" prints
// through the one print path of the user-interface services.
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <filesystem>
#include <memory>
#include <string>

#include "mainwin/DictionaryPrint.h"

class QPrinter;

namespace lexi {

class CategoryTree;
class UiServices;

class TPrintTreeDlg : public QDialog {
  Q_OBJECT
 public:
  // What the dialog reads of the main window.
  struct Source {
    const CategoryTree* Tree = nullptr;  // `ListBox`'s items
    QFont TreeFont;                      // `ListBox`'s font
    std::string ChangeL;                 // the dictionary path (cp1252)
    bool CanSelect = false;              // "Select items"
    std::filesystem::path SettingsFile;  // the global settings file
  };
  // The entry of "Printer:" that prints into a PDF file.
  static constexpr const char* kPdfEntry = "PDF file";

  TPrintTreeDlg(UiServices& ui, Source source, QWidget* parent = nullptr);
  ~TPrintTreeDlg() override;

  // The choices as the controls hold them.
  PrintTreeSettings Settings() const;
  // True once a printout was made.
  bool Printed() const { return printed_; }

  QComboBox* PrintWhat = nullptr;  // "Content:"
  QCheckBox* isTitle = nullptr;    // "Title:"
  QLineEdit* TitleText = nullptr;
  QSpinBox* FontSize = nullptr;    // "Font size:"
  QSpinBox* LastColNo = nullptr;   // "Number of columns:"
  QCheckBox* IsNoWeight = nullptr;   // "Suppress weights"
  QCheckBox* isPageBreak = nullptr;  // "Start new page on root category"
  QCheckBox* isFooter = nullptr;     // "Footer"
  QLabel* FooterLabel = nullptr;     // "Content:" of the footer
  QCheckBox* isFilename = nullptr;   // "File name"
  QCheckBox* isPageNumber = nullptr; // "Page number"
  QCheckBox* isDate = nullptr;       // "Date"
  QComboBox* PrinterList = nullptr;  // "Printer:"
  QPushButton* PropertiesBtn = nullptr;  // "Properties..."
  QPushButton* PrintBtn = nullptr;       // "Print"
  QPushButton* ElPopupButton2 = nullptr; // "Cancel"
  QLabel* Image1 = nullptr;              // the folder picture (hidden)

  void PrintBtnClick();
  void PropertiesBtnClick();
  // Makes the chosen entry the current printer with its driver's defaults.
  void PrinterListChange();

 private:
  void BuildControls();
  void Apply(const PrintTreeSettings& s);
  void FooterChange();
  void SaveSettings();
  bool PdfChosen() const;

  UiServices& ui_;
  Source source_;
  std::shared_ptr<QPrinter> printer_;
  bool pageSetUp_ = false;  // "Properties..." changed the page
  bool printed_ = false;
  bool saved_ = false;  // the settings went to the file (or failed to) once
};

}  // namespace lexi
