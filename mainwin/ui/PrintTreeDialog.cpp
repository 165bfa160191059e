/*
 * Builds the print dialog's controls and fills them from saved print settings. On Print it gathers
 * the controls' choices into a dictionary print job and paints it onto the printer the UI services
 * return. Settings travel from LoadPrintSettings through Apply into the controls, and back through
 * Settings() to SavePrintSettings. printer_ is remade whenever the printer entry changes and
 * carries any page setup made with Properties. saved_ lets Print, Cancel and the destructor share
 * the single save.
 */
#include "mainwin/ui/PrintTreeDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/CategoryTree.h"
#include "engine/UiHelpers.h"
#include "engine/UiServices.h"
#include "engine/ui/Printing.h"
#include "engine/ui/WaitCursor.h"
#include "mainwin/ui/DictionaryPrinter.h"
#include "mainwin/ui/PageControls.h"
#include "mainwin/ui/QtText.h"
#include "platform/TextFile.h"

namespace lexi {

using namespace pagecontrols;

TPrintTreeDlg::TPrintTreeDlg(UiServices& ui, Source source, QWidget* parent)
    : QDialog(parent), ui_(ui), source_(std::move(source)) {
  setObjectName("PrintTreeDlg");
  setWindowTitle("Print Categorization Dictionary");
  BuildControls();
  PrintTreeSettings s;
  // A settings file that cannot be read shows its error, and the dialog opens with
  // default-constructed settings.
  try {
    s = LoadPrintSettings(source_.SettingsFile, source_.CanSelect);
  } catch (const FileError& e) {
    ShowErrorBox(ui_, e.what());
  }
  Apply(s);
  // Choosing the default entry in BuildControls emits no activated signal, so printer_ is made
  // here, before Properties can use it.
  PrinterListChange();
}

// Print and Cancel have saved already: saving again would repeat a failed
// save's message.
TPrintTreeDlg::~TPrintTreeDlg() {
  if (!saved_) SaveSettings();
}

void TPrintTreeDlg::BuildControls() {
  auto* layout = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  int row = 0;
  PrintWhat = Combo(this, {}, "PrintWhat");
  // The number of entries depends on CanSelect, which is why Apply clamps the saved index.
  for (const std::string& c : PrintContentChoices(source_.CanSelect)) PrintWhat->addItem(ToQString(c));
  grid->addWidget(Label(this, "Content:", PrintWhat), row, 0);
  grid->addWidget(PrintWhat, row++, 1, 1, 2);
  isTitle = Check(this, "Title:", "isTitle");
  TitleText = new QLineEdit(this);
  TitleText->setObjectName("TitleText");
  grid->addWidget(isTitle, row, 0);
  grid->addWidget(TitleText, row++, 1, 1, 2);
  // 8 and 2 are only starting values; Apply overwrites them with the saved ones.
  FontSize = Spin(this, kMinPrintFontSize, kMaxPrintFontSize, 8, "FontSize");
  grid->addWidget(Label(this, "Font size:", FontSize), row, 0);
  grid->addWidget(FontSize, row++, 1);
  LastColNo = Spin(this, kMinPrintColumns, kMaxPrintColumns, 2, "LastColNo");
  grid->addWidget(Label(this, "Number of columns:", LastColNo), row, 0);
  grid->addWidget(LastColNo, row++, 1);
  IsNoWeight = Check(this, "Suppress weights", "IsNoWeight");
  grid->addWidget(IsNoWeight, row++, 0, 1, 3);
  isPageBreak = Check(this, "Start new page on root category", "isPageBreak");
  grid->addWidget(isPageBreak, row++, 0, 1, 3);
  isFooter = Check(this, "Footer", "isFooter");
  grid->addWidget(isFooter, row++, 0, 1, 3);
  isFilename = Check(this, "File name", "isFilename");
  isPageNumber = Check(this, "Page number", "isPageNumber");
  isDate = Check(this, "Date", "isDate");
  FooterLabel = Label(this, "Content:");
  auto* footer = new QHBoxLayout;
  for (QCheckBox* b : {isFilename, isPageNumber, isDate}) footer->addWidget(b);
  grid->addWidget(FooterLabel, row, 0);
  grid->addLayout(footer, row++, 1, 1, 2);
  PrinterList = Combo(this, {}, "PrinterList");
  PropertiesBtn = new QPushButton("Properties...", this);
  PropertiesBtn->setObjectName("PropertiesBtn");
  grid->addWidget(Label(this, "Printer:", PrinterList), row, 0);
  grid->addWidget(PrinterList, row, 1);
  grid->addWidget(PropertiesBtn, row++, 2);
  grid->setColumnStretch(1, 1);
  layout->addLayout(grid);
  Image1 = new QLabel(this);
  Image1->setObjectName("Image1");
  Image1->setPixmap(QPixmap::fromImage(PrintFolderPicture()));
  Image1->hide();
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  PrintBtn = new QPushButton("Print", this);
  PrintBtn->setObjectName("PrintBtn");
  PrintBtn->setDefault(true);
  ElPopupButton2 = new QPushButton("Cancel", this);
  ElPopupButton2->setObjectName("ElPopupButton2");
  buttons->addWidget(PrintBtn);
  buttons->addWidget(ElPopupButton2);
  layout->addLayout(buttons);

  // The installed printers, sorted, the default one chosen; then the PDF
  // file, chosen when there is no default printer.
  QStringList printers = QPrinterInfo::availablePrinterNames();
  printers.sort();
  PrinterList->addItems(printers);
  PrinterList->addItem(kPdfEntry);
  // The sorted names were added first and in the same order, so an index into printers is also an
  // index into the box. For example, with printers {A, B} and default B this gives 1. With no
  // default found it gives -1, and count() - 1 (here 2) picks the PDF entry.
  const int def = printers.indexOf(QPrinterInfo::defaultPrinterName());
  PrinterList->setCurrentIndex(def >= 0 ? def : PrinterList->count() - 1);

  connect(isFooter, &QCheckBox::toggled, this, [this] { FooterChange(); });
  // activated fires only on the user's choice, not on setCurrentIndex.
  connect(PrinterList, &QComboBox::activated, this, [this] { PrinterListChange(); });
  connect(PropertiesBtn, &QPushButton::clicked, this, &TPrintTreeDlg::PropertiesBtnClick);
  connect(PrintBtn, &QPushButton::clicked, this, &TPrintTreeDlg::PrintBtnClick);
  // Saving here sets saved_, so the destructor does not save again after the reject.
  connect(ElPopupButton2, &QPushButton::clicked, this, [this] {
    SaveSettings();
    reject();
  });
}

void TPrintTreeDlg::Apply(const PrintTreeSettings& s) {
  // A saved index past the current entries falls to the last one: saved 3 with 2 entries gives 1.
  PrintWhat->setCurrentIndex(std::clamp(s.PrintWhat, 0, PrintWhat->count() - 1));
  TitleText->setText(ToQString(s.TitleText));
  isTitle->setChecked(s.isTitle);
  // QSpinBox clamps a stored value outside kMinPrintFontSize..kMaxPrintFontSize to its range.
  FontSize->setValue(s.FontSize);
  LastColNo->setValue(s.LastColNo);
  IsNoWeight->setChecked(s.IsNoWeight);
  isPageBreak->setChecked(s.isPageBreak);
  isFooter->setChecked(s.isFooter);
  isFilename->setChecked(s.isFilename);
  isPageNumber->setChecked(s.isPageNumber);
  isDate->setChecked(s.isDate);
  // setChecked emits toggled only when the state changes, so the footer controls' enabling is set
  // here explicitly.
  FooterChange();
}

PrintTreeSettings TPrintTreeDlg::Settings() const {
  PrintTreeSettings s;
  // An empty box reports -1; the stored index never goes below 0.
  s.PrintWhat = std::max(0, PrintWhat->currentIndex());
  s.TitleText = FromQString(TitleText->text());
  s.isTitle = isTitle->isChecked();
  s.FontSize = FontSize->value();
  s.LastColNo = LastColNo->value();
  s.IsNoWeight = IsNoWeight->isChecked();
  s.isPageBreak = isPageBreak->isChecked();
  s.isFooter = isFooter->isChecked();
  s.isFilename = isFilename->isChecked();
  s.isPageNumber = isPageNumber->isChecked();
  s.isDate = isDate->isChecked();
  return s;
}

void TPrintTreeDlg::FooterChange() {
  const bool on = isFooter->isChecked();
  for (QWidget* w : std::initializer_list<QWidget*>{FooterLabel, isFilename, isPageNumber, isDate}) w->setEnabled(on);
}

void TPrintTreeDlg::SaveSettings() {
  // Set before the empty-path and error cases too, so a failed save is not retried by the
  // destructor and shows its message only once.
  saved_ = true;
  if (source_.SettingsFile.empty()) return;
  try {
    SavePrintSettings(source_.SettingsFile, Settings());
  } catch (const FileError& e) {
    ShowErrorBox(ui_, e.what());
  }
}

bool TPrintTreeDlg::PdfChosen() const { return PrinterList->currentText() == kPdfEntry; }

void TPrintTreeDlg::PrinterListChange() {
  // The new printer starts with its driver's defaults, so a page setup made on the previous
  // printer no longer applies.
  pageSetUp_ = false;
  if (PdfChosen()) {
    printer_ = std::make_shared<QPrinter>(QPrinter::HighResolution);
    printer_->setOutputFormat(QPrinter::PdfFormat);
  } else {
    printer_ = std::make_shared<QPrinter>(QPrinterInfo::printerInfo(PrinterList->currentText()),
                                          QPrinter::HighResolution);
  }
}

void TPrintTreeDlg::PropertiesBtnClick() {
  QPageSetupDialog setup(printer_.get(), this);
  // The page setup dialog edits printer_ itself; the flag only records that it was accepted.
  if (setup.exec() == QDialog::Accepted) pageSetUp_ = true;
}

void TPrintTreeDlg::PrintBtnClick() {
  SaveSettings();
  PrintChoice choice;
  choice.printerName = FromQString(PrinterList->currentText());
  choice.toPdfFile = PdfChosen();
  // With no device given, ChoosePrinter asks for a PDF file name. A real printer goes through as
  // printer_, with any page setup it holds.
  if (!choice.toPdfFile) choice.device = printer_;
  const std::optional<PrintTarget> target = ui_.ChoosePrinter(choice);
  // No file named: the dialog stays for another choice, and what is chosen
  // from now on is saved when it goes.
  if (!target) {
    // Clearing saved_ makes the destructor or a later Print save the choices the user makes next.
    saved_ = false;
    return;
  }
  hide();
  PrintOutput out(*target);
  bool painted = false;
  if (QPrinter* printer = out.Printer()) {
    // The PDF printer comes from PrintOutput, not printer_, so a page layout accepted in
    // Properties is copied onto it.
    if (!target->pdfFile.empty() && pageSetUp_) printer->setPageLayout(printer_->pageLayout());
    printer->setDocName(ToQString("Lexitune - " + source_.ChangeL));
    DictionaryPrintJob job;
    if (source_.Tree) job.Items = PrintTreeItemsOf(*source_.Tree);
    job.TreeFont = source_.TreeFont;
    job.Settings = Settings();
    job.Texts.Title = job.Settings.TitleText;
    job.Texts.FileName = StoredFileName(source_.ChangeL);
    job.Texts.Date = ui_.ShortDate(ui_.WallNow());
    // The wait cursor lasts until the end of this block, so only while the dictionary is painted.
    WaitCursor wait;
    painted = PaintDictionary(*printer, job);
  }
  // Finish's answer decides between accept and reject and is what Printed() reports afterwards.
  printed_ = out.Finish(ui_, painted);
  if (printed_)
    accept();
  else
    reject();
}

}  // namespace lexi
