#include "host/document/document_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <istream>
#include <streambuf>

#include <algorithm>
#include <exception>
#include <optional>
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
        using R = RecordKindAt<I>;
        R& held = *RecordIf<R>(&record);
        json::ReadFields(j, held, ctx, {"uid", "kind", "class", "switched_off"});
        if constexpr (std::is_same_v<R, StoryRecord>) {
          // A hand-written story without "own_length" has no threads after its text.
          if (!j.contains("own_length")) {
            auto& story = held;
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
    json::Codec<InterfaceSet>::Read(j["switched_off"], object.switched_off, ctx);
  }
  ReadRecord(j, object.record, ctx, std::make_index_sequence<kRecordKinds>());
  return object;
}

// The text of one object `indent` spaces in: the members in the order the
// reader's messages and older files know ("uid", "kind", "class",
// "switched_off", then the record's), with the dump's layout.
void PutObjectText(std::string& out, UID uid, const ObjectData& object, int indent) {
  json::PutObject j(out, indent);
  j.Key("uid");
  json::Codec<UID>::Put(out, uid, j.Inner());
  j.Key("kind");
  json::PutEscaped(out, KindName(object.record));
  if (object.class_id != DefaultClassOf(object.record)) {
    j.Key("class");
    json::Codec<ClassID>::Put(out, object.class_id, j.Inner());
  }
  if (!object.switched_off.empty()) {
    j.Key("switched_off");
    json::Codec<InterfaceSet>::Put(out, object.switched_off, j.Inner());
  }
  VisitRecord([&](const auto& r) { json::PutFields(j, out, r); }, object.record);
  j.End();
}

// A problem the guards find stops the parse at once.
struct GuardStop {
  std::string message;
};

// Reads the file in one pass without a tree of the whole document: bounds
// the nesting, refuses a member named twice in one object (which would
// otherwise be read as the last one), keeps the few members of the top
// object as small trees, and reads each element of "objects" into the data
// as soon as it is complete, dropping its tree. Problems are reported in the
// order a whole tree read first would give them: the JSON's own problems
// first, then the top object's, then the first object's, so a failed object
// read is kept and the parse goes on.
class DocumentReader {
 public:
  using string_t = Json::string_t;
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using binary_t = Json::binary_t;

  DocumentReader(DocumentData& data, json::ReadContext& ctx) : m_Data(data), m_Ctx(ctx) {}

  bool null() { return Value([](auto& b) { return b.null(); }); }
  bool boolean(bool v) { return Value([&](auto& b) { return b.boolean(v); }); }
  bool number_integer(number_integer_t v) { return Value([&](auto& b) { return b.number_integer(v); }); }
  bool number_unsigned(number_unsigned_t v) { return Value([&](auto& b) { return b.number_unsigned(v); }); }
  bool number_float(number_float_t v, const string_t& text) {
    return Value([&](auto& b) { return b.number_float(v, text); });
  }
  bool string(string_t& v) { return Value([&](auto& b) { return b.string(v); }); }
  bool binary(binary_t& v) { return Value([&](auto& b) { return b.binary(v); }); }

