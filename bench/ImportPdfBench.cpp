// A scripted import of 600 EAN-13 records to PDF files, one per record,
// against our own import of the same records to EPS (cpu_ratio) and against
// gLabels merging the same records into one 6-up A4 PDF with
// glabels-3-batch (glabels_cpu_ratio; its processor time with its
// children's). Without glabels-3-batch (the Debian package glabels) that
// comparison says it was skipped.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BenchKit.h"
#include "common/Decode.h"
#include "common/TestKit.h"
#include "label/Batch.h"

namespace {

using namespace qvbench;

size_t Files(const std::string& folder) {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(folder)) n += e.is_regular_file() ? 1 : 0;
  return n;
}

// The pages of a PDF (its page objects).
int Pages(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string pdf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  int n = 0;
  for (size_t at = 0; (at = pdf.find("/Type /Page", at)) != std::string::npos; at += 11) n += pdf.compare(at + 11, 1, "s") != 0;
  return n;
}

// Whether the text of a PDF's last page (pdftotext) holds the digits of the
// last record: a page count alone passes a merge that drew no codes.
bool HoldsLastRecord(const std::string& pdf, const std::string& digits) {
  std::string text, err;
  const std::string page = std::to_string(Pages(pdf));
  if (qvtest::RunCapture({"pdftotext", "-f", page, "-l", page, pdf, "-"}, &text, &err) != 0) return false;
  std::string only;
  for (char c : text) if (c >= '0' && c <= '9') only += c;
  return only.find(digits) != std::string::npos;
}

// gLabels' document: six labels on A4, an EAN-13 from field 1 of each record
// (GNU barcode's EAN-13; an object without its matrix a0..a5 is not drawn).
std::string GlabelsDocument() {
  return "<?xml version=\"1.0\"?>\n"
         "<Glabels-document xmlns=\"http://glabels.org/xmlns/3.0/\">\n"
         "  <Template brand=\"Quorvel\" part=\"6UP\" size=\"A4\" description=\"6 labels, 2 x 3\">\n"
         "    <Label-rectangle id=\"0\" width=\"99mm\" height=\"93mm\" round=\"0mm\">\n"
         "      <Layout nx=\"2\" ny=\"3\" x0=\"6mm\" y0=\"8.5mm\" dx=\"99mm\" dy=\"93mm\"/>\n"
         "    </Label-rectangle>\n"
         "  </Template>\n"
         "  <Objects id=\"0\" rotate=\"False\">\n"
         "    <Object-barcode x=\"10mm\" y=\"10mm\" w=\"60mm\" h=\"30mm\" a0=\"1\" a1=\"0\" a2=\"0\" a3=\"1\""
         " a4=\"0\" a5=\"0\" backend=\"gnu-barcode\" style=\"EAN-13\" text=\"True\" checksum=\"True\""
         " color=\"0x000000ff\" field=\"1\"/>\n"
         "  </Objects>\n"
         "  <Merge type=\"Text/Comma\"/>\n"
         "</Glabels-document>\n";
}

void ImportRunPdf(benchmark::State& state) {
  const int count = int(state.range(0));
  const std::string list = qvtest::ScratchDir("bench/import-pdf-list") + "/list.txt";
  const std::vector<std::string> numbers = Numbers(count);
  {
    std::ofstream out(list);
    for (const std::string& n : numbers) out << n << '\n';
  }
  const std::string glabels = qvtest::ScratchDir("bench/import-pdf-glabels");
  std::ofstream(glabels + "/six.glabels") << GlabelsDocument();
  const bool haveGlabels = std::filesystem::exists("/usr/bin/glabels-3-batch");

  StartApplication();

  const auto script = [&](const std::string& folder, const char* kind) {
    return "{type:\"EAN 13\", saved:\"" + std::string(kind) + "\", saveto:\"" + folder + "/\", import:\"tabs:" + list +
           ",12,1,1,1," + std::to_string(count) + "\"}";
  };
  Timing pdf, eps, theirs;
  bool glabelsRan = haveGlabels;
  for (auto _ : state) {
    const std::string ours = qvtest::ScratchDir("bench/import-pdf-ours"), ourEps = qvtest::ScratchDir("bench/import-pdf-eps");
    OSErr errPdf = noErr, errEps = noErr;
    const Timing a = Measure([&] { errPdf = qvtest::DoScript(script(ours, "pdf")); });
    const Timing b = Measure([&] { errEps = qvtest::DoScript(script(ourEps, "eps")); });
    if (errPdf != noErr || errEps != noErr || !NoMessages(state) || Files(ours) != size_t(count) ||
        Files(ourEps) != size_t(count)) {
      if (!state.error_occurred()) state.SkipWithError("the run did not make every file");
      break;
    }
    state.SetIterationTime(a.wall);
    pdf.wall += a.wall, pdf.cpu += a.cpu, eps.wall += b.wall, eps.cpu += b.cpu;
    if (glabelsRan) {
      const Timing g = Spawn({"glabels-3-batch", "-i", list, "-o", glabels + "/out.pdf", glabels + "/six.glabels"});
      // Counted only when it merged every record: a page for each six.
      if (g.wall < 0 || Pages(glabels + "/out.pdf") != (count + 5) / 6 || !HoldsLastRecord(glabels + "/out.pdf", numbers.back()))
        glabelsRan = false;
      else theirs.wall += g.wall, theirs.cpu += g.cpu;
    }
  }
  state.counters["cpu_ratio"] = eps.cpu > 0 ? pdf.cpu / eps.cpu : 0;
  state.counters["ratio"] = eps.wall > 0 ? pdf.wall / eps.wall : 0;
  state.counters["pdf_cpu_s"] = pdf.cpu / double(state.iterations());
  state.counters["eps_cpu_s"] = eps.cpu / double(state.iterations());
  if (glabelsRan) {
    state.counters["glabels_cpu_s"] = theirs.cpu / double(state.iterations());
    state.counters["glabels_cpu_ratio"] = theirs.cpu > 0 ? pdf.cpu / theirs.cpu : 0;
  } else {
    state.SetLabel(haveGlabels ? "glabels-3-batch did not merge every record: its comparison was skipped"
                               : "no glabels-3-batch (Debian package glabels): its comparison was skipped");
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * count);
}
BENCHMARK(ImportRunPdf)->Arg(600)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
