// A label file named on the command line and a script that names only the
// output: the program writes the whole sheet, and every label's codes decode
// at their places on the page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "state/Shared.h"
#include "app/Defaults.h"
#include "common/AppRun.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/Messages.h"
#include "common/PlacedEps.h"
#include "common/Pascal.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "label/LabelFile.h"
#include "label/LabelItems.h"
#include "label/Units.h"
#include "toolbox/Drawing.h"
#include "toolbox/Handles.h"

namespace {

constexpr int kDpi = 300;
const std::string kSheetFixture = qvtest::SheetFixturePath();

// Writes the label being made as a label file and releases its items.
void SaveLabel(const std::string& path) {
  const std::vector<uint8_t> bytes = QvLabelFileBytes();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  killLabelItems();
}

// The sheet fixture was made by this; QV_WRITE_FIXTURES=1 makes it again.
void WriteSheetFixture(const std::string& path) {
  initLabelItems();
  labelBack.leftMargin = 360;
  labelBack.topMargin = 720;
  labelBack.across = QvPackCount(2, 1);
  labelBack.down = QvPackCount(3, 180);
  labelBack.hGap = 100;
  labelBack.vGap = 200;
  labelBack.labelWidth = 2400;
  labelBack.labelHeight = 1000;
  labelBack.sheetWidth = 5953;
  labelBack.sheetHeight = 8419;
  for (const qvtest::SheetCode& c : qvtest::kSheetCodes) {
    code = c.type;
    variation1 = 0;
    Siz = c.size;
    Hei = 10;
    human = 1;
    black2 = 100;
    qvtest::SetCodeText(c.data);
    ASSERT_EQ(addLabelItem(), 0);
    const int n = labelBack.topItem;
    QvLabelItem(labelParts[n])->iteTyp = kItemBarcode;
    QvLabelItem(labelParts[n])->itRect = c.rect;
    setItemData(n, 4);
  }
  ASSERT_EQ(addLabelItem(), 0);
  QvLabelItem(labelParts[labelBack.topItem])->iteTyp = kItemRect;
  QvLabelItem(labelParts[labelBack.topItem])->itRect = Rect{2, 2, 98, 238};
  QvLabelItem(labelParts[labelBack.topItem])->line = 1;
  QvLabelItem(labelParts[labelBack.topItem])->transpar_ent = 1;  // a frame, as the frame tool makes it
  SaveLabel(path);
}

TEST(LabelRun, SheetFileBecomesAPdfOfTheWholeSheet) {
  if (std::getenv("QV_WRITE_FIXTURES")) WriteSheetFixture(kSheetFixture);
  const std::string out = qvtest::ScratchDir("label-run");
  const std::string pdf = out + "/sheet.pdf";
  qvtest::AppRun r = qvtest::RunApp({kSheetFixture, "--script", "{saved:\"pdf\", export:\"" + pdf + "\"}", "--quit"});
  ASSERT_EQ(r.status, 0) << r.errors;
  qvtest::GsRender page = qvtest::RenderWithGhostscript(pdf, kDpi);
  ASSERT_TRUE(page.ok) << page.log;
  EXPECT_EQ(page.bitmap.width, 5953 * kDpi / 720);

  // Where each label lies, from the file's own sheet record.
  std::string why;
  const std::string bytes = qvtest::ReadFile(kSheetFixture);
  ASSERT_TRUE(QvLoadLabelFileBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), &why)) << why;
  const LabelLayout sheet = labelBack;
  killLabelItems();
  qvtest::ExpectSheetCodesDecode(page.bitmap, kDpi, sheet);
}

