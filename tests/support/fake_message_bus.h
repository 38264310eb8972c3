#pragma once
// A message bus in memory: windows of a class with a process image each, whose answers the test
// scripts, and a record of every search and every copy-data message sent.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/message_bus.h"

namespace tavro::testing {

class FakeMessageBus final : public IMessageBus {
 public:
  struct Window {
    std::string className;
    int pid = 1234;
    std::string executable;  // empty: the process cannot be learnt
    bool exists = true;
    bool visible = true;
    // Copy-data sent back before the result, by message code, and the result by message code
    // (1 when not given).
    std::map<std::uint32_t, std::string> answers;
    std::map<std::uint32_t, std::int64_t> results;
    // Runs after each message the window handled, e.g. to make it vanish.
    std::function<void(Window&, std::uint32_t code)> after;
  };
  struct Sent {
    WindowHandle window;
    std::string className;
    std::uint32_t code;
    std::string bytes;
  };

  // Adds a window; its handle is its position plus one.
  Window& Add(Window window) {
    windows.push_back(std::move(window));
    return windows.back();
  }

  std::vector<WindowHandle> FindWindows(std::string_view className) override {
    searches.emplace_back(className);
    std::vector<WindowHandle> found;
    for (std::size_t i = 0; i < windows.size(); ++i)
      if (windows[i].exists && windows[i].className == className) found.push_back(i + 1);
    return found;
  }
  std::optional<WindowProcess> ProcessOf(WindowHandle window) override {
    const Window* w = Get(window);
    if (w == nullptr || w->executable.empty()) return std::nullopt;
    return WindowProcess{w->pid, w->executable};
  }
  bool IsWindow(WindowHandle window) override { return Get(window) != nullptr; }
  bool IsWindowVisible(WindowHandle window) override {
    const Window* w = Get(window);
    return w != nullptr && w->visible;
  }
  std::int64_t SendCopyData(WindowHandle window, std::uint32_t code, std::span<const std::uint8_t> bytes,
                            const CopyDataHandler& replies) override {
    Window* w = Get(window);
    if (w == nullptr) return 0;
    sent.push_back({window, w->className, code, std::string(bytes.begin(), bytes.end())});
    if (const auto it = w->answers.find(code); it != w->answers.end() && replies) {
      const auto* data = reinterpret_cast<const std::uint8_t*>(it->second.data());
      replies(CopyDataView{0, {data, it->second.size()}});
    }
    const auto result = w->results.count(code) ? w->results.at(code) : 1;
    if (w->after) w->after(*w, code);
    return result;
  }

  std::vector<Window> windows;
  std::vector<std::string> searches;
  std::vector<Sent> sent;

 private:
  Window* Get(WindowHandle window) {
    if (window == kNoWindow || window > windows.size()) return nullptr;
    Window& w = windows[window - 1];
    return w.exists ? &w : nullptr;
  }
};

}  // namespace tavro::testing
