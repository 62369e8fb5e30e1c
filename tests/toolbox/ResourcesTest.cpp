// Resource loader: string lists, menus, texts and picture files from the
// resource files, and the texts the application ships.
#include <cairo.h>
#include <sys/xattr.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <string>

#include "common/ResourceFile.h"
#include "common/TestKit.h"
#include "toolbox/Resources.h"

namespace fs = std::filesystem;

namespace {

// Writes the files into a fresh folder under the test output folder, one per
// test so that tests can run in parallel.
std::string WriteFolder(const std::string& name, const std::map<std::string, std::string>& files) {
  // The running test's own name is part of the path, so two tests that both write a folder "good"
  // don't meet. Within one test, the same name gives the same folder again.
  const fs::path dir =
      fs::path(qvtest::OutDir()) / "resources" / testing::UnitTest::GetInstance()->current_test_info()->name() / name;
  // Clears what an earlier run or an earlier call left there.
  // TheIndexHoldsWhileItsFilesAreUnchanged needs this: it rewrites its folder for each change, and
  // a leftover c.qvr or index would spoil the next one.
  fs::remove_all(dir);
  for (const auto& [file, content] : files) {
    // A key may hold a subfolder, such as pictures/dot.png. Folders are made only here, so with no
    // files the returned path names a folder that does not exist.
    fs::create_directories((dir / file).parent_path());
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before a loader opens it. Binary mode keeps the line ends just as the test wrote them.
    std::ofstream(dir / file, std::ios::binary) << content;
  }
  return dir.string();
}

bool HasProblem(const std::string& needle) {
  for (const std::string& p : QvResourceProblems())
    if (p.find(needle) != std::string::npos) return true;
  return false;
}

// Every test leaves the application's own resources loaded.
class ResourceFiles : public testing::Test {
 protected:
  // The loaded resources are shared by the whole process. TearDown also runs after a failed ASSERT
  // has ended a test early, so a test's folder does not stay loaded for the next one.
  void TearDown() override { QvLoadResourcesFrom(QvResourcesDir()); }
};

// The doubled backslashes reach the file as single ones, so the loader sees escapes such as \x20
// and \t, while \xC3\xA9 is already two UTF-8 bytes in the file. Entry 3 is left out on purpose,
// and entries 6 and 8 try plain blanks and a second colon. The results are in StringListEntries,
// Menus and TextResourcesKeepTheirBytes.
const char* const kGoodQvr =
    "# a comment\n"
    "STR# 500 Test list\n"
    "  1: First\n"
    "  2: Caf\xC3\xA9 \xE2\x84\xA2\n"  // UTF-8 in the file
    "  4: after a gap\n"
    "  5: \\x20kept blanks\\x20\n"
    "  6:   two more blanks   \n"
    "  7: tab\\there\\r\\n\\\\\\xA5\n"
    "  8: Ratio 2:1\r\n"  // a CR LF line end
    "\n"
    "STR# 501 Empty list\n"
    "\n"
    "MENU 600: Options \xC3\xA9\n"
    "  item key=N: New\n"
    "  item disabled: Greyed\n"
    "  item checked submenu=601: More\n"
    "  item: -\n"
    "  item key=\\x2F disabled: Slash / and colon : in the text\n"
    "TEXT 700: prolog.ps\n"
    "TEXT 701 asis: mixed.txt\n"
    "TEXT 702 cr: long.ps\n"
    "PICT 800: pictures/dot.png\n";

// Makes both the file and the expected text, which differ only in the line end. A line is 26 bytes
// plus the digits of i, so 4000 lines come to 104000 + 14890 = 118890 bytes, above the 100000 the
// text test asks for. The two blanks before the line end show that trailing blanks of a text
// survive.
std::string LongText(const char* lineEnd) {
  std::string s;
  for (int i = 0; i < 4000; ++i) s += "/x" + std::to_string(i) + " { 1 2 add } bind def  " + lineEnd;
  return s;
}

// A folder that loads without a problem, shared by several tests. The picture is drawn here, so
// the test needs no binary file beside it.
std::string GoodFolder() {
  std::string png;
  {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 2, 2);
    // The callback is a plain C function pointer and can capture nothing, so the string travels as
    // the closure argument.
    cairo_surface_write_to_png_stream(
        s,
        [](void* closure, const unsigned char* data, unsigned int length) {
          // Appends, because cairo may hand over the PNG in several pieces.
          static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
          return CAIRO_STATUS_SUCCESS;
        },
        &png);
    cairo_surface_destroy(s);
  }
  // b.qvr starts its lists at entries 20 and 36, leaving the earlier ones as gaps. prolog.ps mixes
  // LF, CR LF and a lone CR, and mixed.txt ends without a line end. The .txt file that looks like
  // a string list must stay unread, which the case for list 1 checks.
  return WriteFolder("good", {
                                 {"a.qvr", kGoodQvr},
                                 {"b.qvr",
                                  "STR# 139 Titles\n20: Another title\n21: Next\n"
                                  "STR# 138\n36: Another label\n"},
                                 {"prolog.ps", "%!PS-Adobe-3.0\n/bd{bind def}bind def  \r\n\r\t(caf\xC3\xA9 \xE2\x84\xA2) show\n"},
                                 {"mixed.txt", "a\r\nb\rc\nno end"},
                                 {"long.ps", LongText("\n")},
                                 {"pictures/dot.png", png},
                                 {"not-a-resource.txt", "STR# 1\n1: never read\n"},
                             });
}

