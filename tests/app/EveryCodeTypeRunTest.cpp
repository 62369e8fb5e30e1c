// Every code type makes a file. Each script name, with valid data, is run
// through the program as a user runs it and writes an EPS that Ghostscript
// renders with something painted; every other code type and variant of the
// catalogue is chosen as the menus choose it and made through the Output
// step. The two-dimensional symbols made so decode (or, where zxing-cpp
// cannot read them, show the module grid of their element string) in EPS,
// PostScript, PDF and picture files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "state/Shared.h"
#include "app/EventHandlers.h"
#include "toolbox/HighLevelEvents.h"
#include "app/ScriptStrings.h"
#include "codes/Codes.h"
#include "common/AppRun.h"
#include "common/Bars.h"
#include "common/Decode.h"
#include "common/Elements.h"
#include "common/Ghostscript.h"
#include "common/Messages.h"
#include "common/TestKit.h"
#include "render/RenderKit.h"
#include "toolbox/Fonts.h"

namespace {

// Each script name with data it takes.
const std::pair<const char*, const char*> kScriptNames[] = {
    {"EAN 13", "590123412345"}, {"GS1 13", "590123412345"}, {"EAN-UCC 13", "590123412345"},
    {"EAN Presscode", "590123412345"}, {"Halfords", "12345"}, {"EAN 8", "9638507"}, {"GS1 8", "9638507"},
    {"EAN-UCC 8", "9638507"}, {"ITF", "1234567"}, {"ITF-UCC", "1234567"}, {"ITF 14", "1540014128876"},
    {"GS1 14", "0950110153000"}, {"IKEA", "12345678901234"}, {"EAN 128", "(01)09501101530003(10)A-1"},
    {"GS1 128", "(01)09501101530003(17)260101"}, {"UPC A", "03600029145"}, {"UPC 12", "03600029145"},
    {"GS1 12", "03600029145"}, {"UPCA-UPC12-UCC12", "03600029145"}, {"UPC E", "01234500006"},
    {"UPC E 8 Digit", "0123456"}, {"Small EAN", "1234567"}, {"ITF6 NoCheck", "123456"},
    {"ITF NC HALLMARK", "123456"}, {"ITF ICELAND", "1234567890123"}, {"ITF ICELAND 3551", "1234567890123"},
    {"ITF Industrial", "1234567"}, {"DUN 16", "123456789012345"}, {"UPC A Old Style", "03600029145"},
    {"GAP", "03600029145"}, {"ITF Dirov Izevud", "1234567890"}, {"WH Smith 6 digit", "12345"},
    {"Code 39 NC", "CODE39"}, {"Code 39", "CODE39"}, {"Code 128", "Quorvel-128"}, {"Codabar", "40156"},
    {"Code 128 NC", "HELLO"}, {"ITF NC", "123456"}, {"2 OF 5 A", "1234567890"}, {"2 OF 5 B", "1234567890"},
    {"2 OF 5 Matrix", "1234567890"}, {"ITF NC 2.0", "12345678"}, {"ITF NC 2.2", "12345678"},
    {"ITF NC 3.0", "12345678"}, {"Code 39 SS", "ABC-12"}, {"Code 39 SS NC", "ABC-12"},
    {"ISBN -OCRB", "0306406152"}, {"ISBN-13", "978030640615"}, {"ISBN-13-10", "030640615"},
    {"ISBN -OCRA", "0306406152"}, {"ISSN -OCRB", "0317847"}, {"ISSN -NoText", "031784712"},
    {"ISSN -OCRA", "0317847"}, {"UPC A American", "03600029145"}, {"SICK", "12345"}, {"Laetus", "1234"},
    {"Laetus Standard", "131070"}, {"Code 93 NC", "TEST93"}, {"Code 93", "TEST93"},
    {"M&S BEL", "1234567890123456789"}, {"M&S Shoe", "1234567890"}, {"M&S Shoe O", "1234567890"},
    {"MS 7A", "1234567"}, {"MS 7B", "1234567"}, {"MS 7C", "1234567"}, {"M&S HGBSL", "1234567890123456789"},
    {"Code 11", "123-45"}, {"PLESSEY NC", "12345"}, {"PLESSEY", "12345"}, {"MSI NC", "1234"}, {"MSI", "1234"},
    {"LOGMARS", "LOGMARS-1"}, {"MotherCare 13", "123456789012"}, {"MotherCare", "123456789012"},
    {"Plus Code", "123456789012"}, {"EAN 13 No Arrow", "590123412345"}, {"EAN 8 No Arrows", "9638507"},
    {"Royal Mail", "SN34RD1A"}, {"ZIP 4+", "555551237"}, {"FIM", "C"}, {"M&S T&B", "1234567890"},
    {"M&S T&B O", "1234567890"}, {"MC", "123456789012"}, {"MCare", "123456789012"}, {"Lwood", "123456789012"},
    {"Torvus", "590123412345"}, {"Wickes 8", "9638507"}, {"Code 32", "A12345678"}, {"Next", "M12345"},
    {"PZN7", "PZN-1234562"}, {"PZN8", "PZN-12345678"}, {"CIP7", "1234567"}, {"CIP13", "1234567"},
    {"CIPDatamaxtrix", "(01)09501101530003"}, {"HIBC39", "+A123BJC5D6E71"}, {"Debenhams", "590123412345"},
    {"Belg MSI", "123456"}, {"DutchPharma", "123456789012345"}, {"PortuPharma", "1234567890"},
    {"KIX", "2500GG30250"}, {"Accessorize", "1234567890"}, {"Accessorize12", "1234567890"},
    {"Code 39 Full Ascii", "Quorvel 39!"}, {"Telepen", "Quorvel-42"}, {"ISMN", "979023456789"},
    {"ISSN Text Below Addon", "0317847"}, {"DataMatrix", "Quorvel DM"},
    {"GS1 DataMatrix", "(01)09501101530003(17)260101"}, {"Databar 14", "0950110153000"},
    {"DataBar 14 Truncated", "0950110153000"}, {"DataBar Limited", "0950110153000"},
    {"DataBar Expanded", "(01)09501101530003(3103)000123"}, {"DataBar 14 Stacked", "0950110153000"},
    {"Databar 14 Stacked Omnidirectional", "0950110153000"}, {"QRCode", "Quorvel QR"}, {"Aztec", "Quorvel Aztec"},
    {"Code One", "Code One 42"}, {"GS1 14 As GS1 128", "1234567890123"}, {"SSCC 14", "1234567890123"},
    {"SSCC 18 As GS1 128", "12345678901234567"},
};

// Data that a code type of the catalogue takes, whatever its variant (the
// variants with needs of their own are listed apart).
std::string SampleData(int type, int variant) {
  switch (type) {
    case kCodeEAN13: return variant == kVarEAN13Presscode414 ? "414000000000" : variant == kVarEAN13Presscode419 ? "419000000000" : "590123412345";
    case kCodeISBN: return "0306406152";
    case kCodeISSN: return "0317847";
    case kCodeEAN8: return variant == kVarEAN8WHS6 ? "12345" : "9638507";
    case kCodeITF: return "12345678901234";
    case kCodeCode128:
      if (variant == kVarCode128SICI) return "0095-4403(199502)12:3;1-5";
      return variant == 7 ? "12345678" : "HELLO128";  // JC Penney: digits
    case kCodeCode39:
      if (variant == kVarCode39ACT) return "12345678";
      return variant == kVarCode39Dynix || variant == 12 || variant == 13 ? "1234567890123" : "CODE39";
    case kCodeGS1128: return "(01)09501101530003";
    // Typed Codabar as long as the type's digit count, which the road fills
    // up with leading zeros otherwise.
    case kCodeCodabar: return variant == kVarCodabarFilm ? "A12345678901B" : "1234567890123";
    case kCodeUPCA: return "03600029145";
    case kCodeUPCE: return "01234500006";
    case kCodeMSBel: return "1234567890123456789";
    case kCodeMSShoe: return "1234567890";
    case kCodeMS78: return "1234567";
    case kCodeCode11: return "123-45";
    case kCodePlessey: return "12345";
    case kCode2Of5: return "1234567890";
    case kCodeDUN16: return "123456789012345";
    case kCodeITFHallmark: return "123456";
    case kCodeITFEthelAustin: return "1234567890";
    case kCodeMotherCare: case kCodePlusCode: return "123456789012";
    case kCodeCode93: return "TEST93";
    case kCodeRoyalMail: return "SN34RD1A";
    case kCodePostnet: return "555551237";
    case kCodeFIM: return "C";
    case kCodeMSI: return "123456";
    case kCodeTelepen: return "1234567";
    case kCodeDataBar: return variant >= kVarDataBarExpanded ? "(01)09501101530003(3103)000123" : "0950110153000";
    case kCodeCodablockF: return "CodablockF:AllRowsDrawn(4)";
    case kCodeMicroQRCode: return "12345";
    case kCodeAztec:
      if (variant == kVarAztecGS1) return "(01)09501101530003";
      return variant == kVarAztecRune ? "42" : "Quorvel Aztec";
    case kCodeQRCode: return variant == kVarQRGS1 ? "(01)09501101530003" : "Quorvel QR";
    default: return "1234567";
  }
}

std::string Script(const std::string& type, const std::string& data, const std::string& saved,
                   const std::string& path) {
  std::string s = "{";
  if (!type.empty()) s += "type:\"" + type + "\", ";
  return s + "data:\"" + data + "\", saved:\"" + saved + "\", export:\"" + path + "\"}";
}

// Renders every file at 72 dpi with one Ghostscript run; the pages in order.
std::vector<qvtest::Bitmap> RenderAll(const std::vector<std::string>& files) {
  std::vector<qvtest::GsPage> pages;
  for (const std::string& f : files) pages.push_back({f, {}});
  std::vector<qvtest::Bitmap> bitmaps;
  for (const qvtest::GsRender& r : qvtest::RenderEachWithGhostscript(pages, 72)) {
    EXPECT_TRUE(r.ok) << r.log;
    bitmaps.push_back(r.bitmap);
  }
  return bitmaps;
}

size_t DarkPixels(const qvtest::Bitmap& b) {
  size_t n = 0;
  for (uint8_t v : b.px) n += v < 128;
  return n;
}

}  // namespace

