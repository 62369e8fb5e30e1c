// Escapes of item texts with a fixed clock, item links, merge fields of
// import records and the personal-data file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "common/Pascal.h"
#include "common/TestKit.h"
#include "label/ImportData.h"
#include "label/LabelItems.h"
#include "toolbox/Handles.h"

using namespace qvtest;

namespace {

// 3 February 2024, 14:05:09 local time.
long fixedClock() {
  std::tm t{};
  t.tm_year = 124;
  t.tm_mon = 1;
  t.tm_mday = 3;
  t.tm_hour = 14;
  t.tm_min = 5;
  t.tm_sec = 9;
  t.tm_isdst = -1;
  return long(std::mktime(&t));
}

std::string expand(const std::string& s, size_t extra = 1024) {
  std::vector<char> in(s.begin(), s.end());
  in.push_back(0);
  std::vector<char> out(s.size() + extra);
  SearchReplace(in.data(), int(s.size()), out.data(), out.size());
  return out.data();
}

}  // namespace

TEST(TextServices, Escapes) {
  QvSetClock(fixedClock);
  struct Case {
    const char* in;
    std::string out;
  } cases[] = {
      {"Box\\d065\\1", std::string("BoxA") + char(134)},
      {"a\\rb\\nc\\td", "a\rb\nc\td"},
      {"\\2\\3\\4", std::string() + char(129) + char(128) + char(133)},
      {"\\<Time>", "14:05:09"},
      {"\\<Date-DD/MM/YY>", "03/02/24"},
      {"\\<Date-MM/DD/YY>", "02/03/24"},
      {"\\\\%Y-%m\\", "2024-02"},
      {"\\\\%d.%m.%Y %H:%M\\!", "03.02.2024 14:05!"},
      {"\\<LongDate>", "<LongDate>"},
      {"\\x", "x"},
      {"end\\", "end"},
      {"\\\\no closing", "no closing"},  // no closing backslash: the pair is dropped
      // Label text never becomes a format: unknown and dangerous
      // conversions stay as they are.
      {"\\\\%n%s%x%Q\\", "%n%s%x%Q"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(expand(c.in), c.out);
  }
  QvSetClock(nullptr);
}

TEST(TextServices, EscapesStayInTheirBuffer) {
  QvSetClock(fixedClock);
  // Many date fields in a short text: each adds more than it takes.
  std::string many;
  for (int i = 0; i < 200; ++i) many += "\\\\%A %B %d %Y %H:%M:%S\\";
  std::vector<char> in(many.begin(), many.end());
  in.push_back(0);
  std::vector<char> out(64, 'Z');
  SearchReplace(in.data(), int(many.size()), out.data(), out.size());
  EXPECT_EQ(std::strlen(out.data()), 63u);
  QvSetClock(nullptr);
}

TEST(TextServices, ItemLinks) {
  initLabelItems();
  labelBack.labelWidth = 3000;
  for (int i = 0; i < 3; ++i) ASSERT_EQ(addLabelItem(), 0);
  std::snprintf(QvLabelItem(labelParts[2])->chMainCode, kItemTextSize, "(01)09501101530003(17)251231%cP%cS", 11, 11);
  std::snprintf(QvLabelItem(labelParts[1])->chMainCode, kItemTextSize, "plain");
  struct Case {
    const char* text;
    const char* out;
  } cases[] = {
      {"Word <<link,item=2,mode=GS1>>", "(01)09501101530003\r(17)251231\r"},
      {"Word <<link,item=2,mode=none>>", "(01)09501101530003(17)251231"},
      {"<<link,item=1,mode=GS1>>", "plain"},
      {"<<link,item=7,mode=GS1>>", "<<link,item=7,mode=GS1>>"},  // no such item
      {"no link", "no link"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    char buf[300];
    std::snprintf(buf, sizeof buf, "%s", c.text);
    EXPECT_STREQ(LinkIteText(buf, sizeof buf), c.out);
  }
  // A small buffer gets as much as it holds.
  char small[8] = "<<a,b=1";
  std::snprintf(small, sizeof small, "<<,=1>>");
  LinkIteText(small, sizeof small);
  EXPECT_STREQ(small, "plain");
}

TEST(TextServices, MergeFields) {
  std::snprintf(importItems[0], 256, "B");
  std::snprintf(importItems[1], 256, "A");
  std::snprintf(importItems[7], 256, "eight");
  std::snprintf(importItems[2], 256, "  \t");
  struct Case {
    const char* templ;
    const char* out;
  } cases[] = {
      {"xBox <<2>>, <<1>>", "Box A, B"},
      {"xEnd <<3", "End "},       // all white space: nothing
      {"xEnd <<2", "End A"},      // no closing: the field, then the end
      {"x<<0>><<>>", "BB"},       // 0 and nothing: field 1
      {"x<<010>>", "eight"},      // octal
      {"x<<0x8>>", "eight"},      // hexadecimal
      {"x<<21>>|<<-1>>", "|"},    // outside 1..20: nothing
      {"xplain", "plain"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.templ);
    char out[256];
    GetImportBuilt(out, sizeof out, c.templ);
    EXPECT_STREQ(out, c.out);
  }
}

TEST(TextServices, PersonalDataFile) {
  const std::string dir = ScratchDir("personal");
  QvSetPersonalDataFolder(dir.c_str());
  Str255 name, text;
  unsigned char out[300];
  qvtest::SetPascal(name, "Name");
  qvtest::SetPascal(text, "Ada Lovelace");
  SaveFieldData(name, text, nullptr);
  qvtest::SetPascal(name, "Logo");
  qvtest::SetPascal(text, "");
  Handle pic = NewHandle(1000);
  for (int i = 0; i < 1000; ++i) (*pic)[i] = char(i);
  SaveFieldData(name, text, pic);
  DisposeHandle(pic);

  qvtest::SetPascal(name, "N");
  GetFieldData(name, out, nullptr);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), out[0]), "Ada Lovelace");
  std::ifstream raw(dir + "/ata.dfb", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 1798u + 1000u);
  EXPECT_EQ(bytes.substr(1794, 4), "1000");
  EXPECT_EQ(bytes[1798], char(0));
  EXPECT_EQ(bytes[1798 + 999], char(999 % 256));

  Handle got = NewHandle(0);
  qvtest::SetPascal(name, "Logo");
  GetFieldData(name, out, got);
  EXPECT_EQ(GetHandleSize(got), 1000);
  EXPECT_EQ((*got)[5], char(5));

  // A picture count larger than the file: nothing is allocated or read.
  {
    std::fstream f(dir + "/ata.dfb", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(1794);
    f << "9999999999";
  }
  SetHandleSize(got, 0);
  GetFieldData(name, out, got);
  EXPECT_EQ(GetHandleSize(got), 0);
  DisposeHandle(got);

  // A field beyond a short file: length 0, the name left after it.
  {
    std::ofstream f(dir + "/ata.dfb", std::ios::binary | std::ios::trunc);
    f << std::string(300, 'a');
  }
  qvtest::SetPascal(name, "Address");
  GetFieldData(name, out, nullptr);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out + 1), 7), "Address");
  qvtest::SetPascal(name, "Company");
  GetFieldData(name, out, nullptr);
  EXPECT_EQ(out[0], 43);  // from 257 to the end of the 300 bytes
  QvSetPersonalDataFolder(nullptr);
}

