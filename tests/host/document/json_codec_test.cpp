// The document text is written straight from the data; it must be byte for
// byte what the tree of the same data dumps with an indent of 2 (the form
// every saved file has had), for every record kind and for odd values.
#include "host/document/json_codec.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "host/document/document_fields.h"
#include "host/document/document_file.h"
#include "host/document/document_kinds.h"
#include "tests/support/document_builder.h"

namespace {

using namespace host;
using host::json::Json;

// Calls the library's internal serializer because the public dump() cannot start at a given depth.
// The arguments ask for line breaks, unescaped non-ASCII text and steps of 2; indent is the depth
// at which the value already stands, so closing brackets line up with it.
std::string TreeText(const Json& j, int indent) {
  std::string out;
  nlohmann::detail::serializer<Json> s(nlohmann::detail::output_adapter<char>(out), ' ',
                                       nlohmann::json::error_handler_t::strict);
  s.dump(j, true, false, 2, static_cast<unsigned>(indent));
  return out;
}

// Includes both zeros, the smallest subnormal, the largest finite double and values on either side
// of the change to exponent form. Infinities and NaN stay out because the writer refuses them.
const std::vector<double> kDoubles = {0.1,   1e300, -0.0,     5e-324, 1e15,     1e16,   123456789012345678.0,
                                      -1.5e-5, 1e-4, 0.00001, 2.5,    -1e-300, 1e21, 0.0, 1.7976931348623157e308};

// The control characters are given with their length of 8, and the zero unit is joined on
// separately, since a plain literal would end at it.
const std::vector<std::u16string> kTexts = {
    u"",
    u"plain",
    u"\"quoted\" and \\back\\slashed/",
    std::u16string(u"\x01\b\t\n\f\r\x1F\x7F", 8) + std::u16string(1, u'\0') + u"end",
    u"line\u2028para\u2029",
    u"\U0001F600 and \U00010000 and \U0010FFFF",
    u"caf\u00E9 \u4E2D\uFEFF\uFFFC",
    u"x" + std::u16string(1, u'\xD83D') + u"y",  // a lone high surrogate
    std::u16string(1, u'\xDC00'),                // a lone low one
    // a lone high one before a pair, after text written as several bytes a unit
    u"caf\u00E9 \u4E2D\t" + std::u16string(1, u'\xD83D') + u"\U0001F600",
    u"\U0001F600" + std::u16string(1, u'\xDE00'),  // a pair, then a lone low one
};

// Sets every member to a value picked by `n`, so the cases between them
// cover defaults left out, limits, odd numbers and texts, empty and filled lists.
struct Filler {
  // The position in the sequence of picks. Each draw advances it, so neighbouring members get
  // different values and a failing seed can be repeated exactly.
  std::size_t n;
  std::size_t Next() { return n++; }

