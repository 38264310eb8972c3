#pragma once
// Messages the operator must see. The GUI shows a Qt message box, the headless program writes to
// standard error, tests record them.

#include <string>

namespace tavro {

enum class MessageIcon { Error, Warning, Information };

class IMessageBox {
 public:
  virtual ~IMessageBox() = default;
  // `text` and `caption` are UTF-8.
  virtual void Show(const std::string& text, const std::string& caption, MessageIcon icon) = 0;
};

// Writes "caption: text" lines to standard error; used when there is no display.
class StderrMessageBox final : public IMessageBox {
 public:
  void Show(const std::string& text, const std::string& caption, MessageIcon icon) override;
};

}  // namespace tavro
