// The outline control on screen: clicks on the check box, keys, pictures
// given by the owner, and a picture of the control.
#include <QApplication>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include "mainwin/ui/OutlineView.h"
#include "tests/support/ScriptedUiServices.h"
#include "tests/support/TestFolders.h"

namespace lexi {
namespace outline_view_test {

namespace fs = std::filesystem;

// A shown control with check boxes in the style the users take.
struct Shown {
  test::ScriptedUiServices ui;
  OutlineView view{ui};
  // Holds each index passed to OnChecked, in order, so a test can tell which items were toggled
  // and in what sequence.
  std::vector<int> checked;

  // Loads five items, numbered from 1 in load order: ANIMALS 1, CAT 2, SIAMESE 3, DOG 4, PLANTS 5.
  // With the tree fully expanded, item n sits in row n-1.
  explicit Shown(bool checkBoxes = true) {
    TOutlineCPlus& o = view.Outline();
    o.OutlineStyle = TOutlineStyle::osPictureText;
    o.SetShowCheckBox(checkBoxes);
    // Items load checked, as Checks() after the first click shows, so each item starts with the
    // checked glyph.
    view.PicturePlus = OutlineView::CheckedGlyph();
    view.PictureMinus = OutlineView::UncheckedGlyph();
    o.OnChecked = [this](int index) { checked.push_back(index); };
    o.LoadFromBytes("ANIMALS\r\n\tCAT\r\n\t\tSIAMESE\r\n\tDOG\r\nPLANTS\r\n");
    // Without this only ANIMALS and PLANTS would have rows, as the Return key case below shows
    // with a row count of 2.
    o.FullExpand();
    view.resize(300, 200);
    view.show();
    // Waiting for exposure gives visualRect and the grabs a laid-out viewport to work on.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
  }

