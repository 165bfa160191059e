#pragma once
// The pages of the main window's notebook, each a widget of its own with its
// controls as members named after them. The pages only lay their controls
// out; OptionsBinder binds the option controls to the analysis options,
// and the main window wires the rest. Buttons whose windows or commands do
// not exist yet are disabled.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>

#include "mainwin/ui/DictionariesPage.h"
#include "mainwin/ui/FrequenciesPage.h"

namespace lexi {

// Page 1, "&Options": the inner notebook `OvcNotebook1`.
class OptionsPage : public QWidget {
  Q_OBJECT
 public:
  explicit OptionsPage(QWidget* parent = nullptr);

  QTabWidget* OvcNotebook1 = nullptr;
  QWidget* AnalysisPage = nullptr;
  QWidget* SpellerPage = nullptr;
  QWidget* OthersPage = nullptr;

  // "Analysis"
  QCheckBox* ForceInclude = nullptr;
  QRadioButton* MinStatF = nullptr;
  QRadioButton* MinStatR = nullptr;
  QSpinBox* MinStat = nullptr;
  QCheckBox* ForceExclude = nullptr;
  QRadioButton* MinStatF2 = nullptr;
  QRadioButton* MinStatR2 = nullptr;
  QSpinBox* MinStat2 = nullptr;
  QCheckBox* ExcludeCName = nullptr;
  QCheckBox* ForceExclude2 = nullptr;
  QSpinBox* MaxPct = nullptr;
  QCheckBox* LeaveZero = nullptr;
  QCheckBox* InBraces = nullptr;
  QCheckBox* InBracket = nullptr;
  QCheckBox* IgnoreBracket = nullptr;
  QCheckBox* SampleOnly = nullptr;
  QSpinBox* SkipSize = nullptr;
  QCheckBox* ProcessNumeric = nullptr;
  QLabel* ValidCharLabel = nullptr;  // "&Valid characters:"
  QLineEdit* ValidChar2 = nullptr;
  QCheckBox* CaseSensitive = nullptr;
  QCheckBox* CrossInfo = nullptr;
  QCheckBox* UncodedInfo = nullptr;
  QRadioButton* WorkInMemory = nullptr;
  QRadioButton* WorkOnDisk = nullptr;
  QCheckBox* IncludeMissing = nullptr;
  QComboBox* WeightVarList = nullptr;

  // "Speller/Thesaurus"
  QCheckBox* ConfirmAdd = nullptr;
  QCheckBox* IgnoreNumbers = nullptr;
  QCheckBox* IgnoreUppercase = nullptr;
  QCheckBox* NoThesaurus = nullptr;
  QListWidget* DictionaryList = nullptr;

  // "Others"
  QLabel* NoteLabel = nullptr;  // "Note taking field:"
  QComboBox* NoteFields = nullptr;
  QSpinBox* PctDecimals = nullptr;
  QLabel* FreqDecimalsLabel = nullptr;
  QSpinBox* FreqDecimals = nullptr;
  QCheckBox* ParagraphMarks = nullptr;
  QCheckBox* ViewText = nullptr;
  QCheckBox* CheckBox1 = nullptr;  // "Floating KWIC"
};

// Page 3, "&Crosstab": the option boxes above `CrossGrid`.
// The correspondence-plot button's tooltip (a limit it is off by follows).
inline constexpr const char* kPCOChartHint = "Correspondence plot";

class CrosstabPage : public QWidget {
  Q_OBJECT
 public:
  explicit CrosstabPage(QWidget* parent = nullptr);