TEST(EveryCodeType, EachScriptNameMakesAFileThatRenders) {
  static_assert(sizeof kScriptNames / sizeof kScriptNames[0] == 120);
  const std::string home = qvtest::ScratchDir("every-name-home");
  const std::string out = qvtest::ScratchDir("every-name");
  std::vector<std::string> args, files;
  for (size_t i = 0; i < std::size(kScriptNames); ++i) {
    const std::string name = "n" + std::to_string(i) + ".eps";
    args.push_back("--script");
    args.push_back(Script(kScriptNames[i].first, kScriptNames[i].second, "eps5", name));
    files.push_back(out + "/" + name);
  }
  args.push_back("--quit");
  const qvtest::AppRun r = qvtest::RunApp(args, home, out);
  EXPECT_EQ(r.status, 0) << r.errors;
  for (size_t i = 0; i < files.size(); ++i)
    ASSERT_TRUE(std::filesystem::exists(files[i])) << kScriptNames[i].first << "\n" << r.errors;
  const std::vector<qvtest::Bitmap> pages = RenderAll(files);
  for (size_t i = 0; i < files.size(); ++i) EXPECT_GT(DarkPixels(pages[i]), 20u) << kScriptNames[i].first;
}

// The code types and variants of the catalogue that no script name gives,
// chosen as the code-type menus choose them, made through the Output step.
TEST(EveryCodeType, EveryOtherCatalogueEntryMakesAFileThatRenders) {
  std::set<std::pair<int, int>> named;
  for (const auto& n : kScriptNames) {
    QvResetSharedRecords();
    parseCodeType(n.first);
    named.insert({code, variation1});
  }
  qvtest::ResetAll();
  const std::string out = qvtest::ScratchDir("every-entry");
  std::vector<std::pair<int, int>> entries;
  for (int c = 0; c <= kCodeMicroQRCode; ++c) {
    // The name a value that is no variant gets (types that name no variants
    // give every value one name).
    code = c;
    variation1 = 99;
    TeF[0] = 0;
    GetCodeActualText();
    const std::string none = TeF;
    for (int v : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 255, 256, 257}) {
      code = c;
      variation1 = v;
      TeF[0] = 0;
      GetCodeActualText();
      const bool dataBarVariant = c == kCodeDataBar && v <= kVarDataBarCoupon;
      if (TeF[0] == 0 || (v != 0 && none == TeF && !dataBarVariant)) continue;
      if (!named.count({c, v})) entries.push_back({c, v});
    }
  }
  ASSERT_FALSE(entries.empty());
  std::vector<std::string> files;
  std::vector<std::string> names;
  for (const auto& [c, v] : entries) {
    qvtest::ResetAll();
    QvResetAppleEvents();
    InstallHandlers();
    qvtest::CaptureMessages();
    code = c;
    variation1 = v;
    GetCodeText();
    GetCodeActualText();
    if (c == kCodeCodabar && v == kVarCodabarFilm) nCheck = 1;  // typed start and stop letters
    const std::string label = std::string(TeF) + " (" + std::to_string(c) + "/" + std::to_string(v) + ")";
    const std::string path = out + "/e" + std::to_string(c) + "_" + std::to_string(v) + ".eps";
    const OSErr err = qvtest::DoScript(Script("", SampleData(c, v), "eps5", path));
    std::string messages = "error " + std::to_string(err) + "\n";
    for (const auto& m : qvtest::Messages()) messages += std::to_string(m.number) + " " + m.text + "\n";
    // MicroPDF417 may not be built yet: then it is refused as such.
    if (c == kCodeMicroPDF417 && !std::filesystem::exists(path)) {
      EXPECT_NE(messages.find("No symbol can be made for this code type yet"), std::string::npos) << messages;
      continue;
    }
    EXPECT_TRUE(std::filesystem::exists(path)) << label << "\n" << messages;
    if (!std::filesystem::exists(path)) continue;
    files.push_back(path);
    names.push_back(label);
  }
  const std::vector<qvtest::Bitmap> pages = RenderAll(files);
  for (size_t i = 0; i < files.size(); ++i) EXPECT_GT(DarkPixels(pages[i]), 20u) << names[i];
}

