#pragma once
// The copy's picture as the seat's selection, set through the compositor's data-control protocol
// on a connection of our own. Qt's clipboard would set it with the serial of our latest input
// event, and a wlroots compositor refuses that once another client has copied since (measured
// on sway 1.7: `lumiscribe --copy` from a key binding then left the other client's text on the
// clipboard while Qt believed it owned it). Data-control needs no serial and no focus.
#include <QImage>
#include <QObject>
#include <QSocketNotifier>
#include <map>
#include <memory>
#include <string>
#include <vector>

class SelectionLink;
struct zwlr_data_control_source_v1;

class WaylandClipboardSource {
 public:
  WaylandClipboardSource();
  ~WaylandClipboardSource();
  WaylandClipboardSource(const WaylandClipboardSource&) = delete;
  WaylandClipboardSource& operator=(const WaylandClipboardSource&) = delete;

  // Makes the picture the selection, offering image/png, image/bmp and Qt's own image type,
  // each encoded when first asked for. False when the compositor offers no data-control or the
  // connection broke: the caller then copies through Qt.
  bool Set(const QImage& picture);
  // Our picture is the selection still: no other client has copied since.
  bool Owned() const { return source_ != nullptr; }

 private:
  struct Transfer;
  static void OnSend(void* data, zwlr_data_control_source_v1*, const char* type, std::int32_t fd);
  static void OnCancelled(void* data, zwlr_data_control_source_v1*);
  void Dispatch();
  void Drop();
  using Bytes = std::shared_ptr<const std::vector<std::uint8_t>>;
  Bytes Encoded(const std::string& type);
  void Write(Transfer& transfer);

  std::unique_ptr<SelectionLink> link_;
  std::unique_ptr<QSocketNotifier> readable_;
  zwlr_data_control_source_v1* source_ = nullptr;
  QImage picture_;
  std::map<std::string, Bytes> encoded_;  // of picture_, by type; a paste under way keeps its own
  std::vector<std::unique_ptr<Transfer>> transfers_;
};
