#pragma once
// Runs a test's window texts in one language and puts the run's language back after it, so a test
// that reads English words does not depend on the order tests run in.

#include "resources/language.h"

namespace tavro::test {

class ScopedLanguage {
 public:
  explicit ScopedLanguage(Language language) : m_before(OperatorLanguage()) { SetOperatorLanguage(language); }
  ~ScopedLanguage() { SetOperatorLanguage(m_before); }
  ScopedLanguage(const ScopedLanguage&) = delete;
  ScopedLanguage& operator=(const ScopedLanguage&) = delete;

 private:
  Language m_before;
};

}  // namespace tavro::test
