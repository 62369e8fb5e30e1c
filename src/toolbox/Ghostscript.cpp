#include "toolbox/Ghostscript.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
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
constexpr const char* kFolderPrefix = "quorvel-gs-";
// The lock file of a private folder: locked (flock) by its owner for as long
// as the folder is in use, and named only once locked.
constexpr const char* kOwnerFile = "owner";

struct Interpreter {
  pid_t pid = 0;
  int in = -1;    // our end of its standard input (a socket: no SIGPIPE)
  int out = -1;   // its standard output
  int lock = -1;  // the folder's owner file, locked
  std::string folder;
  std::string token;  // the end-of-job mark, different in every run
  std::string pending;
  std::string failure;  // why the last job failed
};
Interpreter gGs;

// A bound from the environment (a whole number from 1), else the default.
long Bound(const char* name, long fallback) {
  const char* text = std::getenv(name);
  if (!text || !*text) return fallback;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  return errno == 0 && *end == 0 && value >= 1 && value <= 1L << 30 ? value : fallback;
}
long CpuSeconds() { return Bound("QUORVEL_GS_CPU_SECONDS", kGhostscriptCpuSeconds); }
long MemoryMB() { return Bound("QUORVEL_GS_MEMORY_MB", kGhostscriptMemoryMB); }

std::string TempRoot() {
  const char* tmp = std::getenv("TMPDIR");
  return tmp && *tmp ? tmp : "/tmp";
}

void Close(int* fd) {
  if (*fd >= 0) close(*fd);
  *fd = -1;
}

void RemoveFolder() {
  if (gGs.folder.empty()) return;
  std::error_code ec;
  std::filesystem::remove_all(gGs.folder, ec);
  gGs.folder.clear();
  Close(&gGs.lock);  // only once the folder is gone
}

bool MakeFolder() {
  if (!gGs.folder.empty()) return true;
  std::string pattern = TempRoot() + "/" + kFolderPrefix + "XXXXXX";
  if (!mkdtemp(pattern.data())) return false;
  gGs.folder = pattern;
  // The owner file is locked before it has its name, so that a start-up
  // looking for left folders never finds it unlocked while in use.
  std::string owner = gGs.folder + "/.owner-XXXXXX";
  gGs.lock = mkostemp(owner.data(), O_CLOEXEC);
  if (gGs.lock < 0 || flock(gGs.lock, LOCK_EX | LOCK_NB) != 0 ||
      std::rename(owner.c_str(), (gGs.folder + "/" + kOwnerFile).c_str()) != 0) {
    RemoveFolder();
    return false;
  }
  return true;
}

