#include "toolbox/Ghostscript.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "toolbox/Events.h"
#include "toolbox/Files.h"
#include "toolbox/ImageImport.h"
#include "toolbox/Programs.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kPushThrough = 65536;  // blanks that fill Ghostscript's input buffer
constexpr const char* kFolderPrefix = "quorvel-gs-";
// The lock file of a private folder: locked (flock) by its owner for as long
// as the folder is in use, and named only once locked.
constexpr const char* kOwnerFile = "owner";
constexpr const char* kInputFile = "job.ps";
// How long a Ghostscript just started may take to answer its first word.
constexpr int kStartSeconds = 60;

struct Interpreter {
  pid_t pid = 0;
  int in = -1;    // our end of its standard input (a socket: no SIGPIPE)
  int out = -1;   // its standard output
  int err = -1;   // its standard error: read and dropped, never passed on
  int lock = -1;  // the folder's owner file, locked
  std::string folder;
  std::string token;  // the end-of-job mark, new for every job
  std::string pending;
  std::string failure;  // why the last job failed
  QvGhostscriptFault fault = QvGhostscriptFault::kNone;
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
long WriteMB() { return Bound("QUORVEL_GS_WRITE_MB", kGhostscriptWriteMB); }

// The temporary folder, as an absolute path: Ghostscript reads a path that
// begins with '%' as a device's name.
std::string TempRoot() {
  const char* tmp = std::getenv("TMPDIR");
  const std::string root = tmp && *tmp ? tmp : "/tmp";
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(root, ec);
  return ec ? root : absolute.string();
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

// Removes every file of the private folder but its owner file and keep: what
// a job wrote goes as soon as the job is over.
void EmptyFolder(const std::string& keep = "") {
  if (gGs.folder.empty()) return;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(gGs.folder, ec)) {
    const std::string name = e.path().filename().string();
    if (name == kOwnerFile || name == keep) continue;
    std::error_code removed;
    std::filesystem::remove_all(e.path(), removed);
  }
}

// The disk space the files of the private folder take, but the job's input
// as we wrote it (inputBytes of it) and the owner file.
long long FolderWritten(long long inputBytes) {
  long long total = 0;
  DIR* dir = opendir(gGs.folder.c_str());
  if (!dir) return 0;
  while (const dirent* e = readdir(dir)) {
    if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0 ||
        std::strcmp(e->d_name, kOwnerFile) == 0)
      continue;
    struct stat st{};
    if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    long long bytes = static_cast<long long>(st.st_blocks) * 512;
    if (std::strcmp(e->d_name, kInputFile) == 0) bytes = std::max(0LL, bytes - inputBytes);
    total += bytes;
  }
  closedir(dir);
  return total;
}

