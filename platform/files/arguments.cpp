/*
 * Returns main's arguments as byte texts. On Windows, each argument is read again from the UTF-16
 * command line and narrowed to the code page. An argument that loses characters is dropped and
 * reported with its text before "=" and its first unconvertible character. Elsewhere, argv is
 * copied as it is.
 */
#include "platform/files/arguments.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

#include "platform/text/windows_text.h"
#endif

namespace files {

#ifdef _WIN32
namespace {

// The first character of `wide` without a byte in the code page, as "U+XXXX".
std::string first_refused(std::wstring_view wide) {
  for (std::size_t i = 0; i < wide.size(); ++i) {
    // A surrogate pair is narrowed as one character; a lone half is narrowed by itself.
    const bool pair = IS_HIGH_SURROGATE(wide[i]) && i + 1 < wide.size() && IS_LOW_SURROGATE(wide[i + 1]);
    const std::wstring_view one = wide.substr(i, pair ? 2 : 1);
    bool lossless = true;
    text::win::narrow(one, &lossless);
    if (!lossless) {
      // For the pair D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
      const char32_t c = pair ? 0x10000 + ((static_cast<char32_t>(one[0]) - 0xD800) << 10) + (one[1] - 0xDC00)
                              : static_cast<char32_t>(one[0]);
      char text[16];
      std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
      return text;
    }
    if (pair) ++i;
  }
  return {};
}

}  // namespace
#endif

std::vector<std::string> program_arguments(int argc, char** argv, std::vector<Unconverted>& refused) {
#ifdef _WIN32
  int n = 0;
  // If the wide line cannot be split, this falls through to the argv copy.
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &n)) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
      bool lossless = true;
      std::string bytes = text::win::narrow(wide[i], &lossless);
      // The program's own name is never searched; it may hold anything.
      if (!lossless && i > 0) {
        refused.push_back({bytes.substr(0, bytes.find('=')), first_refused(wide[i])});
        continue;
      }
      out.push_back(std::move(bytes));
    }
    LocalFree(wide);
    return out;
  }
#else
  (void)refused;
#endif
  return std::vector<std::string>(argv, argv + argc);
}

}  // namespace files
