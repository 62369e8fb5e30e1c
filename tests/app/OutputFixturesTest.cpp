// Every file the program writes stays what it was: a table of code types
// (linear, EAN/UPC with add-ons, postal, DataBar, the matrix codes) in every output kind a script names, TIFF and the press
// flavour (chosen by the defaults file), and a label sheet in each kind, are
// written by the program as a user runs it and compared byte for byte with
// the files in tests/fixtures/outputs/.
//
// The fixtures hold a digest (64-bit FNV-1a and length) of every file in
// digests.txt, and a file of each format whole, so that a change can be
// read with diff. The date in an EPS or PostScript header
// ("%%CreationDate: Friday, December 18, 2026") is the day of the run: it is
// masked, and a DOS EPS, whose header gives the sections' places (which the
// date's length moves), is compared section by section once its header is
// checked to place them end to end.
//
// A change that alters outputs on purpose renews the fixtures: run the suite
// with QV_RENEW_OUTPUTS set, to 1 for the build's own program or to the path
// of another build's quorvel, and commit tests/fixtures/outputs/:
//   QV_RENEW_OUTPUTS=1 ctest --test-dir build-test -R app.OutputsUnchanged
// A failing comparison writes the files it made to test-out/outputs-made/.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/AppRun.h"
#include "common/TestKit.h"
#include "common/Tiff.h"
#include "state/Shared.h"

