// Windows only: the system's texts (bytes of Windows-1252, whatever code page
// the machine's ANSI functions use) to and from the UTF-16 of the Windows
// API. Inside platform/ only.
#pragma once
#ifdef _WIN32

#include <string>
#include <string_view>

namespace text::win {

// Every byte has a character, so this never fails.
std::wstring widen(std::string_view bytes);

// A character the code page has no byte for becomes "?" (which no Windows
// file name may hold); `lossless` tells whether any did.
std::string narrow(std::wstring_view wide, bool* lossless = nullptr);

}  // namespace text::win

#endif
