#include "toolbox/Files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/random.h>
#include <sys/xattr.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <utility>
#include <vector>

#include "toolbox/Fonts.h"

namespace {

constexpr const char* kFinderInfoAttr = "user.com.apple.FinderInfo";
constexpr size_t kFinderInfoSize = 32;
constexpr long kFirstFolderID = 16;  // ids below are the root's and reserved

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty() || folder == "/") return "/" + name;
  return folder + "/" + name;
}

std::vector<std::string> Split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts;
}

std::string SwapColonsAndSlashes(std::string name) {
  for (char& c : name) {
    if (c == ':')
      c = '/';
    else if (c == '/')
      c = ':';
  }
  return name;
}

// The names of an absolute POSIX path with "." and ".." resolved.
std::vector<std::string> PosixNames(const std::string& absolute) {
  std::vector<std::string> names;
  for (const std::string& part : Split(absolute, '/')) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    names.push_back(part);
  }
  return names;
}

bool SameVolumeName(const std::string& a) {
  const std::string b = kQvVolumeName;
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

OSErr ErrnoToOSErr(int e, OSErr missing) {
  switch (e) {
    case 0: return noErr;
    case ENOENT: return missing;
    case ENOTDIR: return dirNFErr;
    case EEXIST: return dupFNErr;
    case EACCES:
    case EPERM: return permErr;
    case EROFS: return wrPermErr;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return dskFulErr;
    case ENAMETOOLONG: return bdNamErr;
    case EISDIR: return notAFileErr;
    case EMFILE:
    case ENFILE: return tmfoErr;
    default: return ioErr;
  }
}

// ---------------------------------------------------------------------------
// Folder ids.

struct FolderTable {
  std::map<std::string, long> ids;
  std::vector<std::string> folders;  // id kFirstFolderID + i
};

FolderTable& Folders() {
  static FolderTable t;
  return t;
}

std::string NormalFolder(const std::string& posixFolder) {
  std::string path;
  for (const std::string& name : PosixNames(posixFolder)) path += "/" + name;
  return path.empty() ? "/" : path;
}

// ---------------------------------------------------------------------------
// Open files.

struct OpenFile {
  int fd = -1;
  bool writable = false;
  OSErr firstErr = noErr;
  // The file position, which only the calls here move, and the file's
  // length while only this reference can change it (a file it created, whose
  // path nobody else was given); -1 when not known.
  long pos = 0;
  long size = -1;
  // A replacement: its temporary file (empty while the file has no name
  // yet: unnamed), the target, and the folders it made (outermost first);
  // native paths.
  bool unnamed = false;
  std::string temporary;
  std::string target;
  std::vector<std::string> madeFolders;
};

std::vector<OpenFile>& Refs() {
  static std::vector<OpenFile> refs;
  return refs;
}

OpenFile* RefOf(short refNum) {
  std::vector<OpenFile>& refs = Refs();
  if (refNum < 1 || size_t(refNum) > refs.size()) return nullptr;
  OpenFile* f = &refs[size_t(refNum) - 1];
  return f->fd >= 0 ? f : nullptr;
}

OSErr Note(OpenFile* f, OSErr err) {
  if (f && err != noErr && f->firstErr == noErr) f->firstErr = err;
  return err;
}

// A new reference for an open descriptor, which takes the file over; 0 when
// the table is full (the descriptor is closed then, the rest left to the caller).
short AddRef(OpenFile&& file) {
  std::vector<OpenFile>& refs = Refs();
  size_t slot = 0;
  while (slot < refs.size() && refs[slot].fd >= 0) ++slot;
  if (slot >= size_t(SHRT_MAX)) {
    close(file.fd);
    return 0;
  }
  if (slot == refs.size()) refs.emplace_back();
  refs[slot] = std::move(file);
  return static_cast<short>(slot + 1);
}

std::string NativeFolderOf(const std::string& native) {
  const size_t slash = native.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return native.substr(0, slash);
}

// Makes the folders missing on the way to folder; those made, outermost first.
bool MakeFolders(const std::string& folder, std::vector<std::string>* made) {
  std::vector<std::string> missing;
  std::string at = folder;
  struct stat st;
  while (!at.empty() && at != "/" && at != "." && lstat(at.c_str(), &st) != 0 && errno == ENOENT) {
    missing.push_back(at);
    at = NativeFolderOf(at);
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (mkdir(it->c_str(), 0777) != 0) return false;
    made->push_back(*it);
  }
  return true;
}

// Removes the temporary file of a replacement and the folders it made (an
// unnamed file goes by itself once closed).
void DropReplacement(const OpenFile& f) {
  if (!f.temporary.empty()) unlink(f.temporary.c_str());
  for (auto it = f.madeFolders.rbegin(); it != f.madeFolders.rend(); ++it) rmdir(it->c_str());
}

// Random bits for temporary names, from a generator seeded once per process.
uint64_t RandomBits() {
  static uint64_t state = [] {
    uint64_t seed = 0;
    if (getrandom(&seed, sizeof seed, 0) != ssize_t(sizeof seed)) seed = uint64_t(time(nullptr));
    return seed ^ (uint64_t(getpid()) << 32);
  }();
  // splitmix64
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Calls make(path) with new temporary names in a folder (native),
// ".quorvel-" and six letters or digits, until one is not taken: make's
// result (a descriptor or 0), with the path in *nativePath, or -1 with errno.
template <typename Make>
int OnTemporaryName(const std::string& nativeFolder, std::string* nativePath, Make make) {
  static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  const std::string base = (nativeFolder == "/" ? std::string() : nativeFolder) + "/.quorvel-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string path = base;
    uint64_t r = RandomBits();
    for (int i = 0; i < 6; ++i, r /= 62) path += kLetters[r % 62];
    const int result = make(path.c_str());
    if (result >= 0) {
      *nativePath = std::move(path);
      return result;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

// A new temporary file in a folder (native): its descriptor, or -1 with
// errno. It is created as any new file is, so it gets the permissions the
// umask (or the folder's default ACL) leaves.
int MakeTemporary(const std::string& nativeFolder, std::string* nativePath) {
  return OnTemporaryName(nativeFolder, nativePath,
                         [](const char* path) { return open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666); });
}

// An unnamed file in a folder (native), made as any new file is, which
// takes a name only once it is linked (LinkUnnamed): its descriptor, or -1
// with errno (EOPNOTSUPP, EISDIR or EINVAL where the file system or kernel
// has no unnamed files). A file that never gets its name, however the
// process ends, leaves nothing behind. Every kernel that has unnamed files
// lets their opener link them through their entry in /proc, so without
// /proc there are none.
int MakeUnnamed(const std::string& nativeFolder) {
  static const bool linkable = access("/proc/self/fd", X_OK) == 0;
  if (!linkable) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return open(nativeFolder.c_str(), O_RDWR | O_TMPFILE | O_CLOEXEC, 0666);
}

// Gives an unnamed file a name; fails with EEXIST when the name is taken.
// By its descriptor where the kernel allows it (Linux 6.10 on lets the
// file's opener), which costs less than the way through /proc; a kernel
// that does not says ENOENT, and then /proc serves for the rest of the run.
int LinkUnnamed(int fd, const char* nativePath) {
  static bool byDescriptor = true;
  if (byDescriptor) {
    if (linkat(fd, "", AT_FDCWD, nativePath, AT_EMPTY_PATH) == 0) return 0;
    if (errno != ENOENT) return -1;
  }
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  const int result = linkat(AT_FDCWD, self, AT_FDCWD, nativePath, AT_SYMLINK_FOLLOW);
  if (result == 0) byDescriptor = false;
  return result;
}

bool UnnamedRefused(int e) { return e == EOPNOTSUPP || e == EISDIR || e == EINVAL; }

// True when a name holds something that is not a regular file (a link is
// not followed); *exists, when asked for, says whether it holds anything.
bool NativeIsNonRegular(const std::string& native, bool* exists = nullptr) {
  struct stat st;
  const bool found = lstat(native.c_str(), &st) == 0;
  if (exists) *exists = found;
  return found && !S_ISREG(st.st_mode);
}

std::string PStringText(ConstStr255Param s) {
  return s ? std::string(reinterpret_cast<const char*>(s + 1), s[0]) : std::string();
}

}  // namespace

// ---------------------------------------------------------------------------
// Paths.

std::string QvNativePath(const std::string& posix) { return MacRomanToUtf8(posix.c_str()); }

std::string QvMacRomanName(const std::string& native) { return Utf8ToMacRoman(native); }

std::string QvHomeFolder() {
  std::string home;
  const char* env = std::getenv("HOME");
  if (env && env[0] == '/') {
    home = env;
  } else if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') {
    home = pw->pw_dir;
  } else {
    home = "/";
  }
  return NormalFolder(QvMacRomanName(home));
}

std::string QvCurrentFolder() {
  std::vector<char> buffer(PATH_MAX + 1);
  if (!getcwd(buffer.data(), buffer.size())) return "/";
  return NormalFolder(QvMacRomanName(buffer.data()));
}

std::string QvPosixToColon(const std::string& posix) {
  if (posix.empty()) return std::string();
  std::string absolute;
  if (posix[0] == '~' && (posix.size() == 1 || posix[1] == '/'))
    absolute = QvHomeFolder() + posix.substr(1);
  else if (posix[0] == '/')
    absolute = posix;
  else
    absolute = Join(QvCurrentFolder(), posix);
  std::string colon = kQvVolumeName;
  const std::vector<std::string> names = PosixNames(absolute);
  if (names.empty()) return colon + ":";
  for (const std::string& name : names) colon += ":" + SwapColonsAndSlashes(name);
  return colon;
}

std::string QvColonToPosix(const std::string& colon) {
  const size_t first = colon.find(':');
  if (first == std::string::npos || first == 0) return std::string();
  if (!SameVolumeName(colon.substr(0, first))) return std::string();
  std::string rest = colon.substr(first + 1);
  const bool folder = !rest.empty() && rest.back() == ':';
  if (folder) rest.pop_back();
  std::vector<std::string> names;
  if (!rest.empty()) {
    for (const std::string& part : Split(rest, ':')) {
      if (part.empty()) {  // "::" climbs one folder
        if (!names.empty()) names.pop_back();
        continue;
      }
      names.push_back(SwapColonsAndSlashes(part));
    }
  }
  if (names.empty()) return "/";
  std::string posix;
  for (const std::string& name : names) posix += "/" + name;
  if (folder) posix += "/";
  return posix;
}

OSErr QvResolvePath(const std::string& name, short vRefNum, long dirID, std::string* posix) {
  posix->clear();
  if (name.empty() || name.size() > kQvMaxPath || name.find('\0') != std::string::npos) return bdNamErr;
  std::string path;
  if (name[0] == '/') {
    path = name;
  } else if (name[0] == '~' && (name.size() == 1 || name[1] == '/')) {
    path = QvHomeFolder() + name.substr(1);
  } else if (name[0] != ':' && name.find(':') != std::string::npos) {
    path = QvColonToPosix(name);
    if (path.empty()) return nsvErr;
  } else {
    std::string folder;
    if (!QvFolderOfID(vRefNum, dirID, &folder))
      return vRefNum == 0 || vRefNum == kQvVolumeRef ? dirNFErr : nsvErr;
    if (name[0] == ':') {
      std::string base = QvPosixToColon(folder);
      if (!base.empty() && base.back() == ':') base.pop_back();
      path = QvColonToPosix(base + name);
    } else {
      path = Join(folder, name);
    }
  }
  if (path.size() > kQvMaxPath) return bdNamErr;
  *posix = path;
  return noErr;
}

// ---------------------------------------------------------------------------
// Folder ids.

long QvFolderID(const std::string& posixFolder) {
  const std::string folder = NormalFolder(posixFolder);
  if (folder == "/") return kQvRootFolderID;
  FolderTable& t = Folders();
  const auto found = t.ids.find(folder);
  if (found != t.ids.end()) return found->second;
  const long id = kFirstFolderID + long(t.folders.size());
  t.folders.push_back(folder);
  t.ids.emplace(folder, id);
  return id;
}

bool QvFolderOfID(short vRefNum, long dirID, std::string* posixFolder) {
  if (vRefNum != 0 && vRefNum != kQvVolumeRef) return false;
  if (dirID == 0) {
    *posixFolder = QvCurrentFolder();
    return true;
  }
  if (dirID == kQvRootFolderID) {
    *posixFolder = "/";
    return true;
  }
  const FolderTable& t = Folders();
  if (dirID < kFirstFolderID || dirID - kFirstFolderID >= long(t.folders.size())) return false;
  *posixFolder = t.folders[size_t(dirID - kFirstFolderID)];
  return true;
}

OSErr HGetVol(StringPtr volName, short* vRefNum, long* dirID) {
  if (volName) {
    const size_t n = std::strlen(kQvVolumeName);
    volName[0] = static_cast<unsigned char>(n);
    std::memcpy(volName + 1, kQvVolumeName, n);
  }
  if (vRefNum) *vRefNum = kQvVolumeRef;
  if (dirID) *dirID = QvFolderID(QvCurrentFolder());
  return noErr;
}

// ---------------------------------------------------------------------------
// Files.

OSErr QvCreateFile(const std::string& name, short vRefNum, long dirID, OSType creator, OSType fileType) {
  std::string path;
  if (OSErr err = QvResolvePath(name, vRefNum, dirID, &path)) return err;
  const int fd = open(QvNativePath(path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return ErrnoToOSErr(errno, dirNFErr);
  unsigned char info[kFinderInfoSize] = {};
  for (int i = 0; i < 4; ++i) {
    info[i] = static_cast<unsigned char>(fileType >> (24 - 8 * i));
    info[4 + i] = static_cast<unsigned char>(creator >> (24 - 8 * i));
  }
  // File systems without extended attributes simply keep no type.
  (void)fsetxattr(fd, kFinderInfoAttr, info, sizeof info, 0);
  close(fd);
  return noErr;
}

OSErr HCreate(short vRefNum, long dirID, ConstStr255Param fileName, OSType creator, OSType fileType) {
  return QvCreateFile(PStringText(fileName), vRefNum, dirID, creator, fileType);
}

OSErr QvOpenFile(const std::string& name, short vRefNum, long dirID, SInt8 permission, short* refNum) {
  if (!refNum) return paramErr;
  *refNum = 0;
  std::string path;
  if (OSErr err = QvResolvePath(name, vRefNum, dirID, &path)) return err;
  const bool writable = permission != fsRdPerm;
  // Opened without waiting: a FIFO would wait here for a writer for ever.
  const int fd = open(QvNativePath(path).c_str(), (writable ? O_RDWR : O_RDONLY) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return ErrnoToOSErr(errno, fnfErr);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    return notAFileErr;
  }
  OpenFile file;
  file.fd = fd;
  file.writable = writable;
  *refNum = AddRef(std::move(file));
  return *refNum ? noErr : tmfoErr;
}

OSErr HOpen(short vRefNum, long dirID, ConstStr255Param fileName, SInt8 permission, short* refNum) {
  return QvOpenFile(PStringText(fileName), vRefNum, dirID, permission, refNum);
}

OSErr FSRead(short refNum, long* count, void* buffer) {
  OpenFile* f = RefOf(refNum);
  if (!count) return paramErr;
  if (!f) {
    *count = 0;
    return rfNumErr;
  }
  if (*count < 0 || (*count > 0 && !buffer)) {
    *count = 0;
    return Note(f, paramErr);
  }
  long done = 0;
  char* p = static_cast<char*>(buffer);
  while (done < *count) {
    const ssize_t n = read(f->fd, p + done, size_t(*count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      f->pos += done;
      *count = done;
      return Note(f, ioErr);
    }
    if (n == 0) break;
    done += long(n);
  }
  f->pos += done;
  const OSErr err = done < *count ? eofErr : noErr;
  *count = done;
  return Note(f, err);
}

namespace {

// The position after written bytes, and the length they may have grown.
void Moved(OpenFile* f, long written) {
  f->pos += written;
  if (f->size >= 0 && f->pos > f->size) f->size = f->pos;
}

}  // namespace

OSErr FSWrite(short refNum, long* count, const void* buffer) {
  OpenFile* f = RefOf(refNum);
  if (!count) return paramErr;
  if (!f) {
    *count = 0;
    return rfNumErr;
  }
  if (!f->writable) {
    *count = 0;
    return Note(f, wrPermErr);
  }
  if (*count < 0 || (*count > 0 && !buffer)) {
    *count = 0;
    return Note(f, paramErr);
  }
  long done = 0;
  const char* p = static_cast<const char*>(buffer);
  while (done < *count) {
    const ssize_t n = write(f->fd, p + done, size_t(*count - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      Moved(f, done);
      *count = done;
      return Note(f, ErrnoToOSErr(n < 0 ? errno : ENOSPC, ioErr));
    }
    done += long(n);
  }
  Moved(f, done);
  *count = done;
  return noErr;
}

OSErr QvWritePieces(short refNum, const QvBytes* pieces, int pieceCount, long* count) {
  if (!count) return paramErr;
  *count = 0;
  OpenFile* f = RefOf(refNum);
  if (!f) return rfNumErr;
  if (!f->writable) return Note(f, wrPermErr);
  constexpr int kMostPieces = 8;
  if (pieceCount < 0 || pieceCount > kMostPieces || (pieceCount > 0 && !pieces)) return Note(f, paramErr);
  iovec io[kMostPieces];
  int n = 0;
  size_t total = 0;
  for (int i = 0; i < pieceCount; ++i) {
    if (pieces[i].length == 0) continue;
    if (!pieces[i].bytes) return Note(f, paramErr);
    io[n].iov_base = const_cast<void*>(pieces[i].bytes);
    io[n].iov_len = pieces[i].length;
    total += pieces[i].length;
    ++n;
  }
  size_t done = 0;
  int first = 0;
  while (done < total) {
    const ssize_t w = writev(f->fd, io + first, n - first);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      Moved(f, long(done));
      *count = long(done);
      return Note(f, ErrnoToOSErr(w < 0 ? errno : ENOSPC, ioErr));
    }
    done += size_t(w);
    // A short write: on from the first byte not written.
    size_t left = size_t(w);
    while (first < n && left >= io[first].iov_len) {
      left -= io[first].iov_len;
      ++first;
    }
    if (first < n && left > 0) {
      io[first].iov_base = static_cast<char*>(io[first].iov_base) + left;
      io[first].iov_len -= left;
    }
  }
  Moved(f, long(done));
  *count = long(done);
  return noErr;
}

OSErr FSClose(short refNum) {
  OpenFile* f = RefOf(refNum);
  if (!f) return rfNumErr;
  const int result = close(f->fd);
  DropReplacement(*f);  // a replacement closed without its commit is abandoned
  *f = OpenFile{};
  return result == 0 ? noErr : ioErr;
}

// ---------------------------------------------------------------------------
// Replacements.

OSErr QvBeginReplacement(const std::string& target, OSType creator, OSType fileType, bool makeFolders,
                         short* refNum) {
  if (!refNum) return paramErr;
  *refNum = 0;
  if (target.empty() || target.back() == '/' || target.size() > kQvMaxPath ||
      target.find('\0') != std::string::npos)
    return bdNamErr;
  const std::string native = QvNativePath(target);
  bool exists = false;
  if (NativeIsNonRegular(native, &exists)) return notAFileErr;
  OpenFile file;
  file.writable = true;
  file.target = native;
  const std::string folder = NativeFolderOf(native);
  auto failed = [&file] {
    const int e = errno;
    DropReplacement(file);
    return ErrnoToOSErr(e, dirNFErr);
  };
  // A name not taken yet gets an unnamed file, which takes the name once
  // whole: fewer calls than a temporary file renamed, and nothing is left
  // behind by a process that ends meanwhile. A file to replace (or a file
  // system without unnamed files) gets a temporary file renamed over it.
  if (!exists) {
    file.fd = MakeUnnamed(folder);
    if (file.fd < 0 && errno == ENOENT && makeFolders) {
      if (!MakeFolders(folder, &file.madeFolders)) return failed();
      file.fd = MakeUnnamed(folder);
    }
    if (file.fd < 0 && !UnnamedRefused(errno)) return failed();
    file.unnamed = file.fd >= 0;
  }
  if (!file.unnamed) {
    if (makeFolders && !exists && !MakeFolders(folder, &file.madeFolders)) return failed();
    file.fd = MakeTemporary(folder, &file.temporary);
    if (file.fd < 0) return failed();
  }
  file.size = 0;  // new, and nobody else knows its name
  unsigned char info[kFinderInfoSize] = {};
  for (int i = 0; i < 4; ++i) {
    info[i] = static_cast<unsigned char>(fileType >> (24 - 8 * i));
    info[4 + i] = static_cast<unsigned char>(creator >> (24 - 8 * i));
  }
  (void)fsetxattr(file.fd, kFinderInfoAttr, info, sizeof info, 0);
  *refNum = AddRef(std::move(file));
  if (*refNum == 0) {
    DropReplacement(file);
    return tmfoErr;
  }
  return noErr;
}

namespace {

// Gives an unnamed file a temporary name in its target's folder, so that it
// goes on as a temporary file; -1 with errno when it cannot.
int NameTemporarily(OpenFile* f) {
  if (OnTemporaryName(NativeFolderOf(f->target), &f->temporary,
                      [f](const char* path) { return LinkUnnamed(f->fd, path); }) < 0)
    return -1;
  f->unnamed = false;
  return 0;
}

}  // namespace

std::string QvReplacementPath(short refNum) {
  OpenFile* f = RefOf(refNum);
  if (!f || (f->temporary.empty() && !f->unnamed)) return std::string();
  // Whoever gets the path may write the file, so it needs one.
  if (f->unnamed && NameTemporarily(f) != 0) {
    Note(f, ErrnoToOSErr(errno, ioErr));
    return std::string();
  }
  f->size = -1;  // whoever gets the path may write the file
  return QvMacRomanName(f->temporary);
}

OSErr QvCommitReplacement(short refNum) {
  OpenFile* f = RefOf(refNum);
  if (!f) return rfNumErr;
  if (f->temporary.empty() && !f->unnamed) return FSClose(refNum);
  OpenFile file = std::move(*f);
  *f = OpenFile{};
  OSErr err = file.firstErr;
  // An unnamed file takes the target's name while it is open: only when the
  // name is still free, so one taken meanwhile is replaced as any other is,
  // from a temporary name.
  bool named = false;
  if (file.unnamed && err == noErr) {
    if (LinkUnnamed(file.fd, file.target.c_str()) == 0)
      named = true;
    else if (errno != EEXIST || NameTemporarily(&file) != 0)
      err = ErrnoToOSErr(errno, ioErr);
  }
  if (close(file.fd) != 0 && err == noErr) err = ioErr;
  if (named) {
    // A file whose close failed is not kept under the name it just took.
    if (err != noErr) {
      unlink(file.target.c_str());
      DropReplacement(file);
    }
    return err;
  }
  if (err == noErr && NativeIsNonRegular(file.target)) err = notAFileErr;
  if (err == noErr && rename(file.temporary.c_str(), file.target.c_str()) != 0) err = ErrnoToOSErr(errno, ioErr);
  if (err != noErr) DropReplacement(file);
  return err;
}

void QvAbandonReplacement(short refNum) { FSClose(refNum); }

void QvAbandonAllReplacements() {
  for (const OpenFile& f : Refs())
    if (f.fd >= 0 && (f.unnamed || !f.temporary.empty())) DropReplacement(f);
}

OSErr QvOpenTemporaryFile(const std::string& folder, short* refNum, std::string* path) {
  if (!refNum || !path) return paramErr;
  *refNum = 0;
  std::string native;
  const int fd = MakeTemporary(QvNativePath(folder.empty() ? "." : folder), &native);
  if (fd < 0) return ErrnoToOSErr(errno, dirNFErr);
  OpenFile file;
  file.fd = fd;
  file.writable = true;
  *refNum = AddRef(std::move(file));
  if (*refNum == 0) {
    unlink(native.c_str());
    return tmfoErr;
  }
  *path = QvMacRomanName(native);
  return noErr;
}

OSErr QvOpenScratchFile(short* refNum, std::string* folder) {
  if (!refNum) return paramErr;
  *refNum = 0;
  std::error_code ec;
  std::string where = std::filesystem::temp_directory_path(ec).string();
  if (ec || where.empty()) where = "/tmp";
  if (folder) *folder = QvMacRomanName(where);
  std::string native;
  const int fd = MakeTemporary(where, &native);
  if (fd < 0) return ErrnoToOSErr(errno, dirNFErr);
  unlink(native.c_str());  // open, it lives on without a name
  OpenFile file;
  file.fd = fd;
  file.writable = true;
  *refNum = AddRef(std::move(file));
  return *refNum == 0 ? tmfoErr : noErr;
}

void QvSetFileAttribute(short refNum, const char* name, const void* value, size_t size) {
  if (OpenFile* f = RefOf(refNum)) (void)fsetxattr(f->fd, name, value, size, 0);
}

bool QvGetFileAttribute(short refNum, const char* name, size_t limit, std::vector<unsigned char>* value) {
  OpenFile* f = RefOf(refNum);
  if (!f) return false;
  const ssize_t size = fgetxattr(f->fd, name, nullptr, 0);
  if (size < 0 || size_t(size) > limit) return false;
  value->resize(size_t(size));
  // It may change between the two calls: what the second gives is kept.
  const ssize_t got = size > 0 ? fgetxattr(f->fd, name, value->data(), value->size()) : 0;
  if (got < 0) return false;
  value->resize(size_t(got));
  return true;
}

OSErr QvDeleteFile(const std::string& path) {
  if (unlink(QvNativePath(path).c_str()) == 0 || errno == ENOENT) return noErr;
  return ErrnoToOSErr(errno, fnfErr);
}

bool QvIsNonRegular(const std::string& path) { return NativeIsNonRegular(QvNativePath(path)); }

std::FILE* QvOpenRegularForReading(const std::string& nativePath) {
  // Opened without waiting, so that a FIFO cannot hold the open; reads then
  // block again as usual.
  const int fd = open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return nullptr;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
    close(fd);
    errno = EINVAL;
    return nullptr;
  }
  std::FILE* f = fdopen(fd, "rb");
  if (!f) close(fd);
  return f;
}

bool QvExistsNotRegular(const std::string& nativePath) {
  struct stat st;
  return stat(nativePath.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
}

OSErr GetEOF(short refNum, long* logEOF) {
  OpenFile* f = RefOf(refNum);
  if (!f) return rfNumErr;
  if (f->size >= 0) {
    if (logEOF) *logEOF = f->size;
    return noErr;
  }
  struct stat st;
  if (fstat(f->fd, &st) != 0) return Note(f, ioErr);
  if (logEOF) *logEOF = long(st.st_size);
  return noErr;
}

OSErr GetFPos(short refNum, long* filePos) {
  const OpenFile* f = RefOf(refNum);
  if (!f) return rfNumErr;
  if (filePos) *filePos = f->pos;
  return noErr;
}

OSErr SetFPos(short refNum, short posMode, long posOffset) {
  OpenFile* f = RefOf(refNum);
  if (!f) return rfNumErr;
  long eof = 0, mark = 0;
  if (OSErr err = GetEOF(refNum, &eof)) return err;
  if (OSErr err = GetFPos(refNum, &mark)) return err;
  long target;
  switch (posMode) {
    case fsAtMark: target = mark; break;
    case fsFromStart: target = posOffset; break;
    case fsFromLEOF: target = eof + posOffset; break;
    case fsFromMark: target = mark + posOffset; break;
    default: return Note(f, paramErr);
  }
  if (target < 0) return Note(f, posErr);
  OSErr err = noErr;
  if (target > eof) {
    target = eof;
    err = eofErr;
  }
  if (lseek(f->fd, off_t(target), SEEK_SET) < 0) return Note(f, ioErr);
  f->pos = target;
  return Note(f, err);
}

OSErr SetEOF(short refNum, long logEOF) {
  OpenFile* f = RefOf(refNum);
  if (!f) return rfNumErr;
  if (!f->writable) return Note(f, wrPermErr);
  if (logEOF < 0) return Note(f, paramErr);
  if (ftruncate(f->fd, off_t(logEOF)) != 0) return Note(f, ErrnoToOSErr(errno, ioErr));
  if (f->size >= 0) f->size = logEOF;
  if (f->pos > logEOF && lseek(f->fd, off_t(logEOF), SEEK_SET) >= 0) f->pos = logEOF;
  return noErr;
}

OSErr QvFileError(short refNum) {
  const OpenFile* f = RefOf(refNum);
  return f ? f->firstErr : OSErr(rfNumErr);
}

OSErr QvGetFileInfo(const std::string& name, short vRefNum, long dirID, FInfo* info) {
  if (!info) return paramErr;
  *info = FInfo{};
  std::string path;
  if (OSErr err = QvResolvePath(name, vRefNum, dirID, &path)) return err;
  const std::string native = QvNativePath(path);
  struct stat st;
  if (stat(native.c_str(), &st) != 0) return ErrnoToOSErr(errno, fnfErr);
  if (!S_ISREG(st.st_mode)) return notAFileErr;
  unsigned char bytes[kFinderInfoSize] = {};
  if (getxattr(native.c_str(), kFinderInfoAttr, bytes, sizeof bytes) >= 8) {
    for (int i = 0; i < 4; ++i) {
      info->fdType = (info->fdType << 8) | bytes[i];
      info->fdCreator = (info->fdCreator << 8) | bytes[4 + i];
    }
    info->fdFlags = static_cast<UInt16>((bytes[8] << 8) | bytes[9]);
  }
  return noErr;
}

OSErr HGetFInfo(short vRefNum, long dirID, ConstStr255Param fileName, FInfo* info) {
  return QvGetFileInfo(PStringText(fileName), vRefNum, dirID, info);
}

namespace {

// A regular file's bytes, at most limit of them, read on to its end (a file
// that grew meanwhile is read on); false with errno EINVAL when it is no
// regular file, or (whole) when it holds more than limit.
bool ReadRegular(const std::string& nativePath, size_t limit, bool whole, std::string* bytes) {
  bytes->clear();
  const int fd = open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return false;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (!whole || uintmax_t(st.st_size) <= limit);
  if (ok) {
    // Room for one byte more than the file has, so that the read that finds
    // its end is the second.
    bytes->resize(std::min(limit, size_t(std::max<off_t>(st.st_size, 0)) + 1));
    size_t got = 0;
    while (got < limit) {
      if (got == bytes->size()) bytes->resize(std::min(limit, got * 2));
      const ssize_t n = read(fd, bytes->data() + got, bytes->size() - got);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ok = n == 0;
        break;
      }
      got += size_t(n);
    }
    bytes->resize(got);
  }
  close(fd);
  if (!ok) errno = EINVAL;
  return ok;
}

}  // namespace

bool QvReadRegularFileStart(const std::string& nativePath, size_t limit, std::string* bytes) {
  return ReadRegular(nativePath, limit, false, bytes);
}

bool QvReadRegularFile(const std::string& nativePath, std::string* bytes) {
  return ReadRegular(nativePath, size_t(16) << 20, true, bytes);
}