// Ends the process: its input closed, then SIGTERM, then SIGKILL. Its wait
// status.
int Stop(bool now) {
  if (gGs.pid <= 0) return -1;
  Close(&gGs.in);
  Close(&gGs.out);
  const int status = QvStopChild(gGs.pid, now);
  gGs.pid = 0;
  gGs.pending.clear();
  return status;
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

// Sets the soft limit of one of Ghostscript's resources (at most its hard
// limit).
void Limit(decltype(RLIMIT_CPU) resource, rlim_t value) {
  rlimit current{};
  if (prlimit(gGs.pid, resource, nullptr, &current) != 0) return;
  rlimit next{std::min(value, current.rlim_max), current.rlim_max};
  prlimit(gGs.pid, resource, &next, nullptr);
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
  // A job ended for its processor time leaves no core file.
  Limit(RLIMIT_CORE, 0);
  return true;
}

// The bounds of the next job (none when placedFiles is 0): the kernel ends
// Ghostscript (SIGXCPU) once the job has used its processor time, also
// when we are no longer there to watch it; memory past the bound is
// Ghostscript's VMerror.
void SetBounds(int placedFiles) {
  if (placedFiles <= 0) {
    Limit(RLIMIT_CPU, RLIM_INFINITY);
    Limit(RLIMIT_AS, RLIM_INFINITY);
    return;
  }
  double used = 0;
  clockid_t clock{};
  timespec t{};
  if (clock_getcpuclockid(gGs.pid, &clock) == 0 && clock_gettime(clock, &t) == 0)
    used = double(t.tv_sec) + t.tv_nsec / 1e9;
  Limit(RLIMIT_CPU, rlim_t(std::ceil(used)) + rlim_t(CpuSeconds()) * rlim_t(placedFiles));
  Limit(RLIMIT_AS, rlim_t(MemoryMB()) << 20);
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

enum class Answer { kDone, kFailed, kGone };

// Waits for the job's mark: done, failed (*error: the name of Ghostscript's
// error), or gone: the process ended or a signal was noted.
Answer Await(std::string* error) {
  const std::string done = gGs.token + "-done\n", failed = gGs.token + "-failed ";
  for (;;) {
    if (gGs.pending.find(done) != std::string::npos) return Answer::kDone;
    const size_t at = gGs.pending.find(failed);
    const size_t end = at == std::string::npos ? at : gGs.pending.find('\n', at);
    if (end != std::string::npos) {
      *error = gGs.pending.substr(at + failed.size(), std::min<size_t>(end - at - failed.size(), 64));
      return Answer::kFailed;
    }
    if (QvInterruptSignal()) return Answer::kGone;
    pollfd p{gGs.out, POLLIN, 0};
    const int r = poll(&p, 1, 50);
    if (r < 0 && errno != EINTR) return Answer::kGone;
    if (r <= 0) continue;
    char buffer[4096];
    const ssize_t n = read(gGs.out, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Answer::kGone;
    gGs.pending.append(buffer, size_t(n));
    // Only the end of what it printed can hold the mark.
    if (gGs.pending.size() > 65536) gGs.pending.erase(0, gGs.pending.size() - 4096);
  }
}

// Runs one job: body is PostScript that draws the input file; it runs inside
// stopped, which prints the job's mark. True when it ended well.
bool RunJob(const std::string& body, int placedFiles) {
  gGs.failure.clear();
  if (QvInterruptSignal()) return false;
  if (!Start()) {
    gGs.failure = "Ghostscript (gs) could not be started";
    return false;
  }
  SetBounds(placedFiles);
  const std::string t = gGs.token;
  const std::string command = "{ " + body + " } stopped { (\\n" + t +
                              "-failed ) print $error /errorname get =only (\\n) print } { (\\n" + t +
                              "-done\\n) print } ifelse flush\n";
  // Ghostscript runs what it reads from its input only once its buffer is
  // full: blanks behind the job push it through.
  std::string error;
  const Answer answer = Send(command + std::string(kPushThrough, ' ') + "\n") ? Await(&error) : Answer::kGone;
  gGs.pending.clear();
  if (answer == Answer::kDone) return true;
  // A failed job may leave the interpreter in any state: the next one
  // starts afresh. An interrupt ends it at once and takes its files away.
  const bool interrupted = QvInterruptSignal() != 0;
  const int status = Stop(true);
  if (interrupted) {
    RemoveFolder();
    return false;
  }
  if (answer == Answer::kFailed && error == "VMerror" && placedFiles > 0)
    gGs.failure = "stopped at its bound of " + std::to_string(MemoryMB()) + " MB of memory";
  else if (answer == Answer::kFailed)
    gGs.failure = "Ghostscript's error /" + error;
  else if (status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGXCPU)
    gGs.failure = "stopped after its bound of " + std::to_string(CpuSeconds() * std::max(1, placedFiles)) +
                  " s of processor time";
  else
    gGs.failure = "Ghostscript ended unexpectedly";
  return false;
}

}  // namespace

std::string QvGhostscriptInput() {
  if (!MakeFolder()) return {};
  return gGs.folder + "/job.ps";
}

bool QvGhostscriptPdf(std::string* pdf, int placedFiles) {
  pdf->clear();
  if (!MakeFolder()) return false;
  const std::string job = gGs.folder + "/job.pdf";
  std::error_code ec;
  std::filesystem::remove(job, ec);
  if (!RunJob("<< /OutputFile (" + PsString(job) + ") >> setpagedevice (" + PsString(gGs.folder + "/job.ps") +
                  ") run << /OutputFile (" + PsString(gGs.folder + "/idle.pdf") + ") >> setpagedevice",
              placedFiles))
    return false;
  std::ifstream in(job, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  *pdf = bytes.str();
  std::filesystem::remove(job, ec);
  if (!QvPdfBytesWhole(*pdf)) {
    pdf->clear();
    gGs.failure = "Ghostscript made no whole PDF";
    return false;
  }
  return true;
}

bool QvGhostscriptPng(int dpi, std::string* png) {
  png->clear();
  if (!MakeFolder()) return false;
  const std::string image = gGs.folder + "/job.png";
  std::error_code ec;
  std::filesystem::remove(image, ec);
  // The PNG device for this job only: the graphics state saved around it
  // keeps the PDF writer, with its settings, for the jobs after it. The
  // device (the same one every job) leaves the picture for a file of its
  // own, which closes the picture whole.
  const std::string r = std::to_string(dpi);
  if (!RunJob("gsave (png16m) selectdevice << /OutputFile (" + PsString(image) + ") /HWResolution [" + r + " " + r +
                  "] >> setpagedevice (" + PsString(gGs.folder + "/job.ps") + ") run << /OutputFile (" +
                  PsString(gGs.folder + "/idle.png") + ") >> setpagedevice grestore",
              1))
    return false;
  if (!std::filesystem::is_regular_file(image, ec)) {
    gGs.failure = "Ghostscript drew no page";
    return false;
  }
  *png = image;
  return true;
}

const std::string& QvGhostscriptFailure() { return gGs.failure; }

void QvEndGhostscript() {
  Stop(false);
  RemoveFolder();
}

void QvRemoveLeftGhostscriptFolders() {
  const std::string root = TempRoot();
  DIR* dir = opendir(root.c_str());
  if (!dir) return;
  while (const dirent* e = readdir(dir)) {
    if (std::strncmp(e->d_name, kFolderPrefix, std::strlen(kFolderPrefix)) != 0) continue;
    const std::string folder = root + "/" + e->d_name;
    struct stat st{};
    if (folder == gGs.folder || lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
      continue;
    // A folder without its owner file is left alone (one being made, or of
    // an older version); one whose lock is free has no owner any more.
    const int fd = open((folder + "/" + kOwnerFile).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
      std::error_code ec;
      std::filesystem::remove_all(folder, ec);
    }
    close(fd);
  }
  closedir(dir);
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
