#pragma once
// Field tables that map the records of document_data.h to JSON and back.
// A record lists its members once (FieldList); writing, reading, checking
// for unknown members and finding object references all come from that list.
// Members equal to their default are left out when writing, unless kAlways.
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "host/document/document_data.h"

namespace host::json {

using Json = nlohmann::ordered_json;

// Where a read is, for messages: "<source>: objects[3].text: expected a text".
class ReadContext {
 public:
  explicit ReadContext(std::string source) : m_Source(std::move(source)) {}
  [[noreturn]] void Fail(std::string_view message) const;
  std::string Path() const;
  const std::string& Source() const { return m_Source; }

  class Scope {
   public:
    Scope(ReadContext& ctx, std::string element) : m_Ctx(ctx) { m_Ctx.m_Path.push_back(std::move(element)); }
    ~Scope() { m_Ctx.m_Path.pop_back(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    ReadContext& m_Ctx;
  };

 private:
  std::string m_Source;
  std::vector<std::string> m_Path;
};

enum FieldFlags : unsigned {
  kPlain = 0,
  kRef = 1,     // a UID (or list of UIDs) that must name an object or be 0
  kAlways = 2,  // written even when equal to its default
};

template <class S, class M>
struct Field {
  const char* name;
  M S::*member;
  unsigned flags = kPlain;
};

// Specialized per record: static auto Get() { return std::make_tuple(Field<S, T>{...}, ...); }
template <class S>
struct FieldList;

template <class S>
concept HasFields = requires { FieldList<S>::Get(); };

template <class T>
struct Codec;

// Writing text directly: Put(out, v, indent) appends what the tree of
// Write(v) gives when dumped with an indent of 2 at `indent` spaces in
// (ensure_ascii off), without building the tree.
void PutSpaces(std::string& out, int n);
// An object's or a list's closing bracket: on a line of its own, at its
// opening's indent, when anything stood between.
inline void PutClose(std::string& out, int indent, bool any, char bracket) {
  if (any) {
    out.push_back('\n');
    PutSpaces(out, indent);
  }
  out.push_back(bracket);
}
void PutEscaped(std::string& out, std::string_view utf8);  // a quoted JSON string
void PutDouble(std::string& out, double v);                  // throws DocumentError when not finite
void PutInteger(std::string& out, std::int64_t v);
void PutInteger(std::string& out, std::uint64_t v);

// The members of one object: Key() before each value, End() after the last.
class PutObject {
 public:
  PutObject(std::string& out, int indent) : m_Out(out), m_Indent(indent) { m_Out.push_back('{'); }
  void Key(std::string_view name);
  int Inner() const { return m_Indent + 2; }
  void End() { PutClose(m_Out, m_Indent, m_Any, '}'); }

 private:
  std::string& m_Out;
  int m_Indent;
  bool m_Any = false;
};

// A list of values: Next() before each.
class PutArray {
 public:
  PutArray(std::string& out, int indent) : m_Out(out), m_Indent(indent) { m_Out.push_back('['); }
  void Next() {
    m_Out += m_Any ? ",\n" : "\n";
    m_Any = true;
    PutSpaces(m_Out, m_Indent + 2);
  }
  int Inner() const { return m_Indent + 2; }
  void End() { PutClose(m_Out, m_Indent, m_Any, ']'); }

