#include "platform/text/windows_text.h"
#ifdef _WIN32

#include "platform/text/codepage.h"

namespace text::win {

// The code page's one table serves the Windows API's UTF-16 too, so a byte
// means the same character on the screen, in a file name and on the command
// line. Every character of the code page lies in the first plane.

std::wstring widen(std::string_view bytes) {
  std::wstring wide;
  wide.reserve(bytes.size());
  for (char b : bytes) wide.push_back(static_cast<wchar_t>(codepage::to_unicode(static_cast<unsigned char>(b))));
  return wide;
}

std::string narrow(std::wstring_view wide, bool* lossless) {
  bool all = true;
  std::string bytes;
  bytes.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    const char16_t c = static_cast<char16_t>(wide[i]);
    const bool high = c >= 0xD800 && c <= 0xDBFF;
    // A pair of surrogates is one character beyond the code page: one "?".
    if (high && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 && wide[i + 1] <= 0xDFFF) ++i;
    const auto b = (c >= 0xD800 && c <= 0xDFFF) ? std::nullopt : codepage::to_byte(c);
    all = all && b.has_value();
    bytes.push_back(b ? static_cast<char>(*b) : '?');
  }
  if (lossless) *lossless = all;
  return bytes;
}

}  // namespace text::win

#endif