  // A click in the row of item n, x pixels from the row's left edge.
  void Click(int n, int x) {
    const QRect row = view.visualRect(view.model()->index(view.Outline().RowOf(view.Outline().GetItem(n)), 0));
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint(row.left() + x, row.center().y()));
  }
  // Seven pixels right of the box's left edge falls inside the box, which is how the toggle test
  // hits it.
  int CheckX(int n) { return view.Outline().CheckBoxLeft(*view.Outline().GetItem(n), view.ItemHeight()) + 7; }
  std::vector<bool> Checks() {
    std::vector<bool> c;
    for (int i = 1; i <= view.Outline().GetItemCount(); ++i) c.push_back(view.Outline().GetItem(i)->Checked());
    return c;
  }
};

TEST(OutlineView, AClickOnTheCheckBoxTogglesThatItem) {
  Shown s;
  s.Click(2, s.CheckX(2));
  EXPECT_EQ(s.checked, std::vector<int>{2});
  // Only CAT flips, because CheckChildren is off, so SIAMESE below it stays checked.
  EXPECT_EQ(s.Checks(), (std::vector<bool>{true, false, true, true, true}));
  EXPECT_EQ(s.view.Outline().GetSelectedItem(), 2);
  // The item under a point.
  const QRect dogRow = s.view.visualRect(s.view.model()->index(3, 0));
  // Forty pixels into row 3 lands on DOG, item 4. An empty control answers -1.
  EXPECT_EQ(s.view.GetItemAt(dogRow.left() + 40, dogRow.center().y()), 4);
  test::ScriptedUiServices ui;
  OutlineView empty(ui);
  EXPECT_EQ(empty.GetItemAt(5, 5), -1);
  // On the text: the item becomes current, nothing toggles.
  s.Click(4, s.view.LayoutOf(*s.view.Outline().GetItem(4)).text + 5);
  EXPECT_EQ(s.checked, std::vector<int>{2});
  EXPECT_EQ(s.view.Outline().GetSelectedItem(), 4);
  // With CheckChildren the descendants follow.
  s.view.Outline().CheckChildren = true;
  // Unticking ANIMALS carries down to CAT, SIAMESE and DOG, while PLANTS is untouched. OnChecked
  // still reports only item 1.
  s.Click(1, s.CheckX(1));
  EXPECT_EQ(s.checked, (std::vector<int>{2, 1}));
  EXPECT_EQ(s.Checks(), (std::vector<bool>{false, false, false, false, true}));
  // Space toggles nothing.
  QTest::keyClick(&s.view, Qt::Key_Space);
  EXPECT_EQ(s.Checks(), (std::vector<bool>{false, false, false, false, true}));
}

TEST(OutlineView, WithoutCheckBoxesNoClickToggles) {
  Shown s(false);
  // With the boxes hidden, CheckWidth is 0, so none of the offsets 0 to 14 from CheckBoxLeft can
  // hit a box.
  EXPECT_EQ(s.view.Outline().CheckWidth(), 0);
  for (int x : {0, 1, 7, 14}) s.Click(2, s.view.Outline().CheckBoxLeft(*s.view.Outline().GetItem(2), s.view.ItemHeight()) + x);
  EXPECT_TRUE(s.checked.empty());
  EXPECT_EQ(s.Checks(), std::vector<bool>(5, true));
  // The text starts 3 pixels right of its edge.
  const TOutlineNodePlus& cat = *s.view.Outline().GetItem(2);
  // The text offset grows by one ItemHeight per level, which is the indent, plus the 3-pixel gap.
  EXPECT_EQ(s.view.LayoutOf(cat).text, cat.Level() * s.view.ItemHeight() + 3);
}

TEST(OutlineView, KeysMoveTheCurrentItem) {
  struct Case {
    const char* name;
    int from;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int to;
    bool beep;
  };
  // From and to are 1-based item indexes. Ctrl+Up from PLANTS reaches ANIMALS because the rows in
  // between are not its siblings.
  const Case cases[] = {
      {"Left to the parent", 3, Qt::Key_Left, {}, 2, false},
      {"Left at the top level", 1, Qt::Key_Left, {}, 1, true},
      {"Right to the first child", 2, Qt::Key_Right, {}, 3, false},
      {"Right on a leaf", 4, Qt::Key_Right, {}, 4, true},
      {"Ctrl+Down to the next sibling", 2, Qt::Key_Down, Qt::ControlModifier, 4, false},
      {"Ctrl+Down at the end", 4, Qt::Key_Down, Qt::ControlModifier, 4, true},
      {"Ctrl+Up to the previous sibling", 5, Qt::Key_Up, Qt::ControlModifier, 1, false},
      {"Ctrl+Up at the start", 2, Qt::Key_Up, Qt::ControlModifier, 2, true},
      {"Home", 4, Qt::Key_Home, {}, 1, false},
      {"End", 2, Qt::Key_End, {}, 5, false},
      {"Down moves a row", 3, Qt::Key_Down, {}, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a fresh control, so selection and beep counts from earlier cases cannot carry
    // over.
    Shown s;
    s.view.setFocus();
    s.view.Outline().SetSelectedItem(c.from);
    QTest::keyClick(&s.view, c.key, c.modifiers);
    EXPECT_EQ(s.view.Outline().GetSelectedItem(), c.to);
    EXPECT_EQ(s.view.Beeps(), c.beep ? 1 : 0);
    // After each key, the view's current row must follow the outline's selection.
    EXPECT_EQ(s.view.currentIndex().row(), s.view.Outline().CurrentRow());
  }
  // Enter, "-", "+" and "*" open and close the current item.
  Shown s;
  TOutlineCPlus& o = s.view.Outline();
  o.SetSelectedItem(1);
  // Return on the expanded ANIMALS collapses it, leaving rows for ANIMALS and PLANTS only.
  QTest::keyClick(&s.view, Qt::Key_Return);
  EXPECT_FALSE(o.GetItem(1)->Expanded());
  EXPECT_EQ(s.view.model()->rowCount(), 2);
  QTest::keyClick(&s.view, Qt::Key_Plus);
  EXPECT_TRUE(o.GetItem(1)->Expanded());
  // Plus opens one level only: CAT stays closed because the earlier collapse closed the whole
  // subtree.
  EXPECT_FALSE(o.GetItem(2)->Expanded());  // collapsing closed the subtree
  // Asterisk opens the whole subtree, bringing the row count back to 5.
  QTest::keyClick(&s.view, Qt::Key_Asterisk);
  EXPECT_TRUE(o.GetItem(2)->Expanded());
  EXPECT_EQ(s.view.model()->rowCount(), 5);
  QTest::keyClick(&s.view, Qt::Key_Minus);
  EXPECT_EQ(s.view.model()->rowCount(), 2);
}

TEST(OutlineView, TheOwnerReplacesALeafPicture) {
  Shown s;
  QPixmap red(16, 16);
  red.fill(Qt::red);
  std::vector<int> asked;
  // The callback swaps in red only for DOG's leaf picture and records DOG's index, so the test can
  // check it was asked.
  s.view.OnGetBitmap = [&](TOutlineNodePlus* node, TOutlineBitmap kind, QPixmap& picture) {
    if (kind == TOutlineBitmap::obLeaf && node->Text() == "DOG") {
      picture = red;
      asked.push_back(node->Index());
    }
  };
  // The update forces a repaint through OnGetBitmap before the viewport is grabbed.
  s.view.viewport()->update();
  const QImage shot = s.view.viewport()->grab().toImage();
  TOutlineNodePlus* dog = s.view.Outline().GetItem(4);
  TOutlineNodePlus* siamese = s.view.Outline().GetItem(3);
  auto pictureCentre = [&](TOutlineNodePlus* n) {
    const QRect row = s.view.visualRect(s.view.model()->index(s.view.Outline().RowOf(n), 0));
    // The centre is found by taking the picture as ItemHeight wide from its layout offset.
    return QPoint(row.left() + s.view.LayoutOf(*n).picture + s.view.ItemHeight() / 2, row.center().y());
  };
  EXPECT_FALSE(asked.empty());
  EXPECT_EQ(shot.pixelColor(pictureCentre(dog)), QColor(Qt::red));
  // SIAMESE is also a leaf but is not DOG, so it keeps its default picture.
  EXPECT_NE(shot.pixelColor(pictureCentre(siamese)), QColor(Qt::red));

  // A picture of the control with its check boxes.
  s.view.OnGetBitmap = nullptr;
  // The callback is cleared so the picture shows the normal glyphs, and unticking SIAMESE puts
  // both glyphs in it.
  s.view.Outline().GetItem(3)->SetChecked(false);
  const fs::path shots = fs::path(LEXI_PROGRAM_DIR).parent_path() / "screenshots";
  fs::create_directories(shots);
  const fs::path file = shots / "outline_check_boxes.png";
  ASSERT_TRUE(s.view.grab().save(QString::fromStdString(file.string())));
  // A file over 500 bytes shows that an actual image was written, not an empty file.
  EXPECT_GT(fs::file_size(file), 500u);
}

}  // namespace outline_view_test
}  // namespace lexi
