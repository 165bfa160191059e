/*
 * Keeps the outline's items as a tree and serves them as numbers, visible rows, text lines and
 * file bytes. Each node owns its children through unique_ptr and knows its parent, its control and
 * its level. The control keeps two caches that it rebuilds only when read: the depth-first number
 * order (order_, valid while numbered_) and the visible rows (visible_, valid while rowsValid_). A
 * change of structure clears both, and a change of expansion clears only the rows; both raise
 * Changed. The current item is held as a pointer plus its row, and the root as current means no
 * item has been chosen yet.
 */
#include "mainwin/Outline.h"

#include <algorithm>

#include "platform/TextFile.h"

// Loading: the data is read as lines ending at CR, LF or CRLF; each leading
// TAB or space counts one level; a Ctrl-Z (26) or the end of the data ends
// the input. A line, its line end included, must fit in a block of 4,096
// bytes ("Line too long"). A line more than one level deeper than the line
// before it, or a first line indented by more than one level, stops the load
// with "File load error"; so does a level the control cannot hold. The
// items read before the error stay.

namespace lexi {

namespace outline_impl {

// Counts TABs and spaces alike, one level each, so "\t x" gives 2. A line of only blanks gives its
// whole length and an empty text.
size_t Indentation(std::string_view line) {
  size_t n = 0;
  while (n < line.size() && (line[n] == '\t' || line[n] == ' ')) ++n;
  return n;
}

// Pre-order, and the node itself is not passed to f. With children a and b and a's child c, f sees
// a, c, b, which is the order of the item numbers.
void Walk(TOutlineNodePlus* node, const std::function<void(TOutlineNodePlus*)>& f) {
  for (size_t i = 0; i < node->ChildCount(); ++i) {
    f(node->Child(i));
    Walk(node->Child(i), f);
  }
}

}  // namespace outline_impl

// ---- Nodes ----

void TOutlineNodePlus::SetText(std::string text) {
  text_ = std::move(text);
  // IsVisible is false for the root and for hidden items, so neither asks for a repaint.
  if (outline_ && outline_->ItemChanged && IsVisible()) outline_->ItemChanged(this);
}

std::string TOutlineNodePlus::GetFullPath() const {
  if (!parent_) return {};
  std::vector<const TOutlineNodePlus*> chain;
  // Collects the item and its ancestors, stopping before the root; the loop below walks them from
  // the top down.
  for (const TOutlineNodePlus* n = this; n && n->parent_; n = n->parent_) chain.push_back(n);
  std::string path;
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    // The separator goes before every part but the first, so "b" under "a" with separator "\"
    // gives "a\b".
    if (!path.empty() || it != chain.rbegin()) path += outline_->ItemSeparator;
    path += (*it)->text_;
  }
  return path;
}

void TOutlineNodePlus::SetChecked(bool value) {
  checked_ = value;
  // The root's flag is set, but nothing is propagated or repainted for it.
  if (!parent_) return;
  if (outline_->CheckChildren)
    outline_impl::Walk(this, [value](TOutlineNodePlus* n) { n->checked_ = value; });
  if (parent_->expanded_ && outline_->ItemChanged) outline_->ItemChanged(this);
}

void TOutlineNodePlus::SetExpanded(bool value) {
  if (value) {
    for (const TOutlineNodePlus* p = parent_; p; p = p->parent_)
      if (!p->expanded_) throw EOutlineError(kParentMustBeExpanded);
    // Rows are rebuilt only on a real change, but OnExpand is still raised for an item that was
    // already expanded.
    if (!expanded_) {
      expanded_ = true;
      outline_->RowsChanged();
    }
    if (parent_ && outline_->OnExpand) outline_->OnExpand(Index());
  } else {
    // The root never collapses, because every row is derived from it.
    if (!parent_) return;
    expanded_ = false;
    // Descendants collapse too, so expanding the item again shows only its direct children.
    outline_impl::Walk(this, [](TOutlineNodePlus* n) { n->expanded_ = false; });
    outline_->RowsChanged();
    if (outline_->OnCollapse) outline_->OnCollapse(Index());
  }
}

