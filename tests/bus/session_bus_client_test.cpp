// A second start that asks the running Lumiscribe just as it closes must find that none runs
// (and so start itself), not that the running one refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/qt/session_bus_client.h"
#include "support/process.h"
#include "support/wait.h"
#include "private_session_bus.h"

namespace {

TEST(SessionBusClient, AProgramThatClosesWithoutAnsweringCountsAsNoneRunning) {
  PrivateSessionBus bus;
  ASSERT_FALSE(bus.Address().isEmpty()) << bus.Log();
  const std::string address = bus.Address().toStdString();
  TempDir dir;
  ChildProcess owner({LUMI_VANISHING_OWNER}, {{"DBUS_SESSION_BUS_ADDRESS", address}}, dir.File("owner.log"));
  ASSERT_TRUE(WaitUntil([&] { return owner.Log().find("ready") != std::string::npos || !owner.Running(); }));
  ASSERT_TRUE(owner.Running()) << owner.Log();

  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  const RemoteAnswer answer = AskRunningProgram("activate");
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
  EXPECT_EQ(answer.outcome, RemoteAnswer::Outcome::NoProgram) << answer.message;
  EXPECT_TRUE(owner.WaitExit(std::chrono::seconds(5))) << "the owner took the call";
}

}  // namespace
