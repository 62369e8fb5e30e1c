// Font family records ('FOND') read from the file fontconfig gives for a
// family, and the printer font names of its styles taken from them.
#include <sys/xattr.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/Decode.h"
#include "common/Pascal.h"
#include "common/ResourceFile.h"
#include "common/TestKit.h"
#include "eps/FontNames.h"
#include "toolbox/Fonts.h"
#include "toolbox/Handles.h"

namespace {

// The fonts the Debian packages install have no family records: no name,
// the error met, and no record handed out.
TEST(FontFamilyRecords, InstalledFontsHaveNone) {
  for (const char* name : {"Helvetica", "Geneva", "OCR-B"}) {
    Str255 family, result;
    qvtest::SetPascal(family, name);
    result[0] = 9;
    EXPECT_EQ(GetPrinterFontName(family, result, bold), mapReadErr) << name;
    EXPECT_EQ(result[0], 0) << name;
    Handle record = NewHandle(4);
    Handle kept = record;
    EXPECT_EQ(GetFontFamilyResource(QvFontNumber(name), &record), mapReadErr) << name;
    EXPECT_EQ(record, nullptr) << name;
    DisposeHandle(kept);
  }
}

// OCR-A with its names changed to family (PostScript name: without blanks),
// as the bytes of a TrueType file.
std::vector<unsigned char> RenamedFont(const std::string& folder, const std::string& family) {
  const std::string out = folder + "/" + family + ".ttf";
  std::string stdOut, stdErr;
  const int status = qvtest::RunCapture(
      {qvtest::kPython, "-c",
       "import sys\n"
       "from fontTools.ttLib import TTFont\n"
       "f = TTFont('/usr/share/fonts/truetype/ocr-a/OCRA.ttf')\n"
       "for r in f['name'].names:\n"
       "    if r.nameID in (1, 4, 16): r.string = sys.argv[2]\n"
       "    elif r.nameID == 6: r.string = sys.argv[2].replace(' ', '')\n"
       "f.save(sys.argv[1])\n",
       out, family},
      &stdOut, &stdErr);
  EXPECT_EQ(status, 0) << stdErr;
  const std::string bytes = qvtest::ReadFile(out);
  std::filesystem::remove(out);
  return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
  ASSERT_TRUE(qvtest::WriteFile(path, std::string(bytes.begin(), bytes.end()))) << path;
}

// What fontconfig reads as the family of a font file.
std::string FontconfigFamily(const std::string& path) {
  std::string out, err;
  if (qvtest::RunCapture({"fc-query", "--format", "%{family}", path}, &out, &err) != 0) return "fc-query: " + err;
  return out;
}

// Where the process of its own writes the faults it found, one a line.
std::string FaultsFile() { return qvtest::OutDir() + "/font-family-record-faults.txt"; }

// With the fontconfig configuration given, the faults of the records of
// the three families, written into FaultsFile; 1 when there are any.
int RecordFaultsWith(const std::string& config, const std::vector<unsigned char>& dfontRecord) {
  setenv("FONTCONFIG_FILE", config.c_str(), 1);
  std::string faults;
  const auto check = [&faults](bool ok, const std::string& what) {
    if (!ok) faults += what + "\n";
  };
  const struct {
    const char* family;
    Style style;
    OSErr err;
    const char* name;
  } kCases[] = {
      {"Qvfond Sample", normal, noErr, "QvfondSample"},
      {"Qvfond Sample", bold, noErr, "QvfondSample-Bold"},
      {"Qvfond Sample", italic, noErr, "QvfondSampleItalic"},
      {"Qvfond Sample", Style(bold | italic | underline), noErr, "QvfondSample-BoldItalic"},
      {"Qvfork Sample", bold, noErr, "QvforkSansBd"},
      {"Qvfork Sample", Style(bold | italic), noErr, "QvforkSansBdIt"},
      {"Qvfond Other", bold, resNotFound, ""},
  };
  for (const auto& c : kCases) {
    Str255 family, result;
    qvtest::SetPascal(family, c.family);
    const OSErr err = GetPrinterFontName(family, result, c.style);
    const std::string name = qvtest::Pascal(result);
    check(err == c.err && name == c.name, std::string(c.family) + " style " + std::to_string(c.style) + ": error " +
                                              std::to_string(err) + ", \"" + name + "\"");
  }
  Handle record = nullptr;
  const OSErr err = GetFontFamilyResource(QvFontNumber("Qvfond Sample"), &record);
  check(err == noErr && record && size_t(GetHandleSize(record)) == dfontRecord.size() &&
            std::memcmp(*record, dfontRecord.data(), dfontRecord.size()) == 0,
        "the record of Qvfond Sample: error " + std::to_string(err));
  if (record) DisposeHandle(record);
  check(GetFontFamilyResource(QvFontNumber("Qvfork Sample"), nullptr) == noErr, "no record asked for");
  qvtest::WriteFile(FaultsFile(), faults);
  return faults.empty() ? 0 : 1;
}

// Three families in a folder of fonts that fontconfig reads: one in a
// .dfont (the font as its 'sfnt' resource, its record beside it), one in a
// TrueType file whose resource fork holds the record, and one in a .dfont
// whose record is named after another family. The program, with that
// folder among its fonts, reads the records: the printer font names of
// the styles from their style-mapping tables; the third has none.
TEST(FontFamilyRecords, PrinterFontNamesFromTheRecordsInFontFiles) {
  const std::string dir = qvtest::ScratchDir("font-family-records");
  const std::string fonts = dir + "/fonts";
  std::filesystem::create_directories(fonts);
  const std::vector<unsigned char> dfontRecord = qvtest::FamilyRecord("QvfondSample", "-Bold", "Italic");
  WriteBytes(fonts + "/QvfondSample.dfont",
             qvtest::ResourceFile({{"sfnt", 128, "", RenamedFont(dir, "Qvfond Sample")},
                                   {"FOND", 128, "Qvfond Sample", dfontRecord}}));
  const std::string forked = fonts + "/QvforkSample.ttf";
  WriteBytes(forked, RenamedFont(dir, "Qvfork Sample"));
  const std::vector<unsigned char> fork =
      qvtest::ResourceFile({{"FOND", 300, "Qvfork Sample", qvtest::FamilyRecord("QvforkSans", "Bd", "It")}});
  ASSERT_EQ(setxattr(forked.c_str(), "user.com.apple.ResourceFork", fork.data(), fork.size(), 0), 0);
  WriteBytes(fonts + "/QvfondOther.dfont",
             qvtest::ResourceFile({{"sfnt", 128, "", RenamedFont(dir, "Qvfond Other")},
                                   {"FOND", 128, "Qvfond Sample", dfontRecord}}));
  // FreeType, through fontconfig, takes the .dfont files as the fonts they hold.
  EXPECT_EQ(FontconfigFamily(fonts + "/QvfondSample.dfont"), "Qvfond Sample");
  EXPECT_EQ(FontconfigFamily(forked), "Qvfork Sample");
  const std::string config = dir + "/fonts.conf";
  ASSERT_TRUE(qvtest::WriteFile(config, "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                                        "<fontconfig><include ignore_missing=\"yes\">/etc/fonts/fonts.conf</include>"
                                        "<dir>" + fonts + "</dir><cachedir>" + dir + "/cache</cachedir></fontconfig>\n"));

  // The program's fontconfig starts once per process: a process of its own
  // reads this configuration.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::filesystem::remove(FaultsFile());
  EXPECT_EXIT(std::exit(RecordFaultsWith(config, dfontRecord)), testing::ExitedWithCode(0), "");
  EXPECT_EQ(qvtest::ReadFile(FaultsFile()), "");
}

}  // namespace
