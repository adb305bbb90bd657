// The desktop portal's picture against a fake portal on a private session bus.
#include "platform/qt/portal_screenshot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <utime.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QImage>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QVariantMap>
#include <fstream>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "private_session_bus.h"
#include "support/process.h"

namespace {

using namespace std::chrono_literals;

// The portal's Screenshot interface as the test sets it up: each request is answered (or not)
// on the request path the portal documents, from the caller's unique name and its token.
class FakePortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Screenshot")

 public:
  explicit FakePortal(QDBusConnection bus) : bus_(std::move(bus)) {}

  // What the next requests get; answer false: none at all.
  void Answer(bool answer, uint response, const QString& uri) {
    std::lock_guard<std::mutex> lock(mutex_);
    answer_ = answer;
    response_ = response;
    uri_ = uri;
  }
  // The method's reply after `reply_ms`, the Response `answer_ms` after that.
  void Delays(int reply_ms, int answer_ms) {
    std::lock_guard<std::mutex> lock(mutex_);
    reply_ms_ = reply_ms;
    answer_ms_ = answer_ms;
  }
  QVariantMap LastOptions() {
    std::lock_guard<std::mutex> lock(mutex_);
    return options_;
  }

 public slots:
  QDBusObjectPath Screenshot(const QString&, const QVariantMap& options, const QDBusMessage& message) {
    QString sender = message.service().mid(1);
    sender.replace(u'.', u'_');
    const QString path = QStringLiteral("/org/freedesktop/portal/desktop/request/") + sender + u'/' +
                         options.value(QStringLiteral("handle_token")).toString();
    std::lock_guard<std::mutex> lock(mutex_);
    options_ = options;
    if (reply_ms_ > 0) {
      message.setDelayedReply(true);
      const QDBusMessage reply = message.createReply(QVariant::fromValue(QDBusObjectPath(path)));
      QTimer::singleShot(reply_ms_, this, [this, reply] { bus_.send(reply); });
    }
    if (answer_) {
      const uint response = response_;
      const QString uri = uri_;
      // After the method's own reply, as the portal does.
      QTimer::singleShot(reply_ms_ + answer_ms_, this, [this, path, response, uri] {
        QDBusMessage signal = QDBusMessage::createSignal(path, QStringLiteral("org.freedesktop.portal.Request"),
                                                         QStringLiteral("Response"));
        signal << response << QVariantMap{{QStringLiteral("uri"), uri}};
        bus_.send(signal);
      });
    }
    return QDBusObjectPath(path);
  }

 private:
  QDBusConnection bus_;
  std::mutex mutex_;
  bool answer_ = true;
  int reply_ms_ = 0, answer_ms_ = 0;
  uint response_ = 0;
  QString uri_;
  QVariantMap options_;
};

