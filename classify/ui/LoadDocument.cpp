#include "classify/ui/LoadDocument.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <QVariant>

#include "engine/ui/QtText.h"

namespace lexi {

namespace {

// A page read for its text only: the style sheets, images and other files
// its markup names are never read (a name such as /dev/zero would never end,
// and any local file could be read on the page's say-so).
class TextOnlyDocument : public QTextDocument {
 protected:
  QVariant loadResource(int, const QUrl&) override { return {}; }
};

}  // namespace

bool LoadDocument(QTextEdit& editor, const std::filesystem::path& file, const ConverterSettings& settings,
                  std::string* error) {
  editor.clear();
  DocumentText d = ReadDocumentText(file, settings);
  if (d.Loaded && d.Html) {
    TextOnlyDocument page;
    page.setHtml(QString::fromUtf8(d.Text.data(), static_cast<qsizetype>(d.Text.size())));
    d.Text = FromQString(page.toPlainText());
  }
  if (d.Loaded && d.Text.size() > kMaxDocumentBytes) {
    d.Loaded = false;
    d.Error = DocumentTooLargeMessage(file);
  }
  if (!d.Loaded) {
    if (error) *error = d.Error;
    return false;
  }
  editor.setPlainText(ToQString(d.Text));
  if (d.TimesFont) {
    QTextCursor all(editor.document());
    all.select(QTextCursor::Document);
    QTextCharFormat times;
    times.setFontFamilies({QStringLiteral("Times New Roman")});
    all.mergeCharFormat(times);
  }
  return true;
}

}  // namespace lexi
