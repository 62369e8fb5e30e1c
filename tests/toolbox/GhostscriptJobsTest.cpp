// Ghostscript converting placed EPS files, job after job: each job has a
// Ghostscript of its own that ends with it, so each starts from the same
// interpreter and within the same bounds whatever the jobs before it did; an
// interrupt during a job ends the process and removes its private folder at
// once, not only at shut-down; at the end no process and no folder are left.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "common/TestKit.h"
#include "common/Xvfb.h"
#include "toolbox/Events.h"
#include "toolbox/Ghostscript.h"

namespace {

std::vector<int> Ghostscripts() { return qvtest::ProcessesBelow(getpid(), "gs"); }

// Writes a job's PostScript where the converter takes it and converts it.
bool Convert(const std::string& postscript, std::string* pdf) {
  const std::string input = QvGhostscriptInput();
  if (input.empty()) return false;
  std::ofstream(input, std::ios::binary) << postscript;
  return QvGhostscriptPdf(pdf);
}

constexpr char kGood[] = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\n0 0 100 50 rectfill\n";
constexpr char kFailing[] = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\nno-such-operator\n";
constexpr char kEndless[] = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\n{ } loop\n";

class GhostscriptJobs : public testing::Test {
 protected:
  // Ghostscript's folder goes where the temporary files go.
  void SetUp() override {
    tmp_ = qvtest::ScratchDir("gs-jobs-tmp");
    env_.Set("TMPDIR", tmp_.c_str());
  }
  void TearDown() override { QvEndGhostscript(); }
  std::string tmp_;
  qvtest::ScopedEnv env_;
};

TEST_F(GhostscriptJobs, EachJobsGhostscriptEndsWithIt) {
  std::string pdf;
  ASSERT_TRUE(Convert(kGood, &pdf));
  EXPECT_TRUE(QvPdfBytesWhole(pdf));
  EXPECT_TRUE(Ghostscripts().empty()) << "the Ghostscript of the job runs on";

  EXPECT_FALSE(Convert(kFailing, &pdf));
  EXPECT_TRUE(pdf.empty());
  EXPECT_TRUE(Ghostscripts().empty()) << "the Ghostscript of the failed job runs on";

  ASSERT_TRUE(Convert(kGood, &pdf)) << "the job after the failed one";
  EXPECT_TRUE(QvPdfBytesWhole(pdf));

  QvEndGhostscript();
  EXPECT_TRUE(Ghostscripts().empty());
  EXPECT_TRUE(qvtest::FolderFiles(tmp_).empty()) << testing::PrintToString(qvtest::FolderFiles(tmp_));
}

// Every job starts from the same interpreter, whatever the job before it
// did to global memory and however it left its stacks (operands left or
// cleared, dictionaries begun and not ended): the probe fails (an undefined
// name) when it finds the mark of the job before.
TEST_F(GhostscriptJobs, EveryJobStartsFromTheSameInterpreter) {
  const std::string probe = "%!PS\nglobaldict /qvMark known { qvMarkLeft } if 0 0 100 50 rectfill showpage\n";
  std::string pdf;
  ASSERT_TRUE(Convert(probe, &pdf)) << QvGhostscriptFailure();
  for (const char* tail : {"1 2 (left) [3] 5 dict begin 6 dict begin", "clear 5 dict begin", "mark 1 2 cleartomark"}) {
    SCOPED_TRACE(tail);
    EXPECT_TRUE(Convert(std::string("%!PS\ncurrentglobal true setglobal globaldict /qvMark true put setglobal "
                                    "0 0 100 50 rectfill ") +
                            tail + "\nshowpage\n",
                        &pdf))
        << QvGhostscriptFailure();
    EXPECT_TRUE(Convert(probe, &pdf)) << QvGhostscriptFailure();
    EXPECT_TRUE(QvPdfBytesWhole(pdf));
  }
}

// A job that kept much of what it may have and ended well leaves the next
// job no more: after two jobs that each held 70 MB to their end, one that
// needs 130 MB is refused at the bound of 100 MB, as it is alone.
TEST_F(GhostscriptJobs, AJobsMemoryBoundIsTheSameAfterGreedyJobs) {
  qvtest::ScopedEnv bound;
  bound.Set("QUORVEL_GS_MEMORY_MB", "100");
  const auto holding = [](int megabytes) {
    return "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 50\n/qvHeld 400 array def 0 1 " +
           std::to_string(megabytes - 1) +
           " { /qvRow 256 array def 0 1 255 { qvRow exch 4096 string put } for qvHeld exch qvRow put } for "
           "0 0 100 50 rectfill\n";
  };
  std::string pdf;
  for (int job = 1; job <= 2; ++job) EXPECT_TRUE(Convert(holding(70), &pdf)) << job << ": " << QvGhostscriptFailure();
  EXPECT_FALSE(Convert(holding(130), &pdf));
  EXPECT_EQ(QvGhostscriptFailure(), "stopped at its bound of 100 MB of memory");
}

// Whether a Ghostscript below us has the job's input open: it runs the job.
bool AtWorkOn(const std::string& input) {
  std::error_code ec;
  const std::filesystem::path file = std::filesystem::weakly_canonical(input, ec);
  for (const int pid : Ghostscripts()) {
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
      std::error_code unread;
      if (std::filesystem::read_symlink(fd.path(), unread) == file) return true;
    }
  }
  return false;
}

