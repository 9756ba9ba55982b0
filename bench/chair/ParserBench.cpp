// Parser throughput for each frame kind, fed in reads of up to 1024 bytes as the
// serial link delivers them. The link carries at most about 720 plain or 213 strong
// frames a second; decoding should stay far above a million strong frames a second.
#include <benchmark/benchmark.h>

#include "base/Hex.h"
#include "chair/protocol/OskavelParser.h"
#include "support/chair/ChairRecords.h"

namespace oskavel {
namespace {

const Bytes k1 = *Hex::bytes("000102030405060708090a0b0c0d0e0f");
const Bytes k2 = *Hex::bytes("101112131415161718191a1b1c1d1e1f");
const Bytes ecbKey = *Hex::bytes("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");

enum Kind { plain, ecb, strong };

Bytes streamOf(Kind kind, int frames) {
  Bytes stream;
  Bytes iv(16, 0);
  for (int n = 0; n < frames; ++n) {
    const ChairRecords::Values values{static_cast<int16_t>(n), 2, 3, 4, 5, 6, 7};
    iv[0] = static_cast<uint8_t>(n);
    Bytes frame = kind == plain ? ChairRecords::plainFrame(values)
                  : kind == ecb ? ChairRecords::ecbFrame(values, ecbKey)
                                : ChairRecords::strongPose(values, k1, k2, iv);
    stream.insert(stream.end(), frame.begin(), frame.end());
  }
  return stream;
}

void feedFrames(benchmark::State& state, Kind kind) {
  constexpr int frames = 4096;
  const Bytes stream = streamOf(kind, frames);
  OskavelParser parser(ecbKey);
  parser.setKeys(OskavelKeys{Hex::string(k1), Hex::string(k2)});
  size_t events = 0;
  for (auto _ : state) {
    for (size_t at = 0; at < stream.size(); at += 1024) {
      const size_t length = std::min<size_t>(1024, stream.size() - at);
      auto found = parser.feed(std::span(stream).subspan(at, length));
      events += found.size();
      benchmark::DoNotOptimize(found.data());
    }
  }
  if (events != static_cast<size_t>(frames) * state.iterations()) {
    state.SkipWithError("not every frame was decoded");
  }
  state.SetItemsProcessed(static_cast<int64_t>(frames) * state.iterations());
  state.SetBytesProcessed(static_cast<int64_t>(stream.size()) * state.iterations());
}

void BM_PlainFrames(benchmark::State& state) {
  feedFrames(state, plain);
}
void BM_EcbFrames(benchmark::State& state) {
  feedFrames(state, ecb);
}
void BM_StrongFrames(benchmark::State& state) {
  feedFrames(state, strong);
}

// One strong frame per read, as over UDP: the worst case for per-call overhead.
void BM_StrongFrameOnePerRead(benchmark::State& state) {
  OskavelParser parser(ecbKey);
  parser.setKeys(OskavelKeys{Hex::string(k1), Hex::string(k2)});
  const Bytes frame = streamOf(strong, 1);
  for (auto _ : state) {
    auto events = parser.feed(frame);
    benchmark::DoNotOptimize(events.data());
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(BM_PlainFrames);
BENCHMARK(BM_EcbFrames);
BENCHMARK(BM_StrongFrames);
BENCHMARK(BM_StrongFrameOnePerRead);

}  // namespace
}  // namespace oskavel
