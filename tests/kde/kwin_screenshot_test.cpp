// KWin's screenshot service as the program uses it, against a fake KWin on a private session
// bus: the area asked for, the raw pixels read from the pipe while KWin keeps its end open,
// and every answer that cannot be the screen's picture refused.
#include "platform/qt/kwin_screenshot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QImage>
#include <QThread>
#include <QVariantMap>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "private_session_bus.h"

namespace {

using namespace std::chrono_literals;

// The colour that tells the place x, y on the screen.
QRgb ColorAt(int x, int y) { return qRgb(10 * x, 20 * y, 255 - x - y); }

// How the fake answers.
struct Answer {
  const char* name;
  int width_more = 0;          // the picture's width beyond what was asked
  int bytes_less = 0;          // bytes it leaves out of the pipe
  bool error = false;          // refuses, as KWin does without leave
  const char* type = "raw";
  QImage::Format format = QImage::Format_ARGB32;
  int stride_padding = 0;      // bytes past each row
};
void PrintTo(const Answer& a, std::ostream* os) { *os << a.name; }

// org.kde.KWin.ScreenShot2's CaptureArea as KWin 5.27 answers it: the results first, then the
// pixels written into the pipe from another thread, the pipe's end held open afterwards.
class FakeKWin : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.KWin.ScreenShot2")

 public:
  FakeKWin(QDBusConnection bus, Answer answer) : bus_(std::move(bus)), answer_(answer) {}
  ~FakeKWin() override {
    for (std::thread& writer : writers_) writer.join();
    for (const int fd : held_) close(fd);
  }

  QRect Asked() {
    std::lock_guard<std::mutex> lock(mutex_);
    return asked_;
  }
  QVariantMap Options() {
    std::lock_guard<std::mutex> lock(mutex_);
    return options_;
  }

 public slots:
  QVariantMap CaptureArea(int x, int y, uint width, uint height, const QVariantMap& options,
                          const QDBusUnixFileDescriptor& pipe, const QDBusMessage& message) {
    std::lock_guard<std::mutex> lock(mutex_);
    asked_ = QRect(x, y, int(width), int(height));
    options_ = options;
    if (answer_.error) {
      bus_.send(message.createErrorReply(QStringLiteral("org.kde.KWin.ScreenShot2.Error.NoAuthorized"),
                                         QStringLiteral("The process is not authorized to take a screenshot")));
      return {};
    }
    const int w = int(width) + answer_.width_more, h = int(height);
    QImage picture(w, h, answer_.format);
    for (int py = 0; py < h && !picture.isNull(); ++py)
      for (int px = 0; px < w; ++px) picture.setPixel(px, py, ColorAt(x + px, y + py));
    const int stride = int(picture.bytesPerLine()) + answer_.stride_padding;
    std::vector<char> bytes(size_t(stride) * size_t(h), 0x5A);
    for (int py = 0; py < h; ++py)
      std::copy_n(reinterpret_cast<const char*>(picture.constScanLine(py)), picture.bytesPerLine(),
                  bytes.begin() + std::ptrdiff_t(stride) * py);
    bytes.resize(bytes.size() - size_t(answer_.bytes_less));
    const int fd = dup(pipe.fileDescriptor());
    held_.push_back(fd);
    message.setDelayedReply(true);
    bus_.send(message.createReply(QVariantMap{{QStringLiteral("type"), QString::fromLatin1(answer_.type)},
                                              {QStringLiteral("width"), uint(w)},
                                              {QStringLiteral("height"), uint(h)},
                                              {QStringLiteral("stride"), uint(stride)},
                                              {QStringLiteral("format"), uint(answer_.format)}}));
    writers_.emplace_back([fd, bytes = std::move(bytes)] {
      for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return;
        done += size_t(n);
      }
    });
    return {};
  }

 private:
  QDBusConnection bus_;
  Answer answer_;
  std::mutex mutex_;
  QRect asked_;
  QVariantMap options_;
  std::vector<int> held_;  // write ends kept open, as KWin keeps them for a while
  std::vector<std::thread> writers_;
};