TEST_F(ResourceFiles, StringListEntries) {
  ASSERT_TRUE(QvLoadResourcesFrom(GoodFolder()));
  EXPECT_TRUE(QvResourceProblems().empty());
  // Texts are compared as Mac Roman bytes: the file's C3 A9 becomes 8E and E2 84 A2 becomes AA,
  // while the escape \xA5 gives that byte directly. In entry 6 one blank after the colon is
  // dropped, the two others stay and the plain trailing ones go; entry 5 keeps its outer blanks
  // because they are written as \x20.
  struct Case {
    short list, index;
    const char* text;
  } cases[] = {
      {500, 1, "First"},
      {500, 2, "Caf\x8E \xAA"},  // Mac Roman bytes
      {500, 3, ""},              // skipped over
      {500, 4, "after a gap"},
      {500, 5, " kept blanks "},
      {500, 6, "  two more blanks"},
      {500, 7, "tab\there\r\n\\\xA5"},
      {500, 8, "Ratio 2:1"},
      {500, 0, ""},    // entries are 1-based
      {500, 9, ""},    // past the end
      {500, -1, ""},
      {501, 1, ""},    // empty list
      {9999, 1, ""},   // no such list
      {1, 1, ""},      // only *.qvr files are read
      {139, 21, "Next"},
  };
  // Each case is asked for twice, as a C string and as a Pascal string, and both calls must agree
  // on missing entries too.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "list " << c.list << " entry " << c.index);
    EXPECT_EQ(QvGetIndCString(c.list, c.index), c.text);
    Str255 p;
    // With this fill, a call that writes nothing leaves a length byte of 0xEE, which reads as 238
    // characters and fails the cases that expect an empty text.
    std::memset(p, 0xEE, sizeof p);
    GetIndString(p, c.list, c.index);
    // A Pascal string has its length in byte 0 and its characters from byte 1.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p + 1), p[0]), c.text);
  }
  // The count is the highest entry, not the number of entries written: seven are in the file, and
  // the gap at 3 counts as an empty one, which makes 8.
  EXPECT_EQ(QvCountIndStrings(500), 8);
  EXPECT_EQ(QvCountIndStrings(501), 0);
  EXPECT_EQ(QvCountIndStrings(9999), 0);
  GetIndString(nullptr, 500, 1);  // no crash
}

TEST_F(ResourceFiles, StringResourceGetStringFixedEntriesAndBound) {
  // 255 characters is the most a Pascal string's length byte can tell.
  const std::string entry255(255, 'w');
  // Entries 20 of list 139 and 36 of list 138 get other texts here, so the checks below show that
  // the fixed texts win over a file.
  QvLoadResourcesFrom(WriteFolder("bound", {{"s.qvr", "STR# 139\n1: OK\n20: Not the title\n"
                                                      "STR# 138\n36: Not this either\n"
                                                      "STR# 300\n1: " + entry255 + "\n"}}));
  // 255 characters and the closing NUL fill bytes 0 to 255; byte 256 is a guard.
  char buffer[257];
  // Refills the buffer before each call, so an empty result means that a NUL was really written at
  // the start and is not left from the call before. The function must also return the buffer it
  // was given.
  auto get = [&](short list, short entry) {
    std::memset(buffer, 'G', sizeof buffer);
    EXPECT_EQ(StringResourceGetString(buffer, list, entry), buffer);
    EXPECT_EQ(buffer[256], 'G') << "wrote past 256 bytes";
    return std::string(buffer);
  };
  EXPECT_EQ(get(139, 20), "Quorvel x11");
  EXPECT_EQ(get(138, 36), "Extra Blocks");
  EXPECT_EQ(get(139, 1), "OK");
  EXPECT_EQ(get(139, 2), "");
  EXPECT_EQ(get(138, 35), "");
  // The longest entry arrives whole: its NUL lands in byte 255 and the guard in byte 256 stays.
  EXPECT_EQ(get(300, 1), entry255);
  EXPECT_EQ(get(4242, 1), "");
  EXPECT_EQ(StringResourceGetString(nullptr, 139, 1), nullptr);

  // The fixed entries hold even when there are no resources at all.
  QvLoadResourcesFrom(WriteFolder("none", {}));
  EXPECT_EQ(get(139, 20), "Quorvel x11");
  EXPECT_EQ(get(138, 36), "Extra Blocks");
  EXPECT_EQ(get(139, 1), "");
}

