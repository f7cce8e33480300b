#pragma once
// The element names and version properties of a container, as both plug-ins
// spell them: writer and reader take them from here so they cannot drift.
#include <cstdint>

inline constexpr const char16_t* kCF_TextAndCodeStorage = u"QuillonTextAndCode";
inline constexpr const char16_t* kCF_CodeFileStream = u"QuillonCodeFile";
inline constexpr const char16_t* kCF_PropertiesStream = u"\x0005QuillonSummaryInformation";
inline constexpr const char16_t* kCF_PrivateStorage = u"QuillonPluginPrivateData";

// The code file's format version, kept in its property set.
inline constexpr std::uint32_t kCF_MinorVersionId = 3000;
inline constexpr std::uint32_t kCF_MajorVersionId = 3001;
