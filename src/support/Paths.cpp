/*
 * Builds paths in the user's folders and around the installed resources, and converts between
 * slash, colon and length-prefixed forms. Home-relative names all pass through QvUserPath, which
 * picks the base folder; the GetUserFolder variants only prepare the name and copy the result out.
 * Results for zero-terminated buffers go through CopyOut, except in AppendURLToClassPath, which
 * checks the room itself before it writes. The length-prefixed functions work on 256-byte buffers
 * and check the length before they store it.
 */
#include "support/Paths.h"

#include <cstdlib>
#include <cstring>

#include "toolbox/Files.h"
#include "toolbox/Resources.h"

namespace {

constexpr size_t kFolderBuffer = 1024;

char* CopyOut(const std::string& text, char* out, size_t outSize) {
  if (!out || outSize == 0) return out;
  // A text as long as the buffer is refused too, since the zero needs a byte: 1024 bytes take at
  // most 1023 characters. Nothing is ever cut short, as half a path could name another file.
  if (text.size() >= outSize) {
    out[0] = '\0';
    return out;
  }
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

// An absolute folder from an environment variable, or the fallback.
std::string EnvFolder(const char* variable, const std::string& fallback) {
  const char* value = std::getenv(variable);
  // A relative or empty value is ignored and the fallback used.
  if (value && value[0] == '/') return QvMacRomanName(value);
  return fallback;
}

// "Library/Preferences" and "Library/Fonts" with what follows them.
bool SpecialFolder(const std::string& name, const char* prefix, std::string* rest) {
  const size_t n = std::strlen(prefix);
  if (name.compare(0, n, prefix) != 0) return false;
  // The prefix must end at a folder boundary: "Library/Fonts/x" matches with rest "/x", but
  // "Library/FontsOld" does not.
  if (name.size() > n && name[n] != '/') return false;
  *rest = name.substr(n);
  return true;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string QvUserPath(const std::string& slashName) {
  const std::string home = QvHomeFolder();
  // A home of "/" becomes empty, so that joining does not produce "//".
  const std::string homeBase = home == "/" ? std::string() : home;
  std::string rest;
  std::string base;
  if (SpecialFolder(slashName, "Library/Preferences", &rest)) {
    base = EnvFolder("XDG_CONFIG_HOME", homeBase + "/.config") + "/quorvel";
  } else if (SpecialFolder(slashName, "Library/Logs", &rest)) {
    base = EnvFolder("XDG_STATE_HOME", homeBase + "/.local/state") + "/quorvel";
  } else if (SpecialFolder(slashName, "Library/Fonts", &rest)) {
    base = EnvFolder("XDG_DATA_HOME", homeBase + "/.local/share") + "/fonts";
  } else {
    return homeBase + "/" + slashName;
  }
  // rest is empty or starts with "/", so it joins directly: "Library/Logs/a.txt" leaves "/a.txt"
  // behind the state folder.
  return base + rest;
}

char* GetUserFolder(char* out, size_t outSize, const char* name) {
  std::string slashes = name ? name : "";
  for (char& c : slashes) {
    if (c == ':') c = '/';
  }
  return CopyOut(QvUserPath(slashes), out, outSize);
}

char* GetUserFolderPosix(char* out, size_t outSize, const char* name) {
  return CopyOut(QvUserPath(name ? name : ""), out, outSize);
}

void PosixToHFS(const char* posix, char* hfsOut, size_t outSize) {
  CopyOut(QvPosixToColon(posix ? posix : ""), hfsOut, outSize);
}

void converttohfs(unsigned char* folder) {
  if (!folder) return;
  const std::string posix(reinterpret_cast<const char*>(folder + 1), folder[0]);
  std::string colon = QvPosixToColon(posix);
  if (colon.empty() || colon.back() != ':') colon += ":";
  // The length byte, 254 characters and the final zero fill the 256 bytes exactly.
  if (colon.size() > 254) colon.clear();
  folder[0] = static_cast<unsigned char>(colon.size());
  std::memcpy(folder + 1, colon.data(), colon.size());
  folder[colon.size() + 1] = 0;
}

void PathNameFromDirID(long dirID, short vRefNum, unsigned char* pathOut) {
  if (!pathOut) return;
  pathOut[0] = 0;
  std::string folder;
  if (!QvFolderOfID(vRefNum, dirID, &folder)) return;
  std::string colon = QvPosixToColon(folder);
  if (colon.back() != ':') colon += ":";
  // No zero is written after this text, so 255 characters fit here, one more than in converttohfs.
  if (colon.size() > 255) return;
  pathOut[0] = static_cast<unsigned char>(colon.size());
  std::memcpy(pathOut + 1, colon.data(), colon.size());
}

char* GetFolderLocation2(char* out) {
  std::string bundle = QvMacRomanName(QvResourcesDir());
  while (bundle.size() > 1 && bundle.back() == '/') bundle.pop_back();
  return CopyOut(bundle, out, kFolderBuffer);
}

char* GetFolderLocation(char* out) {
  std::string bundle = QvMacRomanName(QvResourcesDir());
  while (bundle.size() > 1 && bundle.back() == '/') bundle.pop_back();
  const size_t slash = bundle.rfind('/');
  // The slash is kept: "/opt/quorvel" gives "/opt/".
  return CopyOut(slash == std::string::npos ? std::string("/") : bundle.substr(0, slash + 1), out, kFolderBuffer);
}

OSErr AppendURLToClassPath(const char* fileURL, char* text, size_t textSize) {
  constexpr size_t kPathLimit = 1023;
  if (!fileURL || !text || textSize == 0) return paramErr;
  std::string rest = fileURL;
  static const std::string kScheme = "file://", kLocalHost = "localhost";
  if (rest.compare(0, kScheme.size(), kScheme) != 0) return paramErr;
  rest.erase(0, kScheme.size());
  if (rest.compare(0, kLocalHost.size(), kLocalHost) == 0) rest.erase(0, kLocalHost.size());
  // After the optional "localhost" a path must begin at once, so a URL naming another host ends
  // here.
  if (rest.empty() || rest[0] != '/') return paramErr;
  std::string native;
  for (size_t i = 0; i < rest.size(); ++i) {
    if (rest[i] != '%') {
      native += rest[i];
      continue;
    }
    const int high = i + 2 < rest.size() ? HexDigit(rest[i + 1]) : -1;
    const int low = i + 2 < rest.size() ? HexDigit(rest[i + 2]) : -1;
    // "%20" gives 2 * 16 + 0 = 32, a space. "%00" is refused because a zero byte would end the
    // text early.
    if (high < 0 || low < 0 || (high == 0 && low == 0)) return paramErr;
    native += char(high * 16 + low);
    i += 2;
  }
  if (native.size() > kPathLimit) return paramErr;
  const std::string path = QvMacRomanName(native);
  const size_t length = strnlen(text, textSize);
  // length equals textSize when the text has no terminating zero. Otherwise the colon, the path
  // and a new zero must fit: 10 characters plus a path of 20 need 32 bytes. The checks come before
  // the first write, so a failure leaves the text as it was.
  if (length == textSize || length + 1 + path.size() >= textSize) return paramErr;
  text[length] = ':';
  std::memcpy(text + length + 1, path.c_str(), path.size() + 1);
  return noErr;
}

OSErr pstrinsert(unsigned char* text, const unsigned char* prefix) {
  if (!text || !prefix) return paramErr;
  const size_t total = size_t(text[0]) + prefix[0];
  if (total > 255) return paramErr;
  // The text moves up first, with memmove because the two ranges can overlap; copying the prefix
  // first would overwrite its start. The length byte changes last, since it still counts the bytes
  // to move.
  std::memmove(text + 1 + prefix[0], text + 1, text[0]);
  std::memcpy(text + 1, prefix + 1, prefix[0]);
  text[0] = static_cast<unsigned char>(total);
  return noErr;
}