// Ends the process: its input closed, then SIGTERM, then SIGKILL. Its wait
// status.
int Stop(bool now) {
  if (gGs.pid <= 0) return -1;
  Close(&gGs.in);
  Close(&gGs.out);
  Close(&gGs.err);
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

// The same for a device's OutputFile, where '%' begins a page-number
// format: each is doubled, so the file is the path as it stands.
std::string PsOutputFile(const std::string& s) {
  std::string out;
  for (const char c : PsString(s)) {
    if (c == '%') out += '%';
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

// Our own soft limit of a resource: the one Ghostscript inherited.
rlim_t OwnLimit(decltype(RLIMIT_CPU) resource) {
  rlimit own{};
  return getrlimit(resource, &own) == 0 ? own.rlim_cur : RLIM_INFINITY;
}

// The full path of a program on PATH; empty when there is none.
std::string OnPath(const char* name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path && *path ? path : "/usr/local/bin:/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::string full = (folder.empty() ? "." : folder) + "/" + name;
    if (access(full.c_str(), X_OK) == 0) return full;
  }
  return {};
}

std::string NewToken() {
  static std::random_device random;
  return "QV" + std::to_string(random()) + std::to_string(random());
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

enum class Answer { kDone, kFailed, kGone, kLate, kWroteTooMuch };

// What Await watches besides the mark: a wall-clock deadline and what the
// job writes, into files and onto its standard output and error together
// (none when zero).
struct Watch {
  Clock::time_point deadline = Clock::time_point::max();
  long long writeBytes = 0;
  long long inputBytes = 0;
};

// Reads what Ghostscript printed on its standard error and drops it: a
// job's words never reach ours, however many. The bytes read, 0 at its end.
long long DropError() {
  char buffer[4096];
  ssize_t n;
  do n = read(gGs.err, buffer, sizeof buffer);
  while (n < 0 && errno == EINTR);
  if (n <= 0) Close(&gGs.err);
  return n > 0 ? n : 0;
}

// Waits for the job's mark: done, failed (*error: the text after the mark),
// gone (the process ended or a signal was noted), late (past the deadline)
// or past its writing bound.
Answer Await(const Watch& watch, std::string* error) {
  const std::string done = gGs.token + "-done\n", failed = gGs.token + "-failed ";
  Clock::time_point nextLook = Clock::now();
  long long printed = 0;  // onto its standard output and error
  for (;;) {
    if (gGs.pending.find(done) != std::string::npos) return Answer::kDone;
    const size_t at = gGs.pending.find(failed);
    const size_t end = at == std::string::npos ? at : gGs.pending.find('\n', at);
    if (end != std::string::npos) {
      *error = gGs.pending.substr(at + failed.size(), std::min<size_t>(end - at - failed.size(), 80));
      return Answer::kFailed;
    }
    if (QvInterruptSignal()) return Answer::kGone;
    if (Clock::now() > watch.deadline) return Answer::kLate;
    // What it wrote, looked at every 50 ms however much it prints.
    if (watch.writeBytes > 0 && printed > watch.writeBytes) return Answer::kWroteTooMuch;
    if (watch.writeBytes > 0 && Clock::now() >= nextLook) {
      if (FolderWritten(watch.inputBytes) + printed > watch.writeBytes) return Answer::kWroteTooMuch;
      nextLook = Clock::now() + std::chrono::milliseconds(50);
    }
    pollfd p[2] = {{gGs.out, POLLIN, 0}, {gGs.err, POLLIN, 0}};
    const int r = poll(p, gGs.err >= 0 ? 2 : 1, 50);
    if (r < 0 && errno != EINTR) return Answer::kGone;
    if (r <= 0) continue;
    if (gGs.err >= 0 && p[1].revents) printed += DropError();
    if (!(p[0].revents & (POLLIN | POLLHUP | POLLERR))) continue;
    char buffer[4096];
    const ssize_t n = read(gGs.out, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Answer::kGone;
    printed += n;
    gGs.pending.append(buffer, size_t(n));
    // Only the end of what it printed can hold the mark.
    if (gGs.pending.size() > 65536) gGs.pending.erase(0, gGs.pending.size() - 4096);
  }
}

// Sends PostScript and what pushes it through: Ghostscript runs what it
// reads from its input only once its buffer is full.
bool SendCommand(const std::string& command) { return Send(command + std::string(kPushThrough, ' ') + "\n"); }

// Starts Ghostscript, when it does not run, and waits for its first word:
// the bounds of a job are set on a Ghostscript that has loaded its own
// library, not on its start.
bool Start() {
  if (gGs.pid > 0) return true;
  if (!MakeFolder()) return false;
  const std::string program = OnPath("gs");
  if (program.empty()) return false;
  int input[2], output[2], errors[2];
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input) != 0) return false;
  if (pipe2(output, O_CLOEXEC) != 0) {
    close(input[0]);
    close(input[1]);
    return false;
  }
  if (pipe2(errors, O_CLOEXEC) != 0) {
    for (const int fd : {input[0], input[1], output[0], output[1]}) close(fd);
    return false;
  }
  const std::string read = "--permit-file-read=" + gGs.folder + "/";
  const std::string write = "--permit-file-write=" + gGs.folder + "/";
  // No device of its own until a job chooses one; no save of its own, so
  // that the save around each job is the outermost, whose restore takes
  // back global memory too; EPS files cropped to their box; the program from
  // standard input.
  const char* argv[] = {"gs",         "-q",          "-dSAFER",      "-dNOPAUSE",   "-dBATCH",
                        "-dNOOUTERSAVE", "-sDEVICE=nullpage", "-dEPSCrop", read.c_str(), write.c_str(),
                        "-",          nullptr};
  // Its own temporary files go into the private folder.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::strncmp(*e, "TMPDIR=", 7) != 0) env.emplace_back(*e);
  env.push_back("TMPDIR=" + gGs.folder);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  // Forked rather than spawned: the child asks to die with us (SIGKILL)
  // before it runs Ghostscript, so that no Ghostscript outlives a program
  // killed outright. Signals stay blocked across the fork (no handler of
  // ours runs in the child) and are all let through in Ghostscript, which
  // meets a file size limit as the default action of SIGXFSZ, not as a
  // failed write.
  const pid_t parent = getpid();
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &previous);
  const pid_t pid = fork();
  if (pid == 0) {
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
    if (dup2(input[1], 0) < 0 || dup2(output[1], 1) < 0 || dup2(errors[1], 2) < 0) _exit(127);
    struct sigaction fallback{};
    fallback.sa_handler = SIG_DFL;
    sigaction(SIGXFSZ, &fallback, nullptr);
    sigaction(SIGPIPE, &fallback, nullptr);
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);  // a job ended for its time leaves no core file
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve(program.c_str(), const_cast<char* const*>(argv), envp.data());
    _exit(127);
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  close(input[1]);
  close(output[1]);
  close(errors[1]);
  if (pid < 0) {
    close(input[0]);
    close(output[0]);
    close(errors[0]);
    return false;
  }
  gGs.pid = pid;
  gGs.in = input[0];
  gGs.out = output[0];
  gGs.err = errors[0];
  gGs.token = NewToken();
  Watch watch;
  watch.deadline = Clock::now() + std::chrono::seconds(kStartSeconds);
  std::string error;
  if (!SendCommand("(\\n" + gGs.token + "-done\\n) print flush") || Await(watch, &error) != Answer::kDone) {
    Stop(true);
    return false;
  }
  gGs.pending.clear();
  return true;
}

// The address space Ghostscript holds now, in bytes (0 when unknown).
rlim_t AddressSpace() {
  std::ifstream status("/proc/" + std::to_string(gGs.pid) + "/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmSize:", 0) == 0) return rlim_t(std::strtoull(line.c_str() + 7, nullptr, 10)) << 10;
  return 0;
}

