#pragma once
// Messages the operator must see. The GUI shows a Qt message box, the headless program writes to
// standard error, tests record them.

#include <string>

namespace tavro {

enum class MessageIcon { Error, Warning, Information };

// A message in the window's words and in the words of the lines a run without a window writes,
// which scripts read and so stay as documented.
struct OperatorMessage {
  std::string window;
  std::string console;
};

class IMessageBox {
 public:
  virtual ~IMessageBox() = default;
  // `text` and `caption` are UTF-8.
  virtual void Show(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
  // A box shows the window's words; standard error the console's.
  virtual void ShowMessage(const OperatorMessage& message, const std::string& caption, MessageIcon icon) {
    Show(message.window, caption, icon);
  }
};

// Writes "caption: text" lines to standard error; used when there is no display.
class StderrMessageBox final : public IMessageBox {
 public:
  void Show(const std::string& text, const std::string& caption, MessageIcon icon) override;
  void ShowMessage(const OperatorMessage& message, const std::string& caption, MessageIcon icon) override {
    Show(message.console, caption, icon);
  }
};

}  // namespace tavro
