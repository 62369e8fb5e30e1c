// The frame of a document: PJL wrapper, header lines per flavour, what the
// header leaves unchanged, the stream's NUL rule and long pieces, balanced
// groups, write errors and missing prologs reported, Type 3 font form.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "EpsKit.h"
#include "state/Shared.h"
#include "codes/Codes.h"
#include "common/Ghostscript.h"
#include "common/Messages.h"
#include "common/Pascal.h"
#include "common/TestKit.h"
#include "eps/Eps.h"
#include "label/LabelItems.h"
#include "toolbox/Files.h"
#include "toolbox/Resources.h"

using namespace qvtest;

namespace {

bool StartsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }
bool EndsWith(const std::string& s, const std::string& p) {
  return s.size() >= p.size() && s.compare(s.size() - p.size(), p.size(), p) == 0;
}

// Lines of the header comments: from the first line to %%EndComments.
std::vector<std::string> HeaderLines(const std::string& text) {
  std::vector<std::string> header;
  for (const std::string& l : Lines(text)) {
    if (l == "%%EndComments") break;
    header.push_back(l);
  }
  return header;
}

// The scan for a barcode item set in the bar font: the text font of each
// barcode item in turn, stopping at the first that is "Quorvel" exactly.
TEST(Document, BarcodeItemsAreScannedForTheBarFont) {
  struct Item {
    int kind;
    const char* font;  // the field's bytes after the length byte
  };
  struct Case {
    std::vector<Item> items;
    int flags;          // non_drawn and textAsFont afterwards
    const char* below;  // fontBelow afterwards
  };
  const Case cases[] = {
      {{}, 1, "Times"},
      {{{kItemText, "Quorvel"}, {kItemBarcode, "Helvetica"}}, 1, "Helvetica"},
      {{{kItemBarcode, "Helvetica"}, {kItemBarcode, "Quorvel"}, {kItemBarcode, "Courier"}}, 0, "Quorvel"},
      {{{kItemBarcode, "QUORVEL"}}, 1, "QUORVEL"},
      {{{kItemBarcode, "Quorvel\vred"}}, 0, "Quorvel"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.below);
    ResetAll();
    labelBack.labelWidth = 2000;
    for (const Item& item : c.items) {
      ASSERT_EQ(addLabelItem(), 0);
      LabelItem* it = QvLabelItem(labelParts[labelBack.topItem]);
      it->iteTyp = int16_t(item.kind);
      const std::string name(item.font);
      std::memset(it->fontBelow, 0, sizeof it->fontBelow);
      it->fontBelow[0] = char(name.size());  // a VT ends the name whatever the length says
      std::memcpy(it->fontBelow + 1, name.data(), name.size());
    }
    SetPascal(fontBelow, "Times");
    non_drawn = textAsFont = 7;
    GetBarcodeDrawn();
    EXPECT_EQ(non_drawn, c.flags);
    EXPECT_EQ(textAsFont, c.flags);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(fontBelow + 1), fontBelow[0]), c.below);
    killLabelItems();
  }
}

TEST(Document, PjlWrapsThePostScript) {
  ASSERT_TRUE(SingleCode(kCodeEAN13, 0, "590123412345"));
  UseFlavour({"Pjl", kIllAi5, kPostPjl});
  const std::string text = ReadFile(WriteDocument("pjl.ps"));
  EXPECT_TRUE(StartsWith(text, "\x1b%-12345X@PJL JOB\r@PJL ENTER LANGUAGE = POSTSCRIPT \r%!PS-Adobe-3.0\r"));
  EXPECT_TRUE(EndsWith(text, "%%EOF\r\x1b%-12345X@PJL EOJ\r\x1b%-12345X"));
}

