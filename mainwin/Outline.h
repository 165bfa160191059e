#pragma once
// The outline control's items without Qt: a tree of checked text items,
// numbered 1..ItemCount in depth-first order (collapsed items included),
// with the visible rows, the `Lines` view of indented text lines, loading
// and saving, check propagation, the current item and the keyboard's
// targets. The control in mainwin/ui (OutlineView) draws the rows and
// passes clicks and keys here.
//
// Texts are cp1252 bytes. Errors are EOutlineError with the control's own
// texts.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace lexi {

inline constexpr const char* kOutlineIndexNotFound = "Outline index not found";
inline constexpr const char* kInvalidOutlineIndex = "Invalid outline index";
inline constexpr const char* kInvalidSelection = "Invalid selection";
inline constexpr const char* kInvalidCurrentItem = "Invalid value for current item";
inline constexpr const char* kMaxOutlineDepth = "Maximum outline depth exceeded";
inline constexpr const char* kParentMustBeExpanded = "Parent must be expanded";
inline constexpr const char* kFileLoadError = "File load error";
inline constexpr const char* kLineTooLong = "Line too long";

class EOutlineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TOutlineStyle { osText, osPlusMinusText, osPictureText, osPlusMinusPictureText, osTreeText, osTreePictureText };
enum class TOutlineBitmap { obPlus, obMinus, obOpen, obClose, obLeaf };
enum class TOutlineType { otStandard, otOwnerDraw };
// TOutlineOptions: a set of these bits.
enum TOutlineOption : unsigned { ooDrawTreeRoot = 1, ooDrawFocusRect = 2, ooStretchBitmaps = 4 };

// The deepest level that may still receive children.
inline constexpr int kMaxOutlineLevel = 255;
// A line of the stream, line end included, is at most this long.
inline constexpr size_t kOutlineBlockSize = 4096;

class TOutlineCPlus;

class TOutlineNodePlus {
 public:
  const std::string& Text() const { return text_; }
  void SetText(std::string text);
  // The texts of the ancestors (root excluded) and of the item, joined by
  // the control's ItemSeparator; empty for the root.
  std::string GetFullPath() const;
  bool GetHasItems() const { return !children_.empty(); }
  bool Checked() const { return checked_; }
  // Sets the flag, and every descendant's with CheckChildren.
  void SetChecked(bool value);
  bool Expanded() const { return expanded_; }
  // Expanding needs every ancestor expanded ("Parent must be expanded") and
  // raises OnExpand; collapsing collapses the whole subtree and raises
  // OnCollapse.
  void SetExpanded(bool value);
  // Number of ancestors below the root: 1 for a top-level item, 0 for the root.
  int Level() const { return level_; }
  // Nothing for the root; the root for a top-level item.
  TOutlineNodePlus* Parent() const { return parent_; }
  // The item's number (0 for the root).
  int Index() const;
  // True when the item shows: every ancestor is expanded.
  bool IsVisible() const;
  size_t ChildCount() const { return children_.size(); }
  TOutlineNodePlus* Child(size_t i) const { return children_[i].get(); }
  // The object attached to the item (the `Lines` view's object).
  intptr_t Data = 0;

 private:
  friend class TOutlineCPlus;
  std::string text_;
  TOutlineNodePlus* parent_ = nullptr;
  TOutlineCPlus* outline_ = nullptr;
  std::vector<std::unique_ptr<TOutlineNodePlus>> children_;
  int level_ = 0;
  int index_ = -1;  // valid while the control's numbering is
  int row_ = -1;    // visible row, valid while the rows are
  bool expanded_ = false;
  bool checked_ = true;
};

// The items as lines: line i is item i + 1, level - 1 TABs and the text.
class TOutlineStrings {
 public:
  explicit TOutlineStrings(TOutlineCPlus& outline) : outline_(outline) {}
  int Count() const;
  std::string Get(int i) const;
  void Clear();
  // Leading TABs or spaces give the level (see TOutlineCPlus::AddLine).
  void Add(std::string_view line);
  // Before line i (as its sibling), with the text after any indentation.
  void Insert(int i, std::string_view line);
  void Delete(int i);
  intptr_t GetObject(int i) const;
  void PutObject(int i, intptr_t data);
  // Every line in order; setting rebuilds the items.
  std::vector<std::string> GetLines() const;
  void SetLines(const std::vector<std::string>& lines);

 private:
  TOutlineCPlus& outline_;
};

// The keys the control handles itself.
enum class OutlineKey { Enter, Plus, Minus, Star, CtrlMultiply, Left, Right, CtrlUp, CtrlDown, Home, End };

class TOutlineCPlus {
 public:
  TOutlineCPlus();
  ~TOutlineCPlus();
  TOutlineCPlus(const TOutlineCPlus&) = delete;
  TOutlineCPlus& operator=(const TOutlineCPlus&) = delete;