TEST_F(ResourceFiles, TextResourcesKeepTheirBytes) {
  ASSERT_TRUE(QvLoadResourcesFrom(GoodFolder()));
  const std::string* prolog = QvGetTextResource(700);
  ASSERT_NE(prolog, nullptr);
  // CR LF, a lone LF and a lone CR each become one CR, so "\r\n\r" in the file gives two. The
  // UTF-8 letters become Mac Roman bytes, and the blanks before the line end stay.
  EXPECT_EQ(*prolog, "%!PS-Adobe-3.0\r/bd{bind def}bind def  \r\r\t(caf\x8E \xAA) show\r");
  const std::string* mixed = QvGetTextResource(701);
  ASSERT_NE(mixed, nullptr);
  // With asis the three kinds of line end stay as they are, and no line end is added after the
  // last line.
  EXPECT_EQ(*mixed, "a\r\nb\rc\nno end");
  const std::string* longText = QvGetTextResource(702);
  ASSERT_NE(longText, nullptr);
  // LF and CR are one byte each, so the text keeps its length and only the line ends differ from
  // the file.
  EXPECT_EQ(*longText, LongText("\r"));
  EXPECT_GT(longText->size(), 100000u);
  EXPECT_EQ(QvGetTextResource(703), nullptr);
}

TEST_F(ResourceFiles, Menus) {
  ASSERT_TRUE(QvLoadResourcesFrom(GoodFolder()));
  const QvMenuResource* m = QvGetMenuResource(600);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->id, 600);
  EXPECT_EQ(m->title, "Options \x8E");
  // Has to stop the test on a mismatch, since the loop below uses the index of m->items in want,
  // which has five rows.
  ASSERT_EQ(m->items.size(), 5u);
  // A key of 0 and a submenu of 0 stand for none. The item "-" is a separator and still counts as
  // enabled. In the last item only the first colon ends the options; the later one belongs to the
  // text, and key=\x2F gives '/'.
  struct Want {
    const char* text;
    char key;
    bool enabled, checked;
    short submenu;
    bool separator;
  } want[] = {
      {"New", 'N', true, false, 0, false},
      {"Greyed", 0, false, false, 0, false},
      {"More", 0, true, true, 601, false},
      {"-", 0, true, false, 0, true},
      {"Slash / and colon : in the text", '/', false, false, 0, false},
  };
  for (size_t i = 0; i < m->items.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const QvMenuItem& it = m->items[i];
    EXPECT_EQ(it.text, want[i].text);
    EXPECT_EQ(it.commandKey, want[i].key);
    EXPECT_EQ(it.enabled, want[i].enabled);
    EXPECT_EQ(it.checked, want[i].checked);
    EXPECT_EQ(it.submenuId, want[i].submenu);
    EXPECT_EQ(it.IsSeparator(), want[i].separator);
  }
  // submenu=601 only records a number in the item. It neither creates menu 601 nor makes its
  // absence a problem.
  EXPECT_EQ(QvGetMenuResource(601), nullptr);
}

