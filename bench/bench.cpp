// Speed of the batch road, of encoding and of one code per process, each
// measured against zint on the same input in the same run. Every iteration
// runs our work and then zint's, timed apart; the "ratio" counter is our
// elapsed time over zint's (below 1: faster than zint), "cpu_ratio" the same
// for the processor time (user and system), which load from other programs
// on the machine disturbs far less.
//
// Run it from a Release build (see README):
//   build-run/quorvel_bench [--benchmark_filter=Import]
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <zint.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchKit.h"
#include "app/EventHandlers.h"
#include "app/ScriptStrings.h"
#include "app/Shell.h"
#include "toolbox/Launch.h"
#include "codes/Codes.h"
#include "common/Messages.h"
#include "common/TestKit.h"
#include "label/Batch.h"
#include "label/LabelItems.h"
#include "state/Shared.h"
#include "toolbox/HighLevelEvents.h"

extern char** environ;

namespace {

using namespace qvbench;

std::string Folder(const std::string& name) { return qvtest::ScratchDir("bench/" + name); }

size_t FilesIn(const std::string& folder) {
  size_t n = 0;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) n += entry.is_regular_file() ? 1 : 0;
  return n;
}

// The numbers one a line in a file of a folder of that name: the import
// file of a batch and zint's --batch input.
std::string NumberList(const std::string& name, const std::vector<std::string>& numbers) {
  const std::string list = Folder(name) + "/list.txt";
  std::ofstream out(list);
  for (const std::string& n : numbers) out << n << '\n';
  return list;
}

// zint's --batch: one symbol, encoded and printed to a file per line.
void ZintBatch(const std::vector<std::string>& numbers, const std::string& folder) {
  zint_symbol* symbol = ZBarcode_Create();
  for (size_t i = 0; i < numbers.size(); ++i) {
    ZBarcode_Clear(symbol);
    symbol->symbology = BARCODE_EANX;
    std::snprintf(symbol->outfile, sizeof symbol->outfile, "%s/%05zu.eps", folder.c_str(), i + 1);
    ZBarcode_Encode_and_Print(symbol, reinterpret_cast<const unsigned char*>(numbers[i].data()),
                              int(numbers[i].size()), 0);
  }
  ZBarcode_Delete(symbol);
}

