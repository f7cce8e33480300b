// Compound-file writing and reading against floors measured in the same run:
// `dd` with 64 KiB blocks for writing, `7zz x -so` for reading every stream,
// one `pread` of the same bytes for reading the FAT at open.
//
// How it measures, on a machine others load at the same time: every figure
// is a whole process (this program runs itself in a worker mode) except
// the FAT reading, which is timed inside the open. Subject and floor run
// interleaved in pairs (each on a fresh file with no dirty pages of an
// earlier run left; the floor first in every other pair), several pairs a
// size, so a burst of load falls on both sides of a pair. Each pair gives a
// ratio; the figure is the median of the pairs' ratios, with the smallest
// beside it. The times printed are the medians of each side; the "x"
// columns give how each side grows against the first size. Bench files go
// to $QDX_BENCH_DIR (default /tmp) and are deleted afterwards.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "container/cf_ole_out_storage.h"
#include "container/ole_storage.h"
#include "platform/cfb/compound_file.h"
#include "platform/cfb/element_enumerator.h"
#include "platform/cfb/file_io.h"
#include "platform/cfb/posix_file_io.h"

extern char** environ;

using qdxbench::Dir;
using qdxbench::Median;
using qdxbench::Now;

namespace {

constexpr std::uint32_t kCreate = cfb::STGM_CREATE | cfb::STGM_WRITE | cfb::STGM_SHARE_EXCLUSIVE;
constexpr std::uint32_t kRead = cfb::STGM_READ | cfb::STGM_SHARE_EXCLUSIVE;
constexpr std::uint32_t kReadFile = cfb::STGM_READ | cfb::STGM_SHARE_DENY_WRITE;
constexpr std::size_t kCallerWrite = 4096;
constexpr std::size_t kManyStreamBytes = (64u << 20) / 10000;  // 64 MiB in 10,000 streams
constexpr int kPairs = 11;      // pairs a size
constexpr int kLargePairs = 7;  // for sizes of 512 MiB

std::string self_path;

std::vector<std::uint8_t> Pattern(std::size_t n) {
  std::vector<std::uint8_t> data(n);
  std::uint32_t x = 12345;
  for (auto& b : data) {
    x = x * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(x >> 16);
  }
  return data;
}

[[noreturn]] void Die(const char* what) {
  std::fprintf(stderr, "cfb_figures: %s\n", what);
  std::exit(1);
}

// Runs a command (stdout to /dev/null) and returns its wall time in seconds.
double RunTimed(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  const double t0 = Now();
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], &fa, nullptr, argv.data(), environ) != 0) Die("cannot start a command");
  int status = 0;
  waitpid(pid, &status, 0);
  const double t = Now() - t0;
  posix_spawn_file_actions_destroy(&fa);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) Die(("command failed: " + args[0]).c_str());
  return t;
}

// ---- worker modes -------------------------------------------------------

void WriteStream(cfb::Storage& root, const std::u16string& name, std::size_t bytes,
                 const std::vector<std::uint8_t>& chunk) {
  std::shared_ptr<cfb::Stream> s;
  if (root.CreateStream(name, kCreate, &s) != S_OK) Die("create stream");
  for (std::size_t done = 0; done < bytes;) {
    const auto n = static_cast<std::uint32_t>(std::min(chunk.size(), bytes - done));
    if (s->Write(chunk.data(), n, nullptr) != S_OK) Die("write");
    done += n;
  }
}

// `streams` streams of `bytes` each, written in 4 KiB caller writes.
int WriteStreams(const char* path, std::size_t streams, std::size_t bytes) {
  const auto chunk = Pattern(kCallerWrite);
  std::shared_ptr<cfb::Storage> root;
  if (cfb::CreateCompoundFile(path, kCreate, &root) != S_OK) Die("create file");
  for (std::size_t i = 0; i < streams; ++i) {
    // The name made cheaply: the worker's time is the writer's.
    char n[24] = {'s'};
    char* const end = std::to_chars(n + 1, n + sizeof n, i).ptr;
    WriteStream(*root, std::u16string(static_cast<const char*>(n), static_cast<const char*>(end)), bytes, chunk);
  }
  return root->Close() == S_OK ? 0 : 1;
}

