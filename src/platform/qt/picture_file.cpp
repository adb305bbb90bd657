#include "platform/qt/picture_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QImage>
#include <QImageWriter>
#include <QStringList>
#include <QVariantMap>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/desktop.h"
#include "raster/color.h"

namespace {

QByteArray EncodePng(const TBitmap& b, bool key_transparent) {
  const QImage pixels(reinterpret_cast<const uchar*>(b.Bits()), b.Width(), b.Height(),
                      static_cast<qsizetype>(b.Width()) * 4, QImage::Format_RGBX8888);
  QImage image = pixels.convertToFormat(key_transparent ? QImage::Format_RGBA8888 : QImage::Format_RGB32);
  if (key_transparent)
    for (int y = 0; y < image.height(); ++y) {
      auto* row = reinterpret_cast<TPixel*>(image.scanLine(y));
      for (int x = 0; x < image.width(); ++x)
        if (ToColor(row[x]) == KeyColor) row[x] = 0;
    }
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "png");
  if (!writer.write(image)) throw SaveError(writer.errorString().toStdString());
  return bytes;
}

[[noreturn]] void Fail(int error) { throw SaveError(std::strerror(error)); }

// The temporary file: written whole and flushed to the disk, or gone again. Where the file
// system can, it has no name at all until it takes the final one, so that nothing is left
// of it when the process ends halfway; elsewhere it is a hidden file beside the final one.
class TemporaryFile {
 public:
  explicit TemporaryFile(const std::string& folder) {
    // The mode a new file of the user's gets: the process's umask applies.
    fd_ = open(folder.empty() ? "/" : folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) return;
    if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) Fail(errno);
    path_ = folder + "/.Lumiscribe-XXXXXX.part";
    fd_ = mkostemps(path_.data(), 5, O_CLOEXEC);
    if (fd_ < 0) Fail(errno);
    // Not mkstemp's owner-only mode.
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd_, 0666 & ~mask);
  }
  ~TemporaryFile() {
    if (fd_ >= 0) close(fd_);
    if (!path_.empty()) unlink(path_.c_str());
  }
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  void Write(const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
      const ssize_t n = write(fd_, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) Fail(errno);
      done += n;
    }
    if (fsync(fd_) != 0) Fail(errno);
  }
  // Gives the file the name unless a file has it: false then.
  bool Name(const std::string& path) {
    if (path_.empty()) {
      // A file without a name is linked through its descriptor.
      const std::string self = "/proc/self/fd/" + std::to_string(fd_);
      if (linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
      if (errno == EEXIST) return false;
      Fail(errno);
    }
    const int fd = fd_;
    fd_ = -1;
    if (close(fd) != 0) Fail(errno);
    if (link(path_.c_str(), path.c_str()) == 0) return true;
    if (errno == EEXIST) return false;
    // A file system without hard links: a rename that replaces nothing.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) Fail(errno);
    if (renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    Fail(errno);
  }

 private:
  std::string path_;  // empty: the file has no name
  int fd_ = -1;
};

}  // namespace

bool WritePngFile(const TBitmap& b, bool key_transparent, const std::string& path) {
  const QByteArray png = EncodePng(b, key_transparent);
  const std::size_t slash = path.rfind('/');
  TemporaryFile file(slash == std::string::npos ? "." : slash == 0 ? "" : path.substr(0, slash));
  file.Write(png);
  return file.Name(path);
}

void NotifyDesktop(const std::string& summary, const std::string& body) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("/org/freedesktop/Notifications"),
      QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
  call << QStringLiteral("Lumiscribe") << 0u << QStringLiteral("lumiscribe") << QString::fromStdString(summary)
       << QString::fromStdString(body) << QStringList() << QVariantMap() << -1;
  bus.send(call);  // no answer awaited: a session without the service shows nothing
}