// A session bus of the test's own, with the fake portal on it in a thread of its own (the
// client blocks the test's thread while it waits).
class PortalScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(session.Address().isEmpty()) << "the session bus did not come up: " << session.Log();
    bus_address = session.Address();
    portal_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(bus_address, QStringLiteral("portal")));
    ASSERT_TRUE(portal_bus->isConnected());
  }
  void TearDown() override {
    if (portal_bus) portal_bus->unregisterObject(QStringLiteral("/org/freedesktop/portal/desktop"));
    portal_thread.quit();
    portal_thread.wait();
    portal.reset();
    portal_bus.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("portal"));
  }

  // Puts the portal on the bus, answering with `response` and `uri`.
  void StartPortal(bool answer, uint response, const QString& uri) {
    portal = std::make_unique<FakePortal>(*portal_bus);
    portal->Answer(answer, response, uri);
    portal_thread.start();
    portal->moveToThread(&portal_thread);
    ASSERT_TRUE(portal_bus->registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), portal.get(),
                                           QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(portal_bus->registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
  }

  // The colour that tells the place x, y on the screen.
  static TColor ColorAt(int x, int y) {
    return static_cast<TColor>(10 * x) | static_cast<TColor>(20 * y) << 8 | static_cast<TColor>(255 - x - y) << 16;
  }
  // Every pixel of dest tells the place it has on the screen, dest's corner at left, top.
  static void ExpectPlacesFrom(TBitmap& dest, int left, int top) {
    for (int y = 0; y < dest.Height(); ++y)
      for (int x = 0; x < dest.Width(); ++x)
        EXPECT_EQ(*(dest.ScanLine(y) + x), ToPixel(ColorAt(x + left, y + top))) << x << "," << y;
  }
  // A picture of a screen w x h whose every pixel tells its place, drawn at `scale` (each
  // pixel of the screen a square of scale x scale), written as a PNG; its file URI.
  QString WritePicture(int w, int h, int scale = 1) {
    QImage image(w * scale, h * scale, QImage::Format_RGB32);
    for (int y = 0; y < h * scale; ++y)
      for (int x = 0; x < w * scale; ++x) {
        const TColor c = ColorAt(x / scale, y / scale);
        image.setPixel(x, y, qRgb(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF));
      }
    const QString path = QString::fromStdString(dir.File("shot.png"));
    EXPECT_TRUE(image.save(path, "PNG"));
    return QStringLiteral("file://") + path;
  }

  // What the capture throws; "" when it does not.
  template <class Capture>
  static std::string CaptureFailure(Capture&& capture) {
    try {
      capture();
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  }
  std::string CaptureFailure(TBitmap& dest, std::chrono::milliseconds deadline = 5s) {
    return CaptureFailure([&] { PortalScreenshot(bus_address, deadline).Capture(dest, QPoint(0, 0)); });
  }

  PrivateSessionBus session;
  TempDir dir;
  QString bus_address;
  std::unique_ptr<QDBusConnection> portal_bus;
  QThread portal_thread;
  std::unique_ptr<FakePortal> portal;
};

TEST_F(PortalScreenshotTest, ThePicturesPartAtTheScreensCornerArrivesPixelForPixel) {
  const QString uri = WritePicture(7, 5);
  ASSERT_NO_FATAL_FAILURE(StartPortal(true, 0, uri));
  TBitmap dest(4, 3);
  PortalScreenshot(bus_address, 5s).Capture(dest, QPoint(2, 1));
  ExpectPlacesFrom(dest, 2, 1);
  // Asked without a dialog, and the portal's file is left where it was.
  const QVariantMap options = portal->LastOptions();
  EXPECT_EQ(options.value(QStringLiteral("interactive")), QVariant(false));
  EXPECT_FALSE(options.value(QStringLiteral("handle_token")).toString().isEmpty());
  EXPECT_TRUE(QFile::exists(QUrl(uri).toLocalFile()));
}

struct ScaleCase {
  const char* name;
  int scale;                        // the portal's scale
  int screen_width, screen_height;  // the whole desktop in the program's pixels
};
void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.name; }

class PortalScreenshotScale : public PortalScreenshotTest, public ::testing::WithParamInterface<ScaleCase> {};

// The desktop is 7 x 5 in the program's pixels and the primary screen 4 x 3 at 2, 1 on it; the
// portal draws the desktop at its scale (a HiDPI output: 2).
TEST_P(PortalScreenshotScale, ThePrimaryScreenArrivesInTheProgramsPixels) {
  const ScaleCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(StartPortal(true, 0, WritePicture(7, 5, c.scale)));
  TBitmap dest(4, 3);
  PortalScreenshot(bus_address, 5s).Capture(dest, QPoint(2, 1), QSize(c.screen_width, c.screen_height));
  ExpectPlacesFrom(dest, 2, 1);
}

const auto kScaleCaseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(Scales, PortalScreenshotScale,
                         ::testing::Values(ScaleCase{"one", 1, 7, 5}, ScaleCase{"two", 2, 7, 5},
                                           ScaleCase{"three", 3, 7, 5}),
                         kScaleCaseName);

// A picture larger than the desktop, but not by one factor both ways, is no picture of it at
// another scale: it is taken pixel for pixel.
TEST_F(PortalScreenshotTest, APictureLargerByNoOneFactorIsTakenPixelForPixel) {
  ASSERT_NO_FATAL_FAILURE(StartPortal(true, 0, WritePicture(14, 5)));
  TBitmap dest(4, 3);
  PortalScreenshot(bus_address, 5s).Capture(dest, QPoint(2, 1), QSize(7, 5));
  ExpectPlacesFrom(dest, 2, 1);
}

// The first snapshot is taken before the toolkit's event loop first runs; this test's never does.
TEST_F(PortalScreenshotTest, TheSessionBusAnswerArrivesBeforeTheEventLoopRuns) {
  ASSERT_NO_FATAL_FAILURE(StartPortal(true, 0, WritePicture(2, 2)));
  const QByteArray before = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  qputenv("DBUS_SESSION_BUS_ADDRESS", bus_address.toUtf8());
  TBitmap dest(2, 2);
  const std::string failure = CaptureFailure([&] { PortalScreenshot(5s).Capture(dest, QPoint(0, 0)); });
  qputenv("DBUS_SESSION_BUS_ADDRESS", before);
  EXPECT_EQ(failure, "");
}

