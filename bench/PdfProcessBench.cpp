// One Code 128 PDF per process: our program, which writes the PostScript and
// has Ghostscript convert it, against the zint program writing the same code
// as EPS, each started as a user starts it from a terminal.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchKit.h"
#include "common/TestKit.h"

namespace {

using namespace qvbench;

void PdfPerProcess(benchmark::State& state) {
  const std::string folder = qvtest::ScratchDir("bench/pdf-process");
  UseOwnSettings();
  const std::vector<std::string> ours = {
      QV_BINARY_DIR "/quorvel", "--script",
      "{type:\"Code 128\", data:\"Quorvel-000123\", saved:\"pdf\", export:\"" + folder + "/ours.pdf\"}", "--quit"};
  const std::vector<std::string> zint = {"zint", "-b", "20", "-d", "Quorvel-000123", "--filetype=eps",
                                         "-o", folder + "/zint.eps"};
  Pair pair;
  for (auto _ : state) {
    const Timing our = Spawn(ours), their = Spawn(zint);
    if (our.wall < 0 || their.wall < 0) {
      state.SkipWithError(our.wall < 0 ? "quorvel failed (is Ghostscript installed?)"
                                       : "the zint program failed (is zint installed?)");
      break;
    }
    pair.Add(state, our, their);
  }
  pair.Report(state, 1);
}
BENCHMARK(PdfPerProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