// A label file saved under a plain name is read by its contents: named on
// the command line it opens as a label, and a script that names only the
// output writes its whole sheet. A file without an extension that is no
// label file is not opened: the run fails with message 130 and writes
// nothing.
TEST(LabelRun, AFileWithoutAnExtensionOpensWhenItIsALabelFile) {
  const std::string out = qvtest::ScratchDir("label-run-plain");
  const std::string shelf = out + "/shelf";
  std::filesystem::copy_file(kSheetFixture, shelf);
  const std::string pdf = out + "/shelf.pdf";
  qvtest::AppRun r = qvtest::RunApp({shelf, "--script", "{saved:\"pdf\", export:\"" + pdf + "\"}", "--quit"});
  ASSERT_EQ(r.status, 0) << r.errors;
  qvtest::GsRender page = qvtest::RenderWithGhostscript(pdf, kDpi);
  ASSERT_TRUE(page.ok) << page.log;
  std::string why;
  const std::string bytes = qvtest::ReadFile(kSheetFixture);
  ASSERT_TRUE(QvLoadLabelFileBytes(std::vector<uint8_t>(bytes.begin(), bytes.end()), &why)) << why;
  const LabelLayout sheet = labelBack;
  killLabelItems();
  EXPECT_EQ(page.bitmap.width, sheet.sheetWidth * kDpi / 720);
  qvtest::ExpectSheetCodesDecode(page.bitmap, kDpi, sheet);

  const std::string notes = out + "/notes";
  ASSERT_TRUE(qvtest::WriteFile(notes, "Shelf labels for the spring sale.\n"));
  const std::string none = out + "/none.pdf";
  r = qvtest::RunApp({notes, "--script", "{saved:\"pdf\", export:\"" + none + "\"}", "--quit"});
  EXPECT_NE(r.status, 0) << r.errors;
  EXPECT_NE(r.errors.find("Quorvel message 130"), std::string::npos) << r.errors;
  EXPECT_FALSE(std::filesystem::exists(none));
}

// An item of the label that cannot be made is reported, and the run fails.
TEST(LabelRun, ItemThatCannotBeMadeFailsTheRun) {
  const std::string out = qvtest::ScratchDir("label-run-bad");
  const std::string path = out + "/bad.lbl";
  initLabelItems();
  labelBack.labelWidth = 2400;
  labelBack.labelHeight = 1000;
  code = kCodeEAN13;
  Siz = 100;
  Hei = 10;
  qvtest::SetCodeText("59012341234X");
  ASSERT_EQ(addLabelItem(), 0);
  QvLabelItem(labelParts[0])->iteTyp = kItemBarcode;
  QvLabelItem(labelParts[0])->itRect = Rect{6, 8, 48, 128};
  setItemData(0, 4);
  SaveLabel(path);
  qvtest::AppRun r =
      qvtest::RunApp({path, "--script", "{saved:\"pdf\", export:\"" + out + "/bad.pdf\"}", "--quit"});
  EXPECT_EQ(r.status, 1) << r.errors;
  EXPECT_FALSE(r.errors.empty());
}

// A script that names a code makes that code, as without a label.
TEST(LabelRun, ScriptWithItsOwnCodeMakesThatCode) {
  const std::string out = qvtest::ScratchDir("label-run-code");
  const std::string eps = out + "/one.eps";
  qvtest::AppRun r = qvtest::RunApp(
      {kSheetFixture, "--script", "{type:\"EAN 8\", data:\"9638507\", saved:\"eps\", export:\"" + eps + "\"}", "--quit"});
  ASSERT_EQ(r.status, 0) << r.errors;
  EXPECT_NE(qvtest::ReadFile(eps).find("%%Options: {type:\"EAN 8\""), std::string::npos);
}

// A label file of a sheet with labels across x down of width x height
// (1/720 inch), a frame on each label.
void WriteSheet(const std::string& path, int across, int down, int32_t width, int32_t height) {
  initLabelItems();
  labelBack.across = across;
  labelBack.down = down;
  labelBack.labelWidth = width;
  labelBack.labelHeight = height;
  labelBack.sheetWidth = across * width;
  labelBack.sheetHeight = down * height;
  ASSERT_EQ(addLabelItem(), 0);
  LabelItem* frame = QvLabelItem(labelParts[0]);
  frame->iteTyp = kItemRect;
  frame->itRect = Rect{0, 0, short(height / 10), short(width / 10)};
  frame->line = 1;
  frame->transpar_ent = 1;
  SaveLabel(path);
}

