#pragma once
// The look of the category trees: the five font sizes of the tree's "Font"
// menu with their line heights and check box sizes, and the fixed line
// height that the main tree and the category choice dialog share.
#include <QTreeView>
#include <array>

namespace lexi {

struct TreeFontSize {
  const char* Caption;
  int PointSize;
  int LineHeight;
  int CheckBoxSize;  // 0: the style's own size
};
inline constexpr std::array<TreeFontSize, 5> kTreeFontSizes{{
    {"Smaller", 7, 12, 8},
    {"Small", 8, 13, 8},
    {"Normal", 9, 15, 0},
    {"Large", 10, 17, 0},
    {"Larger", 12, 20, 0},
}};

// Every row of the view gets this height (in pixels).
void SetTreeLineHeight(QTreeView* view, int height);
// The height set, or 0 when none was.
int TreeLineHeight(const QTreeView* view);

}  // namespace lexi
