#pragma once
// Small RTF documents that the tests of the RTF patches share: formatting
// groups and paragraph properties, escapes and specials, Unicode with its
// fallbacks, a table, pictures, and bookmarks (one left open).
#include <string>
#include <vector>

namespace lexi::test {

inline const std::vector<std::string>& RtfSampleDocuments() {
  static const std::vector<std::string> docs = {
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}{\\colortbl;\\red255\\green0\\blue0;}"
      "\\pard\\plain\\f0\\fs20 Plain {\\b bold {\\i both}} and {\\cf1 red} text.\\par\r\n"
      "\\pard\\qc Second\\tab paragraph\\line with a break.\\par}",
      "{\\rtf1\\ansi caf\\'e9 \\{braced\\} back\\\\slash\\~nbsp\\emdash dash \\lquote q\\rquote .\\par}",
      "{\\rtf1\\uc1 A\\u233?B\\u8364\\'80C{\\uc2\\u233xy}E\\uc0\\u20320 F\\par}",
      "{\\rtf1\\trowd\\cellx1000\\cellx2000\\intbl one\\cell two\\cell\\row after\\par}",
      "{\\rtf1 Before {\\pict\\pngblip\\picw10\\pich10 89504e470d0a} after {\\*\\shppict{\\pict 00}}end}",
      "{\\rtf1 One {\\*\\bkmkstart Old:1&A%1\\'a6}two three{\\*\\bkmkend Old:1&A%1\\'a6} four "
      "{\\*\\bkmkstart A}five{\\*\\bkmkend A} {\\*\\bkmkstart open}six\\par seven}",
  };
  return docs;
}

}  // namespace lexi::test
