// Throughput of the storage stack below the code file: compound-file
// streams written in the small pieces the code file cache hands down, and
// deflating. Peak resident memory is reported as a counter so a writer that
// starts holding whole streams in memory shows up here.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "container/lz_out_stream.h"
#include "container/mem_file.h"
#include "platform/cfb/compound_file.h"
#include "platform/cfb/memory_file_io.h"

namespace {

double PeakRssMiB() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // On Linux ru_maxrss is in KiB, so dividing by 1024 gives MiB. It is a high-water mark for the
  // whole process and never falls, so a benchmark also reports peaks left by those run before it.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

std::vector<std::uint8_t> Pattern(std::size_t n) {
  std::vector<std::uint8_t> data(n);
  // The fixed seed gives the same bytes on every run, which keeps timings comparable.
  std::uint32_t x = 12345;
  for (auto& b : data) {
    x = x * 1103515245u + 12345u;
    // The low bits of this kind of generator repeat quickly, so the value comes from bit 16
    // upwards; it lands in 32 to 95.
    b = static_cast<std::uint8_t>((x >> 16) % 64 + 32);  // text-like, compressible
  }
  return data;
}

void BM_CompoundStreamWrite(benchmark::State& state) {
  const auto total = static_cast<std::size_t>(state.range(0));
  const auto chunk = Pattern(4096);
  for (auto _ : state) {
    // Each iteration fills a new buffer, and the finished file stays in memory, so the peak
    // includes it as well as the writer's own use.
    auto bytes = std::make_shared<std::vector<std::uint8_t>>();
    std::shared_ptr<cfb::Storage> root;
    cfb::CreateCompoundFileOn(std::make_unique<cfb::MemoryFileIo>(bytes), u"bench.qdx",
                              cfb::STGM_READWRITE | cfb::STGM_SHARE_EXCLUSIVE | cfb::STGM_CREATE, &root);
    std::shared_ptr<cfb::Stream> stream;
    root->CreateStream(u"QuillonCodeFile", cfb::STGM_READWRITE | cfb::STGM_SHARE_EXCLUSIVE | cfb::STGM_CREATE,
                       &stream);
    // Only whole chunks are written, so the total must be a multiple of 4096 to match the bytes
    // reported: 1 << 20 makes 256 writes.
    for (std::size_t done = 0; done < total; done += chunk.size()) {
      std::uint32_t written = 0;
      stream->Write(chunk.data(), static_cast<std::uint32_t>(chunk.size()), &written);
    }
    stream.reset();
    // The close is inside the timed loop, so work put off until then is counted.
    if (root->Close() != S_OK) state.SkipWithError("close failed");
    benchmark::DoNotOptimize(bytes->data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(total));
  state.counters["peak_rss_MiB"] = PeakRssMiB();
}
BENCHMARK(BM_CompoundStreamWrite)->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);

void BM_Deflate(benchmark::State& state) {
  const auto input = Pattern(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    MemFile target;
    auto lz = LZ_OutStream::Create(&target, -1, 15, 8);
    // The last piece is shorter: 8 << 20 bytes make 8388 pieces of 1000 and one of 608.
    for (std::size_t i = 0; i < input.size(); i += 1000) {
      const auto n = static_cast<std::uint32_t>(std::min<std::size_t>(1000, input.size() - i));
      lz->Write(input.data() + i, n);
    }
    lz->Finish();
    benchmark::DoNotOptimize(target.GetSize());
  }
  // The rate counts input bytes, before compression.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Deflate)->Arg(8 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
