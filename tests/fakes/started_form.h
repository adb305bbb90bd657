#pragma once
// A form through start-up (its create and show events) on a fake screen of the given size
// showing a recognisable pattern.
#include <cstdint>
#include <memory>

#include "core/form.h"
#include "fakes/fake_desktop.h"

inline std::unique_ptr<TForm1> StartForm(FakeDesktop& desktop, int width, int height, std::uint32_t seed = 1) {
  desktop.screen_width = width;
  desktop.screen_height = height;
  desktop.PaintScreenPattern(seed);
  auto form = std::make_unique<TForm1>(desktop);
  form->DoCreate();
  form->DoShow();
  return form;
}
