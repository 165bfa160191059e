#pragma once
// `TReportDlg` ("Report"): the rich-text report window in which the
// keyword-in-context dialog and keyword retrieval build formatted reports.
// Callers build the document (ReportDocument) through ClearText, AddText,
// AppendText and InsertRichText; the editor shows it when the window opens,
// and the user edits, searches, opens, saves and prints it. Indents stay
// in twips on each paragraph; the editor turns them into pixels only for
// its layout.
#include <QDialog>
#include <QRadioButton>
#include <functional>
#include <filesystem>
#include <string>
#include <string_view>

#include "analysis/ReportDocument.h"

class QTextEdit;
class QToolBar;
class QFontComboBox;
class QComboBox;
class QAction;
class QMenuBar;
class QLineEdit;
class QCheckBox;

namespace lexi {

class UiServices;
class ReportRuler;
class RichTextBars;
class ReportFindDialog;

class TReportDlg : public QDialog {
  Q_OBJECT
 public:
  explicit TReportDlg(UiServices& ui, QWidget* parent = nullptr);
  ~TReportDlg() override;

  void ClearText();
  void AppendText(std::string_view text, int kind);
  void AddText(std::string_view text, int indent);
  // Rich text at the caret (what callers paste).
  void InsertRichText(const RtfDocument& fragment);

  // The document shown in the editor, the caret at its start.
  void LoadEditor();
  // What the editor holds, as a document (the twips its paragraphs were
  // given, the runs' fonts, sizes, colours and styles).
  RtfDocument EditorDocument() const;

  // Reads a rich-text or plain-text file into the editor; false (the
  // message shown, the document left as it was) when it cannot be read.
  bool OpenFile(const std::filesystem::path& file);
  // Writes the editor's document as RTF, or as plain text for ".txt";
  // false (the message shown, the earlier file left) when it cannot.
  bool SaveFile(const std::filesystem::path& file);
  // Prints through the one print path; true when printed.
  bool PrintReport();

  ReportDocument Doc;
  std::filesystem::path FileName;  // the name "&Save" writes to
  QTextEdit* RtfMemo = nullptr;
  RichTextBars* Bars = nullptr;  // the ruler and the tool bars below
  ReportRuler* Ruler = nullptr;
  QToolBar* FontBar = nullptr;
  QToolBar* StyleBar = nullptr;
  QFontComboBox* FontName = nullptr;
  QComboBox* FontSize = nullptr;
  QMenuBar* MainMenu = nullptr;
  // Menu items.
  QAction *New1 = nullptr, *Open1 = nullptr, *Save1 = nullptr, *SaveAs1 = nullptr, *PageSetup1 = nullptr,
          *PrinterSetup1 = nullptr, *Print1 = nullptr, *Close1 = nullptr;
  QAction *Cut1 = nullptr, *Copy1 = nullptr, *Paste1 = nullptr, *Erase1 = nullptr, *SelectAll1 = nullptr;
  QAction *Find1 = nullptr, *Replace1 = nullptr;
  // Tool bar actions.
  QAction *BoldAction = nullptr, *ItalicAction = nullptr, *UnderlineAction = nullptr, *ColorAction = nullptr;
  ReportFindDialog* FindDlg = nullptr;
  ReportFindDialog* ReplaceDlg = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void BuildMenus();
  void BuildToolBars();
  void OpenClick();
  void SaveClick();
  void SaveAsClick();
  void PageSetupClick();
  void ShowCaretFormat();
  UiServices& ui_;
  bool stale_ = true;  // the document changed since the editor showed it
};

// A small find (or find and replace) dialog over the report's editor.
class ReportFindDialog : public QDialog {
  Q_OBJECT
 public:
  ReportFindDialog(QTextEdit& editor, bool replace, QWidget* parent);
  // The next occurrence from the caret, selected; false when none.
  bool FindNext();
  // Replaces the selection when it is the text sought, then finds the next.
  bool ReplaceOne();
  // Every occurrence replaced; how many.
  int ReplaceAll();

  QLineEdit* FindText = nullptr;
  QLineEdit* ReplaceText = nullptr;
  QCheckBox* MatchCase = nullptr;
  QCheckBox* WholeWord = nullptr;
  QRadioButton* Up = nullptr;    // direction
  QRadioButton* Down = nullptr;
  // A window that searches beyond one editor (over cases) takes the
  // buttons' commands over.
  std::function<bool()> OnFindNext;
  std::function<bool()> OnReplace;
  std::function<int()> OnReplaceAll;

 private:
  QTextEdit& editor_;
};

}  // namespace lexi
