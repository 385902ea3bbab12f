// The program's answers to a person at a shell: `quillbox --help` (or -h)
// and `quillbox --version`, each only as the one and only argument. A BBS
// never passes these (its switches begin with "/"), so every other command
// line goes to the door's start-up as it is, and --help with anything more
// is reported there like any other bad switch.
#pragma once

#include <string_view>

// The one-screen usage that --help prints: at most 24 lines of at most 79
// characters.
std::string_view UsageText();
// The line --version prints: "QUILLBOX <version>" and a line end.
std::string_view VersionText();

// With exactly one argument, --help, -h or --version: writes the answer on
// standard output and returns the exit code, 0, or 3 when it cannot be
// written. Otherwise -1: the door is to run. Touches no file but standard
// output and, on a failed write, standard error.
int AnswerHelpOrVersion(int argc, char** argv);