// A sheet of more than 10,000 labels on a page, or of labels smaller than
// 1 mm on a side, is refused before anything is written or printed; the
// files are a few kilobytes, the output they would ask for gigabytes.
TEST(LabelRun, SheetsOfTooManyOrTooSmallLabelsWriteAndPrintNothing) {
  const std::string out = qvtest::ScratchDir("label-run-bound");
  struct Case {
    const char* name;
    int across, down;
    int32_t width, height;  // 1/720 inch; 1 mm is 28.35
    bool taken;
  } cases[] = {
      {"1,000 x 1,000 labels of 0.1 point", 1000, 1000, 1, 1, false},
      {"10,001 labels of 3 mm", 73, 137, 85, 85, false},
      {"labels 0.99 mm wide", 2, 3, 28, 720, false},
      {"labels 0.99 mm high", 2, 3, 720, 28, false},
      {"10,000 labels of 1.02 mm", 100, 100, 29, 29, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string label = out + "/sheet.lbl", eps = out + "/sheet.eps";
    WriteSheet(label, c.across, c.down, c.width, c.height);
    ASSERT_LT(qvtest::ReadFile(label).size(), 8000u);
    std::filesystem::remove(eps);
    qvtest::AppRun r;
    // A file far past what the sheet may give fails as on a full disk.
    qvtest::WithFileSizeLimit(50 << 20, [&] {
      r = qvtest::RunApp({label, "--script", "{saved:\"eps\", export:\"" + eps + "\"}", "--quit"}, "", out);
    });
    if (c.taken) {
      ASSERT_EQ(r.status, 0) << r.errors;
      // Every label of the sheet is there: the frames span all the columns.
      const qvtest::GsBox painted = qvtest::GhostscriptBbox(eps);
      ASSERT_TRUE(painted.ok) << painted.log;
      EXPECT_GT(painted.urx - painted.llx, (c.across - 1) * c.width / 10.0);
      EXPECT_LE(painted.urx - painted.llx, c.across * c.width / 10.0 + 1);
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("Quorvel message 133:"), std::string::npos) << r.errors;
    EXPECT_FALSE(std::filesystem::exists(eps));
    if (&c != &cases[0]) continue;
    // Nor is it printed: refused before any printer is asked.
    r = qvtest::RunApp({"--print", label, "--quit"}, "", out);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.errors.find("Quorvel message 133:"), std::string::npos) << r.errors;
  }
}

// The label file written by a script that names only the output: of kind
// ("pdf", "eps", "ps"; "" names none: the kind of the settings in home), to
// file, run in folder.
qvtest::AppRun WriteByScript(const std::string& label, const std::string& kind, const std::string& file,
                             const std::string& folder, const std::string& home = "") {
  const std::string saved = kind.empty() ? "" : "saved:\"" + kind + "\", ";
  return qvtest::RunApp({label, "--script", "{" + saved + "export:\"" + file + "\"}", "--quit"}, home, folder);
}

// A home whose settings file chooses Illustrator EPS in its PDF form, a kind
// no script word names.
std::string HomeWritingPdfForm(const std::string& name) {
  return qvtest::HomeWritingKind(name, kOutEps, kIllPdf, kPostEps);
}

// A serial sheet of six labels whose code has three values left, written by
// a script as EPS (of each form and with a DOS header asked), PostScript (PJL
// wrapped too), PDF and EPS in its PDF form: the labels go down the first column with 001, 002
// and 003 (text and bars), and nothing is drawn after the last one; the
// run says which values the sheet holds, and succeeds.
TEST(LabelRun, ASerialSheetEndsAtItsLastValueInEveryKindOfFile) {
  const std::string out = qvtest::ScratchDir("label-run-serial");
  LabelLayout sheet;
  const std::string label = qvtest::WriteSerialSheet(out, &sheet);
  const std::string pdfForm = HomeWritingPdfForm("label-run-serial-home");
  // The PDF form draws its characters as outlines: no text to read.
  const struct {
    const char* kind;
    const char* file;
    std::string home;
    bool text;
  } kinds[] = {{"pdf", "serial.pdf", "", true},      {"eps", "serial.eps", "", true},
               {"ps", "serial.ps", "", true},        {"eps1.1", "serial.eps1", "", true},
               {"epsPC", "serial.dos", "", true},    {"pjl", "serial.pjl", "", true},
               {"", "serial-form.pdf", pdfForm, false}};
  for (const auto& k : kinds) {
    SCOPED_TRACE(k.file);
    const std::string file = out + "/" + k.file;
    const qvtest::AppRun r = WriteByScript(label, k.kind, file, out, k.home);
    ASSERT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.errors.find("Quorvel message 202"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("(590123412001 to 590123412003)"), std::string::npos) << r.errors;
    const std::vector<qvtest::PrintedLabel> labels = qvtest::ReadLabels(qvtest::SheetAsPdf(file, sheet), 1, sheet);
    ASSERT_EQ(labels.size(), 6u);
    // Row by row: the first column holds labels 1 to 3.
    for (size_t n = 0; n < labels.size(); ++n) {
      SCOPED_TRACE("label " + std::to_string(n + 1) + ": " + labels[n].code + " " + labels[n].text);
      if (n % 2 == 0) {
        const std::string value = qvtest::Ean13Serial("59012341200", int(n / 2) + 1, 1);
        EXPECT_EQ(labels[n].code, value);
        if (k.text) {
          EXPECT_NE(labels[n].text.find(value.substr(1, 6)), std::string::npos);
        }
      } else {
        EXPECT_FALSE(labels[n].inked) << "a label past the last value";
        EXPECT_EQ(labels[n].text, "");
      }
    }
  }
}

