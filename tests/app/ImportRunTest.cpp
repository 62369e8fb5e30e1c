// Import runs from a script, end to end in a process of their own: a file
// that is no regular file is refused at once, and a signal ends a long run
// between two codes with every file written so far whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "common/AppRun.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/TestKit.h"

namespace {

class ImportRun : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    home_ = qvtest::ScratchDir("import-run-home-" + name);
    work_ = qvtest::ScratchDir("import-run-" + name);
    out_ = work_ + "/out/";
    std::filesystem::create_directories(out_);
  }
  std::string script(const std::string& input, int count) const {
    return "{type:\"EAN 13\", import:\"commas," + input + ",12,2,1,1," + std::to_string(count) + "\", saveto:\"" +
           out_ + "\", saved:\"eps\"}";
  }
  // The files in the output folder.
  std::vector<std::string> written() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(out_)) names.push_back(e.path().filename().string());
    return names;
  }
  std::string home_, work_, out_;
};

// A record file as programs on this system write it (UTF-8, with or
// without a byte-order mark) or as the program always read it (Mac Roman):
// each code holds the text of the file (and, a QR Code shown with its text,
// names its file after the title field, '-' and that text). A character the program has no form
// for, or a NUL byte (which would cut the file's name), is refused by name,
// and its record makes no file.
TEST_F(ImportRun, RecordsReadAsTheirFileIsWritten) {
  const struct Case {
    const char* what;
    std::string bytes;
    std::map<std::string, std::string> made;  // file name: the text its QR Code reads
    const char* refused;                      // the character a message names
  } cases[] = {
      {"UTF-8", "one,caf\xC3\xA9\ntwo,\xE2\x82\xAC \xE2\x88\x9A" "2\n",
       {{"one-caf\xC3\xA9", "caf\xC3\xA9"}, {"two-\xE2\x82\xAC \xE2\x88\x9A" "2", "\xE2\x82\xAC \xE2\x88\x9A" "2"}}, nullptr},
      {"UTF-8 with a byte-order mark", "\xEF\xBB\xBFone,caf\xC3\xA9\r\n", {{"one-caf\xC3\xA9", "caf\xC3\xA9"}}, nullptr},
      {"Mac Roman", "one,caf\x8E\ntwo,\xC3\n", {{"one-caf\xC3\xA9", "caf\xC3\xA9"}, {"two-\xE2\x88\x9A", "\xE2\x88\x9A"}},
       nullptr},
      {"a character Mac Roman has not", "one,\xC5\x81\xC3\xB3" "d\xC5\xBA\ntwo,caf\xC3\xA9\n",
       {{"two-caf\xC3\xA9", "caf\xC3\xA9"}}, "(U+0141)"},
      {"a NUL byte in a title", std::string("a\0 2,x\nb,y\n", 12), {{"b-y", "y"}}, "(U+0000)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(out_);
    std::filesystem::create_directories(out_);
    const std::string input = work_ + "/records.csv";
    ASSERT_TRUE(qvtest::WriteFile(input, c.bytes));
    const std::string script = "{type:\"QRCode\", import:\"commas," + input + ",0,2,1,1,9\", saveto:\"" + out_ +
                               "\", saved:\"eps\"}";
    const qvtest::AppRun r = qvtest::RunApp({"--script", script, "--quit"}, home_, work_);
    if (c.refused) {
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.errors.find("Quorvel message 101: Record 1 of the import file: "), std::string::npos) << r.errors;
      EXPECT_NE(r.errors.find(c.refused), std::string::npos) << r.errors;
    } else {
      EXPECT_EQ(r.status, 0) << r.errors;
    }
    std::vector<std::string> names;
    for (const auto& [name, text] : c.made) names.push_back(name);
    ASSERT_EQ(qvtest::FolderFiles(out_), names) << r.errors;
    for (const auto& [name, text] : c.made) {
      const qvtest::GsRender g = qvtest::RenderWithGhostscript(out_ + name, 300);
      ASSERT_TRUE(g.ok) << g.log;
      EXPECT_EQ(qvtest::DecodeBitmap(g.bitmap, "QRCode").text, text) << name;
    }
  }
}