namespace outputfixtures {

namespace fs = std::filesystem;

// The code types of the table: a name for the files, the script's type and
// data (bytes below 128 only).
struct CodeCase {
  const char* name;
  const char* type;
  const char* data;
};
const CodeCase kCodes[] = {
    {"ean13", "EAN 13", "590123412345|12"},
    {"upca", "UPC A", "03600029145|52495"},
    {"upce", "UPC E", "01234500006"},
    {"code128", "Code 128", "Quorvel-128"},
    {"code39", "Code 39", "QV-39"},
    {"itf14", "ITF 14", "1234567890123"},
    {"codabar", "Codabar", "123456"},
    {"telepen", "Telepen", "Quorvel"},
    {"royalmail", "Royal Mail", "LU178XE"},
    {"kix", "KIX", "1231FZ13XHS"},
    {"databar", "Databar 14", "0950110153000"},
    {"databarexp", "DataBar Expanded", "(01)09501101530003(17)261231"},
    {"datamatrix", "DataMatrix", "Quorvel 2026"},
    {"qr", "QRCode", "https://quorvel.example/1"},
    {"aztec", "Aztec", "Aztec 2026"},
    {"codeone", "Code One", "Code One 42"},
};

// The output kinds a script's "saved" names, with the extension of the
// file kept.
struct KindCase {
  const char* word;
  const char* extension;
};
const KindCase kScriptKinds[] = {
    {"eps", "eps"},        {"eps1.1", "eps"},     {"eps3", "eps"},          {"eps5", "eps"},
    {"epsPC", "eps"},      {"eps1.1PC", "eps"},   {"eps3PC", "eps"},        {"eps5PC", "eps"},
    {"ps", "ps"},          {"pjl", "pjl"},        {"pdf", "pdf"},           {"pictfile", "pict"},
    {"textfile", "txt"},   {"textfileascii", "txt"},
};
// The kinds no script word names: the defaults file chooses them.
struct HomeKind {
  const char* name;
  const char* extension;
  int tool, ill, post;
};
const HomeKind kHomeKinds[] = {
    {"tiff", "tif", kOutTiff, kIllAi88, kPostEps},
    {"press", "eps", kOutEps, kIllIndigo, kPostEps},
};

const char kDateLine[] = "%%CreationDate: ";

// The bytes with the date of every header's date line masked.
std::string MaskDates(std::string bytes) {
  for (size_t at = bytes.find(kDateLine); at != std::string::npos; at = bytes.find(kDateLine, at + 1)) {
    const size_t from = at + sizeof kDateLine - 1;
    const size_t end = bytes.find_first_of("\r\n", from);
    if (end == std::string::npos) break;
    bytes.replace(from, end - from, "(the day of the run)");
  }
  return bytes;
}

// What is compared of a file: the bytes with the date masked; a DOS EPS's
// sections, once its header places them end to end.
std::string Comparable(const std::string& bytes, std::string* fault) {
  if (bytes.size() >= 4 && static_cast<unsigned char>(bytes[0]) == 0xC5 && static_cast<unsigned char>(bytes[1]) == 0xD0 &&
      static_cast<unsigned char>(bytes[2]) == 0xD3 && static_cast<unsigned char>(bytes[3]) == 0xC6) {
    const qvtest::DosEps eps = qvtest::SplitDosEps(bytes);
    if (!eps.ok || eps.psOffset != 30 || eps.psOffset + eps.psLength != eps.tiffOffset ||
        size_t(eps.tiffOffset) + eps.tiffLength != bytes.size()) {
      *fault = "the DOS EPS header does not place its sections end to end";
      return bytes;
    }
    // The header's fields past the places (the metafile's, the checksum).
    return "DOS EPS header " + bytes.substr(20, 10) + "\nPostScript\n" + MaskDates(eps.postScript) + "\nTIFF\n" +
           eps.tiff;
  }
  return MaskDates(bytes);
}

uint64_t Fnv1a(const std::string& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (const char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 1099511628211ull;
  }
  return h;
}

std::string Digest(const std::string& comparable) {
  char text[48];
  std::snprintf(text, sizeof text, "%zu %016llx", comparable.size(), static_cast<unsigned long long>(Fnv1a(comparable)));
  return text;
}

std::string FixtureDir() { return std::string(QV_FIXTURES) + "/outputs"; }

// A file to make: its name and the script that makes it.
struct Made {
  std::string name, script;
};

// The runs of the table: each a list of scripts in one process, with the
// home (defaults file) it starts from and a label file it opens first.
struct ScriptRun {
  std::string what, home, label;
  std::vector<Made> files;
};

std::vector<ScriptRun> TheRuns(const std::string& scratch) {
  std::vector<ScriptRun> runs;
  const std::string sheet = std::string(QV_FIXTURES) + "/label/sheet.lbl";
  ScriptRun codes{"codes", qvtest::ScratchDir("outputs-home"), "", {}};
  ScriptRun label{"label sheet", qvtest::ScratchDir("outputs-sheet-home"), sheet, {}};
  for (const KindCase& k : kScriptKinds) {
    for (const CodeCase& c : kCodes) {
      const std::string name = std::string(c.name) + "-" + k.word + "." + k.extension;
      codes.files.push_back({name, std::string("{type:\"") + c.type + "\", data:\"" + c.data + "\", saved:\"" + k.word +
                                       "\", export:\"" + name + "\"}"});
    }
    const std::string name = std::string("sheet-") + k.word + "." + k.extension;
    label.files.push_back({name, std::string("{saved:\"") + k.word + "\", export:\"" + name + "\"}"});
  }
  runs.push_back(codes);
  runs.push_back(label);
  for (const HomeKind& k : kHomeKinds) {
    const std::string home = qvtest::HomeWritingKind(scratch + "-" + k.name + "-home", k.tool, k.ill, k.post);
    ScriptRun kind{k.name, home, "", {}};
    for (const CodeCase& c : kCodes) {
      const std::string name = std::string(c.name) + "-" + k.name + "." + k.extension;
      kind.files.push_back({name, std::string("{type:\"") + c.type + "\", data:\"" + c.data + "\", export:\"" + name + "\"}"});
    }
    runs.push_back(kind);
    ScriptRun onLabel{std::string(k.name) + " label sheet", qvtest::HomeWritingKind(scratch + "-" + k.name + "-sheet-home",
                                                                              k.tool, k.ill, k.post),
                sheet, {}};
    const std::string name = std::string("sheet-") + k.name + "." + k.extension;
    onLabel.files.push_back({name, "{export:\"" + name + "\"}"});
    runs.push_back(onLabel);
  }
  return runs;
}

std::map<std::string, std::string> ReadDigests(const std::string& path) {
  std::map<std::string, std::string> digests;
  std::istringstream in(qvtest::ReadFile(path));
  std::string line;
  while (std::getline(in, line)) {
    const size_t blank = line.find(' ');
    if (line.empty() || line[0] == '#' || blank == std::string::npos) continue;
    digests[line.substr(0, blank)] = line.substr(blank + 1);
  }
  return digests;
}

// The files kept whole beside their digests: one of each kind of format.
bool KeptWhole(const std::string& name) {
  static const char* const kWhole[] = {"ean13-eps.eps",          "ean13-eps5.eps",     "ean13-epsPC.eps",
                                       "ean13-pdf.pdf",          "ean13-pictfile.pict", "ean13-textfile.txt",
                                       "ean13-textfileascii.txt", "ean13-press.eps",    "sheet-pictfile.pict"};
  for (const char* whole : kWhole)
    if (name == whole) return true;
  return false;
}

// Writes every file of the table with that program and compares each with
// its fixture (or renews the fixtures from them).
void ExpectTheFilesOfBefore(const std::string& binary, const std::string& outName, bool renewing) {
  const std::string folder = qvtest::ScratchDir(outName);

  std::map<std::string, std::string> made;  // name -> comparable bytes
  std::vector<std::string> order;
  for (const ScriptRun& run : TheRuns("outputs")) {
    SCOPED_TRACE(run.what);
    std::vector<std::string> args;
    if (!run.label.empty()) args.push_back(run.label);
    for (const Made& m : run.files) args.insert(args.end(), {"--script", m.script});
    args.push_back("--quit");
    const qvtest::AppRun r = qvtest::RunAppBinary(binary, args, run.home, folder);
    EXPECT_EQ(r.status, 0) << r.errors;
    for (const Made& m : run.files) {
      const std::string bytes = qvtest::ReadFile(folder + "/" + m.name);
      EXPECT_FALSE(bytes.empty()) << m.name << " was not written: " << m.script;
      std::string fault;
      made[m.name] = Comparable(bytes, &fault);
      EXPECT_EQ(fault, "") << m.name;
      order.push_back(m.name);
    }
  }

  const std::string digestsPath = FixtureDir() + "/digests.txt";
  if (renewing) {
    fs::create_directories(FixtureDir());
    for (const auto& entry : fs::directory_iterator(FixtureDir()))
      if (entry.path().filename().string()[0] != '.') fs::remove(entry.path());
    std::string digests =
        "# name, then the length and 64-bit FNV-1a of the file as compared (tests/app/OutputFixturesTest.cpp)\n";
    for (const std::string& name : order) {
      digests += name + " " + Digest(made[name]) + "\n";
      if (KeptWhole(name)) {
        EXPECT_TRUE(qvtest::WriteFile(FixtureDir() + "/" + name, qvtest::ReadFile(folder + "/" + name)));
      }
    }
    EXPECT_TRUE(qvtest::WriteFile(digestsPath, digests));
    GTEST_SKIP() << "renewed " << order.size() << " files' digests in " << FixtureDir() << " with " << binary;
  }

  const std::map<std::string, std::string> digests = ReadDigests(digestsPath);
  ASSERT_FALSE(digests.empty()) << "no fixtures in " << digestsPath;
  EXPECT_EQ(digests.size(), order.size()) << "the table and the fixtures name different files";
  for (const std::string& name : order) {
    SCOPED_TRACE(name);
    const auto kept = digests.find(name);
    ASSERT_NE(kept, digests.end()) << "no fixture for " << name;
    if (KeptWhole(name)) {
      // The whole file: the first byte that differs is shown.
      std::string fault;
      const std::string before = Comparable(qvtest::ReadFile(FixtureDir() + "/" + name), &fault);
      const std::string& now = made[name];
      size_t at = 0;
      while (at < before.size() && at < now.size() && before[at] == now[at]) ++at;
      EXPECT_TRUE(at == before.size() && at == now.size())
          << "differs from byte " << at << " (" << before.size() << " bytes before, " << now.size() << " now): \""
          << before.substr(at, 40) << "\" became \"" << now.substr(at, 40) << "\"";
    }
    EXPECT_EQ(Digest(made[name]), kept->second) << "compare " << folder << "/" << name;
  }
}

// Every file of the table, written by the program as it stands, is the
// fixture's, byte for byte (the date masked).
TEST(OutputsUnchanged, EveryCodeTypeAndOutputKindWritesTheFilesOfBefore) {
  const char* renew = std::getenv("QV_RENEW_OUTPUTS");
  const bool renewing = renew && *renew;
  ExpectTheFilesOfBefore(renewing && fs::is_regular_file(renew) ? std::string(renew) : qvtest::AppBinary(),
                         "outputs-made", renewing);
}

// The optimized program a user builds (linked otherwise: the C++ runtime in
// it, at a fixed address) writes the very same files. CI names it in
// QV_OPTIMIZED_PROGRAM.
TEST(OutputsUnchanged, TheOptimizedProgramWritesTheSameFiles) {
  const char* optimized = std::getenv("QV_OPTIMIZED_PROGRAM");
  if (!optimized || !*optimized) GTEST_SKIP() << "QV_OPTIMIZED_PROGRAM names no optimized build of the program";
  ASSERT_TRUE(fs::is_regular_file(optimized)) << optimized;
  ExpectTheFilesOfBefore(optimized, "outputs-made-optimized", false);
}

}  // namespace outputfixtures
