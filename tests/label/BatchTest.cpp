// Batch production: single codes and serial runs through the Output command
// into files, read back and decoded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BatchKit.h"
#include "common/Decode.h"
#include "common/Elements.h"
#include "common/Ghostscript.h"
#include "common/Pictures.h"
#include "support/Support.h"
#include "toolbox/Drawing.h"

using namespace batchtest;

namespace {

// The first row of an element string read from a file, decoded.
std::string DecodeElementFile(const std::string& bytes) {
  const qvtest::LinearSymbol s =
      qvtest::ReadLinear(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  if (s.rows.empty()) return "(no rows)";
  const qvtest::ElementRow row = qvtest::RowElements(s.rows[0]);
  const qvtest::Bitmap b = qvtest::RenderElements(row.elements, 330.0 / 3, 60, 40);
  const qvtest::Decoded d = qvtest::DecodeBitmap(b);
  return d.ok ? d.text : "(no decode)";
}

}  // namespace

TEST_F(BatchTest, SerialRunWritesOneFilePerCodeNamedByTypeAndCode) {
  background = 1;
  SetSerialPanel("1", "003", "1", "12", "5012345", "99");
  ProcessBarcodes();
  EXPECT_TRUE(qvtest::Messages().empty()) << MessageTexts();
  const std::vector<std::string> data = {"501234500199", "501234500299", "501234500399"};
  const std::vector<std::string> names = FilesIn(folder);
  ASSERT_EQ(names.size(), data.size());
  for (size_t i = 0; i < data.size(); ++i) {
    const std::string bytes = ReadFile(folder + "/" + names[i]);
    const qvtest::LinearSymbol s =
        qvtest::ReadLinear(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    EXPECT_FALSE(s.rows.empty()) << names[i];
    // Named by the code-type name and the code with its check digit.
    EXPECT_EQ(names[i].substr(0, names[i].size() - 5), MadeName(std::string(TeF) + " " + data[i], "")) << names[i];
    EXPECT_EQ(names[i].substr(names[i].size() - 4), ".TXT");
    const std::string decoded = DecodeElementFile(bytes);
    EXPECT_EQ(decoded.substr(0, 12), data[i]);
    EXPECT_EQ(names[i], MadeName(std::string(TeF) + " " + decoded, ".TXT"));
  }
  // The run leaves the panel mode, no title and no sheet run behind.
  EXPECT_EQ(background, 1);
  EXPECT_EQ(title[0], 0);
  EXPECT_EQ(gemode, 0);
  EXPECT_EQ(gcite, 0);
}

TEST_F(BatchTest, SerialRunIntoOneTextFile) {
  // One text file for the run, a line per code; a low code gives only the
  // letters and digits of its text line.
  tool = kOutTextFile;
  outToFile = kToClipboard;
  Hei = 4.9;
  setItemData(0, 4);
  background = 1;
  SetSerialPanel("8", "10", "1", "12", "5012345678");
  ProcessBarcodes();
  EXPECT_TRUE(qvtest::Messages().empty()) << MessageTexts();
  ASSERT_EQ(FilesIn(folder).size(), 1u);
  const std::string text = ReadFile(folder + "/" + FilesIn(folder)[0]);
  ASSERT_EQ(text.size(), 3 * 14u) << text;
  const char* values[] = {"08", "09", "10"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(text.substr(size_t(i) * 14, 12), std::string("5012345678") + values[i]) << text;
    EXPECT_EQ(text[i * 14 + 13], '\r');
  }
  EXPECT_EQ(showDia, 0);  // a text-file run ends with the output box off
  EXPECT_EQ(sameFile, 1);
}

// A run shows its progress window while the output box is on, or while a
// serial run writes one text file: "Making Serial codes" with each code's
// text, "Importing codes" with its bar at the count; the window goes when
// the run ends. With the box off (a file asked for at every code) none.
TEST_F(BatchTest, RunsShowTheirProgressWindow) {
  WriteFile(folder + "/codes.csv", "a,590123412345\nb,400638133393\nc,978030640615\n");
  struct Case {
    const char* name;
    int panel, showBox, kind;
    const char* title;  // empty: no progress window
    std::vector<std::string> texts;
  };
  const Case cases[] = {
      {"serial, box on", 1, 1, kOutText, "Making Serial codes", {"501234500199", "501234500299", "501234500399"}},
      {"serial, one text file", 1, 0, kOutTextFile, "Making Serial codes", {}},
      {"serial, box off", 1, 0, kOutText, "", {}},
      {"import, box on", 2, 1, kOutText, "Importing codes", {}},
      {"import, box off", 2, 0, kOutText, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(folder + "/out");
    std::filesystem::create_directories(folder + "/out");
    gPanelFolder = folder + "/out";
    SetPrefixed(gfoldername, folder + "/out/");
    tool = c.kind;
    showDia = c.showBox;
    background = c.panel;
    SetSerialPanel("1", "003", "1", "12", "5012345", "99");
    SetImportFile(folder + "/codes.csv");
    SetImportPanel("1", "0", "3");
    const long before = QvGaugeHistory().shown;
    ProcessBarcodes();
    EXPECT_TRUE(qvtest::Messages().empty()) << MessageTexts();
    EXPECT_EQ(FilesIn(folder + "/out").size(), c.kind == kOutTextFile ? 1u : 3u);
    EXPECT_EQ(Gauge, nullptr) << "the progress window stays";
    if (!*c.title) {
      EXPECT_EQ(QvGaugeHistory().shown, before);
      continue;
    }
    EXPECT_EQ(QvGaugeHistory().shown, before + 1);
    const unsigned char* t = QvGaugeHistory().title;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(t + 1), t[0]), c.title);
    EXPECT_EQ(QvGaugeHistory().texts, c.texts);
    if (c.panel == 2) {
      EXPECT_EQ(QvGaugeHistory().barEnd, QvGaugeEnd(3, 3));
    }
  }
}

TEST_F(BatchTest, AddOnRunStepsTheAddOnInDecimal) {
  // "12|05", end 9, increment 2: the code is prefix and suffix, and the
  // add-on runs 05, 07, 09; 11 passes the end.
  background = 1;
  SetSerialPanel("12|05", "9", "2", "12", "501234567890");
  ProcessBarcodes();
  EXPECT_TRUE(qvtest::Messages().empty()) << MessageTexts();
  const std::vector<std::string> names = FilesIn(folder);
  ASSERT_EQ(names.size(), 3u);
  const char* addOns[] = {"05", "07", "09"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(names[i], MadeName(std::string(TeF) + " " + "5012345678900" + addOns[i], ".TXT"));
  }
}

// Add-on values too large for 64 bits end the run instead of wrapping round;
// with appID set the files are named by their codes alone.
TEST_F(BatchTest, AddOnRunBeyondSixtyFourBitsAndNamesWithoutTheType) {
  background = 1;
  appID = 1;
  SetSerialPanel("12|99999999999999999998", "99999999999999999999999", "1", "12", "501234567890");
  ProcessBarcodes();
  const std::vector<std::string> names = FilesIn(folder);
  ASSERT_EQ(names.size(), 1u) << MessageTexts();
  EXPECT_EQ(names[0].rfind("5012345678900", 0), 0u) << names[0];

  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  SetSerialPanel("1", "003", "1", "12", "5012345", "99");
  ProcessBarcodes();
  EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"5012345001999.TXT", "5012345002996.TXT", "5012345003993.TXT"}))
      << MessageTexts();
}

