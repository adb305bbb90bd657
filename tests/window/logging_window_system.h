#pragma once
// A window system for the widget tests that writes down what it is asked; the key shapes it
// makes write into the same log.
#include <memory>
#include <string>
#include <vector>

#include "platform/qt/qt_only_window_system.h"

class LoggingWindowSystem : public QtOnlyWindowSystem {
 public:
  std::vector<std::string> log;

  std::unique_ptr<KeyShape> MakeKeyShape(bool composited) override {
    log.push_back(composited ? "shape for alpha" : "shape");
    return std::make_unique<LoggedShape>(log);
  }
  void SetHidden(bool hidden) override { log.push_back(hidden ? "hide" : "show"); }

 private:
  class LoggedShape : public KeyShape {
   public:
    explicit LoggedShape(std::vector<std::string>& log) : log_(log) {}
    void SetAll(const KeyPixelSource&, TPixel) override { log_.push_back("set all"); }
    void Update(const KeyPixelSource&, TPixel, TRect) override { log_.push_back("update"); }
    void Clear() override { log_.push_back("clear"); }

   private:
    std::vector<std::string>& log_;
  };
};