  // ---- Properties ----
  TOutlineStyle OutlineStyle = TOutlineStyle::osTreePictureText;
  unsigned Options = ooDrawTreeRoot | ooDrawFocusRect;
  TOutlineType Style = TOutlineType::otStandard;
  std::string ItemSeparator = "\\";
  bool CheckChildren = false;
  bool ShowCheckBox() const { return showCheckBox_; }
  void SetShowCheckBox(bool on);
  int CheckWidth() const { return checkWidth_; }
  int CheckGap() const { return checkGap_; }

  // ---- Events ----
  std::function<void(int)> OnExpand, OnCollapse, OnChecked;
  // The items or their visible rows changed (the view lays itself out).
  std::function<void()> Changed;
  // One item's text or check box changed (the view repaints it).
  std::function<void(TOutlineNodePlus*)> ItemChanged;
  // An item could not be attached: the error is shown through this.
  std::function<void(const std::string&)> ShowError;

  // ---- Items ----
  void Clear();
  int GetItemCount() const { return count_; }
  // "Invalid outline index" for 0, "Outline index not found" for a number
  // that does not exist.
  TOutlineNodePlus* GetItem(int index);
  TOutlineNodePlus* Root() { return &root_; }
  // A checked item as the last child of item index (0: the top level);
  // its number, or 0 when it could not be attached (the error shown).
  int Add(int index, std::string_view text);
  // A checked item before item index, as its sibling (0: a top-level item).
  int Insert(int index, std::string_view text);
  // "Invalid outline index" for index <= 0.
  void Delete(int index);
  void FullExpand();
  // The Lines view's add: n leading TABs or spaces against the last item's
  // level L: n < L climbs to its ancestor of level n, n = L or L + 1 adds
  // to the last item, more gives "File load error".
  int AddLine(std::string_view line);
  TOutlineStrings& Lines() { return lines_; }

  // ---- Block insert: the selection stays while items are added ----
  void BeginUpdate() { blockInsert_ = true; }
  void EndUpdate();

  // ---- Current item and rows ----
  int GetSelectedItem();
  // "Invalid selection" for index < 0; 0 means 1; a hidden item selects
  // its nearest visible ancestor; ignored during a block insert.
  void SetSelectedItem(int index);
  TOutlineNodePlus* Current() const { return current_ == &root_ ? nullptr : current_; }
  int VisibleCount();
  TOutlineNodePlus* VisibleItem(int row);
  int RowOf(TOutlineNodePlus* node);
  // The number of the visible item in the row, -1 for an empty tree.
  int GetItemAtRow(int row);
  // The row the grid shows as current.
  int CurrentRow();
  // A key on the current item; false when it beeps.
  bool HandleKey(OutlineKey key);
  // The left edge of the item's check box, from the row's left edge.
  int CheckBoxLeft(const TOutlineNodePlus& node, int rowHeight) const;
  // A mouse-down at x in a row: the item in it becomes current, and a click
  // strictly inside its check box toggles it and raises OnChecked. True
  // when it toggled.
  bool MouseDown(int row, int x, int rowHeight);
  // Double-click: the current item's expansion toggles.
  void ToggleCurrent();

  // ---- Files ----
  // Replaces the items by the indented lines of data (see the file comment
  // of Outline.cpp); a load that stops keeps the items read before it.
  void LoadFromBytes(std::string_view data);
  void LoadFromFile(const std::filesystem::path& file);
  // Every item depth first: level - 1 TABs, the text, CRLF. "Line too long"
  // when a line would pass 4,096 bytes.
  std::string SaveToBytes();
  // Written whole or not at all.
  void SaveToFile(const std::filesystem::path& file);

 private:
  friend class TOutlineNodePlus;
  friend class TOutlineStrings;
  TOutlineNodePlus* NodeAt(int index);  // 0: the root
  TOutlineNodePlus* Attach(TOutlineNodePlus* parent, size_t position, std::string_view text);
  int AttachAndNumber(TOutlineNodePlus* parent, size_t position, std::string_view text);
  void Detach(TOutlineNodePlus* node);
  void Renumber();
  // After a load: the first top-level item current.
  void EndLoad();
  void Rows();
  void StructureChanged();
  void RowsChanged();
  void Notify() const {
    if (Changed) Changed();
  }
  TOutlineNodePlus* LastItem();
  // The last item in number order is `node` or below it (or there is none).
  bool LastItemIsIn(const TOutlineNodePlus* node);
  static TOutlineNodePlus* NearestVisible(TOutlineNodePlus* node);

  TOutlineNodePlus root_;
  TOutlineStrings lines_{*this};
  int count_ = 0;
  std::vector<TOutlineNodePlus*> order_;    // depth first, by number - 1
  bool numbered_ = true;
  std::vector<TOutlineNodePlus*> visible_;  // by row
  bool rowsValid_ = true;
  TOutlineNodePlus* current_ = &root_;
  int currentRow_ = 0;
  bool blockInsert_ = false;
  bool showCheckBox_ = false;
  int checkWidth_ = 0;
  int checkGap_ = 3;
};

}  // namespace lexi
