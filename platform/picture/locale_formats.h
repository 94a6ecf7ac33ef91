// The operating system's date and time formats of the current locale, behind
// @D17 (short date), @D18 (long date), @T7 (short time) and @T8 (long time).
// Internal to platform/picture; the locale is read once, on first use.
#pragma once

#include <string>
#include <string_view>

#include "platform/picture/layout.h"

namespace picture::detail {

struct LocaleFormats {
  std::string short_date, long_date, short_time, long_time;  // layout patterns
  Names names;
};

const LocaleFormats& locale_formats();

// What the C library tells of a locale: its strftime formats and its names.
struct LocaleData {
  std::string d_fmt = "%m/%d/%y", t_fmt = "%H:%M:%S", t_fmt_ampm = "%I:%M:%S %p";
  // The long date where the system keeps one (Windows); else it is made from
  // the short date's order.
  std::string long_d_fmt;
  Names names = english_names();
};

// The four layouts built from a locale's data (exposed for tests; strftime
// conversions that no date or time picture shows are dropped).
LocaleFormats make_locale_formats(const LocaleData& data);

#ifdef _WIN32
// A Windows date or time format ("dddd, MMMM d, yyyy", "h:mm:ss tt") in the
// strftime form LocaleData holds; the era ("g") is dropped.
std::string strftime_form(std::wstring_view windows);
#endif

}  // namespace picture::detail
