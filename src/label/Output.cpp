// The Output command and output files: naming, creating and writing one
// output file per code in the output kind `tool`.
//
// An output file is written to a temporary file beside its name and takes
// the name's place only when every byte was written (the replacement road
// of toolbox/Files), so a failed write leaves the earlier file as it was,
// and a name that is a folder, a link or any other non-regular file is
// never replaced nor written through.

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <functional>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "codes/Codes.h"
#include "codes/Encoders.h"
#include "label/Batch.h"
#include "label/LabelItems.h"
#include "label/Units.h"
#include "support/Desktop.h"
#include "support/FileDialogs.h"
#include "support/Paths.h"
#include "support/Strings.h"
#include "toolbox/Events.h"
#include "toolbox/Files.h"
#include "toolbox/Fonts.h"
#include "toolbox/Ghostscript.h"
#include "toolbox/Launch.h"
#include "toolbox/Programs.h"
#include "toolbox/Drawing.h"
#include "toolbox/Resources.h"
#include "toolbox/Scrap.h"


namespace {

// The longest made name with its extension: a file system's 255 bytes, with
// room for the temporary file's prefix beside it.
constexpr size_t kNameMax = 240;

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// A length-prefixed, zero-terminated text (at most 255 characters) in a
// buffer of size bytes, at least 257.
void SetPrefixed(char* into, size_t size, const std::string& text) {
  if (size < 257) return;
  unsigned char* p = reinterpret_cast<unsigned char*>(into);
  c2pstrcpy(p, text.c_str());
  into[p[0] + 1] = 0;
}
std::string Prefixed(const char* from) {
  char text[256];
  p2cstrcpy(text, reinterpret_cast<const unsigned char*>(from));
  return text;
}

std::string WithSlash(std::string folder) {
  if (folder.empty() || folder.back() != '/') folder += '/';
  return folder;
}

// A path a script or the naming settings give: POSIX as it stands, a colon
// path converted, a relative name taken from the current folder.
std::string AsPosix(const std::string& path) {
  if (path.empty() || path[0] == '/') return path;
  // "~" and "~/..." name the home folder, as in a shell; any other name that
  // begins with "~" is a name in the current folder.
  if (path[0] == '~' && (path.size() == 1 || path[1] == '/')) return WithSlash(QvHomeFolder()) + path.substr(path.size() > 1 ? 2 : 1);
  if (path.find(':') != std::string::npos) {
    const std::string posix = QvColonToPosix(path);
    if (!posix.empty()) return posix;
  }
  return QvCurrentFolder() + "/" + path;
}

bool WriteBytes(short file, const void* bytes, long count) {
  long n = count;
  return FSWrite(file, &n, bytes) == noErr && n == count;
}

bool ReadBytes(short file, long at, void* bytes, long count) {
  long n = count;
  return SetFPos(file, fsFromStart, at) == noErr && FSRead(file, &n, bytes) == noErr && n == count;
}

void PutLE32(unsigned char* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The raster of the recorded picture at resolution dots per inch, from the
// rectangle its drawing is in at the picture's own resolution (a label in
// eighths of a point, a single code in hundredths of a millimetre), which
// its frame in whole points would round. Sides are given as they come out
// (the caller refuses what 16-bit coordinates cannot hold).
void PictureRaster(PicHandle picture, double resolution, long* width, long* height) {
  Rect source{};
  double hRes = 72, vRes = 72;
  QvPictureSource(picture, &source, &hRes, &vRes);
  *width = std::lround((source.right - source.left) * resolution / hRes);
  *height = std::lround((source.bottom - source.top) * resolution / vRes);
}

constexpr double kTiffResolution = 600.0;
constexpr double kPreviewResolution = 72.0;
constexpr long kPreviewMaxSide = 600;  // a larger preview makes a plain EPS
constexpr long kDosHeaderSize = 30;
constexpr long kRasterMaxSide = 32767;

// A DOS EPS: the 30-byte header, the PostScript and the 1-bit preview at
// 72 dpi. The header is written last, from where the sections actually
// start and end, and checked against what the file holds.
bool WriteDosEps(short file, const Rect& preview) {
  unsigned char header[kDosHeaderSize] = {0xC5, 0xD0, 0xD3, 0xC6};
  header[28] = header[29] = 0xFF;  // no checksum
  if (!WriteBytes(file, header, sizeof header)) {
    Message(kMsgOutputNotWritten);
    return false;
  }
  if (QvWriteEps(file) != noErr) return false;  // the writer reports its failures
  long psEnd = 0;
  if (GetFPos(file, &psEnd) != noErr) {
    Message(kMsgOutputNotWritten);
    return false;
  }
  if (QvWriteTiffOutput(file, Pict, &preview, "B/W", kPreviewResolution) != noErr) return false;
  long end = 0;
  GetEOF(file, &end);
  PutLE32(header + 4, uint32_t(kDosHeaderSize));
  PutLE32(header + 8, uint32_t(psEnd - kDosHeaderSize));
  PutLE32(header + 20, uint32_t(psEnd));
  PutLE32(header + 24, uint32_t(end - psEnd));
  unsigned char postScript[4] = {}, tiff[4] = {};
  const bool placed = psEnd > kDosHeaderSize && end > psEnd && SetFPos(file, fsFromStart, 0) == noErr &&
                      WriteBytes(file, header, sizeof header) && ReadBytes(file, kDosHeaderSize, postScript, 4) &&
                      ReadBytes(file, psEnd, tiff, 4) && std::memcmp(postScript, "%!PS", 4) == 0 &&
                      (std::memcmp(tiff, "II*\0", 4) == 0 || std::memcmp(tiff, "MM\0*", 4) == 0) &&
                      QvFileError(file) == noErr;
  if (!placed) {
    Message(kMsgOutputNotWritten);
    return false;
  }
  return true;
}

}  // namespace

std::string QvPdfName(const std::string& epsPath) {
  // The PDF takes the place of a PostScript extension; any other dot is part
  // of the name ("LOT.1" and "LOT.2" must not both become "LOT.pdf").
  std::string pdf = epsPath;
  const size_t dot = pdf.rfind('.');
  if (dot != std::string::npos && pdf.find('/', dot) == std::string::npos) {
    std::string extension = pdf.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "eps" || extension == "epsf" || extension == "ps" || extension == "pdf") pdf.erase(dot);
  }
  return pdf + ".pdf";
}

