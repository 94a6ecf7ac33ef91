// The layouts that @D17/@D18/@T7/@T8 take from a locale's C-library data.
#include "platform/picture/locale_formats.h"

#include <gtest/gtest.h>

#include "platform/picture/layout.h"
#include "platform/picture/picture.h"

namespace {

using namespace picture::detail;

// Both helpers pass the same fixed 0 and false, with / or : as separator, so rows differ only in
// pattern, names and value.
std::string date_text(const std::string& pattern, const Names& names, std::int32_t date) {
  Out out;
  write_date({pattern, '/', &names}, 0, false, date, out);
  // Copied into a string before out goes out of scope, since the view points into out.
  return std::string(out.view());
}
std::string time_text(const std::string& pattern, const Names& names, std::int32_t time) {
  Out out;
  write_time({pattern, ':', &names}, 0, false, time, out);
  return std::string(out.view());
}

// 81638 = Thursday 4 July 2024; 6300001 = 17:30:00.
TEST(LocaleFormats, ShortAndLongFormsFollowTheLocaleOrder) {
  struct Case {
    const char* d_fmt;
    const char* t_fmt;
    const char* short_date;
    const char* long_date;
    const char* short_time;
    const char* long_time;
  } const cases[] = {
      {"%m/%d/%y", "%H:%M:%S", "07/04/24", "Thursday, July 4, 2024", "17:30", "17:30:00"},
      {"%d.%m.%Y", "%T", "04.07.2024", "Thursday, 4 July 2024", "17:30", "17:30:00"},
      {"%Y-%m-%d", "%H.%M.%S", "2024-07-04", "Thursday, 2024 July 4", "17.30", "17.30.00"},
      {"%e/%-m/%y", "%r", " 4/7/24", "Thursday, 4 July 2024", "05:30 PM", "05:30:00 PM"},
      {"%D", "%l:%M:%S %p", "07/04/24", "Thursday, July 4, 2024", " 5:30 PM", " 5:30:00 PM"},
      {"%F %%", "%-H h %M", "2024-07-04 %", "Thursday, 2024 July 4", "17 h 30", "17 h 30"},
      {"%Ey年%m月%d日", "%OH時%M分", "24年07月04日", "Thursday, 2024 July 4", "17時30分", "17時30分"},
      {"%d/%m/%Y %H", "%H:%M:%S %d", "04/07/2024 ", "Thursday, 4 July 2024", "17:30 ", "17:30:00 "},
      {"%", "%", "", "Thursday, July 4, 2024", "", ""},
  };
  // Only d_fmt and t_fmt are set; the names stay at their defaults, which is why every long date
  // is in English. A stray field such as %H in a date is dropped while the blank before it stays,
  // and a lone % gives empty short forms while the long date falls back to month-first order.
  for (const Case& c : cases) {
    LocaleData data;
    data.d_fmt = c.d_fmt;
    data.t_fmt = c.t_fmt;
    const LocaleFormats f = make_locale_formats(data);
    // The same date 81638 and time 6300001 go through all four layouts of every row, so only the
    // patterns change.
    EXPECT_EQ(date_text(f.short_date, f.names, 81638), c.short_date) << c.d_fmt;
    EXPECT_EQ(date_text(f.long_date, f.names, 81638), c.long_date) << c.d_fmt;
    EXPECT_EQ(time_text(f.short_time, f.names, 6300001), c.short_time) << c.t_fmt;
    EXPECT_EQ(time_text(f.long_time, f.names, 6300001), c.long_time) << c.t_fmt;
  }
}

TEST(LocaleFormats, TheLocaleNamesAreUsedAndRead) {
  LocaleData data;
  data.d_fmt = "%a %d %b %Y";
  // Index 4 of weekday_abbr and 6 of the month arrays are the Thursday and July of 81638; the full
  // weekday stays at its default, so the long date still begins with Thursday.
  data.names.weekday_abbr[4] = "jeu.";
  data.names.month_abbr[6] = "juil.";
  data.names.month[6] = "juillet";
  // An empty pm name makes p write nothing, so 17:30 comes out as 05:30 and a blank.
  data.names.pm = "";
  const LocaleFormats f = make_locale_formats(data);
  EXPECT_EQ(date_text(f.short_date, f.names, 81638), "jeu. 04 juil. 2024");
  EXPECT_EQ(date_text(f.long_date, f.names, 81638), "Thursday, 4 juillet 2024");
  // read_date takes the locale's names back to the same day number, in both the short and the long
  // layout.
  EXPECT_EQ(read_date({f.short_date, '/', &f.names}, "jeu. 04 juil. 2024"), 81638);
  EXPECT_EQ(read_date({f.long_date, '/', &f.names}, "Thursday, 4 juillet 2024"), 81638);
  EXPECT_EQ(time_text("I:M\\ p", f.names, 6300001), "05:30 ");
}

#ifdef _WIN32
// Windows keeps its formats as pictures of its own; they become the same
// layouts through the strftime forms the C library gives elsewhere.
TEST(LocaleFormats, WindowsFormatsBecomeStrftimeForms) {
  struct Case {
    const wchar_t* windows;
    const char* strftime;
  } const cases[] = {
      {L"M/d/yyyy", "%-m/%-d/%Y"},
      {L"dd.MM.yyyy", "%d.%m.%Y"},
      {L"yyyy-MM-dd", "%Y-%m-%d"},
      {L"dddd, MMMM d, yyyy", "%A, %B %-d, %Y"},
      {L"ddd d MMM yy", "%a %-d %b %y"},
      {L"h:mm:ss tt", "%-I:%M:%S %p"},
      {L"HH:mm:ss", "%H:%M:%S"},
      {L"H 'h' mm", "%-H h %M"},
      {L"'It''s' h '%' ''", "It's %-I %% '"},
      {L"d/MM/yyyy gg", "%-d/%m/%Y "},
  };
  // Quoted text becomes literal, '' becomes one quote, a literal % is doubled, one-letter day and
  // hour fields map to the unpadded %- forms, and gg maps to nothing.
  for (const Case& c : cases) EXPECT_EQ(strftime_form(c.windows), c.strftime);
}

TEST(LocaleFormats, ALocaleIsReadFromWindowsWithItsNamesInTheCodePage) {
  picture::use_locale("fr-FR");
  EXPECT_EQ(picture::format(81638, "@D17"), "04/07/2024");
  // The month name comes back in the code page's bytes, not UTF-8.
  EXPECT_EQ(picture::format(81488, "@D18"), "lundi 5 f\xE9vrier 2024");  // its own long date
  EXPECT_EQ(picture::format(6300001, "@T8"), "17:30:00");
  EXPECT_EQ(picture::format(6300001, "@T7"), "17:30");
  // The earlier locale's layouts are replaced, so @D17 is back to the C form.
  picture::use_locale("C");  // a name Windows does not know: the defaults
  EXPECT_EQ(picture::format(81638, "@D17"), "07/04/24");
}
#endif

}  // namespace