// A blank in a code's data becomes '-' in the name the code makes, and the
// character after it stays: records that differ only after a blank (the
// first and second here) get files of their own, none refused as the
// first's name, and a single code by script is named by the same rule.
// Each file holds its own record's code.
TEST_F(ImportRun, ABlankInTheDataKeepsTheNextCharacterOfTheName) {
  const std::string input = work_ + "/records.csv";
  ASSERT_TRUE(qvtest::WriteFile(input, "AB CD\nAB XD\nA B\n"));
  const qvtest::AppRun run = qvtest::RunApp(
      {"--script", "{type:\"Code 128\", import:\"commas," + input + ",5,1,1,0,3\", saveto:\"" + out_ +
                       "\", saved:\"eps\"}",
       "--quit"},
      home_, work_);
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.errors.find("message 88"), std::string::npos) << run.errors;
  const std::string single = work_ + "/single/";
  std::filesystem::create_directories(single);
  const qvtest::AppRun one = qvtest::RunApp(
      {"--script", "{type:\"Code 128\", data:\"A B C D\", saved:\"eps\", saveto:\"" + single + "\"}", "--quit"},
      home_, work_);
  EXPECT_EQ(one.status, 0) << one.errors;
  const std::map<std::string, std::string> made = {{out_ + "Code-128-AB-CD", "AB CD"},
                                                   {out_ + "Code-128-AB-XD", "AB XD"},
                                                   {out_ + "Code-128-A-B", "A B"},
                                                   {single + "Code-128-A-B-C-D", "A B C D"}};
  EXPECT_EQ(qvtest::FolderFiles(out_), (std::vector<std::string>{"Code-128-A-B", "Code-128-AB-CD", "Code-128-AB-XD"}));
  EXPECT_EQ(qvtest::FolderFiles(single), std::vector<std::string>{"Code-128-A-B-C-D"});
  for (const auto& [path, text] : made) {
    if (!std::filesystem::exists(path)) continue;
    const qvtest::GsRender g = qvtest::RenderWithGhostscript(path, 300);
    ASSERT_TRUE(g.ok) << g.log;
    EXPECT_EQ(qvtest::DecodeBitmap(g.bitmap, "Code128").text, text) << path;
  }
}

TEST_F(ImportRun, AFifoIsRefusedAtOnce) {
  const std::string fifo = work_ + "/records";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const qvtest::AppRun r = qvtest::RunApp({"--script", script(fifo, 3), "--quit"}, home_, work_);
  EXPECT_EQ(r.status, 1) << r.errors;
  EXPECT_NE(r.errors.find("message 34"), std::string::npos) << r.errors;
  EXPECT_TRUE(written().empty());
}

TEST_F(ImportRun, ASignalEndsTheRunBetweenTwoCodes) {
  const int kRecords = 5000;
  const std::string input = work_ + "/codes.csv";
  {
    std::ofstream records(input, std::ios::binary);
    for (int i = 0; i < kRecords; ++i) records << "c" << i << "," << 500000000000 + i << "\n";
  }
  for (const int signal : {SIGINT, SIGTERM}) {
    std::filesystem::remove_all(out_);
    std::filesystem::create_directories(out_);
    // Sent once a few codes are written, while the run is well under way.
    const qvtest::AppRun r = qvtest::RunAppAndSignal(
        {"--script", script(input, kRecords), "--quit"}, signal, [&] { return written().size() >= 3; }, home_,
        work_);
    EXPECT_EQ(r.status, 128 + signal) << r.errors;
    EXPECT_NE(r.errors.find("interrupted"), std::string::npos) << r.errors;
    const std::vector<std::string> files = written();
    EXPECT_GE(files.size(), 3u);
    EXPECT_LT(files.size(), 100u);
    for (const std::string& name : files) {
      // No temporary file is left, and each file ends as an EPS ends.
      EXPECT_EQ(name.rfind(".quorvel", 0), std::string::npos) << name;
      const std::string eps = qvtest::ReadFile(out_ + name);
      EXPECT_EQ(eps.rfind("%!PS-Adobe", 0), 0u) << name;
      EXPECT_TRUE(eps.size() > 7 && eps.substr(eps.size() - 7) == "\r%%EOF\r") << name;
    }
  }
}

// A signal that comes before the first record asked for (while the records
// before it are passed over) ends the run as a signal does; no message says
// that the script wrote no file, which is no news after it.
TEST_F(ImportRun, ASignalBeforeTheFirstRecordEndsTheRunWithoutOtherWords) {
  const int kPassedOver = 500000;
  const std::string input = work_ + "/long.csv";
  {
    std::ofstream records(input, std::ios::binary);
    for (int i = 0; i <= kPassedOver; ++i) records << "c" << i << "," << 500000000000 + i << "\n";
  }
  const std::string script = "{type:\"EAN 13\", import:\"commas," + input + ",12,2," +
                             std::to_string(kPassedOver + 1) + ",1,1\", saveto:\"" + out_ + "\", saved:\"eps\"}";
  // Sent once the application has the records file open.
  const auto reading = [&] {
    std::ifstream children("/proc/thread-self/children");
    int pid = 0;
    while (children >> pid) {
      std::error_code ec;
      for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        std::error_code link;
        if (std::filesystem::read_symlink(fd.path(), link) == input) return true;
      }
    }
    return false;
  };
  const qvtest::AppRun r = qvtest::RunAppAndSignal({"--script", script, "--quit"}, SIGTERM, reading, home_, work_);
  EXPECT_EQ(r.status, 128 + SIGTERM) << r.errors;
  EXPECT_NE(r.errors.find("interrupted by SIGTERM"), std::string::npos) << r.errors;
  EXPECT_EQ(r.errors.find("Quorvel message"), std::string::npos) << r.errors;
  EXPECT_TRUE(written().empty());
}

}  // namespace
