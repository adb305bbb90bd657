#pragma once
// A message with a row of buttons that waits for the answer. With a host window it is a child
// of that window, centred over it, above a clear child that takes every press meant for the
// rest of the window, with the keyboard focus kept on its buttons: it shows wherever the window
// shows (a second window of the program may never show beside an overlay, and would hold all
// input while unseen). With no host (no window made yet) it is a window of its own.
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QStringList>

class QEventLoop;
class QLabel;
class QPushButton;

class QVBoxLayout;

class ModalBox : public QFrame {
  Q_OBJECT

 public:
  enum class Icon { Question, Critical };
  // buttons: left to right, in this order whatever the platform's habit; default_button:
  // Return's; escape_button: Escape's, and the answer when the box is closed any other way.
  ModalBox(QWidget* host, Icon icon, const QString& caption, const QString& text, const QStringList& buttons,
           int default_button, int escape_button);
  ~ModalBox() override;

  // Shows the box and returns the index of the button pressed once it has closed.
  int exec();
  // Closes the box with that answer.
  void done(int answer);

  QString caption() const;
  QString text() const;
  const QList<QPushButton*>& buttons() const { return buttons_; }
  QPushButton* defaultButton() const;

  // The box waiting for an answer inside host (the last opened), or null.
  static ModalBox* openIn(const QWidget* host);

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  bool focusNextPrevChild(bool next) override;

 private:
  // The parts of the box, top to bottom.
  void addCaption(QVBoxLayout& column, const QString& caption);
  void addMessage(QVBoxLayout& column, Icon icon, const QString& text);
  void addButtons(QVBoxLayout& column, const QStringList& buttons);
  void placeInHost();
  // The focus left the box while it waits: it comes back to the box.
  void keepFocus(QWidget* now);

  QPointer<QWidget> host_;
  QWidget* shield_ = nullptr;  // only with a host
  QLabel* caption_ = nullptr;
  QLabel* text_ = nullptr;
  QList<QPushButton*> buttons_;
  int default_ = -1;
  int escape_ = -1;
  QEventLoop* loop_ = nullptr;
  int* answer_ = nullptr;
};