// One stored (not deflated) stream of the code file, written in 4 KiB pieces.
int WriteCodeFile(const char* path, std::size_t bytes) {
  const auto chunk = Pattern(kCallerWrite);
  OLEStorage root(path, kOleCreateMode, nullptr);
  {
    OLEStorage sub(root, u"QuillonTextAndCode", kOleCreateMode);
    auto storage = CF_OLEOutStorage::Create(sub, false);
    auto stream = storage->CreateStream("story", 0, kCF_Store);
    for (std::size_t done = 0; done < bytes; done += chunk.size()) {
      stream->Write(chunk.data(), static_cast<std::uint32_t>(chunk.size()));
    }
    stream->Close();
    storage->Finish();
  }
  root.Close();
  return 0;
}

// Every stream of the file read to its end (the 7zz extraction's work).
int ReadAll(const char* path) {
  std::shared_ptr<cfb::Storage> root;
  if (cfb::OpenCompoundFile(path, kReadFile, &root) != S_OK) Die("open");
  std::unique_ptr<cfb::ElementEnumerator> it;
  if (root->EnumElements(&it) != S_OK) Die("enumerate");
  std::vector<std::uint8_t> buffer(64 * 1024);
  static char out_buffer[1 << 20];  // stdout in large writes, as the floor does
  std::setvbuf(stdout, out_buffer, _IOFBF, sizeof out_buffer);
  std::uint64_t total = 0;
  cfb::StatInfo st;
  while (it->Next(&st) == S_OK) {
    if (st.type != cfb::STGTY_STREAM) continue;
    std::shared_ptr<cfb::Stream> s;
    if (root->OpenStream(st.name, kRead, &s) != S_OK) Die("open stream");
    for (;;) {
      std::uint32_t got = 0;
      if (s->Read(buffer.data(), static_cast<std::uint32_t>(buffer.size()), &got) != S_OK) Die("read");
      if (got == 0) break;
      total += got;
      std::fwrite(buffer.data(), 1, got, stdout);
    }
  }
  return total > 0 ? 0 : 1;
}

// Records every read of opening a file: where, how much, when.
struct ReadEvent {
  std::uint64_t offset;
  std::size_t bytes;
  double start, end;
};

class RecordingIo final : public cfb::FileIo {
 public:
  RecordingIo(std::unique_ptr<cfb::FileIo> inner, std::vector<ReadEvent>* reads)
      : inner_(std::move(inner)), reads_(reads) {}
  HRESULT ReadAt(std::uint64_t o, void* b, std::size_t c, std::size_t* d) override {
    const double t0 = Now();
    const HRESULT hr = inner_->ReadAt(o, b, c, d);
    reads_->push_back({o, c, t0, Now()});
    return hr;
  }
  HRESULT WriteAt(std::uint64_t o, const void* b, std::size_t c) override { return inner_->WriteAt(o, b, c); }
  HRESULT GetSize(std::uint64_t* s) override { return inner_->GetSize(s); }
  HRESULT Close() override { return inner_->Close(); }

 private:
  std::unique_ptr<cfb::FileIo> inner_;
  std::vector<ReadEvent>* reads_;
};

// ---- figures ------------------------------------------------------------

struct Row {
  std::string size;
  double floor;      // median
  double ours;       // median
  double ratio;      // median of the pairs' ratios
  double min_ratio;  // smallest pair's ratio
};

Row FromPairs(const std::string& label, const std::vector<double>& f, const std::vector<double>& o) {
  std::vector<double> r;
  for (std::size_t i = 0; i < f.size(); ++i) r.push_back(o[i] / f[i]);
  return {label, Median(f), Median(o), Median(r), *std::min_element(r.begin(), r.end())};
}

void PrintRows(const char* title, const char* floor_name, const std::vector<Row>& rows, double goal) {
  std::printf("\n%s\n  %-16s %12s %12s %8s %8s %10s %10s\n", title, "size", floor_name, "ours", "ratio", "min",
              "floor x", "ours x");
  for (const Row& r : rows) {
    std::printf("  %-16s %10.1fms %10.1fms %7.2fx %7.2fx %9.2fx %9.2fx\n", r.size.c_str(), r.floor * 1e3,
                r.ours * 1e3, r.ratio, r.min_ratio, r.floor / rows.front().floor, r.ours / rows.front().ours);
  }
  std::printf("  goal: at most %.1fx at the largest size (ratio: median of the pairs' ratios; min: the\n"
              "  least disturbed pair); \"x\" columns: growth against the first size\n",
              goal);
}

