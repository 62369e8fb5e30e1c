// The shell-tool runner and the printer-queue listing.

#include <cstring>
#include <map>
#include <string>

#include "app/Services.h"
#include "toolbox/Programs.h"

#include "toolbox/CupsLibrary.h"

char* InvokeTool(const char* const* argv, char* out) {
  if (!argv || !argv[0] || !out) return nullptr;
  std::string output;
  if (QvRunProgramOutput(argv, &output, kToolOutputLimit - 1) < 0) return nullptr;
  std::memcpy(out, output.data(), output.size());
  out[output.size()] = 0;
  return out;
}

QvToolRead BSDfread = nullptr;
QvToolOpen BSDpopenFunc = nullptr;
QvToolClose BSDpclose = nullptr;

namespace {

constexpr OSStatus kFrameworkNotFound = -4960;

// The exit status of each program whose output a pipe file holds.
std::map<FILE*, int>& PipeStatus() {
  static std::map<FILE*, int> status;
  return status;
}

// The program runs to its end first; its output then waits in a temporary
// file, which goes away when it is closed.
FILE* OpenToolPipe(const char* const* argv, const char* mode) {
  if (!argv || !argv[0] || !mode || std::strcmp(mode, "r") != 0) return nullptr;
  std::string output;
  const int status = QvRunProgramOutput(argv, &output, kToolOutputLimit);
  if (status < 0) return nullptr;
  FILE* pipe = std::tmpfile();
  if (!pipe) return nullptr;
  if (std::fwrite(output.data(), 1, output.size(), pipe) != output.size()) {
    std::fclose(pipe);
    return nullptr;
  }
  std::rewind(pipe);
  PipeStatus()[pipe] = status;
  return pipe;
}

int CloseToolPipe(FILE* pipe) {
  auto it = PipeStatus().find(pipe);
  if (it == PipeStatus().end()) return -1;
  const int status = it->second;
  PipeStatus().erase(it);
  std::fclose(pipe);
  return status;
}

size_t ReadToolPipe(void* buffer, size_t size, size_t count, FILE* pipe) {
  return std::fread(buffer, size, count, pipe);
}

}  // namespace

Boolean RunningOnCarbonX() { return true; }

OSStatus LoadFrameworkBundle(const char* name, const char** bundle) {
  if (!bundle) return -1;
  *bundle = nullptr;
  static const char kSystem[] = "System.framework";
  if (!name || std::strcmp(name, kSystem) != 0) return kFrameworkNotFound;
  *bundle = kSystem;
  return 0;
}

void maintools() {
  const char* bundle = nullptr;
  if (!RunningOnCarbonX() || LoadFrameworkBundle("System.framework", &bundle) != 0) return;
  BSDfread = ReadToolPipe;
  BSDpopenFunc = OpenToolPipe;
  BSDpclose = CloseToolPipe;
}

char* GetPrinterPorts(char* out) {
  if (!out) return out;
  out[0] = 0;
  cups_dest_t* dests = nullptr;
  if (!QvCupsAvailable()) return out;
  const int count = QvCups().cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  size_t used = 0;
  for (int i = 0; i < count; ++i) {
    // The queues themselves, as the scheduler lists them; not their
    // instances (saved option sets of a queue).
    if (dests[i].instance || !dests[i].name) continue;
    const size_t n = std::strlen(dests[i].name);
    if (used + n + 2 > kToolOutputLimit) break;
    std::memcpy(out + used, dests[i].name, n);
    used += n;
    out[used++] = '\r';
    out[used] = 0;
  }
  QvCups().cupsFreeDests(count, dests);
  return out;
}
