// The settings comment of EPS headers: its exact form, and that reading it
// back as a script string restores what it records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/ScriptStrings.h"
#include "state/Shared.h"
#include "common/Pascal.h"
#include "common/Messages.h"

namespace {

void setCode(const char* text, const char* addOn) {
  std::strcpy(chMainCode2, text);
  len1 = len11 = static_cast<int>(std::strlen(text));
  std::strcpy(chAddCode, addOn);
  len2 = static_cast<int>(std::strlen(addOn));
}

// The script string of a comment line, as opening the EPS hands it over.
std::string scriptOf(const std::string& line) {
  EXPECT_EQ(line.compare(0, 11, "%%Options: "), 0);
  return line.substr(11);
}

struct Recorded {
  int code, variation1;
  std::string type;
  double size, height;
  int bwr;
  std::string data, addOn;
  int cyan, magenta, yellow, black;
  int spot;
  std::string spotName;
  bool operator==(const Recorded&) const = default;
};

Recorded recorded() {
  return {code, variation1, TeF, Siz, Hei, BWidthRed, chMainCode2, chAddCode,
          cyan2, magenta2, yellow2, black2, customColour, qvtest::Pascal(customCol)};
}

void PrintTo(const Recorded& r, std::ostream* os) {
  *os << r.code << "/" << r.variation1 << " [" << r.type << "] " << r.size << " " << r.height << " " << r.bwr << " ["
      << r.data << "|" << r.addOn << "] " << r.cyan << " " << r.magenta << " " << r.yellow << " " << r.black << " "
      << r.spot << " [" << r.spotName << "]";
}

TEST(SettingsComment, ExactLine) {
  parseCodeType("EAN 13");
  Siz = 100;
  Hei = 26.26;
  BWidthRed = 0;
  black2 = 100;
  setCode("012345678901", "");
  EXPECT_EQ(QvSettingsComment(),
            "%%Options: {type:\"EAN 13\",size:\"100.000000\",height:\"26.260000\",bwr:\"0\","
            "data:\"012345678901\",colour:\"0 0 0 100\",spotname:\"\"}\r");
}

// Write, start over, read back: the same code type, size, height, bar width
// reduction, data, add-on and colours, quotes and all.
TEST(SettingsComment, ReadsBackTheSameSettings) {
  struct Settings {
    const char* type;
    double size, height;
    int bwr;
    const char* data;
    const char* addOn;
    int c, m, y, k;
    const char* spot;
  } cases[] = {
      {"EAN 13", 100, 26.26, 0, "012345678901", "12", 0, 0, 0, 100, ""},
      {"Code 128", 87.5, 12.34, 15, "He said \"hi\", it's {x} \\1 a|b", "", 10, 20, 30, 40, "PANTONE \"Red\" 'X'}"},
      {"DataMatrix", 250, 0.5, -7, "", "12X26", 100, 0, 0, 0, "Spot\\"},
      {"GS1 128", 33.333333, 199, 3, "'", "\"", 1, 2, 3, 4, "x"},
      {"Databar 14 Stacked Omnidirectional", 10, 1, 0, "0101234567890", "", 0, 0, 0, 0, ""},
  };
  for (const Settings& s : cases) {
    SCOPED_TRACE(s.data);
    QvResetSharedRecords();
    qvtest::CaptureMessages();
    parseCodeType(s.type);
    Siz = s.size;
    Hei = s.height;
    BWidthRed = s.bwr;
    setCode(s.data, s.addOn);
    cyan2 = s.c;
    magenta2 = s.m;
    yellow2 = s.y;
    black2 = s.k;
    qvtest::SetPascal(customCol, s.spot);
    customColour = s.spot[0] ? 1 : 0;
    const std::string line = QvSettingsComment();
    const Recorded written = recorded();
    EXPECT_EQ(line.find('\n'), std::string::npos);
    EXPECT_EQ(line.find('\r'), line.size() - 1);

    QvResetSharedRecords();
    ConvertString(scriptOf(line).c_str(), 1);
    EXPECT_EQ(recorded(), written) << line;
    EXPECT_TRUE(qvtest::Messages().empty());
    DisposeHandle(externalH);
  }
}

TEST(SettingsComment, CleansTheCodeTextAsTheTitleDoes) {
  setCode("12\t34", "");
  const std::string line = QvSettingsComment();
  EXPECT_NE(line.find("data:\"12-34\""), std::string::npos);
  EXPECT_STREQ(chMainCode2, "12-34");

  // The code text is cut at len1, the length of the encoded text.
  setCode("123456", "");
  len1 = 4;
  EXPECT_NE(QvSettingsComment().find("data:\"1234\""), std::string::npos);
}

// A display name that no script name matches leaves the code type as it was.
TEST(SettingsComment, DisplayNamesOutsideTheNameTable) {
  parseCodeType("PZN7");
  const std::string line = QvSettingsComment();
  QvResetSharedRecords();
  code = kCodeEAN8;
  ConvertString(scriptOf(line).c_str(), 1);
  EXPECT_EQ(code, kCodeEAN8);
}

}  // namespace
