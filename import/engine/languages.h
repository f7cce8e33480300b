#pragma once
// The target language of a translated container (the book attribute
// new_lang, a Windows LCID): the host's language code for it (sub-language
// << 8 | language ID), the spelling variant chosen in [Spelling] or by
// att_lang, the dictionary language name of a variant, and the language of
// the new document, found or added.
#include <cstdint>

#include "container/ini_options.h"
#include "host/values/pm_string.h"

class IDocument;
class IPMUnknown;

// The variants the dictionary names know: 0, 1 and 2.
constexpr std::int32_t kMaxSpellingVariant = 2;

// 0 for an LCID the table lacks (the 65535 group answers 65535).
std::uint32_t LCIDToLanguageID(const std::uint32_t& lcid);
std::uint32_t LCIDToSubLanguage(const std::uint32_t& lcid);
// The [Spelling] value of the LCID's language; -1 for none.
std::int32_t GetSpellingVariant(const std::uint32_t& lcid, const IniOptions* settings);
// Empty for a pair the table lacks.
PMString GetDictionaryLanguageName(const std::uint32_t& lcid, std::int32_t variant);
// att_lang: one decimal digit of a known variant, else -1 (the variant is
// then left as it is).
std::int32_t ParseSpellingVariant(const char16_t* text);

// The UID of the document's language for the LCID: found in the document's
// list (0x2D0D of the document object), else added from the application's
// list through the add-language command; 0 for an LCID the table lacks and
// for a code the application's list does not know (nothing is added then).
std::uint32_t FindOrAddDocumentLanguage(const std::uint32_t& lcid, IPMUnknown* documentLanguages,
                                        IDocument* document);