TEST_F(ResourceFiles, PictureFiles) {
  const std::string dir = GoodFolder();
  ASSERT_TRUE(QvLoadResourcesFrom(dir));
  const std::string path = QvGetFileResourcePath(FOUR_CHAR_CODE("PICT"), 800);
  // Compares the files themselves and not the spelling of the paths, so another way of writing the
  // same path passes.
  EXPECT_TRUE(fs::equivalent(path, fs::path(dir) / "pictures" / "dot.png"));
  std::vector<unsigned char> bytes;
  ASSERT_TRUE(QvReadFileResource(FOUR_CHAR_CODE("PICT"), 800, &bytes));
  ASSERT_GT(bytes.size(), 8u);
  // A PNG file begins with an 8-byte signature whose bytes 1 to 3 are the letters PNG. The size
  // check above keeps these iterators inside the data.
  EXPECT_EQ(std::string(bytes.begin() + 1, bytes.begin() + 4), "PNG");
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(s), 2);
  cairo_surface_destroy(s);

  // Type and number together name a resource, so PICT 800 does not answer for cicn 800. A missing
  // path is an empty string.
  EXPECT_EQ(QvGetFileResourcePath(FOUR_CHAR_CODE("cicn"), 800), "");
  EXPECT_FALSE(QvReadFileResource(FOUR_CHAR_CODE("PICT"), 801, &bytes));
  EXPECT_FALSE(QvReadFileResource(FOUR_CHAR_CODE("PICT"), 800, nullptr));
}

TEST_F(ResourceFiles, ProblemsAreReportedAndTheRestLoads) {
  const std::string tooLong(300, 'L');
  // The numbers in the remarks are lines of bad.qvr, counted from 1 with "STR# 10" as the first.
  // Adding or removing a line here shifts those after it, and the expected list below has to
  // follow.
  QvLoadResourcesFrom(WriteFolder(
      "bad", {{"bad.qvr",
               "STR# 10\n"
               "1: fine\n"
               "2: bad \\q escape\n"            // line 3
               "3: half \\x4\n"                  // line 4
               "5: five\n"
               "4: four after five\n"            // line 6
               "6: " + tooLong + "\n"            // line 7: cut to 255
               "7: A\xC4\x80 has no Mac Roman form\n"  // line 8
               "8: bad byte \xFF\n"              // line 9
               "item: outside a menu\n"          // line 10
               "STR# 10\n"                       // line 11: twice
               "1: ignored\n"
               "MENU 20: Menu\n"
               "item bold: What\n"               // line 14
               "item: Kept\n"
               "TEXT 30: missing.ps\n"           // line 16
               "TEXT 31 crlf: x.ps\n"            // line 17
               "STR# 70000\n"                    // line 18
               "what is this\n"                  // line 19
               "PICT 40 cr: x.png\n"             // line 20
               "STR# 11\n"
               "1: last\\\n"}}));                // line 22
  const char* expected[] = {
      "bad.qvr:3:",  "bad.qvr:4:",  "bad.qvr:6:",  "bad.qvr:7:",  "bad.qvr:8:",  "bad.qvr:9:",
      "bad.qvr:10:", "bad.qvr:11:", "bad.qvr:14:", "bad.qvr:16:", "bad.qvr:17:", "bad.qvr:18:",
      "bad.qvr:19:", "bad.qvr:20:", "bad.qvr:22:",
  };
  for (const char* e : expected) EXPECT_TRUE(HasProblem(e)) << e;
  // Fifteen different lines are expected and found above, so an equal count means one problem for
  // each and none besides. In particular, the entry under the second "STR# 10" is passed over
  // without a problem of its own.
  EXPECT_EQ(QvResourceProblems().size(), std::size(expected));
  EXPECT_TRUE(HasProblem("is defined twice"));

  // What could be read is there.
  EXPECT_EQ(QvGetIndCString(10, 1), "fine");
  // A refused entry reads as empty, like a gap.
  EXPECT_EQ(QvGetIndCString(10, 2), "");
  EXPECT_EQ(QvGetIndCString(10, 5), "five");
  EXPECT_EQ(QvGetIndCString(10, 6), std::string(255, 'L'));
  // Entry 6 was cut to 255 characters but kept. Entries 7 and 8 were refused and do not lengthen
  // the list.
  EXPECT_EQ(QvCountIndStrings(10), 6);
  const QvMenuResource* m = QvGetMenuResource(20);
  ASSERT_NE(m, nullptr);
  // The item with the unknown option is dropped alone; its menu and the item after it stay.
  ASSERT_EQ(m->items.size(), 1u);
  EXPECT_EQ(m->items[0].text, "Kept");
  EXPECT_EQ(QvGetTextResource(30), nullptr);
  // The only entry of list 11 ends in a backslash with nothing to escape, so it is refused and the
  // list stays empty.
  EXPECT_EQ(QvCountIndStrings(11), 0);
}