bool QvConvertToPdf(const std::string& postScript, const std::string& pdf) {
  // Ghostscript converts a copy in its own folder; the PDF,
  // checked whole, replaces the target only when every byte was written.
  const std::string input = QvGhostscriptInput();
  std::error_code ec;
  if (input.empty() ||
      !std::filesystem::copy_file(QvNativePath(postScript), input, std::filesystem::copy_options::overwrite_existing, ec))
    return false;
  std::string bytes;
  if (!QvGhostscriptPdf(&bytes, false)) return false;  // the user's own document: not bounded
  short file = 0;
  if (QvBeginReplacement(pdf, FOUR_CHAR_CODE("    "), FOUR_CHAR_CODE("PDF "), false, &file) != noErr) return false;
  if (!WriteBytes(file, bytes.data(), long(bytes.size()))) {
    QvAbandonReplacement(file);
    return false;
  }
  return QvCommitReplacement(file) == noErr;
}

bool RevealFile(const std::string& path) {
  if (QvIsUnattended()) return true;  // nobody would see it
  return QvOpenWithDesktop(QvNativePath(FolderOf(path)));
}

void QvOutputFileType(OSType* type, OSType* creator) {
  constexpr OSType kQVLT = FOUR_CHAR_CODE("QVLT");
  *creator = kQVLT;
  switch (tool) {
    case kOutPict:
      *type = FOUR_CHAR_CODE("PICT");
      break;
    case kOutEps:
    case kOutPdfConverted:
      if (ill == kIllPdf) {
        *type = FOUR_CHAR_CODE("PDF ");
        *creator = FOUR_CHAR_CODE("    ");
      } else if (purePost != kPostEps || ill == kIllType3) {
        *type = FOUR_CHAR_CODE("TEXT");
      } else {
        *type = FOUR_CHAR_CODE("EPSF");
        *creator = FOUR_CHAR_CODE("ART5");
      }
      break;
    case kOutEpsPcPreview:
      *type = FOUR_CHAR_CODE("EPSP");
      *creator = FOUR_CHAR_CODE("ART5");
      break;
    case kOutTiff:
      *type = FOUR_CHAR_CODE("TIFF");
      break;
    case kOutBmp72:
    case kOutBmp300:
      *type = FOUR_CHAR_CODE(" BMP");
      break;
    default:
      *type = FOUR_CHAR_CODE("TEXT");
      break;
  }
}

namespace {

// Set while the converted PDF is written through the EPS writer (SetUpFiles
// gives `tool` the EPS kind meanwhile): its file is still the PDF.
bool gConverting = false;

// How the files of each output kind are named, stated once: the extension
// a made name gets, and whether the file is written under its PDF name
// (QvPdfName) rather than the path chosen. The name a save panel offers,
// the file its replace question asks about and the file the writer makes
// all come from here.
struct OutputNaming {
  const char* extension;  // "" for none
  bool pdfName;
};

OutputNaming KindNaming() {
  // The converted PDF is made through the EPS writer, and is a PDF file.
  if (tool == kOutPdfConverted || gConverting) return {".pdf", true};
  switch (tool) {
    case kOutPict:
      return {".PIC", false};
    case kOutText:
      return {".TXT", false};
    case kOutEps:
      return {ill == kIllPdf ? ".PDF" : ".EPS", false};
    case kOutEpsPcPreview:
      return {".EPS", false};
    case kOutTiff:
      return {".TIF", false};
    case kOutBmp72:
    case kOutBmp300:
      return {".BMP", false};
    default:
      return {"", false};  // the text file of a run (kOutTextFile)
  }
}

}  // namespace