  QWidget* OptionPanel = nullptr;
  QComboBox* CrossWith = nullptr;
  QComboBox* Lexitune = nullptr;
  QComboBox* DisplayStat = nullptr;
  QComboBox* SortTableList = nullptr;
  QLabel* StatLabel = nullptr;
  QComboBox* StatType = nullptr;
  QLabel* ProbabilityLabel = nullptr;
  QRadioButton* OneTail = nullptr;
  QRadioButton* TwoTails = nullptr;
  QLabel* AgreeLabel = nullptr;
  QComboBox* AgreeType = nullptr;
  QLabel* FrequencyLabel = nullptr;
  QRadioButton* AbsFreq = nullptr;
  QRadioButton* RelFreq = nullptr;
  QToolButton* CGrid = nullptr;  // "Guidelines"
  QPushButton* SaveCrossBtn = nullptr;
  QPushButton* PrintCrossBtn = nullptr;
  // The windows that read the crosstab (they come with their windows).
  QToolButton* ChartRow = nullptr;           // "Chart selected rows"
  QToolButton* PCOChart = nullptr;           // kPCOChartHint
  QToolButton* HeatBtn = nullptr;            // "Heat map"
  QToolButton* ClassificationBtn = nullptr;  // "Classification"
  // The table: a view of the crosstab model (no item per cell).
  QTableView* CrossGrid = nullptr;
  // The grid's popup menu (`PopupMenu2`); its commands come with the
  // dictionaries' editing, the key-word-in-context and retrieval windows
  // and the chart: they are shown disabled.
  QAction* Toexclusionlist1 = nullptr;          // "Add to exclusion list"
  QAction* Addtoincluded1 = nullptr;            // "Add to categorization dictionary..."
  QAction* DragandDropEditor1 = nullptr;        // "Drag and drop editor..."
  QAction* RemovefromInclusionlist1 = nullptr;  // "Remove from categorization list"
  QAction* RemoveTemp = nullptr;                // "Remove temporarily"
  QAction* KeyWordInContect1 = nullptr;         // "Key-Word-In-Context"
  QAction* Coderetrieval2 = nullptr;            // "Keyword retrieval..."
  QAction* ChartRows = nullptr;                 // "Chart selected rows"

};

// Page 4, "&Key-Word-In-Context": the place the key-word-in-context panel
// is docked into.
class KwicPage : public QWidget {
  Q_OBJECT
 public:
  explicit KwicPage(QWidget* parent = nullptr);
};

// Page 6, "Feature Extraction": the inner notebook `Notebook2`.
class FeatureExtractionPage : public QWidget {
  Q_OBJECT
 public:
  explicit FeatureExtractionPage(QWidget* parent = nullptr);

  QTabWidget* Notebook2 = nullptr;  // "Phrase Finder", "Vocabulary Finder"
  // Phrase finder
  QSpinBox* MinFreqPhrase = nullptr;
  QSpinBox* MinWords = nullptr;
  QSpinBox* MaxWords = nullptr;
  QComboBox* SortPhraseBy = nullptr;
  QCheckBox* RemoveEndWithStop = nullptr;
  QCheckBox* RemoveInCat = nullptr;
  QWidget* PhraseTopPanel = nullptr;      // the controls above the grid
  QPushButton* FindPhrasesBtn = nullptr;  // "  &Go"
  QPushButton* ListBtn = nullptr;         // "List": opens PhrasePopup below itself
  QToolButton* PGrid = nullptr;           // "Guidelines"
  QPushButton* SavePhraseBtn = nullptr;
  QPushButton* PrintPhraseBtn = nullptr;
  // A view of the phrase list (no item per cell); also opens PhrasePopup.
  QTableView* PhraseGrid = nullptr;
  // The phrase grid's menu, in its order.
  QMenu* PhrasePopup = nullptr;
  QAction* PhraseToCategorization = nullptr;  // "To categorization dictionary..."
  QAction* PhraseToExclusion = nullptr;       // "To exclusion list"
  QAction* DragPhraseBtn = nullptr;           // "Drag && drop editor..."
  QAction* PhraseKwic = nullptr;              // "Key-Word-In-Context"
  // The hidden buttons that show the inner pages.
  QPushButton* PhrasesPageBtn = nullptr;  // "Phrases"
  QPushButton* WordsPageBtn = nullptr;    // "Unknown words
  // Vocabulary finder
  QPushButton* FindWords = nullptr;       // "Search unknown words"
  QSpinBox* MinFreq = nullptr;
  QCheckBox* isIrregular = nullptr;
  QTableWidget* WGrid = nullptr;
  QListWidget* Actionlist = nullptr;
  QPushButton* ReplaceBtn = nullptr;
  QPushButton* ToCatBtn = nullptr;
  QPushButton* ToSpellBtn = nullptr;
  QPushButton* RemoveActionBtn = nullptr;
  QPushButton* GetKwik2 = nullptr;
  QPushButton* ApplyChangesBtn = nullptr;
};

}  // namespace lexi
