#include "import/reader/cf_in_folder.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <typeinfo>

#include "container/filter_exception.h"
#include "container/little_endian.h"
#include "container/read_up_to.h"
#include "import/reader/cf_ole_in_storage.h"
#include "import/reader/cf_unfolded_storage.h"

namespace {

[[noreturn]] void Corrupt() { ThrowFilterException("The code file is corrupt"); }

// The index read through a buffer of its own: its records are a few bytes
// each, and one read of the stream per record costs more than the record.
// Gives what ReadUpTo on the stream would give, in the same order.
class IndexReader {
 public:
  explicit IndexReader(InStream& in) : m_In(in) {}
  std::uint32_t Read(unsigned char* out, std::uint32_t count) {
    std::uint32_t done = 0;
    while (done < count) {
      if (m_At == m_End) {
        if (m_Ended) break;
        m_At = 0;
        m_End = ReadUpTo(m_In, m_Buffer, sizeof m_Buffer);
        if (m_End < sizeof m_Buffer) m_Ended = true;
        if (m_End == 0) break;
      }
      const std::uint32_t k = std::min(count - done, m_End - m_At);
      std::memcpy(out + done, m_Buffer + m_At, k);
      m_At += k;
      done += k;
    }
    return done;
  }
  // Reads the first piece, as the first Read would, so that the first
  // record is taken from the buffer like the others.
  void Start() {
    m_End = ReadUpTo(m_In, m_Buffer, sizeof m_Buffer);
    if (m_End < sizeof m_Buffer) m_Ended = true;
  }
  // The next `count` bytes where the buffer holds them whole, without a
  // copy; null, nothing taken, otherwise (Read then gives them).
  const unsigned char* Take(std::uint32_t count) {
    if (m_End - m_At < count) return nullptr;
    const unsigned char* p = m_Buffer + m_At;
    m_At += count;
    return p;
  }

 private:
  InStream& m_In;
  std::uint32_t m_At = 0;
  std::uint32_t m_End = 0;
  bool m_Ended = false;
  unsigned char m_Buffer[4096];
};

std::uint32_t ReadU32(IndexReader& in) {
  unsigned char b[4];
  if (in.Read(b, 4) < 4) Corrupt();
  return GetU32(b);
}

class FolderFilter final : public CF_EnumerableInStorage::IdentifierReceiver {
 public:
  FolderFilter(IdentifierReceiver& receiver, std::string_view path) : m_Receiver(receiver), m_Path(path) {
    m_Path += kCF_MemberMark;
  }
  bool Receive(const char* name, std::uint32_t elementNumber) override {
    if (std::strncmp(name, m_Path.c_str(), m_Path.size()) != 0) return true;
    const char* rest = name + m_Path.size();
    if (std::strchr(rest, kCF_MemberMark) || std::strchr(rest, kCF_IndexMark)) return true;
    return m_Receiver.Receive(rest, elementNumber);
  }

 private:
  IdentifierReceiver& m_Receiver;
  std::string m_Path;
};

}  // namespace

CF_InFolderImpl::CF_InFolderImpl(std::shared_ptr<CF_EnumerableInStorage> container, std::string path)
    : m_Container(std::move(container)), m_Code(dynamic_cast<CF_OLEInStorage*>(m_Container.get())) {
  SetPrefix(path, nullptr, 0);
  ReadIndex();
}

CF_InFolderImpl::CF_InFolderImpl(std::shared_ptr<CF_EnumerableInStorage> container, std::string_view parent,
                                 std::uint32_t number)
    : m_Container(std::move(container)), m_Code(dynamic_cast<CF_OLEInStorage*>(m_Container.get())) {
  char tail[1 + 8] = {kCF_MemberMark};
  const std::size_t n = CF_FolderNumberHex(number, tail + 1);
  SetPrefix(parent, tail, 1 + n);
  ReadIndex();
}

CF_InFolderImpl::CF_InFolderImpl(const CF_InFolderImpl& parent, std::uint32_t number)
    : m_Container(parent.m_Container), m_Code(parent.m_Code) {
  char tail[1 + 8] = {kCF_MemberMark};
  const std::size_t n = CF_FolderNumberHex(number, tail + 1);
  SetPrefix(parent.GetPrefix(), tail, 1 + n);
  ReadIndex();
}

void CF_InFolderImpl::OpenIn(CF_HeldStream& out, char mark, std::string_view name, std::uint32_t elementNumber) {
  out.Reset();
  const std::string_view full = FullName(mark, name);
  if (m_Code) {
    if (CF_OLEInStream* s = m_Code->OpenStreamAt(out.m_Place, full, elementNumber)) {
      out.m_Stream = s;
      out.m_Code = s;
      out.m_InPlace = true;
    }
    return;
  }
  std::unique_ptr<CF_InStream> s = m_Container->OpenStream(full.data(), elementNumber);
  if (s && typeid(*s) == typeid(CF_OLEInStream)) out.m_Code = static_cast<CF_OLEInStream*>(s.get());
  out.m_Stream = s.release();
}