namespace {

// The made files as pictures, framed by white: Ghostscript renders the EPS,
// PostScript and PDF files in one run, the picture renderer plays the
// picture files.
std::vector<qvtest::Bitmap> FilePictures(const std::string& folder, const std::vector<std::string>& saved) {
  std::vector<qvtest::GsPage> files;
  for (const std::string& kind : saved)
    if (kind != "pictfile") files.push_back({folder + "/f." + kind, {}});
  const std::vector<qvtest::GsRender> pages = qvtest::RenderEachWithGhostscript(files, 400);
  std::vector<qvtest::Bitmap> pictures;
  size_t next = 0;
  for (const std::string& kind : saved) {
    if (kind == "pictfile") {
      pictures.push_back(qvtest::DarkPartFramed(rtest::drawPictFile(folder + "/f." + kind)));
      continue;
    }
    const qvtest::GsRender& g = pages[next++];
    EXPECT_TRUE(g.ok) << kind << ": " << g.log;
    pictures.push_back(qvtest::DarkPartFramed(g.bitmap));
  }
  return pictures;
}

const char* const kOutputs[] = {"eps1.1", "eps", "eps3", "eps5", "ps", "pjl", "pdf", "pictfile"};

struct Readable {
  const char* type;  // script name, or empty: chosen as the menus choose it
  int code;
  int variation;
  const char* data;
  const char* format;
  const char* expected;
};

const Readable kReadable[] = {
    {"QRCode", 0, 0, "Quorvel QR 2026", "QRCode", "Quorvel QR 2026"},
    {"DataMatrix", 0, 0, "Quorvel DM", "DataMatrix", "Quorvel DM"},
    {"GS1 DataMatrix", 0, 0, "(01)09501101530003(17)260101", "DataMatrix", "010950110153000317260101"},
    {"Aztec", 0, 0, "Quorvel Aztec", "Aztec", "Quorvel Aztec"},
    {"Databar 14", 0, 0, "0950110153000", "DataBar", "09501101530003"},
    {"DataBar Expanded", 0, 0, "(01)09501101530003(3103)000123", "DataBarExpanded", "(01)09501101530003(3103)000123"},
    {"", kCodePDF417, kVarPDF417Standard, "Quorvel PDF417 rows", "PDF417", "Quorvel PDF417 rows"},
    {"", kCodePDF417, kVarPDF417Standard, "*1;5\\\\6*ABC", "PDF417", "ABC"},
    // Mac Roman text beyond ASCII: ISO 8859-1, or UTF-8 behind an ECI.
    {"", kCodePDF417, kVarPDF417Standard, "caf\x8E \xB1\xB5", "PDF417", "caf\xC3\xA9 \xC2\xB1\xC2\xB5"},
    {"", kCodePDF417, kVarPDF417Standard, "caf\x8E \xDB \xB7", "PDF417", "caf\xC3\xA9 \xE2\x82\xAC \xE2\x88\x91"},
};

class Readables : public testing::TestWithParam<Readable> {};

}  // namespace