// The sample entries, written into a folder of the test's own: each field
// reads back as a line of its own, and the logo has no picture (the count 0
// and one zero byte at 1794).
TEST(TextServices, SamplePersonalData) {
  const std::string dir = ScratchDir("personal-samples");
  QvSetPersonalDataFolder(dir.c_str());
  SavePersonalData();
  std::vector<std::string> seen;
  for (const char* field : {"Name", "Company Name", "Address", "Phone", "Web", "Logo"}) {
    SCOPED_TRACE(field);
    Str255 name;
    unsigned char out[300];
    qvtest::SetPascal(name, field);
    GetFieldData(name, out, nullptr);
    const std::string text(reinterpret_cast<char*>(out + 1), out[0]);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(std::find(seen.begin(), seen.end(), text), seen.end());
    seen.push_back(text);
  }
  const std::string bytes = ReadFile(dir + "/ata.dfb");
  ASSERT_EQ(bytes.size(), 1796u);
  EXPECT_EQ(bytes.substr(1794), std::string("0\0", 2));
  QvSetPersonalDataFolder(nullptr);
}

// The block reader and writer of the personal-data file: never more than
// the block holds, and a zero byte for no block or no length.
TEST(TextServices, BlocksReadAndWrittenWithinTheirSize) {
  Handle abc = NewHandle(3);
  std::memcpy(*abc, "abc", 3);
  struct Write {
    Handle h;
    long length;
    std::string written;
  };
  for (const Write& w : {Write{abc, 3, "abc"}, Write{abc, 10, "abc"}, Write{abc, 0, std::string(1, '\0')},
                         Write{nullptr, 5, std::string(1, '\0')}}) {
    SCOPED_TRACE(w.length);
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    fprinth(f, w.h, w.length);
    EXPECT_EQ(flen(f), long(w.written.size()));
    std::rewind(f);
    std::string got(w.written.size(), 'x');
    EXPECT_EQ(std::fread(got.data(), 1, got.size(), f), got.size());
    EXPECT_EQ(got, w.written);
    std::fclose(f);
  }
  struct Read {
    long ask;
    long got;
  };
  for (const Read& r : {Read{2, 2}, Read{5, 3}, Read{0, 0}}) {
    SCOPED_TRACE(r.ask);
    FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs("hello", f);
    std::rewind(f);
    std::memcpy(*abc, "abc", 3);
    long length = r.ask;
    freadh(f, abc, &length);
    EXPECT_EQ(length, r.got);
    EXPECT_EQ(std::string(*abc, 3), std::string("hello", size_t(r.got)) + std::string("abc").substr(size_t(r.got)));
    std::fclose(f);
  }
  DisposeHandle(abc);
}
