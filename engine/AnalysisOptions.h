#pragma once
// The analysis options: the state of the main window's option controls (and
// of the few controls of other windows that the count reads), as one value.
// The window fills it when a count starts; the engine reads only this value.
// Members are named after the controls that hold them.
#include <string>
#include <vector>

namespace lexi {

struct AnalysisOptions {
  // Window placement ("Width", "Height", "Top", "Left", "Maximized").
  int Width = 0, Height = 0, Top = 0, Left = 0;
  bool Maximized = false;

  // Dictionaries page.
  std::string ChangeL;            // categorization dictionary path ("Category List")
  std::string ExclusionL;         // exclusion list path ("Exclusion List")
  bool SubstitutionActive = true; // "&Categorization:"
  bool ExclusionActive = true;    // "&Exclusion:"
  int IncludeLevel = 1;           // "Level:", 1..max (raised to the dictionary's depth)
  int IncludeLevelMax = 4;
  int AsShown = 0;                // 0 "Up to level", 1 "As shown" ("LevelType")
  bool Collapse = false;          // "Use full path as category name" ("Full path")
  bool CatOnly = false;           // "Categories only" ("Last Category")
  bool CanSelect = false;         // "Select items" ("Select")
  bool Overlap = false;           // "Allow overlaps"
  bool StemmingActive = false;    // "Lemmatization:" ("Stemming")
  std::string StemmingList;       // lemmatization language ("Stemming type")
  bool isMonitorCB = false;       // "Monitor substitutions" ("Monitor substitution")
  bool PreprocessingActive = false;  // "Preprocessing:"
  std::string PreprocessingList;     // preprocessing routine ("Preprocessing type")

  // Options page, "Analysis".
  bool ForceInclude = false;      // "Add words with:" ("Add frequent words")
  bool MinStatF = true;           // True "frequency", False "case occurrence higher or equal to:"
  int MinStat = 30;               // threshold for adding words ("MinFreq2"), 1..10000
  bool ForceExclude = false;      // "Remove items with:" ("Remove words")
  bool MinStatF2 = true;          // True "frequency", False "case occurrence less than:"
  int MinStat2 = 30;              // threshold for removing items ("Minimum frequency"), 1..10000
  bool ExcludeCName = true;       // "Exclude words equal to category names from categories"
  bool ForceExclude2 = false;     // "Remove items occuring in more than " ("Remove frequent words")
  int MaxPct = 30;                // "percent of cases", 1..99
  bool LeaveZero = true;          // "Leave categories equal to zero"
  bool InBraces = false;          // "Don't process text within &braces"
  bool InBracket = false;         // "Process &only text within brackets"
  bool IgnoreBracket = false;     // "Don't process text within brackets" ("Ignore Brackets")
  bool SampleOnly = false;        // "Random &sample: 1 out of:"
  int SkipSize = 5;               // sampling step ("Nb Records to skip"), 1..100
  bool ProcessNumeric = false;    // "Accept &numeric characters"
  std::string ValidChar2 = "_'-"; // "&Valid characters:" ("Characters")
  bool CaseSensitive = false;     // "Case sensitive"
  bool CrossInfo = false;         // "Disable crosstab and cluster (faster)" ("Disable crosstab")
  bool UncodedInfo = false;       // "Don't process uncoded words "
  bool WorkOnDisk = false;        // "Disk (slower)" against "Memory (faster)" ("Use Disk")
  bool IncludeMissing = false;    // "Include records with missing values"
  std::string WeightVariable;     // "Weighting variable:"; empty for "<none>"

  // Options page, "Speller/Thesaurus" and "Others".
  bool ConfirmAdd = true;
  bool IgnoreNumbers = true;
  bool IgnoreUppercase = true;
  bool NoThesaurus = false;
  std::vector<std::string> SpellingDictionaries;  // checked spelling dictionaries ("Dictionaries")
  std::string NoteField;                          // "Note"
  bool NoteVisible = true;
  int PctDecimals = 1;
  int FreqDecimals = 1;
  bool ParagraphMarks = false;
  bool ViewText = true;           // "KWIC Highlight"

  // Frequency and crosstab pages.
  int SortWordList = 0;           // "Sort words by"
  int Tabulate = 0;
  int Display = 0;
  int SortBy = 0;
  int Probability = 1;            // 1 one tail, otherwise two tails
  int RelativeFreq = 1;           // 1 relative, otherwise absolute
  bool FGridlines = false, CGridlines = false, PGridlines = false;

  // Feature extraction page.
  int UnknownFreq = 3;            // "Unknown freq"
  bool IrregularCases = false;    // "Irrecular cases"
  int PhraseFrequency = 3;
  int PhraseLength = 3;
  bool RemoveEndStop = true;
  bool RemoveInDictionary = false;
  int PhraseSort = 1;

  // Key-word-in-context.
  int KwicWindow = 5;
  bool KwicSentence = false;
  int KwicMemo = 75;
  int KeywordList = 0;
  int KeywordSort = 0;
  std::string UserKeyword;
  int KwicDelimitor = 0;
  bool KwicAll = false;

  // Dendrogram window.
  int Dendrogram = 70;
  int DendrogramFont = 9;
  int DendrogramCoefficient = 0;
  int MdsTolerance = 6;
  int MdsIterations = 500;
  bool MdsAnimation = false;
  bool MdsMetric = true;
  int ClusteringOrder = 0;
  bool ReducedClusters = false;
  bool Probabilistic = true;
  int Occurrence = 0;             // co-occurrence unit (`OccIndicator`); -1 none selected
  int WindowNWord = 5;
  bool ClusterWord = true;
  std::string CaseDesc;
  int VerticalLines = 0;

  // Text editor.
  bool CustomColors = false;
  bool ShowRecord = false;
  int RecordWindow = 200;

  // Export.
  bool AppendToFile = false;
  int TypeOfData = 0;
  bool UsePrefix = true;
  std::string VariablePrefix = "WORD";
};

}  // namespace lexi
