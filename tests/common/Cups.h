// A private CUPS scheduler for printing tests: its own configuration,
// spool and state in a scratch folder, reached through its own socket,
// with a queue whose output lands in a file; it keeps the document of every
// job as it received it. Started on first use, stopped when the test binary
// ends. Works as root (the scheduler's filters run as lp) and as an
// ordinary user.
#pragma once

#include <string>
#include <vector>

namespace qvtest {

struct CupsServer {
  bool ok = false;
  std::string error;     // why it could not start
  std::string socket;    // the scheduler's domain socket (CUPS_SERVER)
  std::string outDir;    // where the queues' output files land
};

// The running scheduler; starts it (with the queue "qvfile", the default,
// printing PDF into outDir + "/qvfile.pdf") on first use. The process's
// CUPS_SERVER points at it from then on.
const CupsServer& PrivateCups();
// The document of the newest job as the scheduler received it (it keeps
// every job's document), before any filter; empty when there is none.
std::string LastJobDocument();
// Where the scheduler keeps the document of its newest job (empty when it
// has none), for a document too large to read whole.
std::string LastJobDocumentPath();
// The number of jobs whose document the scheduler received (it keeps them).
int CupsJobsReceived();
// The documents of every job the scheduler received, oldest first.
std::vector<std::string> JobDocumentsReceived();
// The scheduler's page log: a line for each page it printed.
std::string CupsPageLog();
// Time for a job to go through a queue's filters on a loaded machine.
constexpr double kCupsJob = 180;
// The number of jobs the queue was given so far, ended ones included.
int CupsQueueJobs(const std::string& queue = "qvfile");
// Waits until the queue was given at least jobs jobs in all and none of them
// has still to end (pending, held, printing or stopped): only then is its
// output file whole (the scheduler writes it while the job prints, and a
// program that printed may end before). False when not so within the time.
bool WaitForCupsQueue(int jobs, double seconds, const std::string& queue = "qvfile");
// The copies the scheduler holds for the newest job of the queue (the job's
// "copies" attribute; 1 when it has none, as IPP takes it); -1 when the
// queue has no job or the scheduler cannot be asked.
int CupsLastJobCopies(const std::string& queue = "qvfile");
// Adds or replaces a queue named name whose output goes to outDir/name.pdf.
bool AddCupsQueue(const std::string& name, bool makeDefault = false);
// Disables or enables a queue (cupsdisable/cupsenable with a reason).
bool StopCupsQueue(const std::string& name, const std::string& reason);
// Cancels every job of a queue that has not ended, and forgets them.
bool CancelCupsJobs(const std::string& queue = "qvfile");
// Makes a queue refuse new jobs with a reason (cupsreject); StopCupsQueue
// with no reason makes it take them again.
bool RejectCupsJobs(const std::string& name, const std::string& reason);
// Deletes a queue; with the default queue deleted there is none.
bool DeleteCupsQueue(const std::string& name);
// Runs a program with arguments (no shell); its exit status, -1 when it
// could not run.
int RunProgram(const std::vector<std::string>& args, std::string* output = nullptr);

}  // namespace qvtest
