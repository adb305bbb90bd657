/*
 * Sorts the arguments into a CommandLine record and carries out the outcomes that only print.
 * ParseCommandLine tries each argument as help or version, then as an action, then as a toolkit
 * option; the first help, version or fault ends the scan, so later arguments go unread.
 * RunCommandLineAction prints for those outcomes, while Run and Remote print nothing and give 0,
 * so its caller has to tell them apart by the action.
 */
#include "platform/qt/command_line.h"

#include <cstdio>
#include <cstring>

#include "usage_text.h"  // generated from resources/actions.tsv: kUsageText

namespace {

// The toolkit options we pass on; each takes one value. The toolkit also reads them with
// a doubled dash. -session is how a session manager restarts the program.
constexpr const char* kToolkitOptions[] = {"-platform", "-display", "-session"};

// Skips one dash of a doubled pair, so "--display" is compared as "-display", and returns the
// table's spelling, which lets the caller test a single form.
const char* ToolkitOption(const char* arg) {
  const char* name = std::strncmp(arg, "--", 2) == 0 ? arg + 1 : arg;
  for (const char* option : kToolkitOptions)
    if (std::strcmp(name, option) == 0) return option;
  return nullptr;
}

// The actions that reach the running program, each as --NAME. The first two start it when
// none runs: they are what a desktop shortcut is bound to.
struct ActionOption {
  const char* name;
  bool starts_program;
};
constexpr ActionOption kActionOptions[] = {
    {"next-mode", true}, {"pen", true},       {"eraser", false}, {"browse", false},   {"clear", false},
    {"undo", false},     {"redo", false},     {"copy", false},   {"copy-ink", false}, {"save", false},
    {"save-ink", false}, {"quit", false},
};

const ActionOption* ActionOptionOf(const char* arg) {
  // Both dashes are required: "-pen" is no action and ends up as an unknown option.
  if (std::strncmp(arg, "--", 2) != 0) return nullptr;
  for (const ActionOption& option : kActionOptions)
    if (std::strcmp(arg + 2, option.name) == 0) return &option;
  return nullptr;
}

bool Is(const char* arg, const char* a, const char* b = nullptr) {
  return std::strcmp(arg, a) == 0 || (b && std::strcmp(arg, b) == 0);
}

}  // namespace

CommandLine ParseCommandLine(int argc, const char* const* argv) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // Tested before the actions, so "--pen --help" still gives Help.
    if (Is(arg, "--help", "-h") || Is(arg, "--version")) {
      line.action = Is(arg, "--version") ? CommandLine::Action::Version : CommandLine::Action::Help;
      return line;
    }
    if (const ActionOption* action = ActionOptionOf(arg)) {
      // Naming the same action twice is a misuse too.
      if (line.action == CommandLine::Action::Remote) {
        line.action = CommandLine::Action::Misuse;
        line.misuse = std::string("one action at a time: '--") + line.remote + "' and '" + arg + "'";
        return line;
      }
      line.action = CommandLine::Action::Remote;
      line.remote = action->name;
      line.starts_program = action->starts_program;
      continue;
    }
    const char* option = ToolkitOption(arg);
    if (!option) {
      line.action = CommandLine::Action::Misuse;
      // An empty argument has no leading dash, so it is reported as unexpected.
      line.misuse = *arg == '-' ? std::string("unknown option '") + arg + "'"
                                : std::string("unexpected argument '") + arg + "'";
      return line;
    }
    if (i + 1 >= argc) {
      line.action = CommandLine::Action::Misuse;
      line.misuse = std::string("option '") + arg + "' needs a value";
      return line;
    }
    // The next argument is consumed whatever it looks like: "-display --help" names a display
    // "--help". A repeated option keeps its last value, and the value of -session is skipped
    // without being stored.
    const char* value = argv[++i];
    if (std::strcmp(option, "-platform") == 0) line.platform = value;
    if (std::strcmp(option, "-display") == 0) line.display = value;
  }
  return line;
}

int RunCommandLineAction(const CommandLine& line) {
  switch (line.action) {
    case CommandLine::Action::Help:
      std::fputs(kUsageText, stdout);
      return 0;
    case CommandLine::Action::Version:
      std::printf("lumiscribe %s\n", LUMI_VERSION);
      return 0;
    case CommandLine::Action::Misuse:
      std::fprintf(stderr, "lumiscribe: %s\n\n%s", line.misuse.c_str(), kUsageText);
      return 2;
    case CommandLine::Action::Run:
    case CommandLine::Action::Remote:
      break;
  }
  return 0;
}
