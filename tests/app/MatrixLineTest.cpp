// The text line under a matrix code (Data Matrix, QR Code, Aztec, Code One,
// Micro QR) on the file roads and in the picture: read back as text (pdftotext
// from the PDFs, Ghostscript's txtwrite device from the EPS files), and its
// letters, as Ghostscript and the picture renderer draw them, stand where
// Ghostscript's own Helvetica sets the same text: each at its own advance,
// none on another.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/InkBoxes.h"
#include "common/Messages.h"
#include "common/Pictures.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/Tiff.h"
#include "state/Shared.h"

namespace matrixline {

constexpr int kDpi = 600;

struct Type {
  const char* name;
  const char* pairs;  // the script's type; empty: set before the script
  int code;
  int size;  // of the text, points
};

// The script's names set a 7-point text; Micro QR has no name: the test
// sets it, and its text is 10 points at 100 %.
const Type kTypes[] = {
    {"DataMatrix", "type:\"DataMatrix\", ", kCodeDataMatrix, 7},
    {"QRCode", "type:\"QRCode\", ", kCodeQRCode, 7},
    {"Aztec", "type:\"Aztec\", ", kCodeAztec, 7},
    {"Code One", "type:\"Code One\", ", kCodeCodeOne, 7},
    {"Micro QR", "", kCodeMicroQRCode, 10},
};

// Capitals of every width; '%' and '(' are other letters among the bar
// font's outline glyphs.
const char* const kTexts[] = {"DEEP INSIDE", "HELLO WORLD", "50% (MIX)"};

struct Road {
  const char* name;
  const char* saved;  // the script's file type; none: the PDF written directly
  const char* extension;
};
const Road kRoads[] = {
    {"EPS", "eps", "eps"},
    {"Illustrator 3 EPS", "eps3", "eps"},
    {"converted PDF", "pdf", "pdf"},
    {"PDF", nullptr, "pdf"},
    {"picture", "pictfile", "pict"},
};

// The text without blanks and line ends.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (const char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) out += c;
  return out;
}

std::string TextOf(const std::vector<std::string>& argv) {
  std::string out, err;
  EXPECT_EQ(qvtest::RunCapture(argv, &out, &err), 0) << argv[0] << ": " << err;
  return Squeezed(out);
}

// The lowest band of rows that hold ink, below a white row: the line under
// the symbol; with rows above 0, only that many rows from its top.
qvtest::Bitmap LowestLine(const qvtest::Bitmap& b, int rows = 0) {
  const auto inked = [&b](int y) {
    for (int x = 0; x < b.width; ++x)
      if (b.at(x, y) < 128) return true;
    return false;
  };
  int bottom = b.height - 1;
  while (bottom >= 0 && !inked(bottom)) --bottom;
  int top = bottom;
  while (top > 0 && inked(top - 1)) --top;
  return qvtest::Crop(b, 0, top, b.width, rows > 0 ? rows : bottom + 1 - top);
}

// An EPS that sets text in Ghostscript's Helvetica at size points.
std::string HelveticaEps(const std::string& text, int size) {
  std::string s;
  for (const char c : text) {
    if (c == '(' || c == ')' || c == '\\') s += '\\';
    s += c;
  }
  return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 300 30\n/Helvetica findfont " + std::to_string(size) +
         " scalefont setfont 10 10 moveto (" + s + ") show\n";
}

// Empty when the glyphs of got stand as those of want, each within
// tolerance pixels of its place from the first glyph and of its size.
std::string LettersDiffer(const std::vector<qvtest::InkBox>& want, const std::vector<qvtest::InkBox>& got,
                          int tolerance) {
  const auto boxes = [](const std::vector<qvtest::InkBox>& v) {
    std::string s;
    for (const qvtest::InkBox& k : v)
      s += " [" + std::to_string(k.left - v[0].left) + ".." + std::to_string(k.right - v[0].left) + " " +
           std::to_string(k.Height()) + "]";
    return s;
  };
  const std::string both = "\n  want" + boxes(want) + "\n  got " + boxes(got);
  if (want.size() != got.size())
    return std::to_string(got.size()) + " glyphs where " + std::to_string(want.size()) + " were expected" + both;
  for (size_t i = 0; i < want.size(); ++i) {
    const int wantAt = want[i].left - want[0].left, gotAt = got[i].left - got[0].left;
    if (std::abs(wantAt - gotAt) > tolerance || std::abs(want[i].Width() - got[i].Width()) > tolerance ||
        std::abs(want[i].Height() - got[i].Height()) > tolerance)
      return "glyph " + std::to_string(i + 1) + " differs" + both;
    // Parts of one glyph may overlap ('%'), glyphs may not.
    if (i > 0 && got[i].left + tolerance < got[i - 1].right && want[i].left >= want[i - 1].right)
      return "glyph " + std::to_string(i + 1) + " overlaps the one before" + both;
  }
  return "";
}

