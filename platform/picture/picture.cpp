/*
 * Writes values through a parsed picture token and reads them back. Every entry point finds the
 * token's family and dispatches on it: an invalid token leaves the value as it is, a string token
 * pads it, and the numeric families read a Decimal and pass it to format_number_family, which
 * picks the date, time, number or scientific writer. Picture keeps the token that parse_token
 * gives for its own text_, and the token's texts are views into that text, so copying or assigning
 * reparses. deformat parses its picture on each call and dispatches the same way.
 */
#include "platform/picture/picture.h"

#include <cstdint>

#include "platform/picture/date.h"
#include "platform/picture/decimal.h"
#include "platform/picture/layout.h"
#include "platform/picture/token.h"
#include "platform/text/text.h"

namespace picture {
namespace {

using detail::Decimal;
using detail::Family;
using detail::Out;
using detail::Token;

// The overflow marker: '#' repeated over the picture's whole width.
std::string hashes(std::size_t n) { return std::string(n, '#'); }

void format_date(const Token& t, std::int64_t v, std::string& to) {
  // A zero date is checked before the range test, so it gives an empty text and never '#'.
  if (v == 0) return;
  const detail::DatePattern p = detail::date_pattern(t.layout);
  if (v < kFirstDate || v > kLastDate) {
    // date_width is the width the pattern writes, so an out-of-calendar date is as wide as a real
    // one.
    to.append(detail::date_width(p), '#');
    return;
  }
  Out out;
  detail::write_date(p, t.separator, t.zero_fill, static_cast<std::int32_t>(v), out);
  to.append(out.view());
}

void format_time(const Token& t, std::int64_t v, std::string& to) {
  if (v == 0 && t.blank_zero) return;
  // Every value outside kFirstTime..kLastTime, including 0 when B is absent, is written as
  // kFirstTime.
  if (v < kFirstTime || v > kLastTime) v = kFirstTime;
  Out out;
  detail::write_time(detail::time_pattern(t.layout), t.separator, t.zero_fill, static_cast<std::int32_t>(v), out);
  to.append(out.view());
}

// The number laid out right-aligned in the picture's width:
//   [currency][sign][fill ...] digits [sign][currency]
// Without a fill the currency and the leading sign float against the digits.
std::string format_number(const Token& t, Decimal v) {
  // Rounding comes first so that a value which rounds to zero is blanked by B and shows no minus
  // sign.
  detail::round_to_places(v, t.places);
  if (v.zero() && t.blank_zero) return {};
  const bool negative = v.negative && !v.zero();
  const std::size_t size = static_cast<std::size_t>(t.size);

  // Digits, a group separator per three, the point and the places.
  char core[4 * detail::kMaxNumberSize + 8];
  std::size_t n = 0;
  // point counts the integer digits; a value below 1 has none and gets a single "0".
  const int int_digits = v.point > 0 ? v.point : 0;
  if (int_digits > detail::kMaxNumberSize) return hashes(size);
  if (int_digits == 0) {
    core[n++] = '0';
  } else {
    for (int i = 0; i < int_digits; ++i) {
      // A separator goes before digit i when the digits left are a multiple of three: with 7
      // digits, before i = 1 and i = 4, giving "1,234,567".
      if (t.grouping && i > 0 && (int_digits - i) % 3 == 0) core[n++] = t.grouping;
      core[n++] = static_cast<char>('0' + v.digit(i));
    }
  }
  if (t.places > 0) {
    if (t.decimal) core[n++] = t.decimal;
    for (int i = 0; i < t.places; ++i) core[n++] = static_cast<char>('0' + v.digit(v.point + i));
  }
  const std::string_view digits(core, n);

  const std::string_view front = t.currency_after ? std::string_view{} : t.currency;
  const std::string_view back = t.currency_after ? t.currency : std::string_view{};
  const std::string_view lead = negative && t.lead_sign ? std::string_view(t.lead_sign == '(' ? "(" : "-") : "";
  // A trailing-sign picture writes a blank for a value that is not negative, so both cases have
  // the same width.
  const std::string_view trail = !t.trail_sign ? "" : !negative ? " " : t.trail_sign == ')' ? ")" : "-";

  const std::size_t used = front.size() + lead.size() + digits.size() + trail.size() + back.size();
  // used counts every part except the padding, so size - used is the padding or fill that is still
  // needed.
  if (used > size) return hashes(size);
  std::string out;
  out.reserve(size);
  if (t.fill) {
    out.append(front).append(lead).append(size - used, t.fill);
  } else {
    out.append(size - used, ' ').append(front).append(lead);
  }
  out.append(digits).append(trail).append(back);
  return out;
}

// Mantissa with `places` digits before its point and the rest of the width
// after it, the exponent as e, a sign and three digits; one position for the
// sign of the number.
std::string format_scientific(const Token& t, Decimal v) {
  if (v.zero() && t.blank_zero) return {};
  const std::size_t size = static_cast<std::size_t>(t.size);
  const int before = t.places;
  // The width minus one sign position, five for e, the exponent sign and three digits, the places
  // and the point. For @E12.1 that is 12 - 1 - 5 - 1 - 1 = 4, so 1967865 is written as
  // "1.9679e+006".
  const int after = t.size - 1 - 5 - before - 1;
  if (after < 0 || before + after < 1) return hashes(size);
  int exponent = 0;
  if (!v.zero()) {
    detail::round_to_significant(v, before + after);
    // For 1967865 point is 7; with one digit before the point the exponent is 6.
    exponent = v.point - before;
  }
  const bool negative = v.negative && !v.zero();
  char buf[detail::kMaxNumberSize + 16];
  std::size_t n = 0;
  if (negative) buf[n++] = '-';
  for (int i = 0; i < before; ++i) buf[n++] = static_cast<char>('0' + v.digit(i));
  buf[n++] = '.';
  for (int i = 0; i < after; ++i) buf[n++] = static_cast<char>('0' + v.digit(before + i));
  buf[n++] = 'e';
  buf[n++] = exponent < 0 ? '-' : '+';
  const int e = exponent < 0 ? -exponent : exponent;
  // An exponent of four digits widens the text, and the check below may then give '#'.
  if (e >= 1000) buf[n++] = static_cast<char>('0' + e / 1000 % 10);
  buf[n++] = static_cast<char>('0' + e / 100 % 10);
  buf[n++] = static_cast<char>('0' + e / 10 % 10);
  buf[n++] = static_cast<char>('0' + e % 10);
  if (n > size) return hashes(size);
  std::string out(size - n, ' ');
  out.append(buf, n);
  return out;
}

std::string format_string(const Token& t, std::string_view value) {
  return text::pad(value, static_cast<std::size_t>(t.size));
}

void format_number_family(const Token& t, const Decimal& v, std::string& to) {
  switch (t.family) {
    // Dates and times use only the integer part of the value.
    case Family::Date: format_date(t, detail::truncate(v), to); break;
    case Family::Time: format_time(t, detail::truncate(v), to); break;
    case Family::Number: to += format_number(t, v); break;
    case Family::Scientific: to += format_scientific(t, v); break;
    default: break;
  }
}

// DEFORMAT of a number picture: the digits, the picture's decimal separator
// (the first one) and a minus sign or parentheses anywhere; grouping, blanks,
// currency and anything else are dropped.
std::string deformat_number(const Token& t, std::string_view s) {
  std::string plain;
  bool negative = false, point = false;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      plain += c;
    } else if (t.decimal && c == t.decimal && !point && t.grouping != t.decimal) {
      plain += '.';
      point = true;
    } else if (c == '-' || c == '(') {
      negative = true;
    }
  }
  if (!t.decimal && t.places > 0 && !plain.empty()) {
    // The implied point stands before the last `places` digits.
    const std::size_t p = plain.size() > static_cast<std::size_t>(t.places) ? plain.size() - t.places : 0;
    plain.insert(p, p == 0 ? "0." + std::string(t.places - plain.size(), '0') : ".");
  }
  Decimal v = detail::read_decimal(plain);
  // A value that reads as zero never keeps a minus sign.
  v.negative = negative && !v.zero();
  return detail::plain_text(v);
}

}  // namespace