int TOutlineNodePlus::Index() const {
  if (!parent_) return 0;
  // Renumbers first when an insert or delete has invalidated the numbers, which costs one walk of
  // the whole tree.
  outline_->Renumber();
  return index_;
}

bool TOutlineNodePlus::IsVisible() const {
  for (const TOutlineNodePlus* p = parent_; p; p = p->parent_)
    if (!p->expanded_) return false;
  // The root (no parent) is never visible, yet it counts as expanded, so top-level items always
  // show.
  return parent_ != nullptr;
}

// ---- Lines ----

int TOutlineStrings::Count() const { return outline_.GetItemCount(); }

std::string TOutlineStrings::Get(int i) const {
  TOutlineNodePlus* n = outline_.GetItem(i + 1);
  // Level 3 and text "x" give "\t\tx".
  return std::string(static_cast<size_t>(n->Level() - 1), '\t') + n->Text();
}

void TOutlineStrings::Clear() { outline_.Clear(); }

void TOutlineStrings::Add(std::string_view line) { outline_.AddLine(line); }

void TOutlineStrings::Insert(int i, std::string_view line) {
  // The indentation is dropped, because the level comes from item i + 1's parent. Add keeps it and
  // lets AddLine read it.
  outline_.Insert(i + 1, line.substr(outline_impl::Indentation(line)));
}

void TOutlineStrings::Delete(int i) { outline_.Delete(i + 1); }

// Line -1 maps to item 0 and throws "Invalid outline index".
intptr_t TOutlineStrings::GetObject(int i) const { return outline_.GetItem(i + 1)->Data; }

void TOutlineStrings::PutObject(int i, intptr_t data) { outline_.GetItem(i + 1)->Data = data; }

std::vector<std::string> TOutlineStrings::GetLines() const {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(Count()));
  for (int i = 0; i < Count(); ++i) lines.push_back(Get(i));
  return lines;
}

void TOutlineStrings::SetLines(const std::vector<std::string>& lines) {
  // The items are cleared before the block insert starts. EndUpdate runs on both paths so
  // blockInsert_ is not left set, and the lines added before an error stay. AddLine's "File load
  // error" propagates here, while a depth error only goes to ShowError.
  outline_.Clear();
  outline_.BeginUpdate();
  try {
    for (const std::string& line : lines) outline_.AddLine(line);
  } catch (...) {
    outline_.EndUpdate();
    throw;
  }
  outline_.EndUpdate();
}

// ---- The control ----

TOutlineCPlus::TOutlineCPlus() {
  // The root belongs to the control. It has level 0 and number 0, and it stays expanded so that
  // its children are rows.
  root_.outline_ = this;
  root_.expanded_ = true;
  root_.index_ = 0;
}

TOutlineCPlus::~TOutlineCPlus() = default;

void TOutlineCPlus::SetShowCheckBox(bool on) {
  showCheckBox_ = on;
  // With a width of 0, MouseDown's strict test x > left && x < left cannot hold, so clicks never
  // toggle.
  checkWidth_ = on ? 15 : 0;
  checkGap_ = 3;
  Notify();
}

void TOutlineCPlus::Clear() {
  // The unique_ptrs free the whole tree. Resetting current_ to the root below means no item is
  // chosen.
  root_.children_.clear();
  root_.expanded_ = true;
  count_ = 0;
  current_ = &root_;
  currentRow_ = 0;
  StructureChanged();
}

void TOutlineCPlus::StructureChanged() {
  numbered_ = false;
  rowsValid_ = false;
  Notify();
}

void TOutlineCPlus::RowsChanged() {
  rowsValid_ = false;
  Notify();
}

void TOutlineCPlus::Renumber() {
  // Numbers start at 1: order_[k] holds item k + 1, and each node's index_ matches its slot.
  if (numbered_) return;
  order_.clear();
  order_.reserve(static_cast<size_t>(count_));
  outline_impl::Walk(&root_, [this](TOutlineNodePlus* n) {
    order_.push_back(n);
    n->index_ = static_cast<int>(order_.size());
  });
  numbered_ = true;
}

