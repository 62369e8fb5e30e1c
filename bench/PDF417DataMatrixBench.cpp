// PDF417, Data Matrix and Aztec Code of long digit strings, our encoders
// against zint's ZBarcode_Encode making the same symbol from the same
// digits: PDF417 of the same rows and columns, Data Matrix in zint's fast
// mode (ASCII encodation, as ours: the same size), Aztec at the same error
// correction level. Each iteration encodes the symbol 50 times with each; the
// lengths run from 250 to 2,000 digits, and the fitted complexity (expected:
// O(N)) shows that no step grows faster than the data.
#include <benchmark/benchmark.h>
#include <zint.h>

#include <string>

#include "BenchKit.h"
#include "codes/Encoders.h"
#include "common/TestKit.h"
#include "codes2d/DataMatrix.h"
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

// zint's symbol of the digits, with the options given; false (and the
// benchmark skipped) on refusal or when zint's symbol is not the size ours
// is (rows and columns of modules, or codeword rows for PDF417: 0 takes any).
struct ZintOptions {
  int symbology;
  int option1 = 0, option2 = 0, option3 = 0;
  int inputMode = DATA_MODE;
  int rows = 0, width = 0;  // the size ours has
};

bool ZintEncode(benchmark::State& state, const ZintOptions& o, const std::string& data) {
  zint_symbol* symbol = ZBarcode_Create();
  symbol->symbology = o.symbology;
  symbol->option_1 = o.option1;
  symbol->option_2 = o.option2;
  symbol->option_3 = o.option3;
  symbol->input_mode = o.inputMode;
  const int rc = ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(data.data()), int(data.size()));
  bool ok = rc < ZINT_ERROR;
  if (!ok) {
    state.SkipWithError(symbol->errtxt);
  } else if ((o.rows && symbol->rows != o.rows) || (o.width && symbol->width != o.width)) {
    state.SkipWithError(("zint made a symbol of " + std::to_string(symbol->rows) + " x " +
                         std::to_string(symbol->width) + ", ours is " + std::to_string(o.rows) + " x " +
                         std::to_string(o.width))
                            .c_str());
    ok = false;
  }
  ZBarcode_Delete(symbol);
  return ok;
}

// The module rows and columns of the matrix in the element string.
void MatrixSize(int* rows, int* columns) {
  *rows = *columns = 0;
  int bands = 0, width = 0;
  for (int i = 0; i < cu_len; ++i) {
    if (chNum[i] == '\r') {
      ++bands;
      *columns = width;
      width = 0;
    } else {
      ++width;
    }
  }
  *rows = bands * 4;  // four module rows a band; the last band may hold fewer
}

// PDF417 of the digits in numeric compaction, 27 data columns at
// error-correction level 5, the three-row form (one module per byte does not
// fit symbols of this size into the element string); zint gets the same
// rows, columns and level and chooses its compaction itself.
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
    ZintOptions o{BARCODE_PDF417, 5, 27, QvPdf417Last().number_of_rows};
    o.rows = QvPdf417Last().number_of_rows;
    bool ok = true;
    const Timing their = Measure([&] {
      for (int i = 0; i < kRepeats && ok; ++i) ok = ZintEncode(state, o, digits);
    });
    if (!ok) break;
    pair.Add(state, our, their);
  }
  pair.Report(state, kRepeats);
  state.SetComplexityN(n);
}
BENCHMARK(PDF417Digits)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

// Data Matrix of the digits through its entry (automatic size: 2,000 digits
// make 1,000 codewords, the 120 x 120 symbol); zint in its fast mode, which
// encodes digits as ours does.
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
    const QvDataMatrixSize& size = QvDataMatrixSizeRow(QvDataMatrixLast().size);
    ZintOptions o{BARCODE_DATAMATRIX};
    o.inputMode = DATA_MODE | FAST_MODE;
    o.rows = size.rows;
    o.width = size.cols;
    bool ok = true;
    const Timing their = Measure([&] {
      for (int i = 0; i < kRepeats && ok; ++i) ok = ZintEncode(state, o, digits);
    });
    if (!ok) break;
    pair.Add(state, our, their);
  }
  pair.Report(state, kRepeats);
  state.SetComplexityN(n);
}
BENCHMARK(DataMatrixDigits)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

// Aztec Code of the digits through its entry (zint under our adapter, error
// correction level 3 as ours asks) against zint alone on the same digits.
void AztecDigits(benchmark::State& state) {
  const int n = int(state.range(0));
  const std::string digits = Digits(n);
  qvtest::ResetAll();
  qvtest::CaptureMessages();
  Pair pair;
  for (auto _ : state) {
    int result = 0;
    const Timing our = Measure([&] {
      for (int i = 0; i < kRepeats; ++i) {
        result |= MakeAztec(reinterpret_cast<const unsigned char*>(digits.c_str()), n, 0);
        benchmark::DoNotOptimize(cu_len);
      }
    });
    if (result != 0 || !NoMessages(state) || cu_len == 0) {
      if (!state.error_occurred()) state.SkipWithError("no symbol");
      break;
    }
    ZintOptions o{BARCODE_AZTEC, 3};
    o.inputMode = UNICODE_MODE;
    int rows = 0;
    MatrixSize(&rows, &o.width);
    bool ok = true;
    const Timing their = Measure([&] {
      for (int i = 0; i < kRepeats && ok; ++i) ok = ZintEncode(state, o, digits);
    });
    if (!ok) break;
    pair.Add(state, our, their);
  }
  pair.Report(state, kRepeats);
  state.SetComplexityN(n);
}
BENCHMARK(AztecDigits)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->UseManualTime()->Unit(benchmark::kMicrosecond)->Complexity(benchmark::oN);

}  // namespace