// When the interrupt comes, as seen from outside the program.
enum class Moment { kBeforeTheJob, kWhileGhostscriptStarts, kDuringTheJob };

// An interrupt stays noted for the rest of its process: the job runs in a
// process of its own (a death test's), which says what it found and ends
// without shutting anything down. Whenever the interrupt comes, the job
// fails, Ghostscript ends and the private folder is removed at once.
TEST_F(GhostscriptJobs, AnInterruptEndsTheJobAndRemovesTheFolderAtOnce) {
  // A gs that never answers its first word: it waits on a pipe no one
  // writes, so the interrupt comes while Ghostscript starts.
  const std::string stalled = qvtest::ScratchDir("gs-jobs-stalled");
  const std::string fifo = stalled + "/never";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(qvtest::WriteFile(stalled + "/gs", "#!/bin/sh\nread line < '" + fifo + "'\n"));
  ASSERT_EQ(chmod((stalled + "/gs").c_str(), 0700), 0);
  const struct {
    Moment moment;
    const char* name;
  } cases[] = {{Moment::kBeforeTheJob, "before the job"},
               {Moment::kWhileGhostscriptStarts, "while Ghostscript starts"},
               {Moment::kDuringTheJob, "during the job"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    qvtest::ScopedEnv path;
    if (c.moment == Moment::kWhileGhostscriptStarts)
      path.Set("PATH", (stalled + ":" + std::string(std::getenv("PATH") ? std::getenv("PATH") : "")).c_str());
    const Moment moment = c.moment;
    EXPECT_EXIT(
        {
          QvCatchInterrupts();
          const std::string input = QvGhostscriptInput();
          const std::string folder = std::filesystem::path(input).parent_path().string();
          std::ofstream(input, std::ios::binary) << kEndless;
          if (moment == Moment::kBeforeTheJob) kill(getpid(), SIGINT);
          std::thread interrupt([&] {
            if (moment == Moment::kBeforeTheJob) return;
            // Once a gs process is there (the stalled one), or once
            // Ghostscript has the job's input open.
            qvtest::WaitUntil(moment == Moment::kDuringTheJob ? std::function<bool()>([&] { return AtWorkOn(input); })
                                                               : std::function<bool()>([] { return !Ghostscripts().empty(); }),
                              600);
            kill(getpid(), SIGINT);
          });
          std::string pdf;
          const bool made = QvGhostscriptPdf(&pdf);
          interrupt.join();
          const bool ended = Ghostscripts().empty();
          const bool removed = !input.empty() && !std::filesystem::exists(folder);
          std::fprintf(stderr, "made %d, Ghostscript %s, its folder %s\n", made, ended ? "ended" : "runs on",
                       removed ? "removed" : "left");
          // One left running would hold the test's pipe open.
          for (const int pid : Ghostscripts()) kill(pid, SIGKILL);
          _exit(!made && ended && removed ? 0 : 1);
        },
        testing::ExitedWithCode(0), "made 0, Ghostscript ended, its folder removed");
  }
}

}  // namespace
