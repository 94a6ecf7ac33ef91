// The program's arguments as the system's texts, for set_command_line.
#pragma once

#include <string>
#include <vector>

#include "platform/files/command.h"

namespace files {

// main's arguments, the program's own name first. On Windows they are read
// again from the process's command line in UTF-16, split by the C runtime's
// rules, and converted to Windows-1252: the C runtime's own narrow arguments
// are in the machine's ANSI code page, which need not be that one, and would
// replace a character it has no byte for without a word. Such an argument
// is left out and listed in `refused`: the argument up to its "=" (with "?"
// for what cannot be held) and the first character refused ("U+0394"). On
// Linux the arguments stay as they are: set_command_line converts them.
std::vector<std::string> program_arguments(int argc, char** argv, std::vector<Unconverted>& refused);

}  // namespace files