TEST_F(BatchTest, BadSerialPanelsMakeNoCode) {
  struct Case {
    const char* start;
    const char* end;
    const char* increment;
    const char* length;
    const char* prefix;
    int message;
  } cases[] = {
      {"1", "9", "1", "", "", 21},     {"1", "9", "1", "0", "", 22},   {"", "9", "1", "3", "", 23},
      {"1", "", "1", "3", "", 24},     {"1", "9", "", "3", "", 25},
      {"1", "9", "1", "254", "", 92},  // 254 digits do not fit the serial texts
      {"1", "9", "1", "2", "ABC", 92},  // no room left for a digit
      {"1", "9", "0", "3", "", 99},    // an increment of 0 would never end
      {"12|05", "9", "00", "12", "501234567890", 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.start) + " " + c.increment);
    qvtest::CaptureMessages();
    background = 1;
    SetSerialPanel(c.start, c.end, c.increment, c.length, c.prefix, "");
    ProcessBarcodes();
    ASSERT_FALSE(qvtest::Messages().empty());
    EXPECT_EQ(MessageNumbers()[0], c.message) << MessageTexts();
    EXPECT_TRUE(FilesIn(folder).empty());
    EXPECT_EQ(background, 1);
  }
  // 253 digits are the widest serial number.
  qvtest::CaptureMessages();
  SetSerialPanel("1", "1", "1", "253");
  tool = kOutTextFile;
  Hei = 10;
  setItemData(0, 4);
  ProcessBarcodes();
  EXPECT_EQ(std::count(MessageNumbers().begin(), MessageNumbers().end(), 92), 0) << MessageTexts();
  EXPECT_EQ(FilesIn(folder).size(), 1u);
}