// The matrix codes that take GS1 data, by the script's name or set before
// the script (their text then 10 points at 100 %).
struct Gs1Kind {
  const char* name;
  const char* pairs;
  int code, variant;
  int size;            // of the text, points
  const char* format;     // zxing-cpp's name; empty: it reads none
  const char* symbology;  // the AIM identifier of its GS1 form
};
const Gs1Kind kGs1Kinds[] = {
    {"GS1 Data Matrix", "type:\"GS1 DataMatrix\", ", kCodeDataMatrix, kVarDataMatrixGS1, 7, "DataMatrix", "]d2"},
    {"CIP Data Matrix", "type:\"CIPDatamaxtrix\", ", kCodeDataMatrix, kVarDataMatrixCIP13, 10, "DataMatrix", "]d2"},
    {"GS1 QR Code", "", kCodeQRCode, kVarQRGS1, 10, "QRCode", "]Q3"},
    {"GS1 Aztec Code", "", kCodeAztec, kVarAztecGS1, 10, "Aztec", "]z1"},
    {"GS1 Code One", "", kCodeCodeOne, 1, 10, "", ""},
};
// Fixed-length fields only, and variable ones, each ended by an FNC1 inside
// the symbol; with the content a reader gives (the fields without their
// parentheses, a GS after a variable one that another follows).
struct ElementString {
  const char* typed;
  const char* read;
};
const ElementString kElementStrings[] = {{"(01)09501101530003(17)260101", "010950110153000317260101"},
                                         {"(10)AB123(21)XYZ", "10AB123\x1d" "21XYZ"}};

// The current settings as the kind and the test's own script leave them.
void SetKind(const Gs1Kind& k) {
  qvtest::ResetForScripts();
  human = 1;  // as start-up leaves it
  if (!k.pairs[0]) {
    code = k.code;
    variation1 = k.variant;
  }
}

}  // namespace matrixline