// text_ is declared before token_, so it is set before parse_token takes views into it.
Picture::Picture(std::string_view text) : text_(text), token_(detail::parse_token(text_)) {}

Picture& Picture::operator=(const Picture& other) {
  if (this != &other) {
    text_ = other.text_;
    // Reparsing makes the views point into this object's text_ and not into other's.
    token_ = detail::parse_token(text_);
  }
  return *this;
}

void format_to(std::string& out, std::string_view value, const Picture& picture) {
  const Token& t = picture.token();
  switch (t.family) {
    case Family::Invalid: out.append(value); break;
    case Family::String: out += format_string(t, value); break;
    default: format_number_family(t, detail::read_decimal(value), out); break;
  }
}

void format_to(std::string& out, std::int64_t value, const Picture& picture) {
  const Token& t = picture.token();
  // 19 digits and more are held at the 64-bit ends when read from a text.
  constexpr std::int64_t kExact = 999999999999999999;
  const bool exact = value >= -kExact && value <= kExact;
  // Values beyond ±kExact go through the text path, so they format the same as their text would.
  switch (exact ? t.family : Family::Invalid) {
    case Family::Date: format_date(t, value, out); break;
    case Family::Time: format_time(t, value, out); break;
    // The other families format the decimal text, as the string overload would.
    default: format_to(out, std::string_view(text::int_text(value)), picture); break;
  }
}

std::string format(std::string_view value, std::string_view picture) {
  std::string out;
  format_to(out, value, Picture(picture));
  return out;
}

std::string format(double value, std::string_view picture) {
  // A temporary token is enough here, because the value is formatted only once.
  const Token t = detail::parse_token(picture);
  switch (t.family) {
    case Family::Invalid:
    case Family::String: {
      // For invalid and string pictures the double is turned into its plain decimal text.
      const std::string text = detail::plain_text(detail::from_double(value));
      return t.family == Family::Invalid ? text : format_string(t, text);
    }
    default: {
      std::string out;
      format_number_family(t, detail::from_double(value), out);
      return out;
    }
  }
}

std::string deformat(std::string_view s, std::string_view picture) {
  // A blank picture falls back to DEFORMAT without a picture.
  if (text::blank(picture)) return text::deformat_reduce(s);
  const Token t = detail::parse_token(picture);
  switch (t.family) {
    case Family::Date: return text::int_text(detail::read_date(detail::date_pattern(t.layout), s));
    case Family::Time: return text::int_text(detail::read_time(detail::time_pattern(t.layout), s));
    case Family::Number: return deformat_number(t, s);
    // A scientific picture reads the text straight as a decimal, exponent included.
    case Family::Scientific: return detail::plain_text(detail::read_decimal(s));
    default: return std::string(s);
  }
}

}  // namespace picture
