#include "platform/files/command.h"

#include <utility>

#include "platform/text/codepage.h"
#include "platform/text/text.h"

#ifndef _WIN32
#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <cerrno>
#include <cstring>
#endif

namespace files {

namespace {

struct CommandLine {
  std::vector<std::string> words;
  std::vector<Unconverted> unconverted;
};

CommandLine& command_line() {
  static CommandLine line;
  return line;
}

#ifdef _WIN32

// The runtime's word rules, over the line the arguments are joined into.
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  std::string word;
  bool quoted = false, any = false;
  for (char c : line) {
    if (c == '"') {
      quoted = !quoted;
      any = true;
    } else if (!quoted && (c == ' ' || c == ',')) {
      if (any) out.push_back(std::move(word));
      word.clear();
      any = false;
    } else {
      word += c;
      any = true;
    }
  }
  if (any) out.push_back(std::move(word));
  return out;
}

void set_words(const std::vector<std::string>& args) {
  std::string line;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool grouped = a.find(' ') != std::string::npos && a.find('"') == std::string::npos;
    if (!line.empty()) line += ' ';
    if (grouped) {
      line += '"' + a + '"';
    } else {
      line += a;
    }
  }
  command_line().words = words(line);
}

std::string_view value_of(std::string_view value) { return value; }

#else

// The locale's encoding when it is not UTF-8; empty when it is. The C and
// POSIX locales name ASCII, whose texts are UTF-8 too, and a terminal that
// sends more than ASCII there sends UTF-8.
std::string locale_encoding() {
  locale_t loc = ::newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr));
  if (loc == static_cast<locale_t>(nullptr)) return {};
  std::string codeset = ::nl_langinfo_l(CODESET, loc);
  ::freelocale(loc);
  const std::string upper = text::upper(codeset);
  if (upper == "UTF-8" || upper == "UTF8" || upper == "ANSI_X3.4-1968" || upper == "ASCII") return {};
  return codeset;
}

// An argument in the locale's encoding as UTF-8; false when it is not valid there.
bool locale_to_utf8(const std::string& encoding, const std::string& in, std::string& out) {
  iconv_t cd = ::iconv_open("UTF-8", encoding.c_str());
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string buffer(in.size() * 4 + 4, '\0');
  char* src = const_cast<char*>(in.data());
  std::size_t src_left = in.size();
  char* dst = buffer.data();
  std::size_t dst_left = buffer.size();
  const bool ok = ::iconv(cd, &src, &src_left, &dst, &dst_left) != static_cast<std::size_t>(-1) && src_left == 0;
  ::iconv_close(cd);
  if (ok) out.assign(buffer.data(), buffer.size() - dst_left);
  return ok;
}

void set_words(const std::vector<std::string>& args) {
  CommandLine& line = command_line();
  const std::string encoding = locale_encoding();
  for (std::size_t i = 1; i < args.size(); ++i) {
    std::string utf8 = args[i];
    text::codepage::FromUtf8 r;
    if (!encoding.empty() && !locale_to_utf8(encoding, args[i], utf8)) {
      r.ok = false;
      r.refused = "a byte that is not " + encoding;
      utf8 = args[i];
    } else {
      r = text::codepage::from_utf8(utf8);
    }
    if (r.ok) {
      line.words.push_back(std::move(r.bytes));
    } else {
      line.unconverted.push_back({utf8.substr(0, utf8.find('=')), std::move(r.refused)});
    }
  }
}

// One pair of double quotes around the whole value goes: the form a Windows
// command line needs, kept working when a POSIX shell passes it through.
std::string_view value_of(std::string_view value) {
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"' &&
      value.substr(1, value.size() - 2).find('"') == std::string_view::npos)
    return value.substr(1, value.size() - 2);
  return value;
}

#endif

bool starts_with_upper(std::string_view word, std::string_view upper_prefix) {
  return word.size() >= upper_prefix.size() && text::upper(word.substr(0, upper_prefix.size())) == upper_prefix;
}

// The word without the switch mark a shell lets through: "--", "-" or "/"
// (a POSIX shell eats an unquoted "\"); the word itself when it has none.
std::string_view without_mark(std::string_view word) {
  if (word.starts_with("--")) return word.substr(2);
  if (word.starts_with('-') || word.starts_with('/')) return word.substr(1);
  return {};
}

// Whether the word gives the switch `name`; its value then.
bool names_switch(std::string_view word, std::string_view name, std::string_view& value) {
  const std::string prefix = text::upper(name) + "=";
  if (starts_with_upper(word, prefix)) {
    value = value_of(word.substr(prefix.size()));
    return true;
  }
  if (name.size() < 2 || name[0] != '\\') return false;
  const std::string_view rest = without_mark(word);
  const std::string_view bare = std::string_view(prefix).substr(1);
  if (rest.empty() || !starts_with_upper(rest, bare)) return false;
  value = value_of(rest.substr(bare.size()));
  return true;
}

}  // namespace

void set_command_line(std::vector<std::string> args, std::vector<Unconverted> refused) {
  command_line() = CommandLine{};
  command_line().unconverted = std::move(refused);
  set_words(args);
}

std::string command(std::string_view name) {
  for (const std::string& w : command_line().words) {
    std::string_view value;
    if (names_switch(w, name, value)) return std::string(value);
  }
  return {};
}

std::vector<std::string> words_not_of(std::initializer_list<std::string_view> names) {
  std::vector<std::string> out;
  for (const std::string& w : command_line().words) {
    bool known = false;
    for (std::string_view name : names) {
      std::string_view value;
      known = known || names_switch(w, name, value);
    }
    if (!known) out.push_back(w);
  }
  return out;
}

const std::vector<Unconverted>& unconverted() { return command_line().unconverted; }

}  // namespace files
