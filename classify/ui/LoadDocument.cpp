#include "classify/ui/LoadDocument.h"

#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include "engine/ui/QtText.h"

namespace lexi {

bool LoadDocument(QTextEdit& editor, const std::filesystem::path& file, const ConverterSettings& settings,
                  std::string* error) {
  editor.clear();
  DocumentText d = ReadDocumentText(file, settings);
  if (d.Loaded && d.Html) {
    QTextDocument page;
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
