/*
 * Turns a locale's date and time formats and names into the pattern letters that layout.cpp writes
 * and reads. read_locale fetches strftime-style formats, from nl_langinfo_l or, on Windows, from
 * GetLocaleInfoEx pictures rewritten by strftime_form. make_locale_formats rewrites them through
 * convert and derives the long date and the short time. install publishes the result through an
 * atomic pointer. locale_formats installs the environment's locale on its first call unless
 * use_locale has already installed one, and every installed set lives until the program ends.
 */
#include "platform/picture/locale_formats.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "platform/picture/picture.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform/text/windows_text.h"
#else
#include <langinfo.h>
#include <locale.h>
#endif

namespace picture::detail {
namespace {

// Because '/' and ':' are escaped too, the separator argument of write_date or write_time never
// replaces a locale's own separator.
void put_literal(std::string& out, char c) {
  // Letters and the separator slots mean something in a pattern; the
  // locale's own characters are written as they are.
  out += '\\';
  out += c;
}

// Rewrites a strftime-style format into pattern letters: "%d.%m.%Y" becomes "D\.M\.Y". date picks
// the conversion set, and conversions of the other kind are dropped.
void convert(std::string_view f, bool date, const LocaleData& data, std::string& out, int depth) {
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') {
      put_literal(out, f[i]);
      continue;
    }
    char flag = 0;
    ++i;
    while (i < f.size() && (f[i] == '-' || f[i] == '_' || f[i] == '0' || f[i] == '^' || f[i] == '#')) flag = f[i++];
    while (i < f.size() && f[i] >= '1' && f[i] <= '9') ++i;  // a field width
    // Field widths and the E and O modifiers are skipped, so "%Ey" converts like "%y".
    if (i < f.size() && (f[i] == 'E' || f[i] == 'O')) ++i;
    // A '%' at the very end of the format writes nothing.
    if (i >= f.size()) break;
    const bool bare = flag == '-';
    const bool blank = flag == '_';
    const char c = f[i];
    const auto nested = [&](std::string_view inner) {
      // The depth limit stops a locale format that names %x, %X or %r inside itself from recursing
      // without end; past three levels the expansion is left out.
      if (depth < 3) convert(inner, date, data, out, depth + 1);
    };
    if (date) {
      switch (c) {
        case 'd': out += bare ? 'e' : blank ? 'd' : 'D'; break;
        // strftime pads %e with a blank, hence 'd'; with '-' it becomes the bare 'e'.
        case 'e': out += bare ? 'e' : 'd'; break;
        case 'm': out += bare ? 'o' : blank ? 'm' : 'M'; break;
        case 'y': out += 'y'; break;
        case 'Y': case 'G': out += 'Y'; break;
        case 'b': case 'h': out += 'n'; break;
        case 'B': out += 'N'; break;
        case 'a': out += 'w'; break;
        case 'A': out += 'W'; break;
        case 'D': nested("%m/%d/%y"); break;
        case 'F': nested("%Y-%m-%d"); break;
        case 'x': nested(data.d_fmt); break;
        case 'n': case 't': put_literal(out, ' '); break;
        case '%': put_literal(out, '%'); break;
        default: break;  // a time conversion or one no date picture shows
      }
    } else {
      switch (c) {
        case 'H': out += bare ? 'k' : blank ? 'h' : 'H'; break;
        // %k is the blank-padded hour, hence 'h'.
        case 'k': out += bare ? 'k' : 'h'; break;
        case 'I': out += bare ? 'l' : blank ? 'i' : 'I'; break;
        case 'l': out += bare ? 'l' : 'i'; break;
        case 'M': out += 'M'; break;
        case 'S': out += 'S'; break;
        case 'p': case 'P': out += 'p'; break;
        case 'T': nested("%H:%M:%S"); break;
        case 'R': nested("%H:%M"); break;
        case 'r': nested(data.t_fmt_ampm); break;
        case 'X': nested(data.t_fmt); break;
        case 'n': case 't': put_literal(out, ' '); break;
        case '%': put_literal(out, '%'); break;
        default: break;
      }
    }
  }
}

// The short time: the long time without its seconds and whatever stands
// between the minutes and them.
std::string without_seconds(std::string p) {
  // Example: in "h\:M\:S" the 'S' is at 6, the walk back passes the escaped ':' and stops at 'M',
  // and the erase leaves "h\:M". Text after the seconds, such as an AM/PM letter, stays.
  const std::size_t s = p.find('S');
  if (s == std::string::npos) return p;
  std::size_t from = s;
  while (from >= 2 && p[from - 2] == '\\') from -= 2;
  p.erase(from, s + 1 - from);
  return p;
}