// Each symbol made as every kind of file: script names through the program
// as a user runs it, the others chosen as the menus choose them and made
// through the Output step; every file reads back as the data.
TEST_P(Readables, EveryOutputKindDecodes) {
  const Readable& c = GetParam();
  const std::string name = c.type[0] ? c.type : "code" + std::to_string(c.code) + "-" + std::string(c.data).substr(0, 2);
  std::string folder;
  for (char ch : name) folder += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '-';
  const std::string out = qvtest::ScratchDir("readable-" + folder);
  if (c.type[0]) {
    std::vector<std::string> args;
    for (const char* saved : kOutputs) {
      args.push_back("--script");
      args.push_back(Script(c.type, c.data, saved, std::string("f.") + saved));
    }
    args.push_back("--quit");
    const qvtest::AppRun r = qvtest::RunApp(args, qvtest::ScratchDir("readable-home-" + folder), out);
    ASSERT_EQ(r.status, 0) << r.errors;
  } else {
    for (const char* saved : kOutputs) {
      qvtest::ResetAll();
      QvResetAppleEvents();
      InstallHandlers();
      code = c.code;
      variation1 = c.variation;
      GetCodeText();
      ASSERT_EQ(qvtest::DoScript(Script("", c.data, saved, out + "/f." + saved)), noErr) << saved;
    }
  }
  const std::vector<std::string> kinds(std::begin(kOutputs), std::end(kOutputs));
  const std::vector<qvtest::Bitmap> pictures = FilePictures(out, kinds);
  for (size_t i = 0; i < kinds.size(); ++i) {
    SCOPED_TRACE(kinds[i]);
    const qvtest::Decoded d = qvtest::DecodeBitmap(pictures[i], c.format);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Symbols, Readables, testing::ValuesIn(kReadable),
                         [](const testing::TestParamInfo<Readable>& info) {
                           std::string n = info.param.type[0] ? info.param.type
                                           : info.param.data[0] == '*' ? "MacroPdf417" : "Pdf417";
                           const std::string data = info.param.data;
                           if (std::any_of(data.begin(), data.end(), [](char ch) { return ch & 0x80; }))
                             n += "BeyondAscii" + std::to_string(info.index);
                           std::string id;
                           for (char ch : n)
                             if (std::isalnum(static_cast<unsigned char>(ch))) id += ch;
                           return id;
                         });

// Text beyond ASCII, typed as a user types it, reads back as the text shown
// from every matrix symbol: in ISO 8859-1, the character set a reader takes
// by default, where each character has a code there, and behind an ECI
// where one has none. Read by zxing-cpp's reader program.
TEST(EveryCodeType, MatrixSymbolsReadBackTheTextShown) {
  const std::pair<const char*, const char*> kinds[] = {{"DataMatrix", "DataMatrix"}, {"QRCode", "QRCode"},
                                                       {"Aztec", "Aztec"}};
  const char* const texts[] = {"caf\xC3\xA9", "caf\xC3\xA9 \xE2\x82\xAC", "\xC3\x86r\xC3\xB8 \xC2\xB1\xC2\xB5",
                               "\xE2\x88\x91 \xCE\xA9 fin"};
  const std::string out = qvtest::ScratchDir("matrix-text");
  std::vector<std::string> args;
  std::vector<qvtest::GsPage> files;
  for (const auto& kind : kinds)
    for (size_t t = 0; t < std::size(texts); ++t) {
      const std::string name = std::string(kind.first) + "-" + std::to_string(t) + ".eps";
      args.insert(args.end(), {"--script", Script(kind.first, texts[t], "eps", name)});
      files.push_back({out + "/" + name, {}});
    }
  args.push_back("--quit");
  const qvtest::AppRun r = qvtest::RunApp(args, qvtest::ScratchDir("matrix-text-home"), out);
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::vector<qvtest::GsRender> pages = qvtest::RenderEachWithGhostscript(files, 300);
  size_t page = 0;
  for (const auto& kind : kinds)
    for (const char* text : texts) {
      SCOPED_TRACE(std::string(kind.first) + ": " + text);
      const qvtest::GsRender& g = pages[page++];
      ASSERT_TRUE(g.ok) << g.log;
      const std::string png = out + "/page-" + std::to_string(page) + ".png";
      ASSERT_TRUE(qvtest::WritePng(qvtest::DarkPartFramed(g.bitmap), png));
      const qvtest::Decoded d = qvtest::DecodeImageFile(png, kind.second);
      ASSERT_TRUE(d.ok);
      EXPECT_EQ(d.text, text);
    }
}

namespace {

// The human-readable line of a linear symbol as its element string holds
// it (the text file): what follows the last row.
std::string ShownLine(const std::string& textFile) {
  const std::string elements = qvtest::ElementStringOfTextFile(textFile);
  const size_t cut = elements.find_last_of('\r');
  return MacRomanToUtf8(elements.substr(cut == std::string::npos ? 0 : cut + 1).c_str());
}

}  // namespace

// Linear symbols read back as the line under them shows them: Code 93's
// shift characters, typed with the letter after them, are the one character
// a reader reads from the pair, on the line too. Read by zxing-cpp's reader
// program from the EPS as Ghostscript renders it.
TEST(EveryCodeType, LinearSymbolsReadBackAsTheirLineShows) {
  struct Case {
    const char* type;
    const char* typed;  // UTF-8, as a user types it
    const char* format;
    const char* read;
  };
  const Case cases[] = {
      {"Code 128", "Quorvel-128 ~", "Code128", "Quorvel-128 ~"},
      {"Code 93", "\xE2\x89\xA0Q\xE2\x89\xA0U\xE2\x89\xA0O\xE2\x89\xA0R\xE2\x89\xA0V-93", "Code93", "quorv-93"},
      {"Code 93", "\xC3\xB7" "A\xE2\x88\x9EV\xC3\xB7Z", "Code93", "!@:"},
  };
  const std::string out = qvtest::ScratchDir("linear-text");
  std::vector<std::string> args;
  std::vector<qvtest::GsPage> files;
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = "c" + std::to_string(i);
    args.insert(args.end(), {"--script", Script(cases[i].type, cases[i].typed, "eps", name + ".eps"), "--script",
                             Script(cases[i].type, cases[i].typed, "textfile", name + ".txt")});
    files.push_back({out + "/" + name + ".eps", {}});
  }
  args.push_back("--quit");
  const qvtest::AppRun r = qvtest::RunApp(args, qvtest::ScratchDir("linear-text-home"), out);
  ASSERT_EQ(r.status, 0) << r.errors;
  const std::vector<qvtest::GsRender> pages = qvtest::RenderEachWithGhostscript(files, 300);
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(std::string(cases[i].type) + ": " + cases[i].typed);
    ASSERT_TRUE(pages[i].ok) << pages[i].log;
    const std::string png = out + "/c" + std::to_string(i) + ".png";
    ASSERT_TRUE(qvtest::WritePng(qvtest::DarkPartFramed(pages[i].bitmap), png));
    const qvtest::Decoded d = qvtest::DecodeImageFile(png, cases[i].format);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.text, cases[i].read);
    EXPECT_EQ(ShownLine(out + "/c" + std::to_string(i) + ".txt"), cases[i].read);
  }
}