// A serial code whose values were all printed writes no sheet, as it prints
// none: the run fails with the message that says so and names the last
// value, and no file is there.
TEST(LabelRun, ASerialSheetPrintedToItsEndWritesNothing) {
  const std::string out = qvtest::ScratchDir("label-run-serial-used-up");
  LabelLayout sheet;
  const std::string label = qvtest::WriteSerialSheet(out, &sheet, true);
  for (const char* kind : {"pdf", "eps"}) {
    SCOPED_TRACE(kind);
    const std::string file = out + "/serial." + kind;
    const qvtest::AppRun r = WriteByScript(label, kind, file, out);
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_NE(r.errors.find("Quorvel message 203"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("(590123412003)"), std::string::npos) << r.errors;
    EXPECT_FALSE(std::filesystem::exists(file));
  }
}

// A merge sheet exported with fewer records than labels, as EPS,
// PostScript and PDF, from a file whose last record ends with the file or
// with a line end: labels are written column by column, each with the next
// record, and the sheet ends with the label of the last record; the labels
// after it stay blank.
TEST(LabelRun, AMergeSheetStopsAfterTheLastRecord) {
  const std::string out = qvtest::ScratchDir("label-run-merge");
  LabelLayout sheet;
  const std::string label = qvtest::WriteMergeSheet(out, &sheet);

  const struct {
    const char* name;
    const char* records;
  } files[] = {
      {"the file ends the last record", "1,QV-M1\n2,QV-M2"},
      {"a line feed ends it", "1,QV-M1\n2,QV-M2\n"},
      {"a carriage return and line feed end it", "1,QV-M1\r\n2,QV-M2\r\n"},
  };
  for (const auto& f : files) {
    std::ofstream(out + "/records.csv", std::ios::binary) << f.records;
    for (const char* kind : {"pdf", "eps", "ps"}) {
      SCOPED_TRACE(std::string(f.name) + ", " + kind);
      const std::string file = out + "/merge." + kind;
      const qvtest::AppRun r = WriteByScript(label, kind, file, out);
      ASSERT_EQ(r.status, 0) << r.errors;
      const std::vector<qvtest::PrintedLabel> labels = qvtest::ReadLabels(qvtest::SheetAsPdf(file, sheet), 1, sheet, "Code128");
      ASSERT_EQ(labels.size(), 4u);
      for (size_t n = 0; n < labels.size(); ++n) {
        SCOPED_TRACE("label " + std::to_string(n + 1) + ": " + labels[n].code + " " + labels[n].text);
        if (n < 2) {
          EXPECT_EQ(labels[n].code, "QV-M" + std::to_string(n + 1));
          EXPECT_EQ(labels[n].text, "QV-M" + std::to_string(n + 1));
        } else {
          EXPECT_FALSE(labels[n].inked) << "a label past the last record";
          EXPECT_EQ(labels[n].text, "");
        }
      }
    }
  }
}

// A small picture (a filled oval), recorded as a picture item holds one.
Handle SmallPicture() {
  const Rect frame{0, 0, 20, 20};
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 32, &frame, nullptr, nullptr, 0) != noErr) return nullptr;
  CGrafPtr kept = nullptr;
  GDHandle keptDevice = nullptr;
  GetGWorld(&kept, &keptDevice);
  SetGWorld(world, nullptr);
  PicHandle pic = OpenPicture(&frame);
  PaintOval(&frame);
  ClosePicture();
  SetGWorld(kept, keptDevice);
  DisposeGWorld(world);
  return reinterpret_cast<Handle>(pic);
}