 private:
  std::string& m_Out;
  int m_Indent;
  bool m_Any = false;
};

template <class T>
void PutList(std::string& out, const T& items, int indent) {
  PutArray a(out, indent);
  for (const auto& e : items) {
    a.Next();
    Codec<std::remove_cvref_t<decltype(e)>>::Put(out, e, a.Inner());
  }
  a.End();
}

// Scalars

template <>
struct Codec<bool> {
  static Json Write(bool v) { return v; }
  static void Put(std::string& out, bool v, int) { out += v ? "true" : "false"; }
  static void Read(const Json& j, bool& v, ReadContext& ctx) {
    if (!j.is_boolean()) ctx.Fail("expected true or false");
    v = j.get<bool>();
  }
};

template <class T>
  requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct Codec<T> {
  static Json Write(T v) { return v; }
  static void Put(std::string& out, T v, int) {
    if constexpr (std::is_signed_v<T>) {
      PutInteger(out, static_cast<std::int64_t>(v));
    } else {
      PutInteger(out, static_cast<std::uint64_t>(v));
    }
  }
  static void Read(const Json& j, T& v, ReadContext& ctx) {
    if (j.is_number_unsigned()) {
      const auto u = j.get<std::uint64_t>();
      if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) ctx.Fail("number out of range");
      v = static_cast<T>(u);
    } else if (j.is_number_integer()) {
      const auto s = j.get<std::int64_t>();
      if constexpr (std::is_signed_v<T>) {
        if (s < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            s > static_cast<std::int64_t>(std::numeric_limits<T>::max())) {
          ctx.Fail("number out of range");
        }
      } else {
        if (s < 0) ctx.Fail("number out of range");
      }
      v = static_cast<T>(s);
    } else {
      ctx.Fail("expected a whole number");
    }
  }
};

template <>
struct Codec<double> {
  static Json Write(double v);  // throws DocumentError for a value that is not finite
  static void Put(std::string& out, double v, int) { PutDouble(out, v); }
  static void Read(const Json& j, double& v, ReadContext& ctx);
};

template <>
struct Codec<std::u16string> {
  // A JSON string, or an array of UTF-16 units when the text is not well-formed UTF-16.
  static Json Write(const std::u16string& v);
  static void Put(std::string& out, const std::u16string& v, int indent);
  static void Read(const Json& j, std::u16string& v, ReadContext& ctx);
};

// The same forms; a text of ASCII and Latin-1 is read straight into one byte a unit.
template <>
struct Codec<CompactText> {
  static Json Write(const CompactText& v);
  static void Put(std::string& out, const CompactText& v, int indent);
  static void Read(const Json& j, CompactText& v, ReadContext& ctx);
};

// "0x24F" (or a plain number).
void ReadHostIdNumber(const Json& j, std::uint32_t& v, ReadContext& ctx);

template <class Kind>
struct Codec<HostId<Kind>> {
  static Json Write(HostId<Kind> v) { return FormatHostId(v.Get()); }
  static void Put(std::string& out, HostId<Kind> v, int) { PutEscaped(out, FormatHostId(v.Get())); }
  static void Read(const Json& j, HostId<Kind>& v, ReadContext& ctx) {
    std::uint32_t n = 0;
    ReadHostIdNumber(j, n, ctx);
    v = HostId<Kind>(n);
  }
};

template <>
struct Codec<ChangeKind> {
  static Json Write(ChangeKind v) { return v == ChangeKind::kInsert ? "insert" : "delete"; }
  static void Put(std::string& out, ChangeKind v, int) { out += v == ChangeKind::kInsert ? "\"insert\"" : "\"delete\""; }
  static void Read(const Json& j, ChangeKind& v, ReadContext& ctx);
};

template <>
struct Codec<PMRect> {  // [left, top, right, bottom]
  static Json Write(const PMRect& v);
  static void Put(std::string& out, const PMRect& v, int indent) {
    PutList(out, std::array<double, 4>{v.Left(), v.Top(), v.Right(), v.Bottom()}, indent);
  }
  static void Read(const Json& j, PMRect& v, ReadContext& ctx);
};

template <>
struct Codec<PMMatrix> {  // [a, b, c, d, tx, ty]
  static Json Write(const PMMatrix& v);
  static void Put(std::string& out, const PMMatrix& v, int indent) {
    PutList(out, std::array<double, 6>{v.A(), v.B(), v.C(), v.D(), v.Tx(), v.Ty()}, indent);
  }
  static void Read(const Json& j, PMMatrix& v, ReadContext& ctx);
};

// Containers

template <class T>
struct Codec<std::vector<T>> {
  static Json Write(const std::vector<T>& v) {
    Json a = Json::array();
    for (const T& e : v) a.push_back(Codec<T>::Write(e));
    return a;
  }
  template <class V>
  static void Put(std::string& out, const V& v, int indent) { PutList(out, v, indent); }
  static void Read(const Json& j, std::vector<T>& v, ReadContext& ctx) {
    if (!j.is_array()) ctx.Fail("expected a list");
    v.clear();
    v.reserve(j.size());
    std::size_t i = 0;
    for (const Json& e : j) {
      ReadContext::Scope scope(ctx, "[" + std::to_string(i++) + "]");
      T item{};
      Codec<T>::Read(e, item, ctx);
      v.push_back(std::move(item));
    }
  }
};

template <class T, std::size_t N>
struct Codec<std::array<T, N>> {
  static Json Write(const std::array<T, N>& v) {
    Json a = Json::array();
    for (const T& e : v) a.push_back(Codec<T>::Write(e));
    return a;
  }
  template <class V>
  static void Put(std::string& out, const V& v, int indent) { PutList(out, v, indent); }
  static void Read(const Json& j, std::array<T, N>& v, ReadContext& ctx) {
    if (!j.is_array() || j.size() != N) ctx.Fail("expected a list of " + std::to_string(N));
    for (std::size_t i = 0; i < N; ++i) {
      ReadContext::Scope scope(ctx, "[" + std::to_string(i) + "]");
      Codec<T>::Read(j[i], v[i], ctx);
    }
  }
};

template <class T>
struct Codec<std::set<T>> {
  static Json Write(const std::set<T>& v) {
    Json a = Json::array();
    for (const T& e : v) a.push_back(Codec<T>::Write(e));
    return a;
  }
  template <class V>
  static void Put(std::string& out, const V& v, int indent) { PutList(out, v, indent); }
  static void Read(const Json& j, std::set<T>& v, ReadContext& ctx) {
    std::vector<T> items;
    Codec<std::vector<T>>::Read(j, items, ctx);
    v.clear();
    for (T& e : items) {
      if (!v.insert(std::move(e)).second) ctx.Fail("the same entry twice");
    }
  }
};

// An object's switched-off interfaces: as a set of them.
template <>
struct Codec<InterfaceSet> {
  static Json Write(const InterfaceSet& v) {
    Json a = Json::array();
    for (PMIID e : v) a.push_back(Codec<PMIID>::Write(e));
    return a;
  }
  static void Put(std::string& out, const InterfaceSet& v, int indent) { PutList(out, v, indent); }
  static void Read(const Json& j, InterfaceSet& v, ReadContext& ctx) {
    std::set<PMIID> items;
    Codec<std::set<PMIID>>::Read(j, items, ctx);
    v.clear();
    for (PMIID e : items) v.insert(e);
  }
};

// An optional is written as its value; null reads as "none".
template <class T>
struct Codec<std::optional<T>> {
  static Json Write(const std::optional<T>& v) { return v ? Codec<T>::Write(*v) : Json(nullptr); }
  static void Put(std::string& out, const std::optional<T>& v, int indent) {
    if (v) {
      Codec<T>::Put(out, *v, indent);
    } else {
      out += "null";
    }
  }
  static void Read(const Json& j, std::optional<T>& v, ReadContext& ctx) {
    if (j.is_null()) {
      v.reset();
      return;
    }
    T item{};
    Codec<T>::Read(j, item, ctx);
    v = std::move(item);
  }
};

// Records

// Calls f(name, value) for each member that is stored: every kAlways field
// and every other one that differs from its default.
template <class S, class F>
void ForEachStoredField(const S& s, F&& f) {
  [[maybe_unused]] static const S defaults{};
  std::apply(
      [&](const auto&... field) {
        (
            [&] {
              const auto& value = s.*(field.member);
              if ((field.flags & kAlways) || !(value == defaults.*(field.member))) f(field.name, value);
            }(),
            ...);
      },
      FieldList<S>::Get());
}

template <class S>
void WriteFields(Json& obj, const S& s) {
  ForEachStoredField(s, [&](const auto& name, const auto& value) {
    using M = std::remove_cvref_t<decltype(value)>;
    obj[name] = Codec<M>::Write(value);
  });
}

// The text of WriteFields: the members into an object being put.
template <class S>
void PutFields(PutObject& obj, std::string& out, const S& s) {
  ForEachStoredField(s, [&](const auto& name, const auto& value) {
    using M = std::remove_cvref_t<decltype(value)>;
    obj.Key(name);
    Codec<M>::Put(out, value, obj.Inner());
  });
}

// Reads the members of obj into s; a member that is neither a field nor in
// `extra` is an error.
template <class S>
void ReadFields(const Json& obj, S& s, ReadContext& ctx, std::initializer_list<std::string_view> extra = {}) {
  if (!obj.is_object()) ctx.Fail("expected an object");
  const auto fields = FieldList<S>::Get();
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    const std::string& key = it.key();
    bool found = false;
    std::apply(
        [&](const auto&... field) {
          (
              [&] {
                if (found || key != field.name) return;
                found = true;
                using M = std::remove_cvref_t<decltype(s.*(field.member))>;
                ReadContext::Scope scope(ctx, key);
                Codec<M>::Read(it.value(), s.*(field.member), ctx);
              }(),
              ...);
        },
        fields);
    if (found) continue;
    bool allowed = false;
    for (std::string_view e : extra) allowed = allowed || e == key;
    if (!allowed) ctx.Fail("unknown member \"" + key + "\"");
  }
}

template <HasFields S>
struct Codec<S> {
  static Json Write(const S& s) {
    Json obj = Json::object();
    WriteFields(obj, s);
    return obj;
  }
  static void Put(std::string& out, const S& s, int indent) {
    PutObject obj(out, indent);
    PutFields(obj, out, s);
    obj.End();
  }
  static void Read(const Json& j, S& s, ReadContext& ctx) { ReadFields(j, s, ctx); }
};

// Calls f(uid) for every member marked kRef, also inside nested records and lists.
template <class T, class F>
void VisitRefs(const T& v, bool isRef, F& f) {
  if constexpr (std::is_same_v<T, UID>) {
    if (isRef) f(v);
  } else if constexpr (HasFields<T>) {
    std::apply([&](const auto&... field) { (VisitRefs(v.*(field.member), (field.flags & kRef) != 0, f), ...); },
               FieldList<T>::Get());
  } else if constexpr (requires { v.begin(); v.end(); typename T::value_type; } &&
                       !std::is_same_v<T, std::u16string> && !std::is_same_v<T, CompactText>) {
    for (const auto& e : v) VisitRefs(e, isRef, f);
  } else if constexpr (requires { v.has_value(); *v; }) {
    if (v) VisitRefs(*v, isRef, f);
  }
}

}  // namespace host::json

namespace host::json {

// Calls f(value) for every double of a record, also inside rectangles and matrices.
template <class T, class F>
void VisitDoubles(const T& v, F& f) {
  if constexpr (std::is_same_v<T, double>) {
    f(v);
  } else if constexpr (std::is_same_v<T, PMRect>) {
    for (double d : {v.Left(), v.Top(), v.Right(), v.Bottom()}) f(d);
  } else if constexpr (std::is_same_v<T, PMMatrix>) {
    for (double d : {v.A(), v.B(), v.C(), v.D(), v.Tx(), v.Ty()}) f(d);
  } else if constexpr (HasFields<T>) {
    std::apply([&](const auto&... field) { (VisitDoubles(v.*(field.member), f), ...); }, FieldList<T>::Get());
  } else if constexpr (requires { v.begin(); v.end(); typename T::value_type; } &&
                       !std::is_same_v<T, std::u16string> && !std::is_same_v<T, CompactText>) {
    for (const auto& e : v) VisitDoubles(e, f);
  } else if constexpr (requires { v.has_value(); *v; }) {
    if (v) VisitDoubles(*v, f);
  }
}

}  // namespace host::json
