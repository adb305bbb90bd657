// Saving with the real keys: Ctrl+S writes the screen's picture as a PNG in the pictures
// folder, Ctrl+Shift+S the ink alone with the rest transparent, and a desktop notification
// names each file.
#include <X11/keysym.h>

#include <QDir>
#include <QImage>
#include <filesystem>

#include "harness/e2e_test.h"
#include "harness/fixture_pattern.h"

namespace e2e {
namespace {

// The order of setup matters: the bus and its monitor run before the program, so no notification
// is missed, and the pictures folder exists before the program is told of it.
class Save : public E2ETest {
 protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(StartSessionBus());
    // No notification service: what is asked of one shows on the bus's monitor.
    const std::vector<std::string> monitor{"dbus-monitor", "--address", Program::SessionBusAddress(dir),
                                           "interface='org.freedesktop.Notifications'"};
    notices_ = std::make_unique<ChildProcess>(monitor, std::vector<std::pair<std::string, std::string>>{},
                                              dir.File("notices.log"));
    // A connection that turns into a monitor gives up its bus name, and the NameLost signal for it
    // lands in the log: from then on the monitor sees the traffic.
    ASSERT_TRUE(WaitUntil([&] { return notices_->Log().find("NameLost") != std::string::npos; }, 5000ms))
        << "no monitor on the bus: " << notices_->Log();
    ASSERT_NO_FATAL_FAILURE(Start(ServerOptions{}, false));
    std::filesystem::create_directories(folder_);
    ASSERT_NO_FATAL_FAILURE(StartProgram({{"XDG_PICTURES_DIR", folder_}}));
  }
  void TearDown() override {
    E2ETest::TearDown();
    notices_.reset();
  }
  // A notification naming the file went out.
  bool Notified(const QString& name) {
    const std::string file = folder_ + "/" + name.toStdString();
    return WaitUntil(
        [&] {
          // The log only grows, so each poll reads it whole; the full path ties the match to this
          // one file.
          const std::string log = notices_->Log();
          return log.find("member=Notify") != std::string::npos && log.find(file) != std::string::npos;
        },
        5000ms);
  }
  // The folder's files, hidden ones too, once there are n of them.
  QStringList WaitForFiles(int n) {
    // Declared outside the poll so that the last listing is returned even on a timeout; callers
    // must check the count, which may also exceed n.
    QStringList files;
    WaitUntil(
        [&] {
          files = QDir(QString::fromStdString(folder_)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
          // A name containing ".part" keeps the wait going, so a listing that ends it holds no
          // such file.
          return files.size() >= n && !files.filter(".part").size();
        },
        5000ms);
    return files;
  }
  QImage Read(const QString& name) const { return QImage(QString::fromStdString(folder_) + "/" + name); }

  std::string folder_ = dir.File("pictures");
  std::unique_ptr<ChildProcess> notices_;
};

Image ToImage(const QImage& png) {
  Image out(png.width(), png.height());
  for (int y = 0; y < png.height(); ++y)
    for (int x = 0; x < png.width(); ++x) {
      const QRgb p = png.pixel(x, y);
      // TColor holds red in the lowest byte, QRgb blue: red 200, green 100, blue 50 become
      // 0x3264C8. Alpha is dropped.
      out.Set(x, y, static_cast<TColor>(qRed(p) | qGreen(p) << 8 | qBlue(p) << 16));
    }
  return out;
}

TEST_F(Save, CtrlSWritesTheScreensPictureAndCtrlShiftSTheInk) {
  CoreModel model(FixtureImage(1, W(), H()));
  Stroke(Line({100, 150}, {500, 260}, 10), 1, &model);
  ASSERT_NO_FATAL_FAILURE(PickSwatch(12, &model));  // half-tone red
  Stroke(Line({200, 400}, {600, 380}, 12), 1, &model);
  ASSERT_TRUE(ScreenBecomes(model.Picture())) << "the strokes";

  CtrlKey(XK_s);
  QStringList files = WaitForFiles(1);
  ASSERT_EQ(files.size(), 1) << files.join(" ").toStdString();
  EXPECT_TRUE(files[0].startsWith("Lumiscribe-") && files[0].endsWith(".png")) << files[0].toStdString();
  const QImage picture = Read(files[0]);
  ASSERT_EQ(picture.size(), QSize(W(), H()));
  EXPECT_FALSE(picture.hasAlphaChannel());
  const Image saved = ToImage(picture);
  EXPECT_EQ(Compare(saved, model.Picture()).count, 0) << "the picture as the core composes it";
  // Only the capture has the toolbar over the picture, so its area is left out here but not in the
  // comparison with the model.
  EXPECT_EQ(Compare(saved, x->Capture(), {Toolbar()}).count, 0) << "the picture on the screen";
  EXPECT_TRUE(Notified(files[0])) << notices_->Log();

  const QString first = files[0];
  CtrlKey(XK_s, true);
  files = WaitForFiles(2);
  ASSERT_EQ(files.size(), 2) << files.join(" ").toStdString();
  // The listing is sorted by name, not by age: taking the first file out leaves the new one at
  // index 0.
  files.removeAll(first);
  const QImage ink = Read(files[0]);
  ASSERT_EQ(ink.size(), QSize(W(), H()));
  ASSERT_TRUE(ink.hasAlphaChannel()) << "the ink with the rest transparent";
  const Image layer = model.Ink();
  long wrong = 0;
  for (int y = 0; y < layer.height; ++y)
    for (int x = 0; x < layer.width; ++x) {
      const QRgb p = ink.pixel(x, y);
      const bool clear = layer.At(x, y) == KeyColor;
      // Where the layer holds KeyColor there is no ink, and only a zero alpha counts, whatever the
      // colour. An inked pixel must be fully opaque and match the layer's colour, so a
      // half-transparent one is wrong in both cases.
      wrong += clear ? qAlpha(p) != 0
                     : qAlpha(p) != 255 || static_cast<TColor>(qRed(p) | qGreen(p) << 8 | qBlue(p) << 16) != layer.At(x, y);
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(Notified(files[0])) << notices_->Log();
}

}  // namespace
}  // namespace e2e
