#pragma once
// Makes LC_NUMERIC a locale whose decimal point is a comma while it lives:
// an installed one if there is one, else one generated with localedef into
// a scratch folder (reached through LOCPATH). The locale, and LOCPATH, are
// put back at the end. Active() is false when neither was possible.
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "container/test_streams.h"

namespace walktest {

class DecimalCommaLocale {
 public:
  DecimalCommaLocale() {
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    m_OldLocale = old ? old : "C";
    if (const char* path = std::getenv("LOCPATH")) m_OldLocPath = path, m_HadLocPath = true;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "nl_NL.UTF-8", "de_DE"}) {
      if (Try(name)) return;
    }
    const std::string command = "localedef -i de_DE -f UTF-8 '" + m_Dir.File("de_DE.UTF-8") + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return;
    ::setenv("LOCPATH", m_Dir.path().c_str(), 1);
    Try("de_DE.UTF-8");
  }
  ~DecimalCommaLocale() {
    std::setlocale(LC_NUMERIC, m_OldLocale.c_str());
    if (m_HadLocPath) {
      ::setenv("LOCPATH", m_OldLocPath.c_str(), 1);
    } else {
      ::unsetenv("LOCPATH");
    }
  }
  DecimalCommaLocale(const DecimalCommaLocale&) = delete;
  DecimalCommaLocale& operator=(const DecimalCommaLocale&) = delete;

  bool Active() const { return m_Active; }
  const std::string& Name() const { return m_Name; }

 private:
  bool Try(const char* name) {
    if (!std::setlocale(LC_NUMERIC, name)) return false;
    if (std::strcmp(std::localeconv()->decimal_point, ",") != 0) {
      std::setlocale(LC_NUMERIC, m_OldLocale.c_str());
      return false;
    }
    m_Name = name;
    m_Active = true;
    return true;
  }

  qdx_test::ScratchDir m_Dir;
  std::string m_OldLocale;
  std::string m_OldLocPath;
  bool m_HadLocPath = false;
  bool m_Active = false;
  std::string m_Name;
};

}  // namespace walktest
