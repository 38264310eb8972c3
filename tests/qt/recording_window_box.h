#pragma once
// The window's message boxes in a test: recorded, never shown, so nothing waits on them; one the
// test did not say it expects fails it at once.

#include "qt/qt_message_box.h"
#include "support/fakes.h"

namespace tavro::testing {

class RecordingWindowBox final : public IWindowMessageBox {
 public:
  explicit RecordingWindowBox(Boxes boxes = Boxes::Unexpected)
      : recorded(boxes) {}
  void Show(const std::string& text, const std::string& caption, MessageIcon icon) override {
    recorded.Show(text, caption, icon);
  }
  void SetParent(QWidget* window) override { parent = window; }
  void UseStandardError(bool) override {}

  RecordingMessageBox recorded;
  QWidget* parent = nullptr;
};

}  // namespace tavro::testing
