/*
 * Runs one cupsd for the whole process in a fresh folder under /tmp and looks at what it receives
 * and prints. PrivateCups has to be called first: it fills the single static Scheduler, from which
 * the other functions take the socket and the spool folder, and it directs both libcups and child
 * programs to that socket. Queues are changed mostly through the command-line tools by way of
 * RunProgram. Jobs are observed in two ways, by the document files left in the spool and by asking
 * the scheduler through libcups.
 */
#include "common/Cups.h"

#include <cups/cups.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <vector>

#include "common/TestKit.h"
#include "common/Xvfb.h"

// Both spawns below pass this environment on as it stands at the call, so programs run after
// start() find the CUPS_SERVER that start() sets.
extern char** environ;

namespace qvtest {

namespace {

// The PPD of cups-filters' generic PDF printer: the job stays PDF.
constexpr const char* kPdfModel = "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd";

// Owns the child process and its folder. The destructor waits for cupsd to end before it deletes
// the folder, so the daemon is no longer writing there. A pid of 0 means no child, and the test on
// it matters: kill(0, ...) would signal the test's own process group.
struct Scheduler {
  CupsServer server;
  std::string root;
  pid_t pid = 0;
  ~Scheduler() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      int status = 0;
      waitpid(pid, &status, 0);
    }
    if (!root.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(root, ec);
    }
  }
};

// The stream is closed, and so flushed, on return, which puts each configuration file on disk
// before cupsd is spawned.
bool writeText(const std::string& path, const std::string& text) {
  std::ofstream out(path);
  out << text;
  return bool(out);
}

// A function-local static is built on the first call and destroyed at normal process exit; that
// destruction is what stops cupsd.
Scheduler& scheduler() {
  static Scheduler s;
  return s;
}

// Every failure leaves server.ok false and a reason in server.error. Because root is set as soon
// as the folder exists, a later failure is remembered: PrivateCups sees a root and does not start
// again, and the destructor still cleans up. Only a failed mkdtemp leaves root empty, so the next
// call tries anew.
void start(Scheduler& s) {
  char dir[] = "/tmp/qvcups-XXXXXX";
  if (!mkdtemp(dir)) {
    s.server.error = "no scratch folder";
    return;
  }
  s.root = dir;
  // mkdtemp creates the folder with mode 0700, which would shut lp out of everything below it.
  chmod(dir, 0755);  // the scheduler's filters run as lp when it runs as root
  for (const char* sub : {"spool", "cache", "state", "log", "ppd", "out"})
    std::filesystem::create_directories(s.root + "/" + sub);
  // Output files may be written by lp as well as by the test's user; chmod sets the mode
  // regardless of the umask that create_directories is subject to.
  chmod((s.root + "/out").c_str(), 0777);
  s.server.socket = s.root + "/cups.sock";
  s.server.outDir = s.root + "/out";
  const std::string& r = s.root;
  // No operation asks for authentication, so lpadmin and the other tools run without a password
  // prompt. PreserveJobFiles keeps the documents in the spool after a job has ended; JobDocuments
  // and all that builds on it depend on that.
  writeText(r + "/cupsd.conf",
            "Listen " + s.server.socket +
                "\nLogLevel warn\nBrowsing No\nWebInterface No\nDefaultAuthType None\nPreserveJobFiles Yes\n"
                "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n");
  // FileDevice Yes is needed for the file: device that AddCupsQueue gives its queues; cupsd
  // refuses such devices by default. Temporary files share the spool folder with the jobs, which
  // is why JobDocuments picks files by name.
  writeText(r + "/cups-files.conf", "ServerRoot " + r + "\nRequestRoot " + r + "/spool\nCacheDir " + r +
                                        "/cache\nStateDir " + r + "/state\nTempDir " + r +
                                        "/spool\nErrorLog " + r + "/log/error_log\nAccessLog " + r +
                                        "/log/access_log\nPageLog " + r + "/log/page_log\nFileDevice Yes\n");
  // With -f cupsd stays in the foreground, so the spawned pid is the daemon itself and the
  // destructor can signal it and wait for it. argv below only points into these strings, so they
  // must live until the spawn.
  const std::vector<std::string> args{"cupsd", "-f", "-c", r + "/cupsd.conf", "-s", r + "/cups-files.conf"};
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // /usr/sbin is often not on an ordinary user's PATH, so the full path is tried before the search
  // by name.
  const char* cupsd = access("/usr/sbin/cupsd", X_OK) == 0 ? "/usr/sbin/cupsd" : "cupsd";
  // The scheduler writes to its own logs; its standard streams go nowhere,
  // so that a scheduler left behind by a test that was killed does not hold
  // the test runner's output pipe open.
  posix_spawn_file_actions_t streams;
  posix_spawn_file_actions_init(&streams);
  posix_spawn_file_actions_addopen(&streams, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&streams, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&streams, 2, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawnp(&s.pid, cupsd, &streams, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&streams);
  if (spawned != 0) {
    // The pid is unspecified after a failed spawn; 0 keeps the destructor from signalling an
    // unrelated process.
    s.pid = 0;
    s.server.error = "cupsd could not be started";
    return;
  }
  // The variable serves child programs, cupsSetServer serves libcups in this process. LPDEST and
  // PRINTER would take precedence over the scheduler's default queue, so values from the caller's
  // shell are removed.
  setenv("CUPS_SERVER", s.server.socket.c_str(), 1);
  unsetenv("LPDEST");
  unsetenv("PRINTER");
  cupsSetServer(s.server.socket.c_str());
  // The socket file alone does not prove that the scheduler answers, so a connection is opened as
  // well, with a limit of 1000 ms for each attempt.
  s.server.ok = WaitUntil(
      [&] {
        struct stat st;
        if (stat(s.server.socket.c_str(), &st) != 0) return false;
        http_t* http =
            httpConnect2(s.server.socket.c_str(), 0, nullptr, AF_UNSPEC, HTTP_ENCRYPTION_NEVER, 1, 1000, nullptr);
        if (http) httpClose(http);
        return http != nullptr;
      },
      kServerStart);
  if (!s.server.ok) {
    s.server.error = "cupsd did not answer on " + s.server.socket;
    return;
  }
  // lpadmin talks to the running scheduler, so this comes only after the connection succeeded. A
  // failure takes ok back, though cupsd keeps running until the process exits.
  if (!AddCupsQueue("qvfile", true)) {
    s.server.ok = false;
    s.server.error = "the queue could not be added (lpadmin with " + std::string(kPdfModel) + ")";
  }
}

}  // namespace

