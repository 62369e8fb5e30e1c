// Records of a merge sheet's import file that the program refuses (a
// character Mac Roman has not, a NUL byte, a field too long to hold) make no
// label, on every road: the next record takes the cell, the labels of the
// other records are printed or written, and the run names each refused
// record by its number and fails. Each road driven as a user drives it: a
// script string writing the sheet (PDF, EPS, PostScript) or the label's
// picture (TIFF), --print to the private CUPS queue, and --print with the
// HP Indigo output chosen (the press files, then one label printed without
// its variable items, which are the press's: the records it reads are
// named all the same). Labels are read back from the pages (zxing-cpp,
// pdftotext). A sheet whose records are all refused has no label: nothing
// is written or sent, and the records' message alone says why.
//
// A label that cannot be put out whole stops every road the same way,
// before anything is written or sent, with one message and a failed run: a
// code item without data (an empty code stored into it), a merged code its
// code type refuses (the message names the label and the record and gives
// the encoder's reason, which is not said on its own first), a merge label
// whose import file holds no record, or is missing, a placed file that is
// no PostScript. The roads of the label's own picture and element string
// (TIFF, PICT, the text kinds) refuse it as the sheet's do.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/Decode.h"
#include "common/PlacedEps.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/Tiff.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "state/Shared.h"

// A namespace of its own: the folder's tests are compiled together.
namespace refusedrecords {

namespace fs = std::filesystem;

// The codes of the labels a road made of the merge sheet, row by row ("" for
// a cell without a code), or of the one label of the picture or the press.
struct Made {
  qvtest::AppRun run;
  std::vector<std::string> codes;
};

Made WriteByScript(const std::string& label, const std::string& folder, const std::string& kind,
                   const std::string& home, const LabelLayout& sheet) {
  Made m;
  const std::string file = folder + "/merge." + kind;
  fs::remove(file);
  const std::string saved = kind == "tiff" ? "" : "saved:\"" + kind + "\", ";
  m.run = qvtest::RunApp({label, "--script", "{" + saved + "export:\"" + file + "\"}", "--quit"}, home, folder);
  // The label's text and its picture file are not read here.
  if (!fs::exists(file) || kind == "pictfile" || kind.rfind("text", 0) == 0) return m;
  if (kind == "tiff") {
    const qvtest::TiffRead t = qvtest::ReadTiff(file);
    EXPECT_TRUE(t.ok) << t.error;
    m.codes.push_back(qvtest::DecodeBitmap(t.grey, "Code128").text);
    return m;
  }
  for (const qvtest::PrintedLabel& p : qvtest::ReadLabels(qvtest::SheetAsPdf(file, sheet), 1, sheet, "Code128")) {
    EXPECT_EQ(p.text, p.code) << "a label's text is not its code";
    EXPECT_EQ(p.inked, !p.code.empty()) << "a label drawn without its code";
    m.codes.push_back(p.code);
  }
  return m;
}

Made Print(const std::string& label, const std::string& folder, const std::string& home, const LabelLayout& sheet,
           bool press) {
  Made m;
  const int before = qvtest::CupsJobsReceived();
  m.run = qvtest::RunApp({"--print", label, "--quit"}, home, folder);
  if (qvtest::CupsJobsReceived() != before + 1) return m;
  // The job's own PDF, as the scheduler received it (the queue's output is
  // its filters' rewrite, moved onto the paper).
  const std::string job = folder + "/job.pdf";
  EXPECT_TRUE(qvtest::WriteFile(job, qvtest::LastJobDocument()));
  for (const qvtest::PrintedLabel& p : qvtest::ReadLabels(job, 1, sheet, "Code128")) {
    EXPECT_EQ(p.text, p.code) << "a label's text is not its code";
    m.codes.push_back(p.code);
  }
  // The press gets one label printed.
  if (press) m.codes.resize(1);
  return m;
}

// The number of messages a run wrote.
size_t MessagesWritten(const std::string& errors) {
  size_t n = 0;
  for (size_t at = errors.find("Quorvel message"); at != std::string::npos; at = errors.find("Quorvel message", at + 1))
    ++n;
  return n;
}

TEST(RefusedRecordsRun, ARefusedRecordMakesNoLabelAndIsNamedOnEveryRoad) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const std::string folder = qvtest::ScratchDir("refused-records");
  LabelLayout sheet;
  const std::string label = qvtest::WriteMergeSheet(folder, &sheet);  // four labels, Code 128 of field 2
  const std::string tiffHome = qvtest::HomeWritingKind("refused-records-tiff-home", kOutTiff, kIllAi88, kPostEps);
  // The press job is named after the label file: at most 8 characters.
  const std::string pressHome = qvtest::HomeWritingKind("refused-records-press-home", kOutEps, kIllIndigo, kPostEps);
  const std::string pressLabel = folder + "/prs.lbl";
  fs::copy_file(label, pressLabel, fs::copy_options::overwrite_existing);

