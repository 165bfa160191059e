#include "platform/RtfDocument.h"

namespace lexi {

std::string RtfParagraph::Text() const {
  std::string text;
  for (const RtfRun& r : runs) text += r.text;
  return text;
}

std::string RtfDocument::PlainText() const {
  std::string text;
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += paragraphs[i].Text();
  }
  return text;
}

}  // namespace lexi
