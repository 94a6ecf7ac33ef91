// Tables of picture cases: a value or text, a picture, the expected result.
#pragma once

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/picture/date.h"
#include "platform/picture/picture.h"

namespace picture_cases {

struct Case {
  const char* input;
  const char* picture;
  const char* expected;
};

// Every case is also formatted through the picture taken apart once, kept
// and copied (as an export keeps its pictures), and, when the value is a
// whole number, from the number itself: all three give the same text.
template <std::size_t N>
void check_format(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    EXPECT_EQ(picture::format(c.input, c.picture), c.expected) << "FORMAT(" << c.input << ", " << c.picture << ")";
    const picture::Picture taken_apart(c.picture);
    const picture::Picture kept = taken_apart;
    std::string out = "pre";
    picture::format_to(out, std::string_view(c.input), kept);
    EXPECT_EQ(out, std::string("pre") + c.expected) << "compiled FORMAT(" << c.input << ", " << c.picture << ")";
    std::int64_t whole = 0;
    const std::string_view in(c.input);
    const auto [end, ec] = std::from_chars(in.data(), in.data() + in.size(), whole);
    if (ec == std::errc{} && end == in.data() + in.size()) {
      out.clear();
      picture::format_to(out, whole, kept);
      EXPECT_EQ(out, c.expected) << "FORMAT of the number " << c.input << ", " << c.picture;
    }
  }
}

template <std::size_t N>
void check_deformat(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    EXPECT_EQ(picture::deformat(c.input, c.picture), c.expected)
        << "DEFORMAT(" << c.input << ", " << c.picture << ")";
  }
}

// Today is 5 March 2024 (81517), the clock 14:07:09 (5082901), and the locale
// pictures follow the C locale: results that hold on every machine.
class FixedClockTest : public ::testing::Test {
 public:
  static constexpr std::int32_t kToday = 81517;
  static constexpr std::int32_t kClock = 5082901;

 protected:
  void SetUp() override {
    picture::fix_clock(kToday, kClock);
    picture::use_locale("C");
  }
  void TearDown() override { picture::release_clock(); }
};

}  // namespace picture_cases
