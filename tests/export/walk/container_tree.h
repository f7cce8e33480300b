/*
 * Two sources fill the same TreeNode structure: ContainerTree loads a container file from disk,
 * and MemoryFolder takes nodes straight from the export's processors without a file. ContainerTree
 * opens the storages, copies the streams and folders recursively into its root node, and then
 * builds its string map from that copy. TreeView is the reading side over either source: it
 * borrows a root node and a resolver function and turns bundles, runs and paragraphs into short
 * texts. Because it only borrows, the nodes and whatever the resolver refers to must outlive the
 * view.
 */
#pragma once
// Reads an exported container back through the code-file reader into a
// plain tree (folders by name and element number, value streams with their
// type code and elements), and resolves string references through the
// book's "StringsMap{}", so a test can look at any node by its path.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "container/container_names.h"
#include "container/ole_storage.h"
#include "container/qdx_out_nodes.h"
#include "import/reader/cf_in_folder.h"
#include "import/reader/cf_ole_in_storage.h"

namespace walktest {

// The type code decides which one of the three containers is filled. Type 0 means that nothing was
// decoded, as for a stream shorter than its two-byte code, and an unlisted type keeps its code
// with no elements.
struct TreeStream {
  std::uint16_t type = 0;
  std::vector<std::int32_t> longs;       // type 6
  std::u16string units;                  // type 5
  std::vector<std::u16string> strings;   // type 11
};

// Children are owned by value and keyed by name and element number together, so "Paragraph[]/" 0
// and 1 are separate entries. Folders and streams have separate maps and may share a name.
struct TreeNode {
  std::map<std::pair<std::string, std::uint32_t>, TreeNode> folders;
  std::map<std::pair<std::string, std::uint32_t>, TreeStream> streams;

  // Never creates an entry: a missing folder gives nullptr. The pointer belongs to this node and
  // lives as long as the entry does.
  const TreeNode* Folder(const std::string& name, std::uint32_t number = 0) const {
    auto it = folders.find({name, number});
    return it == folders.end() ? nullptr : &it->second;
  }
  const TreeStream* Stream(const std::string& name, std::uint32_t number = 0) const {
    auto it = streams.find({name, number});
    return it == streams.end() ? nullptr : &it->second;
  }
  // The element numbers of the folders of that name, in order.
  std::vector<std::uint32_t> Items(const std::string& name) const {
    // The map sorts by name and then number, so the numbers come out ascending whatever order the
    // folders were written in.
    std::vector<std::uint32_t> numbers;
    for (const auto& [key, node] : folders)
      if (key.first == name) numbers.push_back(key.second);
    return numbers;
  }
};

// Reading helpers over a tree whose string references resolve through `strings`.
class TreeView {
 public:
  using Resolver = std::function<std::u16string(std::int32_t)>;
  // Keeps a reference to root, so a temporary node must not be passed.
  TreeView(const TreeNode& root, Resolver strings) : m_Root(root), m_Resolve(std::move(strings)) {}

  const TreeNode& Root() const { return m_Root; }
  std::u16string String(std::int32_t ref) const { return ref == -1 ? u"<none>" : m_Resolve(ref); }