void TOutlineCPlus::Rows() {
  // Only the children of expanded nodes are listed. The root is always expanded, so every
  // top-level item gets a row.
  if (rowsValid_) return;
  visible_.clear();
  std::function<void(TOutlineNodePlus*)> add = [&](TOutlineNodePlus* node) {
    for (size_t i = 0; i < node->ChildCount(); ++i) {
      TOutlineNodePlus* c = node->Child(i);
      c->row_ = static_cast<int>(visible_.size());
      visible_.push_back(c);
      if (c->expanded_) add(c);
    }
  };
  add(&root_);
  rowsValid_ = true;
}

TOutlineNodePlus* TOutlineCPlus::GetItem(int index) {
  // Index 0 (the root) and an index out of range fail with different messages.
  if (index == 0) throw EOutlineError(kInvalidOutlineIndex);
  if (index < 0 || index > count_) throw EOutlineError(kOutlineIndexNotFound);
  Renumber();
  return order_[static_cast<size_t>(index - 1)];
}

TOutlineNodePlus* TOutlineCPlus::NodeAt(int index) {
  if (index < 0) throw EOutlineError(kInvalidOutlineIndex);
  return index == 0 ? &root_ : GetItem(index);
}

TOutlineNodePlus* TOutlineCPlus::LastItem() {
  TOutlineNodePlus* n = &root_;
  while (n->GetHasItems()) n = n->children_.back().get();
  return n == &root_ ? nullptr : n;
}

TOutlineNodePlus* TOutlineCPlus::Attach(TOutlineNodePlus* parent, size_t position, std::string_view text) {
  // A parent of level 255 still takes a child of level 256; only a deeper parent is refused.
  if (parent->level_ > kMaxOutlineLevel) throw EOutlineError(kMaxOutlineDepth);
  auto node = std::make_unique<TOutlineNodePlus>();
  node->text_ = std::string(text);
  node->parent_ = parent;
  node->outline_ = this;
  node->level_ = parent->level_ + 1;
  node->checked_ = true;
  TOutlineNodePlus* raw = node.get();
  // An item added after every other one keeps the numbering valid.
  const bool atEnd = numbered_ && position == parent->children_.size() && LastItemIsIn(parent);
  // atEnd was computed before this insert while LastItem was still the old last item. For example,
  // with items 1 to 5 and item 5 inside parent, appending here gives number 6 with no walk.
  parent->children_.insert(parent->children_.begin() + static_cast<std::ptrdiff_t>(position), std::move(node));
  ++count_;
  if (atEnd) {
    order_.push_back(raw);
    raw->index_ = count_;
  } else {
    numbered_ = false;
  }
  // Nothing is notified here: AttachAndNumber notifies, and a load notifies once in EndLoad.
  rowsValid_ = false;
  return raw;
}

bool TOutlineCPlus::LastItemIsIn(const TOutlineNodePlus* node) {
  for (const TOutlineNodePlus* n = LastItem(); n; n = n->parent_)
    if (n == node) return true;
  // The root contains everything, so this also holds for an empty tree.
  return node == &root_;
}

int TOutlineCPlus::AttachAndNumber(TOutlineNodePlus* parent, size_t position, std::string_view text) {
  TOutlineNodePlus* node = nullptr;
  try {
    // Only Attach's own errors (the depth limit) are caught. They go to ShowError and give 0
    // instead of propagating.
    node = Attach(parent, position, text);
  } catch (const EOutlineError& e) {
    if (ShowError) ShowError(e.what());
    return 0;
  }
  Notify();
  return node->Index();
}

int TOutlineCPlus::Add(int index, std::string_view text) {
  // An invalid index throws from NodeAt and is not caught.
  TOutlineNodePlus* parent = NodeAt(index);
  return AttachAndNumber(parent, parent->children_.size(), text);
}

int TOutlineCPlus::Insert(int index, std::string_view text) {
  // 0 appends a top-level item; it does not put one before anything.
  if (index == 0) return Add(0, text);
  TOutlineNodePlus* before = NodeAt(index);
  TOutlineNodePlus* parent = before->parent_;
  const auto& siblings = parent->children_;
  size_t position = 0;
  while (siblings[position].get() != before) ++position;
  return AttachAndNumber(parent, position, text);
}

