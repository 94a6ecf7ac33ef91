#include "platform/text/codepage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace text::codepage;

TEST(CodePageText, UTF8ToTheCodePageAndBack) {
  struct Case {
    const char* utf8;
    const char* bytes;
  };
  const Case cases[] = {
      {"", ""},
      {"CUS:CODE > 3", "CUS:CODE > 3"},
      {"K\xC3\xB6ln Caf\xC3\xA9 \xC3\x9F\xC3\xBF", "K\xF6ln Caf\xE9 \xDF\xFF"},  // Latin-1 letters
      {"\xE2\x82\xAC \xE2\x80\x94 \xE2\x80\x9Cq\xE2\x80\x9D \xC5\xA0 \xC5\xB8 \xE2\x84\xA2", "\x80 \x97 \x93q\x94 \x8A \x9F \x99"},
      {"\xC2\xA0\xC2\xAB", "\xA0\xAB"},
  };
  for (const Case& c : cases) {
    const FromUtf8 r = from_utf8(c.utf8);
    EXPECT_TRUE(r.ok) << c.utf8;
    EXPECT_EQ(r.bytes, c.bytes) << c.utf8;
    EXPECT_EQ(to_utf8(c.bytes), c.utf8) << c.utf8;
  }
  // Every byte has a character, and comes back from it.
  for (int b = 0; b < 256; ++b) {
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(from_utf8(to_utf8(one)).bytes, one) << b;
  }
}

TEST(CodePageText, ACharacterOutsideTheCodePageOrBytesThatAreNotUTF8AreRefusedAndShown) {
  struct Case {
    const char* utf8;
    const char* refused;
  };
  const Case cases[] = {
      {"a \xE2\x9C\x93 b", "\xE2\x9C\x93 (U+2713)"},
      {"\xC4\x80", "\xC4\x80 (U+0100)"},
      {"x\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80 (U+1F600)"},
      {"Caf\xE9", "\\xE9"},             // Windows-1252 itself, not UTF-8
      {"\xC3", "\\xC3"},                // cut short
      {"\xC0\xAF", "\\xC0"},            // overlong
      {"\xED\xA0\x80", "\\xED"},        // a surrogate
      {"\xF4\x90\x80\x80", "\\xF4"},    // past U+10FFFF
      {"\xC2\x85", "\\u0085 (U+0085)"}, // a C1 control the code page has no byte for, shown escaped
  };
  for (const Case& c : cases) {
    const FromUtf8 r = from_utf8(c.utf8);
    EXPECT_FALSE(r.ok) << c.utf8;
    EXPECT_EQ(r.bytes, "") << c.utf8;
    EXPECT_EQ(r.refused, c.refused) << c.utf8;
  }
}

TEST(CodePageText, ControlCharactersNeverReachTheTerminalRaw) {
  struct Case {
    std::string in;
    const char* shown;
  };
  const Case cases[] = {
      {"plain K\xC3\xB6ln \xE2\x82\xAC", "plain K\xC3\xB6ln \xE2\x82\xAC"},
      {"\x1B]0;owned\x07\x1B[2J", "\\x1B]0;owned\\x07\\x1B[2J"},
      {"a\nb\rc\td", "a\\x0Ab\\x0Dc\\x09d"},
      {std::string("nul\0del\x7F", 8), "nul\\x00del\\x7F"},
      {"\xC2\x9B" "31m", "\\u009B31m"},  // the one-character CSI
      {"\xE9\x9B", "\\xE9\\x9B"},       // bytes that are not UTF-8
      {"C:\\OUT\\x.csv", "C:\\OUT\\x.csv"},
  };
  for (const Case& c : cases) EXPECT_EQ(escape_controls(c.in), c.shown) << c.in;
  // The code page's own bytes on their way to the terminal.
  EXPECT_EQ(escape_controls(to_utf8("\x1B[2J\x81\x9B\xE9")), "\\x1B[2J\\u0081\xE2\x80\xBA\xC3\xA9");
}

}  // namespace
