#include "common/PrintWalk.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "app/BusService.h"
#include "common/Cups.h"
#include "common/SheetFixture.h"
#include "common/TestKit.h"
#include "common/Xvfb.h"
#include "label/LabelItems.h"

namespace qvtest {

std::string WriteLongSerialSheet(const std::string& folder) {
  const std::string path = folder + "/long-serial.lbl";
  std::filesystem::copy_file(SheetFixturePath(), path, std::filesystem::copy_options::overwrite_existing);
  ChangeLabelItem(path, 0, [](LabelItem* ean) {
    ean->humanBits = int16_t((ean->humanBits & 1) | (1 << 1));
    std::snprintf(ean->chMainCode, sizeof ean->chMainCode, "500000000001\v\v");
    std::snprintf(ean->serPos, sizeof ean->serPos, "500000000001\v\v");
    std::snprintf(ean->serEnd, sizeof ean->serEnd, "599999999999");
    std::snprintf(ean->incAmount, sizeof ean->incAmount, "000000000001");
    ean->len1 = 12;
  });
  return path;
}

bool PrintManyLabels(const User& user, long labels, const std::string& pdf) {
  // Called once the program has taken its name on the bus.
  const std::vector<std::string> call{"gdbus", "call", "--session", "--timeout", "120", "--dest", kBusName,
                                      "--object-path", kBusPath, "--method",
                                      std::string(kBusInterface) + ".PrintDocuments",
                                      "['{number:\"" + std::to_string(labels) + "\"}']"};
  std::string answer;
  if (!WaitUntil([&] { return RunProgram(call, &answer) == 0 || answer.find("ServiceUnknown") == std::string::npos; },
                 kAppStep) ||
      answer.find("Error") != std::string::npos)
    return false;
  const unsigned long window = user.Window(kPrintTitle);
  if (window == 0 || !user.Keys({"Return"})) return false;
  // The print dialog: the window of that title that is not the print window.
  if (user.OtherWindow(kPrintTitle, window) == 0) return false;
  // The list of destinations starts 30 pixels down, its rows 11 to 20
  // pixels high: the one queue of the test's scheduler, then "Save as PDF".
  if (pdf.empty()) return user.Click(kPrintTitle, 60, 30 + 5) && user.Keys({"Return"});
  if (!user.Click(kPrintTitle, 60, 30 + 20) || !user.Keys({"Return"}) || user.Window("Save") == 0) return false;
  return user.Type(pdf) && user.Keys({"Return"});
}

long PeakResidentKb(int pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    long kb = 0;
    if (std::sscanf(line.c_str(), "VmHWM: %ld kB", &kb) == 1) return kb;
  }
  return -1;
}

bool ResetPeakResident(int pid) {
  std::ofstream refs("/proc/" + std::to_string(pid) + "/clear_refs");
  refs << "5";  // the peak resident size, and nothing else
  refs.flush();
  return bool(refs);
}

}  // namespace qvtest