  // Picks a branch by type at compile time and calls itself for nested values. The order of the
  // branches matters where a type fits more than one.
  template <class T>
  void operator()(T& v) {
    // Must come before the integral branch, which would also accept bool.
    if constexpr (std::is_same_v<T, bool>) {
      v = Next() % 2 == 0;
    } else if constexpr (std::is_integral_v<T>) {
      const std::size_t k = Next() % 4;
      // Starting at n = 5, two integers get the maximum (5 % 4 = 1) and then 0 (6 % 4 = 2). For
      // unsigned types the minimum is 0 as well.
      v = k == 0 ? std::numeric_limits<T>::min() : k == 1 ? std::numeric_limits<T>::max() : k == 2 ? T{0} : T{1};
    } else if constexpr (std::is_same_v<T, double>) {
      v = kDoubles[Next() % kDoubles.size()];
    } else if constexpr (std::is_same_v<T, std::u16string>) {
      // Strings also have push_back, so without this branch they would be filled as lists of at
      // most two units.
      v = kTexts[Next() % kTexts.size()];
    } else if constexpr (std::is_same_v<T, ChangeKind>) {
      v = Next() % 2 ? ChangeKind::kInsert : ChangeKind::kDelete;
    } else if constexpr (std::is_same_v<T, PMRect>) {
      double d[4];
      for (double& e : d) (*this)(e);
      v = PMRect(d[0], d[1], d[2], d[3]);
    } else if constexpr (std::is_same_v<T, PMMatrix>) {
      double d[6];
      for (double& e : d) (*this)(e);
      v = PMMatrix(d[0], d[1], d[2], d[3], d[4], d[5]);
    } else if constexpr (std::is_same_v<T, CompositionBox>) {
      CompositionData d;
      (*this)(d);
      v = d;
    } else if constexpr (std::is_same_v<T, AttributeListBox>) {
      // One draw in three leaves the box without a list, so the absent form is written too.
      if (Next() % 3 == 0) {
        v.reset();
      } else {
        AttributeList list;
        (*this)(list);
        v = std::move(list);
      }
    } else if constexpr (json::HasFields<T>) {
      // Walks the codec's own field list in order, so a member added to that list is filled
      // without a change here; one missing from it keeps its default.
      std::apply([&](const auto&... field) { ((*this)(v.*(field.member)), ...); }, json::FieldList<T>::Get());
    } else if constexpr (requires { v.has_value(); v.reset(); }) {
      if (Next() % 3 == 0) {
        v.reset();
      } else {
        typename T::value_type e{};
        (*this)(e);
        v = std::move(e);
      }
    } else if constexpr (requires { v.push_back(typename T::value_type{}); }) {
      v.clear();
      // Gives 0, 1 or 2 elements, enough for the empty form and for the separator between two.
      const std::size_t count = Next() % 3;
      for (std::size_t i = 0; i < count; ++i) {
        typename T::value_type e{};
        (*this)(e);
        v.push_back(std::move(e));
      }
    } else if constexpr (requires { v.insert(typename T::value_type{}); }) {
      v.clear();
      // The set may end up smaller than count, since an equal element is not inserted twice.
      const std::size_t count = Next() % 3;
      for (std::size_t i = 0; i < count; ++i) {
        typename T::value_type e{};
        (*this)(e);
        v.insert(std::move(e));
      }
    } else if constexpr (requires { std::tuple_size<T>::value; }) {
      for (auto& e : v) (*this)(e);
    } else {
      // A HostId.
      std::uint32_t id = 0;
      (*this)(id);
      v = T(id);
    }
  }
};

template <class R>
void ExpectSameTextAsTree(const R& r, const std::string& what) {
  // Depth 4 is where a record's object stands in the file, two steps of 2 inside the top object
  // and its "objects" list. Depth 0 alone would not show a writer that ignores its indent.
  for (int indent : {0, 4}) {
    std::string out;
    json::Codec<R>::Put(out, r, indent);
    EXPECT_EQ(out, TreeText(json::Codec<R>::Write(r), indent)) << what << " at " << indent;
  }
}

template <std::size_t... I>
void CheckEveryKind(std::size_t seed, std::index_sequence<I...>) {
  (
      [&] {
        using R = RecordKindAt<I>;
        const R defaults{};
        ExpectSameTextAsTree(defaults, "default record " + std::to_string(I));
        R r{};
        Filler{seed + I}(r);
        ExpectSameTextAsTree(r, "record " + std::to_string(I) + " seed " + std::to_string(seed));
      }(),
      ...);
}

TEST(DocumentText, EveryRecordKindIsWrittenAsItsTreeDumps) {
  // Forty consecutive starts are more than the 15 numbers and 11 texts, so a member drawn first
  // meets its whole list.
  for (std::size_t seed = 0; seed < 40; ++seed) {
    CheckEveryKind(seed, std::make_index_sequence<kRecordKinds>());
  }
}

TEST(DocumentText, ScalarsAndTextsAreWrittenAsTheirTreesDump) {
  for (const double d : kDoubles) ExpectSameTextAsTree(d, std::to_string(d));
  for (const std::u16string& t : kTexts) ExpectSameTextAsTree(t, "a text");
  // This value has no positive counterpart in its type, so a writer that negates it first would
  // overflow.
  ExpectSameTextAsTree(std::numeric_limits<std::int64_t>::min(), "int64 min");
  // Too large for a signed 64-bit integer, so it must be written as unsigned.
  ExpectSameTextAsTree(std::numeric_limits<std::uint64_t>::max(), "uint64 max");
  ExpectSameTextAsTree(std::numeric_limits<std::int32_t>::min(), "int32 min");
  ExpectSameTextAsTree(std::vector<std::u16string>{}, "an empty list");
  ExpectSameTextAsTree(std::optional<double>{}, "none");
  std::string all;
  // Starts at 1; the zero unit is covered by one of the texts above.
  for (int c = 1; c < 0x80; ++c) all.push_back(static_cast<char>(c));
  std::string out;
  json::PutEscaped(out, all);
  EXPECT_EQ(out, Json(all).dump(2, ' ', false, nlohmann::json::error_handler_t::strict));
  // Member names, plain and needing escapes, at indents 0 and 4 after other text.
  for (const int indent : {0, 4}) {
    Json tree = Json::object();
    // The text already present must survive, as the writer appends to a shared string.
    std::string put = "before";
    json::PutObject obj(put, indent);
    // The names are not in sorted order, so both sides must keep the order of insertion.
    for (const std::string& name : {std::string("uid"), all, std::string(), std::string("a\"b")}) {
      tree[name] = 7;
      // The key goes out first and its value is then appended straight to the same string; End
      // closes the object after the last pair.
      obj.Key(name);
      json::PutInteger(put, std::int64_t{7});
    }
    obj.End();
    EXPECT_EQ(put, "before" + TreeText(tree, indent)) << indent;
  }
}

// JSON has no form for these values, and the library's dump would quietly write null. The direct
// writer throws instead, so a save cannot lose the number unnoticed.
TEST(DocumentText, ANumberThatIsNotFiniteIsRefused) {
  std::string out;
  EXPECT_THROW(json::PutDouble(out, std::numeric_limits<double>::infinity()), DocumentError);
  EXPECT_THROW(json::PutDouble(out, std::numeric_limits<double>::quiet_NaN()), DocumentError);
}

// The whole file against the tree the writer once built: the top members,
// then each object with "uid", "kind", "class", "switched_off" before its record's.
std::string DocumentTree(const DocumentData& data) {
  Json doc = Json::object();
  doc["format"] = "qdxhost-document";
  doc["version"] = kDocumentFormatVersion;
  doc["root"] = data.root;
  doc["next_uid"] = data.next_uid;
  doc["objects"] = Json::array();
  for (const auto& [uid, object] : data.objects) {
    Json j = Json::object();
    // The order of these assignments is the order of the members in the expected text.
    j["uid"] = uid;
    j["kind"] = std::string(KindName(object.record));
    // The class is left out when it is the kind's default, and the next line leaves out an empty
    // set in the same way.
    if (object.class_id != DefaultClassOf(object.record)) j["class"] = json::Codec<ClassID>::Write(object.class_id);
    if (!object.switched_off.empty()) j["switched_off"] = json::Codec<InterfaceSet>::Write(object.switched_off);
    // The record's fields join the same object after the common members; they are not nested under
    // a name of their own.
    VisitRecord([&](const auto& r) { json::WriteFields(j, r); }, object.record);
    doc["objects"].push_back(std::move(j));
  }
  return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::strict) + "\n";
}