// The long date: the weekday, then day, month name and year in the order of
// the short date.
std::string long_date_from(std::string_view short_date) {
  const std::size_t day = short_date.find_first_of("Dde");
  const std::size_t month = short_date.find_first_of("Mmon");
  const std::size_t year = short_date.find_first_of("Yy");
  if (year != std::string_view::npos && year < month && year < day) return "W\\,\\ Y\\ N\\ e";
  if (day != std::string_view::npos && day < month) return "W\\,\\ e\\ N\\ Y";
  return "W\\,\\ N\\ e\\,\\ Y";
}

}  // namespace

#ifdef _WIN32
// Rewrites a Windows date or time picture into strftime form for convert: "dd.MM.yyyy" becomes
// "%d.%m.%Y". Runs of one letter are counted, so "d" gives "%-d", "ddd" gives "%a", and "dddd" or
// longer gives "%A".
std::string strftime_form(std::wstring_view windows) {
  std::string out;
  const auto literal = [&](wchar_t c) {
    const std::string bytes = text::win::narrow(std::wstring_view(&c, 1));
    // A literal '%' is doubled so that convert writes it as a character instead of reading it as a
    // conversion.
    out += bytes == "%" ? "%%" : bytes;
  };
  for (std::size_t i = 0; i < windows.size();) {
    const wchar_t c = windows[i];
    if (c == L'\'') {  // quoted text; two quotes stand for one
      // Two quotes outside quoted text stand for one quote. Otherwise everything up to the closing
      // quote is literal, and a quote that is never closed runs to the end.
      std::size_t j = i + 1;
      if (j < windows.size() && windows[j] == L'\'') {
        literal(L'\'');
        i = j + 1;
        continue;
      }
      for (; j < windows.size(); ++j) {
        if (windows[j] != L'\'') {
          literal(windows[j]);
        } else if (j + 1 < windows.size() && windows[j + 1] == L'\'') {
          literal(L'\'');
          ++j;
        } else {
          break;
        }
      }
      i = j + 1;
      continue;
    }
    std::size_t n = 1;
    while (i + n < windows.size() && windows[i + n] == c) ++n;
    switch (c) {
      case L'd': out += n == 1 ? "%-d" : n == 2 ? "%d" : n == 3 ? "%a" : "%A"; break;
      case L'M': out += n == 1 ? "%-m" : n == 2 ? "%m" : n == 3 ? "%b" : "%B"; break;
      case L'y': out += n <= 2 ? "%y" : "%Y"; break;
      case L'h': out += n == 1 ? "%-I" : "%I"; break;
      case L'H': out += n == 1 ? "%-H" : "%H"; break;
      // Minutes and seconds are always padded as %M and %S, whatever the count.
      case L'm': out += "%M"; break;
      case L's': out += "%S"; break;
      case L't': out += "%p"; break;
      case L'g': break;  // the era: no picture shows it
      default:
        // Any other character, such as the picture's separators, passes through once per repeat.
        for (std::size_t k = 0; k < n; ++k) literal(c);
        break;
    }
    i += n;
  }
  return out;
}
#endif

