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
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <QWidget>

#include "mainwin/ui/FrequenciesPage.h"

namespace lexi {

// Page 0, "Dictionaries": the dictionary files and their options above the
// dictionary viewer.
class DictionariesPage : public QWidget {
  Q_OBJECT
 public:
  explicit DictionariesPage(QWidget* parent = nullptr);

  QGroupBox* DictionariesGroup = nullptr;  // "Dictionaries"
  QCheckBox* ExclusionActive = nullptr;
  QLineEdit* ExclusionL = nullptr;
  QToolButton* OpenExclusionL = nullptr;  // "Browse disk for exclusion list"
  QToolButton* NewExlcusion = nullptr;    // "Create a new exclusion list"
  QToolButton* SpeedButton1 = nullptr;    // "Undo all changes to the exclusion list"
  QCheckBox* SubstitutionActive = nullptr;
  QLineEdit* ChangeL = nullptr;
  QToolButton* OpenInclusionL = nullptr;  // "Browse disk for categorization dictionary"
  QToolButton* NewInclusion = nullptr;    // "Create a new categorization dictionary"
  QToolButton* SpeedButton2 = nullptr;    // "Undo all changes to the categorization dictionary"
  QLabel* LevelLabel = nullptr;           // "Level:"
  QComboBox* AsShown = nullptr;
  QSpinBox* IncludeLevel = nullptr;
  QCheckBox* Collapse = nullptr;
  QCheckBox* CatOnly = nullptr;
  QCheckBox* StemmingActive = nullptr;
  QComboBox* StemmingList = nullptr;
  QPushButton* EditStemming = nullptr;    // "Review"
  QCheckBox* isMonitorCB = nullptr;
  QCheckBox* PreprocessingActive = nullptr;
  QComboBox* PreprocessingList = nullptr;

  QGroupBox* ViewerGroup = nullptr;       // "Dictionary viewer"
  QTabWidget* DictNotebook = nullptr;     // "Exclusion list", "Categorization dictionary"
  QListWidget* EListBox = nullptr;
  QTreeWidget* ListBox = nullptr;
  QPushButton* RemoveBtn = nullptr;       // "&Remove"
  QPushButton* AddBtn = nullptr;          // "&Add"
  QPushButton* DescribeBtn = nullptr;     // "&Options"
  QPushButton* EditDictBtn = nullptr;     // "E&dit"
  QPushButton* SuggestBtn = nullptr;      // "&Suggest"
  QPushButton* SortBtn = nullptr;         // "Sort"
  QPushButton* XmlBtn = nullptr;          // "To XML"
  QPushButton* MergeBtn = nullptr;        // "Merge"
  QPushButton* PrintBtn = nullptr;        // "Print"
  QCheckBox* DragDrop = nullptr;
  QCheckBox* CanSelect = nullptr;
  QCheckBox* Overlap = nullptr;
  QCheckBox* ViewDef = nullptr;
  QPushButton* MaxButton = nullptr;       // "Maximize"
  QPushButton* ReduceButton = nullptr;    // "Reduce"
};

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
  QToolButton* PCOChart = nullptr;           // "Correspondence plot"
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
  QPushButton* FindPhrasesBtn = nullptr;  // "  &Go"
  QPushButton* ListBtn = nullptr;         // "List"
  QToolButton* PGrid = nullptr;           // "Guidelines"
  QPushButton* SavePhraseBtn = nullptr;
  QPushButton* PrintPhraseBtn = nullptr;
  QTableWidget* PhraseGrid = nullptr;
  // Vocabulary finder
  QPushButton* FindWords = nullptr;       // "Seach unknown words"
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