// The bounds of the next job (none when it is not bounded): the kernel ends
// Ghostscript (SIGXCPU) once the job has used its processor time, also
// when we are no longer there to watch it; memory past what it holds now
// plus the bound is Ghostscript's VMerror; a file written past the writing
// bound ends it (SIGXFSZ). The system's own file size limit stays when it is
// smaller.
void SetBounds(bool bounded) {
  if (!bounded) {
    Limit(RLIMIT_CPU, RLIM_INFINITY);
    Limit(RLIMIT_AS, RLIM_INFINITY);
    Limit(RLIMIT_FSIZE, OwnLimit(RLIMIT_FSIZE));
    return;
  }
  double used = 0;
  clockid_t clock{};
  timespec t{};
  if (clock_getcpuclockid(gGs.pid, &clock) == 0 && clock_gettime(clock, &t) == 0)
    used = double(t.tv_sec) + t.tv_nsec / 1e9;
  Limit(RLIMIT_CPU, rlim_t(std::ceil(used)) + rlim_t(CpuSeconds()));
  const rlim_t held = AddressSpace();
  Limit(RLIMIT_AS, held ? held + (rlim_t(MemoryMB()) << 20) : RLIM_INFINITY);
  Limit(RLIMIT_FSIZE, std::min(OwnLimit(RLIMIT_FSIZE), rlim_t(WriteMB()) << 20));
}