const char* QvOutputExtension() { return KindNaming().extension; }

std::string QvOutputWrittenPath(const std::string& path) {
  return KindNaming().pdfName ? QvPdfName(path) : path;
}

void QvSanitiseFileName(std::string* name) {
  for (char& c : *name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u < ' ' || u == 127 || std::strchr("/?*:\\", c)) c = '-';
  }
  if (!name->empty() && (*name)[0] == '.') (*name)[0] = '-';
}

namespace {

// The code types whose encoder ends its symbol with a Code 128 check
// character.
bool Code128Check(int type) { return type == kCodeCode128 || type == kCodeGS1128 || type == kCodeCodablockF; }

// The name of a matrix code, shown with its text or not: the type's name
// (or the batch title) and "-", then the data of label item 0 as it is
// held, its blanks and every other character kept but those a file name
// cannot hold. Whether the text shows below the symbol is a setting of the
// picture, not of the code: the name stays the same either way.
std::string MatrixCodeName() {
  std::string name;
  if (!appID) name = std::string(title[0] ? title : TeF) + "-";
  if (const LabelItem* first = QvLabelItem(labelParts[0])) {
    const char* data = first->chMainCode;
    name.append(data, std::find(data, data + strnlen(data, sizeof first->chMainCode), kItemTextSeparator));
  } else {
    name.append(chMainCode2, strnlen(chMainCode2, static_cast<size_t>(std::clamp(len11, 0, kMainCodeSize - 1))));
  }
  return name;
}

// The name made from the code texts: a batch title is the whole base name
// (it already leaves the type out when appID is set); appID leaves out the
// type's name otherwise. Every code, single or of a run, is named by the
// same rule: the type's name, then the whole code text as typed with its
// check digit.
std::string CodeTextName() {
  std::string name;
  if (title[0]) name = title;
  else if (!appID) name = std::string(TeF) + " ";
  if (!title[0]) {
    // The code text as typed: escapes (a backslash and the character after
    // it) and control characters with the one after them are left out; a
    // blank stays, to become '-' with the name's other blanks, so that two
    // codes that differ after a blank get two names.
    std::string typed(chMainCode2, static_cast<size_t>(std::clamp(len11, 0, kMainCodeSize - 1)));
    typed.resize(strnlen(typed.c_str(), typed.size()));
    if (code == kCodeDataBar) {
      // The fourteen digits: the first thirteen and their check digit.
      const int keptLen1 = len1;
      chMainCode[std::min<size_t>(13, std::strlen(chMainCode))] = 0;
      len1 = static_cast<int>(std::strlen(chMainCode));
      calcheck();
      typed = std::string(chMainCode, strnlen(chMainCode, 14));
      len1 = keptLen1;
    }
    std::string cleaned;
    for (size_t i = 0; i < typed.size(); ++i) {
      const unsigned char c = static_cast<unsigned char>(typed[i]);
      if (c == '\\' || c < 32) {
        ++i;  // and the character after it
        continue;
      }
      cleaned += static_cast<char>(c);
    }
    if (code == kCodeUPCE && variation1 == 1) {
      const size_t n4 = strnlen(chMainCode4, kMainCodeSize);
      if (n4 == 8) {
        name.append(chMainCode4, 8);
      } else {
        name.append(chMainCode4, std::min<size_t>(n4, 7));
        if (std::strlen(chMainCode) == 13) {
          name += chMainCode[12];
        } else {
          // The check digit of the number expanded to UPC-A.
          char kept[kMainCodeSize], kept2[kMainCodeSize];
          std::memcpy(kept, chMainCode, sizeof kept);
          std::memcpy(kept2, chMainCode2, sizeof kept2);
          const int k1 = len1, k11 = len11;
          UPRecon();
          AddLeadZero();
          len1 = static_cast<int>(std::strlen(chMainCode));
          calcheck();
          const size_t n = std::strlen(chMainCode);
          if (n > 0) name += chMainCode[n - 1];
          std::memcpy(chMainCode, kept, sizeof kept);
          std::memcpy(chMainCode2, kept2, sizeof kept2);
          len1 = k1;
          len11 = k11;
        }
      }
    } else {
      name += cleaned;
      // The check digit the encoder added, for a single code and a run
      // alike; a Code 128 check character is a symbol value that no text
      // shows, which the name leaves out as the human-readable line does.
      const size_t full = std::strlen(chMainCode);
      if (nCheck == 0 && full > typed.size() && full > 0 && !QvMatrixCode(code) && !Code128Check(code))
        name += chMainCode[full - 1];
    }
  }
  name.append(chAddCode2, strnlen(chAddCode2, static_cast<size_t>(std::clamp(len22, 0, kAddCodeSize - 1))));

  std::replace(name.begin(), name.end(), '\0', ' ');
  if (!name.empty() && name.back() == ' ') name.pop_back();
  for (char& c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (c == ' ' || c == '#' || u > '~') c = '-';
  }
  return name;
}

}  // namespace