TEST_F(ResourceFiles, AFolderWithoutResourceFiles) {
  EXPECT_FALSE(QvLoadResourcesFrom(WriteFolder("empty", {})));
  EXPECT_TRUE(HasProblem("no resource files"));
  EXPECT_FALSE(QvLoadResourcesFrom("/nonexistent/quorvel/resources"));
  // The application's own list 136 has an entry 29, as EveryUserMessageHasAText checks. After a
  // failed load it must not answer from resources loaded earlier.
  EXPECT_EQ(QvGetIndCString(136, 29), "");
  EXPECT_EQ(QvGetMenuResource(133), nullptr);
}

// A folder used as the application's own is: a file is parsed when one of
// its resources is first asked for, and the answers are those of a folder
// read whole, in name order (a resource two files define is the first
// file's, the second's definition a problem at its line).
TEST_F(ResourceFiles, FilesAreParsedWhenFirstNeeded) {
  // The names fix the order a, b, c. List 10 is in all three files, menu 600 in a and b, and text
  // 40 twice in a and once in c. List 20 and text 30 are in b.qvr alone, so asking for them shows
  // what reading that one file brings.
  const std::string dir =
      WriteFolder("lazy", {{"a.qvr", "MENU 600: First\nitem: One\nSTR# 10\n1: a's\n"
                                     "TEXT 40: missing.ps\nTEXT 40: there.ps\n"},
                           {"b.qvr", "STR# 20\n1: b's\n2: bad \\q\n"
                                     "STR# 10\n1: b's too\n"
                                     "MENU 600: Second\nitem: Two\nTEXT 30: missing.ps\n"},
                           {"c.qvr", "STR# 10 #\n1: c's\nTEXT 40: there.ps\n"},
                           {"there.ps", "there\n"}});
  // Runs a lookup and returns what it wrote to stderr, where problems are told as they are found.
  // This shows which file was parsed by which lookup.
  const auto parsedAfter = [&](const std::function<void()>& lookUp) {
    testing::internal::CaptureStderr();
    lookUp();
    return testing::internal::GetCapturedStderr();
  };
  QvUseResourcesFrom(dir);
  // Only b.qvr names list 20: its problems are told when it is read, those
  // of a text's file when the text is asked for.
  std::string told = parsedAfter([] { EXPECT_EQ(QvGetIndCString(20, 1), "b's"); });
  EXPECT_NE(told.find("b.qvr:3: unknown escape"), std::string::npos) << told;
  EXPECT_EQ(told.find("b.qvr:8"), std::string::npos) << told;
  EXPECT_EQ(told.find("a.qvr"), std::string::npos) << told;
  told = parsedAfter([] { EXPECT_EQ(QvGetTextResource(30), nullptr); });
  EXPECT_NE(told.find("b.qvr:8: cannot read"), std::string::npos) << told;
  // The first file's definitions win over those read before them.
  told = parsedAfter([] {
    EXPECT_EQ(QvGetIndCString(10, 1), "a's");
    // Keeps the next line from using a null pointer. A failed ASSERT leaves only this lambda, not
    // the test.
    ASSERT_NE(QvGetMenuResource(600), nullptr);
    EXPECT_EQ(QvGetMenuResource(600)->title, "First");
  });
  EXPECT_NE(told.find("b.qvr:4: string list 10 is defined twice"), std::string::npos) << told;
  EXPECT_NE(told.find("b.qvr:6: menu 600 is defined twice"), std::string::npos) << told;
  EXPECT_EQ(told.find("c.qvr"), std::string::npos) << told;
  // A text whose first definition's file cannot be read is its second's.
  ASSERT_NE(QvGetTextResource(40), nullptr);
  EXPECT_EQ(*QvGetTextResource(40), "there\r");
  // c.qvr is read for the problems; each definition made twice is told once.
  const std::vector<std::string> all = QvResourceProblems();
  // Sorted by file and line, not by the time they were found: b.qvr:3 was told first but stands
  // second. The second TEXT 40 in a.qvr is missing from the list because the first gave no text;
  // the one in c.qvr is a duplicate, as the text was defined by then.
  const std::vector<std::string> expected = {"a.qvr:5: cannot read " + dir + "/missing.ps",
                                             "b.qvr:3: unknown escape \\q",
                                             "b.qvr:4: string list 10 is defined twice",
                                             "b.qvr:6: menu 600 is defined twice",
                                             "b.qvr:8: cannot read " + dir + "/missing.ps",
                                             "c.qvr:1: string list 10 is defined twice",
                                             "c.qvr:3: TEXT 40 is defined twice"};
  EXPECT_EQ(all, expected);
  // Reading the whole folder at once returns false because there are problems, and must report the
  // same ones in the same order as the reading in steps.
  EXPECT_EQ(QvLoadResourcesFrom(dir), false);
  EXPECT_EQ(QvResourceProblems(), expected);
}