void Fail(QvGhostscriptFault fault, const std::string& why) {
  gGs.fault = fault;
  gGs.failure = why;
}

// A job met by an interrupt, whenever it came (before Ghostscript started,
// while it started or during the job): Ghostscript is ended and the private
// folder removed at once, with the job's input. False, the job's answer.
bool EndInterrupted() {
  Stop(true);
  RemoveFolder();
  gGs.fault = QvGhostscriptFault::kSignal;
  return false;
}

std::string CpuBoundText() {
  return "stopped after its bound of " + std::to_string(CpuSeconds()) + " s of processor time";
}

// A job that waits uses no processor time: the wall-clock bound stops it.
std::string WallBoundText() {
  return "stopped after its bound of " + std::to_string(CpuSeconds() * kGhostscriptWallFactor) +
         " s of wall-clock time";
}

// Runs one job: body is PostScript that draws the input file into output (a
// file of the private folder). It runs inside an outermost save and inside
// stopped; after it the operand and dictionary stacks are put back and the
// save restored, which closes the job's device and so its file. Our part is
// one procedure, read whole before the job begins, its operators bound
// then and itself execute-only: a job cannot change or read what runs after
// it (its mark). Whatever its end, the job's Ghostscript ends with it.
// True when it ended well.
bool RunJob(const std::string& body, bool bounded, const std::string& output) {
  gGs.failure.clear();
  gGs.fault = QvGhostscriptFault::kNone;
  if (QvInterruptSignal()) return EndInterrupted();
  std::error_code ec;
  const auto inputBytes = std::filesystem::file_size(gGs.folder + "/" + kInputFile, ec);
  if (!Start()) {
    // An interrupt while it started (its first word not yet read) takes
    // the folder away as one during a job does.
    if (QvInterruptSignal()) return EndInterrupted();
    EmptyFolder();
    Fail(QvGhostscriptFault::kStart, "Ghostscript (gs) could not be started");
    return false;
  }
  SetBounds(bounded);
  Watch watch;
  if (bounded) {
    watch.deadline =
        Clock::now() + std::chrono::seconds(CpuSeconds() * long(kGhostscriptWallFactor));
    watch.writeBytes = (long long)WriteMB() << 20;
    watch.inputBytes = ec ? 0 : (long long)(inputBytes);
  }
  gGs.token = NewToken();
  const std::string t = gGs.token;
  // The error's name and the command it met, as Ghostscript names them; a
  // bare stop has none. Whatever they hold, the line ends.
  const std::string failed = "(\\n" + t +
                             "-failed ) //print { //$error /newerror //get { (/) //print //$error /errorname //get 64 "
                             "//string //cvs //print //$error /command //known { ( in ) //print //$error /command "
                             "//get 64 //string //cvs //print } //if } { (stop) //print } //ifelse } //stopped //pop "
                             "(\\n) //print";
  // After the job: its stacks emptied to where they began, the save
  // restored (back at the outermost level: nothing of the job is left), and
  // our input still open (a job may close it: Ghostscript would end after
  // it, failing the next job).
  const std::string restore =
      "{ //currentfile //status //not { //stop } //if //clear //countdictstack //qvJobHeld 1 //get //sub { //end } //repeat //qvJobHeld 0 //get //restore "
      "//vmstatus //pop //pop 0 //ne { //stop } //if } //stopped { (\\n" +
      t + "-failed restore\\n) //print } { (\\n" + t + "-done\\n) //print } //ifelse";
  // The save and the depth of the dictionary stack are held in an array made
  // before the job that only our procedure reaches: the job may leave or
  // clear its stacks as it likes.
  const std::string command =
      "userdict /qvJobHeld 2 array put { //qvJobHeld 1 //countdictstack //put //qvJobHeld 0 //save //put //$error "
      "/newerror //false //put { " +
      body + " } //stopped { " + failed + " } { " + restore +
      " } //ifelse //flush } userdict /qvJobHeld undef executeonly exec";
  std::string error;
  Answer answer = SendCommand(command) ? Await(watch, &error) : Answer::kGone;
  gGs.pending.clear();
  // A job that wrote past its bound between two looks is refused all the
  // same.
  if (answer == Answer::kDone && watch.writeBytes > 0 && FolderWritten(watch.inputBytes) > watch.writeBytes)
    answer = Answer::kWroteTooMuch;
  if (answer == Answer::kDone) {
    // Every job has a Ghostscript of its own: nothing it left in memory, in
    // the glyph cache or in the process's size meets the next one, and
    // nothing writes its output once it is read.
    Stop(false);
    EmptyFolder(output);
    if (!QvInterruptSignal()) return true;
    return EndInterrupted();
  }
  // An interrupt ends it at once and takes its files away.
  const bool interrupted = QvInterruptSignal() != 0;
  const int status = Stop(true);
  if (interrupted) return EndInterrupted();
  EmptyFolder();
  const bool signalled = status != -1 && WIFSIGNALED(status);
  const rlim_t writeBound = rlim_t(WriteMB()) << 20;
  if (answer == Answer::kLate) {
    Fail(QvGhostscriptFault::kTime, WallBoundText());
  } else if (signalled && WTERMSIG(status) == SIGXCPU) {
    Fail(QvGhostscriptFault::kTime, CpuBoundText());
  } else if (answer == Answer::kWroteTooMuch ||
             (signalled && WTERMSIG(status) == SIGXFSZ && bounded && writeBound < OwnLimit(RLIMIT_FSIZE))) {
    Fail(QvGhostscriptFault::kInput, "stopped at its bound of " + std::to_string(WriteMB()) + " MB written");
  } else if (signalled && WTERMSIG(status) == SIGXFSZ) {
    Fail(QvGhostscriptFault::kFileSizeLimit, "Ghostscript's output met the file size limit of " +
                                          std::to_string(OwnLimit(RLIMIT_FSIZE)) + " bytes");
  } else if (answer == Answer::kFailed && error.rfind("/VMerror", 0) == 0 && bounded) {
    Fail(QvGhostscriptFault::kInput, "stopped at its bound of " + std::to_string(MemoryMB()) + " MB of memory");
  } else if (answer == Answer::kFailed && error == "stop") {
    Fail(QvGhostscriptFault::kInput, "it ended its job with stop");
  } else if (answer == Answer::kFailed && error == "restore") {
    Fail(QvGhostscriptFault::kInput, "it undid the state its job began in");
  } else if (answer == Answer::kFailed) {
    Fail(QvGhostscriptFault::kInput, "Ghostscript's error " + error);
  } else {
    Fail(QvGhostscriptFault::kInput, "Ghostscript ended unexpectedly");
  }
  return false;
}

}  // namespace