std::string QvOutputBaseName() {
  std::string name = QvMatrixCode(code) ? MatrixCodeName() : CodeTextName();
  QvSanitiseFileName(&name);
  // The whole name, cut at its end only where the file system's limit on a
  // name would be passed; the extension of the output kind follows it when
  // asked for, and always when the user places the file (a name offered in
  // the save panel, or one of a run into a chosen folder).
  const std::string extension = fileTyp == 1 || fileDia == 0 ? QvOutputExtension() : "";
  if (name.size() > kNameMax - extension.size()) name.resize(kNameMax - extension.size());
  return name + extension;
}

namespace {

// The output run in hand (a serial or import run).
struct OutputRun {
  bool running = false;
  bool folderAsked = false;  // its folder came from the save panel
  bool cancelled = false;    // the save panel was cancelled
} gRun;

// The panels asking for an output's place that a person cancelled.
int gPlacesCancelled = 0;

}  // namespace

int QvOutputPlacesCancelled() { return gPlacesCancelled; }

void QvBeginOutputRun() { gRun = OutputRun{true, false, false}; }

void QvEndOutputRun() {
  // A folder asked for in the save panel was this run's only.
  if (gRun.folderAsked) gfoldername[0] = 0;
  gRun = OutputRun{};
}

namespace {
// Whether the production run in hand has written the file at path (defined
// with the run's files below).
bool WrittenByThisRun(const std::string& path);
}  // namespace

int NewFile(std::string* path) {
  const std::string name = QvOutputBaseName();
  // A later file of a run whose first file a save panel placed: its name is
  // made, in the folder the person chose.
  bool laterInChosenFolder = false;
  switch (fileDia) {
    case 1:
      *path = QvCurrentFolder() + "/Barcodes/" + name;
      break;
    case 2:
      *path = QvCurrentFolder() + "/DefaultBarcode";
      break;
    case 3:
      *path = WithSlash(AsPosix(std::string(reinterpret_cast<const char*>(globFolS) + 1, globFolS[0]))) + name;
      break;
    case 4:
      // A script's exact path is written as it stands.
      *path = AsPosix(std::string(reinterpret_cast<const char*>(globFolS), strnlen(reinterpret_cast<const char*>(globFolS), sizeof globFolS)));
      return 1;
    default:
      // A run asks for its place once (cancelled, the run writes no files).
      if (gRun.running && gRun.cancelled) return 0;
      if (showDia != 0) {
        // The folder chosen once takes every later file; a cancelled choice
        // writes nothing and leaves the folder to be asked for again.
        if (gfoldername[0] == 0) {
          unsigned char folder[256];
          SelectExistingFolder(folder, 0);
          if (folder[0] == 0) {
            gRun.cancelled = gRun.running;
            ++gPlacesCancelled;
            return 0;
          }
          SetPrefixed(gfoldername, sizeof gfoldername,
                      WithSlash(std::string(reinterpret_cast<const char*>(folder) + 1, folder[0])));
        }
        *path = Prefixed(gfoldername) + name;
      } else if (gRun.running && gfoldername[0] != 0) {
        *path = Prefixed(gfoldername) + name;
        laterInChosenFolder = gRun.folderAsked;
      } else {
        // The save panel offers the name of the file the kind writes, and
        // asks about that file before it replaces one: a name chosen
        // becomes the written one first. In a run, the folder of its first
        // file takes every file of the run.
        char chosen[kQvMaxPath + 1];
        if (SaveFileDialog(nullptr, QvOutputWrittenPath(name).c_str(), nullptr, chosen, QvOutputWrittenPath) != 0 ||
            !chosen[0]) {
          gRun.cancelled = gRun.running;
          ++gPlacesCancelled;
          return 0;
        }
        *path = chosen;
        if (gRun.running) {
          SetPrefixed(gfoldername, sizeof gfoldername, WithSlash(FolderOf(chosen)));
          gRun.folderAsked = true;
        }
      }
      break;
  }
  *path = QvOutputWrittenPath(*path);
  // Nor does a later file of such a run replace one that is there without
  // the person's yes; a no ends the run there, as a cancelled panel does.
  if (laterInChosenFolder && !WrittenByThisRun(*path) && !QvMayReplaceFile(*path)) {
    gRun.cancelled = true;
    ++gPlacesCancelled;
    return 0;
  }
  return 1;
}

