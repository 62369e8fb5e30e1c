// Import runs from a script, end to end in a process of their own: a file
// that is no regular file is refused at once, and a signal ends a long run
// between two codes with every file written so far whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/AppRun.h"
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
