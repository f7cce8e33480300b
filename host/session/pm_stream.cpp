/*
 * Implements byte streams over memory and files behind one boss class, StreamBoss, whose kind
 * selects the path in Xfer. The StreamUtil functions create a boss, open eager file streams at
 * once, and return its stream interface through Hand; lazy ones open at the first transfer or
 * seek. StreamView forwards calls to the boss and keeps Read and Write to their own direction.
 * Position and state are shared by all transfers: a failure is final, while an end of file is
 * cleared by a seek. Close or destruction ends in Finish, which puts a written file in place.
 */
#include "host/session/pm_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host/core/boss.h"
#include "host/core/class_ids.h"
#include "host/core/class_registry.h"
#include "host/core/interface_ptr.h"
#include "host/core/view_registration.h"
#include "host/session/session.h"

namespace host {

namespace {

enum class StreamKind { kMemoryRead, kMemoryWrite, kFileRead, kFileWrite };

// A write stream's file is written beside the target and renamed over it when
// the stream ends without a failure, so a failed write leaves an existing file alone.
class StreamBoss : public Boss {
 public:
  static constexpr BossKind kKind = BossKind::kStream;
  BossKind Kind() const override { return kKind; }
  StreamBoss(Session& session, StreamKind kind, IDFile file, bool lazy)
      : Boss(session, kClass_Stream, BossLifetime::kReleasedAtZero), m_Kind(kind), m_File(std::move(file)),
        m_Lazy(lazy) {}
  // Covers a stream released without Close; the result is lost here, so a caller who needs it must
  // call Close.
  ~StreamBoss() override { Finish(); }

  StreamKind Direction() const { return m_Kind; }
  const IDFile& File() const { return m_File; }
  bool Reading() const { return m_Kind == StreamKind::kMemoryRead || m_Kind == StreamKind::kFileRead; }
  bool IsFile() const { return m_Kind == StreamKind::kFileRead || m_Kind == StreamKind::kFileWrite; }

  bool Open() {
    // Repeated calls are harmless: an open stream stays open, and one that failed is not tried
    // again.
    if (m_Fd >= 0 || m_State == kStreamStateFailure) return m_Fd >= 0;
    if (m_Kind == StreamKind::kFileRead) {
      m_Fd = ::open(m_File.GetPath().c_str(), O_RDONLY | O_CLOEXEC);
    } else {
      const std::string& path = m_File.GetPath();
      const std::size_t slash = path.rfind('/');
      // For "/a/b/book.indb" this gives "/a/b/.qdxstream.XXXXXX", and without a slash a name in
      // the current directory. Sharing the target's directory keeps the later rename within one
      // file system, where it can replace the target in one step.
      std::string temp = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + ".qdxstream.XXXXXX";
      m_Temp.assign(temp.begin(), temp.end());
      // mkstemp writes the final name over the X's, so it needs a writable buffer ending in a
      // null.
      m_Temp.push_back('\0');
      m_Fd = ::mkstemp(m_Temp.data());
      // An empty m_Temp means there is no temporary file, so Finish neither renames nor deletes
      // anything.
      if (m_Fd < 0) m_Temp.clear();
    }
    if (m_Fd < 0) m_State = kStreamStateFailure;
    return m_Fd >= 0;
  }