int CreateFile(const std::string& path, short* file) {
  *file = 0;
  OSType type, creator;
  QvOutputFileType(&type, &creator);
  // A script's exact path may name folders that do not exist yet, and the
  // folder Barcodes of Save Output Without Asking is made at its first use.
  if (QvBeginReplacement(path, creator, type, fileDia == 4 || fileDia == 1, file) != noErr) return 0;
  if (tool == kOutEps && Pict) {
    const std::vector<unsigned char> fork = QvSingleResourceFork(FOUR_CHAR_CODE("PICT"), 256, QvPictBytes(Pict));
    QvSetFileAttribute(*file, kQvResourceForkAttribute, fork.data(), fork.size());
    KillPicture(Pict);
    Pict = nullptr;
  }
  return 1;
}

namespace {
int gFilesWritten = 0;

// The files a production run has written, each kept as a 64-bit hash of its
// full normal path (8 to 16 bytes a file in an open-addressed table, not the
// path itself: a run of a million records keeps its memory flat). A file
// counts as written when its hash is there and the file is on disk: two
// paths of one run share a hash with a chance of about n^2 / 2^65 (3e-8 for
// a million files), and then only refuse a code whose name another file
// already has.
class RunFiles {
 public:
  void Clear() {
    std::vector<uint64_t>().swap(slots_);
    count_ = 0;
  }
  bool Holds(const std::string& key) const {
    if (slots_.empty()) return false;
    const uint64_t h = Hash(key);
    for (size_t i = h & (slots_.size() - 1);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i] == 0) return false;
      if (slots_[i] == h) {
        std::error_code ec;
        return std::filesystem::exists(key, ec);
      }
    }
  }
  void Add(const std::string& key) {
    if (2 * (count_ + 1) > slots_.size()) Grow();
    if (Place(slots_, Hash(key))) ++count_;
  }

 private:
  // Never 0, which marks an empty slot.
  static uint64_t Hash(const std::string& key) {
    const uint64_t h = std::hash<std::string>()(key);
    return h ? h : 1;
  }
  // False when the hash was there already.
  static bool Place(std::vector<uint64_t>& slots, uint64_t h) {
    for (size_t i = h & (slots.size() - 1);; i = (i + 1) & (slots.size() - 1)) {
      if (slots[i] == h) return false;
      if (slots[i] == 0) {
        slots[i] = h;
        return true;
      }
    }
  }
  void Grow() {
    std::vector<uint64_t> more(std::max<size_t>(64, slots_.size() * 2), 0);
    for (const uint64_t h : slots_)
      if (h) Place(more, h);
    slots_.swap(more);
  }

  std::vector<uint64_t> slots_;  // a power of two of them, at most half used
  size_t count_ = 0;
};

int gRunDepth = 0;
RunFiles gRunFiles;

// Whether a path is in its lexically normal form already: no "." or ".."
// name and no two slashes together (the usual made name, which then needs
// no path object built and taken apart for each file of a run).
bool LexicallyNormal(std::string_view path) {
  if (path.empty()) return false;
  for (size_t start = 0;;) {
    const size_t end = path.find('/', start);
    const std::string_view name = path.substr(start, end == std::string_view::npos ? end : end - start);
    if (name == "." || name == ".." || (name.empty() && start > 0 && end != std::string_view::npos)) return false;
    if (end == std::string_view::npos) return true;
    start = end + 1;
  }
}

std::string RunKey(const std::string& path) {
  std::string native = QvNativePath(path);
  if (LexicallyNormal(native)) return native;
  return std::filesystem::path(native).lexically_normal().string();
}

bool WrittenByThisRun(const std::string& path) { return gRunDepth > 0 && gRunFiles.Holds(RunKey(path)); }
}  // namespace

QvRunFiles::QvRunFiles() {
  if (gRunDepth++ == 0) gRunFiles.Clear();
}
QvRunFiles::~QvRunFiles() {
  if (--gRunDepth == 0) gRunFiles.Clear();
}

bool QvFinishOutputFile(short file) {
  if (QvCommitReplacement(file) != noErr) return false;
  ++gFilesWritten;
  return true;
}

int QvOutputFilesWritten() { return gFilesWritten; }

void QvAbandonOutputFile(short file) { QvAbandonReplacement(file); }

namespace {

// CreateFile; a file that cannot be made is message 33 naming it, folder
// and all, so that the user sees where it was to go.
bool CreateOrTell(const std::string& path, short* file) {
  if (CreateFile(path, file)) return true;
  MessageWith(kMsgFileNotCreated, path.c_str());
  return false;
}

}  // namespace

int QvNewOutputFile(std::string* path, short* file) {
  return NewFile(path) && CreateOrTell(*path, file) ? 1 : 0;
}

int OldFile(std::string* name, const std::vector<QvFileFilter>& filters) {
  char chosen[kQvMaxPath + 1];
  if (OpenFileDialog(nullptr, nullptr, nullptr, chosen, 0, filters) != 0 || !chosen[0]) return 0;
  *name = chosen;
  return 1;
}