void TOutlineCPlus::Delete(int index) {
  // Index 0 would name the root, which cannot be deleted.
  if (index <= 0) throw EOutlineError(kInvalidOutlineIndex);
  TOutlineNodePlus* node = GetItem(index);
  // The current item goes with its subtree: its parent becomes current.
  for (TOutlineNodePlus* n = current_; n; n = n->parent_)
    if (n == node) {
      current_ = node->parent_;
      break;
    }
  // Counts the item and its whole subtree. An item with two children and one grandchild removes 4.
  int removed = 1;
  outline_impl::Walk(node, [&removed](TOutlineNodePlus*) { ++removed; });
  auto& siblings = node->parent_->children_;
  // current_ was moved out of the subtree above, because this erase frees it.
  siblings.erase(std::find_if(siblings.begin(), siblings.end(), [node](const auto& c) { return c.get() == node; }));
  count_ -= removed;
  StructureChanged();
}

int TOutlineCPlus::AddLine(std::string_view line) {
  // Against the last item's level L, a line of n blanks gets level n + 1, except that n = L + 1
  // also gives level L + 1. For example, with last "\ta" (L = 2), "b" becomes top level, "\tb" a
  // sibling of a, and "\t\tb" or "\t\t\tb" a child of a.
  const size_t n = outline_impl::Indentation(line);
  const std::string_view text = line.substr(n);
  TOutlineNodePlus* last = LastItem();
  const size_t L = last ? static_cast<size_t>(last->level_) : 0;
  TOutlineNodePlus* parent = last ? last : &root_;
  // This error is thrown directly, not through ShowError. In an empty tree only n of 0 or 1 is
  // accepted.
  if (n > L + 1) throw EOutlineError(kFileLoadError);
  if (n < L)
    while (parent->level_ > static_cast<int>(n)) parent = parent->parent_;
  return AttachAndNumber(parent, parent->children_.size(), text);
}

void TOutlineCPlus::FullExpand() {
  outline_impl::Walk(&root_, [](TOutlineNodePlus* n) {
    // Only items with children are flagged. OnExpand is not raised.
    if (n->GetHasItems()) n->expanded_ = true;
  });
  RowsChanged();
}

void TOutlineCPlus::EndUpdate() {
  // The selection is not touched; the next GetSelectedItem settles it.
  blockInsert_ = false;
  Notify();
}

// ---- Current item and rows ----

TOutlineNodePlus* TOutlineCPlus::NearestVisible(TOutlineNodePlus* node) {
  TOutlineNodePlus* visible = node;
  // Keeps the topmost collapsed ancestor below the root. For a > b > c with a collapsed, c maps to
  // a.
  for (TOutlineNodePlus* p = node->parent_; p && p->parent_; p = p->parent_)
    if (!p->expanded_) visible = p;
  return visible;
}

int TOutlineCPlus::VisibleCount() {
  Rows();
  return static_cast<int>(visible_.size());
}

TOutlineNodePlus* TOutlineCPlus::VisibleItem(int row) {
  Rows();
  // A row out of range gives nullptr, not an error.
  return row >= 0 && row < static_cast<int>(visible_.size()) ? visible_[static_cast<size_t>(row)] : nullptr;
}

int TOutlineCPlus::RowOf(TOutlineNodePlus* node) {
  Rows();
  // -1 for null, the root, or a hidden item, whose row_ would be stale.
  return node && node->parent_ && node->IsVisible() ? node->row_ : -1;
}

int TOutlineCPlus::GetItemAtRow(int row) {
  // With any item, some top-level item shows, so the clamp range is valid and n is never null. Row
  // -5 gives the first item and a row past the end gives the last.
  if (count_ == 0) return -1;
  TOutlineNodePlus* n = VisibleItem(std::clamp(row, 0, VisibleCount() - 1));
  return n->Index();
}

int TOutlineCPlus::CurrentRow() {
  if (count_ == 0) return -1;
  // Settles current_ on a visible item before its row is read.
  GetSelectedItem();
  return RowOf(current_);
}

