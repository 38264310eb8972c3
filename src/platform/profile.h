#pragma once
// The settings file, with the semantics of the Windows profile functions that stored files rely
// on: section and key names match without regard to case, values are trimmed, and one pair of
// enclosing quotes is dropped from a value read from the file (never from a default).

#include <string>
#include <string_view>

namespace tavro {

class IProfile {
 public:
  virtual ~IProfile() = default;
  virtual int GetInt(std::string_view section, std::string_view key, int defaultValue) const = 0;
  virtual std::string GetString(std::string_view section, std::string_view key,
                                std::string_view defaultValue) const = 0;
  // Returns false when the value could not be stored; the previous file stays whole.
  virtual bool WriteInt(std::string_view section, std::string_view key, int value) = 0;
  virtual bool WriteString(std::string_view section, std::string_view key, std::string_view value) = 0;
};

}  // namespace tavro
