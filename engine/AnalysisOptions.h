#pragma once
// The analysis options: the state of the main window's option controls (and
// of the few controls of other windows that the count reads), as one value.
// The window fills it when a count starts; the engine reads only this value.
// Members are named after the controls that hold them.
//
// The member initializers are the controls' states when their windows are
// created. Loading the options files (engine/OptionsFiles.h) replaces most
// of them with the files' values or with the keys' own defaults; only the
// options whose key defaults to the control's "current" state keep these
// values when no file names them.
#include <string>
#include <vector>

namespace lexi {

struct AnalysisOptions {
  // Main window placement ("Width", "Height", "Top", "Left", "Maximized").
  int Width = 0, Height = 0, Top = 0, Left = 0;
  bool Maximized = false;

  // ---- Dictionaries page ----
  std::string ChangeL;             // categorization dictionary path ("Category List")
  std::string ExclusionL;          // exclusion list path ("Exclusion List")
  bool SubstitutionActive = true;  // "&Categorization:" ("Categorize")
  bool ExclusionActive = true;     // "&Exclusion:" ("Exclusion")
  // "Level:" ("Level"), 1..IncludeLevelMax. The maximum is 4 until the
  // dictionary raises it to its depth; see ClampIncludeLevel.
  int IncludeLevel = 1;
  int IncludeLevelMax = 4;
  int AsShown = 0;                 // 0 "Up to level", 1 "As shown" ("LevelType")
  bool Collapse = false;           // "Use full path as category name" ("Full path")
  bool CatOnly = false;            // "Categories only" ("Last Category")
  bool CanSelect = false;          // "Select items" ("Select")
  bool Overlap = false;            // "Allow overlaps"
  bool StemmingActive = false;     // "Lemmatization:" ("Stemming")
  std::string StemmingList;        // lemmatization language ("Stemming type")
  bool isMonitorCB = false;        // "Monitor substitutions" ("Monitor substitution")
  bool PreprocessingActive = false;  // "Preprocessing:"
  std::string PreprocessingList;     // preprocessing routine ("Preprocessing type")

  // ---- Options page, "Analysis" ----
  bool ForceInclude = false;       // "Add words with:" ("Add frequent words")
  bool MinStatF = true;            // True "frequency", False "case occurrence higher or equal to:" ("MinStatF")
  int MinStat = 30;                // threshold for adding words ("MinFreq2"), 1..10000
  bool ForceExclude = false;       // "Remove items with:" ("Remove words")
  bool MinStatF2 = true;           // True "frequency", False "case occurrence less than:" ("MinStat2")
  int MinStat2 = 30;               // threshold for removing items ("Minimum frequency"), 1..10000
  bool ExcludeCName = true;        // "Exclude words equal to category names from categories"
  bool ForceExclude2 = false;      // "Remove items occurring in more than " ("Remove frequent words")
  int MaxPct = 30;                 // "percent of cases" ("MaxPct"), 1..99
  bool LeaveZero = true;           // "Leave categories equal to zero" (not stored)
  bool InBraces = false;           // "Don't process text within &braces"
  bool InBracket = false;          // "Process &only text within brackets"
  bool IgnoreBracket = false;      // "Don't process text within brackets" ("Ignore Brackets")
  bool SampleOnly = false;         // "Random &sample: 1 out of:" ("Sample Only")
  int SkipSize = 5;                // sampling step ("Nb Records to skip"), 1..100
  bool ProcessNumeric = false;     // "Accept &numeric characters" ("Process Numeric")
  std::string ValidChar2 = "_'-";  // "&Valid characters:" ("Characters")
  bool CaseSensitive = false;      // "Case sensitive"
  bool CrossInfo = false;          // "Disable crosstab and cluster (faster)" ("Disable crosstab")
  bool UncodedInfo = false;        // "Don't process uncoded words " (not stored)
  bool WorkOnDisk = false;         // "Disk (slower)" against "Memory (faster)" ("Use Disk")
  bool IncludeMissing = false;     // "Include records with missing values" (not stored)
  std::string WeightVariable;      // "Weighting variable:"; empty for "<none>" (not stored)

  // ---- Options page, "Speller/Thesaurus" ----
  bool ConfirmAdd = true;          // "Confirm addition to user dictionary" ("Confirm Add")
  bool IgnoreNumbers = true;       // "Ignore words containing numbers"
  bool IgnoreUppercase = false;    // "Ignore words in uppercase"
  bool NoThesaurus = false;        // "Disable English thesaurus" ("Disable Thesaurus")
  // The checked items of "Active spell checking dictionaries:"
  // ("Dictionaries"), by name.
  std::vector<std::string> DictionaryList;

  // ---- Options page, "Others" ----
  std::string NoteFields;          // "Note taking field:" ("Note"); empty for "<none>"
  bool NoteVisible = true;         // the note-taking field and its label are shown ("NoteVisible")
  int PctDecimals = 1;             // "Percent decimal places:" ("PCT Decimals"), 1..3
  int FreqDecimals = 0;            // "Frequency decimal places:" ("Freq Decimals"), 0..3
  bool ParagraphMarks = false;     // "Show paragraph marks as ¶   (KWIC list)" (not stored)
  bool ViewText = true;            // "View highlight text under KWIC list" ("KWIC Highlight")