  // Returns the bytes moved, which may be fewer than count; the state then tells an end of file
  // from a failure. The direction comes from the stream's kind, so buffer is filled by the read
  // kinds and only read by the write kinds.
  std::uint32_t Xfer(std::uint8_t* buffer, std::uint32_t count) {
    if (count == 0 || !buffer || m_State == kStreamStateFailure) return 0;
    switch (m_Kind) {
      case StreamKind::kMemoryRead: {
        // A seek may have gone past the end, where the subtraction would wrap around.
        const std::size_t left = m_Position < m_Bytes.size() ? m_Bytes.size() - m_Position : 0;
        const std::size_t n = count < left ? count : left;
        if (n) std::memcpy(buffer, m_Bytes.data() + m_Position, n);
        m_Position += n;
        // Only a short read sets the end state: with 10 bytes, a read of 6 and one of 4 leave it
        // good, while two reads of 6 return 6 and 4 and set it.
        if (n < count) m_State = kStreamStateEOF;
        return static_cast<std::uint32_t>(n);
      }
      case StreamKind::kMemoryWrite: {
        std::vector<std::uint8_t>& sink = *m_Sink;
        if (m_Position == sink.size()) {  // the usual append: no zeros written first
          sink.insert(sink.end(), buffer, buffer + count);
        } else {
          // After a seek past the end the gap is filled with zeros: 2 bytes written at position 6
          // of a 4-byte sink make it 8 long, with bytes 4 and 5 zero. Inside the sink, bytes are
          // overwritten and the length grows only as needed.
          if (sink.size() < m_Position + count) sink.resize(m_Position + count);
          std::memcpy(sink.data() + m_Position, buffer, count);
        }
        m_Position += count;
        return count;
      }
      case StreamKind::kFileRead: {
        if (!Open()) return 0;
        // Small reads are served from a read-ahead of the file (readers copy
        // in pieces of a kilobyte); large ones go straight to the caller.
        std::size_t done = 0;
        while (done < count) {
          if (m_Ahead < m_AheadEnd) {
            const std::size_t n = std::min<std::size_t>(m_AheadEnd - m_Ahead, count - done);
            std::memcpy(buffer + done, m_ReadAhead.data() + m_Ahead, n);
            m_Ahead += n;
            done += n;
            continue;
          }
          // Reached only with the read-ahead used up, so a direct read cannot skip bytes still
          // waiting there. With 10000 bytes waiting, a request for 100000 takes those first and
          // then reads the other 90000 directly.
          const bool direct = count - done >= kReadAhead;
          // Allocated at the first small read, so a stream read only in large pieces never has it.
          if (!direct && m_ReadAhead.empty()) m_ReadAhead.resize(kReadAhead);
          const ssize_t got = direct ? ::read(m_Fd, buffer + done, count - done)
                                     : ::read(m_Fd, m_ReadAhead.data(), kReadAhead);
          // A signal arrived before any data; the read is simply repeated.
          if (got < 0 && errno == EINTR) continue;
          if (got < 0) {
            m_State = kStreamStateFailure;
            break;
          }
          // The bytes gathered before the end are still returned.
          if (got == 0) {
            m_State = kStreamStateEOF;
            break;
          }
          if (direct) {
            done += static_cast<std::size_t>(got);
          } else {
            m_Ahead = 0;
            m_AheadEnd = static_cast<std::size_t>(got);
          }
        }
        // Counts only bytes handed out, so the descriptor's own offset can be ahead of m_Position
        // by what the read-ahead still holds.
        m_Position += done;
        return static_cast<std::uint32_t>(done);
      }
      case StreamKind::kFileWrite: {
        // A lazy stream gets its temporary file here, at its first write.
        if (!Open()) return 0;
        std::size_t done = 0;
        while (done < count) {
          const ssize_t put = ::write(m_Fd, buffer + done, count - done);
          if (put < 0 && errno == EINTR) continue;
          if (put < 0) {
            m_State = kStreamStateFailure;
            break;
          }
          // The system may take fewer bytes than asked, so the loop goes on with the rest.
          done += static_cast<std::size_t>(put);
        }
        m_Position += done;
        return static_cast<std::uint32_t>(done);
      }
    }
    return 0;
  }