TEST_F(PortalScreenshotTest, EachRequestHasATokenOfItsOwn) {
  ASSERT_NO_FATAL_FAILURE(StartPortal(true, 0, WritePicture(2, 2)));
  TBitmap dest(2, 2);
  PortalScreenshot capture(bus_address, 5s);
  capture.Capture(dest, QPoint(0, 0));
  const QString first = portal->LastOptions().value(QStringLiteral("handle_token")).toString();
  capture.Capture(dest, QPoint(0, 0));
  EXPECT_NE(portal->LastOptions().value(QStringLiteral("handle_token")).toString(), first);
}

struct FailureCase {
  const char* name;
  bool answer;
  uint response;
  const char* uri;  // "": the picture the test wrote; "%old": the same, an hour old
  int picture_width, picture_height;
  const char* message_contains;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class PortalScreenshotFailure : public PortalScreenshotTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(PortalScreenshotFailure, EndsInAnErrorThatSaysWhyAndLeavesThePictureAlone) {
  const FailureCase& c = GetParam();
  QString uri = WritePicture(c.picture_width, c.picture_height);
  if (std::string(c.uri) == "%old") {
    const std::string file = QUrl(uri).toLocalFile().toStdString();
    const utimbuf an_hour_ago{time(nullptr) - 3600, time(nullptr) - 3600};
    ASSERT_EQ(utime(file.c_str(), &an_hour_ago), 0);
  } else if (*c.uri) {
    uri = QString::fromUtf8(c.uri);
  }
  ASSERT_NO_FATAL_FAILURE(StartPortal(c.answer, c.response, uri));
  TBitmap dest(4, 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) dest.SetPixel(x, y, clRed);
  const std::string failure = CaptureFailure(dest, 500ms);
  EXPECT_NE(failure.find(c.message_contains), std::string::npos) << failure;
  EXPECT_EQ(*(dest.ScanLine(2) + 3), ToPixel(clRed));
}

const auto kCaseName = [](const auto& info) { return std::string(info.param.name); };
INSTANTIATE_TEST_SUITE_P(
    Answers, PortalScreenshotFailure,
    ::testing::Values(FailureCase{"refused", true, 1, "", 4, 3, "refused"},
                      FailureCase{"ended_otherwise", true, 2, "", 4, 3, "not taken"},
                      FailureCase{"no_answer_in_time", false, 0, "", 4, 3, "no answer within"},
                      FailureCase{"not_a_file", true, 0, "https://example.org/shot.png", 4, 3, "not a local file"},
                      FailureCase{"a_file_of_another_host", true, 0, "file://elsewhere/tmp/shot.png", 4, 3,
                                  "not a local file"},
                      FailureCase{"no_file_there", true, 0, "file:///nonexistent/lumiscribe/shot.png", 4, 3,
                                  "is not there"},
                      FailureCase{"an_earlier_picture", true, 0, "%old", 4, 3, "older than the request"},
                      FailureCase{"smaller_than_the_screen", true, 0, "", 3, 3, "does not hold the screen"}),
    kCaseName);

// One deadline for the call and the answer together: a slow reply leaves the answer less time.
TEST_F(PortalScreenshotTest, ASlowReplyAndALateAnswerTogetherMissTheDeadline) {
  ASSERT_NO_FATAL_FAILURE(StartPortal(true, 0, WritePicture(2, 2)));
  portal->Delays(1000, 700);  // each within 1.5 s, both together not
  TBitmap dest(2, 2);
  EXPECT_NE(CaptureFailure(dest, 1500ms).find("no answer within"), std::string::npos);
}

TEST_F(PortalScreenshotTest, NoPortalOnTheBusEndsInAnError) {
  TBitmap dest(2, 2);
  EXPECT_NE(CaptureFailure(dest), "");
}

TEST_F(PortalScreenshotTest, AFileThatIsNoPictureEndsInAnError) {
  const std::string file = dir.File("shot.png");
  std::ofstream(file) << "not a picture";
  ASSERT_NO_FATAL_FAILURE(StartPortal(true, 0, QString::fromStdString("file://" + file)));
  TBitmap dest(2, 2);
  EXPECT_NE(CaptureFailure(dest).find("cannot be read"), std::string::npos);
}

}  // namespace

#include "portal_screenshot_test.moc"