// Output goes to a scratch file instead of a pipe: the child cannot block on a full pipe, and the
// file can simply be read after the wait. A program ended by a signal gives -1 too. args must hold
// at least the program's name.
int RunProgram(const std::vector<std::string>& args, std::string* output) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  char log[] = "/tmp/qvrun-XXXXXX";
  const int fd = mkstemp(log);
  if (fd < 0) return -1;
  close(fd);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log, O_WRONLY | O_TRUNC, 0600);
  // This must follow the action that opens the log as descriptor 1; sharing that one open file
  // keeps standard output and error in the order written.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  int status = -1;
  if (spawned == 0) waitpid(pid, &status, 0);
  if (output) {
    std::ifstream in(log);
    output->assign(std::istreambuf_iterator<char>(in), {});
  }
  unlink(log);
  if (spawned != 0 || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

const CupsServer& PrivateCups() {
  Scheduler& s = scheduler();
  if (s.root.empty()) start(s);
  return s.server;
}

namespace {

// The names of the jobs' documents in the spool: d<job number>-001, the job
// numbers zero-padded, so that the greatest name is the newest job's.
std::vector<std::string> JobDocuments() {
  // The error code makes a missing spool folder give an empty list where the constructor would
  // otherwise throw.
  std::error_code ec;
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(scheduler().root + "/spool", ec)) {
    const std::string name = entry.path().filename().string();
    // Accepts d00012-001 but not c00012, the control file of the same job. Taking only the first
    // document gives one name for each job, so the list's size is a job count.
    if (name.size() > 5 && name[0] == 'd' && name.compare(name.size() - 4, 4, "-001") == 0) names.push_back(name);
  }
  return names;
}

}  // namespace

std::string LastJobDocumentPath() {
  const std::vector<std::string> names = JobDocuments();
  // With d00009-001 and d00010-001 present, text comparison picks the second, as the job numbers
  // are padded.
  const auto newest = std::max_element(names.begin(), names.end());
  return newest == names.end() ? std::string() : scheduler().root + "/spool/" + *newest;
}

std::string LastJobDocument() {
  const std::string path = LastJobDocumentPath();
  return path.empty() ? std::string() : ReadFile(path);
}

int CupsJobsReceived() { return int(JobDocuments().size()); }

std::vector<std::string> JobDocumentsReceived() {
  std::vector<std::string> names = JobDocuments();
  std::sort(names.begin(), names.end());
  std::vector<std::string> documents;
  for (const std::string& name : names) documents.push_back(ReadFile(scheduler().root + "/spool/" + name));
  return documents;
}

std::string CupsPageLog() { return ReadFile(scheduler().root + "/log/page_log"); }

