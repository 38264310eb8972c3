/*
 * Formats a message as "caption (level): text" on standard error and flushes it; an icon that is
 * neither Error nor Warning is written as "info".
 */
#include "platform/message_box.h"

#include <cstdio>

namespace tavro {

void StderrMessageBox::Show(const std::string& text, const std::string& caption, MessageIcon icon) {
  const char* level = icon == MessageIcon::Error     ? "error"
                      : icon == MessageIcon::Warning ? "warning"
                                                     : "info";
  std::fprintf(stderr, "%s (%s): %s\n", caption.c_str(), level, text.c_str());
  std::fflush(stderr);
}

}  // namespace tavro
