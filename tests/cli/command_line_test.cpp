#include "platform/qt/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/form.h"

namespace {

CommandLine Parse(std::vector<const char*> args) {
  args.insert(args.begin(), "lumiscribe");
  return ParseCommandLine(static_cast<int>(args.size()), args.data());
}

using Action = CommandLine::Action;

struct ParseCase {
  std::vector<const char*> args;
  Action action;
  std::string platform, display, misuse;
};

TEST(CommandLine, ReadsOurOptionsAndTheToolkitOnesAndRefusesTheRest) {
  const ParseCase cases[] = {
      {{}, Action::Run, "", "", ""},
      {{"--help"}, Action::Help, "", "", ""},
      {{"-h"}, Action::Help, "", "", ""},
      {{"--version"}, Action::Version, "", "", ""},
      {{"-platform", "xcb", "-display", ":3"}, Action::Run, "xcb", ":3", ""},
      // The toolkit reads its options with a doubled dash too.
      {{"--platform", "wayland"}, Action::Run, "wayland", "", ""},
      {{"-session", "1234abcd"}, Action::Run, "", "", ""},
      {{"--bogus"}, Action::Misuse, "", "", "unknown option '--bogus'"},
      {{"-platform=xcb"}, Action::Misuse, "", "", "unknown option '-platform=xcb'"},
      {{"-style", "fusion"}, Action::Misuse, "", "", "unknown option '-style'"},
      {{"picture.png"}, Action::Misuse, "", "", "unexpected argument 'picture.png'"},
      {{"-display"}, Action::Misuse, "", "", "option '-display' needs a value"},
      // A misuse before --help is still a misuse; --help first answers at once.
      {{"--bogus", "--help"}, Action::Misuse, "", "", "unknown option '--bogus'"},
      {{"--help", "--bogus"}, Action::Help, "", "", ""},
  };
  for (const ParseCase& c : cases) {
    const CommandLine line = Parse(c.args);
    const std::string where = c.args.empty() ? "(none)" : c.args.front();
    EXPECT_EQ(line.action, c.action) << where;
    EXPECT_EQ(line.platform, c.platform) << where;
    EXPECT_EQ(line.display, c.display) << where;
    EXPECT_EQ(line.misuse, c.misuse) << where;
  }
}

struct ActionCase {
  std::vector<const char*> args;
  Action action;
  std::string remote;
  bool starts_program;
  std::string misuse;
};

// Only --next-mode and --pen start the program when none runs: a shortcut bound to them works
// from the first press; --clear or --quit with nothing running must not put up a window.
TEST(CommandLine, ReadsTheActionsForTheRunningProgramOneAtATime) {
  const ActionCase cases[] = {
      {{"--next-mode"}, Action::Remote, "next-mode", true, ""},
      {{"--pen"}, Action::Remote, "pen", true, ""},
      {{"--eraser"}, Action::Remote, "eraser", false, ""},
      {{"--browse"}, Action::Remote, "browse", false, ""},
      {{"--clear"}, Action::Remote, "clear", false, ""},
      {{"--undo"}, Action::Remote, "undo", false, ""},
      {{"--redo"}, Action::Remote, "redo", false, ""},
      {{"--copy"}, Action::Remote, "copy", false, ""},
      {{"--copy-ink"}, Action::Remote, "copy-ink", false, ""},
      {{"--save"}, Action::Remote, "save", false, ""},
      {{"--save-ink"}, Action::Remote, "save-ink", false, ""},
      {{"--quit"}, Action::Remote, "quit", false, ""},
      {{"-display", ":5", "--next-mode"}, Action::Remote, "next-mode", true, ""},
      {{"--pen", "--clear"}, Action::Misuse, "pen", true, "one action at a time: '--pen' and '--clear'"},
      {{"--pen", "--help"}, Action::Help, "pen", true, ""},
      // A second start asks for this itself; it is no option.
      {{"--activate"}, Action::Misuse, "", false, "unknown option '--activate'"},
      {{"-pen"}, Action::Misuse, "", false, "unknown option '-pen'"},
      {{"--next-mode=1"}, Action::Misuse, "", false, "unknown option '--next-mode=1'"},
  };
  for (const ActionCase& c : cases) {
    const CommandLine line = Parse(c.args);
    const std::string where = c.args.back();
    EXPECT_EQ(line.action, c.action) << where;
    EXPECT_EQ(line.remote, c.remote) << where;
    EXPECT_EQ(line.starts_program, c.starts_program) << where;
    EXPECT_EQ(line.misuse, c.misuse) << where;
  }
}

// The options and the running program's actions are one list: none is out of reach.
TEST(CommandLine, EveryActionOfTheFormButActivateIsAnOption) {
  const std::vector<std::string>& known = TForm1::RemoteActionNames();
  int options = 0;
  for (const std::string& name : known) {
    const CommandLine line = Parse({("--" + name).c_str()});
    if (line.action != Action::Remote) continue;
    ++options;
    EXPECT_EQ(line.remote, name);
  }
  EXPECT_EQ(options, static_cast<int>(known.size()) - 1) << "every action but activate is an option";
}

}  // namespace