// A GS1 matrix code's line shows the element string as typed, parentheses
// and all, as its title, settings comment and file name do: never the FNC1
// escapes its data carries to the encoder. On every road that draws the
// line: the EPS and PostScript (Ghostscript's txtwrite), the PDF written
// directly and converted (pdftotext), the picture file and the TIFF (the
// preview's picture; glyph for glyph as Ghostscript's Helvetica sets the
// text), and a label of the code printed (pdftotext of the job's PDF). The
// symbol still reads as that element string.
TEST(MatrixCodeLine, Gs1KindsShowTheElementStringAsTypedOnEveryRoad) {
  namespace m = matrixline;
  const std::string folder = qvtest::ScratchDir("matrix-line-gs1");
  struct Picture {
    const m::Gs1Kind* kind;
    const char* data;
    const char* road;
    qvtest::Bitmap bitmap;
  };
  std::vector<Picture> pictures;
  std::vector<qvtest::GsPage> references;
  std::vector<std::string> eps;
  int n = 0;
  for (const m::Gs1Kind& k : m::kGs1Kinds)
    for (const m::ElementString& e : m::kElementStrings) {
      const char* const data = e.typed;
      SCOPED_TRACE(std::string(k.name) + ", " + data);
      const std::string base = folder + "/" + std::to_string(n++);
      const std::string pairs = "{" + std::string(k.pairs) + "data:\"" + data + "\", ";
      // The documents: their text read back.
      for (const char* kind : {"eps", "ps", "pdf", ""}) {
        SCOPED_TRACE(kind[0] ? kind : "PDF written directly");
        m::SetKind(k);
        if (!kind[0]) {
          tool = kOutEps;
          ill = kIllPdf;
          purePost = kPostEps;
          outToFile = kToFile;
        }
        const std::string path = base + (kind[0] ? std::string("-") + kind + "." + kind : "-direct.pdf");
        const std::string saved = kind[0] ? std::string("saved:\"") + kind + "\", " : "";
        ASSERT_EQ(qvtest::DoScript(pairs + saved + "export:\"" + path + "\"}"), noErr)
            << (qvtest::Messages().empty() ? "" : qvtest::Messages()[0].text);
        const bool pdf = path.compare(path.size() - 4, 4, ".pdf") == 0;
        EXPECT_EQ(pdf ? m::TextOf({"pdftotext", path, "-"})
                      : m::TextOf({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=txtwrite",
                                   "-sOutputFile=-", path}),
                  data);
        if (std::string(kind) == "eps") eps.push_back(path);
      }
      // The pictures: the picture file and the TIFF drawn from it.
      m::SetKind(k);
      ASSERT_EQ(qvtest::DoScript(pairs + "saved:\"pictfile\", export:\"" + base + ".pict\"}"), noErr);
      pictures.push_back({&k, data, "picture", qvtest::PictFileBitmap(base + ".pict", m::kDpi)});
      m::SetKind(k);
      tool = kOutTiff;  // only the settings window chooses it; the script keeps it
      ASSERT_EQ(qvtest::DoScript(pairs + "export:\"" + base + ".tif\"}"), noErr);
      const qvtest::TiffRead tiff = qvtest::ReadTiff(base + ".tif");
      ASSERT_TRUE(tiff.ok) << tiff.error;
      pictures.push_back({&k, data, "TIFF", tiff.grey});
      // The symbol reads as the element string.
      if (k.format[0]) {
        const qvtest::Decoded read = qvtest::DecodeBitmap(tiff.grey, k.format);
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(read.text, e.read);
        EXPECT_EQ(read.symbology, k.symbology);
      }
      const std::string reference = base + "-reference.eps";
      ASSERT_TRUE(qvtest::WriteFile(reference, m::HelveticaEps(data, k.size)));
      references.push_back({reference, {}});

      // A label of the code, printed into a PDF.
      qvtest::ResetAll();
      qvtest::CaptureMessages();
      code = k.code;
      variation1 = k.variant;
      qvtest::SetCodeText(data);
      Siz = 100;
      Hei = 26;
      human = 1;
      black2 = 100;
      // Far enough from the page's edge for a line wider than the symbol.
      ASSERT_TRUE(qvtest::OneBarcodeLabel(480, 140, Rect{10, 150, 130, 470}));
      const std::string printed = base + "-printed.pdf";
      ASSERT_EQ(qvtest::PrintOneLabelAsPdf(printed), "");
      EXPECT_EQ(m::TextOf({"pdftotext", printed, "-"}), data) << "printed";
      EXPECT_TRUE(qvtest::Messages().empty()) << qvtest::MessagesAsWritten();
    }

  // The box of each EPS holds its line, as measured on the same text.
  const std::vector<qvtest::GsBox> painted = qvtest::GhostscriptBboxEach(eps);
  ASSERT_EQ(painted.size(), eps.size());
  for (size_t i = 0; i < eps.size(); ++i) {
    SCOPED_TRACE(eps[i]);
    ASSERT_TRUE(painted[i].ok) << painted[i].log;
    const qvtest::GsBox box = qvtest::HiResBoundingBox(qvtest::ReadFile(eps[i]));
    ASSERT_TRUE(box.ok);
    EXPECT_GE(painted[i].llx, box.llx - 0.5);
    EXPECT_LE(painted[i].urx, box.urx + 0.5);
  }

  // Each picture's line, letter by letter, as Ghostscript's Helvetica sets
  // the element string (its upper half: the picture's frame cuts off the
  // foot of the line).
  const std::vector<qvtest::GsRender> renders = qvtest::RenderEachWithGhostscript(references, m::kDpi);
  ASSERT_EQ(renders.size(), references.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    const Picture& p = pictures[i];
    SCOPED_TRACE(std::string(p.kind->name) + ", " + p.data + ", " + p.road);
    ASSERT_GT(p.bitmap.width, 0);
    const qvtest::GsRender& ideal = renders[i / 2];
    ASSERT_TRUE(ideal.ok) << ideal.log;
    const int rows = m::LowestLine(ideal.bitmap).height / 2;
    const std::vector<qvtest::InkBox> want = qvtest::InkBoxes(m::LowestLine(ideal.bitmap, rows));
    const int extent = want.empty() ? 0 : want.back().right - want.front().left;
    EXPECT_EQ(m::LettersDiffer(want, qvtest::InkBoxes(m::LowestLine(p.bitmap, rows)), 2 + extent / 100), "");
  }
}

