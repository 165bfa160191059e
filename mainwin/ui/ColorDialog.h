#pragma once
// `TColorDlg` ("Color codes"): a font and a background colour for every
// keyword, which the text editor shows the words of each category in with
// "<all categories>". Works on a copy of the colours; the caller takes them
// on OK.
#include <QDialog>
#include <QPushButton>
#include <QTableWidget>
#include <array>

#include "engine/OptionsFiles.h"
#include "engine/WordLists.h"
#include "platform/PlatformColor.h"

namespace lexi {

// The colour buttons' palette, in order (0x00BBGGRR).
inline constexpr std::array<PlatformColor, 20> kColorCodePalette{
    16777215, 255,      65280,    16711680, 12572607, 0,        127,     32512,   8323072,  15712159,
    12566463, 65535,    16776960, 16711935, 15726591, 8355711,  32639,   8355584, 8323199,  10461087};

// A colour button: its colour shown, a 4 x 5 palette and "&Other" in its menu.
class ColorCodeButton : public QPushButton {
  Q_OBJECT
 public:
  ColorCodeButton(const QString& caption, QWidget* parent);
  PlatformColor Color() const { return color_; }
  void SetColor(PlatformColor c);
  // A palette entry (0..19) or another colour chosen.
  void Choose(PlatformColor c);
  QWidget* Palette() const { return palette_; }

 signals:
  void Chosen(PlatformColor c);

 private:
  PlatformColor color_ = 0;
  QWidget* palette_ = nullptr;
};

class TColorDlg : public QDialog {
  Q_OBJECT
 public:
  TColorDlg(const StringList& keywords, const KeywordColors& colors, QWidget* parent = nullptr);

  QTableWidget* ColorGrid = nullptr;
  ColorCodeButton* FColor = nullptr;  // "Font:"
  ColorCodeButton* BColor = nullptr;  // "Background:"
  QPushButton* OkBtn = nullptr;
  QPushButton* CancelBtn = nullptr;
  QPushButton* ClearBtn = nullptr;

  const KeywordColors& Colors() const { return colors_; }
  // "Clear": the window colour and black for every keyword.
  void ClearClick();
  // The colours of a keyword (default black on the window colour).
  KeywordColor ColorsOf(const std::string& keyword) const;

 private:
  void PaintRow(int row);
  void RowSelected();
  void SetSelected(bool font, PlatformColor c);
  std::vector<std::string> keywords_;
  KeywordColors colors_;
};

}  // namespace lexi
