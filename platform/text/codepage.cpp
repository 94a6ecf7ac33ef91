/*
 * Converts texts between the Windows-1252 code page and Unicode. Single characters go through the
 * 32-entry table for bytes 0x80..0x9F, and every other byte stands for the code point of the same
 * number. from_utf8 decodes one UTF-8 character at a time, maps each through to_byte, and stops at
 * the first failure with a description of the cause. to_utf8 and escape_controls build their
 * output with append_utf8 and decode.
 */
#include "platform/text/codepage.h"

#include <cstdio>

namespace text::codepage {

namespace {
// 0x80..0x9F: the only bytes where Windows-1252 differs from Latin-1.
constexpr char32_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Writes one code point as one to four UTF-8 bytes, chosen by its size; for example U+00E9 becomes
// C3 A9.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

std::string hex_byte(unsigned char b) {
  char buf[8];
  // The four characters and the NUL fit in buf with room to spare.
  std::snprintf(buf, sizeof buf, "\\x%02X", b);
  return buf;
}

// The character that starts at s[i] and its length in bytes; length 0 when
// the bytes there are not well-formed UTF-8 (overlong forms, surrogates and
// numbers past U+10FFFF included).
std::size_t decode(std::string_view s, std::size_t i, char32_t& c) {
  // Bytes are read as unsigned so that the comparisons against 0x80 and the masks work for bytes
  // above 0x7F.
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char b0 = byte(i);
  std::size_t n;
  char32_t min;
  if (b0 < 0x80) {
    c = b0;
    return 1;
  } else if ((b0 & 0xE0) == 0xC0) {
    n = 2, c = b0 & 0x1F, min = 0x80;
  } else if ((b0 & 0xF0) == 0xE0) {
    n = 3, c = b0 & 0x0F, min = 0x800;
  } else if ((b0 & 0xF8) == 0xF0) {
    n = 4, c = b0 & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut short by the end of the text is refused rather than read past s.
  if (i + n > s.size()) return 0;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

char32_t to_unicode(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 ? kHigh[byte - 0x80] : byte; }

std::optional<unsigned char> to_byte(char32_t c) {
  // Bytes below 0x80 and 0xA0..0xFF are their own code points; everything else is a linear search
  // of the table.
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<unsigned char>(c);
  for (unsigned k = 0; k < 32; ++k) {
    if (kHigh[k] == c) return static_cast<unsigned char>(0x80 + k);
  }
  return std::nullopt;
}

FromUtf8 from_utf8(std::string_view utf8) {
  FromUtf8 r;
  r.bytes.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    const std::size_t n = decode(utf8, i, c);
    if (n == 0) {
      r.ok = false;
      r.bytes.clear();
      // Only the first byte of the malformed sequence is shown.
      r.refused = hex_byte(static_cast<unsigned char>(utf8[i]));
      return r;
    }
    const std::optional<unsigned char> b = to_byte(c);
    if (!b) {
      char number[16];
      std::snprintf(number, sizeof number, " (U+%04X)", static_cast<unsigned>(c));
      r.ok = false;
      r.bytes.clear();
      r.refused = escape_controls(utf8.substr(i, n)) + number;
      return r;
    }
    r.bytes += static_cast<char>(*b);
    i += n;
  }
  return r;
}

std::string to_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char b : bytes) append_utf8(out, to_unicode(static_cast<unsigned char>(b)));
  return out;
}

std::string escape_controls(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t c = 0;
    const std::size_t n = decode(utf8, i, c);
    // Advancing by a single byte shows a malformed sequence byte by byte.
    if (n == 0) {
      out += hex_byte(static_cast<unsigned char>(utf8[i]));
      ++i;
      continue;
    }
    if (c < 0x20 || c == 0x7F) {
      out += hex_byte(static_cast<unsigned char>(c));
    } else if (c >= 0x80 && c < 0xA0) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(c));
      out += buf;
    } else {
      out.append(utf8.substr(i, n));
    }
    i += n;
  }
  return out;
}

std::string for_terminal(std::string_view bytes) {
#ifdef _WIN32
  std::string out;
  for (char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    // The five bytes with a C1 control meaning are escaped; the code page's other bytes 0x80..0x9F
    // are printable.
    const bool control = b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    if (control) {
      out += hex_byte(b);
    } else {
      out += ch;
    }
  }
  return out;
#else
  return escape_controls(to_utf8(bytes));
#endif
}

}  // namespace text::codepage