// What the last item of a label is, after an EAN-13.
struct LastItem {
  const char* name;
  int kind;            // 0: none, the code is the last item
  int source;          // a picture item's source (its Hei field), or 0
  std::string file;  // the EPS file a placed item names, or the file a linked one shows
  double line = 1;   // its frame or line width
};

// A label of 240 x 100 points holding an EAN-13 and, after it, the item
// last at (10, 130)-(90, 230), every item with the code's settings; written
// as label.lbl into folder.
std::string WriteCodeAndItemLabel(const std::string& folder, const LastItem& last) {
  initLabelItems();
  labelBack.labelWidth = 2400;
  labelBack.labelHeight = 1000;
  labelBack.sheetWidth = 2400;
  labelBack.sheetHeight = 1000;
  code = kCodeEAN13;
  variation1 = 0;
  Siz = 100;
  Hei = 10;
  human = 1;
  black2 = 100;
  qvtest::SetCodeText("590123412345");
  EXPECT_EQ(addLabelItem(), 0);
  QvLabelItem(labelParts[0])->iteTyp = kItemBarcode;
  QvLabelItem(labelParts[0])->itRect = Rect{6, 8, 48, 128};
  setItemData(0, 4);
  if (last.kind != 0) {
    EXPECT_EQ(addLabelItem(), 0);
    const int n = labelBack.topItem;
    QvLabelItem(labelParts[n])->iteTyp = int16_t(last.kind);
    setItemData(n, 4);
    LabelItem* it = QvLabelItem(labelParts[n]);
    it->itRect = Rect{10, 130, 90, 230};
    it->line = int16_t(last.line);
    it->transpar_ent = 1;
    if (last.kind == kItemText) {
      // A text's own size, font and turn.
      it->customTeSize = 12;
      std::snprintf(it->fontBelow, sizeof it->fontBelow, "%cHelvetica", 9);
      it->orientBits = 90 << 1;
    }
    if (last.source == kPictRawBytes) {
      it->Hei = kPictRawBytes;
      // Its folder and name, length-prefixed.
      const auto pascal = [](char* field, const std::string& text) {
        field[0] = char(text.size());
        std::memcpy(field + 1, text.data(), text.size());
      };
      pascal(it->chAddCode, std::filesystem::path(last.file).parent_path().string());
      pascal(it->chMainCode, std::filesystem::path(last.file).filename().string());
    } else if (last.source == kPictLinkedFile) {
      it->Hei = kPictLinkedFile;
      std::snprintf(it->chMainCode, sizeof it->chMainCode, "%s", last.file.c_str());
    } else if (last.kind == kItemBackground) {
      it->externalH = QvRefOfHandle(SmallPicture());  // the picture it holds
    }
  }
  const std::string path = folder + "/label.lbl";
  SaveLabel(path);
  return path;
}

// What a code file shows: the code read (zxing-cpp) and the box of its ink
// (Ghostscript).
struct MadeCode {
  std::string read;
  qvtest::GsBox box;
};
MadeCode ReadMadeCode(const std::string& path) {
  MadeCode made;
  made.box = qvtest::GhostscriptBbox(path);
  const qvtest::GsRender page = qvtest::RenderWithGhostscript(path, kDpi);
  if (page.ok) made.read = qvtest::DecodeBitmap(page.bitmap, "EAN-13").text;
  return made;
}

// Empty when the two codes read the same and their ink stands within half a
// point of each other.
std::string MadeDiffers(const MadeCode& want, const MadeCode& got) {
  if (!want.box.ok || !got.box.ok) return "not drawn: " + want.box.log + got.box.log;
  if (want.read != got.read) return "read " + got.read + ", not " + want.read;
  const double d[4] = {got.box.llx - want.box.llx, got.box.lly - want.box.lly, got.box.urx - want.box.urx,
                       got.box.ury - want.box.ury};
  for (double v : d)
    if (std::fabs(v) > 0.5)
      return "ink off by " + std::to_string(d[0]) + " " + std::to_string(d[1]) + " " + std::to_string(d[2]) + " " +
             std::to_string(d[3]) + " points";
  return "";
}

}  // namespace

