#include "platform/qt/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
