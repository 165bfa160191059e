#pragma once
// Printing the categorization dictionary: the print dialog's settings
// (section "Printing" of the global settings file) and the page layout of
// the printout. The layout takes the tree's items and the printer's
// measures and gives pages of drawing steps in printer pixels; the window
// side measures the fonts and paints the steps.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace lexi {

class CategoryTree;
class IniFile;

// What the printout holds.
enum class PrintContent { All = 0, AsShown = 1, Selected = 2 };

// The print dialog's choices, with their defaults.
struct PrintTreeSettings {
  int PrintWhat = 0;  // index into "All", "As shown", "Selected"
  std::string TitleText;
  bool isTitle = false;
  int FontSize = 8;   // 3 .. 20
  int LastColNo = 2;  // 1 .. 7
  bool IsNoWeight = true;
  bool isPageBreak = false;
  bool isFooter = true;
  bool isFilename = true;
  bool isPageNumber = true;
  bool isDate = true;
  bool operator==(const PrintTreeSettings&) const = default;
};

inline constexpr const char* kPrintingSection = "Printing";
inline constexpr int kMinPrintFontSize = 3, kMaxPrintFontSize = 20;
inline constexpr int kMinPrintColumns = 1, kMaxPrintColumns = 7;

// The choices of "Content:": "Selected" only while "Select items" is ticked.
std::vector<std::string> PrintContentChoices(bool canSelect);

// Reads section "Printing": a value that is not a number gives the key's
// default, a number outside its range is held to it, and a content index
// the list does not offer (with canSelect false, "Selected") gives "All".
PrintTreeSettings ReadPrintSettings(const IniFile& ini, bool canSelect);
void WritePrintSettings(IniFile& ini, const PrintTreeSettings& settings);
// The same on the file (a missing file gives the defaults). Saving keeps
// the file's other sections; it throws FileError naming the file.
PrintTreeSettings LoadPrintSettings(const std::filesystem::path& file, bool canSelect);
void SavePrintSettings(const std::filesystem::path& file, const PrintTreeSettings& settings);

// One item of the tree as the printout reads it, in tree order.
struct PrintTreeItem {
  std::string Text;
  int Level = 0;  // 0 for a top-level item
  bool Checked = true;
  bool Displayed = true;  // every ancestor expanded
  bool HasChildren = false;
};
std::vector<PrintTreeItem> PrintTreeItemsOf(const CategoryTree& tree);

// The printer's page and the fonts, in printer pixels. The printer has one
// resolution for both axes.
struct PrintMeasures {
  int PageWidth = 0;          // the printable area
  int PageHeight = 0;
  int PhysicalTopOffset = 0;  // the unprintable strip above it
  int TextHeight = 0;         // H: "QW" in the tree font
  int IndentWidth = 0;        // U: "TTT" in the tree font
  int TitleHeight = 0;        // the title font's text height
  int TitleWidth = 0;         // the title's width in its font
  int FooterHeight = 0;       // the footer font's text height
  int DateWidth = 0;          // the footer's date in the footer font
};

// What a drawing step draws. Positions are the top left of the text or
// picture (the title's and footer's from their own fonts).
enum class PrintStepKind { Title, Bullet, Folder, Text, FooterDate, FooterPage, FooterFile };

struct PrintStep {
  PrintStepKind Kind = PrintStepKind::Text;
  int X = 0;
  int Y = 0;
  int Size = 0;  // the folder picture's side
  std::string Text;
};

struct PrintPageSteps {
  int Number = 1;
  std::vector<PrintStep> Steps;
};

// The texts of the printout besides the items.
struct PrintTexts {
  std::string Title;     // printed when the settings ask for it
  std::string FileName;  // the dictionary file's name without its folder
  std::string Date;      // today in the user's short date format
};

// The measures derived from the page and fonts.
struct PrintGrid {
  int LeftMargin = 0;
  int Top = 0;          // T: where row position 0 lies
  int LineHeight = 0;   // L
  int PictureSize = 0;  // the folder picture's side: round(round(0.9 H) x 1.2)
  int Rows = 1;         // R: rows per column
  int Columns = 1;      // C
};
PrintGrid PrintGridOf(const PrintMeasures& m, const PrintTreeSettings& s);

// The pages of the printout. Every page holds at least one item; no page
// is left without one.
std::vector<PrintPageSteps> LayOutDictionaryPrint(const std::vector<PrintTreeItem>& items,
                                                  const PrintMeasures& measures, const PrintTreeSettings& settings,
                                                  const PrintTexts& texts);

// The bullet before an entry: cp1252 byte 149.
inline constexpr char kPrintBullet = '\x95';
// Half to even, as every position of the printout is rounded.
int RoundHalfEven(double v);
// The file name of a stored dictionary path ("\" or "/" separated).
std::string StoredFileName(std::string_view storedPath);

}  // namespace lexi