// The index the build writes beside the files tells which file names which
// resource while the files are the ones it was made of: a doctored index is
// believed then. A file changed (another length, another time), added or
// taken away since has every file's header lines read again.
TEST_F(ResourceFiles, TheIndexHoldsWhileItsFilesAreUnchanged) {
  const std::map<std::string, std::string> files = {{"a.qvr", "STR# 10\n1: a's\n"}, {"b.qvr", "STR# 20\n1: b's\n"}};
  const std::string dir = WriteFolder("indexed", files);
  ASSERT_TRUE(QvWriteResourceIndex(dir));
  QvUseResourcesFrom(dir);
  EXPECT_EQ(QvGetIndCString(10, 1), "a's");
  EXPECT_EQ(QvGetIndCString(20, 1), "b's");
  // The index made to say that a.qvr, not b.qvr, names list 20.
  const auto doctor = [&dir] {
    std::string index = qvtest::ReadFile(dir + "/resources.idx");
    const std::string list10 = "key 53545223 10\n", list20 = "key 53545223 20\n";
    ASSERT_NE(index.find(list20), std::string::npos) << index;
    index.erase(index.find(list20), list20.size());
    index.insert(index.find(list10) + list10.size(), list20);
    ASSERT_TRUE(qvtest::WriteFile(dir + "/resources.idx", index));
  };
  // Moves only the file's time and leaves its length and content alone, so the time by itself has
  // to make the index stale.
  const auto aSecondLater = [](const std::string& path) {
    const auto time = fs::last_write_time(path);
    fs::last_write_time(path, time + std::chrono::seconds(1));
  };
  // With nothing changed, list 20 is empty: the doctored index sends the lookup to a.qvr, which
  // has no such list. A text from b.qvr in the other rows shows that the index was set aside.
  const struct Change {
    const char* what;
    std::function<void()> make;
    const char* list20;  // what list 20 then holds
  } changes[] = {
      {"nothing", [] {}, ""},
      {"b.qvr of another length", [&] { ASSERT_TRUE(qvtest::WriteFile(dir + "/b.qvr", "STR# 20\n1: b's again\n")); },
       "b's again"},
      {"a.qvr changed a second later", [&] { aSecondLater(dir + "/a.qvr"); }, "b's"},
      {"a file added", [&] { ASSERT_TRUE(qvtest::WriteFile(dir + "/c.qvr", "STR# 30\n1: c's\n")); }, "b's"},
      {"a file taken away", [&] { fs::remove(dir + "/a.qvr"); }, "b's"},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    // The order of these steps matters. The folder is emptied and written anew at the same path,
    // the index is made from those files and then doctored, and only then comes the change, so the
    // change is the one difference the loader can notice.
    WriteFolder("indexed", files);
    ASSERT_TRUE(QvWriteResourceIndex(dir));
    doctor();
    c.make();
    QvUseResourcesFrom(dir);
    EXPECT_EQ(QvGetIndCString(20, 1), c.list20);
  }
}