namespace {

// The page of the label or sheet written, in points, as the writers give
// it: a sheet's size widened to hold its labels (one without a size is A4),
// a label's own size. False for a single code (whose box is its symbol's).
bool LabelPagePoints(double* width, double* height) {
  const LabelLayout& sheet = labelBack3;
  if (sheet.labelWidth != 0) {
    if (sheet.sheetWidth == 0) return false;
    int64_t neededWidth = 0, neededHeight = 0;
    QvSheetHoldsLabels(sheet, &neededWidth, &neededHeight);
    *width = double(std::max<int64_t>(sheet.sheetWidth, neededWidth)) / 10000;
    *height = double(std::max<int64_t>(sheet.sheetHeight, neededHeight)) / 10000;
    return true;
  }
  if (labelBack.labelWidth == 0) return false;
  *width = labelBack.labelWidth * 0.1;
  *height = labelBack.labelHeight * 0.1;
  return true;
}

}  // namespace

void BMPToFile(const std::string& /*path*/, PicHandle /*picture*/, const Rect* /*bounds*/, double /*resolution*/) {}

namespace {

QvPictureLack gPictureLack;

// Whether the label drawn for the output lacks a code, or a label at all:
// the code's message is said then (refused records are named by outer2),
// and nothing made of the label's picture or element string is delivered.
bool LabelPictureLacks() {
  if (labelBack.labelWidth == 0 || !gPictureLack.lacks) return false;
  if (gPictureLack.message != 0 && gPictureLack.detail.empty()) QvDocumentMessage(gPictureLack.message);
  else if (gPictureLack.message != 0) QvDocumentMessageWith(gPictureLack.message, gPictureLack.detail.c_str());
  return true;
}

int WriteOutputFile(bool convertToPdf) {
  // A sheet (lengths in 1/720 000 inch) beyond the bound writes nothing.
  if (labelBack3.labelWidth != 0 && !QvSheetWithinBounds(labelBack3, 1000)) {
    QvDocumentMessage(kMsgSheetUnbounded);
    return 0;
  }
  // Nor does a PDF whose page is larger than a PDF page can be (EPS and
  // PostScript have no such limit).
  double pageWidth = 0, pageHeight = 0;
  if ((convertToPdf || (tool == kOutEps && ill == kIllPdf)) && LabelPagePoints(&pageWidth, &pageHeight) &&
      !QvPdfPageFits(pageWidth, pageHeight))
    return 0;
  bool dosEps = tool == kOutEpsPcPreview && labelBack3.labelWidth == 0;
  if (dosEps && !Pict && pictTooLarge) {
    // Far larger than a preview may be: a plain EPS, as below.
    tool = kOutEps;
    dosEps = false;
  }
  if ((tool == kOutPict || tool == kOutTiff || dosEps) && !Pict) {
    Message(pictTooLarge ? kMsgPictureTooLarge : kMsgNoPicture);
    return 0;
  }
  // What is made of the label drawn for the output (its picture, its element
  // string, the label written alone rather than a sheet) is not written when
  // that label lacks one of its codes, or is none (its records refused or
  // none left): the code's message names the label and its record.
  const bool ofTheLabel = tool == kOutPict || tool == kOutTiff || tool == kOutText || labelBack3.labelWidth == 0;
  if (ofTheLabel && LabelPictureLacks()) return 0;
  Rect raster{};
  // A single code's TIFF is its EPS at 600 dpi: drawn from its page, in its
  // EPS's box (a label's is the label's picture).
  struct OwnPicture {
    PicHandle picture = nullptr;
    ~OwnPicture() {
      if (picture) KillPicture(picture);
    }
  } codePage;
  if (tool == kOutTiff && labelBack.labelWidth == 0) {
    codePage.picture = QvCodePagePictureOutput(kTiffResolution);
    if (!codePage.picture) {
      Message(kMsgNoPicture);
      return 0;
    }
  }
  const PicHandle page = codePage.picture;
  if (tool == kOutTiff || dosEps) {
    long width = 0, height = 0;
    PictureRaster(page ? page : Pict, tool == kOutTiff ? kTiffResolution : kPreviewResolution, &width, &height);
    if (dosEps && (width > kPreviewMaxSide || height > kPreviewMaxSide)) {
      // Too large for a preview: a plain EPS, and the kind stays so.
      tool = kOutEps;
    } else if (width > kRasterMaxSide || height > kRasterMaxSide) {
      Message(kMsgTiffTooLarge);
      return 0;
    } else {
      raster = Rect{0, 0, short(height), short(width)};
    }
  }
  std::string path;
  short file = 0;
  if (!NewFile(&path)) return 0;
  const std::string runKey = gRunDepth > 0 ? RunKey(path) : std::string();
  if (!runKey.empty() && gRunFiles.Holds(runKey)) {
    Message(kMsgRunFileTwice);
    return 0;
  }
  if (!CreateOrTell(path, &file)) return 0;
  SetPrefixed(gfullpath, sizeof gfullpath, path);
  // A code or picture refused while the file is written, or a read that a
  // signal cut short (its reader records the failure), leaves no file: what
  // is there would not be what was asked for.
  const QvFailureWatch watch;
  bool written = true;
  switch (tool) {
    case kOutPict: {
      static const unsigned char kHeader[512] = {};
      const std::vector<uint8_t> bytes = QvPictBytes(Pict);
      written = WriteBytes(file, kHeader, sizeof kHeader) &&
                WriteBytes(file, bytes.data(), static_cast<long>(bytes.size()));
      break;
    }
    case kOutText:
      if (ill == kIllUnicodeText) {
        QvWriteUtf16(file);
      } else {
        written = WriteBytes(file, chNum, std::clamp(cu_len, 0, kElementSize));
      }
      break;
    case kOutEps:
      // The writers report their own failures.
      if ((convertToPdf ? QvWriteConvertedPdfOutput(file) : QvWriteEps(file)) != noErr) {
        QvAbandonOutputFile(file);
        return 0;
      }
      break;
    case kOutEpsPcPreview:
      // On a sheet the document goes without header and preview.
      if (labelBack3.labelWidth != 0 ? QvWriteEps(file) != noErr : !WriteDosEps(file, raster)) {
        QvAbandonOutputFile(file);
        return 0;
      }
      break;
    case kOutTiff:
      if (QvWriteTiffOutput(file, page ? page : Pict, &raster, "", kTiffResolution) != noErr) {
        QvAbandonOutputFile(file);
        return 0;
      }
      break;
    case kOutBmp72:
    case kOutBmp300: {
      const double resolution = tool == kOutBmp300 ? 300.0 : 72.0;
      long width = 0, height = 0;
      if (Pict) PictureRaster(Pict, resolution, &width, &height);
      const Rect bounds{0, 0, short(std::clamp(height, 0L, kRasterMaxSide)), short(std::clamp(width, 0L, kRasterMaxSide))};
      BMPToFile(path, Pict, &bounds, resolution);
      break;
    }
    default:
      break;
  }
  if (!written) {
    QvAbandonOutputFile(file);
    Message(kMsgOutputNotWritten);
    return 0;
  }
  if (watch.failed()) {
    QvAbandonOutputFile(file);
    return 0;
  }
  if (!QvFinishOutputFile(file)) {
    Message(kMsgOutputNotWritten);
    return 0;
  }
  if (!runKey.empty()) gRunFiles.Add(runKey);
  dirty = 0;
  if (Pict) {
    KillPicture(Pict);
    Pict = nullptr;
  }
  return 1;
}

}  // namespace