  bool start_object(std::size_t n) {
    Open();
    if (m_Depth == 1) return true;  // the top object itself
    if (m_Depth == 3 && m_InObjects && m_ObjectsIsList) StartPart();
    return m_Part->start_object(n);
  }
  bool key(string_t& name) {
    if (!AddKey(name)) throw GuardStop{"the member \"" + name + "\" appears twice in one object"};
    if (m_Depth == 1) {
      m_Members.emplace_back(name, Json());
      m_InObjects = name == "objects";
      StartPart(&m_Members.back().second);
      return true;
    }
    return m_Part->key(name);
  }
  bool end_object() {
    Close();
    if (m_Depth == 0) return true;
    const bool ok = m_Part->end_object();
    Ended();
    return ok;
  }
  bool start_array(std::size_t n) {
    Open();
    if (m_Depth == 2 && m_InObjects) {
      m_ObjectsIsList = true;
      return true;
    }
    if (m_Depth == 3 && m_InObjects && m_ObjectsIsList) StartPart();
    return m_Part->start_array(n);
  }
  bool end_array() {
    Close();
    if (m_Depth == 1 && m_InObjects && m_ObjectsIsList) return true;
    const bool ok = m_Part->end_array();
    Ended();
    return ok;
  }
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& e) {
    throw e;  // of the kind the parser made
  }

  // The top object's members in file order, "objects" holding nothing when it was a list.
  const std::vector<std::pair<std::string, Json>>& Members() const { return m_Members; }
  bool ObjectsIsList() const { return m_ObjectsIsList; }
  const std::exception_ptr& ObjectFailure() const { return m_ObjectFailure; }

 private:
  using Builder = nlohmann::detail::json_sax_dom_parser<Json>;

  void Open() {
    if (m_Depth >= kMaxDocumentJsonDepth) {
      throw GuardStop{"nested more than " + std::to_string(kMaxDocumentJsonDepth) + " levels deep"};
    }
    ++m_Depth;
    m_Levels.push_back({m_Names.size(), {}});
  }
  void Close() {
    --m_Depth;
    m_Names.resize(m_Levels.back().first);
    m_Levels.pop_back();
  }
  // False when the open object has the member already. An object has a few
  // members, compared in a short list; past kFewKeys they go into a set, so
  // a hostile object of very many members costs no quadratic time.
  bool AddKey(const std::string& name) {
    static constexpr std::size_t kFewKeys = 16;
    KeyLevel& level = m_Levels.back();
    if (level.many.empty() && m_Names.size() - level.first < kFewKeys) {
      for (std::size_t i = level.first; i < m_Names.size(); ++i) {
        if (m_Names[i] == name) return false;
      }
      m_Names.push_back(name);
      return true;
    }
    if (level.many.empty()) level.many.insert(m_Names.begin() + static_cast<std::ptrdiff_t>(level.first), m_Names.end());
    return level.many.insert(name).second;
  }
  // A value of the top object, or an element of the objects list, begins.
  void StartPart(Json* target = nullptr) {
    m_Element = Json();
    m_Part.emplace(target ? *target : m_Element, true);
  }
  template <class F>
  bool Value(F&& f) {
    const bool element = m_Depth == 2 && m_InObjects && m_ObjectsIsList;
    if (element) StartPart();
    const bool ok = f(*m_Part);
    if (element) Ended();
    return ok;
  }
  // A value just ended: an element of the list is read into the data.
  void Ended() {
    if (!m_InObjects || !m_ObjectsIsList) return;
    if (m_Depth != 2) return;
    const std::size_t i = m_Index++;
    if (!m_ObjectFailure) {
      try {
        json::ReadContext::Scope scope(m_Ctx, "objects[" + std::to_string(i) + "]");
        UID uid = kInvalidUID;
        ObjectData object = ReadObject(m_Element, &uid, m_Ctx);
        if (!m_Data.objects.emplace(uid, std::move(object)).second) {
          m_Ctx.Fail("UID " + std::to_string(uid) + " twice");
        }
      } catch (...) {
        m_ObjectFailure = std::current_exception();
      }
    }
    m_Element = Json();
  }

  DocumentData& m_Data;
  json::ReadContext& m_Ctx;
  std::size_t m_Depth = 0;  // containers open
  // The member names of the open objects: each level's first few in
  // m_Names from `first`, all of them in `many` once there are more.
  struct KeyLevel {
    std::size_t first = 0;
    std::set<std::string> many;
  };
  std::vector<KeyLevel> m_Levels;
  std::vector<std::string> m_Names;
  std::vector<std::pair<std::string, Json>> m_Members;
  bool m_InObjects = false;      // inside the top object's "objects" member
  bool m_ObjectsIsList = false;  // and it is a list (else it is kept whole)
  std::size_t m_Index = 0;
  Json m_Element;
  std::optional<Builder> m_Part;
  std::exception_ptr m_ObjectFailure;
};

}  // namespace