// A scripted import of EAN-13 EPS files, one per record, as
//   quorvel --script '{type:"EAN 13", saved:"eps", saveto:..., import:"tabs:..."}'
// runs it; against zint's batch of the same numbers.
void ImportRun(benchmark::State& state) {
  const int count = int(state.range(0));
  const std::vector<std::string> numbers = Numbers(count);
  const std::string list = NumberList("import-list", numbers);
  StartApplication();
  Pair pair;
  for (auto _ : state) {
    const std::string ours = Folder("import-quorvel"), theirs = Folder("import-zint");
    const std::string script = "{type:\"EAN 13\", saved:\"eps\", saveto:\"" + ours + "/\", import:\"tabs:" + list +
                               ",12,1,1,1," + std::to_string(count) + "\"}";
    OSErr err = noErr;
    const Timing our = Measure([&] { err = qvtest::DoScript(script); });
    const Timing their = Measure([&] { ZintBatch(numbers, theirs); });
    if (err != noErr || !NoMessages(state) || FilesIn(ours) != size_t(count) || FilesIn(theirs) != size_t(count)) {
      if (!state.error_occurred()) state.SkipWithError("the run did not make every file");
      break;
    }
    pair.Add(state, our, their);
  }
  pair.Report(state, count);
}
BENCHMARK(ImportRun)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// A serial run of EAN-13 EPS files as the settings window starts it: the
// serial panel's fields, the serial mode and the batch entry.
void SerialRun(benchmark::State& state) {
  const int count = int(state.range(0));
  Pair pair;
  std::vector<std::string> numbers;
  for (int i = 1; i <= count; ++i) {
    char n[16];
    std::snprintf(n, sizeof n, "5901234%05d", i);
    numbers.push_back(n);
  }
  for (auto _ : state) {
    const std::string ours = Folder("serial-quorvel"), theirs = Folder("serial-zint");
    StartApplication();
    ConvertString("{type:\"EAN 13\", saved:\"eps\"}", 0);
    initLabelItems();
    addNewCode();
    showDia = 1;
    fileDia = 0;
    const std::string into = ours + "/";
    gfoldername[0] = static_cast<char>(into.size());
    std::memcpy(gfoldername + 1, into.data(), into.size());
    QvSetPanelFieldText(kPanelSerial, kSerStart, "00001");
    QvSetPanelFieldText(kPanelSerial, kSerEnd, std::to_string(count).c_str());
    QvSetPanelFieldText(kPanelSerial, kSerIncrement, "1");
    QvSetPanelFieldText(kPanelSerial, kSerLength, "12");
    QvSetPanelFieldText(kPanelSerial, kSerPrefix, "5901234");
    background = 1;
    const Timing our = Measure([] { ProcessBarcodes(); });
    const Timing their = Measure([&] { ZintBatch(numbers, theirs); });
    killLabelItems();
    if (!NoMessages(state) || FilesIn(ours) != size_t(count)) {
      if (!state.error_occurred()) state.SkipWithError("the run did not make every file");
      break;
    }
    pair.Add(state, our, their);
  }
  pair.Report(state, count);
}
BENCHMARK(SerialRun)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Encoding alone, per code-type family: the dispatcher filling the element
// string against zint's ZBarcode_Encode, for 1,000 codes of the family.
struct Family {
  const char* type;  // our script name
  int symbology;     // zint's
  void (*data)(int i, char* buffer);  // the i-th code's data into buffer (64 bytes)
  bool zintWantsCheckDigit = false;   // zint takes ISBN-13 only whole
};

// The twelve digits with the EAN check digit appended.
void AppendCheckDigit(char* digits) {
  int sum = 0;
  for (int k = 0; k < 12; ++k) sum += (digits[k] - '0') * (k % 2 ? 3 : 1);
  digits[12] = char('0' + (10 - sum % 10) % 10);
  digits[13] = 0;
}

const Family kFamilies[] = {
    {"EAN 13", BARCODE_EANX,
     [](int i, char* b) { std::snprintf(b, 64, "590%09d", i); }},
    {"UPC A", BARCODE_UPCA,
     [](int i, char* b) { std::snprintf(b, 64, "036%08d", i); }},
    {"ISBN-13", BARCODE_ISBNX,
     [](int i, char* b) { std::snprintf(b, 64, "978%09d", i); }, true},
    {"Code 128", BARCODE_CODE128,
     [](int i, char* b) { std::snprintf(b, 64, "Quorvel-%06d", i); }},
    {"GS1 128", BARCODE_GS1_128,
     [](int i, char* b) {
       // (01) with its check digit, and a batch number.
       char gtin[14];
       std::snprintf(gtin, sizeof gtin, "0950110%06d", i);
       int sum = 0;
       for (int k = 0; k < 13; ++k) sum += (gtin[k] - '0') * (k % 2 ? 1 : 3);
       std::snprintf(b, 64, "[01]%s%d[10]B%05d", gtin, (10 - sum % 10) % 10, i);
     }},
};

