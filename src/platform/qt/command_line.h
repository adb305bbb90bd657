#pragma once
// The program's command line, read before the toolkit starts: our own options, the actions
// that reach a running Lumiscribe, and the few toolkit options that make sense for a
// full-screen annotation window.
#include <string>

struct CommandLine {
  enum class Action { Run, Remote, Help, Version, Misuse };
  Action action = Action::Run;
  std::string remote;          // for Remote: the action asked of the running program ("next-mode")
  bool starts_program = false;  // for Remote: with none running, this process becomes it
  std::string platform;  // -platform NAME: the toolkit platform asked for, empty when not given
  std::string display;   // -display NAME: the X display asked for, empty when not given
  std::string misuse;    // for Misuse: what was wrong, ready to print
};

CommandLine ParseCommandLine(int argc, const char* const* argv);

// Prints the usage (to stdout for --help, to stderr with the fault for a misuse) or the
// version; returns the exit status: 0, or 2 for a misuse.
int RunCommandLineAction(const CommandLine& line);
