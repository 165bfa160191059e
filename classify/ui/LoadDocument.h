#pragma once
// Loading a document file into the rich-text editor of the Apply page.
#include <QTextEdit>
#include <filesystem>
#include <string>

#include "classify/DocumentText.h"

namespace lexi {

// Clears the editor and fills it with the document's text (an HTML page's
// text through Qt's text document). False, the editor left empty and the
// reason in *error, when the document cannot be read or is too large.
// After a WordPerfect file the text is shown in "Times New Roman".
bool LoadDocument(QTextEdit& editor, const std::filesystem::path& file, const ConverterSettings& settings,
                  std::string* error = nullptr);

}  // namespace lexi