// A label whose last item its picture draws at the picture's own scale (a
// placed EPS file, a picture, a round rectangle, the background), or whose
// fields are a picture's source, a text's or a shape's own, leaves the
// settings as they were: its EPS records the label's code in its settings
// comment (one clean line, no picture's file or folder in it) and reopens
// making that code as the EPS of the same label without that item does, the
// run leaves the same defaults, and the next start (from them) makes the
// code that one leaves.
TEST(LabelRun, AnEpsOfALabelReopensWhateverItsLastItem) {
  const std::string out = qvtest::ScratchDir("label-run-last-item");
  const std::string placed = out + "/placed.eps";
  qvtest::WritePlacedEps(placed, "0 0 100 100 rectfill");
  const std::string linked = std::string(QV_FIXTURES) + "/pictures/patch.png";
  const LastItem cases[] = {
      {"the code", 0, 0, ""},  // the reference
      {"a placed EPS file", kItemPicture, kPictRawBytes, placed},
      {"a linked picture", kItemPicture, kPictLinkedFile, linked},
      {"a round rectangle", kItemRoundRect, 0, ""},
      {"a filled round rectangle", kItemRoundRectFilled, 0, ""},
      {"the background", kItemBackground, 0, ""},
      {"a background linked to a file", kItemBackground, kPictLinkedFile, linked},
      {"a background of a placed EPS file", kItemBackground, kPictRawBytes, placed},
      {"a text", kItemText, 0, ""},
      {"a frame", kItemRect, 0, "", 3},
      {"a line", kItemLine, 0, "", 3},
      {"an oval", kItemOval, 0, "", 3},
  };
  MadeCode reopenedRef, nextRef;
  std::string defaultsRef;
  for (const LastItem& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string home = qvtest::ScratchDir("label-run-last-item-home");
    const std::string label = WriteCodeAndItemLabel(out, c);
    const std::string eps = out + "/label.eps", pdf = out + "/reopened.pdf", next = out + "/next.eps";
    for (const std::string& f : {eps, pdf, next}) std::filesystem::remove(f);
    qvtest::AppRun r = qvtest::RunApp(
        {"--reset-defaults", label, "--script", "{saved:\"eps\", export:\"" + eps + "\"}", "--quit"}, home, out);
    ASSERT_EQ(r.status, 0) << r.errors;
    // The settings comment: one line of printable characters telling the
    // label's code, and no add-on.
    const std::string written = qvtest::ReadFile(eps);
    const size_t at = written.find("%%Options: "), end = written.find('\r', at);
    ASSERT_NE(end, std::string::npos);
    const std::string comment = written.substr(at, end - at);
    EXPECT_EQ(std::count_if(comment.begin(), comment.end(), [](char b) { return (unsigned char)b < 32; }), 0)
        << comment;
    EXPECT_NE(comment.find("type:\"EAN-UCC 13\",size:\"100.000000\",height:\"10.000000\",bwr:\"0\","
                           "data:\"590123412345\",colour:\"0 0 0 100\""),
              std::string::npos)
        << comment;
    const std::string defaults = qvtest::ReadFile(home + "/.config/quorvel/quorvel6e.def");
    // The EPS opened again, and the next start's code.
    r = qvtest::RunApp({eps, "--script", "{saved:\"pdf\", export:\"" + pdf + "\"}", "--quit"}, home, out);
    EXPECT_EQ(r.status, 0) << r.errors;
    const MadeCode reopened = ReadMadeCode(pdf);
    r = qvtest::RunApp({"--script", "{data:\"590123412345\", saved:\"eps\", export:\"" + next + "\"}", "--quit"},
                       home, out);
    ASSERT_EQ(r.status, 0) << r.errors;
    const MadeCode made = ReadMadeCode(next);
    EXPECT_EQ(reopened.read, "5901234123457") << "the label's code";
    if (c.kind == 0) {
      ASSERT_TRUE(reopened.box.ok && made.box.ok) << reopened.box.log << made.box.log;
      ASSERT_FALSE(defaults.empty());
      reopenedRef = reopened;
      nextRef = made;
      defaultsRef = defaults;
      continue;
    }
    EXPECT_EQ(defaults, defaultsRef) << "the defaults the run left";
    EXPECT_EQ(MadeDiffers(reopenedRef, reopened), "") << "reopened";
    EXPECT_EQ(MadeDiffers(nextRef, made), "") << "the next start";
  }
}
