#include "platform/files/command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
  std::vector<std::string> args;  // after the program's own name
  const char* name;
  const char* value;
};

void check(const Case& c) {
  std::vector<std::string> argv{"quillomar"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  files::set_command_line(argv);
  EXPECT_EQ(files::command(c.name), c.value) << c.name << " in " << (c.args.empty() ? "" : c.args[0]);
}

#ifndef _WIN32

// Every argument is one word: the shell has split the line already, so a
// value runs to the end of its argument.
TEST(Command, EveryArgumentIsOneWordAndAValueRunsToItsEnd) {
  const Case cases[] = {
      {{"\\query=Orders"}, "\\query", "Orders"},
      {{"\\QUERY=Orders"}, "\\Query", "Orders"},
      // Commas and blanks stay in the value.
      {{"--select=CUS:CODE,CUS:NAME"}, "\\select", "CUS:CODE,CUS:NAME"},
      {{"--select=A, B"}, "\\select", "A, B"},
      {{"--where=CUS:CODE > 30 AND CUS:NAME <> 'Ada \"The Boss\" Marlowe'"}, "\\where",
       "CUS:CODE > 30 AND CUS:NAME <> 'Ada \"The Boss\" Marlowe'"},
      // One pair of double quotes around the whole value goes (the Windows form).
      {{"--select=\"A,B\""}, "\\select", "A,B"},
      {{"\\where=\"CUS:CITY = 'Bonn, Rhein'\""}, "\\where", "CUS:CITY = 'Bonn, Rhein'"},
      // Inner quotes stay; so do quotes that are not one pair around it all.
      {{"--where=X = \"a b\""}, "\\where", "X = \"a b\""},
      {{"--where=\"a\" = \"b\""}, "\\where", "\"a\" = \"b\""},
      {{"--where=\"\"\""}, "\\where", "\"\"\""},
      // An unbalanced quote stays in its own value and swallows nothing after it.
      {{"--where=\"CUS:CODE > 3", "--query=Cust"}, "\\where", "\"CUS:CODE > 3"},
      {{"--where=\"CUS:CODE > 3", "--query=Cust"}, "\\query", "Cust"},
      {{"--where=CUS:CODE > 3\"", "--query=Cust"}, "\\query", "Cust"},
      // "=" inside the value.
      {{"\\where=A=1"}, "\\where", "A=1"},
      {{"--where==="}, "\\where", "=="},
      // Empty and blank values, as they are (the caller decides what blank means).
      {{"--select="}, "\\select", ""},
      {{"--select=\"\""}, "\\select", ""},
      {{"--select=  "}, "\\select", "  "},
      {{"--query=Example "}, "\\query", "Example "},
      // Given twice: the first one counts, even when it is empty.
      {{"\\query=first", "\\query=second"}, "\\query", "first"},
      {{"-query=first", "\\query=second"}, "\\query", "first"},
      {{"\\query=", "\\query=second"}, "\\query", ""},
      // A whole line in one argument is one value, not several switches.
      {{"\\query=q \\select=\"TOP 5\""}, "\\query", "q \\select=\"TOP 5\""},
      {{"\\query=q \\select=\"TOP 5\""}, "\\select", ""},
      {{"\\auto=1,\\query=q"}, "\\query", ""},
      // Names: the whole name and "=", in any spelling a POSIX shell lets through.
      {{"\\queryname=x", "\\query=y"}, "\\query", "y"},
      {{"\\queryname=x"}, "\\query", ""},
      {{"\\query"}, "\\query", ""},
      {{"a\\query=x"}, "\\query", ""},
      {{"--auto=1"}, "\\auto", "1"},
      {{"-query=Cust"}, "\\query", "Cust"},
      {{"/QUERY=Cust"}, "\\query", "Cust"},
      {{"---query=x"}, "\\query", ""},
      {{"auto=1"}, "\\auto", ""},
      {{"-autox=1"}, "\\auto", ""},
      {{"--auto"}, "\\auto", ""},
      {{}, "\\query", ""},
  };
  for (const Case& c : cases) check(c);
}

// Values reach the system in its code page, as typed text does in the window.
TEST(Command, ValuesAreConvertedToTheCodePageAndAnArgumentItCannotHoldIsNamed) {
  files::set_command_line({"quillomar", "--where=CIT:CITY = 'K\xC3\xB6ln'", "--query=Caf\xC3\xA9 \xE2\x82\xAC\xE2\x80\x94"});
  EXPECT_EQ(files::command("\\where"), "CIT:CITY = 'K\xF6ln'");
  EXPECT_EQ(files::command("\\query"), "Caf\xE9 \x80\x97");
  EXPECT_TRUE(files::unconverted().empty());

  files::set_command_line({"quillomar", "--query=Cust", "--where=A = '\xE2\x9C\x93'", "--select=\xE9", "x\xC4\x80"});
  EXPECT_EQ(files::command("\\query"), "Cust");
  EXPECT_EQ(files::command("\\where"), "");  // never half of it
  EXPECT_EQ(files::command("\\select"), "");
  ASSERT_EQ(files::unconverted().size(), 3u);
  EXPECT_EQ(files::unconverted()[0].word, "--where");
  EXPECT_EQ(files::unconverted()[0].refused, "\xE2\x9C\x93 (U+2713)");
  EXPECT_EQ(files::unconverted()[1].word, "--select");
  EXPECT_EQ(files::unconverted()[1].refused, "\\xE9");  // not UTF-8 at all
  EXPECT_EQ(files::unconverted()[2].word, "x\xC4\x80");
  EXPECT_EQ(files::unconverted()[2].refused, "\xC4\x80 (U+0100)");
  EXPECT_TRUE(files::words_not_of({"\\query", "\\where", "\\select"}).empty());

  files::set_command_line({"quillomar", "--query=x"});
  EXPECT_TRUE(files::unconverted().empty());  // a new command line forgets the last
}

#else

// The runtime's word rules: blanks and commas separate, quotes group.
TEST(Command, FindsTheFirstMatchingWord) {
  const Case cases[] = {
      {{"\\query=Orders"}, "\\query", "Orders"},
      {{"\\QUERY=Orders"}, "\\Query", "Orders"},
      {{"\\select=\"TOP 10, CUS:NAME\""}, "\\select", "TOP 10, CUS:NAME"},
      {{"\\where=\"CUS:CITY = 'Bonn, Rhein'\""}, "\\where", "CUS:CITY = 'Bonn, Rhein'"},
      {{"\"\\select=a b\",next"}, "\\select", "a b"},
      {{"\\select=x\" y, \"z"}, "\\select", "x y, z"},
      {{"\\select=a,b"}, "\\select", "a"},
      {{"\\auto=1,\\query=q"}, "\\query", "q"},
      {{"\\query=first", "\\query=second"}, "\\query", "first"},
      {{"\\query=", "\\query=second"}, "\\query", ""},
      {{"\\queryname=x", "\\query=y"}, "\\query", "y"},
      {{"\\queryname=x"}, "\\query", ""},
      {{"\\query"}, "\\query", ""},
      {{"a\\query=x"}, "\\query", ""},
      {{"\\select=\"unterminated, to the end"}, "\\select", "unterminated, to the end"},
      {{"\\where=A=1"}, "\\where", "A=1"},
      {{}, "\\query", ""},
      // An argument the shell grouped (a blank, no quotes) is one word.
      {{"\\where=CUS:ID > 5, AND x", "\\auto=1"}, "\\where", "CUS:ID > 5, AND x"},
      {{"\\where=CUS:ID > 5", "\\auto=1"}, "\\auto", "1"},
      // A whole command line in one argument, quotes kept: split as typed.
      {{"\\query=q \\select=\"TOP 5\""}, "\\select", "TOP 5"},
      {{"\\query=q \\select=\"TOP 5\""}, "\\query", "q"},
      // The spellings a POSIX shell lets through unquoted.
      {{"--auto=1"}, "\\auto", "1"},
      {{"-query=Cust"}, "\\query", "Cust"},
      {{"/QUERY=Cust"}, "\\query", "Cust"},
      {{"--select=\"TOP 5, CUS:NAME\""}, "\\select", "TOP 5, CUS:NAME"},
      {{"-query=first", "\\query=second"}, "\\query", "first"},
      {{"---query=x"}, "\\query", ""},
      {{"auto=1"}, "\\auto", ""},
      {{"-autox=1"}, "\\auto", ""},
      {{"--auto"}, "\\auto", ""},
  };
  for (const Case& c : cases) check(c);
}

#endif

TEST(Command, WordsThatAreNoneOfTheSwitchesAreListedAsTyped) {
  files::set_command_line({"quillomar", "--auto=1", "--qurey=Example", "--query=Example", "-Select=A", "stray", "--where",
                           "\\\\where=x", "\\where=x", "/auto=0"});
  EXPECT_EQ(files::words_not_of({"\\auto", "\\query", "\\select", "\\where"}),
            (std::vector<std::string>{"--qurey=Example", "stray", "--where", "\\\\where=x"}));
}

TEST(Command, TheProgramsOwnNameIsNotSearched) {
  files::set_command_line({"\\query=prog"});
  EXPECT_EQ(files::command("\\query"), "");
  files::set_command_line({});
  EXPECT_EQ(files::command("\\query"), "");
}

}  // namespace