// The resources of a file: its resource fork when it has one (an extended
// attribute here), else its data fork read as a resource file (a .dfont).
// A resource is found by its exact name; a name that is not there is told
// apart from bytes that hold no readable map.
TEST(ResourceForks, NamedResourcesOfResourceForksAndDataForks) {
  const std::vector<unsigned char> sample{1, 2, 3};
  // "Sample" is there under two types with different data, so a search that ignored the type could
  // return the wrong bytes. FOND 130 has an empty name.
  const std::vector<unsigned char> resources = qvtest::ResourceFile({{"sfnt", 128, "Sample", {9, 9}},
                                                                     {"FOND", 128, "Other", {4}},
                                                                     {"FOND", 129, "Sample", sample},
                                                                     {"FOND", 130, "", {5}}});
  const ResType fond = FOUR_CHAR_CODE("FOND");
  std::vector<unsigned char> data;
  // Names are Pascal strings: \x06 is the length of "Sample".
  EXPECT_EQ(QvForkNamedResource(resources, fond, reinterpret_cast<const unsigned char*>("\x06Sample"), &data), noErr);
  EXPECT_EQ(data, sample);
  // Other case, a shorter name and a longer one must all miss. The empty name misses too, although
  // FOND 130 has no name; that resource is found by its number below.
  for (const char* name : {"\x06sample", "\x05Sampl", "\x07Samples", "\x00"})
    EXPECT_EQ(QvForkNamedResource(resources, fond, reinterpret_cast<const unsigned char*>(name), &data), resNotFound)
        << name + 1;
  ASSERT_TRUE(QvForkResource(resources, fond, 130, &data));
  EXPECT_EQ(data, std::vector<unsigned char>{5});
  // The map cut short: no read beyond the bytes.
  const std::vector<unsigned char> cut(resources.begin(), resources.end() - 20);
  // Damaged data must give another error than a missing name, which gives resNotFound.
  EXPECT_EQ(QvForkNamedResource(cut, fond, reinterpret_cast<const unsigned char*>("\x06Sample"), &data), mapReadErr);

  const std::string dir = qvtest::ScratchDir("resource-forks");
  // Writes the bytes by pointer and length, so zero bytes are kept, and returns the path for use
  // in the same expression.
  const auto write = [&](const std::string& name, const std::vector<unsigned char>& bytes) {
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
  };
  std::vector<unsigned char> read;
  EXPECT_EQ(QvReadResourceFile(write("Sample.dfont", resources), &read), noErr);
  EXPECT_EQ(read, resources);
  const std::vector<unsigned char> fork = qvtest::ResourceFile({{"FOND", 256, "Forked", {7}}});
  // These six data bytes are no resource file, so a successful read below can only have come from
  // the attribute.
  const std::string forked = write("Forked.ttf", {0, 1, 0, 0, 0, 12});
  // Needs a file system that takes user attributes; where it refuses them, the test stops here
  // with a failure.
  ASSERT_EQ(setxattr(forked.c_str(), "user.com.apple.ResourceFork", fork.data(), fork.size(), 0), 0);
  EXPECT_EQ(QvReadResourceFile(forked, &read), noErr);
  EXPECT_EQ(read, fork);
  // Without the attribute the data is tried as a resource file, and neither these bytes nor an
  // empty file hold a map. A file that isn't there gives fnfErr.
  EXPECT_EQ(QvReadResourceFile(write("Plain.ttf", {0, 1, 0, 0, 0, 12, 0x80}), &read), mapReadErr);
  EXPECT_EQ(QvReadResourceFile(write("Empty.dfont", {}), &read), mapReadErr);
  EXPECT_EQ(QvReadResourceFile(dir + "/Missing.dfont", &read), fnfErr);
}

// The application's own resources.

TEST(ApplicationResources, LoadWithoutProblems) {
  EXPECT_TRUE(QvLoadResourcesFrom(QvResourcesDir()));
  // Adds one failure for each problem, so a run lists them together and doesn't stop at the first.
  for (const std::string& p : QvResourceProblems()) ADD_FAILURE() << p;
}

// Read as a run reads them, file by file when needed, they are the same as
// read whole.
TEST(ApplicationResources, ParsedWhenNeededTheSameAsReadWhole) {
  struct Seen {
    std::vector<std::string> strings, menus, texts;
  };
  // Copies what the lookups answer for the numbers 0 to 999. The copies must not point into the
  // loaded resources, because the second loading replaces those before the comparison.
  const auto look = [] {
    Seen seen;
    for (short id = 0; id < 1000; ++id) {
      for (short i = 1; i <= QvCountIndStrings(id); ++i) seen.strings.push_back(QvGetIndCString(id, i));
      if (const QvMenuResource* m = QvGetMenuResource(id)) {
        seen.menus.push_back(m->title);
        // The command key is appended to the text, so a difference in either shows up in one
        // comparison.
        for (const QvMenuItem& item : m->items) seen.menus.push_back(item.text + char(item.commandKey));
      }
      if (const std::string* t = QvGetTextResource(id)) seen.texts.push_back(*t);
      // Pushed even when the path is empty, so a missing picture file also counts in the
      // comparison.
      seen.strings.push_back(QvGetFileResourcePath(FOUR_CHAR_CODE("SICN"), id));
      seen.strings.push_back(QvGetFileResourcePath(FOUR_CHAR_CODE("cicn"), id));
    }
    return seen;
  };
  ASSERT_TRUE(QvLoadResourcesFrom(QvResourcesDir()));
  const Seen whole = look();
  QvUseResourcesFrom(QvResourcesDir());
  const Seen lazy = look();
  EXPECT_EQ(lazy.strings, whole.strings);
  EXPECT_EQ(lazy.menus, whole.menus);
  EXPECT_EQ(lazy.texts, whole.texts);
  // Two empty results would compare equal, so this makes sure that something was loaded at all.
  EXPECT_GE(whole.texts.size(), 8u);
  EXPECT_TRUE(QvResourceProblems().empty());
}