  // Returns the new position, or -1 with position and state unchanged, except that a lazy file
  // which cannot be opened enters the failure state. Targets past the end are allowed.
  std::int64_t Seek(std::int64_t offset, StreamSeekMode mode) {
    if (m_State == kStreamStateFailure) return -1;
    std::int64_t size = 0;
    if (m_Kind == StreamKind::kMemoryRead) size = static_cast<std::int64_t>(m_Bytes.size());
    if (m_Kind == StreamKind::kMemoryWrite) size = static_cast<std::int64_t>(m_Sink->size());
    if (IsFile()) {
      if (!Open()) return -1;
      // For a write stream this is the size of the temporary file, not of the target.
      struct stat st {};
      if (::fstat(m_Fd, &st) != 0) return -1;
      size = st.st_size;
    }
    // From position 100 an offset of -30 gives 70; from the end of 500 bytes, -20 gives 480. The
    // current place is m_Position, since the descriptor may have read ahead.
    const std::int64_t base = mode == kSeekFromStart ? 0 : mode == kSeekFromCurrent ? static_cast<std::int64_t>(m_Position) : size;
    const std::int64_t target = base + offset;
    if (target < 0) return -1;
    // Done before anything is reset, so a failed move leaves the read-ahead and the position
    // matching each other.
    if (IsFile() && ::lseek(m_Fd, static_cast<off_t>(target), SEEK_SET) < 0) return -1;
    m_Ahead = m_AheadEnd = 0;  // the file is read on from the new place
    m_Position = static_cast<std::size_t>(target);
    if (m_State == kStreamStateEOF) m_State = kStreamStateGood;
    return target;
  }

  // Runs once: the first call, from Close or the destructor, settles the outcome and later ones
  // repeat it. Having reached the end of file counts as success.
  ErrorCode Finish() {
    if (m_Finished) return m_State == kStreamStateFailure ? kFailure : kSuccess;
    m_Finished = true;
    bool ok = m_State != kStreamStateFailure;
    if (m_Fd >= 0) {
      // Some file systems report a failed write only on closing, so this result decides whether
      // the target is replaced.
      if (::close(m_Fd) != 0) ok = false;
      m_Fd = -1;
    }
    if (m_Kind == StreamKind::kFileWrite) {
      if (m_Temp.empty() && !m_Lazy && ok) {
        // An eager write stream that never wrote still leaves an empty file.
        ok = Open() && ::close(m_Fd) == 0;
        m_Fd = -1;
      }
      if (!m_Temp.empty()) {
        // mkstemp makes the file readable and writable by its owner only; this also lets others
        // read it.
        if (ok) ::chmod(m_Temp.data(), 0644);
        if (ok && std::rename(m_Temp.data(), m_File.GetPath().c_str()) != 0) ok = false;
        // Also removes the temporary file when the rename itself failed.
        if (!ok) ::unlink(m_Temp.data());
        m_Temp.clear();
      }
    }
    if (!ok) m_State = kStreamStateFailure;
    return ok ? kSuccess : kFailure;
  }

  StreamState State() const { return m_State; }
  std::int64_t Pos() const { return static_cast<std::int64_t>(m_Position); }

  std::vector<std::uint8_t> m_Bytes;
  // Must be set before the first transfer or seek of a memory write stream, which use it without a
  // test.
  std::shared_ptr<std::vector<std::uint8_t>> m_Sink;

 private:
  StreamKind m_Kind;
  IDFile m_File;
  // Read only in Finish; whether a file is opened at creation is decided by the StreamUtil
  // functions.
  bool m_Lazy;
  int m_Fd = -1;
  std::vector<char> m_Temp;
  static constexpr std::size_t kReadAhead = 64 * 1024;
  std::vector<std::uint8_t> m_ReadAhead;  // bytes [m_Ahead, m_AheadEnd) are the file's next, not yet handed out
  std::size_t m_Ahead = 0;
  std::size_t m_AheadEnd = 0;
  std::size_t m_Position = 0;
  StreamState m_State = kStreamStateGood;
  bool m_Finished = false;
};

class StreamView final : public View<IPMStream, StreamBoss> {
 public:
  using View::View;
  bool16 IsReading() const override { return Owner().Reading() ? kTrue : kFalse; }
  bool16 IsWriting() const override { return Owner().Reading() ? kFalse : kTrue; }
  std::uint32_t XferByte(std::uint8_t* buffer, std::uint32_t count) override { return Owner().Xfer(buffer, count); }
  std::uint32_t Read(std::uint8_t* buffer, std::uint32_t count) override {
    // Without this test a read on a write stream would write the caller's buffer out, as Xfer
    // follows the stream's kind.
    return Owner().Reading() ? Owner().Xfer(buffer, count) : 0;
  }
  std::uint32_t Write(const std::uint8_t* buffer, std::uint32_t count) override {
    // The write path only reads from the buffer.
    return Owner().Reading() ? 0 : Owner().Xfer(const_cast<std::uint8_t*>(buffer), count);
  }
  std::int64_t Seek(std::int64_t offset, StreamSeekMode mode) override { return Owner().Seek(offset, mode); }
  std::int64_t Position() const override { return Owner().Pos(); }
  StreamState GetStreamState() const override { return Owner().State(); }
  ErrorCode Close() override { return Owner().Finish(); }
};

class StreamFileView final : public View<IStreamFile, StreamBoss> {
 public:
  using View::View;
  IDFile GetFile() const override { return Owner().File(); }
};

bool IsFileStream(Boss& boss) { return static_cast<StreamBoss&>(boss).IsFile(); }

// Takes over the boss: when it has no stream interface it is deleted here, so callers must not
// touch it after the call.
IPMStream* Hand(StreamBoss* boss) {
  IPMUnknown* p = boss->Query(kIID_PMStream);
  if (!p) {
    delete boss;
    return nullptr;
  }
  return InterfaceCast<IPMStream>(p);
}

}  // namespace

void RegisterStreamViews(ClassRegistry& classes) {
  classes.Define<StreamView>(kClass_Stream, kIID_PMStream);
  classes.Define<StreamFileView>(kClass_Stream, kIID_StreamFile, &IsFileStream);
}

}  // namespace host

