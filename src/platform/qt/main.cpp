// Lumiscribe: draw over a snapshot of the screen, or over the live desktop in browse mode.
#include <QApplication>
#include <QIcon>
#include <QSessionManager>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/form.h"
#include "platform/qt/command_line.h"
#include "platform/qt/display_check.h"
#include "platform/qt/event_dispatch.h"
#include "platform/qt/log_filter.h"
#include "platform/qt/main_window.h"
#include "platform/qt/platform_choice.h"
#include "platform/qt/qt_desktop.h"
#include "platform/qt/session_bus_client.h"
#include "platform/qt/session_bus_service.h"
#include "platform/x11/x11_clipboard_keeper.h"

namespace {

// Whether Qt will talk to an X server (the default) rather than another platform.
bool UsesX11(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "-platform") == 0 || std::strncmp(argv[i], "-platform=", 10) == 0) {
      const char* name = argv[i][9] == '=' ? argv[i] + 10 : (i + 1 < argc ? argv[i + 1] : "");
      return std::strncmp(name, "xcb", 3) == 0;
    }
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  return !platform || !*platform || std::strncmp(platform, "xcb", 3) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  const CommandLine line = ParseCommandLine(argc, argv);
  if (line.action == CommandLine::Action::Remote) {
    // The running program does it; this process needs no display for that.
    const RemoteAnswer answer = AskRunningProgram(line.remote);
    // With none running, a shortcut's first press starts it (in pen mode, as every start).
    if (answer.outcome != RemoteAnswer::Outcome::NoProgram || !line.starts_program)
      return ReportRemoteAnswer(answer);
  } else if (line.action != CommandLine::Action::Run) {
    return RunCommandLineAction(line);
  }
  std::string no_platform;
  if (!SettlePlatform(line, no_platform)) {
    std::fprintf(stderr, "lumiscribe: %s\n", no_platform.c_str());
    return 1;
  }
  if (UsesX11(argc, argv)) {
    std::string why;
    if (!X11DisplayReachable(why)) {
      std::fprintf(stderr, "lumiscribe: %s\n", why.c_str());
      return 1;
    }
  }
  // The session's compositor is asked once, before the toolkit connects anywhere.
  SessionFacts session = ReadSessionVariables();
  if (NamesWaylandSession(session)) session.globals = ListWaylandGlobals();
  const SessionRoute route = RouteTaken(ChooseSessionRoute(session));

  InstallLogFilter();
  // The picture is shown pixel for pixel: no scaling for the screen's dots per inch.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  QApplication app(argc, argv);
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

  // One Lumiscribe per session, decided before anything shows or reads the screen: a start
  // that finds one running passes its action on (a plain start brings that one to the front)
  // and ends. A claim lost to one that just closed is tried once more. Without a session
  // bus the program runs all the same, out of reach of other processes.
  SessionBusService bus(TForm1::RemoteActionNames());
  for (int attempt = 0; bus.claim() == SessionBusService::Claim::Taken; ++attempt) {
    const bool plain = line.action != CommandLine::Action::Remote;
    const RemoteAnswer answer = AskRunningProgram(plain ? "activate" : line.remote);
    if (answer.outcome != RemoteAnswer::Outcome::NoProgram || attempt > 0) return ReportRemoteAnswer(answer);
  }

  QtDesktop desktop;
  // XWayland hands out no pixels of other clients' windows: the desktop portal does.
  if (route == SessionRoute::XWayland) desktop.captureThroughPortal();
  TForm1 form(desktop);
  MainWindow window(form, desktop.eventFilter());
  desktop.attachWindow(&window);
  desktop.hotKeyPressed = [&form](int id) {
    RunHandler([&] { form.WMHotKey({WM_HOTKEY, id, 0}); });
  };
  bus.perform = [&form](const std::string& action) { RunHandler([&] { form.RemoteAction(action); }); };
  bus.present = [&window] { window.raise(); };
  // Logging off asks the same question as closing; No refuses it.
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &window, [&window](QSessionManager& manager) {
    if (!manager.allowsInteraction()) return;
    const bool allow = window.allowSessionEnd();
    manager.release();
    if (!allow) manager.cancel();
  });

  RunHandler([&] { form.FormCreate(&form); });
  // Just before the window first shows; a failure here is reported and the window still shows.
  RunHandler([&] { form.FormShow(&form); });
  window.show();
  const int status = app.exec();
  bus.release();  // before the clipboard is handed on: a new start must not find this one
  X11KeepClipboardAfterExit();
  return status;
}
