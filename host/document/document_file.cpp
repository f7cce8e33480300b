#include "host/document/document_file.h"

#include <algorithm>
#include <set>
#include <vector>

#include "host/document/document_fields.h"
#include "host/document/document_kinds.h"
#include "host/document/json_codec.h"
#include "host/values/file_bytes.h"

namespace host {

namespace {

using json::Json;

constexpr std::string_view kFormat = "qdxhost-document";

// Checks the tree while it is parsed, in one pass: bounds the nesting and
// refuses a member named twice in one object (which would otherwise be read
// as the last one). A problem stops the parse at once.
struct GuardStop {
  std::string message;
};

class Guard {
 public:
  bool operator()(int depth, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
      case Json::parse_event_t::array_start:
        if (depth >= static_cast<int>(kMaxDocumentJsonDepth)) {
          throw GuardStop{"nested more than " + std::to_string(kMaxDocumentJsonDepth) + " levels deep"};
        }
        m_Keys.emplace_back();
        break;
      case Json::parse_event_t::key: {
        const std::string& name = parsed.get_ref<const std::string&>();
        if (!m_Keys.empty() && !m_Keys.back().insert(name).second) {
          throw GuardStop{"the member \"" + name + "\" appears twice in one object"};
        }
        break;
      }
      case Json::parse_event_t::object_end:
      case Json::parse_event_t::array_end:
        if (!m_Keys.empty()) m_Keys.pop_back();
        break;
      case Json::parse_event_t::value:
        break;
    }
    return true;
  }

 private:
  std::vector<std::set<std::string>> m_Keys;
};

// The parser's message without its prefix, with the bytes it quotes (which
// may be anything) made printable.
std::string ParseErrorText(const nlohmann::json::parse_error& e) {
  std::string what = e.what();
  const std::size_t colon = what.find(": ");
  if (colon != std::string::npos) what = what.substr(colon + 2);
  for (char& c : what) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u >= 0x7F) c = '?';
  }
  return "invalid JSON near byte " + std::to_string(e.byte) + " (" + what + ")";
}

std::size_t FirstNonBlank(std::string_view bytes) {
  std::size_t i = 0;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") i = 3;  // a byte order mark from an editor
  while (i < bytes.size() && (bytes[i] == ' ' || bytes[i] == '\t' || bytes[i] == '\n' || bytes[i] == '\r')) ++i;
  return i;
}

template <std::size_t... I>
void ReadRecord(const Json& j, ObjectRecord& record, json::ReadContext& ctx, std::index_sequence<I...>) {
  const std::size_t index = record.index();
  (
      [&] {
        if (I != index) return;
        using R = std::variant_alternative_t<I, ObjectRecord>;
        json::ReadFields(j, std::get<I>(record), ctx, {"uid", "kind", "class", "switched_off"});
        if constexpr (std::is_same_v<R, StoryRecord>) {
          // A hand-written story without "own_length" has no threads after its text.
          if (!j.contains("own_length")) {
            auto& story = std::get<I>(record);
            story.own_length = static_cast<std::int32_t>(std::min<std::size_t>(story.text.size(), 0x7FFFFFFF));
          }
        }
      }(),
      ...);
}

ObjectData ReadObject(const Json& j, UID* uid, json::ReadContext& ctx) {
  if (!j.is_object()) ctx.Fail("expected an object");
  if (!j.contains("uid")) ctx.Fail("an object without \"uid\"");
  if (!j.contains("kind")) ctx.Fail("an object without \"kind\"");
  {
    json::ReadContext::Scope scope(ctx, "uid");
    json::Codec<UID>::Read(j["uid"], *uid, ctx);
    if (*uid == kInvalidUID) ctx.Fail("UID 0 names no object");
  }
  ObjectData object;
  {
    json::ReadContext::Scope scope(ctx, "kind");
    const Json& kind = j["kind"];
    if (!kind.is_string() || !MakeRecordOfKind(kind.get_ref<const std::string&>(), &object.record)) {
      ctx.Fail("unknown kind " + kind.dump());
    }
  }
  object.class_id = DefaultClassOf(object.record);
  if (j.contains("class")) {
    json::ReadContext::Scope scope(ctx, "class");
    json::Codec<ClassID>::Read(j["class"], object.class_id, ctx);
    if (!KindAllowsClass(object.record, object.class_id)) {
      ctx.Fail("class " + FormatHostId(object.class_id) + " is not a class of kind \"" +
               std::string(KindName(object.record)) + "\"");
    }
  }
  if (j.contains("switched_off")) {
    json::ReadContext::Scope scope(ctx, "switched_off");
    json::Codec<std::set<PMIID>>::Read(j["switched_off"], object.switched_off, ctx);
  }
  ReadRecord(j, object.record, ctx, std::make_index_sequence<std::variant_size_v<ObjectRecord>>());
  return object;
}

Json WriteObject(UID uid, const ObjectData& object) {
  Json j = Json::object();
  j["uid"] = uid;
  j["kind"] = std::string(KindName(object.record));
  if (object.class_id != DefaultClassOf(object.record)) j["class"] = json::Codec<ClassID>::Write(object.class_id);
  if (!object.switched_off.empty()) j["switched_off"] = json::Codec<std::set<PMIID>>::Write(object.switched_off);
  std::visit([&](const auto& r) { json::WriteFields(j, r); }, object.record);
  return j;
}

}  // namespace

