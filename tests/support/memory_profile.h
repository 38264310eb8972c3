/*
 * Values of either kind sit as text in one map, under a single string that folds section and key
 * together. Two logs beside it keep the names as the caller spelled them, in call order. Set and
 * Has touch only the map, so a test can prepare and inspect settings without adding to either log.
 */
#pragma once
// An in-memory settings store with the profile semantics that matter to callers: names match
// without regard to case, integers are read from decimal text, a missing key gives the default.

#include <cctype>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/profile.h"

namespace tavro::testing {

class MemoryProfile final : public IProfile {
 public:
  int GetInt(std::string_view section, std::string_view key, int defaultValue) const override {
    // Logged before the lookup, so a key that is missing and falls back to the default is recorded
    // too.
    readOrder.emplace_back(std::string(section), std::string(key));
    auto it = values.find(Key(section, key));
    if (it == values.end()) return defaultValue;
    // Text that does not start with a number gives 0 here, not the default; "12abc" gives 12.
    return static_cast<int>(std::strtol(it->second.c_str(), nullptr, 10));
  }
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view defaultValue) const override {
    readOrder.emplace_back(std::string(section), std::string(key));
    auto it = values.find(Key(section, key));
    return it == values.end() ? std::string(defaultValue) : it->second;
  }
  bool WriteInt(std::string_view section, std::string_view key, int value) override {
    return WriteString(section, key, std::to_string(value));
  }
  bool WriteString(std::string_view section, std::string_view key, std::string_view value) override {
    values[Key(section, key)] = std::string(value);
    writeOrder.emplace_back(std::string(section), std::string(key));
    return true;
  }
  void Set(std::string_view section, std::string_view key, std::string_view value) {
    values[Key(section, key)] = std::string(value);
  }
  bool Has(std::string_view section, std::string_view key) const {
    return values.count(Key(section, key)) > 0;
  }

  std::map<std::string, std::string> values;  // "section\nkey" in lower case -> value
  std::vector<std::pair<std::string, std::string>> writeOrder;
  mutable std::vector<std::pair<std::string, std::string>> readOrder;  // every key looked up

 private:
  static std::string Key(std::string_view section, std::string_view key) {
    std::string k;
    for (char c : section) k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The line break keeps the two names apart: without it, "ab" with "c" and "a" with "bc" would
    // share one entry.
    k += '\n';
    for (char c : key) k += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return k;
  }
};

}  // namespace tavro::testing