TEST(MatrixCodeLine, ReadsBackAndStandsAtItsOwnAdvancesOnEveryRoad) {
  namespace m = matrixline;
  const std::string folder = qvtest::ScratchDir("matrix-line");
  struct Made {
    const m::Type* type;
    const char* text;
    const m::Road* road;
    std::string path;
  };
  std::vector<Made> made;
  std::vector<qvtest::GsPage> pages;
  for (const m::Type& t : m::kTypes)
    for (const char* text : m::kTexts)
      for (const m::Road& road : m::kRoads) {
        SCOPED_TRACE(std::string(t.name) + ", " + text + ", " + road.name);
        qvtest::ResetForScripts();
        human = 1;  // as start-up leaves it
        if (!t.pairs[0]) code = t.code;
        if (!road.saved) {
          tool = kOutEps;
          ill = kIllPdf;
          purePost = kPostEps;
          outToFile = kToFile;
        }
        const std::string path = folder + "/" + std::to_string(made.size()) + "." + road.extension;
        const std::string saved = road.saved ? std::string("saved:\"") + road.saved + "\", " : "";
        ASSERT_EQ(qvtest::DoScript("{" + std::string(t.pairs) + "data:\"" + text + "\", " + saved + "export:\"" +
                                   path + "\"}"),
                  noErr)
            << (qvtest::Messages().empty() ? "" : qvtest::Messages()[0].text);
        made.push_back({&t, text, &road, path});
        if (std::string(road.extension) != "pict") pages.push_back({path, {}});
      }

  // Ghostscript's Helvetica sets each text at each size: where its letters
  // stand.
  struct Reference {
    const char* text;
    int size;
    size_t page;
  };
  std::vector<Reference> references;
  for (const char* text : m::kTexts)
    for (const int size : {7, 10}) {
      const std::string path = folder + "/reference-" + std::to_string(references.size()) + ".eps";
      ASSERT_TRUE(qvtest::WriteFile(path, m::HelveticaEps(text, size)));
      references.push_back({text, size, pages.size()});
      pages.push_back({path, {}});
    }
  const std::vector<qvtest::GsRender> renders = qvtest::RenderEachWithGhostscript(pages, m::kDpi);
  ASSERT_EQ(renders.size(), pages.size());
  const auto reference = [&](const char* text, int size) {
    for (const Reference& r : references)
      if (r.text == text && r.size == size) return renders[r.page].bitmap;
    ADD_FAILURE() << "no reference";
    return qvtest::Bitmap();
  };

  size_t rendered = 0;
  for (const Made& k : made) {
    SCOPED_TRACE(std::string(k.type->name) + ", " + k.text + ", " + k.road->name);
    const std::string ext = k.road->extension;
    if (ext == "pdf") {
      EXPECT_EQ(m::TextOf({"pdftotext", k.path, "-"}), m::Squeezed(k.text));
      std::string out, err;
      EXPECT_EQ(qvtest::RunCapture({"qpdf", "--check", k.path}, &out, &err), 0) << out << err;
    } else if (ext == "eps") {
      EXPECT_EQ(m::TextOf({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=txtwrite",
                           "-sOutputFile=-", k.path}),
                m::Squeezed(k.text));
    }
    qvtest::Bitmap picture;
    if (ext == "pict") {
      picture = qvtest::PictFileBitmap(k.path, m::kDpi);
      ASSERT_GT(picture.width, 0);
    } else {
      const qvtest::GsRender& r = renders[rendered++];
      ASSERT_TRUE(r.ok) << r.log;
      picture = r.bitmap;
    }
    // The picture's frame cuts off the foot of the line: there the upper
    // half of the line is compared. The picture sets its text at whole
    // hundredths of a millimetre, 35 to the point: up to 1 % smaller than
    // the documents do.
    const qvtest::Bitmap ideal = reference(k.text, k.type->size);
    const int rows = ext == "pict" ? m::LowestLine(ideal).height / 2 : 0;
    const std::vector<qvtest::InkBox> want = qvtest::InkBoxes(m::LowestLine(ideal, rows));
    const int extent = want.empty() ? 0 : want.back().right - want.front().left;
    EXPECT_EQ(m::LettersDiffer(want, qvtest::InkBoxes(m::LowestLine(picture, rows)),
                               ext == "pict" ? 2 + extent / 100 : 1),
              "");
  }
}
