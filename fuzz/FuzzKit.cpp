/*
 * Start must run once before the rest, because it chooses the scratch folder, makes it the current
 * folder and has it removed at exit; WriteScratch builds its paths from that stored name. Reset
 * follows before an input and installs the quiet message hooks last, so a target with hooks of its
 * own sets them after it.
 */
#include "FuzzKit.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/EventHandlers.h"
#include "app/Shell.h"
#include "state/Shared.h"
#include "codes/Codes.h"
#include "eps/Eps.h"
#include "label/Batch.h"

namespace fuzzkit {
namespace {

std::string gScratch;

void QuietMessage(int, const char*) {}
void NoRedraw() {}

}  // namespace

void Start() {
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  // Every input becomes a file: a folder in memory when there is one.
  std::error_code error;
  const std::filesystem::path base =
      std::filesystem::is_directory("/dev/shm", error) && access("/dev/shm", W_OK) == 0
          ? std::filesystem::path("/dev/shm")
          : std::filesystem::temp_directory_path();
  // The process id in the name keeps fuzzers running side by side out of each other's files.
  gScratch = (base / ("quorvel-fuzz-" + std::to_string(getpid()))).string();
  std::filesystem::create_directories(gScratch);
  // Nothing an input asks for is written outside the scratch folder.
  std::filesystem::current_path(gScratch);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(gScratch, ignored);
  });
}

void Reset() {
  QvResetSharedRecords();
  QvResetMessagesRaised();
  QvResetMainFields();
  QvDefaultSheetRunHooks();
  QvResetPanelFields();
  QvForgetOpenedSettings();
  QvConnectFloors();
  QvSetMessageHooks({QuietMessage, NoRedraw});
}

std::string WriteScratch(const char* name, const uint8_t* data, size_t size) {
  const std::string path = gScratch + "/" + name;
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    // A null data pointer is allowed with size 0 and gives an empty file.
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  return path;
}

}  // namespace fuzzkit