namespace StreamUtil {

namespace {

host::Session* Current() { return host::Session::Current(); }

}  // namespace

IPMStream* CreateFileStreamRead(const IDFile& file) {
  if (!Current() || file.IsEmpty()) return nullptr;
  auto* boss = new host::StreamBoss(*Current(), host::StreamKind::kFileRead, file, false);
  // A missing or unreadable file shows at once as null, unlike with the lazy variant.
  if (!boss->Open()) {
    delete boss;
    return nullptr;
  }
  return host::Hand(boss);
}

IPMStream* CreateFileStreamWrite(const IDFile& file) {
  if (!Current() || file.IsEmpty()) return nullptr;
  auto* boss = new host::StreamBoss(*Current(), host::StreamKind::kFileWrite, file, false);
  // Creates the temporary file now, so a directory that cannot be written to gives null. Closing
  // without a write then replaces the target with an empty file.
  if (!boss->Open()) {
    delete boss;
    return nullptr;
  }
  return host::Hand(boss);
}

// The last three arguments are ignored. A file that cannot be opened shows only at the first
// transfer, which returns 0 and sets the failure state, or at the first seek, which returns -1.
IPMStream* CreateManagedFileStreamReadLazy(const IDFile& file, std::int32_t, std::uint32_t, std::uint32_t) {
  if (!Current() || file.IsEmpty()) return nullptr;
  return host::Hand(new host::StreamBoss(*Current(), host::StreamKind::kFileRead, file, true));
}

// If nothing is written and no seek is made, no temporary file exists and the target stays as it
// was.
IPMStream* CreateFileStreamWriteLazy(const IDFile& file, std::int32_t, std::uint32_t, std::uint32_t) {
  if (!Current() || file.IsEmpty()) return nullptr;
  return host::Hand(new host::StreamBoss(*Current(), host::StreamKind::kFileWrite, file, true));
}

IPMStream* CreateMemoryStreamRead(std::vector<std::uint8_t> bytes) {
  if (!Current()) return nullptr;
  auto* boss = new host::StreamBoss(*Current(), host::StreamKind::kMemoryRead, IDFile(), false);
  boss->m_Bytes = std::move(bytes);
  return host::Hand(boss);
}

// The sink is shared, so the caller sees the bytes as they are written and may keep them after the
// stream is gone. Writing starts at position 0, over what the sink already holds.
IPMStream* CreateMemoryStreamWrite(std::shared_ptr<std::vector<std::uint8_t>> sink) {
  if (!Current()) return nullptr;
  auto* boss = new host::StreamBoss(*Current(), host::StreamKind::kMemoryWrite, IDFile(), false);
  // Without a sink the stream gets its own, whose bytes go with it.
  boss->m_Sink = sink ? std::move(sink) : std::make_shared<std::vector<std::uint8_t>>();
  return host::Hand(boss);
}

}  // namespace StreamUtil
