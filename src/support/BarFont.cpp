// The bar font installer: the application's own bar font copied into the
// user's font folder, so that other programs of the user have it too.
#include <filesystem>
#include <string>
#include <system_error>

#include "support/Desktop.h"
#include "support/Paths.h"
#include "toolbox/Files.h"
#include "toolbox/Fonts.h"
#include "toolbox/Programs.h"

namespace {

constexpr const char* kBarFontFile = "Quorvel.otf";

}  // namespace

std::string QvInstalledBarFontPath() {
  char path[1024];
  // Appended, not added to a temporary: g++ 12 at -O2 warns of a bound it
  // imagines in the temporary's copy.
  std::string name = "Library:Fonts:";
  name += kBarFontFile;
  GetUserFolder(path, name.c_str());
  return QvNativePath(path);
}

void Installfont(const char*) {
  namespace fs = std::filesystem;
  std::error_code ec;
  const std::string destination = QvInstalledBarFontPath();
  if (destination.empty()) return;
  if (fs::is_regular_file(destination, ec) && fs::file_size(destination, ec) > 0 && !ec) return;
  const std::string source = QvFontFile(QvFontNumber("Quorvel"), 0);
  if (source.empty() || !fs::is_regular_file(source, ec) || fs::equivalent(source, destination, ec)) return;
  const fs::path folder = fs::path(destination).parent_path();
  fs::create_directories(folder, ec);
  // Copied beside the destination and renamed over it only when whole, so
  // that an interrupted copy never leaves a damaged font for fontconfig.
  const fs::path part = folder / (std::string(".") + kBarFontFile + ".part");
  fs::remove(part, ec);
  if (!fs::copy_file(source, part, fs::copy_options::overwrite_existing, ec) || ec) {
    fs::remove(part, ec);
    return;
  }
  fs::rename(part, destination, ec);
  if (ec) {
    fs::remove(part, ec);
    return;
  }
  const std::string folderText = folder.string();
  const char* argv[] = {"fc-cache", folderText.c_str(), nullptr};
  QvRunProgram(argv);
}