void CF_InFolderImpl::SetPrefix(std::string_view parent, const char* tail, std::size_t tailSize) {
  if (parent.size() + tailSize <= kShortPrefix) {
    if (!parent.empty()) std::memcpy(m_Short, parent.data(), parent.size());
    if (tailSize) std::memcpy(m_Short + parent.size(), tail, tailSize);
    m_ShortPrefixSize = static_cast<std::uint32_t>(parent.size() + tailSize);
    return;
  }
  m_LongPrefix.reserve(parent.size() + tailSize);
  m_LongPrefix.assign(parent);
  if (tailSize) m_LongPrefix.append(tail, tailSize);
}

void CF_InFolderImpl::ReadIndex() {
  CF_HeldStream index;
  if (m_Code) {
    // Most indexes are empty (a bundle's folder, a run's): the code file's
    // chunk list says so without a stream made and read.
    bool empty = false;
    if (CF_OLEInStream* s = m_Code->OpenStreamAtUnlessEmpty(index.m_Place, FullName(kCF_IndexMark, {}), 0, empty)) {
      index.m_Stream = s;
      index.m_Code = s;
      index.m_InPlace = true;
    } else if (empty) {
      return;
    }
  } else {
    OpenIn(index, kCF_IndexMark, {}, 0);
  }
  if (!index) Corrupt();
  IndexReader in(*index.get());
  in.Start();
  for (;;) {
    // Each record from the buffer where it holds it whole (nearly always:
    // an index is a few short records), else through reads.
    unsigned char b[4];
    const unsigned char* head = in.Take(4);
    if (!head) {
      const std::uint32_t got = in.Read(b, 4);
      if (got == 0) break;
      if (got < 4) Corrupt();
      head = b;
    }
    const std::uint32_t length = GetU32(head);
    // The stored length counts a NUL; a length of 0 is the empty name. The
    // name is cut at its first NUL.
    const auto nameAt = static_cast<std::uint32_t>(m_SubFolderNames.size());
    std::size_t nameSize = 0;
    if (const unsigned char* bytes = length ? in.Take(length) : nullptr) {
      const void* nul = std::memchr(bytes, 0, length);
      const std::size_t upTo = nul ? static_cast<std::size_t>(static_cast<const unsigned char*>(nul) - bytes) : length;
      nameSize = std::min<std::size_t>(upTo, length - 1);
      m_SubFolderNames.append(reinterpret_cast<const char*>(bytes), nameSize);
    } else {
      // The name grows as its bytes arrive, so a damaged length costs no
      // more memory than the stream holds.
      unsigned char piece[4096];
      for (std::uint32_t left = length; left > 0;) {
        const std::uint32_t want = std::min<std::uint32_t>(left, sizeof piece);
        if (in.Read(piece, want) < want) Corrupt();
        m_SubFolderNames.append(reinterpret_cast<const char*>(piece), want);
        left -= want;
      }
      const char* got = m_SubFolderNames.data() + nameAt;
      const std::size_t size = m_SubFolderNames.size() - nameAt;
      const void* nul = std::memchr(got, 0, size);
      nameSize = std::min<std::size_t>(nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - got) : size,
                                       size ? size - 1 : 0);
      m_SubFolderNames.truncate(nameAt + nameSize);
    }
    m_SubFolderNames.push_back('\0');
    std::uint32_t elementNumber = 0, folderNumber = 0;
    if (const unsigned char* tail = in.Take(8)) {
      elementNumber = GetU32(tail);
      folderNumber = GetU32(tail + 4);
    } else {
      elementNumber = ReadU32(in);
      folderNumber = ReadU32(in);
    }
    m_SubFolders.push_back(SubFolder{nameAt, static_cast<std::uint32_t>(nameSize), elementNumber, folderNumber});
  }
  // Two entries for one folder would let a walk visit it again and again.
  // The writer's order is the key order, so the sort is mostly a check.
  auto byKey = [this](const SubFolder& a, const SubFolder& b) {
    const int c = NameOf(a).compare(NameOf(b));
    return c != 0 ? c < 0 : static_cast<std::int32_t>(a.elementNumber) < static_cast<std::int32_t>(b.elementNumber);
  };
  auto strictlyAscending = [&] {
    for (std::size_t i = 1; i < m_SubFolders.size(); ++i) {
      if (!byKey(m_SubFolders[i - 1], m_SubFolders[i])) return false;
    }
    return true;
  };
  if (!strictlyAscending()) {
    std::stable_sort(m_SubFolders.begin(), m_SubFolders.end(), byKey);
    if (!strictlyAscending()) Corrupt();
  }
  // A run's folder has a sub-folder or two, a paragraph's a few: each
  // pair compared, no list for them.
  if (m_SubFolders.size() <= 8) {
    const SubFolder* f = m_SubFolders.data();
    for (std::size_t i = 1; i < m_SubFolders.size(); ++i) {
      for (std::size_t k = 0; k < i; ++k) {
        if (f[k].number == f[i].number) Corrupt();
      }
    }
    return;
  }
  SmallList<std::uint32_t, 64> numbers;
  for (const SubFolder& f : m_SubFolders) numbers.push_back(f.number);
  std::sort(numbers.begin(), numbers.end());
  if (std::adjacent_find(numbers.begin(), numbers.end()) != numbers.end()) Corrupt();
}

