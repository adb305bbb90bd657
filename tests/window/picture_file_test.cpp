// The PNG file a save writes: the picture's pixels, a name never taken from another file,
// and nothing left behind when it cannot be written.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "platform/desktop.h"
#include "platform/qt/picture_file.h"

namespace {

// Key colour on every third diagonal, other colours elsewhere.
const TBitmap& Picture() {
  static TBitmap b(7, 5);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) b.SetPixel(x, y, (x + y) % 3 == 0 ? KeyColor : 0x102030u * (x + 1) + y);
  return b;
}

class PictureFile : public testing::Test {
 protected:
  QTemporaryDir dir;
  std::string Path(const char* name) const { return dir.filePath(name).toStdString(); }
  // Every file in the folder, hidden ones too.
  QStringList Files() const {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
};

TEST_F(PictureFile, HoldsThePicturesPixelsOpaqueOrWithTheKeyColourTransparent) {
  const TBitmap& b = Picture();
  for (bool key : {false, true}) {
    const std::string path = Path(key ? "ink.png" : "picture.png");
    ASSERT_TRUE(WritePngFile(b, key, path));
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask) << "the mode of a new file of the user's";
    const QImage image(QString::fromStdString(path));
    ASSERT_EQ(image.size(), QSize(7, 5));
    EXPECT_EQ(image.hasAlphaChannel(), key);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 7; ++x) {
        const QRgb p = image.pixel(x, y);
        const TColor c = static_cast<TColor>(qRed(p) | qGreen(p) << 8 | qBlue(p) << 16);
        if (key && b.Pixel(x, y) == KeyColor) {
          EXPECT_EQ(qAlpha(p), 0) << x << "," << y;
        } else {
          EXPECT_EQ(qAlpha(p), 255) << x << "," << y;
          EXPECT_EQ(c, b.Pixel(x, y)) << x << "," << y;
        }
      }
  }
  EXPECT_EQ(Files(), (QStringList{"ink.png", "picture.png"})) << "no temporary file left";
}

TEST_F(PictureFile, ATakenNameIsLeftAsItWas) {
  const std::string path = Path("taken.png");
  {
    QFile other(QString::fromStdString(path));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("someone else's");
  }
  EXPECT_FALSE(WritePngFile(Picture(), false, path));
  QFile other(QString::fromStdString(path));
  ASSERT_TRUE(other.open(QIODevice::ReadOnly));
  EXPECT_EQ(other.readAll(), QByteArray("someone else's"));
  EXPECT_EQ(Files(), QStringList{"taken.png"}) << "no temporary file left";
}

TEST_F(PictureFile, AFolderThatCannotTakeTheFileGivesTheSystemsReason) {
  try {
    WritePngFile(Picture(), false, Path("missing/picture.png"));
    FAIL() << "no failure";
  } catch (const SaveError& e) {
    EXPECT_STREQ(e.what(), "No such file or directory");
  }
  EXPECT_TRUE(Files().isEmpty());
}

// A save cut short by the end of the process (killed, out of disk quota) leaves no file:
// the file has a name only once it is whole. The child's file size limit ends it in the
// middle of its writes.
TEST_F(PictureFile, AProcessEndedWhileWritingLeavesNoFile) {
  static TBitmap noise(256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 256; ++x) noise.SetPixel(x, y, (static_cast<TColor>(x * 7919u + y * 104729u) * 2654435761u) & 0xFFFFFF);
  const std::string path = Path("picture.png");
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const rlimit limit{4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    try {
      WritePngFile(noise, false, path);
    } catch (...) {
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ) << "the child was not ended while writing";
  EXPECT_TRUE(Files().isEmpty()) << Files().join(QStringLiteral(", ")).toStdString();
}

}  // namespace