  const struct Case {
    const char* what;
    std::string records;
    std::vector<std::string> sheet;  // the four labels of a sheet or a print
    std::vector<std::string> named;  // what the messages say of the refused records
    std::string one;                 // the label's picture
    std::vector<std::string> oneNamed;  // what the picture or the press says
  } cases[] = {
      {"refused records between taken ones (UTF-8)",
       "1,QV-M1\n2,QV-\xC5\x81" "2\n3,QV-M3\n" + std::string("4,QV-\0" "4\n", 8) + "5,QV-M5\n6," +
           std::string(300, 'x') + "\n7,QV-M7\n8,QV-M8\n",
       {"QV-M1", "QV-M3", "QV-M5", "QV-M7"},
       {"Quorvel message 101", "record 2: U+0141", "record 4: U+0000", "Quorvel message 90", "record 6)"},
       "QV-M1",
       {}},
      {"the first record refused, the file ending early (Mac Roman)",
       std::string("1,QV-\0" "1\r2,QV-M2\r3,QV-M3\r", 24),
       {"QV-M2", "QV-M3", "", ""},
       {"Quorvel message 101", "(record 1: U+0000)"},
       "QV-M2",
       {"Quorvel message 101", "(record 1: U+0000)"}},
      {"every record refused: no label",
       "1,QV-\xC5\x81" "1\n2,QV-\xC5\x81" "2\n",
       {},
       {"Quorvel message 101", "(record 1: U+0141, record 2: U+0141)"},
       "",
       {"Quorvel message 101", "(record 1: U+0141, record 2: U+0141)"}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(qvtest::WriteFile(folder + "/records.csv", c.records));
    const struct Road {
      const char* name;
      bool one;  // the road makes one label
    } roads[] = {{"pdf", false}, {"eps", false}, {"ps", false}, {"tiff", true}, {"print", false}, {"press", true}};
    for (const Road& road : roads) {
      SCOPED_TRACE(std::string(c.what) + ", " + road.name);
      const std::string r = road.name;
      const Made m = r == "print"   ? Print(label, folder, "", sheet, false)
                     : r == "press" ? Print(pressLabel, folder, pressHome, sheet, true)
                                    : WriteByScript(label, folder, r, r == "tiff" ? tiffHome : "", sheet);
      // The press's printed label leaves its variable items to the press.
      // Without a label nothing is written or sent on any road.
      const std::vector<std::string> codes = c.sheet.empty() ? std::vector<std::string>{}
                                             : r == "press"  ? std::vector<std::string>{""}
                                             : road.one      ? std::vector<std::string>{c.one}
                                                             : c.sheet;
      EXPECT_EQ(m.codes, codes) << m.run.errors;
      const std::vector<std::string>& named = road.one ? c.oneNamed : c.named;
      EXPECT_EQ(m.run.status, named.empty() ? 0 : 1) << m.run.errors;
      for (const std::string& n : named) EXPECT_NE(m.run.errors.find(n), std::string::npos) << n << "\n" << m.run.errors;
      // Each message once, and no other.
      size_t messages = 0;
      for (const std::string& n : named) messages += n.rfind("Quorvel message", 0) == 0;
      EXPECT_EQ(MessagesWritten(m.run.errors), messages) << m.run.errors;
      if (named.empty()) {
        EXPECT_EQ(m.run.errors.find("Quorvel message"), std::string::npos) << m.run.errors;
      }
    }
  }
}

// The merge sheet with its code item changed, written again as merge.lbl.
std::string ChangedMergeSheet(const std::string& folder, LabelLayout* sheet, const std::function<void(LabelItem*)>& change) {
  fs::create_directories(folder);
  const std::string label = qvtest::WriteMergeSheet(folder, sheet);
  qvtest::ChangeLabelItem(label, 0, change);
  return label;
}

TEST(RefusedRecordsRun, ALabelThatCannotBeMadeWholeWritesAndSendsNothingOnEveryRoad) {
  const qvtest::CupsServer& cups = qvtest::PrivateCups();
  ASSERT_TRUE(cups.ok) << cups.error;
  const std::string folder = qvtest::ScratchDir("label-not-whole");
  const std::string tiffHome = qvtest::HomeWritingKind("label-not-whole-tiff-home", kOutTiff, kIllAi88, kPostEps);
  LabelLayout sheet;
  // A code whose data is there but whose length is 0, as an empty code
  // field stored into it left it: an empty Code 128.
  const std::string empty = ChangedMergeSheet(folder + "/empty", &sheet, [](LabelItem* it) {
    it->serPos[0] = 0;
    it->humanBits = int16_t(it->humanBits & 1);  // no longer a merge item, nor an import file
    impoFile[0] = 0;
    std::snprintf(it->chMainCode, sizeof it->chMainCode, "501234567890\v\v");
    it->len1 = 0;
  });
  const std::string ean = ChangedMergeSheet(folder + "/ean", &sheet, [](LabelItem* it) { it->code = kCodeEAN13; });
  const std::string merge = ChangedMergeSheet(folder + "/merge", &sheet, [](LabelItem*) {});
  // A placed file that is no PostScript.
  fs::create_directories(folder + "/placed");
  const std::string gif = folder + "/placed/logo.eps", placed = folder + "/placed/placed.lbl";
  ASSERT_TRUE(qvtest::WriteFile(gif, "GIF89a"));
  qvtest::WritePlacedEpsLabel(placed, {gif});
  const std::string eanRecords = "1,590123412345\n2,400638133393\n3,40063813339X\n4,501234567890\n5,761234567890\n";
  // The roads of the label's own picture and element string: its picture,
  // its text onto the clipboard or into a file.
  const std::vector<std::string> ofTheLabel = {"tiff", "pictfile", "text", "textfile", "textfileascii"};
  const auto with = [](std::vector<std::string> roads, const std::vector<std::string>& more) {
    roads.insert(roads.end(), more.begin(), more.end());
    return roads;
  };
  const struct Case {
    const char* what;
    std::string label;
    const char* records;  // records.csv beside the label; null: none there
    std::vector<std::string> roads;
    std::string says;  // the one message
  } cases[] = {
      {"a code without data", empty, nullptr, with({"pdf", "eps", "ps", "print"}, ofTheLabel),
       "Quorvel message 199: A code of the labels cannot be made; nothing was printed or written. "
       "(label 1: no data)"},
      {"a merged EAN-13 refused at record 3", ean, eanRecords.c_str(), {"pdf", "ps", "print"},
       "Quorvel message 199: A code of the labels cannot be made; nothing was printed or written. "
       "(label 3, record 3: the data \"40063813339X\": EAN 13 needs 12 digits.)"},
      {"the label's picture of a merged EAN-13 refused at record 1", ean, "1,40063813339X\n2,400638133393\n", ofTheLabel,
       "Quorvel message 199: A code of the labels cannot be made; nothing was printed or written. "
       "(label 1, record 1: the data \"40063813339X\": EAN 13 needs 12 digits.)"},
      {"an import file without a record", merge, "", with({"pdf", "print"}, ofTheLabel), "Quorvel message 200: "},
      {"no import file", merge, nullptr, with({"pdf", "print"}, ofTheLabel), "Quorvel message 197: "},
      {"a placed file that is no PostScript", placed, nullptr, with({"pdf", "eps", "ps", "print"}, ofTheLabel),
       "Quorvel message 105: A picture or placed EPS file of the label is missing or cannot be read; nothing was "
       "written or printed. (" + gif + ": it is not PostScript (it does not begin with %!PS))"},
  };
  for (const Case& c : cases) {
    const std::string work = fs::path(c.label).parent_path().string();
    fs::remove(work + "/records.csv");
    if (c.records) {
      ASSERT_TRUE(qvtest::WriteFile(work + "/records.csv", c.records));
    }
    for (const std::string& road : c.roads) {
      SCOPED_TRACE(std::string(c.what) + ", " + road);
      const Made m = road == "print" ? Print(c.label, work, "", sheet, false)
                                     : WriteByScript(c.label, work, road, road == "tiff" ? tiffHome : "", sheet);
      EXPECT_TRUE(m.codes.empty()) << "a file was written or a job sent";
      EXPECT_FALSE(fs::exists(work + "/merge." + road)) << "a file was written";
      EXPECT_EQ(m.run.status, 1) << m.run.errors;
      EXPECT_EQ(MessagesWritten(m.run.errors), 1u) << m.run.errors;
      EXPECT_NE(m.run.errors.find(c.says), std::string::npos) << c.says << "\n" << m.run.errors;
    }
  }
}

}  // namespace refusedrecords
