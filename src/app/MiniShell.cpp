// The shell-tool runner and the printer-queue listing.
#include <cups/cups.h>

#include <cstring>
#include <string>

#include "app/Services.h"
#include "toolbox/Programs.h"

char* InvokeTool(const char* const* argv, char* out) {
  if (!argv || !argv[0] || !out) return nullptr;
  std::string output;
  if (QvRunProgramOutput(argv, &output, kToolOutputLimit - 1) < 0) return nullptr;
  std::memcpy(out, output.data(), output.size());
  out[output.size()] = 0;
  return out;
}

char* GetPrinterPorts(char* out) {
  if (!out) return out;
  out[0] = 0;
  cups_dest_t* dests = nullptr;
  const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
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
  cupsFreeDests(count, dests);
  return out;
}