bool LooksLikeDocument(std::string_view bytes) {
  const std::size_t i = FirstNonBlank(bytes);
  if (i >= bytes.size() || bytes[i] != '{') return false;
  std::size_t k = i + 1;
  while (k < bytes.size() && (bytes[k] == ' ' || bytes[k] == '\t' || bytes[k] == '\n' || bytes[k] == '\r')) ++k;
  return bytes.substr(k, 8) == "\"format\"";
}

DocumentData ReadDocument(std::string_view bytes, const std::string& source) {
  json::ReadContext ctx(source);
  if (bytes.empty()) ctx.Fail("not a document file (the file is empty)");
  if (bytes.size() > kMaxDocumentFileBytes) ctx.Fail("not a document file (larger than the host reads)");
  if (bytes.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
    ctx.Fail("not a document file (it is a compound file)");
  }
  const std::size_t first = FirstNonBlank(bytes);
  if (first >= bytes.size() || bytes[first] != '{') ctx.Fail("not a document file");
  const std::string_view body = bytes.substr(first);

  Json root;
  try {
    root = Json::parse(body.begin(), body.end(), Guard(), true);
  } catch (const GuardStop& stop) {
    ctx.Fail("damaged document file: " + stop.message);
  } catch (const nlohmann::json::parse_error& e) {
    ctx.Fail("damaged document file: " + ParseErrorText(e));
  } catch (const nlohmann::json::exception& e) {
    ctx.Fail(std::string("damaged document file: ") + e.what());
  }
  if (!root.is_object() || root.empty() || root.begin().key() != "format" || root.begin().value() != kFormat) {
    ctx.Fail("not a document file (it does not begin with \"format\": \"qdxhost-document\")");
  }

  DocumentData data;
  std::int32_t version = 0;
  bool haveObjects = false;
  bool haveNextUid = false;
  for (auto it = root.begin(); it != root.end(); ++it) {
    const std::string& key = it.key();
    json::ReadContext::Scope scope(ctx, key);
    if (key == "format") continue;
    if (key == "version") {
      json::Codec<std::int32_t>::Read(it.value(), version, ctx);
    } else if (key == "root") {
      json::Codec<UID>::Read(it.value(), data.root, ctx);
    } else if (key == "next_uid") {
      json::Codec<UID>::Read(it.value(), data.next_uid, ctx);
      haveNextUid = true;
    } else if (key == "objects") {
      haveObjects = true;
    } else {
      ctx.Fail("unknown member");
    }
  }
  if (version < 1) ctx.Fail("the document has no valid \"version\"");
  if (version > kDocumentFormatVersion) {
    ctx.Fail("document version " + std::to_string(version) + " is newer than this host reads (up to " +
             std::to_string(kDocumentFormatVersion) + ")");
  }
  if (!haveObjects) ctx.Fail("the document has no \"objects\"");
  const Json& objects = root["objects"];
  if (!objects.is_array()) ctx.Fail("\"objects\" is not a list");
  std::size_t i = 0;
  for (const Json& j : objects) {
    json::ReadContext::Scope scope(ctx, "objects[" + std::to_string(i++) + "]");
    UID uid = kInvalidUID;
    ObjectData object = ReadObject(j, &uid, ctx);
    if (!data.objects.emplace(uid, std::move(object)).second) ctx.Fail("UID " + std::to_string(uid) + " twice");
  }
  // A hand-written file may leave the next UID to the host.
  if (!haveNextUid && !data.objects.empty() && data.objects.rbegin()->first < 0xFFFFFFFFu) {
    data.next_uid = data.objects.rbegin()->first + 1;
  }
  ValidateDocument(data, source);
  return data;
}

// The same text as the whole tree dumped with an indent of 2, written an
// object at a time so no tree of the whole document is built.
void WriteDocumentPieces(const DocumentData& data, const std::function<void(std::string_view)>& put) {
  constexpr std::size_t kPiece = std::size_t{64} << 10;
  ValidateDocument(data, "document");
  auto dump = [](const Json& j) { return j.dump(2, ' ', false, nlohmann::json::error_handler_t::strict); };
  std::string out = "{\n  \"format\": " + dump(Json(std::string(kFormat))) + ",\n  \"version\": " +
                    dump(Json(kDocumentFormatVersion)) + ",\n  \"root\": " + dump(Json(data.root)) +
                    ",\n  \"next_uid\": " + dump(Json(data.next_uid)) + ",\n  \"objects\": ";
  if (data.objects.empty()) {
    out += "[]";
  } else {
    out += "[";
    bool first = true;
    for (const auto& [uid, object] : data.objects) {
      out += first ? "\n    " : ",\n    ";
      first = false;
      // Texts are escaped, so every line break is the layout's own.
      for (char c : dump(WriteObject(uid, object))) {
        out += c;
        if (c == '\n') out += "    ";
      }
      if (out.size() >= kPiece) {
        put(out);
        out.clear();
      }
    }
    out += "\n  ]";
  }
  out += "\n}\n";
  put(out);
}

std::string WriteDocument(const DocumentData& data) {
  std::string out;
  WriteDocumentPieces(data, [&out](std::string_view piece) { out += piece; });
  return out;
}

DocumentData ReadDocumentFile(const std::string& path) {
  std::string bytes;
  std::string error;
  if (!ReadWholeFile(path, kMaxDocumentFileBytes, &bytes, &error)) {
    throw DocumentError(path + ": cannot be read (" + error + ")");
  }
  return ReadDocument(bytes, path);
}

void WriteDocumentFile(const DocumentData& data, const std::string& path) {
  const std::string bytes = WriteDocument(data);
  std::string error;
  if (!WriteFileReplacing(path, bytes, &error)) throw DocumentError(path + ": cannot be written (" + error + ")");
}

}  // namespace host
