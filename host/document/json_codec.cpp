/*
 * Turns document values into JSON and back. Writing has two routes: the Write methods build a Json
 * value, while the Put functions append text straight to a string. A text becomes a JSON string
 * when its UTF-16 is well formed and a list of unit numbers otherwise, and the text readers take
 * both forms. Bad input ends in ReadContext::Fail, which throws with the source and the path to
 * the value, so the code after such a call does not run.
 */
#include "host/document/json_codec.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "host/document/document_error.h"
#include "host/values/utf16_text.h"
#include "platform/win/unicode.h"

namespace host::json {

void ReadContext::Fail(std::string_view message) const {
  std::string text = m_Source + ": ";
  const std::string path = Path();
  if (!path.empty()) text += path + ": ";
  text += message;
  throw DocumentError(text);
}

// An index joins the entry before it without a dot: objects, [3] and name give objects[3].name.
std::string ReadContext::Path() const {
  std::string out;
  for (const std::string& e : m_Path) {
    if (!out.empty() && e.front() != '[') out.push_back('.');
    out += e;
  }
  return out;
}

void PutSpaces(std::string& out, int n) { out.append(static_cast<std::size_t>(n), ' '); }

namespace {

// One byte of a string as the dump escapes it: quotes, backslashes and
// control characters; everything else (any UTF-8) stands as it is.
inline void PutByte(std::string& out, unsigned char c) {
  switch (c) {
    case '"':
      out += "\\\"";
      return;
    case '\\':
      out += "\\\\";
      return;
    case '\b':
      out += "\\b";
      return;
    case '\t':
      out += "\\t";
      return;
    case '\n':
      out += "\\n";
      return;
    case '\f':
      out += "\\f";
      return;
    case '\r':
      out += "\\r";
      return;
    default:
      break;
  }
  // The remaining control characters take six characters, with one hex digit for each half of the
  // byte: 0x1F ends in 1f.
  if (c <= 0x1F) {
    static constexpr char kHex[] = "0123456789abcdef";
    const char u[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
    out.append(u, sizeof u);
    return;
  }
  out.push_back(static_cast<char>(c));
}

}  // namespace

void PutEscaped(std::string& out, std::string_view utf8) {
  out.push_back('"');
  // Names and most texts need no escape: their plain start in one append.
  std::size_t plain = 0;
  // Stops at the first byte that needs an escape; from there on each byte goes through PutByte.
  while (plain < utf8.size()) {
    const auto c = static_cast<unsigned char>(utf8[plain]);
    if (c < 0x20 || c == '"' || c == '\\') break;
    ++plain;
  }
  out.append(utf8.data(), plain);
  for (const char c : utf8.substr(plain)) PutByte(out, static_cast<unsigned char>(c));
  out.push_back('"');
}

// The separator is written with the key that follows it, so a comma comes before each key but the
// first and none is left after the last.
void PutObject::Key(std::string_view name) {
  const bool first = !m_Any;
  m_Any = true;
  bool plain = true;
  for (const char c : name) plain = plain && static_cast<unsigned char>(c) >= 0x20 && c != '"' && c != '\\';
  if (!plain) {
    m_Out += first ? "\n" : ",\n";
    PutSpaces(m_Out, m_Indent + 2);
    PutEscaped(m_Out, name);
    m_Out += ": ";
    return;
  }
  // A member's names need no escape: its line start in one piece.
  const std::size_t spaces = static_cast<std::size_t>(m_Indent + 2);
  const std::size_t at = m_Out.size();
  // Room for the newline and, after the first key, a comma, then the indent, the name and four
  // more: two quotes, a colon and a space. A second key id at indent 0 takes 2 + 2 + 2 + 4 = 10.
  // The sum must match the writes below, which go through a raw pointer.
  m_Out.resize(at + (first ? 1 : 2) + spaces + name.size() + 4);
  char* p = m_Out.data() + at;
  if (!first) *p++ = ',';
  *p++ = '\n';
  std::memset(p, ' ', spaces);
  p += spaces;
  *p++ = '"';
  std::memcpy(p, name.data(), name.size());
  p += name.size();
  *p++ = '"';
  *p++ = ':';
  *p = ' ';
}

void PutDouble(std::string& out, double v) {
  if (!std::isfinite(v)) throw DocumentError("a document cannot hold a number that is not finite");
  char buffer[64];
  // This is the conversion the JSON library's own dump uses. It writes no end mark, so the length
  // comes from the returned pointer.
  char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, static_cast<std::size_t>(end - buffer));
}

void PutInteger(std::string& out, std::int64_t v) {
  // The longest value, -9223372036854775808, has 20 characters, so the conversion cannot run out
  // of room.
  char buffer[24];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, static_cast<std::size_t>(r.ptr - buffer));
}