void QvSetLabelPictureLack(const QvPictureLack& lack) { gPictureLack = lack; }

namespace {

bool gPictureWhole = false;  // QvSetPictureWhole

}  // namespace

void QvSetPictureWhole(bool whole) { gPictureWhole = whole; }

void putPICTonClip(PicHandle picture) {
  if (!picture) return;
  if (ZeroScrap() != noErr) return;
  const long size = GetHandleSize(reinterpret_cast<Handle>(picture));
  if (size <= 0) return;
  PutScrap(size, FOUR_CHAR_CODE("PICT"), *reinterpret_cast<Handle>(picture));
}

void QvPictureToClipboard() {
  // Not a label's picture that lacks one of its codes or its record.
  const bool lacks = labelBack.labelWidth != 0 && gPictureLack.lacks;
  if (tool == kOutPict && outToFile == kToClipboard && gPictureWhole && !lacks) putPICTonClip(Pict);
}

int SetUpFiles(int /*unused*/) {
  // The converted PDF is written as an EPS first and keeps its kind; a DOS
  // EPS whose preview would be too large becomes a plain EPS for good.
  const bool converted = tool == kOutPdfConverted;
  if (converted) tool = kOutEps;
  gConverting = converted;
  const int result = WriteOutputFile(converted);
  gConverting = false;
  if (converted) tool = kOutPdfConverted;
  return result;
}