// A session bus of the test's own with the fake KWin on it, in a thread of its own (the
// capture blocks the test's thread while it waits).
class KWinScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(session.Address().isEmpty()) << "the session bus did not come up: " << session.Log();
    kwin_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(session.Address(), QStringLiteral("kwin")));
    ASSERT_TRUE(kwin_bus->isConnected());
  }
  void TearDown() override {
    if (kwin_bus) kwin_bus->unregisterObject(QStringLiteral("/org/kde/KWin/ScreenShot2"));
    kwin_thread.quit();
    kwin_thread.wait();
    kwin.reset();
    kwin_bus.reset();
    QDBusConnection::disconnectFromBus(QStringLiteral("kwin"));
  }

  void StartKWin(const Answer& answer) {
    kwin = std::make_unique<FakeKWin>(*kwin_bus, answer);
    kwin_thread.start();
    kwin->moveToThread(&kwin_thread);
    ASSERT_TRUE(kwin_bus->registerObject(QStringLiteral("/org/kde/KWin/ScreenShot2"), kwin.get(),
                                         QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(kwin_bus->registerService(QStringLiteral("org.kde.KWin")));
  }

  // What the capture throws; "" when it does not.
  std::string CaptureFailure(TBitmap& dest, QPoint origin, std::chrono::milliseconds deadline) {
    try {
      KWinScreenshot(session.Address(), deadline).Capture(dest, origin);
    } catch (const std::runtime_error& e) {
      return e.what();
    }
    return "";
  }

  PrivateSessionBus session;
  std::unique_ptr<QDBusConnection> kwin_bus;
  QThread kwin_thread;
  std::unique_ptr<FakeKWin> kwin;
};

class KWinScreenshotPixels : public KWinScreenshotTest, public ::testing::WithParamInterface<Answer> {};

// KWin holds its end of the pipe open after the last byte: a reader that waited for the pipe's
// end would run into the deadline and fail.
TEST_P(KWinScreenshotPixels, TheAreaAskedForArrivesPixelForPixelThoughThePipeStaysOpen) {
  ASSERT_NO_FATAL_FAILURE(StartKWin(GetParam()));
  TBitmap dest(300, 200);
  ASSERT_EQ(CaptureFailure(dest, QPoint(5, 3), 3s), "");
  EXPECT_EQ(kwin->Asked(), QRect(5, 3, 300, 200));
  EXPECT_EQ(kwin->Options().value(QStringLiteral("include-cursor")), QVariant(false));
  int wrong = 0;
  for (int y = 0; y < dest.Height(); ++y)
    for (int x = 0; x < dest.Width(); ++x) {
      const QRgb c = ColorAt(x + 5, y + 3);
      if (dest.ScanLine(y)[x] != ToPixel(static_cast<TColor>(qRed(c) | qGreen(c) << 8 | qBlue(c) << 16)) && wrong++ < 3)
        ADD_FAILURE() << "pixel " << x << "," << y;
    }
  EXPECT_EQ(wrong, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, KWinScreenshotPixels,
    ::testing::Values(Answer{"argb32"}, Answer{"premultiplied", 0, 0, false, "raw", QImage::Format_ARGB32_Premultiplied},
                      Answer{"padded_rows", 0, 0, false, "raw", QImage::Format_RGB32, 64}),
    [](const auto& info) { return std::string(info.param.name); });

class KWinScreenshotRefused : public KWinScreenshotTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(KWinScreenshotRefused, AnAnswerThatIsNotTheScreensPictureFails) {
  ASSERT_NO_FATAL_FAILURE(StartKWin(GetParam()));
  TBitmap dest(64, 32);
  const std::string failure = CaptureFailure(dest, QPoint(0, 0), 1500ms);
  EXPECT_NE(failure, "");
  EXPECT_NE(failure.find("KWin"), std::string::npos) << failure;
}

INSTANTIATE_TEST_SUITE_P(Answers, KWinScreenshotRefused,
                         ::testing::Values(Answer{"refused", 0, 0, true}, Answer{"another_size", 16},
                                           Answer{"short_pipe", 0, 100}, Answer{"not_raw", 0, 0, false, "file"},
                                           Answer{"no_format", 0, 0, false, "raw", QImage::Format_Invalid}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KWinScreenshotAbsent, WithNoKWinOnTheBusTheCaptureFails) {
  PrivateSessionBus session;
  ASSERT_FALSE(session.Address().isEmpty()) << session.Log();
  TBitmap dest(8, 8);
  EXPECT_THROW(KWinScreenshot(session.Address(), 2s).Capture(dest, QPoint(0, 0)), std::runtime_error);
}

}  // namespace

#include "kwin_screenshot_test.moc"
