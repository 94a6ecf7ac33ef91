// Windows-1252, the code page of every text the system holds: bytes to
// Unicode and back, and whole texts to and from UTF-8 (the encoding of the
// terminal and of the command line on Linux). A character with no byte in the
// code page has no encoding here; the caller refuses it, never replaces it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace text::codepage {

// The Unicode character of a byte. The five bytes the code page leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of the
// same number, as Windows converts them, so every byte survives a round trip.
char32_t to_unicode(unsigned char byte);
// The byte of a character, or none when the code page has no such character.
std::optional<unsigned char> to_byte(char32_t c);

// A UTF-8 text in the code page. On failure `bytes` is empty and `refused`
// shows what stopped it: the character itself followed by its number
// ("✓ (U+2713)"), or the bytes that are not UTF-8 at all ("\xE9").
struct FromUtf8 {
  bool ok = true;
  std::string bytes;
  std::string refused;
};
FromUtf8 from_utf8(std::string_view utf8);

// The code page's bytes as UTF-8; every byte has a character.
std::string to_utf8(std::string_view bytes);

// A UTF-8 text as it may go to a terminal: control characters (C0, DEL and
// C1, the line break included) shown as "\xNN" or "\u00NN", never sent raw,
// and bytes that are not UTF-8 shown as "\xNN".
std::string escape_controls(std::string_view utf8);

// The code page's text as it may go to standard error: on Linux as UTF-8
// with its control characters escaped; on Windows in the code page itself,
// its control bytes escaped.
std::string for_terminal(std::string_view bytes);

}  // namespace text::codepage
