// Lumiscribe: draw over a snapshot of the screen, or over the live desktop in browse mode.
// The program's entry: the one place that knows every window system, and picks one.
#include <QApplication>
#include <QIcon>
#include <QSessionManager>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/platform_choice.h"
#include "app/qt_platform_plugins.h"
#include "app/window_systems.h"
#include "core/form.h"
#include "platform/qt/command_line.h"
#include "platform/qt/main_window.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/session_bus_client.h"
#include "platform/qt/session_bus_service.h"
#include "platform/qt/window_system.h"
#include "platform/wayland/wayland_globals.h"

namespace {

// What a start does before it needs a display: a command line that only asks something of the
// running program, or of none, is answered here. Its exit status, or nullopt to go on and run.
std::optional<int> AnswerWithoutDisplay(const CommandLine& line) {
  if (line.action == CommandLine::Action::Remote) {
    // The running program does it; this process needs no display for that.
    const RemoteAnswer answer = AskRunningProgram(line.remote);
    // With none running, a shortcut's first press starts it (in pen mode, as every start).
    if (answer.outcome != RemoteAnswer::Outcome::NoProgram || !line.starts_program)
      return ReportRemoteAnswer(answer);
  } else if (line.action != CommandLine::Action::Run) {
    return RunCommandLineAction(line);
  }
  return std::nullopt;
}

// The toolkit's settings that hold for the whole run, once the application object exists.
void SetUpApplication() {
  // Every pointer move is a point of the stroke: Qt must not merge queued moves. Set once
  // the application exists: the X11 platform, loaded by its constructor, turns merging on.
  QCoreApplication::setAttribute(Qt::AA_CompressHighFrequencyEvents, false);
  // The name, not a display name: Qt would append a display name to every window title,
  // the closing question's caption included. The error box takes its caption from it.
  QApplication::setApplicationName(QStringLiteral("Lumiscribe"));
  QApplication::setApplicationVersion(QStringLiteral(LUMI_VERSION));
  QApplication::setDesktopFileName(QStringLiteral("lumiscribe"));
  QIcon icon;
  for (int size : {24, 48, 128}) icon.addFile(QStringLiteral(":/icons/lumiscribe-%1.png").arg(size));
  QApplication::setWindowIcon(icon);
}

// One Lumiscribe per session, decided before anything shows or reads the screen: a start that
// finds one running passes its action on (a plain start brings that one to the front) and ends,
// with the exit status returned. A claim lost to one that closed meanwhile is tried again, a
// few times: each such loss means another start took the name and closed in between.
// Without a session bus the program runs all the same, out of reach of other processes.
std::optional<int> ClaimSession(SessionBusService& bus, const CommandLine& line) {
  constexpr int kClaims = 3;
  for (int attempt = 1; bus.claim() == SessionBusService::Claim::Taken; ++attempt) {
    const bool plain = line.action != CommandLine::Action::Remote;
    const RemoteAnswer answer = AskRunningProgram(plain ? "activate" : line.remote);
    if (answer.outcome != RemoteAnswer::Outcome::NoProgram || attempt == kClaims) return ReportRemoteAnswer(answer);
  }
  return std::nullopt;
}

// The form in its window, until the window closes for good; the event loop's status.
int RunForm(QApplication& app, SessionBusService& bus, WindowSystem& system) {
  QtDesktop desktop(system);
  TForm1 form(desktop);
  MainWindow window(form, system);
  desktop.attachWindow(&window);
  desktop.hotKeyPressed = [&form](int id) { form.DoHotKey(id); };
  bus.perform = [&form](const std::string& action) { form.DoRemoteAction(action); };
  bus.present = [&window] { window.raise(); };
  // Logging off asks the same question as closing; No refuses it.
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&window](QSessionManager& manager) {
    if (!manager.allowsInteraction()) return;
    const bool allow = window.allowSessionEnd();
    manager.release();
    if (!allow) manager.cancel();
  });

  form.DoCreate();
  // Just before the window first shows; a failure here is reported and the window still shows.
  form.DoShow();
  window.show();
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(argc, argv);
  if (const std::optional<int> status = AnswerWithoutDisplay(line)) return *status;
  // The session's compositor is asked once, before the toolkit connects anywhere.
  SessionFacts session = ReadSessionVariables();
  if (NamesWaylandSession(session)) session.globals = ListWaylandGlobals();
  const SessionRoute route =
      RouteTaken(ChooseSessionRoute(session), QtWaylandPlatformInstalled(), NamedQtPlatform(argc, argv));
  std::string why;
  if (!SettlePlatform(line, route, why)) {
    std::fprintf(stderr, "lumiscribe: %s\n", why.c_str());
    return 1;
  }
  const WindowSystemRow* row = ChooseWindowSystem(argc, argv, route);
  if (row && !row->reachable(why)) {
    std::fprintf(stderr, "lumiscribe: %s\n", why.c_str());
    return 1;
  }

  if (row) row->prepare();
  // The picture is shown pixel for pixel: no scaling for the screen's dots per inch.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication app(argc, argv);
  SetUpApplication();
  SessionBusService bus(TForm1::RemoteActionNames());
  if (const std::optional<int> status = ClaimSession(bus, line)) return *status;

  const std::unique_ptr<WindowSystem> system = MakeWindowSystem(row, session);
  const int status = RunForm(app, bus, *system);
  bus.release();  // before the clipboard is handed on: a new start must not find this one
  system->KeepClipboardAfterExit();
  return status;
}
