#include "platform/qt/kwin_screenshot.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>
#include <QDeadlineTimer>
#include <QImage>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/qt/picture_into_bitmap.h"
#include "platform/qt/portal_names.h"

namespace {

const QString kKWinService = QStringLiteral("org.kde.KWin");
const QString kScreenShotPath = QStringLiteral("/org/kde/KWin/ScreenShot2");
const QString kScreenShotInterface = QStringLiteral("org.kde.KWin.ScreenShot2");

[[noreturn]] void Fail(const QString& what) {
  throw std::runtime_error("Screen capture through KWin: " + what.toStdString());
}

// Takes the picture's bytes from the pipe in a thread of its own: KWin writes them while its
// answer is under way, and a pipe holds far less than a picture. KWin keeps its end open for
// a while after the last byte, so the reader stops once it has all the answer announces.
class PipeReader {
 public:
  PipeReader(int fd, QDeadlineTimer end) : fd_(fd), thread_([this, end] { Read(end); }) {}
  ~PipeReader() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    close(fd_);
  }

  // The bytes once `size` of them came (or the pipe ended, or the time ran out): fewer than
  // `size` when the picture did not come whole.
  std::vector<char> Take(size_t size) {
    want_ = size;
    thread_.join();
    return std::move(bytes_);
  }

 private:
  void Read(QDeadlineTimer end) {
    char chunk[65536];
    while (!stop_) {
      const size_t want = want_;
      if (want != 0 && bytes_.size() >= want) break;
      const qint64 left = end.remainingTime();
      if (left == 0) break;
      // Short waits: the wanted size may come meanwhile.
      pollfd readable{fd_, POLLIN, 0};
      const int ready = poll(&readable, 1, static_cast<int>(std::min<qint64>(left < 0 ? 50 : left, 50)));
      if (ready < 0 && errno != EINTR) break;
      if (ready <= 0) continue;
      const ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
      if (n <= 0) break;
      bytes_.insert(bytes_.end(), chunk, chunk + n);
    }
  }

  int fd_;
  std::vector<char> bytes_;
  std::atomic<size_t> want_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace

KWinScreenshot::KWinScreenshot(std::chrono::milliseconds deadline)
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, NextPortalConnectionName())), deadline_(deadline) {}

KWinScreenshot::KWinScreenshot(const QString& bus_address, std::chrono::milliseconds deadline)
    : bus_(QDBusConnection::connectToBus(bus_address, NextPortalConnectionName())), deadline_(deadline) {}

KWinScreenshot::~KWinScreenshot() { QDBusConnection::disconnectFromBus(bus_.name()); }

bool KWinScreenshot::Offered() {
  const QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
  return bus && bus->isServiceRegistered(kKWinService);
}

void KWinScreenshot::Capture(TBitmap& dest, QPoint origin) const {
  const int width = dest.Width(), height = dest.Height();
  if (width <= 0 || height <= 0) return;
  if (!bus_.isConnected()) Fail(QStringLiteral("there is no session bus"));
  const QDeadlineTimer end(deadline_);
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) Fail(QStringLiteral("no pipe for the picture"));
  PipeReader reader(ends[0], end);
  QDBusMessage call = QDBusMessage::createMethodCall(kKWinService, kScreenShotPath, kScreenShotInterface,
                                                     QStringLiteral("CaptureArea"));
  // The message holds a copy of the write end; ours goes at once, so that the pipe ends with KWin's.
  call << origin.x() << origin.y() << uint(width) << uint(height)
       << QVariantMap{{QStringLiteral("include-cursor"), false}, {QStringLiteral("native-resolution"), false}}
       << QVariant::fromValue(QDBusUnixFileDescriptor(ends[1]));
  close(ends[1]);
  const QDBusMessage reply = bus_.call(call, QDBus::Block, static_cast<int>(std::max<qint64>(end.remainingTime(), 1)));
  if (reply.type() == QDBusMessage::ErrorMessage)
    Fail(reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage());
  const QVariantMap results = qdbus_cast<QVariantMap>(reply.arguments().value(0));
  const QString type = results.value(QStringLiteral("type")).toString();
  const int got_width = results.value(QStringLiteral("width")).toInt();
  const int got_height = results.value(QStringLiteral("height")).toInt();
  const int stride = results.value(QStringLiteral("stride")).toInt();
  const auto format = static_cast<QImage::Format>(results.value(QStringLiteral("format")).toUInt());
  if (type != QLatin1String("raw"))
    Fail(QStringLiteral("its picture is of type \"%1\", not raw pixels").arg(type));
  if (got_width != width || got_height != height)
    Fail(QStringLiteral("its picture is %1 x %2, not the screen's %3 x %4")
             .arg(got_width)
             .arg(got_height)
             .arg(width)
             .arg(height));
  if (format <= QImage::Format_Invalid || format >= QImage::NImageFormats || stride < width * 4)
    Fail(QStringLiteral("its picture has format %1 and %2 bytes a row").arg(int(format)).arg(stride));
  const size_t size = size_t(stride) * size_t(height);
  const std::vector<char> bytes = reader.Take(size);
  if (bytes.size() < size)
    Fail(QStringLiteral("%1 of its picture's %2 bytes came").arg(bytes.size()).arg(size));
  FillFromPicture(QImage(reinterpret_cast<const uchar*>(bytes.data()), width, height, stride, format), dest);
}
