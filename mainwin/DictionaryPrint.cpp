/*
 * Lays out a category tree for printing as lists of drawing steps, one list per page, and reads
 * and writes the print settings in the ini file's printing section. Items are filtered by the
 * chosen content and handed one by one to Layout. Layout fills the rows of a column from top to
 * bottom, then moves to the next column. Once the last column is full, it starts a new page when
 * the next item arrives. Each page opens with an optional title and receives its footer when the
 * next page starts or when Finish runs. All positions come from the grid that PrintGridOf derives
 * from the measures, rounded half to even.
 */
#include "mainwin/DictionaryPrint.h"

#include <algorithm>
#include <cmath>

#include "engine/CategoryTree.h"
#include "platform/IniFile.h"

namespace lexi {

namespace dictprint_detail {

// Key names under kPrintingSection, shared by the read and the write so the two stay matched.
constexpr const char* kContent = "Content";
constexpr const char* kTitleText = "Title Text";
constexpr const char* kTitle = "Title";
constexpr const char* kFontSize = "Font size";
constexpr const char* kColumns = "Columns";
constexpr const char* kNoWeight = "No Weight";
constexpr const char* kPageBreak = "Page Break";
constexpr const char* kFooter = "Footer";
constexpr const char* kFilename = "Filename";
constexpr const char* kPageNumber = "Page Number";
constexpr const char* kDate = "Date";

// Any '(' marks an entry here, so "cat(s)" counts too.
bool IsEntry(std::string_view text) { return text.find('(') != std::string_view::npos; }

// Walks the printed items, placing each on its page, column and row.
class Layout {
 public:
  Layout(const PrintMeasures& m, const PrintTreeSettings& s, const PrintTexts& t)
      : m_(m), s_(s), t_(t), g_(PrintGridOf(m, s)) {}

  void Place(const PrintTreeItem& item, bool firstOfTree) {
    // A page filled to its end is ended only when another item comes, so
    // no page is left without an item.
    if (pendingPage_) StartPage();
    if (pages_.empty()) StartPage();
    ++n_;
    // The break comes before a top-level category with children, unless it is the tree's first
    // item or this page holds no earlier item (n_ was just incremented). The new page's count
    // restarts at 1 for this item.
    if (s_.isPageBreak && item.Level == 0 && !firstOfTree && item.HasChildren && !IsEntry(item.Text) && n_ > 1) {
      StartPage();
      n_ = 1;
    }
    // With PageWidth 3000 (margin 100) and 2 columns, column 2 starts at (3000-200)*1/2 = 1400,
    // plus the margin added below.
    const int x = column_ == 1 ? 0 : (m_.PageWidth - 2 * g_.LeftMargin) * (column_ - 1) / g_.Columns;
    // n_ counts items per page, not per column: with 50 rows, the 51st item is row 0 of column 2.
    const int r = (n_ - 1) % g_.Rows;
    const int v = item.Level;
    auto& steps = pages_.back().Steps;
    std::string text = item.Text;
    // An entry's bullet sits half an indent before its text; level 2 with indent 20 puts the
    // bullet at 30 and the text at 40. A category's folder sits 0.7 indent before; level 1 with
    // indent 15 gives 4.5, rounded to 4. The folder uses row tenth 9, while bullet and text use
    // tenth 10.
    if (IsEntry(text)) {
      // "cat (3)" prints "cat"; a text with '(' but no " (" prints whole.
      if (s_.IsNoWeight) {
        const size_t cut = text.find(" (");
        if (cut != std::string::npos) text.resize(cut);
      }
      steps.push_back({PrintStepKind::Bullet, RoundHalfEven((v - 0.5) * m_.IndentWidth) + x + g_.LeftMargin,
                       RowY(10 * r + 10), 0, std::string(1, kPrintBullet)});
    } else {
      // In whole tenths, so that exact halves stay exact and round to even.
      steps.push_back({PrintStepKind::Folder, RoundHalfEven((10 * v - 7) * m_.IndentWidth / 10.0) + x + g_.LeftMargin,
                       RowY(10 * r + 9), g_.PictureSize, {}});
    }
    steps.push_back({PrintStepKind::Text, RoundHalfEven(v * double(m_.IndentWidth)) + x + g_.LeftMargin,
                     RowY(10 * r + 10), 0, std::move(text)});
    // After a column's last row: the next column, or in the last column a pending page, which
    // begins only if another item comes.
    if (n_ % g_.Rows == 0) {
      if (column_ >= g_.Columns)
        pendingPage_ = true;
      else
        ++column_;
    }
  }

