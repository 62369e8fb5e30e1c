// Picture items of a label: image files (PNG, JPEG, SVG) drawn at their
// rectangles in the recorded picture (written as a PICT file and played
// back), in EPS and in PDF (read back by Ghostscript); a placed EPS barcode passed through to
// PostScript and PDF, decoded where the item stands.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "app/EventHandlers.h"
#include "common/AppRun.h"
#include "common/Cups.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/Messages.h"
#include "common/PlacedEps.h"
#include "common/Pictures.h"
#include "common/TestKit.h"
#include "eps/Eps.h"
#include "label/LabelItems.h"
#include "render/Print.h"
#include "render/Render.h"
#include "state/Shared.h"
#include "toolbox/Drawing.h"
#include "toolbox/Files.h"
#include "toolbox/Ghostscript.h"
#include "toolbox/ImageImport.h"
#include "toolbox/Scrap.h"

using namespace qvtest;

namespace {

class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ScratchDir(std::string("pictures-") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    labelBack.labelWidth = 3000;  // 300 x 200 points
    labelBack.labelHeight = 2000;
  }
  std::string Path(const std::string& name) { return dir_ + "/" + name; }
  // A file made by ImageMagick's convert; false when it could not be made.
  bool Convert(const std::string& args, const std::string& name) {
    return std::system(("convert " + args + " '" + Path(name) + "' 2>/dev/null").c_str()) == 0;
  }
  void WriteText(const std::string& name, const std::string& text) {
    std::FILE* f = std::fopen(Path(name).c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
  // A picture item linked to a file.
  void AddPicture(Rect r, const std::string& path, int source = kPictLinkedFile) {
    ASSERT_EQ(addLabelItem(), 0);
    LabelItem* item = QvLabelItem(labelParts[labelBack.topItem]);
    item->iteTyp = kItemPicture;
    item->itRect = r;
    item->Hei = int16_t(source);
    std::memset(item->chMainCode, 0, sizeof item->chMainCode);
    std::snprintf(item->chMainCode, sizeof item->chMainCode, "%s", path.c_str());
  }
  // The last item as a placed EPS file of the scratch folder (folder and
  // name as length-prefixed texts).
  void SetPlacedFile(const std::string& name) {
    LabelItem* item = QvLabelItem(labelParts[labelBack.topItem]);
    std::memset(item->chAddCode, 0, sizeof item->chAddCode);
    std::memset(item->chMainCode, 0, sizeof item->chMainCode);
    item->chAddCode[0] = char(dir_.size());
    std::memcpy(item->chAddCode + 1, dir_.data(), dir_.size());
    item->chMainCode[0] = char(name.size());
    std::memcpy(item->chMainCode + 1, name.data(), name.size());
  }
  // Writes the label as a document of a flavour; its path.
  std::string Write(const std::string& name, int flavour) {
    tool = kOutEps;
    ill = flavour;
    purePost = kPostEps;
    const std::string path = Path(name);
    short ref = 0;
    EXPECT_EQ(QvCreateFile(path, 0, 0, FOUR_CHAR_CODE("QVLT"), FOUR_CHAR_CODE("EPSF")), noErr);
    EXPECT_EQ(QvOpenFile(path, 0, 0, fsRdWrPerm, &ref), noErr);
    EXPECT_EQ(EPSout(ref), noErr);
    FSClose(ref);
    return path;
  }
  std::string dir_;
};

// The mean grey of the part of a bitmap inside r (points, from the top
// left, at dpi), inset by 3 points.
int MeanGrey(const Bitmap& b, Rect r, int dpi, int dx = 0, int dy = 0) {
  const double s = dpi / 72.0;
  const Bitmap part = Crop(b, int((r.left + 3) * s) + dx, int((r.top + 3) * s) + dy, int((r.right - r.left - 6) * s),
                           int((r.bottom - r.top - 6) * s));
  long sum = 0;
  for (uint8_t v : part.px) sum += v;
  return part.px.empty() ? -1 : int(sum / long(part.px.size()));
}

// The label recorded as a picture (PICout2), written as a PICT file, read
// back and played into a world of the label's size in points (frame), in
// grey; empty when any step fails.
Bitmap RecordedLabel(const std::string& path, Rect* frame) {
  Bitmap pict;
  if (Pict) KillPicture(Pict);
  Pict = nullptr;
  PICout2(0, 0, kDrawWindow);
  if (!Pict || !QvWritePictFile(Pict, path.c_str())) return pict;
  PicHandle read = QvReadPictFile(path.c_str());
  if (!read) return pict;
  *frame = Rect{0, 0, short(labelBack.labelHeight / 10), short(labelBack.labelWidth / 10)};
  GWorldPtr world = nullptr;
  if (NewGWorld(&world, 32, frame, nullptr, nullptr, 0) != noErr) {
    KillPicture(read);
    return pict;
  }
  SetGWorld(world, nullptr);
  EraseRect(frame);
  DrawPicture(read, frame);
  KillPicture(read);
  pict.width = frame->right - frame->left, pict.height = frame->bottom - frame->top;
  for (int y = frame->top; y < frame->bottom; ++y)
    for (int x = frame->left; x < frame->right; ++x) {
      RGBColor c;
      GetCPixel(short(x), short(y), &c);
      pict.px.push_back(uint8_t((299 * (c.red >> 8) + 587 * (c.green >> 8) + 114 * (c.blue >> 8)) / 1000));
    }
  SetGWorld(nullptr, nullptr);
  DisposeGWorld(world);
  return pict;
}

struct Patch {
  const char* name;
  Rect r;
  int red, green, blue;
  // The grey of the colour: 0.299 R + 0.587 G + 0.114 B.
  int rec601() const { return (299 * red + 587 * green + 114 * blue) / 1000; }
  // As Ghostscript turns it grey: the luminance of the sRGB colour, on the
  // sRGB curve.
  int luminance() const {
    auto linear = [](int c) {
      const double v = c / 255.0;
      return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    const double y = 0.2126 * linear(red) + 0.7152 * linear(green) + 0.0722 * linear(blue);
    return int(255 * (y <= 0.0031308 ? 12.92 * y : 1.055 * std::pow(y, 1 / 2.4) - 0.055));
  }
};
// A red PNG, a blue JPEG and a green SVG, each at its own rectangle.
const Patch kPatches[] = {
    {"red.png", {20, 20, 80, 100}, 255, 0, 0},
    {"blue.jpg", {20, 150, 80, 230}, 0, 0, 255},
    {"green.svg", {110, 60, 190, 180}, 0, 255, 0},
};

TEST_F(Pictures, ImageFilesAtTheirRectanglesInPictEpsAndPdf) {
  ASSERT_TRUE(Convert("-size 40x30 xc:'#FF0000'", "red.png"));
  ASSERT_TRUE(Convert("-size 40x30 xc:'#0000FF' -quality 100", "blue.jpg"));
  WriteText("green.svg",
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"30\">"
            "<rect width=\"40\" height=\"30\" fill=\"#00FF00\"/></svg>");
  for (const Patch& p : kPatches) {
    Rect natural;
    ASSERT_TRUE(QvImageNaturalBounds(Path(p.name).c_str(), &natural)) << p.name;
    EXPECT_EQ(natural.right, 40) << p.name;
    EXPECT_EQ(natural.bottom, 30) << p.name;
    AddPicture(p.r, Path(p.name));
  }

  // The recorded picture, written as a PICT file, read back and played
  // into a world of its frame.
  Rect frame;
  const Bitmap pict = RecordedLabel(Path("label.pict"), &frame);
  ASSERT_GT(pict.width, 0);
  for (const Patch& p : kPatches) {
    EXPECT_NEAR(MeanGrey(pict, p.r, 72, -frame.left, -frame.top), p.rec601(), 8) << "PICT " << p.name;
    // Just left of the picture the label is white.
    const Rect beside{p.r.top, int16_t(p.r.left - 16), p.r.bottom, int16_t(p.r.left - 4)};
    EXPECT_GT(MeanGrey(pict, beside, 72, -frame.left, -frame.top), 245) << "PICT " << p.name;
  }

  // EPS and PDF through Ghostscript.
  for (int flavour : {kIllAi88, kIllAi5, kIllPdf}) {
    const std::string path = Write("label-" + std::to_string(flavour) + (flavour == kIllPdf ? ".pdf" : ".eps"), flavour);
    const GsRender r = RenderWithGhostscript(path, 144, {"-dDEVICEWIDTHPOINTS=300", "-dDEVICEHEIGHTPOINTS=200",
                                                         "-dFIXEDMEDIA"});
    ASSERT_TRUE(r.ok) << r.log;
    for (const Patch& p : kPatches) {
      EXPECT_NEAR(MeanGrey(r.bitmap, p.r, 144), p.luminance(), 10) << flavour << " " << p.name;
      const Rect beside{p.r.top, int16_t(p.r.left - 16), p.r.bottom, int16_t(p.r.left - 4)};
      EXPECT_GT(MeanGrey(r.bitmap, beside, 144), 245) << flavour << " " << p.name;
    }
  }
}

TEST_F(Pictures, DrawImageWidensAnEmptyRectangleAndSkipsWhatItCannotRead) {
  ASSERT_TRUE(Convert("-size 20x20 xc:black", "black.png"));
  GWorldPtr world = nullptr;
  Rect all{0, 0, 200, 200};
  ASSERT_EQ(NewGWorld(&world, 32, &all, nullptr, nullptr, 0), noErr);
  SetGWorld(world, nullptr);
  EraseRect(&all);
  Rect r{10, 10, 60, 10};  // no width, 50 high
  DrawImage(Path("black.png").c_str(), &r, 0);
  EXPECT_EQ(r.right, 110);
  RGBColor c;
  GetCPixel(100, 50, &c);
  EXPECT_EQ(c.red, 0);
  GetCPixel(115, 50, &c);
  EXPECT_EQ(c.red, 0xFFFF);
  // A quarter turn about the centre: 100 x 50 becomes 50 x 100.
  EraseRect(&all);
  Rect turned{10, 10, 60, 110};
  DrawImage(Path("black.png").c_str(), &turned, 90);
  GetCPixel(60, 65, &c);  // below the upright rectangle, inside the turned one
  EXPECT_EQ(c.red, 0);
  GetCPixel(20, 35, &c);  // inside the upright one, outside the turned one
  EXPECT_EQ(c.red, 0xFFFF);
  // Missing and unreadable files draw nothing.
  WriteText("bad.png", "not a picture");
  EraseRect(&all);
  Rect again{10, 10, 60, 60};
  DrawImage(Path("missing.png").c_str(), &again, 0);
  DrawImage(Path("bad.png").c_str(), &again, 0);
  GetCPixel(30, 30, &c);
  EXPECT_EQ(c.red, 0xFFFF);
  SetGWorld(nullptr, nullptr);
  DisposeGWorld(world);
}

TEST_F(Pictures, PlacedEpsBarcodeDecodesWhereTheItemStands) {
  QvResetAppleEvents();
  InstallHandlers();
  // The code is made with no label open (a label with changes not saved
  // would refuse it).
  labelBack.labelWidth = 0;
  const std::string eps = Path("ean13.eps");
  ASSERT_EQ(DoScript("{type:\"EAN 13\", data:\"590123412345\", size:\"100\", saved:\"eps\", export:\"" + eps + "\"}"),
            noErr);
  QvResetAppleEvents();
  labelBack.labelWidth = 3000;
  labelBack.labelHeight = 2000;
  const Rect r{40, 60, 140, 260};
  AddPicture(r, "", kPictRawBytes);
  SetPlacedFile("ean13.eps");

  for (int flavour : {kIllAi5, kIllPdf}) {
    const std::string path = Write(flavour == kIllPdf ? "placed.pdf" : "placed.eps", flavour);
    const std::string document = ReadFile(path);
    if (flavour == kIllPdf) EXPECT_NE(document.find("BI /W"), std::string::npos);
    else EXPECT_NE(document.find("%%BeginDocument"), std::string::npos);
    const GsRender page = RenderWithGhostscript(path, 300, {"-dDEVICEWIDTHPOINTS=300", "-dDEVICEHEIGHTPOINTS=200",
                                                            "-dFIXEDMEDIA"});
    ASSERT_TRUE(page.ok) << page.log;
    // Nothing outside the item's rectangle.
    EXPECT_GT(MeanGrey(page.bitmap, Rect{150, 0, 200, 300}, 300), 250) << flavour;
    const double s = 300 / 72.0;
    const Bitmap region = Crop(page.bitmap, int(r.left * s), int(r.top * s), int((r.right - r.left) * s),
                               int((r.bottom - r.top) * s));
    EXPECT_EQ(DecodeBitmap(region, "EAN-13").text, "5901234123457") << flavour;
  }
}

// A picture file that is missing, and a placed file that cannot be placed
// (no box): the canvas draws nothing and says nothing; the drawing of an
// output's picture notes them, and they are told after the drawing, naming
// the files (the placed one with why), once.
TEST_F(Pictures, AMissingFileIsToldAfterAnOutputsDrawing) {
  AddPicture(Rect{20, 20, 80, 100}, Path("moved.png"));
  WriteText("nobox.eps", "%!PS-Adobe-3.0 EPSF-3.0\n0 0 100 100 rectfill\n");
  AddPicture(Rect{20, 120, 80, 200}, "", kPictRawBytes);
  SetPlacedFile("nobox.eps");
  CaptureMessages();
  PICout2(0, 0, kDrawWindow);
  QvTellRefusedPictures();
  EXPECT_TRUE(Messages().empty()) << MessagesAsWritten();
  {
    const QvOutputDrawing output;
    PICout2(0, 0, kDrawWindow);
    PICout2(0, 0, kDrawWindow);
  }
  EXPECT_TRUE(Messages().empty()) << MessagesAsWritten();
  QvTellRefusedPictures();
  QvTellRefusedPictures();
  ASSERT_EQ(Messages().size(), 1u) << MessagesAsWritten();
  EXPECT_EQ(Messages()[0].number, 105);
  EXPECT_NE(Messages()[0].text.find(Path("moved.png")), std::string::npos) << Messages()[0].text;
  EXPECT_NE(Messages()[0].text.find(Path("nobox.eps") + ": it has no %%BoundingBox"), std::string::npos)
      << Messages()[0].text;
  if (Pict) KillPicture(Pict);
  Pict = nullptr;
}

// The writers refuse a placed file that cannot be placed, in PostScript as
// in PDF, naming it and why, once however many items show it, and once
// with the drawing of the output's picture before them (as the Output step
// draws it).
TEST_F(Pictures, TheWritersNameAPlacedFileThatCannotBePlaced) {
  WriteText("emptybox.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 0 0\n0 0 100 100 rectfill\n");
  for (const Rect& r : {Rect{20, 20, 80, 100}, Rect{100, 20, 160, 100}}) {
    AddPicture(r, "", kPictRawBytes);
    SetPlacedFile("emptybox.eps");
  }
  for (int flavour : {kIllAi5, kIllPdf}) {
    SCOPED_TRACE(flavour);
    CaptureMessages();
    {
      const QvOutputDrawing output;
      PICout2(0, 0, kDrawWindow);
    }
    Write(flavour == kIllPdf ? "emptybox.pdf" : "emptybox-label.eps", flavour);
    QvTellRefusedPictures();
    ASSERT_EQ(Messages().size(), 1u) << MessagesAsWritten();
    EXPECT_EQ(Messages()[0].number, 105);
    EXPECT_NE(Messages()[0].text.find(Path("emptybox.eps") + ": its %%BoundingBox encloses nothing"),
              std::string::npos)
        << Messages()[0].text;
  }
  if (Pict) KillPicture(Pict);
  Pict = nullptr;
}

// A missing picture file in the label's picture (the canvas's, and the one
// an output records): the item's crossed frame shows where the picture
// stood; with PICT the output kind, that picture is not put on the
// clipboard, since it lacks the picture.
TEST_F(Pictures, AMissingFileShowsItsFrameAndItsLabelsPictureGoesNowhere) {
  AddPicture(Rect{20, 20, 80, 100}, Path("moved.png"));
  tool = kOutPict;
  ASSERT_EQ(ZeroScrap(), noErr);
  CaptureMessages();
  PICout2(0, 0, kDrawWindow);
  ASSERT_NE(Pict, nullptr);
  const Bitmap b = PictureBitmap(Pict, 300, 200);  // a pixel a point
  int dark = 0;
  for (int y = 20; y < 80; ++y)
    for (int x = 20; x < 100; ++x) dark += b.at(x, y) < 128;
  EXPECT_GT(dark, 150) << "nothing where the picture stood";
  Handle scrap = NewHandle(0);
  long offset = 0;
  EXPECT_LT(GetScrap(scrap, FOUR_CHAR_CODE("PICT"), &offset), 0) << "the label's picture went to the clipboard";
  DisposeHandle(scrap);
  EXPECT_TRUE(Messages().empty()) << MessagesAsWritten();
  KillPicture(Pict);
  Pict = nullptr;
}

// A placed file stopped at its time bound in one document is refused at
// once in the documents after it (a run of records writes one each): its
// bound is paid once in a run, not once a document. A print after them is
// refused before it sends anything (to the private scheduler), with the
// message the PDF gives.
TEST_F(Pictures, APlacedFilePastItsTimeBoundIsRefusedInLaterDocuments) {
  ASSERT_TRUE(PrivateCups().ok) << PrivateCups().error;
  const int jobs = CupsJobsReceived();
  ScopedEnv env;
  const std::string tmp = ScratchDir("pictures-gs-tmp");
  env.Set("TMPDIR", tmp.c_str());
  env.Set("QUORVEL_GS_CPU_SECONDS", "1");
  WritePlacedEps(Path("loop.eps"), "{ 1 pop } loop");
  AddPicture(Rect{40, 60, 140, 260}, "", kPictRawBytes);
  SetPlacedFile("loop.eps");
  CaptureMessages();
  std::set<int> seen;
  std::atomic<bool> writing{true};
  std::thread watch([&] {
    while (writing) {
      for (const int pid : ProcessesBelow(getpid(), "gs")) seen.insert(pid);
      usleep(10000);
    }
  });
  Write("first.pdf", kIllPdf);
  Write("second.pdf", kIllPdf);
  // The print of one label on a sheet of its size, which the queue's paper
  // holds.
  labelBack.leftMargin = labelBack.topMargin = labelBack.hGap = labelBack.vGap = 0;
  labelBack.across = labelBack.down = 1;
  labelBack.sheetWidth = labelBack.labelWidth;
  labelBack.sheetHeight = labelBack.labelHeight;
  EXPECT_EQ(PrintLabels(kPrintToPrinter), kPrintPictureRefused);
  writing = false;
  watch.join();
  QvEndGhostscript();
  int refused = 0;
  for (const RaisedMessage& m : Messages())
    refused += m.number == 95 && StoppedAtTimeBound(m.text, Path("loop.eps"), 1);
  EXPECT_EQ(refused, 3) << MessagesAsWritten();
  EXPECT_EQ(Messages().size(), 3u) << MessagesAsWritten();
  EXPECT_EQ(seen.size(), 1u) << "Ghostscripts started: " << ::testing::PrintToString(seen);
  EXPECT_EQ(CupsJobsReceived(), jobs);
}

// On screen and in pictures a placed DOS EPS shows its TIFF preview at the
// item's rectangle; a plain EPS, which carries none, the crossed frame.
TEST_F(Pictures, PlacedEpsShowsItsPreviewInPictures) {
  // The DOS EPS needs the program's recorded picture of the code: a run
  // writes it.
  const std::string script = "{type:\"EAN 13\", data:\"590123412345\", size:\"200\", saved:\"eps5PC\", export:\"" +
                             Path("eps5PC.eps") + "\"}";
  const AppRun run = RunApp({"--script", script, "--quit"}, ScratchDir("pictures-preview-home"), dir_);
  ASSERT_EQ(run.status, 0) << run.errors;
  QvResetAppleEvents();
  InstallHandlers();
  labelBack.labelWidth = 0;  // no label open
  ASSERT_EQ(DoScript("{type:\"EAN 13\", data:\"590123412345\", size:\"200\", saved:\"eps\", export:\"" +
                     Path("eps.eps") + "\"}"),
            noErr);
  QvResetAppleEvents();
  Rect natural;
  ASSERT_TRUE(QvImageNaturalBounds(Path("eps5PC.eps").c_str(), &natural));
  EXPECT_FALSE(QvImageNaturalBounds(Path("eps.eps").c_str(), &natural));
  labelBack.labelWidth = 3000;
  labelBack.labelHeight = 2000;
  const Rect r{40, 40, 160, 260};
  AddPicture(r, "", kPictRawBytes);
  for (const char* name : {"eps5PC.eps", "eps.eps"}) {
    SCOPED_TRACE(name);
    SetPlacedFile(name);
    Rect frame;
    const Bitmap pict = RecordedLabel(Path("placed.pict"), &frame);
    ASSERT_GT(pict.width, 0);
    const Bitmap region = Crop(pict, r.left - frame.left, r.top - frame.top, r.right - r.left, r.bottom - r.top);
    if (std::strcmp(name, "eps.eps") == 0) {
      // The crossed frame: the diagonals through the centre, white beside them.
      EXPECT_LT(region.px[size_t(region.height / 2) * size_t(region.width) + size_t(region.width / 2)], 128);
      EXPECT_GT(MeanGrey(pict, r, 72, -frame.left, -frame.top), 200);
      continue;
    }
    EXPECT_LT(MeanGrey(pict, r, 72, -frame.left, -frame.top), 200);  // bars
    const Rect beside{r.top, int16_t(r.right + 4), r.bottom, int16_t(r.right + 30)};
    EXPECT_GT(MeanGrey(pict, beside, 72, -frame.left, -frame.top), 245);
    EXPECT_EQ(DecodeBitmap(region, "EAN-13").text, "5901234123457");
  }
}

}  // namespace