TEST(Document, FirstLineAndSettingsCommentPerFlavour) {
  ASSERT_TRUE(SingleCode(kCodeEAN13, 0, "590123412345"));
  struct Case {
    Flavour flavour;
    const char* first;
  };
  const Case cases[] = {
      {{"Ai1", kIllAi1, kPostEps}, "%!PS-Adobe-2.0 EPSF-1.2"}, {{"Ai88", kIllAi88, kPostEps}, "%!PS-Adobe-2.0 EPSF-1.2"},
      {{"Ai3", kIllAi3, kPostEps}, "%!PS-Adobe-3.0 EPSF-3.0"}, {{"Ai5", kIllAi5, kPostEps}, "%!PS-Adobe-3.0 EPSF-3.0"},
      {{"Type3", kIllType3, kPostEps}, "%!PS-Adobe-2.0"},       {{"PlainPs", kIllAi5, kPostPlainPs}, "%!PS-Adobe-3.0"},
      {{"Ai1Ps", kIllAi1, kPostPlainPs}, "%!PS-Adobe-2.0"},
  };
  for (const Case& c : cases) {
    UseFlavour(c.flavour);
    const std::string text = ReadFile(WriteDocument(std::string("first-") + c.flavour.name + ".eps"));
    const std::vector<std::string> header = HeaderLines(text);
    ASSERT_FALSE(header.empty()) << c.flavour.name;
    EXPECT_EQ(header[0], c.first) << c.flavour.name;
    // The settings comment is the third line that begins with "%%".
    std::vector<std::string> comments;
    for (const std::string& l : header)
      if (StartsWith(l, "%%")) comments.push_back(l);
    ASSERT_GE(comments.size(), 3u) << c.flavour.name;
    EXPECT_TRUE(StartsWith(comments[2], "%%Options: {")) << c.flavour.name;
    // No blank line inside the header comments: it would end them early.
    for (const std::string& l : header) EXPECT_FALSE(l.empty()) << c.flavour.name;
  }
}

TEST(Document, IndigoHasItsPageAndLayerAndRenders) {
  ASSERT_TRUE(SingleCode(kCodeEAN13, 0, "590123412345"));
  UseFlavour({"Indigo", kIllIndigo, kPostEps});
  const std::string path = WriteDocument("indigo.eps");
  const std::string text = ReadFile(path);
  EXPECT_EQ(HeaderLines(text)[0], "%!PS-Adobe-2.0 EPSF-1.2");
  EXPECT_EQ(CountLines(text, "%%Page: 1 1"), 1);
  EXPECT_EQ(CountLines(text, "%AI5_BeginLayer"), 1);
  EXPECT_EQ(CountLines(text, "%AI5_EndLayer--"), 1);
  GsRender r = RenderWithGhostscript(path, 300);
  EXPECT_TRUE(r.ok) << r.log;
}

TEST(Document, Type3IsAFontWithOneGlyph) {
  ASSERT_TRUE(SingleCode(kCodeEAN13, 0, "590123412345"));
  UseFlavour({"Type3", kIllType3, kPostEps});
  const std::string text = ReadFile(WriteDocument("type3-structure.eps"));
  const std::vector<std::string> header = HeaderLines(text);
  ASSERT_EQ(header.size(), 5u);
  EXPECT_EQ(header[1], "%%Title: QUOrvel X.0 ZEF");
  EXPECT_EQ(header[2], "%%FontName: TEST");
  EXPECT_EQ(text.find("%%BoundingBox"), std::string::npos);
  EXPECT_EQ(CountLines(text, "/six {3237 0 -429 -353 3419 7409 Cache"), 1);
  EXPECT_EQ(CountLines(text, "Fill }def"), 1);
  EXPECT_EQ(CountLines(text, "/TEST $TEST definefont pop"), 1);
  // No colour operator in the font form.
  for (const std::string& l : Lines(text)) EXPECT_FALSE(EndsWith(l, " k") || EndsWith(l, " K")) << l;
}