  // ---- Frequency page ----
  int Show = 1;                    // "All", "Included", "Leftover" ("Show words")
  int SortWordList = 0;            // "Sort words by"; the list grows with norms
  bool FGrid = false;              // guidelines of the frequency grid ("FGridlines")

  // ---- Crosstab page ----
  int Lexitune = 0;                // "&Tabulate:" ("Tabulate")
  int DisplayStat = 0;             // "Displ&ay:" ("Display"); four to six items
  int SortTableList = 0;           // "Sort &by:" ("Sort by"); four to six items
  bool OneTail = true;             // "&1 tail", else "&2 tails" ("Probability" 1 or 2)
  bool RelFreq = true;             // "Relative", else "Absolute" ("RelativeFreq" 1 or 0)
  bool CGrid = false;              // guidelines of the crosstab grid ("CGridlines")

  // ---- Feature extraction page ----
  int MinFreqPhrase = 2;           // phrase "Min frequency:" ("Phrase frequency"), 2..9999
  int MinWords = 2;                // "Min words:" ("Phrase length"), 2..100
  int MaxWords = 6;                // "Max words:", MinWords..100 (not stored)
  int SortPhraseBy = 0;            // "Phrases", "Frequency", "Case occurrence", "Phrase length" ("Phrase sort")
  bool RemoveEndWithStop = true;   // "Remove phrases ending with excluded words" ("Remove end stop")
  bool RemoveInCat = false;        // "Remove phrase in categorization dictionary" ("Remove in dictionary")
  bool PGrid = false;              // guidelines of the phrase grid ("PGridlines")
  int MinFreq = 2;                 // vocabulary "Min frequency:" ("Unknown freq"), 1..100000
  bool isIrregular = false;        // "Include irregular capitalization" ("Irrecular cases")

  // ---- Key-word-in-context dialog and its window definition ----
  int KWICList = 0;                // "Included", "Leftover", "User defined" ("Keyword List")
  int KWICSort = 0;                // "&Sort by:" ("Keyword Sort"); the list grows with the variables
  std::string KwicUserWord;        // the user-defined word ("User Keyword")
  int ContextDelimitor = 0;        // "Context delimiter:" ("KWIC delimitor"), five items
  int KwicMemo = 75;               // height of the text view under the list ("KWIC memo")
  int NbWords = 5;                 // "Keep up to" .. "words" ("KWIC Window"), 1..50
  bool WithinSentence = false;     // "within same sentence" ("KWIC Sentence")

  // ---- Dendrogram and concept-map window ----
  bool ClusterWord = true;         // "Keywords/Categories", else "Cases/Documents" ("ClusterWord")
  int ClusterOrder = 0;            // first or second order co-occurrence ("Clustering order")
  int OccIndicator = 0;            // co-occurrence unit, six items ("Occurrence")
  int WindowWord = 5;              // "Number of words:" ("WindowNWord"), 2..50
  int Coefficient = 0;             // "Index:", five coefficients ("Dendrogram Coefficient")
  bool isProbabilistic = true;     // "Probabilistic"
  std::string VarList;             // "Case label:" variable ("Case Desc"); empty for "<none>"
  bool Reduce = false;             // "Remove single word clusters" ("Reduced clusters")
  int WidthDendrogram = 70;        // dendrogram width ("Dendrogram"), 40..250
  int FontSize = 9;                // dendrogram font size ("Dendrogram font"), 4..30
  int Leaves = 0;                  // "Agglomeration Order", "Similarity Index" ("Vertical lines")
  int ToleranceValue = 6;          // "Tolerance:" ("MDS Tolerance"), 2..9
  int MaxIterations = 500;         // "Maximum Iterations:" ("MDS Iterations"), 0..10000
  bool Animation = false;          // "Real time animation" ("MDS Animation")
  bool Classic = true;             // "Classical scaling", else "Randomized location" ("MDS Metric")

  // ---- Text editor ----
  bool CustomColors = false;       // its own keyword colours ("Custom Colors")
  bool ShowRecord = false;         // the record grid is shown ("Show Record")
  int RecordWindow = 200;          // width of the record grid ("Record window")

  // ---- Export dialog ----
  bool AppendTo = false;           // "Append to current file", else "Create a new data file" ("Append to file")
  int TypeOfData = 0;              // "Word frequency", "Case occurrence", "Percent of all words"
  bool UsePrefix = true;           // "Prefix", else "Keyword" ("Use prefix")
  std::string VarPrefix = "WORD";  // the variable prefix ("Variable prefix")
  bool KwicAll = false;            // "All included keywords", else "Current KWIC list" ("KWIC all")

  // ---- Read from the files, never written ----
  bool LaunchedByHost = true;      // the host started this run ("From Tabulon")
  // The code restriction of coded documents (section "ZEP").
  bool CodeFilterActive = false;   // analyse only part of each coded document ("SelectedCodes")
  bool CodeFilterInclude = true;   // keep the listed codes' segments, else remove them ("Included" = 0)
  std::string CodeFilterList;      // ",A,B," from "[A],[B]" ("Code list")

  bool operator==(const AnalysisOptions&) const = default;
};

}  // namespace lexi
