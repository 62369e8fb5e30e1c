// QR Code of 1,800 characters through the dispatcher, at each level,
// against zint's library encoding the same data at the same level.
#include <benchmark/benchmark.h>
#include <zint.h>

#include <cstring>
#include <string>

#include "BenchKit.h"
#include "codes/Codes.h"
#include "codes2d/QRCode.h"
#include "common/Messages.h"
#include "common/TestKit.h"
#include "state/Shared.h"

namespace {

using namespace qvbench;

// 1,800 characters of order lines: letters, digits and blanks, so that the
// data runs through alphanumeric, numeric and byte segments and fits
// version 40 at level H as well.
std::string OrderText() {
  std::string s;
  for (int i = 0; s.size() < 1800; ++i) s += "ORDER " + std::to_string(1000000 + i * 7919) + " QTY 12 $4.50 ";
  s.resize(1800);
  return s;
}

void QR1800(benchmark::State& state) {
  const int level = int(state.range(0));
  static const char* const kLevels[4] = {"L", "M", "Q", "H"};
  state.SetLabel(std::string("level ") + kLevels[level]);
  const std::string data = OrderText();
  qvtest::ResetAll();
  qvtest::CaptureMessages();
  code = kCodeQRCode;
  variation1 = kVarQRStandard;
  std::strcpy(chAddCode, kLevels[level]);
  len2 = 1;
  Pair pair;
  for (auto _ : state) {
    const Timing our = Measure([&] {
      std::memcpy(chMainCode, data.data(), data.size() + 1);
      std::memcpy(chMainCode2, data.data(), data.size() + 1);
      len1 = len11 = int(data.size());
      QUOrvel();
      benchmark::DoNotOptimize(cu_len);
    });
    if (!NoMessages(state) || cu_len == 0 || QvQRLastSymbol().level != level) {
      if (!state.error_occurred()) state.SkipWithError("no symbol");
      break;
    }
    bool refused = false;
    const Timing their = Measure([&] {
      zint_symbol* symbol = ZBarcode_Create();
      symbol->symbology = BARCODE_QRCODE;
      symbol->option_1 = level + 1;
      refused = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(data.data()), int(data.size())) >=
                ZINT_ERROR;
      if (refused) state.SkipWithError(symbol->errtxt);
      ZBarcode_Delete(symbol);
    });
    if (refused) break;
    pair.Add(state, our, their);
  }
  pair.Report(state, 1);
}
BENCHMARK(QR1800)->DenseRange(0, 3)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