  std::vector<PrintPageSteps> Finish() {
    // Nothing to print still gives one page with its title and footer.
    if (pages_.empty()) StartPage();
    Footer();
    return std::move(pages_);
  }

 private:
  // The position of row tenth k10: k10 * L is a whole number, so its tenth
  // is exact at halves.
  int RowY(int k10) const { return g_.Top + RoundHalfEven(k10 * g_.LineHeight / 10.0); }

  void StartPage() {
    // The page being left gets its footer before the new page is pushed, while pages_.back() is
    // still that page.
    if (!pages_.empty()) Footer();
    pendingPage_ = false;
    pages_.push_back({int(pages_.size()) + 1, {}});
    column_ = 1;
    n_ = 0;
    // The title is centred across the page; its y is RoundHalfEven(2*TitleHeight)/2 in integer
    // division, e.g. TitleHeight 15 gives 30/2 = 15.
    if (s_.isTitle)
      pages_.back().Steps.push_back(
          {PrintStepKind::Title, (m_.PageWidth - m_.TitleWidth) / 2, RoundHalfEven(2.0 * m_.TitleHeight) / 2, 0,
           t_.Title});
  }

  void Footer() {
    if (!s_.isFooter) return;
    auto& page = pages_.back();
    // The footer lies 2.5 footer heights above the page's bottom: FooterHeight 40 and PageHeight
    // 4000 give 3900. The date goes to the right, the page number to the centre and the file name
    // to the left, each side keeping a PageWidth/40 margin.
    const int y = m_.PageHeight - RoundHalfEven(2.5 * m_.FooterHeight);
    if (s_.isDate)
      page.Steps.push_back({PrintStepKind::FooterDate, m_.PageWidth - m_.PageWidth / 40 - m_.DateWidth, y, 0, t_.Date});
    if (s_.isPageNumber)
      page.Steps.push_back({PrintStepKind::FooterPage, m_.PageWidth / 2, y, 0, std::to_string(page.Number)});
    if (s_.isFilename) page.Steps.push_back({PrintStepKind::FooterFile, m_.PageWidth / 40, y, 0, t_.FileName});
  }

