#include "platform/qt/portal_screenshot.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QImage>
#include <QRect>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <stdexcept>

#include "platform/qt/picture_into_bitmap.h"
#include "platform/qt/portal_names.h"
#include "raster/frame_reduction.h"

namespace {

const QString kScreenshotInterface = QStringLiteral("org.freedesktop.portal.Screenshot");
// A file written before the request is an earlier picture. File times may be this coarse.
constexpr qint64 kFileTimeSlackMs = 2000;

[[noreturn]] void Fail(const QString& what) {
  throw std::runtime_error("Screen capture through the desktop portal: " + what.toStdString());
}

// What came back: the picture's URI, or why there is none.
struct PortalAnswer {
  QString uri;
  QString failure;
};

// Takes the portal's Response signal; lives in the thread that waits for it.
class ResponseCatcher : public QObject {
  Q_OBJECT
 public:
  explicit ResponseCatcher(QEventLoop& loop) : loop_(loop) {}
  PortalAnswer answer{{}, QStringLiteral("no answer came")};
  bool answered = false;

 public slots:
  void onResponse(const QDBusMessage& message) {
    answered = true;
    loop_.quit();
    const QList<QVariant> args = message.arguments();
    if (args.size() < 2 || !args[0].canConvert<uint>()) {
      answer = {{}, QStringLiteral("its answer is malformed")};
      return;
    }
    const uint response = args[0].toUInt();
    if (response == 1) {
      answer = {{}, QStringLiteral("the picture was refused")};
      return;
    }
    if (response != 0) {
      answer = {{}, QStringLiteral("the picture was not taken (response %1)").arg(response)};
      return;
    }
    const QVariantMap results = qdbus_cast<QVariantMap>(args[1]);
    const QString uri = results.value(QStringLiteral("uri")).toString();
    if (uri.isEmpty()) {
      answer = {{}, QStringLiteral("its answer names no picture")};
      return;
    }
    answer = {uri, {}};
  }