TEST(ApplicationResources, EveryUserMessageHasAText) {
  // The number is an entry of list 136. The description is only printed on failure, to tell where
  // the program would have shown an empty message.
  struct Use {
    short number;
    const char* where;
  } uses[] = {
      {2, "saving a label while no label layout is defined"},
      {6, "a click in the settings window or menu bar with a creation tool and nothing selected"},
      {10, "label setup command without a label layout"},
      {11, "printing without a label layout"},
      {12, "printing while a thermal printer is chosen"},
      {16, "import panel: code length empty"},
      {17, "import panel: no import file, or the code template empty"},
      {18, "import panel: first record empty"},
      {19, "import panel: title field empty"},
      {20, "import panel: record count empty"},
      {21, "serial panel: code length empty"},
      {22, "serial panel: code length 0"},
      {23, "serial panel: first value empty"},
      {24, "serial panel: last value empty"},
      {25, "serial panel: increment empty"},
      {27, "EAN-13 Halfords: key typed into the serial (add-on) field"},
      {29, "ITF digit count does not fit the check-digit setting, or Accessorize without 10 digits"},
      {30, "label items: no memory for a new item"},
      {31, "label items: all 100 used"},
      {32, "label items: no memory for an item's text or picture"},
      {33, "output: the file cannot be created"},
      {34, "import: the import file cannot be opened"},
      {35, "label setup: width 0"},
      {36, "label setup: height 0"},
      {37, "label setup: labels across 0"},
      {38, "label setup: labels down 0"},
      {40, "TIFF output: a row cannot be written"},
      {41, "Output with the check box off: element string copied as text"},
      {42, "Output with the check box off: picture kinds to the clipboard"},
      {46, "rotated item: no offscreen world"},
      {47, "EPS picture: file does not begin with %!PS-Adobe"},
      {48, "EPS picture: no bounding box line"},
      {49, "page setup while a thermal printer is chosen"},
      {50, "colour library: colour not found"},
      {51, "colour library: file missing"},
      {52, "TIFF reading: cannot open"},
      {53, "TIFF reading: no photometric interpretation"},
      {54, "TIFF reading: samples per pixel not 1, 3 or 4"},
      {55, "TIFF reading: palette without colour map"},
      {56, "TIFF reading: palette over 1024 entries"},
      {57, "TIFF reading: transparency mask"},
      {59, "TIFF reading: unsupported photometric interpretation"},
      {60, "TIFF reading: more than 16 bits per sample"},
      {61, "TIFF reading: no memory for a scan line"},
      {62, "TIFF reading: a scan line cannot be read"},
      {63, "TIFF reading: a row of an unsupported colour form"},
      {64, "TIFF reading: no offscreen world"},
      {65, "UPC-E: the number cannot be compressed"},
      {67, "Peacocks ITF: wrong length or not beginning with 0"},
      {70, "File menu: a label file cannot be loaded"},
      {71, "GS1 DataBar: the primary number is too long"},
      {72, "printing from the preview without a preview window"},
      {100, "set data: an item the open label has not"},
      {101, "import: a character without a Mac Roman form, or a NUL byte"},
      {102, "a code type refuses the data (the text raised says why)"},
      {103, "an EPS document with more than 29 fonts"},
      {104, "a PDF document with more fonts than it holds"},
  };
  // This test has no fixture that loads for it, so it does so itself and also works when run
  // alone.
  QvLoadResources();
  // A missing entry and a missing list both read as an empty string, so this one comparison
  // catches either.
  for (const Use& u : uses) EXPECT_NE(QvGetIndCString(136, u.number), "") << "message " << u.number << ": " << u.where;

  // Window titles and buttons of the message box and the windows that share
  // list 136 for their titles.
  EXPECT_NE(QvGetIndCString(137, 27), "");  // message box title
  EXPECT_EQ(QvGetIndCString(139, 1), "OK");  // message box button
  EXPECT_NE(QvGetIndCString(136, 1), "");   // palettes and progress window
  EXPECT_NE(QvGetIndCString(136, 68), "");  // print window
}

}  // namespace