// Typed characters a symbol would carry as other ones (a function character,
// DEL, a pair that stands for nothing) are refused with message 102 naming
// the character, and no file is begun: through the program for the script
// names, as the menus choose it for Codablock F.
TEST(EveryCodeType, CharactersASymbolWouldReadAsOthersAreRefusedByName) {
  struct Case {
    const char* type;
    const char* typed;    // UTF-8
    const char* refused;  // the character the message names, UTF-8
  };
  const Case cases[] = {
      {"Code 128", "\xE2\x82\xAC 5", "\xE2\x82\xAC"},       // the euro sign's byte is FNC2's alternative
      {"Code 128", "\xC3\x8E", "\xC3\x8E"},                     // value 95: DEL in code set B
      {"Code 128", "\xE2\x80\xB9x\xE2\x80\xBA", "\xE2\x80\xB9"},  // FNC3 and Code A
      {"Code 128", "caf\xC3\xA9", "\xC3\xA9"},
      {"Code 93", "\xE2\x89\xA0" "1", "\xE2\x89\xA0"},        // (+) before a digit
      {"Code 93", "AB\xE2\x89\xA0", "\xE2\x89\xA0"},          // (+) at the end
      {"Code 93 NC", "\xC3\xB7P", "\xC3\xB7"},                  // (/) P stands for nothing
      {"Code 39 Full Ascii", "caf\xC3\xA9", "\xC3\xA9"},
  };
  const std::string out = qvtest::ScratchDir("linear-refused");
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(std::string(cases[i].type) + ": " + cases[i].typed);
    const std::string name = "r" + std::to_string(i) + ".eps";
    const qvtest::AppRun r = qvtest::RunApp({"--script", Script(cases[i].type, cases[i].typed, "eps", name), "--quit"},
                                            qvtest::ScratchDir("linear-refused-home"), out);
    EXPECT_EQ(r.status, 1);
    const size_t message = r.errors.find("Quorvel message 102: ");
    ASSERT_NE(message, std::string::npos) << r.errors;
    const std::string line = r.errors.substr(message, r.errors.find('\n', message) - message);
    EXPECT_NE(line.find(cases[i].refused), std::string::npos) << line;
    EXPECT_FALSE(std::filesystem::exists(out + "/" + name));
  }

  qvtest::ResetForScripts();
  code = kCodeCodablockF;
  variation1 = 0;
  const std::string path = out + "/codablock.eps";
  EXPECT_NE(qvtest::DoScript(Script("", "caf\x8E", "eps", path)), noErr);
  ASSERT_EQ(qvtest::Messages().size(), 1u);
  EXPECT_EQ(qvtest::Messages()[0].number, kMsgDataRefused);
  EXPECT_NE(qvtest::Messages()[0].text.find("'\x8E'"), std::string::npos) << qvtest::Messages()[0].text;
  EXPECT_FALSE(std::filesystem::exists(path));
}
