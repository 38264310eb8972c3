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

  // Groups many writes into one save: a page writes dozens of keys when it closes, and each write
  // on its own would replace the whole file. Nestable; the store saves once at the outermost
  // EndUpdate, which returns false when that save failed. Stores without a file need nothing.
  virtual void BeginUpdate() {}
  virtual bool EndUpdate() { return true; }
};

// Holds an update open for the lifetime of a scope.
class ProfileUpdate {
 public:
  explicit ProfileUpdate(IProfile& profile) : m_profile(profile) { m_profile.BeginUpdate(); }
  ~ProfileUpdate() { m_profile.EndUpdate(); }
  ProfileUpdate(const ProfileUpdate&) = delete;
  ProfileUpdate& operator=(const ProfileUpdate&) = delete;

 private:
  IProfile& m_profile;
};

}  // namespace tavro