void PutInteger(std::string& out, std::uint64_t v) {
  char buffer[24];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
  out.append(buffer, static_cast<std::size_t>(r.ptr - buffer));
}

Json Codec<double>::Write(double v) {
  // JSON has no form for infinity or NaN, and the library would write null in their place.
  if (!std::isfinite(v)) throw DocumentError("a document cannot hold a number that is not finite");
  return v;
}

void Codec<double>::Read(const Json& j, double& v, ReadContext& ctx) {
  if (!j.is_number()) ctx.Fail("expected a number");
  v = j.get<double>();
  if (!std::isfinite(v)) ctx.Fail("number out of range");
}

Json Codec<std::u16string>::Write(const std::u16string& v) {
  // A lone surrogate has no UTF-8 form, so such a text keeps its units as numbers: 0xD800 alone
  // gives a list holding 55296.
  if (IsWellFormedUtf16(v)) return win::Utf16ToUtf8(v);
  Json a = Json::array();
  for (const char16_t u : v) a.push_back(static_cast<std::uint32_t>(u));
  return a;
}

namespace {

// The units as a list of numbers: the form of text that is not well-formed UTF-16.
template <class Units>
void PutUnits(std::string& out, const Units& v, int indent) {
  PutArray a(out, indent);
  for (const auto u : v) {
    a.Next();
    PutInteger(out, static_cast<std::uint64_t>(u));
  }
  a.End();
}

// PutByte for a unit below 0x20, a quote or a backslash, into room kept for it.
char* PutEscapedAscii(char* p, unsigned char c) {
  char letter = 0;
  switch (c) {
    case '"': letter = '"'; break;
    case '\\': letter = '\\'; break;
    case '\b': letter = 'b'; break;
    case '\t': letter = 't'; break;
    case '\n': letter = 'n'; break;
    case '\f': letter = 'f'; break;
    case '\r': letter = 'r'; break;
    default: break;
  }
  *p++ = '\\';
  if (letter) {
    *p++ = letter;
    return p;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  *p++ = 'u';
  *p++ = '0';
  *p++ = '0';
  *p++ = kHex[c >> 4];
  *p++ = kHex[c & 0xF];
  return p;
}

// UTF-8 straight from the units into room for the longest form ("\u001f"
// for a unit); a lone surrogate found on the way takes back what was
// written and gives false. Units: anything giving unit i as s[i].
template <class Units>
bool PutUtf8(std::string& out, const Units& s, std::size_t n) {
  const std::size_t start = out.size();
  // Three units get 2 + 18 = 20 bytes, the 2 being the quotes. The resize at the end cuts this
  // down to what was written.
  out.resize(start + 2 + 6 * n);
  char* p = out.data() + start;
  *p++ = '"';
  for (std::size_t i = 0; i < n; ++i) {
    char32_t c = static_cast<char16_t>(s[i]);
    if (c < 0x80) {
      if (c >= 0x20 && c != '"' && c != '\\') {
        *p++ = static_cast<char>(c);
      } else {
        p = PutEscapedAscii(p, static_cast<unsigned char>(c));
      }
      continue;
    }
    if (c >= 0xD800 && c <= 0xDFFF) {
      // Refuses a low surrogate that comes first, a high one at the end of the text, and a high
      // one followed by anything but a low one.
      if (c > 0xDBFF || i + 1 >= n || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) {
        out.resize(start);
        return false;
      }
      // Takes in the second unit as well by moving i. 0xD83D and 0xDE00 give 0x10000 + 0xF400 +
      // 0x200 = 0x1F600.
      c = 0x10000 + ((c - 0xD800) << 10) + (static_cast<char32_t>(s[++i]) - 0xDC00);
    }
    // The branches write all but the last byte, which the three forms share: 0xE9 gives 0xC3 here
    // and 0xA9 after.
    if (c < 0x800) {
      *p++ = static_cast<char>(0xC0 | (c >> 6));
    } else if (c < 0x10000) {
      *p++ = static_cast<char>(0xE0 | (c >> 12));
      *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    } else {
      *p++ = static_cast<char>(0xF0 | (c >> 18));
      *p++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    *p++ = static_cast<char>(0x80 | (c & 0x3F));
  }
  *p++ = '"';
  out.resize(static_cast<std::size_t>(p - out.data()));
  return true;
}

// The units of a JSON array of numbers.
std::u16string ReadUnits(const Json& j, ReadContext& ctx) {
  std::u16string v;
  v.reserve(j.size());
  for (const Json& e : j) {
    // 65 passes, while -1, 1.5 and 65536 are refused. Surrogates are not checked for pairs, since
    // unpaired ones are why this form exists.
    if (!e.is_number_unsigned() || e.get<std::uint64_t>() > 0xFFFF) ctx.Fail("expected UTF-16 units (0 to 65535)");
    v.push_back(static_cast<char16_t>(e.get<std::uint64_t>()));
  }
  return v;
}

// The units of UTF-8 put straight into a text's narrow form, as
// win::Utf8ToUtf16 reads them: U+FFFD for each byte that starts no sound
// sequence (overlong forms, surrogates and values past U+10FFFF among them).
CompactText ReadUtf8(std::string_view text) {
  CompactText::Builder out(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const auto b0 = static_cast<unsigned char>(text[i]);
    if (b0 < 0x80) {
      // A run of ASCII goes in whole (U+0000 is a unit of its own).
      std::size_t end = i;
      while (end < text.size() && static_cast<unsigned char>(text[end]) - 1u < 0x7Fu) ++end;
      // The loop's test subtracts 1 from an unsigned value, so a zero byte wraps round and ends
      // the run. An empty run therefore means the byte here is U+0000.
      if (end == i) {
        out.Put(b0);
        ++i;
      } else {
        out.PutBytes(text.substr(i, end - i));
        i = end;
      }
      continue;
    }
    const win::Utf8Sequence seq = win::DecodeUtf8At(text, i);
    if (seq.length == 0) {
      out.Put(u'\uFFFD');
      // Moves on by a single byte, so a sound character right after a bad byte is still read.
      ++i;
      continue;
    }
    const char32_t cp = seq.code_point;
    if (cp < 0x10000) {
      out.Put(static_cast<char16_t>(cp));
    } else {
      // Splits the value into a surrogate pair: 0x1F600 less 0x10000 is 0xF600, which gives 0xD83D
      // and 0xDE00.
      out.Put(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
      out.Put(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
    }
    i += seq.length;
  }
  return out.Done();
}

}  // namespace

void Codec<std::u16string>::Put(std::string& out, const std::u16string& v, int indent) {
  // A failed PutUtf8 leaves out at its old length, so the list starts where the string would have.
  if (!PutUtf8(out, std::u16string_view(v), v.size())) PutUnits(out, v, indent);
}

void Codec<std::u16string>::Read(const Json& j, std::u16string& v, ReadContext& ctx) {
  if (j.is_string()) {
    v = win::Utf8ToUtf16(j.get_ref<const std::string&>());
    return;
  }
  if (!j.is_array()) ctx.Fail("expected a text");
  v = ReadUnits(j, ctx);
}

Json Codec<CompactText>::Write(const CompactText& v) { return Codec<std::u16string>::Write(v.ToUtf16()); }

void Codec<CompactText>::Put(std::string& out, const CompactText& v, int indent) {
  // A narrow text's bytes are its units but where they hold the mark.
  struct Narrow {
    std::string_view bytes;
    const CompactText& text;
    char16_t operator[](std::size_t i) const {
      const auto b = static_cast<unsigned char>(bytes[i]);
      // A byte equal to the mark does not give its unit by itself, so the text is asked for it.
      return b != CompactText::kMark ? char16_t{b} : text[i];
    }
  };
  // Both forms go through the same encoder, so a text gives the same JSON whichever way it is
  // stored.
  const bool put = v.Visit([&](auto units) {
    if constexpr (std::is_same_v<decltype(units), std::string_view>) {
      return PutUtf8(out, Narrow{units, v}, units.size());
    } else {
      return PutUtf8(out, units, units.size());
    }
  });
  if (!put) PutUnits(out, v, indent);
}

void Codec<CompactText>::Read(const Json& j, CompactText& v, ReadContext& ctx) {
  if (j.is_string()) {
    v = ReadUtf8(j.get_ref<const std::string&>());
    return;
  }
  if (!j.is_array()) ctx.Fail("expected a text");
  v = CompactText(ReadUnits(j, ctx));
}

void ReadHostIdNumber(const Json& j, std::uint32_t& v, ReadContext& ctx) {
  if (j.is_number_unsigned()) {
    const auto u = j.get<std::uint64_t>();
    if (u > 0xFFFFFFFFu) ctx.Fail("ID out of range");
    v = static_cast<std::uint32_t>(u);
    return;
  }
  if (!j.is_string()) ctx.Fail("expected an ID such as \"0x24F\"");
  const std::string& s = j.get_ref<const std::string&>();
  // The prefix and one to eight hex digits, so the value built below cannot overflow 32 bits.
  // 0x24F gives 512 + 64 + 15 = 591.
  if (s.size() < 3 || s.size() > 10 || s[0] != '0' || (s[1] != 'x' && s[1] != 'X')) {
    ctx.Fail("expected an ID such as \"0x24F\"");
  }
  std::uint32_t n = 0;
  for (std::size_t i = 2; i < s.size(); ++i) {
    const char c = s[i];
    std::uint32_t d = 0;
    if (c >= '0' && c <= '9') {
      d = static_cast<std::uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      d = static_cast<std::uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      d = static_cast<std::uint32_t>(c - 'A' + 10);
    } else {
      ctx.Fail("expected an ID such as \"0x24F\"");
    }
    n = n * 16 + d;
  }
  v = n;
}

void Codec<ChangeKind>::Read(const Json& j, ChangeKind& v, ReadContext& ctx) {
  // The match is exact, so Insert with a capital is refused.
  if (j == "insert") {
    v = ChangeKind::kInsert;
  } else if (j == "delete") {
    v = ChangeKind::kDelete;
  } else {
    ctx.Fail("expected \"insert\" or \"delete\"");
  }
}

// The order of the four numbers is the format: Read passes them to the constructor in this same
// order, so the two must change together.
Json Codec<PMRect>::Write(const PMRect& v) {
  return Json::array({Codec<double>::Write(v.Left()), Codec<double>::Write(v.Top()),
                      Codec<double>::Write(v.Right()), Codec<double>::Write(v.Bottom())});
}

void Codec<PMRect>::Read(const Json& j, PMRect& v, ReadContext& ctx) {
  std::array<double, 4> a{};
  Codec<std::array<double, 4>>::Read(j, a, ctx);
  v = PMRect(a[0], a[1], a[2], a[3]);
}

Json Codec<PMMatrix>::Write(const PMMatrix& v) {
  Json a = Json::array();
  // Each number goes through the double codec, which refuses one that is not finite; Read needs
  // the same order of six.
  for (double d : {v.A(), v.B(), v.C(), v.D(), v.Tx(), v.Ty()}) a.push_back(Codec<double>::Write(d));
  return a;
}

void Codec<PMMatrix>::Read(const Json& j, PMMatrix& v, ReadContext& ctx) {
  std::array<double, 6> a{};
  Codec<std::array<double, 6>>::Read(j, a, ctx);
  v = PMMatrix(a[0], a[1], a[2], a[3], a[4], a[5]);
}

}  // namespace host::json