namespace {

// The element string as text on the clipboard, after the text above the code
// for the types that show one, styled in the bar font at a tenth of the
// size with lines as high as the text is large, so that a paste shows the
// bars; the scrap hands it on to the system.
void TextToClipboard() {
  std::string text;
  if (code == kCodeISBN || code == kCodeISSN || code == kCodeITF6NoCheck || HaTex == 1 || HaTex == 2) {
    text.assign(chHeadCode, std::clamp(len3, 0, int(strnlen(chHeadCode, kHeadCodeSize))));
    text += '\r';
  }
  text.append(reinterpret_cast<const char*>(chNum), size_t(std::clamp(cu_len, 0, kElementSize)));
  StScrpRec style{};
  style.scrpNStyles = 1;
  ScrpSTElement& run = style.scrpStyleTab[0];
  GetFNum(barFont, &run.scrpFont);
  run.scrpSize = static_cast<int16_t>(std::clamp(std::trunc(Siz * 0.1), 0.0, 32767.0));
  run.scrpHeight = run.scrpAscent = run.scrpSize;
  ZeroScrap();
  PutScrap(long(text.size()), FOUR_CHAR_CODE("TEXT"), text.data());
  PutScrap(long(sizeof style), FOUR_CHAR_CODE("styl"), &style);
  if (showDia == 0) Message(kMsgTextToClipboard);
}

// A barcode item without data (its data is the text before the first VT).
bool CodeWithoutData(const LabelItem* item) {
  return item->iteTyp == kItemBarcode && (item->chMainCode[0] == 0 || item->chMainCode[0] == kItemTextSeparator);
}

}  // namespace

int QvOutputShownCode() {
  const QvOneCodeMade oneCode;  // encoded again by each writer: told once
  // The preview's redraw loads item 0 into the current settings, which puts
  // the code text back as typed, without what the encoder adds to it (a
  // check digit that the file name carries).
  const LabelItem* single = QvLabelItem(labelParts[0]);
  if (labelBack.labelWidth == 0 && single && !CodeWithoutData(single)) {
    getItemData(0);
    if (single->iteTyp == kItemBarcode && (QUOrvel() != 0 || inerror)) return 0;
  }
  // A label is drawn for its output first, as a script's is: the kinds made
  // of its picture and element string then know what it lacks.
  if (labelBack.labelWidth != 0 && !QvDrawLabelForOutput()) return 0;
  return outer2();
}

int outer2() {
  // Without a label the code delivered is item 0, which OK makes: before
  // that there is no code, and a file of it would be an empty page.
  if (labelBack.labelWidth == 0 && !QvLabelItem(labelParts[0])) {
    Message(kMsgNoCodeMade);
    return 0;
  }
  // A code without data is refused as a code of too few characters is:
  // its file would be an empty page.
  if (labelBack.labelWidth == 0 && CodeWithoutData(QvLabelItem(labelParts[0]))) {
    Message(kMsgCodeHasNoData);
    return 0;
  }
  // A label whose picture file cannot be read is not delivered without it
  // (the element string's text draws no picture).
  if (labelBack.labelWidth != 0 && tool != kOutText && tool != kOutTextFile && !QvLabelPictureFilesReadable()) {
    if (Pict) KillPicture(Pict);
    Pict = nullptr;
    return 0;
  }
  QvPictureToClipboard();
  // The writers load a label's items one by one; the settings stay as they are.
  std::optional<QvItemSettingsKept> settings;
  if (labelBack.labelWidth != 0) settings.emplace();
  bool fileWritten = false;
  if (tool == kOutText) {
    if (human == 4) {
      // One row only: up to and with the first carriage return.
      int n = 0;
      const int limit = std::clamp(cu_len, 0, kElementSize);
      while (n < limit && chNum[n] != 0 && chNum[n] != '\r') ++n;
      if (n < limit && chNum[n] == '\r') ++n;
      cu_len = n;
    }
    if (outToFile == kToClipboard && !LabelPictureLacks()) TextToClipboard();
  } else if (tool == kOutPict && outToFile == kToClipboard && LabelPictureLacks()) {
    // Said; the renderer put no picture of such a label on the clipboard.
  } else if (tool == kOutPict && outToFile == kToClipboard && !Pict && pictTooLarge) {
    Message(kMsgPictureTooLarge);
  } else if ((tool == kOutPict || tool == kOutEps || tool == kOutEpsPcPreview) && outToFile == kToClipboard &&
             showDia == 0) {
    Message(kMsgPictureToClipboard);
  }
  if ((outToFile == kToFile || outToFile == kToFileAlt) && tool != kOutTextFile) {
    SetUpFiles(0);
    fileWritten = true;
  }
  // These kinds always go to a file.
  if (!fileWritten && (tool == kOutTiff || tool == kOutBmp72 || tool == kOutBmp300)) SetUpFiles(0);
  if (tool == kOutTextFile && !LabelPictureLacks()) SaveTextToFile(0);
  // The records a sheet or the label's picture passed over, named once the
  // output stands (a message while a file is written gives the file up).
  QvSayRefusedRecords();
  if (Pict) {
    KillPicture(Pict);
    Pict = nullptr;
  }
  cu_len = 0;
  searchItemTypes(&curIteTyp);
  if (gfullpath[0] != 0) {
    // The program whose window was in front when the hot key brought this
    // one forward gets the front back once a file has been written.
    SwitchBack();
    if (features == 1) RevealFile(Prefixed(gfullpath));
  }
  return 0;
}