TEST(Document, HeaderLeavesTheSettingsAsTheyWere) {
  ASSERT_TRUE(SingleCode(kCodeEAN13, 0, "590123412345"));
  lMode = 1;  // the size follows from a length
  cLength = 50;
  std::strcpy(chMainCode2, "5901\t23412345");
  len11 = int(std::strlen(chMainCode2));
  const double siz = Siz, hei = Hei;
  char typed[kMainCodeSize];
  std::memcpy(typed, chMainCode2, sizeof typed);
  ill = kIllAi3;
  const std::string text = Capture([] { writeHeader(100, 60, filRef); });
  EXPECT_EQ(Siz, siz);
  EXPECT_EQ(Hei, hei);
  EXPECT_EQ(std::memcmp(chMainCode2, typed, sizeof typed), 0);
  // The title names the code the settings comment records: the single
  // code's typed text, not the working copy.
  EXPECT_NE(text.find("%%Title: 590123412345\r"), std::string::npos) << text;
  EXPECT_NE(text.find("data:\"590123412345\""), std::string::npos) << text;
  // The box is that of the size fitted to 50 mm: 50 mm is 141.7 points.
  EXPECT_NE(text.find("%%BoundingBox: 0 0 14"), std::string::npos) << text;
}

TEST(Document, StreamWritesNulAsZeroAndLongTextWhole) {
  const std::string text = Capture([] {
    TEInsert2("a\0b", 3);
    std::string big(5000, 'x');
    big[2500] = 0;
    TEInsert2(big.data(), int(big.size()));
    EpsPrintf("%d|%05d|%f|%s|%c|%%|%ld\r", -12, -42, 10.5, "text", 'Q', 123456789L);
  });
  std::string big(5000, 'x');
  big[2500] = '0';
  EXPECT_EQ(text, "a0b" + big + "-12|-0042|10.500000|text|Q|%|123456789\r");
}

// A label with barcodes, shapes and a line: every group the items open is
// closed by the page end.
void MakeLabel() {
  labelBack.labelWidth = 3000;  // 300 x 200 points
  labelBack.labelHeight = 2000;
  CodeSettings(kCodeEAN13, 0, "590123412345");
  line = gline = 2;
  AddItem(kItemBarcode, {20, 10, 77, 120});
  AddItem(kItemBarcode, {20, 150, 77, 260});
  AddItem(kItemRect, {110, 10, 180, 120});
  AddItem(kItemOvalFilled, {110, 150, 180, 260});
  AddItem(kItemLine, {100, 20, 105, 280});
}

TEST(Document, GroupsAreBalancedOnALabel) {
  MakeLabel();
  for (const Flavour& f : AllFlavours()) {
    UseFlavour(f);
    const std::string text = ReadFile(WriteDocument(std::string("groups-") + f.name + ".eps"));
    EXPECT_EQ(CountLines(text, "u"), CountLines(text, "U")) << f.name;
    EXPECT_EQ(CountLines(text, "*u"), CountLines(text, "*U")) << f.name;
    if (f.ill != kIllPdf && f.ill != kIllType3) {
      EXPECT_EQ(CountLines(text, "u"), 2) << f.name;
    }
  }
}

TEST(Document, WriteErrorIsReported) {
  ASSERT_TRUE(SingleCode(kCodeEAN13, 0, "590123412345"));
  UseFlavour({"Ai3", kIllAi3, kPostEps});
  const std::string path = OutDir("eps") + "/readonly.eps";
  std::remove(path.c_str());
  ASSERT_EQ(QvCreateFile(path, 0, 0, FOUR_CHAR_CODE("QVLT"), FOUR_CHAR_CODE("EPSF")), noErr);
  short ref = 0;
  ASSERT_EQ(QvOpenFile(path, 0, 0, fsRdPerm, &ref), noErr);
  CaptureMessages();
  EXPECT_NE(EPSout(ref), noErr);
  FSClose(ref);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].number, 39);
}