namespace {

// The queue's jobs as the scheduler reports them: how many it was given and
// how many of those have not ended yet; false when it cannot be asked.
bool QueueJobs(const std::string& queue, int* given, int* open) {
  // Before the private scheduler is started, libcups would ask the machine's usual server instead.
  if (scheduler().root.empty()) return false;
  cups_job_t* jobs = nullptr;
  const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
  if (n < 0) return false;
  *given = n;
  *open = 0;
  // IPP numbers the job states so that canceled, aborted and completed come last; everything below
  // canceled is still open.
  for (int i = 0; i < n; ++i) *open += jobs[i].state < IPP_JSTATE_CANCELED ? 1 : 0;  // pending, held, printing or stopped
  cupsFreeJobs(n, jobs);
  return true;
}

}  // namespace

// A scheduler that cannot be asked gives 0, the same as a queue without jobs.
int CupsQueueJobs(const std::string& queue) {
  int given = 0, open = 0;
  return QueueJobs(queue, &given, &open) ? given : 0;
}

// Both conditions are needed: open is also 0 before a job has arrived. Waiting for 2 jobs with one
// given and ended goes on until the second has come and ended. A failed query counts as not yet.
bool WaitForCupsQueue(int jobs, double seconds, const std::string& queue) {
  return WaitUntil(
      [&] {
        int given = 0, open = 0;
        return QueueJobs(queue, &given, &open) && given >= jobs && open == 0;
      },
      seconds);
}

// Finds the greatest job id of the queue, then asks for that job's copies with a request of its
// own, since the job list does not carry them.
int CupsLastJobCopies(const std::string& queue) {
  if (scheduler().root.empty()) return -1;
  cups_job_t* jobs = nullptr;
  const int n = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
  int newest = 0;
  for (int i = 0; i < n; ++i) newest = std::max(newest, jobs[i].id);
  if (n > 0) cupsFreeJobs(n, jobs);
  // Job ids start at 1, so 0 covers both an empty queue and a failed query.
  if (newest == 0) return -1;
  ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
  char uri[HTTP_MAX_URI];
  // The URI only names the job; the request travels over the default connection, the private
  // socket.
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/jobs/%d", newest);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "job-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "copies");
  // cupsDoRequest frees the request, so only the response is left to delete.
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  if (!response) return -1;
  const bool answered = ippGetStatusCode(response) <= IPP_STATUS_OK_EVENTS_COMPLETE;
  ipp_attribute_t* copies = ippFindAttribute(response, "copies", IPP_TAG_INTEGER);
  const int result = !answered ? -1 : copies ? ippGetInteger(copies, 0) : 1;
  ippDelete(response);
  return result;
}

// The -E has to stand after -p, where it enables the queue and lets it accept jobs; before it,
// lpadmin takes it as a demand for encryption. Reads the scheduler's fields directly because
// start() calls it while still starting up.
bool AddCupsQueue(const std::string& name, bool makeDefault) {
  const CupsServer& s = scheduler().server;
  std::vector<std::string> args{"lpadmin", "-h", s.socket, "-p", name, "-E", "-v",
                                "file:" + s.outDir + "/" + name + ".pdf", "-m", kPdfModel};
  if (RunProgram(args) != 0) return false;
  if (makeDefault && RunProgram({"lpadmin", "-h", s.socket, "-d", name}) != 0) return false;
  return true;
}

// An empty reason undoes both a stop and RejectCupsJobs, hence the two programs. A stopped queue
// still takes jobs and holds them; only a rejecting one turns them away.
bool StopCupsQueue(const std::string& name, const std::string& reason) {
  const CupsServer& s = scheduler().server;
  if (reason.empty()) return RunProgram({"cupsenable", "-h", s.socket, name}) == 0 &&
                             RunProgram({"cupsaccept", "-h", s.socket, name}) == 0;
  return RunProgram({"cupsdisable", "-h", s.socket, "-r", reason, name}) == 0;
}

bool CancelCupsJobs(const std::string& queue) {
  // The last argument asks for a purge, so the jobs also leave the history that CupsQueueJobs
  // counts.
  return cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), CUPS_JOBID_ALL, 1) == IPP_STATUS_OK;
}

bool RejectCupsJobs(const std::string& name, const std::string& reason) {
  return RunProgram({"cupsreject", "-h", scheduler().server.socket, "-r", reason, name}) == 0;
}

bool DeleteCupsQueue(const std::string& name) {
  return RunProgram({"lpadmin", "-h", scheduler().server.socket, "-x", name}) == 0;
}

}  // namespace qvtest