void Encode(benchmark::State& state) {
  const Family& family = kFamilies[state.range(0)];
  state.SetLabel(family.type);
  constexpr int kCodes = 1000;
  StartApplication();
  ConvertString((std::string("{type:\"") + family.type + "\"}").c_str(), 0);
  // Our GS1 text takes its identifiers in parentheses.
  const bool brackets = family.symbology == BARCODE_GS1_128;
  Pair pair;
  char data[64];
  for (auto _ : state) {
    const Timing our = Measure([&] {
      for (int i = 0; i < kCodes; ++i) {
        family.data(i, data);
        if (brackets) {
          for (char* c = data; *c; ++c) *c = *c == '[' ? '(' : *c == ']' ? ')' : *c;
        }
        std::strcpy(chMainCode, data);
        std::strcpy(chMainCode2, data);
        len1 = len11 = int(std::strlen(data));
        QUOrvel();
        benchmark::DoNotOptimize(cu_len);
      }
    });
    if (!NoMessages(state) || cu_len == 0) {
      if (!state.error_occurred()) state.SkipWithError("no symbol");
      break;
    }
    bool refused = false;
    const Timing their = Measure([&] {
      for (int i = 0; i < kCodes; ++i) {
        zint_symbol* symbol = ZBarcode_Create();
        symbol->symbology = family.symbology;
        family.data(i, data);
        if (family.zintWantsCheckDigit) AppendCheckDigit(data);
        if (ZBarcode_Encode(symbol, reinterpret_cast<const unsigned char*>(data), int(std::strlen(data))) >= ZINT_ERROR &&
            !refused) {
          refused = true;
          state.SkipWithError(symbol->errtxt);
        }
        ZBarcode_Delete(symbol);
      }
    });
    if (refused) break;
    pair.Add(state, our, their);
  }
  pair.Report(state, kCodes);
}
BENCHMARK(Encode)->DenseRange(0, int(std::size(kFamilies)) - 1)->UseManualTime()->Unit(benchmark::kMicrosecond);

// One EAN-13 EPS per process: our program against the zint program, each
// started as a user starts it from a terminal.
void OneCodePerProcess(benchmark::State& state) {
  const std::string folder = Folder("process");
  UseOwnSettings();
  const std::vector<std::string> ours = {
      QV_BINARY_DIR "/quorvel", "--script",
      "{type:\"EAN 13\", data:\"590123412345\", saved:\"eps\", export:\"" + folder + "/ours.eps\"}", "--quit"};
  const std::vector<std::string> zint = {"zint", "-b", "13", "-d", "590123412345", "--filetype=eps",
                                         "-o", folder + "/zint.eps"};
  Pair pair;
  for (auto _ : state) {
    const Timing our = Spawn(ours), their = Spawn(zint);
    if (our.wall < 0 || their.wall < 0) {
      state.SkipWithError(our.wall < 0 ? "quorvel failed" : "the zint program failed (is zint installed?)");
      break;
    }
    pair.Add(state, our, their);
  }
  pair.Report(state, 1);
}
BENCHMARK(OneCodePerProcess)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(50);

// An import batch of EAN-13 EPS files, one per record, as a user runs it
// from a shell: our program with an import script against the zint program
// with --batch on the same numbers, each a process of its own; cpu_ratio is
// the processor time of our process over zint's.
void ImportBatchPerProcess(benchmark::State& state) {
  const int count = int(state.range(0));
  const std::vector<std::string> numbers = Numbers(count);
  const std::string list = NumberList("batch-list", numbers);
  UseOwnSettings();
  Pair pair;
  for (auto _ : state) {
    const std::string ours = Folder("batch-quorvel"), theirs = Folder("batch-zint");
    const std::vector<std::string> ourRun = {
        QV_BINARY_DIR "/quorvel", "--script",
        "{type:\"EAN 13\", saved:\"eps\", saveto:\"" + ours + "/\", import:\"tabs:" + list + ",12,1,1,1," +
            std::to_string(count) + "\"}",
        "--quit"};
    const std::vector<std::string> zintRun = {"zint", "-b", "13", "--batch", "--filetype=eps",
                                              "-o", theirs + "/~~~~~.eps", "-i", list};
    const Timing our = Spawn(ourRun), their = Spawn(zintRun);
    if (our.wall < 0 || their.wall < 0 || FilesIn(ours) != size_t(count) || FilesIn(theirs) != size_t(count)) {
      state.SkipWithError(our.wall < 0 ? "quorvel failed" : their.wall < 0 ? "the zint program failed" : "files missing");
      break;
    }
    pair.Add(state, our, their);
  }
  pair.Report(state, count);
}
BENCHMARK(ImportBatchPerProcess)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
