#include "toolbox/Ghostscript.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "toolbox/Events.h"
#include "toolbox/Programs.h"

extern char** environ;

namespace {

constexpr size_t kPushThrough = 65536;  // blanks that fill Ghostscript's input buffer

struct Interpreter {
  pid_t pid = 0;
  int in = -1;   // our end of its standard input (a socket: no SIGPIPE)
  int out = -1;  // its standard output
  std::string folder;
  std::string token;  // the end-of-job mark, different in every run
  std::string pending;
};
Interpreter gGs;

bool MakeFolder() {
  if (!gGs.folder.empty()) return true;
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorvel-gs-XXXXXX";
  if (!mkdtemp(pattern.data())) return false;
  gGs.folder = pattern;
  return true;
}

void Close(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

// Ends the process: its input closed, then SIGTERM, then SIGKILL.
void Stop(bool now) {
  if (gGs.pid <= 0) return;
  Close(&gGs.in);
  Close(&gGs.out);
  QvStopChild(gGs.pid, now);
  gGs.pid = 0;
  gGs.pending.clear();
}

void RemoveFolder() {
  if (gGs.folder.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(gGs.folder, ec);
  gGs.folder.clear();
}

// PostScript string text of a path (inside parentheses).
std::string PsString(const std::string& s) {
  std::string out;
  for (const char c : s) {
    if (c == '(' || c == ')' || c == '\\') out += '\\';
    out += c;
  }
  return out;
}

bool Start() {
  if (gGs.pid > 0) return true;
  if (!MakeFolder()) return false;
  int input[2], output[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) return false;
  if (pipe2(output, O_CLOEXEC) != 0) {
    close(input[0]);
    close(input[1]);
    return false;
  }
  std::random_device random;
  gGs.token = "QV" + std::to_string(random()) + std::to_string(random());
  const std::string read = "--permit-file-read=" + gGs.folder + "/";
  const std::string write = "--permit-file-write=" + gGs.folder + "/";
  const std::string idle = "-sOutputFile=" + gGs.folder + "/idle.pdf";
  // The arguments the ps2pdf scripts give the PDF writer (PDF 1.4, the EPS's
  // own box as the page), fast colour (the documents keep their colours as
  // they are), pages as they are drawn (not turned where most text runs
  // upwards, as the in-process PDF is not either), and the program from
  // standard input.
  const char* argv[] = {"gs",          "-q",          "-dSAFER",          "-dNOPAUSE",
                        "-dBATCH",     "-sDEVICE=pdfwrite", "-dCompatibilityLevel=1.4", "-dEPSCrop",
                        "-dUseFastColor", "-dAutoRotatePages=/None", read.c_str(), write.c_str(),
                        idle.c_str(), "-", nullptr};
  // Its own temporary files go into the private folder.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
  env.push_back("TMPDIR=" + gGs.folder);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[1], 0);
  posix_spawn_file_actions_adddup2(&actions, output[1], 1);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "gs", &actions, nullptr, const_cast<char* const*>(argv), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(input[1]);
  close(output[1]);
  if (rc != 0) {
    close(input[0]);
    close(output[0]);
    return false;
  }
  gGs.pid = pid;
  gGs.in = input[0];
  gGs.out = output[0];
  return true;
}

bool Send(const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    const ssize_t n = send(gGs.in, text.data() + at, text.size() - at, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    at += size_t(n);
  }
  return true;
}

// Waits for the job's mark: 1 done, 0 failed, -1 the process ended or a
// signal was noted.
int Await() {
  const std::string done = gGs.token + "-done\n", failed = gGs.token + "-failed\n";
  for (;;) {
    if (gGs.pending.find(done) != std::string::npos) return 1;
    if (gGs.pending.find(failed) != std::string::npos) return 0;
    if (QvInterruptSignal()) return -1;
    pollfd p{gGs.out, POLLIN, 0};
    const int r = poll(&p, 1, 50);
    if (r < 0 && errno != EINTR) return -1;
    if (r <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(gGs.out, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return -1;
    gGs.pending.append(buffer, size_t(n));
    // Only the end of what it printed can hold the mark.
    if (gGs.pending.size() > 65536) gGs.pending.erase(0, gGs.pending.size() - 4096);
  }
}

}  // namespace

std::string QvGhostscriptInput() {
  if (!MakeFolder()) return {};
  return gGs.folder + "/job.ps";
}

bool QvGhostscriptPdf(std::string* pdf) {
  pdf->clear();
  if (QvInterruptSignal() || !Start()) return false;
  const std::string job = gGs.folder + "/job.pdf";
  std::error_code ec;
  std::filesystem::remove(job, ec);
  const std::string t = gGs.token;
  const std::string command = "{ << /OutputFile (" + PsString(job) + ") >> setpagedevice (" +
                              PsString(gGs.folder + "/job.ps") + ") run << /OutputFile (" +
                              PsString(gGs.folder + "/idle.pdf") + ") >> setpagedevice } stopped { (\\n" + t +
                              "-failed\\n) } { (\\n" + t + "-done\\n) } ifelse print flush\n";
  // Ghostscript runs what it reads from its input only once its buffer is
  // full: blanks behind the job push it through.
  const int result = Send(command + std::string(kPushThrough, ' ') + "\n") ? Await() : -1;
  gGs.pending.clear();
  if (result != 1) {
    // A failed job may leave the interpreter in any state: the next one
    // starts afresh. An interrupt ends it at once and takes its files away.
    const bool interrupted = QvInterruptSignal() != 0;
    Stop(true);
    if (interrupted) RemoveFolder();
    return false;
  }
  std::ifstream in(job, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  *pdf = bytes.str();
  std::filesystem::remove(job, ec);
  if (!QvPdfBytesWhole(*pdf)) {
    pdf->clear();
    return false;
  }
  return true;
}

void QvEndGhostscript() {
  Stop(false);
  RemoveFolder();
}

bool QvPdfBytesWhole(const std::string& pdf) {
  if (pdf.compare(0, 5, "%PDF-") != 0) return false;
  size_t end = pdf.size();
  while (end > 0 && (pdf[end - 1] == '\n' || pdf[end - 1] == '\r' || pdf[end - 1] == ' ')) --end;
  if (end < 5 || pdf.compare(end - 5, 5, "%%EOF") != 0) return false;
  const size_t startxref = pdf.rfind("startxref", end);
  if (startxref == std::string::npos) return false;
  const long at = std::strtol(pdf.c_str() + startxref + 9, nullptr, 10);
  return at > 0 && size_t(at) < startxref && pdf.compare(size_t(at), 4, "xref") == 0;
}