std::string QvGhostscriptInput() {
  if (!MakeFolder()) return {};
  EmptyFolder();
  return gGs.folder + "/" + kInputFile;
}

bool QvGhostscriptPdf(std::string* pdf, bool bounded) {
  pdf->clear();
  if (!MakeFolder()) return false;
  const std::string job = gGs.folder + "/job.pdf";
  std::error_code ec;
  std::filesystem::remove(job, ec);
  // A fresh PDF writer of the job's own, with the arguments the ps2pdf
  // scripts give it (PDF 1.4), fast colour (the documents keep their colours
  // as they are) and pages as they are drawn (not turned where most text
  // runs upwards, as the in-process PDF is not either).
  if (!RunJob("mark /OutputFile (" + PsOutputFile(job) +
                  ") /CompatibilityLevel 1.4 /AutoRotatePages /None /UseFastColor true (pdfwrite) findprotodevice "
                  "copydevice putdeviceprops setdevice (" +
                  PsString(gGs.folder + "/" + kInputFile) + ") run",
              bounded, "job.pdf"))
    return false;
  std::ifstream in(job, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  *pdf = bytes.str();
  std::filesystem::remove(job, ec);
  if (!QvPdfBytesWhole(*pdf)) {
    pdf->clear();
    Fail(QvGhostscriptFault::kInput, "Ghostscript made no whole PDF");
    return false;
  }
  return true;
}

bool QvGhostscriptPicture(double dpiX, double dpiY, int width, int height, QvImage* image) {
  *image = QvImage{};
  if (!MakeFolder() || width < 1 || height < 1) return false;
  const std::string ppm = gGs.folder + "/job.ppm";
  std::error_code ec;
  std::filesystem::remove(ppm, ec);
  // A fresh raw PPM device of the job's own: a format read here in a few
  // lines, whose size is known before a pixel is taken.
  char resolution[64];
  std::snprintf(resolution, sizeof resolution, "[%.4f %.4f]", dpiX, dpiY);
  if (!RunJob("mark /OutputFile (" + PsOutputFile(ppm) + ") /HWResolution " + resolution +
                  " (ppmraw) findprotodevice copydevice putdeviceprops setdevice (" +
                  PsString(gGs.folder + "/" + kInputFile) + ") run",
              true, "job.ppm"))
    return false;
  // What the job left there is taken only as the picture asked for: a raw
  // PPM of 8-bit samples, a pixel more than asked a side at most (its box
  // rounded), its bytes just the pixels. Anything else the file may have put
  // in its place is no picture of it.
  std::string bytes;
  const bool read = QvReadRegularFile(ppm, &bytes);
  std::filesystem::remove(ppm, ec);
  if (!read) {
    Fail(QvGhostscriptFault::kInput, "Ghostscript drew no page");
    return false;
  }
  size_t at = 2;
  const auto field = [&]() -> long {
    for (;;) {
      while (at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at]))) ++at;
      if (at >= bytes.size() || bytes[at] != '#') break;
      at = bytes.find('\n', at);
      if (at == std::string::npos) return -1;
    }
    long value = 0;
    const size_t first = at;
    while (at < bytes.size() && at - first < 6 && std::isdigit(static_cast<unsigned char>(bytes[at])))
      value = value * 10 + (bytes[at++] - '0');
    return at > first && at < bytes.size() && std::isspace(static_cast<unsigned char>(bytes[at])) ? value : -1;
  };
  const long w = bytes.compare(0, 2, "P6") == 0 ? field() : -1;
  const long h = w > 0 ? field() : -1;
  const long maxval = h > 0 ? field() : -1;
  ++at;  // the one blank before the pixels
  if (w < 1 || h < 1 || w > width + 2 || h > height + 2 || maxval != 255 ||
      bytes.size() != at + size_t(w) * size_t(h) * 3) {
    Fail(QvGhostscriptFault::kInput, "what Ghostscript left in place of its picture is not the picture asked for");
    return false;
  }
  // Fitted to the size asked for, the nearest pixel.
  image->width = width;
  image->height = height;
  image->pixels.resize(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y) {
    const size_t row = at + size_t(long(y) * h / height) * size_t(w) * 3;
    for (int x = 0; x < width; ++x) {
      const auto* p = reinterpret_cast<const unsigned char*>(bytes.data() + row + size_t(long(x) * w / width) * 3);
      image->pixels[size_t(y) * size_t(width) + size_t(x)] = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
  }
  return true;
}

const std::string& QvGhostscriptFailure() { return gGs.failure; }

QvGhostscriptFault QvGhostscriptFailureFault() { return gGs.fault; }

bool QvGhostscriptOutputLimited(const std::string& why) {
  return gGs.fault == QvGhostscriptFault::kFileSizeLimit && why == gGs.failure;
}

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