int TOutlineCPlus::GetSelectedItem() {
  if (count_ == 0) return 0;
  // The root as current (after Clear, or after a delete that left the root current) picks the item
  // in the remembered row, clamped to the rows that exist.
  if (current_ == &root_) current_ = VisibleItem(std::clamp(currentRow_, 0, VisibleCount() - 1));
  // A collapse may have hidden the current item since it was chosen.
  current_ = NearestVisible(current_);
  currentRow_ = RowOf(current_);
  return current_->Index();
}

void TOutlineCPlus::SetSelectedItem(int index) {
  if (index < 0) throw EOutlineError(kInvalidSelection);
  // A block insert is checked after the sign of index but before the index is looked up.
  if (blockInsert_ || count_ == 0) return;
  if (index == 0) index = 1;
  current_ = NearestVisible(GetItem(index));
  currentRow_ = RowOf(current_);
  if (ItemChanged) ItemChanged(current_);
}

bool TOutlineCPlus::HandleKey(OutlineKey key) {
  // In an empty tree Home and End still count as handled; every other key beeps.
  if (count_ == 0) return key == OutlineKey::Home || key == OutlineKey::End;
  GetSelectedItem();
  TOutlineNodePlus* n = current_;
  TOutlineNodePlus* parent = n->parent_;
  auto select = [this](TOutlineNodePlus* target) {
    SetSelectedItem(target->Index());
    return true;
  };
  size_t at = 0;
  while (parent->children_[at].get() != n) ++at;
  switch (key) {
    case OutlineKey::Enter:
      n->SetExpanded(!n->expanded_);
      return true;
    case OutlineKey::Plus:
      n->SetExpanded(true);
      return true;
    case OutlineKey::Minus:
      n->SetExpanded(false);
      return true;
    case OutlineKey::Star:
      n->SetExpanded(true);
      outline_impl::Walk(n, [](TOutlineNodePlus* c) {
        if (c->GetHasItems()) c->expanded_ = true;
      });
      // Walk sets the flags directly, so the rows are invalidated once more after SetExpanded.
      RowsChanged();
      return true;
    case OutlineKey::CtrlMultiply:
      FullExpand();
      return true;
    case OutlineKey::Left:
      // A top-level item has no parent to move to, so it beeps.
      return parent != &root_ && select(parent);
    case OutlineKey::Right:
      // Moves only into an expanded item's first child.
      return n->expanded_ && n->GetHasItems() && select(n->Child(0));
    case OutlineKey::CtrlUp:
      return at > 0 && select(parent->Child(at - 1));
    case OutlineKey::CtrlDown:
      return at + 1 < parent->ChildCount() && select(parent->Child(at + 1));
    case OutlineKey::Home:
      // VisibleItem(0) is not null here, because the tree has at least one item.
      return select(VisibleItem(0));
    case OutlineKey::End:
      return select(VisibleItem(VisibleCount() - 1));
  }
  // Reached only by a key value outside the listed ones.
  return false;
}

int TOutlineCPlus::CheckBoxLeft(const TOutlineNodePlus& node, int rowHeight) const {
  // One rowHeight per step. For example, a level 2 item in osTreePictureText with ooDrawTreeRoot
  // gives 3 steps, so 48 at a rowHeight of 16; without the flag it gives 32.
  int steps = node.level_ - 1;
  switch (OutlineStyle) {
    case TOutlineStyle::osText:
    case TOutlineStyle::osPictureText:
    case TOutlineStyle::osTreeText:
      break;
    case TOutlineStyle::osPlusMinusText:
      steps = node.level_;
      break;
    case TOutlineStyle::osPlusMinusPictureText:
    case TOutlineStyle::osTreePictureText:
      steps = node.level_ + 1;
      break;
  }
  if (!(Options & ooDrawTreeRoot)) --steps;
  return steps * rowHeight;
}

bool TOutlineCPlus::MouseDown(int row, int x, int rowHeight) {
  TOutlineNodePlus* node = VisibleItem(row);
  if (!node) return false;
  // The item becomes current even when the click misses the box, and no ItemChanged is raised for
  // that.
  current_ = node;
  currentRow_ = row;
  const int left = CheckBoxLeft(*node, rowHeight);
  // Strict on both sides: with left 48 and width 15, only x from 49 to 62 toggles.
  if (!(x > left && x < left + checkWidth_)) return false;
  try {
    node->SetChecked(!node->checked_);
    if (OnChecked) OnChecked(node->Index());
  } catch (const std::exception&) {
    // Errors of the toggle are ignored, as a click has no one to tell.
  }
  return true;
}