// A print job's pages as one PDF: a document whose objects would start
// past what a cross-reference entry's ten digits address fails, rather than
// list a wrong offset; one just short of that reach lists its objects
// where they start. The file is made to start that far in (a file with a
// hole: it takes no room on the disk).
TEST(Document, PrintedPagesFailPastWhatTheirCrossReferenceCanAddress) {
  const struct {
    long start;
    OSErr result;
  } cases[] = {{9999999000L, noErr}, {9999999995L, fsDataTooBigErr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start);
    const std::string path = OutDir("eps") + "/far.pdf";
    std::remove(path.c_str());
    short ref = 0;
    ASSERT_EQ(QvBeginReplacement(path, FOUR_CHAR_CODE("CARO"), FOUR_CHAR_CODE("PDF "), false, &ref), noErr);
    ASSERT_EQ(SetEOF(ref, c.start), noErr);
    ASSERT_EQ(SetFPos(ref, fsFromStart, c.start), noErr);
    QvPdfPagesStart(ref, 200, 100);
    EXPECT_EQ(QvPdfPagesEnd(), c.result);
    if (c.result == noErr) {
      // The catalogue, object 1, is listed where it starts.
      long end = 0;
      ASSERT_EQ(GetEOF(ref, &end), noErr);
      std::string tail(size_t(end - c.start), '\0');
      long count = long(tail.size());
      ASSERT_EQ(SetFPos(ref, fsFromStart, c.start), noErr);
      ASSERT_EQ(FSRead(ref, &count, tail.data()), noErr);
      const size_t catalogue = tail.find("1 0 obj\r");
      ASSERT_NE(catalogue, std::string::npos);
      const std::string entry = std::to_string(c.start + long(catalogue)) + " 00000 n \r";
      EXPECT_NE(tail.find("0000000000 65535 f \r" + entry), std::string::npos) << tail.substr(tail.find("xref"));
    }
    QvAbandonReplacement(ref);
  }
}

TEST(Document, MissingPrologIsReported) {
  ASSERT_TRUE(SingleCode(kCodeEAN13, 0, "590123412345"));
  UseFlavour({"Ai5", kIllAi5, kPostEps});
  const std::string empty = OutDir("eps/no-resources");
  QvLoadResourcesFrom(empty);
  CaptureMessages();
  int err = noErr;
  WriteDocument("no-prolog.eps", &err);
  QvLoadResourcesFrom(QvResourcesDir());
  EXPECT_EQ(err, resNotFound);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].number, 39);
}

TEST(Document, RewriteLeavesNoStaleTail) {
  // A long document and then a short one into the same file, opened as it is.
  ASSERT_TRUE(SingleCode(kCodeCode128, 0, "Quorvel-0123456789-long", 50));
  UseFlavour({"Ai5", kIllAi5, kPostEps});
  const std::string path = WriteDocument("rewrite.eps");
  ASSERT_TRUE(SingleCode(kCodeEAN8, 0, "1234567"));
  short ref = 0;
  ASSERT_EQ(QvOpenFile(path, 0, 0, fsRdWrPerm, &ref), noErr);
  ASSERT_EQ(EPSout(ref), noErr);
  FSClose(ref);
  EXPECT_TRUE(EndsWith(ReadFile(path), "%%EOF\r"));
}

// Every cross-reference entry of a PDF points at the first byte of its own
// object: single codes with outline or font text, and a label of several
// items (qpdf --check repairs a wrong table without a word).
TEST(Document, PdfCrossReferencePointsAtEachObject) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
  };
  const Case cases[] = {
      {"EAN-13, outline digits",
       [] {
         ASSERT_TRUE(SingleCode(kCodeEAN13, 0, "590123412345"));
         human = 1;
         StoreSingleCode();
       }},
      {"EAN-13, digits in a font",
       [] {
         ASSERT_TRUE(SingleCode(kCodeEAN13, 0, "590123412345"));
         human = 1;
         textAsFont = 1;
         SetPascal(fontBelow, "Courier");
         StoreSingleCode();
       }},
      {"Code 128 with its text", [] {
         ASSERT_TRUE(SingleCode(kCodeCode128, 0, "Quorvel-128"));
         human = 1;
         textAsFont = 0;
         StoreSingleCode();
       }},
      {"a label", [] { MakeLabel(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    killLabelItems();
    initLabelItems();
    c.setUp();
    UseFlavour({"Pdf", kIllPdf, kPostEps});
    int err = -1;
    const std::string text = ReadFile(WriteDocument("xref.pdf", &err));
    ASSERT_EQ(err, noErr);
    EXPECT_EQ(PdfCrossReferenceFaults(text), "");
  }
  labelBack.labelWidth = labelBack.labelHeight = 0;
  textAsFont = 0;
}

}  // namespace
