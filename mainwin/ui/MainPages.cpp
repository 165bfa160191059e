/*
 * Builds four main-window pages as widget trees whose controls are public members: an options
 * notebook with analysis, speller and other tabs, the crosstab page with three option rows over
 * its table, an empty KWIC page, and the feature extraction notebook with phrase and vocabulary
 * finders. Controls come from the pagecontrols helpers. The constructors set initial checks,
 * selections and visibility, but connect no commands, except the two hidden buttons that switch
 * tabs on the feature page.
 */
#include "mainwin/ui/MainPages.h"

#include "mainwin/ui/PageControls.h"

#include <QAction>
#include <QButtonGroup>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

namespace lexi {

// ---------------------------------------------------------------------------

OptionsPage::OptionsPage(QWidget* parent) : QWidget(parent) {
  using namespace pagecontrols;
  auto* page = new QVBoxLayout(this);
  OvcNotebook1 = new QTabWidget(this);
  OvcNotebook1->setObjectName("OvcNotebook1");
  page->addWidget(OvcNotebook1);

  // ---- Analysis ----
  AnalysisPage = new QWidget(OvcNotebook1);
  auto* analysis = new QVBoxLayout(AnalysisPage);
  // One line of controls, left-aligned.
  auto line = [&](std::initializer_list<QWidget*> widgets) {
    auto* row = new QHBoxLayout;
    for (QWidget* w : widgets) row->addWidget(w);
    row->addStretch(1);
    analysis->addLayout(row);
  };
  ForceInclude = Check(AnalysisPage, "Add words with:", "ForceInclude");
  MinStatF = Radio(AnalysisPage, "frequency", "MinStatF");
  MinStatR = Radio(AnalysisPage, "case occurrence higher or equal to:", "MinStatR");
  MinStat = Spin(AnalysisPage, 1, 10000, 30, "MinStat");
  // Without the button groups, every radio button on AnalysisPage would form a single
  // auto-exclusive set. Each group makes only its own pair exclusive, so the add line, the remove
  // line and the memory/disk choice keep separate selections.
  auto* addGroup = new QButtonGroup(AnalysisPage);
  addGroup->addButton(MinStatF);
  addGroup->addButton(MinStatR);
  MinStatF->setChecked(true);
  line({ForceInclude, MinStatF, MinStatR, MinStat});

  ForceExclude = Check(AnalysisPage, "Remove items with:", "ForceExclude");
  MinStatF2 = Radio(AnalysisPage, "frequency", "MinStatF2");
  MinStatR2 = Radio(AnalysisPage, "case occurrence less than:", "MinStatR2");
  MinStat2 = Spin(AnalysisPage, 1, 10000, 30, "MinStat2");
  auto* removeGroup = new QButtonGroup(AnalysisPage);
  removeGroup->addButton(MinStatF2);
  removeGroup->addButton(MinStatR2);
  MinStatF2->setChecked(true);
  line({ForceExclude, MinStatF2, MinStatR2, MinStat2});
  // The two lines' radio buttons and boxes stand in columns.
  for (auto [a, b] : {std::pair<QWidget*, QWidget*>{ForceInclude, ForceExclude}, {MinStatF, MinStatF2},
                      {MinStatR, MinStatR2}}) {
    // Each pair gets the wider of its two hint widths as a minimum. For example, hints of 90 and
    // 120 px make both at least 120 px. After equal checks and radios, MinStat and MinStat2 start
    // at the same x as well.
    const int w = std::max(a->sizeHint().width(), b->sizeHint().width());
    a->setMinimumWidth(w);
    b->setMinimumWidth(w);
  }

  ForceExclude2 = Check(AnalysisPage, "Remove items occurring in more than ", "ForceExclude2");
  MaxPct = Spin(AnalysisPage, 1, 99, 30, "MaxPct");
  // This Label has no widget passed with it; it only follows MaxPct on the line.
  line({ForceExclude2, MaxPct, Label(AnalysisPage, "percent of cases")});

  ExcludeCName = Check(AnalysisPage, "Exclude words equal to category names from categories", "ExcludeCName");
  ExcludeCName->setChecked(true);
  LeaveZero = Check(AnalysisPage, "Leave categories equal to zero", "LeaveZero");
  LeaveZero->setChecked(true);
  InBraces = Check(AnalysisPage, "Don't process text within &braces", "InBraces");
  InBracket = Check(AnalysisPage, "Process &only text within brackets", "InBracket");
  IgnoreBracket = Check(AnalysisPage, "Don't process text within brackets", "IgnoreBracket");
  for (QWidget* w : std::initializer_list<QWidget*>{ExcludeCName, LeaveZero, InBraces, InBracket, IgnoreBracket})
    analysis->addWidget(w);

  SampleOnly = Check(AnalysisPage, "Random &sample: 1 out of:", "SampleOnly");
  SkipSize = Spin(AnalysisPage, 1, 100, 5, "SkipSize");
  line({SampleOnly, SkipSize});

  ProcessNumeric = Check(AnalysisPage, "Accept &numeric characters", "ProcessNumeric");
  analysis->addWidget(ProcessNumeric);
  // The edit starts with "_'-" as its text, and its width is capped at 160 px.
  ValidChar2 = new QLineEdit("_'-", AnalysisPage);
  ValidChar2->setObjectName("ValidChar2");
  ValidChar2->setMaximumWidth(160);
  ValidCharLabel = Label(AnalysisPage, "&Valid characters:", ValidChar2);
  line({ValidCharLabel, ValidChar2});

  CaseSensitive = Check(AnalysisPage, "Case sensitive", "CaseSensitive");
  CrossInfo = Check(AnalysisPage, "Disable crosstab and cluster (faster)", "CrossInfo");
  UncodedInfo = Check(AnalysisPage, "Don't process uncoded words ", "UncodedInfo");
  for (QWidget* w : std::initializer_list<QWidget*>{CaseSensitive, CrossInfo, UncodedInfo}) analysis->addWidget(w);

  WorkInMemory = Radio(AnalysisPage, "Memory (faster)", "WorkInMemory");
  WorkOnDisk = Radio(AnalysisPage, "Disk (slower)", "WorkOnDisk");
  auto* workGroup = new QButtonGroup(AnalysisPage);
  workGroup->addButton(WorkInMemory);
  workGroup->addButton(WorkOnDisk);
  // Memory is the initial choice; the button group keeps exactly one of the two checked after
  // that.
  WorkInMemory->setChecked(true);
  line({WorkInMemory, WorkOnDisk});

  IncludeMissing = Check(AnalysisPage, "Include records with missing values", "IncludeMissing");
  analysis->addWidget(IncludeMissing);
  WeightVarList = Combo(AnalysisPage, {"<none>"}, "WeightVarList");
  WeightVarList->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  line({Label(AnalysisPage, "Weighting variable:", WeightVarList), WeightVarList});
  analysis->addStretch(1);
  OvcNotebook1->addTab(AnalysisPage, "Analysis");

  // ---- Speller/Thesaurus ----
  SpellerPage = new QWidget(OvcNotebook1);
  auto* speller = new QVBoxLayout(SpellerPage);
  ConfirmAdd = Check(SpellerPage, "Confirm addition to user dictionary", "ConfirmAdd");
  ConfirmAdd->setChecked(true);
  // Hidden while checked: the option keeps its true value, but the user cannot see or change it.
  ConfirmAdd->hide();
  IgnoreNumbers = Check(SpellerPage, "Ignore words containing numbers", "IgnoreNumbers");
  IgnoreNumbers->setChecked(true);
  IgnoreUppercase = Check(SpellerPage, "Ignore words in uppercase", "IgnoreUppercase");
  NoThesaurus = Check(SpellerPage, "Disable English thesaurus", "NoThesaurus");
  DictionaryList = new QListWidget(SpellerPage);
  DictionaryList->setObjectName("DictionaryList");
  for (QWidget* w : std::initializer_list<QWidget*>{ConfirmAdd, IgnoreNumbers, IgnoreUppercase, NoThesaurus})
    speller->addWidget(w);
  speller->addWidget(Label(SpellerPage, "Active spell checking dictionaries:", DictionaryList));
  // The stretch of 1 gives the dictionary list all the height left on the tab.
  speller->addWidget(DictionaryList, 1);
  OvcNotebook1->addTab(SpellerPage, "Speller/Thesaurus");

  // ---- Others ----
  OthersPage = new QWidget(OvcNotebook1);
  auto* others = new QGridLayout(OthersPage);
  // The next grid row to fill; the row++ on the second widget of each pair moves down after both
  // columns are placed.
  int row = 0;
  NoteFields = Combo(OthersPage, {"<none>"}, "NoteFields");
  NoteLabel = Label(OthersPage, "Note taking field:", NoteFields);
  NoteFields->hide();
  // The field and its label are hidden, so their grid row takes no room.
  NoteLabel->hide();
  others->addWidget(NoteLabel, row, 0);
  others->addWidget(NoteFields, row++, 1);
  PctDecimals = Spin(OthersPage, 1, 3, 1, "PctDecimals");
  others->addWidget(Label(OthersPage, "Percent decimal places:", PctDecimals), row, 0);
  others->addWidget(PctDecimals, row++, 1);
  FreqDecimals = Spin(OthersPage, 0, 3, 0, "FreqDecimals");
  FreqDecimalsLabel = Label(OthersPage, "Frequency decimal places:", FreqDecimals);
  FreqDecimals->hide();
  FreqDecimalsLabel->hide();
  others->addWidget(FreqDecimalsLabel, row, 0);
  others->addWidget(FreqDecimals, row++, 1);
  // fromUtf8 decodes the escaped character in the narrow literal into the paragraph sign in the
  // caption.
  ParagraphMarks = Check(OthersPage, QString::fromUtf8("Show paragraph marks as \u00B6   (KWIC list)"), "ParagraphMarks");
  ViewText = Check(OthersPage, "View highlight text under KWIC list", "ViewText");
  ViewText->setChecked(true);
  CheckBox1 = Check(OthersPage, "Floating KWIC", "CheckBox1");
  // Each check box takes a row of its own, spanning three columns.
  for (QCheckBox* b : {ParagraphMarks, ViewText, CheckBox1}) others->addWidget(b, row++, 0, 1, 3);
  others->setRowStretch(row, 1);
  // The empty row below and column 2 take all the spare room, which keeps the controls at the top
  // left.
  others->setColumnStretch(2, 1);
  OvcNotebook1->addTab(OthersPage, "Others");
}

// ---------------------------------------------------------------------------

CrosstabPage::CrosstabPage(QWidget* parent) : QWidget(parent) {
  using namespace pagecontrols;
  auto* page = new QVBoxLayout(this);
  OptionPanel = new QWidget(this);
  // Three rows, so that every box shows its whole caption at the window's
  // smallest width: what is tabulated, the statistic's options, then the
  // order and the buttons.
  auto* options = new QVBoxLayout(OptionPanel);
  // No margins, so the option rows line up with the table's edges.
  options->setContentsMargins(0, 0, 0, 0);
  auto* first = new QHBoxLayout;
  auto* second = new QHBoxLayout;
  auto* third = new QHBoxLayout;
  CrossWith = Combo(OptionPanel, {"<other keywords>", "<cases number>"}, "CrossWith");
  Lexitune = Combo(OptionPanel, {"Keyword frequency", "Case occurrence"}, "Lexitune");
  DisplayStat = Combo(OptionPanel, {"Count", "Row percent", "Column percent", "Total percent", "Word percent"},
                      "DisplayStat");
  SortTableList = Combo(OptionPanel,
                        {"Keyword", "Keyword frequency", "Case occurrence", "Dictionary order", "Statistic",
                         "Probability"},
                        "SortTableList");
  // Each label's "&" letter gives an Alt mnemonic for the box passed with it.
  for (QWidget* w : std::initializer_list<QWidget*>{Label(OptionPanel, "W&ith:", CrossWith), CrossWith,
                                                    Label(OptionPanel, "&Tabulate:", Lexitune), Lexitune,
                                                    Label(OptionPanel, "Displ&ay:", DisplayStat), DisplayStat})
    first->addWidget(w);
  first->addStretch(1);
  third->addWidget(Label(OptionPanel, "Sort &by:", SortTableList));
  third->addWidget(SortTableList);
  third->addStretch(1);

  StatType = Combo(OptionPanel,
                   {"None", "Chi-square", "Likelihood ratio", "Student's F", "Tau-a", "Tau-b", "Tau-c", "Somers' D",
                    "Somers' Dxy", "Somers' Dyx", "Gamma", "Spearman's Rho", "Pearson's R"},
                   "StatType");
  StatLabel = Label(OptionPanel, "&Statistic:", StatType);
  ProbabilityLabel = Label(OptionPanel, "Probability:");
  OneTail = Radio(OptionPanel, "&1 tail", "OneTail");
  TwoTails = Radio(OptionPanel, "&2 tails", "TwoTails");
  auto* tails = new QButtonGroup(OptionPanel);
  tails->addButton(OneTail);
  tails->addButton(TwoTails);
  // One tail is the initial choice; for frequency, Relative is checked below.
  OneTail->setChecked(true);
  AgreeType = Combo(OptionPanel,
                    {"None", "Pct Agreement", "Cohen's Kappa", "Scott's Pi", "Free (nominal)", "Krippendorff's R",
                     "Krippendorff's r-bar", "Free (ordinal)", "Intraclass r"},
                    "AgreeType");
  AgreeLabel = Label(OptionPanel, "Agreement:", AgreeType);
  FrequencyLabel = Label(OptionPanel, "Frequency:");
  AbsFreq = Radio(OptionPanel, "Absolute", "AbsFreq");
  RelFreq = Radio(OptionPanel, "Relative", "RelFreq");
  auto* freq = new QButtonGroup(OptionPanel);
  freq->addButton(AbsFreq);
  freq->addButton(RelFreq);
  RelFreq->setChecked(true);
  for (QWidget* w : std::initializer_list<QWidget*>{StatLabel, StatType, ProbabilityLabel, OneTail, TwoTails,
                                                    AgreeLabel, AgreeType, FrequencyLabel, AbsFreq, RelFreq})
    second->addWidget(w);
  second->addStretch(1);
  CGrid = GuidelinesButton(OptionPanel, "CGrid");
  SaveCrossBtn = LaterButton(OptionPanel, "Save", "SaveCrossBtn");
  PrintCrossBtn = LaterButton(OptionPanel, "Print", "PrintCrossBtn");
  ChartRow = LaterToolButton(OptionPanel, QStyle::SP_FileDialogDetailedView, "Chart selected rows", "ChartRow");
  PCOChart = LaterToolButton(OptionPanel, QStyle::SP_FileDialogContentsView, kPCOChartHint, "PCOChart");
  HeatBtn = LaterToolButton(OptionPanel, QStyle::SP_DesktopIcon, "Heat map", "HeatBtn");
  ClassificationBtn =
      LaterToolButton(OptionPanel, QStyle::SP_FileDialogListView, "Classification", "ClassificationBtn");
  for (QWidget* w : std::initializer_list<QWidget*>{ChartRow, PCOChart, HeatBtn, ClassificationBtn, CGrid,
                                                    SaveCrossBtn, PrintCrossBtn})
    third->addWidget(w);
  // The rows are added top to bottom as first, second, third, although the third row got its sort
  // box before the second row was filled.
  for (QHBoxLayout* row : {first, second, third}) options->addLayout(row);
  // Shown by the crosstab's own rules once a variable is chosen.
  for (QWidget* w : std::initializer_list<QWidget*>{StatLabel, StatType, AgreeLabel, AgreeType, ProbabilityLabel,
                                                    OneTail, TwoTails, FrequencyLabel, AbsFreq, RelFreq})
    w->hide();
  page->addWidget(OptionPanel);

  CrossGrid = new QTableView(this);
  CrossGrid->setObjectName("CrossGrid");
  CrossGrid->verticalHeader()->hide();
  CrossGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  CrossGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  CrossGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  CrossGrid->setWordWrap(false);
  // The row height is the font's height plus 6 px, for example 22 px rows with a 16 px font.
  CrossGrid->verticalHeader()->setDefaultSectionSize(CrossGrid->fontMetrics().height() + 6);
  // With ActionsContextMenu, the widget's own actions become its right-click menu, in the order
  // they were added, with no QMenu object.
  CrossGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
  // Each action is attached to CrossGrid itself, which is what makes it appear in that menu.
  auto popup = [this](const char* caption, const char* name) { return LaterAction(CrossGrid, caption, name); };
  Toexclusionlist1 = popup("Add to exclusion list", "Toexclusionlist1");
  Addtoincluded1 = popup("Add to categorization dictionary...", "Addtoincluded1");
  DragandDropEditor1 = popup("Drag and drop editor...", "DragandDropEditor1");
  RemovefromInclusionlist1 = popup("Remove from categorization list", "RemovefromInclusionlist1");
  RemoveTemp = popup("Remove temporarily", "RemoveTemp");
  KeyWordInContect1 = popup("Key-Word-In-Context", "KeyWordInContect1");
  Coderetrieval2 = popup("Keyword retrieval...", "Coderetrieval2");
  ChartRows = popup("Chart selected rows", "ChartRows");
  page->addWidget(CrossGrid, 1);
}

// ---------------------------------------------------------------------------

KwicPage::KwicPage(QWidget* parent) : QWidget(parent) {
  auto* page = new QVBoxLayout(this);
  // The page is only an empty layout without margins; nothing is placed in it here.
  page->setContentsMargins(0, 0, 0, 0);
}

// ---------------------------------------------------------------------------

FeatureExtractionPage::FeatureExtractionPage(QWidget* parent) : QWidget(parent) {
  using namespace pagecontrols;
  auto* page = new QVBoxLayout(this);
  Notebook2 = new QTabWidget(this);
  Notebook2->setObjectName("Notebook2");
  page->addWidget(Notebook2);

  auto* phrases = new QWidget(Notebook2);
  auto* phraseLayout = new QVBoxLayout(phrases);
  PhraseTopPanel = new QWidget(phrases);
  PhraseTopPanel->setObjectName("PhraseTopPanel");
  auto* top = new QGridLayout(PhraseTopPanel);
  top->setContentsMargins(0, 0, 0, 0);
  // These are created as children of phrases, but adding them to the grid layout of PhraseTopPanel
  // reparents them to that panel.
  MinFreqPhrase = Spin(phrases, 2, 9999, 2, "MinFreqPhrase");
  MinWords = Spin(phrases, 2, 100, 2, "MinWords");
  MaxWords = Spin(phrases, 2, 100, 6, "MaxWords");
  SortPhraseBy = Combo(phrases, {"Phrases", "Frequency", "Case occurrence", "Phrase length"}, "SortPhraseBy");
  top->addWidget(Label(phrases, "Min frequency:", MinFreqPhrase), 0, 0);
  top->addWidget(MinFreqPhrase, 0, 1);
  top->addWidget(Label(phrases, "Min words:", MinWords), 0, 2);
  top->addWidget(MinWords, 0, 3);
  top->addWidget(Label(phrases, "Max words:", MaxWords), 0, 4);
  top->addWidget(MaxWords, 0, 5);
  // The sort box has no label; it sits in column 6, right after the word limits.
  top->addWidget(SortPhraseBy, 0, 6);
  FindPhrasesBtn = LaterButton(phrases, "  &Go", "FindPhrasesBtn");
  top->addWidget(FindPhrasesBtn, 0, 7);
  RemoveEndWithStop = Check(phrases, "Remove phrases ending with excluded words", "RemoveEndWithStop");
  RemoveEndWithStop->setChecked(true);
  RemoveInCat = Check(phrases, "Remove phrase in categorization dictionary", "RemoveInCat");
  // Both check boxes span columns 0–5, one in row 1 and the other in row 2.
  top->addWidget(RemoveEndWithStop, 1, 0, 1, 6);
  top->addWidget(RemoveInCat, 2, 0, 1, 6);
  auto* gridTools = new QHBoxLayout;
  ListBtn = LaterButton(phrases, "List", "ListBtn");
  PGrid = GuidelinesButton(phrases, "PGrid");
  SavePhraseBtn = LaterButton(phrases, "Save", "SavePhraseBtn");
  PrintPhraseBtn = LaterButton(phrases, "Print", "PrintPhraseBtn");
  for (QWidget* w : std::initializer_list<QWidget*>{ListBtn, PGrid, SavePhraseBtn, PrintPhraseBtn})
    gridTools->addWidget(w);
  // The row spans the stretching column: the room left goes after the
  // buttons, which keep their size in a wide window.
  gridTools->addStretch(1);
  top->addLayout(gridTools, 2, 6, 1, 3);
  // Column 8 is empty in rows 0 and 1 and takes all the extra width, so the controls keep their
  // size at the left.
  top->setColumnStretch(8, 1);
  phraseLayout->addWidget(PhraseTopPanel);
  PhraseGrid = new QTableView(phrases);
  PhraseGrid->setObjectName("PhraseGrid");
  PhraseGrid->verticalHeader()->hide();
  PhraseGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
  PhraseGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  PhraseGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  PhraseGrid->setWordWrap(false);
  PhraseGrid->verticalHeader()->setDefaultSectionSize(PhraseGrid->fontMetrics().height() + 6);
  PhraseGrid->setContextMenuPolicy(Qt::CustomContextMenu);
  phraseLayout->addWidget(PhraseGrid, 1);
  PhrasePopup = new QMenu(PhraseGrid);
  PhrasePopup->setObjectName("PhrasePopup");
  PhraseToCategorization = PhrasePopup->addAction("To categorization dictionary...");
  PhraseToExclusion = PhrasePopup->addAction("To exclusion list");
  DragPhraseBtn = PhrasePopup->addAction("Drag && drop editor...");
  PhraseKwic = PhrasePopup->addAction("Key-Word-In-Context");
  PhrasesPageBtn = new QPushButton("Phrases", phrases);
  PhrasesPageBtn->setObjectName("PhrasesPageBtn");
  // Hidden, but still connected below to switch tabs.
  PhrasesPageBtn->hide();
  WordsPageBtn = new QPushButton("Unknown words", phrases);
  WordsPageBtn->setObjectName("WordsPageBtn");
  WordsPageBtn->hide();
  // Index 0 is "Phrase Finder" and index 1 is "Vocabulary Finder", in the order addTab is called.
  connect(PhrasesPageBtn, &QPushButton::clicked, this, [this] { Notebook2->setCurrentIndex(0); });
  connect(WordsPageBtn, &QPushButton::clicked, this, [this] { Notebook2->setCurrentIndex(1); });
  Notebook2->addTab(phrases, "Phrase Finder");

  auto* vocabulary = new QWidget(Notebook2);
  auto* vocabularyLayout = new QVBoxLayout(vocabulary);
  auto* search = new QHBoxLayout;
  FindWords = LaterButton(vocabulary, "Search unknown words", "FindWords");
  MinFreq = Spin(vocabulary, 1, 100000, 2, "MinFreq");
  isIrregular = Check(vocabulary, "Include irregular capitalization", "isIrregular");
  search->addWidget(FindWords);
  search->addWidget(Label(vocabulary, "Min frequency:", MinFreq));
  search->addWidget(MinFreq);
  search->addWidget(isIrregular);
  search->addStretch(1);
  vocabularyLayout->addLayout(search);
  auto* body = new QHBoxLayout;
  // Two header captions, WORD and FREQ.; the selection mode is widened to extended rows
  // afterwards.
  WGrid = Grid(vocabulary, {"WORD", "FREQ."}, "WGrid");
  WGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
  body->addWidget(WGrid, 1);
  auto* buttons = new QVBoxLayout;
  ReplaceBtn = LaterButton(vocabulary, "Replace with...", "ReplaceBtn");
  ToCatBtn = LaterButton(vocabulary, "Add to Category", "ToCatBtn");
  ToSpellBtn = LaterButton(vocabulary, "Add to Spell Dictionary", "ToSpellBtn");
  RemoveActionBtn = LaterButton(vocabulary, "Remove Action", "RemoveActionBtn");
  GetKwik2 = LaterButton(vocabulary, "Keyword in context", "GetKwik2");
  ApplyChangesBtn = LaterButton(vocabulary, "&Apply changes", "ApplyChangesBtn");
  for (QPushButton* b : {ReplaceBtn, ToCatBtn, ToSpellBtn, RemoveActionBtn, GetKwik2, ApplyChangesBtn})
    buttons->addWidget(b);
  // The stretch keeps the button column packed at the top.
  buttons->addStretch(1);
  body->addLayout(buttons);
  auto* actions = new QVBoxLayout;
  Actionlist = new QListWidget(vocabulary);
  Actionlist->setObjectName("Actionlist");
  Actionlist->setSelectionMode(QAbstractItemView::ExtendedSelection);
  actions->addWidget(Label(vocabulary, "Actions:", Actionlist));
  actions->addWidget(Actionlist, 1);
  // The table and the action list both have stretch 1 and share the extra width equally, while the
  // button column keeps its own width.
  body->addLayout(actions, 1);
  vocabularyLayout->addLayout(body, 1);
  Notebook2->addTab(vocabulary, "Vocabulary Finder");
}

}  // namespace lexi