void TOutlineCPlus::ToggleCurrent() {
  if (count_ == 0) return;
  // Settles the current item on a visible one first.
  GetSelectedItem();
  current_->SetExpanded(!current_->expanded_);
}

// ---- Files ----

void TOutlineCPlus::LoadFromBytes(std::string_view data) {
  // Clearing first means old and loaded items never mix.
  Clear();
  // Stack of the last item read at each open depth, with its indentation, from the top down.
  struct Open {
    TOutlineNodePlus* node;
    size_t indent;
  };
  std::vector<Open> path;
  size_t pos = 0;
  try {
    // A Ctrl-Z ends the input even in mid-data; the bytes after it are ignored.
    while (pos < data.size() && data[pos] != 26) {
      size_t end = pos;
      while (end < data.size() && data[end] != '\r' && data[end] != '\n' && data[end] != 26) ++end;
      // The line and its line end must fit in one block.
      if (end - pos >= kOutlineBlockSize) throw EOutlineError(kLineTooLong);
      const std::string_view line = data.substr(pos, end - pos);
      pos = end;
      // CR, LF and CRLF each end one line. An empty line becomes a top-level item with empty text.
      if (pos < data.size() && data[pos] == '\r') {
        ++pos;
        if (pos < data.size() && data[pos] == '\n') ++pos;
      } else if (pos < data.size() && data[pos] == '\n') {
        ++pos;
      }

      const size_t n = outline_impl::Indentation(line);
      TOutlineNodePlus* parent = &root_;
      if (path.empty()) {
        // A first line of one blank still becomes a top-level item.
        if (n > 1) throw EOutlineError(kFileLoadError);
      } else if (n > path.back().indent + 1) {
        throw EOutlineError(kFileLoadError);
      } else if (n == path.back().indent + 1) {
        parent = path.back().node;
      } else {
        while (!path.empty() && path.back().indent >= n) path.pop_back();
        parent = path.empty() ? &root_ : path.back().node;
      }
      // Attach's depth error is not caught here, so it ends the load.
      TOutlineNodePlus* node = Attach(parent, parent->children_.size(), line.substr(n));
      // Loaded items start collapsed, so only the top level shows.
      node->expanded_ = false;
      path.push_back({node, n});
    }
  } catch (...) {
    // The partial tree still gets its current item and caches before the error goes on.
    EndLoad();
    throw;
  }
  EndLoad();
}

void TOutlineCPlus::EndLoad() {
  // Notification was withheld during the load; StructureChanged raises it once.
  current_ = count_ > 0 ? root_.Child(0) : &root_;
  currentRow_ = 0;
  StructureChanged();
}

void TOutlineCPlus::LoadFromFile(const std::filesystem::path& file) {
  std::string bytes;
  try {
    // A read failure throws before LoadFromBytes clears anything, so the items stay as they were.
    bytes = ReadFileBytes(file);
  } catch (const FileError&) {
    throw EOutlineError(kFileLoadError);
  }
  LoadFromBytes(bytes);
}

std::string TOutlineCPlus::SaveToBytes() {
  std::string bytes;
  outline_impl::Walk(&root_, [&bytes](TOutlineNodePlus* n) {
    const size_t tabs = static_cast<size_t>(n->level_ - 1);
    // Checked before the line is appended. At level 3, a text of 4,092 bytes gives 2 + 4,092 + 2 =
    // 4,096 and passes, while 4,093 throws. Collapsed items are saved too.
    if (tabs + n->text_.size() + 2 > kOutlineBlockSize) throw EOutlineError(kLineTooLong);
    bytes.append(tabs, '\t');
    bytes += n->text_;
    bytes += "\r\n";
  });
  return bytes;
}

// The bytes are built in full before the write starts, so "Line too long" leaves the file
// untouched.
void TOutlineCPlus::SaveToFile(const std::filesystem::path& file) { WriteFileBytesAtomic(file, SaveToBytes()); }

}  // namespace lexi