  // The records of a bundle, each column's value resolved as a string.
  std::vector<std::map<std::string, std::u16string>> Records(const TreeNode* bundle) const {
    // Turns columns into rows: element i of each stream goes into record i under the stream's
    // name. Columns holding plain numbers are also sent through the resolver, so their text here
    // means nothing; Number() reads those. A null bundle gives no records.
    std::vector<std::map<std::string, std::u16string>> records;
    if (!bundle) return records;
    for (const auto& [key, stream] : bundle->streams) {
      for (std::size_t i = 0; i < stream.longs.size(); ++i) {
        // The longest column sets the number of records. A shorter one leaves its key out of the
        // later records.
        if (records.size() <= i) records.resize(i + 1);
        records[i][key.first] = String(stream.longs[i]);
      }
    }
    return records;
  }
  // "Attrs{}" as name -> value.
  std::map<std::u16string, std::u16string> Attrs(const TreeNode* node) const {
    std::map<std::u16string, std::u16string> attrs;
    if (!node) return attrs;
    // A repeated name keeps its last value: "listtype" as "off" and later as "bulleted" ends up
    // "bulleted".
    for (auto& record : Records(node->Folder("Attrs{}"))) attrs[record["m_NameRef"]] = record["m_ValueRef"];
    return attrs;
  }
  // A run as a short text: its units, "[name|data]" for a special character
  // or break, "{uid|text}" for a variable, "" for an empty folder; "?" + the
  // condition count in front when it lies under conditions.
  std::u16string Run(const TreeNode& run) const {
    std::u16string out;
    if (const TreeNode* set = run.Folder("ConditionalTextListSet/")) {
      out += u"?";
      // Adding the count to the character 0 gives a digit for counts up to 9: two conditions give
      // "?2".
      out += static_cast<char16_t>(u'0' + set->folders.size());
    }
    if (const TreeStream* text = run.Stream("!1:Unicodes")) out += text->units;
    for (auto& r : Records(run.Folder("!1:SpecialChars{}"))) out += u"[" + r["m_NameRef"] + u"|" + r["m_DataRef"] + u"]";
    for (auto& r : Records(run.Folder("!1:TextVariables{}"))) out += u"{" + r["m_UIDRef"] + u"|" + r["m_ValueRef"] + u"}";
    // A placeholder as "<marker_type[/object_name]:number>", a reference
    // point as "(marker_type point|start|end:number)".
    const auto attrs = Attrs(&run);
    // Shared by placeholders and reference points. A run without the attribute shows "-", so the
    // gap is visible in a failed comparison.
    auto marker = [&] {
      auto it = attrs.find(u"marker_type");
      return it == attrs.end() ? std::u16string(u"-") : it->second;
    };
    if (const TreeNode* holder = run.Folder("!1:PlaceHolders{}")) {
      out += u"<" + marker();
      if (auto it = attrs.find(u"object_name"); it != attrs.end()) out += u"/" + it->second;
      out += u":" + Number(holder, "m_ObjectFolderID") + u">";
    }
    if (const TreeNode* point = run.Folder("!1:RefPoints{}")) {
      const auto records = Records(point);
      // The first record gives the reference type as a string, while the folder number comes from
      // Number(), since it is a value and no string reference. A bundle without records shows "?"
      // for both.
      out += u"(" + marker() + u" " + (records.empty() ? u"?" : records[0].at("m_RefTypeRef")) + u":" +
             Number(point, "m_ObjectFolderID") + u")";
    }
    return out;
  }
  // The first element of a bundle's column as a decimal number.
  static std::u16string Number(const TreeNode* bundle, const std::string& column) {
    // A missing bundle, a missing column and an empty column all give "?", which no number can
    // produce.
    const TreeStream* s = bundle ? bundle->Stream(column) : nullptr;
    if (!s || s->longs.empty()) return u"?";
    const std::string text = std::to_string(s->longs[0]);
    return std::u16string(text.begin(), text.end());
  }
  std::vector<std::u16string> Runs(const TreeNode* paragraph) const {
    std::vector<std::u16string> runs;
    if (!paragraph) return runs;
    // The numbers come from Items() on the same node, so the folder exists and can be
    // dereferenced.
    for (std::uint32_t n : paragraph->Items("TextRun[]/")) runs.push_back(Run(*paragraph->Folder("TextRun[]/", n)));
    return runs;
  }
  // The runs of every paragraph of a "ParagraphsSet/", keyed by element number.
  std::map<std::uint32_t, std::vector<std::u16string>> Paragraphs(const TreeNode* set) const {
    std::map<std::uint32_t, std::vector<std::u16string>> paragraphs;
    if (!set) return paragraphs;
    for (std::uint32_t n : set->Items("Paragraph[]/")) paragraphs[n] = Runs(set->Folder("Paragraph[]/", n));
    return paragraphs;
  }
  std::u16string StyleName(const TreeNode* paragraph) const {
    const TreeStream* ref = paragraph ? paragraph->Stream("StyleRef") : nullptr;
    // Requires exactly one reference. A stream with none or several counts as "<missing>", as does
    // a null paragraph.
    return ref && ref->longs.size() == 1 ? String(ref->longs[0]) : u"<missing>";
  }

