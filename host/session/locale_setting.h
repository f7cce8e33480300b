#pragma once
// The host's locale: only its feature set matters to the plug-ins (0x101 is
// the Japanese one). Set per session (Session::SetFeatureSet).
#include <cstdint>

class PMLocaleId {
 public:
  explicit PMLocaleId(std::int32_t featureSet) : m_FeatureSet(featureSet) {}
  std::int32_t GetFeatureSetId() const { return m_FeatureSet; }

 private:
  std::int32_t m_FeatureSet;
};

class WLocaleSetting {
 public:
  static PMLocaleId GetLocale();
};
