// Opening web addresses, the manual, documents and the help page with the
// desktop's opener. Each is handed over as one argument of an argument
// vector; none is ever read by a shell.
#include <cstdio>
#include <string>

#include "app/Services.h"
#include "toolbox/Files.h"
#include "toolbox/Fonts.h"
#include "toolbox/Launch.h"
#include "toolbox/Programs.h"
#include "toolbox/Resources.h"

namespace {

// The opener reads an argument that begins with "-" as an option of its own.
void Open(const std::string& target) {
  if (target.empty() || target[0] == '-') return;
  if (QvIsUnattended()) return;  // nobody would see what opens
  QvOpenWithDesktop(target);
}

std::string PercentEscaped(const std::string& utf8Path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : utf8Path) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '-' || c == '_' || c == '.' || c == '~';
    if (plain) {
      out += char(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

void CPURLHandlerLaunchURL(const char* address) {
  if (!address) return;
  Open(MacRomanToUtf8(address));
}

void CPURLHandlerLaunchPDF(const char* name) {
  if (!name || !*name) return;
  Open(QvResourcesDir() + "/" + MacRomanToUtf8(name));
}

void TestCAppleScript(const char* path) {
  if (!path || !*path) return;
  const std::string macPath = path;
  // A colon path names the file as the Finder script did; a POSIX path is taken as it is.
  const std::string posix = macPath[0] == '/' ? macPath : QvColonToPosix(macPath);
  Open(QvNativePath(posix));
}

std::string QvHelpPageURL() { return "file://" + PercentEscaped(QvResourcesDir() + "/help/index.html"); }
