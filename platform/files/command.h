// COMMAND(name): a switch's value from the program's command line.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace files {

// An argument the code page cannot hold: the argument up to its "=" (or
// whole) and what was refused in it, both as UTF-8 (see text::codepage); on
// Windows the argument is in the code page and the refused character is
// named by its number.
struct Unconverted {
  std::string word;
  std::string refused;
};

// Keeps the command line: main's arguments, the program's own name first
// (never searched).
//
// Linux: every argument is one word, whatever blanks, commas or double quotes
// it holds (the shell has already split the line), and it is converted from
// the locale's encoding to the code page before any use. An argument that
// cannot be converted is not a word; unconverted() names it.
//
// Windows: the arguments are joined into one line and split again by the
// runtime's word rules: words are separated by blanks and commas; double
// quotes group characters, blanks and commas included, into one word and are
// removed. An argument holding a blank but no double quote was grouped by the
// shell and stays one word, as if it had been quoted.
// `refused` lists arguments already found unconvertible (on Windows, where
// they are converted from the process's UTF-16 command line before this).
void set_command_line(std::vector<std::string> args, std::vector<Unconverted> refused = {});

// The text after "name=" in the first word of the command line that begins,
// without regard to case, with the name followed by "="; an empty text when
// no word does. A switch named with a leading "\\" is also found written with
// "--", "-" or "/" in its place ("--auto=1", "-query=Cust", "/select=x"),
// since a POSIX shell drops an unquoted backslash. On Linux one pair of double
// quotes around the whole value is removed (the Windows form
// '--select="A,B"'), when the value holds no other double quote.
std::string command(std::string_view name);

// The words of the command line that are none of these switches (as command
// finds them, "=" included), as typed.
std::vector<std::string> words_not_of(std::initializer_list<std::string_view> names);

const std::vector<Unconverted>& unconverted();

}  // namespace files