namespace {

LocaleData read_locale(const char* name) {
  LocaleData data;
#ifndef _WIN32
  // An empty name takes the environment's LC_TIME. A name that newlocale refuses leaves
  // LocaleData's defaults.
  locale_t loc = newlocale(LC_TIME_MASK, name, static_cast<locale_t>(0));
  if (!loc) return data;
  // Each text is copied into a std::string before freelocale, since nl_langinfo_l's result need
  // not outlive the locale.
  const auto text = [&](nl_item item) { return std::string(nl_langinfo_l(item, loc)); };
  // An empty format keeps the default, while the names are taken as given, even when empty.
  if (!text(D_FMT).empty()) data.d_fmt = text(D_FMT);
  if (!text(T_FMT).empty()) data.t_fmt = text(T_FMT);
  if (!text(T_FMT_AMPM).empty()) data.t_fmt_ampm = text(T_FMT_AMPM);
  for (int i = 0; i < 12; ++i) {
    data.names.month[i] = text(static_cast<nl_item>(MON_1 + i));
    data.names.month_abbr[i] = text(static_cast<nl_item>(ABMON_1 + i));
  }
  for (int i = 0; i < 7; ++i) {
    // DAY_1 is Sunday, the same order that write_date's date % 7 indexes.
    data.names.weekday[i] = text(static_cast<nl_item>(DAY_1 + i));
    data.names.weekday_abbr[i] = text(static_cast<nl_item>(ABDAY_1 + i));
  }
  data.names.am = text(AM_STR);
  data.names.pm = text(PM_STR);
  freelocale(loc);
#else
  // The user's own settings (a name such as "de-DE" for another locale); a
  // name Windows does not know, such as "C", keeps the defaults.
  const std::wstring wide_name = name && *name ? text::win::widen(name) : std::wstring();
  const wchar_t* locale = wide_name.empty() ? LOCALE_NAME_USER_DEFAULT : wide_name.c_str();
  const auto info = [&](LCTYPE item) {
    wchar_t buffer[256];
    const int n = GetLocaleInfoEx(locale, item, buffer, 256);
    // n counts the terminating null, so n > 1 means a non-empty answer and n - 1 drops the null; a
    // failed call returns 0 and gives an empty string.
    return n > 1 ? std::wstring(buffer, static_cast<std::size_t>(n - 1)) : std::wstring();
  };
  const auto set = [](std::string& into, const std::string& value) {
    if (!value.empty()) into = value;
  };
  // An empty short date means Windows does not know the locale, and the defaults are kept.
  if (info(LOCALE_SSHORTDATE).empty()) return data;
  set(data.d_fmt, strftime_form(info(LOCALE_SSHORTDATE)));
  set(data.long_d_fmt, strftime_form(info(LOCALE_SLONGDATE)));
  set(data.t_fmt, strftime_form(info(LOCALE_STIMEFORMAT)));
  // set keeps the default wherever Windows answers empty. For weekdays, (i + 6) % 7 sends Sunday,
  // 0 here, to the seventh Windows name and Monday to the first.
  for (int i = 0; i < 12; ++i) {
    set(data.names.month[i], text::win::narrow(info(LOCALE_SMONTHNAME1 + i)));
    set(data.names.month_abbr[i], text::win::narrow(info(LOCALE_SABBREVMONTHNAME1 + i)));
  }
  // Windows counts the days from Monday.
  for (int i = 0; i < 7; ++i) {
    set(data.names.weekday[i], text::win::narrow(info(LOCALE_SDAYNAME1 + (i + 6) % 7)));
    set(data.names.weekday_abbr[i], text::win::narrow(info(LOCALE_SABBREVDAYNAME1 + (i + 6) % 7)));
  }
  // Unlike the other names, the AM and PM designators are taken even when empty.
  data.names.am = text::win::narrow(info(LOCALE_S1159));
  data.names.pm = text::win::narrow(info(LOCALE_S2359));
#endif
  return data;
}

// Formats are replaced only by the test hook; replaced ones are kept alive
// because a reader may still hold them.
std::mutex formats_mutex;
// Null until the first install, and never null after it.
std::atomic<const LocaleFormats*> current{nullptr};

const LocaleFormats* install(const char* name) {
  // Each installed set stays in kept until the program ends, so no reference from locale_formats
  // dangles. The mutex guards kept, and the atomic store publishes a fully built set.
  static std::vector<std::unique_ptr<LocaleFormats>> kept;
  std::lock_guard<std::mutex> lock(formats_mutex);
  kept.push_back(std::make_unique<LocaleFormats>(make_locale_formats(read_locale(name))));
  current.store(kept.back().get());
  return kept.back().get();
}

}  // namespace

// The short date is converted first because, without a long date format, the long date is derived
// from it; read_locale fills long_d_fmt only on Windows. The short time is always the long time
// without its seconds.
LocaleFormats make_locale_formats(const LocaleData& data) {
  LocaleFormats f;
  f.names = data.names;
  convert(data.d_fmt, true, data, f.short_date, 0);
  if (data.long_d_fmt.empty()) {
    f.long_date = long_date_from(f.short_date);
  } else {
    convert(data.long_d_fmt, true, data, f.long_date, 0);
  }
  convert(data.t_fmt, false, data, f.long_time, 0);
  f.short_time = without_seconds(f.long_time);
  return f;
}

const LocaleFormats& locale_formats() {
  const LocaleFormats* f = current.load();
  if (!f) {
    // The function-local static installs the environment's locale only once. current is read again
    // so that a set installed by use_locale in the meantime wins.
    static const LocaleFormats* first = install("");  // the environment's LC_TIME
    f = current.load();
    if (!f) f = first;
  }
  return *f;
}

}  // namespace picture::detail

namespace picture {

// "" takes the environment's LC_TIME on POSIX and the user's settings on Windows. References
// already handed out keep the formats they had.
void use_locale(const char* name) { detail::install(name); }

}  // namespace picture