TEST(DocumentText, AWholeDocumentIsWrittenAsItsTreeDumps) {
  hosttest::DocumentBuilder b;
  AttributeData odd = hosttest::RealAttr(u"cSize", -0.0, u"\"-0\"\\\u2028");
  odd.int_value = std::numeric_limits<std::int32_t>::min();
  AttributeData big = hosttest::RealAttr(u"cLeading", 1e300);
  big.int_value = std::numeric_limits<std::int32_t>::max();
  const UID body = b.ParagraphStyle(u"Body \"q\"\t").Attr(odd).Attr(big).Attr(hosttest::RealAttr(u"cTracking", 0.1)).Uid();
  const UID red = b.Swatch(u"Red", 5, {0.1, 5e-324, 1e16});
  auto story = b.Story();
  // The lowest int is written as a subtraction because 2147483648 does not fit an int before the
  // minus sign is applied.
  story.Paragraph(body, {hosttest::UnderlineTypeAttr(-2147483647 - 1, 2147483647)})
      .Text(u"\x01\x1F\U0001F600\u2028" + std::u16string(1, u'\xD800'), body,
            {hosttest::ObjectAttr(u"cColor", red, u"Red")})
      .End();
  story.Para(u"", body);
  b.Object(ClassID(0x1234), PlainObjectRecord{});
  for (const DocumentData& data : {b.Build(), hosttest::DocumentBuilder(false).Build()}) {
    EXPECT_EQ(WriteDocument(data), DocumentTree(data));
  }
}

}  // namespace