  const PrintMeasures& m_;
  const PrintTreeSettings& s_;
  const PrintTexts& t_;
  const PrintGrid g_;
  std::vector<PrintPageSteps> pages_;
  int column_ = 1;
  int n_ = 0;
  bool pendingPage_ = false;
};

}  // namespace dictprint_detail

// std::nearbyint rounds in the current rounding mode, which by default is to nearest with ties to
// even: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double v) { return static_cast<int>(std::nearbyint(v)); }

std::string StoredFileName(std::string_view storedPath) {
  const size_t slash = storedPath.find_last_of("\\/");
  // Both separators count, so "C:\a\b.cat" gives "b.cat"; a path without one comes back whole.
  return std::string(slash == std::string_view::npos ? storedPath : storedPath.substr(slash + 1));
}

std::vector<std::string> PrintContentChoices(bool canSelect) {
  std::vector<std::string> c{"All", "As shown"};
  if (canSelect) c.push_back("Selected");
  return c;
}

PrintTreeSettings ReadPrintSettings(const IniFile& ini, bool canSelect) {
  using namespace dictprint_detail;
  const char* sec = kPrintingSection;
  PrintTreeSettings s;
  const int content = ini.ReadInteger(sec, kContent, 0);
  // An index outside the offered choices falls back to 0 ("All"); with canSelect false, a stored 2
  // ("Selected") is not kept.
  s.PrintWhat = content >= 0 && content < int(PrintContentChoices(canSelect).size()) ? content : 0;
  s.TitleText = ini.ReadString(sec, kTitleText, "");
  s.isTitle = ini.ReadBool(sec, kTitle, false);
  s.FontSize = std::clamp(ini.ReadInteger(sec, kFontSize, 8), kMinPrintFontSize, kMaxPrintFontSize);
  s.LastColNo = std::clamp(ini.ReadInteger(sec, kColumns, 2), kMinPrintColumns, kMaxPrintColumns);
  s.IsNoWeight = ini.ReadBool(sec, kNoWeight, true);
  s.isPageBreak = ini.ReadBool(sec, kPageBreak, false);
  s.isFooter = ini.ReadBool(sec, kFooter, true);
  s.isFilename = ini.ReadBool(sec, kFilename, true);
  s.isPageNumber = ini.ReadBool(sec, kPageNumber, true);
  s.isDate = ini.ReadBool(sec, kDate, true);
  return s;
}

void WritePrintSettings(IniFile& ini, const PrintTreeSettings& s) {
  using namespace dictprint_detail;
  const char* sec = kPrintingSection;
  ini.WriteInteger(sec, kContent, s.PrintWhat);
  ini.WriteString(sec, kTitleText, s.TitleText);
  ini.WriteBool(sec, kTitle, s.isTitle);
  ini.WriteInteger(sec, kFontSize, s.FontSize);
  ini.WriteInteger(sec, kColumns, s.LastColNo);
  ini.WriteBool(sec, kNoWeight, s.IsNoWeight);
  ini.WriteBool(sec, kPageBreak, s.isPageBreak);
  ini.WriteBool(sec, kFooter, s.isFooter);
  ini.WriteBool(sec, kFilename, s.isFilename);
  ini.WriteBool(sec, kPageNumber, s.isPageNumber);
  ini.WriteBool(sec, kDate, s.isDate);
}

PrintTreeSettings LoadPrintSettings(const std::filesystem::path& file, bool canSelect) {
  // An empty path yields the defaults from an empty IniFile.
  return ReadPrintSettings(file.empty() ? IniFile() : IniFile::Load(file), canSelect);
}

void SavePrintSettings(const std::filesystem::path& file, const PrintTreeSettings& settings) {
  // The file is loaded first, and only the printing keys are written into it before it is saved.
  IniFile ini = IniFile::Load(file);
  WritePrintSettings(ini, settings);
  ini.Save(file);
}

std::vector<PrintTreeItem> PrintTreeItemsOf(const CategoryTree& tree) {
  std::vector<PrintTreeItem> items;
  items.reserve(tree.Count());
  for (const CategoryItem* it = tree.First(); it; it = CategoryTree::Next(it))
    items.push_back({it->Text(), it->Level(), it->Checked(), it->Displayed(), it->HasChildren()});
  return items;
}

PrintGrid PrintGridOf(const PrintMeasures& m, const PrintTreeSettings& s) {
  PrintGrid g;
  g.LeftMargin = m.PageWidth / 30;
  // At least 1, so the division for Rows never divides by zero.
  g.LineHeight = std::max(1, m.TextHeight + 3);
  // For example TextHeight 20 gives 18, then 21.6, rounded to 22.
  g.PictureSize = RoundHalfEven(RoundHalfEven(m.TextHeight * 0.9) * 1.2);
  g.Top = s.isTitle ? RoundHalfEven(2.0 * m.TitleHeight) : m.PageHeight / 30;
  const int bottom = std::max(m.PhysicalTopOffset, m.PageHeight / 40);
  // With PageHeight 3000, no title, offset 0 and TextHeight 20: Top 100, bottom 75, 2825/23 =
  // 122.8 rounds to 123, minus 2 and 2 for the footer, giving 119.
  g.Rows = RoundHalfEven(double(m.PageHeight - bottom - g.Top) / g.LineHeight) - 2 - (s.isFooter ? 2 : 0);
  // A font too large for the page still prints one row per column.
  g.Rows = std::max(1, g.Rows);
  // Clamped here as well, so the grid stays in range whatever LastColNo holds.
  g.Columns = std::clamp(s.LastColNo, kMinPrintColumns, kMaxPrintColumns);
  return g;
}

std::vector<PrintPageSteps> LayOutDictionaryPrint(const std::vector<PrintTreeItem>& items,
                                                  const PrintMeasures& measures, const PrintTreeSettings& settings,
                                                  const PrintTexts& texts) {
  dictprint_detail::Layout layout(measures, settings, texts);
  const auto content = static_cast<PrintContent>(settings.PrintWhat);
  for (size_t i = 0; i < items.size(); ++i) {
    const PrintTreeItem& item = items[i];
    const bool printed = content == PrintContent::All || (content == PrintContent::Selected && item.Checked) ||
                         (content == PrintContent::AsShown && item.Displayed);
    // firstOfTree is true only for items[0] of the full list; when that item is filtered out, the
    // n_ > 1 test in Place still keeps a break off the first printed item.
    if (printed) layout.Place(item, i == 0);
  }
  return layout.Finish();
}

}  // namespace lexi