std::string_view CF_InFolderImpl::FullName(char mark, std::string_view name) {
  const std::string_view prefix = GetPrefix();
  const std::size_t n = name.size();
  const std::size_t size = prefix.size() + 1 + n;
  if (size < sizeof m_Short) {
    // A short prefix lies there already.
    if (!m_LongPrefix.empty()) std::memcpy(m_Short, prefix.data(), prefix.size());
    m_Short[prefix.size()] = mark;
    if (n) std::memcpy(m_Short + prefix.size() + 1, name.data(), n);
    m_Short[size] = '\0';
    return {m_Short, size};
  }
  m_Name.assign(prefix);
  m_Name += mark;
  m_Name.append(name);
  return m_Name;
}

Variant CF_InFolderImpl::GetProperty(std::uint32_t id) { return m_Container->GetProperty(id); }

std::unique_ptr<CF_InStream> CF_InFolderImpl::OpenStream(const char* name, std::uint32_t elementNumber) {
  return m_Container->OpenStream(FullName(kCF_MemberMark, name ? std::string_view(name) : std::string_view()).data(),
                                 elementNumber);
}

bool CF_InFolderImpl::FindSubFolder(const char* name, std::uint32_t elementNumber, std::uint32_t& number) const {
  // Without a string made for the look-up, nor the name's length: most
  // names asked for are absent. A stored name is NUL-ended without a NUL
  // inside, so it is compared with the name asked as C strings (first byte
  // first). Keys are unique: the record after the last found is tried
  // first, then a short list is searched for the key itself (number
  // first), a long one by the key's order.
  const char* want = name ? name : "";
  const SubFolder* list = m_SubFolders.data();
  const std::size_t count = m_SubFolders.size();
  const char* names = m_SubFolderNames.data();
  auto is = [&](const SubFolder& f) {
    const char* stored = names + f.nameAt;
    return f.elementNumber == elementNumber && stored[0] == want[0] && std::strcmp(stored, want) == 0;
  };
  const SubFolder* found = nullptr;
  if (m_NextFound < count && is(list[m_NextFound])) {
    found = list + m_NextFound;
  } else if (count <= 16) {
    for (std::size_t i = 0; i < count; ++i) {
      if (is(list[i])) {
        found = list + i;
        break;
      }
    }
  } else {
    const std::string_view key(want);
    const auto element = static_cast<std::int32_t>(elementNumber);
    const SubFolder* it = std::lower_bound(list, list + count, key,
                                           [this, element](const SubFolder& f, std::string_view k) {
                                             const int c = NameOf(f).compare(k);
                                             return c != 0 ? c < 0 : static_cast<std::int32_t>(f.elementNumber) < element;
                                           });
    if (it != list + count && NameOf(*it) == key && it->elementNumber == elementNumber) found = it;
  }
  if (!found) return false;
  m_NextFound = static_cast<std::uint32_t>(found - list) + 1;
  number = found->number;
  return true;
}

std::unique_ptr<CF_EnumerableInFolder> CF_InFolderImpl::OpenEnumerableFolder(const char* name,
                                                                             std::uint32_t elementNumber) {
  std::uint32_t number = 0;
  if (!FindSubFolder(name, elementNumber, number)) return nullptr;
  return std::make_unique<CF_InFolderImpl>(*this, number);
}

std::unique_ptr<CF_InFolder> CF_InFolderImpl::OpenFolder(const char* name, std::uint32_t elementNumber) {
  return OpenEnumerableFolder(name, elementNumber);
}

bool CF_InFolderImpl::EnumerateStreams(IdentifierReceiver& receiver) {
  FolderFilter filter(receiver, GetPrefix());
  return m_Container->EnumerateStreams(filter);
}

std::unique_ptr<CF_EnumerableInStorage> CF_InFolderImpl::GetUnfoldedStorage() {
  return std::make_unique<CF_UnfoldedStorage>(m_Container);
}

bool CF_InFolderImpl::EnumerateFolders(IdentifierReceiver& receiver) {
  for (const SubFolder& f : m_SubFolders) {
    if (!receiver.Receive(m_SubFolderNames.data() + f.nameAt, f.elementNumber)) return false;
  }
  return true;
}

std::unique_ptr<CF_EnumerableInFolder> CreateRootInFolder(std::shared_ptr<CF_EnumerableInStorage> container) {
  return std::make_unique<CF_InFolderImpl>(std::move(container), std::string());
}