TEST_F(BatchTest, SingleCodeWritesOnlyWithTheOutputBoxOn) {
  background = 0;
  std::strcpy(chMainCode, "501234567890");
  std::strcpy(chMainCode2, "501234567890");
  len1 = len11 = 12;
  setItemData(0, 4);
  showDia = 0;
  ProcessBarcodes();
  EXPECT_TRUE(FilesIn(folder).empty());
  showDia = 1;
  title[0] = 0;
  ProcessBarcodes();
  // Named by the type and the typed text with the check digit after it.
  ASSERT_EQ(FilesIn(folder), std::vector<std::string>{MadeName(std::string(TeF) + " 5012345678900", ".TXT")});
  EXPECT_EQ(DecodeElementFile(ReadFile(folder + "/" + FilesIn(folder)[0])), "5012345678900");
}

TEST_F(BatchTest, SerialRunToEpsAndConvertedPdf) {
  // Each code of the run as an EPS file and as a PDF converted from it;
  // Ghostscript renders them and the bars decode to the run's values.
  struct Case {
    int kind;
    const char* extension;
  } cases[] = {{kOutEps, ".EPS"}, {kOutPdfConverted, ".pdf"}};
  for (const Case& c : cases) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    qvtest::CaptureMessages();
    tool = c.kind;
    ill = kIllAi88;
    purePost = kPostEps;
    background = 1;
    SetSerialPanel("1", "2", "1", "12", "5012345", "99");
    ProcessBarcodes();
    EXPECT_TRUE(qvtest::Messages().empty()) << MessageTexts();
    EXPECT_EQ(tool, c.kind);
    std::vector<std::string> names;
    for (const std::string& n : FilesIn(folder)) {
      if (n.size() > 4 && n.substr(n.size() - 4) != ".png") names.push_back(n);
    }
    ASSERT_EQ(names.size(), 2u) << c.extension;
    for (size_t i = 0; i < names.size(); ++i) {
      EXPECT_EQ(names[i].substr(names[i].size() - 4), c.extension);
      const qvtest::GsRender r = qvtest::RenderWithGhostscript(folder + "/" + names[i], 600);
      ASSERT_TRUE(r.ok) << r.log;
      const qvtest::Decoded d = qvtest::DecodeBitmap(r.bitmap);
      EXPECT_EQ(d.text.substr(0, 12), "501234500" + std::to_string(i + 1) + "99") << names[i];
    }
  }
}

TEST_F(BatchTest, SerialRunToPictures) {
  // With a port to draw in, each code is rendered and its recorded picture
  // written; the pictures play back and decode to the run's values.
  GrafPort port;
  ASSERT_TRUE(QvOpenPort(&port, Rect{0, 0, 200, 300}));
  SetPort(&port);
  tool = kOutPict;
  background = 1;
  SetSerialPanel("1", "2", "1", "12", "5012345", "99");
  ProcessBarcodes();
  EXPECT_TRUE(qvtest::Messages().empty()) << MessageTexts();
  const std::vector<std::string> names = FilesIn(folder);
  ASSERT_EQ(names.size(), 2u);
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(names[i].substr(names[i].size() - 4), ".PIC");
    PicHandle pic = QvReadPictFile((folder + "/" + names[i]).c_str());
    ASSERT_NE(pic, nullptr) << names[i];
    // Played back at the size of its drawing, in a port of its own.
    const Rect frame = qvtest::PictureDrawing(pic);
    GrafPort big;
    const Rect out{0, 0, short(frame.bottom - frame.top), short(frame.right - frame.left)};
    ASSERT_TRUE(QvOpenPort(&big, out));
    SetPort(&big);
    DrawPicture(pic, &out);
    QvSavePortPNG(&big, (qvtest::OutDir() + "/serial_pict_" + std::to_string(i) + ".png").c_str());
    qvtest::Bitmap b;
    b.width = out.right;
    b.height = out.bottom;
    for (int y = 0; y < b.height; ++y) {
      for (int x = 0; x < b.width; ++x) {
        RGBColor c;
        GetCPixel(short(x), short(y), &c);
        b.px.push_back(uint8_t(c.red >> 8));
      }
    }
    const qvtest::Decoded d = qvtest::DecodeBitmap(b);
    EXPECT_EQ(d.text.substr(0, 12), "501234500" + std::to_string(i + 1) + "99") << names[i];
    SetPort(&port);
    QvClosePort(&big);
    KillPicture(pic);
  }
  QvClosePort(&port);
}