bool LooksLikeDocument(std::string_view bytes) {
  const std::size_t i = FirstNonBlank(bytes);
  if (i >= bytes.size() || bytes[i] != '{') return false;
  std::size_t k = i + 1;
  while (k < bytes.size() && (bytes[k] == ' ' || bytes[k] == '\t' || bytes[k] == '\n' || bytes[k] == '\r')) ++k;
  return bytes.substr(k, 8) == "\"format\"";
}

namespace {

// The document from its body (the bytes from its first '{' on), which
// parse() hands to the reader.
template <class Parse>
DocumentData ParseDocument(json::ReadContext& ctx, Parse&& parse) {
  DocumentData data;
  DocumentReader reader(data, ctx);
  try {
    parse(reader);
  } catch (const GuardStop& stop) {
    ctx.Fail("damaged document file: " + stop.message);
  } catch (const nlohmann::json::parse_error& e) {
    ctx.Fail("damaged document file: " + ParseErrorText(e));
  } catch (const nlohmann::json::exception& e) {
    ctx.Fail(std::string("damaged document file: ") + e.what());
  }
  const auto& members = reader.Members();
  if (members.empty() || members.front().first != "format" || members.front().second != kFormat) {
    ctx.Fail("not a document file (it does not begin with \"format\": \"qdxhost-document\")");
  }

  std::int32_t version = 0;
  bool haveObjects = false;
  bool haveNextUid = false;
  const Json* objects = nullptr;
  for (const auto& [key, value] : members) {
    json::ReadContext::Scope scope(ctx, key);
    if (key == "format") continue;
    if (key == "version") {
      json::Codec<std::int32_t>::Read(value, version, ctx);
    } else if (key == "root") {
      json::Codec<UID>::Read(value, data.root, ctx);
    } else if (key == "next_uid") {
      json::Codec<UID>::Read(value, data.next_uid, ctx);
      haveNextUid = true;
    } else if (key == "objects") {
      haveObjects = true;
      objects = &value;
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
  if (!reader.ObjectsIsList() && !objects->is_array()) ctx.Fail("\"objects\" is not a list");
  if (reader.ObjectFailure()) std::rethrow_exception(reader.ObjectFailure());
  // A hand-written file may leave the next UID to the host.
  if (!haveNextUid && !data.objects.empty() && data.objects.LastUID() < 0xFFFFFFFFu) {
    data.next_uid = data.objects.LastUID() + 1;
  }
  ValidateDocument(data, ctx.Source());
  return data;
}

// The checks of a file's first bytes: the offset of its body.
std::size_t CheckHead(std::string_view bytes, json::ReadContext& ctx) {
  if (bytes.empty()) ctx.Fail("not a document file (the file is empty)");
  if (bytes.size() > kMaxDocumentFileBytes) ctx.Fail("not a document file (larger than the host reads)");
  if (bytes.substr(0, 8) == std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)) {
    ctx.Fail("not a document file (it is a compound file)");
  }
  const std::size_t first = FirstNonBlank(bytes);
  if (first >= bytes.size() || bytes[first] != '{') ctx.Fail("not a document file");
  return first;
}

}  // namespace

DocumentData ReadDocument(std::string_view bytes, const std::string& source) {
  json::ReadContext ctx(source);
  const std::string_view body = bytes.substr(CheckHead(bytes, ctx));
  return ParseDocument(ctx, [&](DocumentReader& reader) { Json::sax_parse(body.begin(), body.end(), &reader); });
}

// The same text as the whole tree dumped with an indent of 2, written an
// object at a time straight from the data (no tree, not even of an object).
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
    // Each object written straight into the piece, two levels in.
    for (const auto& [uid, object] : data.objects) {
      out += first ? "\n    " : ",\n    ";
      first = false;
      PutObjectText(out, uid, object, 4);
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

namespace {

// A document file read in pieces as the parser asks, so its bytes are never
// held whole: the first piece is checked as a file's head, then parsed on
// from its body. A read failure, or more bytes than the host reads, ends the
// bytes and is kept for the message.
class FileBytes final : public std::streambuf {
 public:
  static constexpr std::size_t kPiece = std::size_t{64} << 10;

  explicit FileBytes(const std::string& path) : m_Fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    if (m_Fd < 0) {
      m_Failure = std::strerror(errno);
      return;
    }
    struct stat st {};
    if (::fstat(m_Fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      m_Failure = "not a regular file";
    } else if (static_cast<std::uint64_t>(st.st_size) > kMaxDocumentFileBytes) {
      m_Failure = "the file is too large";
    }
  }
  ~FileBytes() override {
    if (m_Fd >= 0) ::close(m_Fd);
  }
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;

  const std::string& Failure() const { return m_Failure; }
  // The first piece (fewer bytes only at the file's end); the stream then
  // gives the bytes from `from` on.
  std::string_view Head() {
    Fill();
    return std::string_view(m_Buffer.data(), m_Size);
  }
  void StartAt(std::size_t from) { setg(m_Buffer.data(), m_Buffer.data() + from, m_Buffer.data() + m_Size); }
  bool AtEnd() const { return m_End; }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!Fill()) return traits_type::eof();
    setg(m_Buffer.data(), m_Buffer.data(), m_Buffer.data() + m_Size);
    return traits_type::to_int_type(*gptr());
  }

 private:
  // Reads the next piece (a full one unless the file ends); false at the end.
  bool Fill() {
    m_Size = 0;
    if (m_Fd < 0 || !m_Failure.empty() || m_End) return false;
    while (m_Size < m_Buffer.size()) {
      const ssize_t got = ::read(m_Fd, m_Buffer.data() + m_Size, m_Buffer.size() - m_Size);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        m_Failure = std::strerror(errno);
        m_Size = 0;
        return false;
      }
      if (got == 0) {
        m_End = true;
        break;
      }
      m_Size += static_cast<std::size_t>(got);
    }
    m_Total += m_Size;
    if (m_Total > kMaxDocumentFileBytes) {
      m_Failure = "the file is too large";
      m_Size = 0;
      return false;
    }
    return m_Size > 0;
  }