 private:
  QEventLoop& loop_;
};

// Asks for the picture and waits for the answer, in a thread of its own: the signal needs an
// event loop, and the toolkit's own must not run the program's handlers meanwhile.
PortalAnswer Ask(QDBusConnection bus, std::chrono::milliseconds deadline) {
  PortalAnswer answer;
  std::unique_ptr<QThread> thread(QThread::create([&] {
    if (!bus.isConnected()) {
      answer = {{}, QStringLiteral("there is no session bus")};
      return;
    }
    const QDeadlineTimer end(deadline);
    const QString token = NextPortalToken();
    QString path = PortalObjectPath(QStringLiteral("request"), bus.baseService(), token);
    QEventLoop loop;
    ResponseCatcher catcher(loop);
    auto listen = [&](bool on) {
      const QString name = QStringLiteral("Response");
      const char* slot = SLOT(onResponse(QDBusMessage));
      return on ? bus.connect(kPortalService, path, kPortalRequestInterface, name, &catcher, slot)
                : bus.disconnect(kPortalService, path, kPortalRequestInterface, name, &catcher, slot);
    };
    // Listening before asking: the answer may come before the call returns.
    if (!listen(true)) {
      answer = {{}, QStringLiteral("cannot listen for its answer: ") + bus.lastError().message()};
      return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(kPortalService, kPortalPath, kScreenshotInterface,
                                                       QStringLiteral("Screenshot"));
    call << QString() << QVariantMap{{QStringLiteral("handle_token"), token},
                                     {QStringLiteral("interactive"), false}};
    const QDBusMessage reply = bus.call(call, QDBus::Block, static_cast<int>(std::max<qint64>(end.remainingTime(), 1)));
    if (reply.type() == QDBusMessage::ErrorMessage) {
      listen(false);
      answer = {{}, reply.errorMessage().isEmpty() ? reply.errorName() : reply.errorMessage()};
      return;
    }
    // A portal older than the handle token answers on a path of its own choosing.
    const QString handle = reply.arguments().value(0).value<QDBusObjectPath>().path();
    if (!handle.isEmpty() && handle != path) {
      listen(false);
      path = handle;
      listen(true);
    }
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
    timer.start(std::chrono::milliseconds(std::max<qint64>(end.remainingTime(), 0)));
    if (!catcher.answered) loop.exec();
    listen(false);
    answer = catcher.answered ? catcher.answer
                              : PortalAnswer{{}, QStringLiteral("no answer within %1 s").arg(deadline.count() / 1000.0)};
  }));
  thread->start();
  thread->wait();
  return answer;
}

// The picture the URI names, when it is a local file written after `asked`.
QImage LoadPicture(const QString& uri, const QDateTime& asked) {
  const QUrl url(uri);
  if (!url.isLocalFile() || !(url.host().isEmpty() || url.host() == QLatin1String("localhost")))
    Fail(QStringLiteral("the picture is not a local file (%1)").arg(uri));
  const QString file = url.toLocalFile();
  // The portal may write every picture to the same file: an old one there is no answer.
  const QFileInfo info(file);
  if (!info.exists()) Fail(QStringLiteral("its picture %1 is not there").arg(file));
  if (info.lastModified().msecsTo(asked) > kFileTimeSlackMs)
    Fail(QStringLiteral("its picture %1 is older than the request").arg(file));
  QImage picture(file);
  if (picture.isNull()) Fail(QStringLiteral("its picture %1 cannot be read").arg(file));
  return picture;
}

// The part `want` of the desktop (in the pixels of `screen`, the whole desktop's size) in
// RGBX8888, want's size; null when the picture does not hold it. The portal draws every output
// at its own scale: on a HiDPI output (scale 2) the picture has twice as many pixels each way
// as XWayland's screen, and a picture larger than `screen` by one factor both ways is such a
// one, brought back to the screen's pixels. Any other picture is taken pixel for pixel.
QImage ScreenPart(const QImage& picture, const QRect& want, QSize screen) {
  QRect from = want;
  if (!screen.isEmpty() && picture.size() != screen) {
    const double sx = double(picture.width()) / screen.width(), sy = double(picture.height()) / screen.height();
    if (sx > 1 && SameScaleBothWays(picture.width(), picture.height(), screen.width(), screen.height()))
      from = QRect(QPoint(qRound(want.left() * sx), qRound(want.top() * sy)),
                   QPoint(qRound((want.right() + 1) * sx) - 1, qRound((want.bottom() + 1) * sy) - 1));
  }
  if (want.isEmpty() || !picture.rect().contains(from)) return {};
  QImage part = picture.copy(from).convertToFormat(QImage::Format_RGBX8888);
  if (part.size() != want.size())
    part = part.scaled(want.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
               .convertToFormat(QImage::Format_RGBX8888);
  return part;
}

}  // namespace

PortalScreenshot::PortalScreenshot(std::chrono::milliseconds deadline)
    : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, NextPortalConnectionName())), deadline_(deadline) {}

PortalScreenshot::PortalScreenshot(const QString& bus_address, std::chrono::milliseconds deadline)
    : bus_(QDBusConnection::connectToBus(bus_address, NextPortalConnectionName())), deadline_(deadline) {}

PortalScreenshot::~PortalScreenshot() { QDBusConnection::disconnectFromBus(bus_.name()); }

void PortalScreenshot::Capture(TBitmap& dest, QPoint origin, QSize screen) const {
  const int width = dest.Width(), height = dest.Height();
  if (width <= 0 || height <= 0) return;
  const QDateTime asked = QDateTime::currentDateTime();
  const PortalAnswer answer = Ask(bus_, deadline_);
  if (!answer.failure.isEmpty()) Fail(answer.failure);
  const QImage picture = LoadPicture(answer.uri, asked);
  const QImage part = ScreenPart(picture, QRect(origin, QSize(width, height)), screen);
  if (part.isNull())
    Fail(QStringLiteral("its picture is %1 x %2, which does not hold the screen's %3 x %4 at %5, %6")
             .arg(picture.width())
             .arg(picture.height())
             .arg(width)
             .arg(height)
             .arg(origin.x())
             .arg(origin.y()));
  FillFromPicture(part, dest);
}

#include "portal_screenshot.moc"