 private:
  const TreeNode& m_Root;
  Resolver m_Resolve;
};

// A node layer in memory: the processors' nodes land in a TreeNode.
class MemoryFolder final : public QDX_OutFolder {
 public:
  explicit MemoryFolder(TreeNode& node) : m_Node(node) {}
  void ProcessSubFolder(QDX_OutFolderProcessor& processor, const char* name, std::uint32_t number) override {
    // The subscript creates the node before the processor runs, so a folder stays in the tree even
    // if nothing is put in it. References into a std::map survive later insertions, so child stays
    // valid while its siblings are added.
    MemoryFolder child(m_Node.folders[{name, number}]);
    processor.Process(child);
  }
  void ProcessStream(QDX_OutStreamProcessor& processor, const std::type_info& type, const char* name,
                     std::uint32_t number) override {
    TreeStream& s = m_Node.streams[{name, number}];
    // Only 32-bit integers are told apart; another element type is received as 16-bit units.
    if (type == typeid(std::int32_t)) {
      Longs out(s);
      processor.Process(out);
    } else {
      Units out(s);
      processor.Process(out);
    }
  }
  void ProcessBundle(QDX_OutBundleProcessor& processor, const QDX_FieldsEnumerator& prototype, const char* name,
                     std::uint32_t number) override {
    // A bundle becomes a folder with one stream per field, the same shape that TreeView::Records()
    // reads from a container.
    Bundle bundle(m_Node.folders[{name, number}], prototype);
    processor.Process(bundle);
  }
  // Does nothing, so folders keep the element numbers they were written with.
  void Renumber(const std::uint32_t*, std::uint32_t) override {}

 private:
  struct Longs final : QDX_Out<std::int32_t> {
    explicit Longs(TreeStream& s) : m_S(s) { m_S.type = 6; }
    // Appends, because a processor may deliver its elements in several calls.
    void Write(const std::int32_t* v, std::uint32_t n) override { m_S.longs.insert(m_S.longs.end(), v, v + n); }
    TreeStream& m_S;
  };
  struct Units final : QDX_Out<std::uint16_t> {
    explicit Units(TreeStream& s) : m_S(s) { m_S.type = 5; }
    void Write(const std::uint16_t* v, std::uint32_t n) override {
      for (std::uint32_t i = 0; i < n; ++i) m_S.units.push_back(static_cast<char16_t>(v[i]));
    }
    TreeStream& m_S;
  };
  struct Bundle final : QDX_OutBundle, QDX_FieldReceiver {
    // Calling back into the object from its constructor works here: both members are already built
    // and the struct is final, so AddField below is the one that gets called.
    Bundle(TreeNode& node, const QDX_FieldsEnumerator& prototype) : m_Node(node) { prototype.EnumerateFields(*this); }
    void AddField(const std::type_info&, const char* name, std::uint32_t index) override {
      m_Columns.emplace_back(name, index);
      // Creates the column at once, so a bundle without records still shows its empty columns.
      m_Node.streams[{name, 0}].type = 6;
    }
    void WriteRecord(const QDX_OutRecord& record) override {
      for (const auto& [name, index] : m_Columns) {
        // Fetches each field by the index its prototype gave and appends one value per column,
        // which keeps the columns aligned by record. The fields are all received as 32-bit
        // integers.
        Longs out(m_Node.streams[{name, 0}]);
        record.WriteField(index, &out);
      }
    }
    TreeNode& m_Node;
    std::vector<std::pair<std::string, std::uint32_t>> m_Columns;
  };
  TreeNode& m_Node;
};

class ContainerTree {
 public:
  // Reads everything at once into memory. The storage handles are locals, so they are released
  // when the constructor ends and later lookups do not touch the file.
  explicit ContainerTree(const std::string& path) {
    OLEStorage file(path.c_str(), kOleReadMode, nullptr);
    OLEStorage textAndCode(file, kCF_TextAndCodeStorage, kOleReadMode);
    auto storage = CF_OLEInStorage::Create(textAndCode);
    auto root = CreateRootInFolder(storage);
    Read(*root, m_Root);
    if (const TreeNode* book = m_Root.Folder("Book/")) {
      if (const TreeNode* map = book->Folder("StringsMap{}")) {
        const TreeStream* refs = map->Stream("m_Ref");
        const TreeStream* texts = map->Stream("m_String");
        // Pairs the two columns by position and stops at the shorter one. If either stream is
        // absent the map stays empty and references resolve to "".
        for (std::size_t i = 0; refs && texts && i < refs->longs.size() && i < texts->strings.size(); ++i)
          m_Strings[static_cast<std::uint32_t>(refs->longs[i])] = texts->strings[i];
      }
    }
  }