// Paired runs, each on a fresh file; the floor goes first in every other
// pair, so what one run leaves behind (pages to free, write-back) falls on
// both sides alike.
Row Paired(const std::string& label, const std::string& file, int pairs, const std::function<double()>& floor,
           const std::function<double()>& ours) {
  std::vector<double> f, o;
  // Each run starts with no dirty pages of an earlier one, so throttled
  // write-back does not fall on whichever run comes next.
  const auto run = [&](const std::function<double()>& what, std::vector<double>* into) {
    ::sync();
    into->push_back(what());
    std::filesystem::remove(file);
  };
  for (int i = 0; i < pairs; ++i) {
    if (i % 2 == 0) {
      run(floor, &f);
      run(ours, &o);
    } else {
      run(ours, &o);
      run(floor, &f);
    }
  }
  return FromPairs(label, f, o);
}

double Dd(const std::string& file, std::size_t mib) {
  return RunTimed({"dd", "if=/dev/zero", "of=" + file, "bs=64K", "count=" + std::to_string(mib * 16), "status=none"});
}

void WriteFigures() {
  const std::string file = Dir() + "/cfb_figures_write.cfb";
  std::vector<Row> rows;
  for (std::size_t mib : {64u, 256u, 512u}) {
    rows.push_back(Paired(std::to_string(mib) + " MiB", file, mib >= 512 ? kLargePairs : kPairs,
                          [&] { return Dd(file, mib); },
                          [&] {
                            return RunTimed({self_path, "--write", file, "1", std::to_string(mib << 20)});
                          }));
  }
  PrintRows("Writing one stream in 4 KiB caller writes (floor: dd bs=64K of the same size)", "dd", rows, 1.2);

  rows.clear();
  for (std::size_t streams : {2500u, 10000u, 20000u}) {
    const std::size_t mib = (streams * kManyStreamBytes + (1u << 20) - 1) >> 20;
    rows.push_back(Paired(std::to_string(streams) + " streams", file, kPairs, [&] { return Dd(file, mib); },
                          [&] {
                            return RunTimed({self_path, "--write", file, std::to_string(streams),
                                             std::to_string(kManyStreamBytes)});
                          }));
  }
  PrintRows("Writing many streams of 6,710 bytes in 4 KiB caller writes (floor: dd bs=64K of their size)", "dd",
            rows, 1.2);
  // What every whole-process figure carries: starting the worker (a larger
  // program with more libraries than dd) and an empty file.
  const Row empty = Paired("empty file", file, kPairs, [&] { return Dd(file, 0); },
                           [&] { return RunTimed({self_path, "--write", file, "0", "0"}); });
  std::printf("  of which a process's own cost (an empty file; dd: no blocks): %.1f ms against dd's %.1f ms\n",
              empty.ours * 1e3, empty.floor * 1e3);

  rows.clear();
  for (std::size_t mib : {16u, 64u, 256u}) {
    rows.push_back(Paired(std::to_string(mib) + " MiB", file, kPairs, [&] { return Dd(file, mib); },
                          [&] { return RunTimed({self_path, "--code-file", file, std::to_string(mib << 20)}); }));
  }
  PrintRows("Writing one stored code-file stream in 4 KiB writes (floor: dd bs=64K of the same size)", "dd", rows,
            1.2);
}

