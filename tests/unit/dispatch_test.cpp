// Where events enter the form: a failure in a handler shows in the error box, once, with its
// message under the caption "Lumiscribe", and the program goes on.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/form.h"
#include "fakes/fake_desktop.h"
#include "fakes/started_form.h"
#include "platform/event_dispatcher.h"

namespace {

// A handler of any event's signature that fails with `what`.
auto Failing(const std::string& what) {
  return [what](auto&&...) { throw std::runtime_error(what); };
}

std::vector<std::string> Shown(std::initializer_list<const char*> messages) {
  std::vector<std::string> shown;
  for (const char* m : messages) shown.push_back(std::string(m) + "|Lumiscribe");
  return shown;
}

class DispatcherTest : public ::testing::Test {
 protected:
  DispatcherTest() { dispatcher.Title = "Lumiscribe"; }
  FakeDesktop desktop;
  EventDispatcher dispatcher{desktop};
};

TEST_F(DispatcherTest, HandlerThatSucceedsShowsNoBox) {
  int runs = 0;
  dispatcher.Dispatch([&] { ++runs; });
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(desktop.errors.empty());
}

TEST_F(DispatcherTest, FailureIsShownOnceAndTheNextEventIsHandled) {
  bool after = false;
  dispatcher.Dispatch([] { throw std::runtime_error("the screen could not be read"); });
  dispatcher.Dispatch([&] { after = true; });
  EXPECT_EQ(desktop.errors, Shown({"the screen could not be read"}));
  EXPECT_TRUE(after);
}

TEST_F(DispatcherTest, DeferredFailureIsShownAfterTheRestOfTheHandlerThenItsOwnFailure) {
  std::vector<std::string> steps;
  desktop.on_error = [&] { steps.push_back("box"); };
  dispatcher.Dispatch([&] {
    dispatcher.DeferFailure([] { throw std::runtime_error("snapshot"); });
    steps.push_back("rest");
    throw std::runtime_error("own");
  });
  EXPECT_EQ(steps, (std::vector<std::string>{"rest", "box", "box"}));
  EXPECT_EQ(desktop.errors, Shown({"snapshot", "own"}));
}

// A handler called on its own, outside any event, still has its failure shown.
TEST_F(DispatcherTest, DeferredFailureOutsideAnyEventIsShownAtOnce) {
  dispatcher.DeferFailure([] { throw std::runtime_error("snapshot"); });
  EXPECT_EQ(desktop.errors, Shown({"snapshot"}));
}

// The box waits in an event loop of its own, where other events (the hot key, a request from
// another process) still arrive: each is handled, and its failure shown on top, at its end.
TEST_F(DispatcherTest, EventArrivingWhileTheBoxIsOpenIsHandledAndReportsItsOwnFailure) {
  bool nested_ran = false;
  desktop.on_error = [&] {
    if (nested_ran) return;
    nested_ran = true;
    dispatcher.Dispatch([&] {
      dispatcher.DeferFailure([] { throw std::runtime_error("second snapshot"); });
    });
    EXPECT_EQ(desktop.errors, Shown({"second snapshot"})) << "shown while the first box is open";
  };
  dispatcher.Dispatch([&] { dispatcher.DeferFailure([] { throw std::runtime_error("first snapshot"); }); });
  EXPECT_TRUE(nested_ran);
  EXPECT_EQ(desktop.errors, Shown({"second snapshot", "first snapshot"}));
  // The first event is over: nothing of it stays to be reported with the next.
  dispatcher.Dispatch([] {});
  EXPECT_EQ(desktop.errors.size(), 2u);
}

// Every way an event enters the form: the controls' events as the peers report them, the
// window's keys and close request, start-up, the hot key, the screen and other processes.
struct Entry {
  const char* name;
  std::function<void(TForm1&)> make_fail;  // gives the entry's handler a failure named `name`
  std::function<void(TForm1&)> fire;
};

const Entry kEntries[] = {
    {"Image1.MouseDown", [](TForm1& f) { f.Image1.OnMouseDown = Failing("Image1.MouseDown"); },
     [](TForm1& f) { f.Image1.MouseDown(mbLeft, 0, 3, 3); }},
    {"Image1.MouseMove", [](TForm1& f) { f.Image1.OnMouseMove = Failing("Image1.MouseMove"); },
     [](TForm1& f) { f.Image1.MouseMove(0, 3, 3); }},
    {"Image1.MouseUp", [](TForm1& f) { f.Image1.OnMouseUp = Failing("Image1.MouseUp"); },
     [](TForm1& f) { f.Image1.MouseUp(mbLeft, 0, 3, 3); }},
    {"Image1.DblClick", [](TForm1& f) { f.Image1.OnDblClick = Failing("Image1.DblClick"); },
     [](TForm1& f) { f.Image1.DblClick(); }},
    {"Image2.MouseDown", [](TForm1& f) { f.Image2.OnMouseDown = Failing("Image2.MouseDown"); },
     [](TForm1& f) { f.Image2.MouseDown(mbLeft, 0, 3, 3); }},
    {"Panel1.MouseDown", [](TForm1& f) { f.Panel1.OnMouseDown = Failing("Panel1.MouseDown"); },
     [](TForm1& f) { f.Panel1.MouseDown(mbLeft, 0, 3, 3); }},
    {"Panel1.MouseMove", [](TForm1& f) { f.Panel1.OnMouseMove = Failing("Panel1.MouseMove"); },
     [](TForm1& f) { f.Panel1.MouseMove(0, 3, 3); }},
    {"Panel1.MouseUp", [](TForm1& f) { f.Panel1.OnMouseUp = Failing("Panel1.MouseUp"); },
     [](TForm1& f) { f.Panel1.MouseUp(mbLeft, 0, 3, 3); }},
    {"bbtrans.Click", [](TForm1& f) { f.bbtrans.OnClick = Failing("bbtrans.Click"); },
     [](TForm1& f) { f.bbtrans.UserClick(); }},
    {"btnPen.Click", [](TForm1& f) { f.btnPen.OnClick = Failing("btnPen.Click"); },
     [](TForm1& f) { f.btnPen.UserClick(); }},
    {"btnclr.Click", [](TForm1& f) { f.btnclr.OnClick = Failing("btnclr.Click"); },
     [](TForm1& f) { f.btnclr.UserClick(); }},
    {"btnclr.DblClick", [](TForm1& f) { f.btnclr.OnDblClick = Failing("btnclr.DblClick"); },
     [](TForm1& f) {
       f.btnclr.SetDown(true);
       f.btnclr.UserDblClick();
     }},
    {"btnsave.Click", [](TForm1& f) { f.btnsave.OnClick = Failing("btnsave.Click"); },
     [](TForm1& f) { f.btnsave.UserClick(); }},
    {"btnquit.Click", [](TForm1& f) { f.btnquit.OnClick = Failing("btnquit.Click"); },
     [](TForm1& f) { f.btnquit.UserClick(); }},
    {"cbWidth.Change", [](TForm1& f) { f.cbWidth.OnChange = Failing("cbWidth.Change"); },
     [](TForm1& f) { f.cbWidth.UserSelect(2); }},
    {"cbCOlor.Change", [](TForm1& f) { f.cbCOlor.OnChange = Failing("cbCOlor.Change"); },
     [](TForm1& f) { f.cbCOlor.UserSelect(2); }},
    {"cbWidth.DrawItem", [](TForm1& f) { f.cbWidth.OnDrawItem = Failing("cbWidth.DrawItem"); },
     [](TForm1& f) { f.cbWidth.DrawItem(0, Rect(0, 0, 20, 10), {}); }},
    {"cbCOlor.DrawItem", [](TForm1& f) { f.cbCOlor.OnDrawItem = Failing("cbCOlor.DrawItem"); },
     [](TForm1& f) { f.cbCOlor.DrawItem(0, Rect(0, 0, 20, 10), {}); }},
    {"KeyDown", [](TForm1& f) { f.OnKeyDown = Failing("KeyDown"); },
     [](TForm1& f) { EXPECT_FALSE(f.KeyDown(vkZ, ssCtrl)) << "a failed handler took no key"; }},
    {"CloseQuery", [](TForm1& f) { f.OnCloseQuery = Failing("CloseQuery"); }, [](TForm1& f) { f.UserClose(); }},
    {"Create", [](TForm1& f) { f.OnCreate = Failing("Create"); }, [](TForm1& f) { f.DoCreate(); }},
    {"Show", [](TForm1& f) { f.OnShow = Failing("Show"); }, [](TForm1& f) { f.DoShow(); }},
    {"HotKey", [](TForm1& f) { f.OnHotKey = Failing("HotKey"); }, [](TForm1& f) { f.DoHotKey(kHotKeyId); }},
    {"ScreenChange", [](TForm1& f) { f.OnScreenChange = Failing("ScreenChange"); },
     [](TForm1& f) { f.DoScreenChange(); }},
    {"RemoteAction", [](TForm1& f) { f.OnRemoteAction = Failing("RemoteAction"); },
     [](TForm1& f) { f.DoRemoteAction("next-mode"); }},
};

TEST(FormEntry, FailureInAnyEntryIsShownOnceAndTheFormGoesOn) {
  for (const Entry& entry : kEntries) {
    SCOPED_TRACE(entry.name);
    FakeDesktop desktop;
    auto form = StartForm(desktop, 64, 48);
    ASSERT_TRUE(desktop.errors.empty());
    entry.make_fail(*form);
    EXPECT_NO_THROW(entry.fire(*form));
    EXPECT_EQ(desktop.errors, Shown({entry.name}));
    EXPECT_FALSE(desktop.closed);
    // The next event is handled as ever: the hot key (or where it is the one failing, the
    // same request from another process) goes on to the next mode.
    const int mode = form->Nmode;
    if (std::string(entry.name) == "HotKey")
      form->DoRemoteAction("next-mode");
    else
      form->DoHotKey(kHotKeyId);
    EXPECT_NE(form->Nmode, mode);
    EXPECT_EQ(desktop.errors.size(), 1u);
  }
}

// Start-up through its two events, as the program runs them, on a screen that cannot be read:
// each reports its snapshot's failure once, after it has done everything else.
TEST(FormEntry, FailedSnapshotsAtStartUpAreReportedOnceEachAndTheWindowWorks) {
  FakeDesktop desktop;
  desktop.capture_fails = true;
  TForm1 form(desktop);
  std::vector<std::string> state_when_shown;
  desktop.on_error = [&] {
    state_when_shown.push_back(std::string(form.IsPenMode() ? "pen" : "other") +
                               (form.AlphaBlend() && form.AlphaBlendValue() == 0 ? " hidden" : " visible"));
  };
  form.DoCreate();
  form.DoShow();
  EXPECT_EQ(desktop.errors, Shown({"the screen cannot be read", "the screen cannot be read"}));
  EXPECT_EQ(state_when_shown, (std::vector<std::string>{"pen visible", "pen visible"}));
  desktop.capture_fails = false;
  form.Image1.MouseDown(mbLeft, 0, 10, 10);
  form.Image1.MouseUp(mbLeft, 0, 10, 10);
  EXPECT_EQ(form.bmPen->Pixel(10, 10), clBlue);
}

}  // namespace