  int m_Fd = -1;
  std::string m_Failure;
  std::vector<char> m_Buffer = std::vector<char>(kPiece);
  std::size_t m_Size = 0;
  std::uint64_t m_Total = 0;
  bool m_End = false;
};

}  // namespace

DocumentData ReadDocumentFile(const std::string& path) {
  FileBytes file(path);
  auto unreadable = [&] { return DocumentError(path + ": cannot be read (" + file.Failure() + ")"); };
  if (!file.Failure().empty()) throw unreadable();
  const std::string_view head = file.Head();
  if (!file.Failure().empty()) throw unreadable();
  json::ReadContext ctx(path);
  const std::size_t first = FirstNonBlank(head);
  if (first >= head.size() && !file.AtEnd()) {
    // Nothing but blanks in the first piece: read whole, as any file may be.
    std::string bytes;
    std::string error;
    if (!ReadWholeFile(path, kMaxDocumentFileBytes, &bytes, &error)) {
      throw DocumentError(path + ": cannot be read (" + error + ")");
    }
    return ReadDocument(bytes, path);
  }
  CheckHead(head, ctx);
  file.StartAt(first);
  std::istream in(&file);
  try {
    DocumentData data = ParseDocument(ctx, [&](DocumentReader& reader) { Json::sax_parse(in, &reader); });
    if (!file.Failure().empty()) throw unreadable();
    return data;
  } catch (const DocumentError&) {
    // Bytes that ended early because they could not be read: that is the problem.
    if (!file.Failure().empty()) throw unreadable();
    throw;
  }
}

void WriteDocumentFile(const DocumentData& data, const std::string& path) {
  const std::string bytes = WriteDocument(data);
  std::string error;
  if (!WriteFileReplacing(path, bytes, &error)) throw DocumentError(path + ": cannot be written (" + error + ")");
}

}  // namespace host