void ReadFigures() {
  const std::string file = Dir() + "/cfb_figures_read.cfb";
  std::vector<Row> rows;
  for (std::size_t streams : {2500u, 10000u, 20000u}) {
    if (WriteStreams(file.c_str(), streams, kManyStreamBytes) != 0) Die("writing the read file");
    std::vector<double> f, o;
    for (int i = 0; i < kPairs; ++i) {
      const auto floor = [&] { f.push_back(RunTimed({"7zz", "x", "-so", "-bd", "-y", file})); };
      const auto ours = [&] { o.push_back(RunTimed({self_path, "--read-all", file})); };
      if (i % 2 == 0) {
        floor();
        ours();
      } else {
        ours();
        floor();
      }
    }
    rows.push_back(FromPairs(std::to_string(streams) + " streams", f, o));
    std::filesystem::remove(file);
  }
  PrintRows("Reading every stream of many-stream files (floor: 7zz x -so)", "7zz", rows, 1.0);

  // The open reads the header, then the FAT (and DIFAT), then the
  // directory: the FAT's reading is the time from the header read's end to
  // the start of the directory's first read, parsing included.
  std::printf("\nReading the FAT at open, one-stream files (the FAT and DIFAT read and parsed, timed inside the\n"
              "open; floor: one pread of the same bytes; the whole open beside it)\n");
  std::printf("  %-16s %12s %12s %8s %8s %8s %12s %10s\n", "size", "pread", "FAT", "ratio", "min", "reads", "open",
              "ours x");
  double first_fat = 0;
  for (std::size_t mib : {64u, 256u, 512u}) {
    if (WriteStreams(file.c_str(), 1, mib << 20) != 0) Die("writing the open file");
    std::uint8_t header[512];
    {
      const int fd = ::open(file.c_str(), O_RDONLY);
      if (fd < 0 || ::pread(fd, header, sizeof header, 0) != static_cast<ssize_t>(sizeof header)) Die("header");
      ::close(fd);
    }
    // Little-endian, as the bench machine: the directory's first sector and
    // the FAT's (the writer puts the FAT, then the DIFAT, in one run).
    std::uint32_t dir_sector = 0;
    std::uint32_t fat_sector = 0;
    std::memcpy(&dir_sector, header + 48, 4);
    std::memcpy(&fat_sector, header + 76, 4);
    const std::uint64_t dir_offset = (std::uint64_t{dir_sector} + 1) * 512;
    const std::uint64_t fat_offset = (std::uint64_t{fat_sector} + 1) * 512;
    std::vector<ReadEvent> reads;
    const cfb::FileOpener previous =
        cfb::SetFileOpener([&](const cfb::FileOpenRequest& r, std::unique_ptr<cfb::FileIo>* out) -> HRESULT {
          std::unique_ptr<cfb::FileIo> io;
          if (HRESULT hr = cfb::OpenPosixFile(r, &io); Failed(hr)) return hr;
          *out = std::make_unique<RecordingIo>(std::move(io), &reads);
          return S_OK;
        });
    std::vector<double> f, o, whole;
    std::size_t fat_reads = 0;
    for (int i = 0; i < kPairs + 4; ++i) {
      reads.clear();
      std::shared_ptr<cfb::Storage> root;
      const double t0 = Now();
      if (cfb::OpenCompoundFile(file, kReadFile, &root) != S_OK) Die("open");
      whole.push_back(Now() - t0);
      root.reset();
      if (reads.empty() || reads.front().offset != 0) Die("the open did not start with the header");
      std::size_t dir = 1;
      while (dir < reads.size() && reads[dir].offset != dir_offset) ++dir;
      if (dir == reads.size()) Die("no directory read");
      std::uint64_t fat_bytes = 0;
      for (std::size_t k = 1; k < dir; ++k) fat_bytes += reads[k].bytes;
      fat_reads = dir - 1;
      o.push_back(reads[dir].start - reads.front().end);
      // The floor: the same number of bytes in one read, from the FAT's
      // first sector, into memory as new as the open's (not touched before).
      const std::unique_ptr<std::uint8_t[]> bytes(new std::uint8_t[static_cast<std::size_t>(fat_bytes)]);
      const int fd = ::open(file.c_str(), O_RDONLY);
      const double p0 = Now();
      if (::pread(fd, bytes.get(), static_cast<std::size_t>(fat_bytes), static_cast<off_t>(fat_offset)) !=
          static_cast<ssize_t>(fat_bytes)) {
        Die("pread");
      }
      f.push_back(Now() - p0);
      ::close(fd);
    }
    cfb::SetFileOpener(previous);
    const Row r = FromPairs(std::to_string(mib) + " MiB", f, o);
    if (first_fat == 0) first_fat = r.ours;
    std::printf("  %-16s %10.2fms %10.2fms %7.2fx %7.2fx %8zu %10.2fms %9.2fx\n", r.size.c_str(), r.floor * 1e3,
                r.ours * 1e3, r.ratio, r.min_ratio, fat_reads, Median(whole) * 1e3, r.ours / first_fat);
    std::filesystem::remove(file);
  }
  std::printf("  goal: under 5 ms of FAT reading for the 512 MiB file\n");
}

}  // namespace

int main(int argc, char** argv) {
  self_path = std::filesystem::canonical("/proc/self/exe").string();
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "--write" && argc == 5) {
    return WriteStreams(argv[2], std::stoull(argv[3]), std::stoull(argv[4]));
  }
  if (mode == "--code-file" && argc == 4) return WriteCodeFile(argv[2], std::stoull(argv[3]));
  if (mode == "--read-all" && argc == 3) return ReadAll(argv[2]);
  if (argc > 1) Die("usage: cfb_figures [--write FILE STREAMS BYTES | --code-file FILE BYTES | --read-all FILE]");
  std::printf("Compound files: %d pairs a size (%d at 512 MiB), files in %s\n", kPairs, kLargePairs, Dir().c_str());
  WriteFigures();
  ReadFigures();
  return 0;
}
