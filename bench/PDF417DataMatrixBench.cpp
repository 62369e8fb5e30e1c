// PDF417 and Data Matrix of long digit strings, our encoders against zint's
// ZBarcode_Encode on the same digits. Each iteration encodes the symbol 50
// times with each; the lengths run from 250 to 2,000 digits, and the fitted
// complexity (expected: O(N)) shows that no step grows faster than the data.
#include <benchmark/benchmark.h>
#include <zint.h>

#include <string>

#include "BenchKit.h"
#include "codes/Encoders.h"
#include "common/TestKit.h"
#include "codes2d/PDF417.h"
#include "state/Shared.h"

namespace {

using namespace qvbench;

constexpr int kRepeats = 50;

std::string Digits(int n) {
  std::string d;
  for (int i = 0; i < n; ++i) d.push_back(char('0' + (i * 7 + i / 5) % 10));
  return d;
}

// zint's symbol of the digits; false (and the benchmark skipped) on refusal.
bool ZintEncode(benchmark::State& state, int symbology, const std::string& data, int option1, int option2) {
  zint_symbol* symbol = ZBarcode_Create();
  symbol->symbology = symbology;
  symbol->option_1 = option1;
  symbol->option_2 = option2;
  const int rc = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
  if (rc >= ZINT_ERROR) state.SkipWithError(symbol->errtxt);
  ZBarcode_Delete(symbol);
  return rc < ZINT_ERROR;
}

// PDF417 of the digits in numeric compaction, 27 data columns at
// error-correction level 5, the three-row form (one module per byte does not
// fit symbols of this size into the element string); zint gets the same
// columns and level and chooses its compaction itself.
void PDF417Digits(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::string digits = Digits(n);
  qvtest::ResetAll();
  qvtest::CaptureMessages();
  const int rows = (n / 3 + 64 + 40) / 27 + 1;
  Pair pair;
  for (auto _ : state) {
    int result = 0;
    const Timing our = Measure([&] {
      for (int i = 0; i < kRepeats; ++i) {
        ByteComp = 2;
        result |= BuildPDF417(kPdf417ThreeRowD, nullptr, nullptr, rows, 27, 5, digits.c_str(), chNum, 0);
        benchmark::DoNotOptimize(cu_len);
      }
    });
    if (result != kPdf417Done || cu_len == 0) {
      state.SkipWithError("no symbol");
      break;
    }
    bool ok = true;
    const Timing their = Measure([&] {
      for (int i = 0; i < kRepeats && ok; ++i) ok = ZintEncode(state, BARCODE_PDF417, digits, 5, 27);
    });
    if (!ok) break;
    pair.Add(state, our, their);
  }
  pair.Report(state, kRepeats);
  state.SetComplexityN(n);
}
BENCHMARK(PDF417Digits)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

// Data Matrix of the digits through its entry (automatic size: 2,000 digits
// make 1,000 codewords, the 132 x 132 symbol).
void DataMatrixDigits(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::string digits = Digits(n);
  qvtest::ResetAll();
  qvtest::CaptureMessages();
  Pair pair;
  for (auto _ : state) {
    const Timing our = Measure([&] {
      for (int i = 0; i < kRepeats; ++i) {
        doDataMatrixCode(reinterpret_cast<const unsigned char*>(digits.c_str()));
        benchmark::DoNotOptimize(cu_len);
      }
    });
    if (!NoMessages(state) || cu_len == 0) {
      if (!state.error_occurred()) state.SkipWithError("no symbol");
      break;
    }
    bool ok = true;
    const Timing their = Measure([&] {
      for (int i = 0; i < kRepeats && ok; ++i) ok = ZintEncode(state, BARCODE_DATAMATRIX, digits, 0, 0);
    });
    if (!ok) break;
    pair.Add(state, our, their);
  }
  pair.Report(state, kRepeats);
  state.SetComplexityN(n);
}
BENCHMARK(DataMatrixDigits)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

}  // namespace