  const TreeNode& Root() const { return m_Root; }
  // "" for a reference the map does not hold (none included).
  std::u16string String(std::int32_t ref) const {
    // The cast matches the unsigned keys: -1 is looked up as 0xFFFFFFFF.
    auto it = m_Strings.find(static_cast<std::uint32_t>(ref));
    return it == m_Strings.end() ? std::u16string() : it->second;
  }
  bool HasString(const std::u16string& text) const {
    for (const auto& [ref, s] : m_Strings)
      if (s == text) return true;
    return false;
  }

  TreeView View() const {
    // The resolver captures this tree, so the view must not be used after the tree has been
    // destroyed or moved.
    return TreeView(m_Root, [this](std::int32_t ref) { return String(ref); });
  }

 private:
  struct Names final : CF_EnumerableInStorage::IdentifierReceiver {
    bool Receive(const char* name, std::uint32_t number) override {
      names.emplace_back(name, number);
      return true;
    }
    std::vector<std::pair<std::string, std::uint32_t>> names;
  };

  static std::vector<unsigned char> ReadAll(CF_InStream& in) {
    std::vector<unsigned char> bytes;
    unsigned char buffer[4096];
    for (;;) {
      const std::uint32_t n = in.Read(buffer, sizeof buffer);
      bytes.insert(bytes.end(), buffer, buffer + n);
      // A short read marks the end. For a stream of exactly 4096 bytes the first read fills the
      // buffer and a second one returns 0 and ends the loop.
      if (n < sizeof buffer) break;
    }
    return bytes;
  }

  // Values are put together byte by byte as little-endian, independent of the host's byte order.
  // The bytes 0B 00 02 00 61 00 62 00 give type 11 and the single string "ab".
  static TreeStream Decode(const std::vector<unsigned char>& b) {
    TreeStream s;
    if (b.size() < 2) return s;
    s.type = static_cast<std::uint16_t>(b[0] | (b[1] << 8));
    std::size_t at = 2;
    auto u16 = [&](std::size_t i) { return static_cast<char16_t>(b[i] | (b[i + 1] << 8)); };
    if (s.type == 6) {
      // The bounds test runs before each element, so leftover bytes that do not fill one are
      // dropped.
      for (; at + 4 <= b.size(); at += 4)
        s.longs.push_back(static_cast<std::int32_t>(
            static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
            (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24)));
    } else if (s.type == 5) {
      for (; at + 2 <= b.size(); at += 2) s.units.push_back(u16(at));
    } else if (s.type == 11) {
      while (at + 2 <= b.size()) {
        // The length counts 16-bit units, not bytes. If it reaches past the end of the data, the
        // string is cut to the units present.
        const std::size_t n = u16(at);
        at += 2;
        std::u16string text;
        for (std::size_t i = 0; i < n && at + 2 <= b.size(); ++i, at += 2) text.push_back(u16(at));
        s.strings.push_back(text);
      }
    }
    return s;
  }

  static void Read(CF_EnumerableInFolder& folder, TreeNode& node) {
    // The names are collected first and opened afterwards, so no stream is opened while the
    // enumeration is still running.
    Names streams;
    folder.EnumerateStreams(streams);
    for (const auto& [name, number] : streams.names) {
      auto in = folder.OpenStream(name.c_str(), number);
      if (in) node.streams[{name, number}] = Decode(ReadAll(*in));
    }
    Names folders;
    folder.EnumerateFolders(folders);
    for (const auto& [name, number] : folders.names) {
      auto child = folder.OpenEnumerableFolder(name.c_str(), number);
      // Descends recursively, creating the child node only when its folder could be opened.
      // Streams that cannot be opened are likewise absent from the tree.
      if (child) Read(*child, node.folders[{name, number}]);
    }
  }

  TreeNode m_Root;
  std::map<std::uint32_t, std::u16string> m_Strings;
};

}  // namespace walktest
