// The settings comment of a reopened EPS: any file is opened as an EPS. One
// that is refused writes nothing, and when its comment could not be read at
// all (message 87) the settings are as they were; one that is accepted
// round-trips: the comment of the settings it gave, written into an EPS and
// opened again, gives the same settings.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "FuzzKit.h"
#include "app/EventHandlers.h"
#include "app/ScriptStrings.h"
#include "codes/Codes.h"
#include "state/Shared.h"

namespace {

int gLastMessage = 0;
void NoteMessage(int number, const char*) { gLastMessage = number; }
void NoRedraw() {}

OSErr Open(const std::string& path) {
  AppleEvent event;
  event.eventClass = kCoreEventClass;
  event.eventID = kAEOpenDocuments;
  event.hasDirectObject = true;
  event.directObject = {path};
  return DoAEOpen(&event);
}

// The files of the scratch folder besides the input.
int OtherFiles(const std::string& input) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(input).parent_path(), ec))
    if (e.path() != input) ++n;
  return n;
}

// The settings a reopened file meets: a code type with its size and
// height, as the application always has them.
void Start() {
  fuzzkit::Reset();
  QvSetMessageHooks({NoteMessage, NoRedraw});
  gLastMessage = 0;
  parseCodeType("EAN 13");
  Siz = 100;
  Hei = cuHei = 20;
  black2 = 100;
}

void Fail(const char* what) {
  std::fprintf(stderr, "SettingsComment: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzkit::Start();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Start();
  const std::string path = fuzzkit::WriteScratch("reopened.eps", data, size);
  if (path.size() > 254) return 0;
  const std::string before = QvSettingsComment();
  if (Open(path) != noErr) {
    if (gLastMessage == 87 && QvSettingsComment() != before) Fail("an unreadable comment changed the settings");
    if (OtherFiles(path) != 0) Fail("a refused file wrote a file");
    return 0;
  }
  const std::string first = QvSettingsComment();
  const std::string again = "%!PS-Adobe-3.0 EPSF-3.0\r%%BoundingBox: 0 0 1 1\r%%Creator: Quorvel\r" + first;
  Start();
  const std::string copy = fuzzkit::WriteScratch("again.eps", reinterpret_cast<const uint8_t*>(again.data()), again.size());
  if (Open(copy) != noErr) Fail("the comment of accepted settings was refused");
  if (QvSettingsComment() != first) Fail("the comment of accepted settings read back as other settings");
  std::remove(copy.c_str());
  return 0;
}
