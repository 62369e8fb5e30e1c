/*
 * Reads symbols back with independent tools, so that an encoder's output can be compared with
 * theirs. Bitmaps go straight to the zxing-cpp library, while image files, PDF page sizes and
 * Zint's module dumps go through RunCapture, which runs a program and collects its two output
 * streams for the caller to parse. Failures come back in the result, as ok false, false or -1. The
 * remaining helpers turn module grids into Zint's dump text and complete EAN-13 numbers.
 */
#include "common/Decode.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

// Must precede the ZXing headers: it makes Result::text() return UTF-8 in a std::string instead of
// a wide string.
#define ZX_USE_UTF8 1
#include <ZXing/BarcodeFormat.h>
#include <ZXing/DecodeHints.h>
#include <ZXing/ImageView.h>
#include <ZXing/ReadBarcode.h>
#include <ZXing/Result.h>

extern char** environ;

namespace qvtest {

namespace {

// The shared core of both bitmap readers. An empty bitmap or an unreadable symbol returns the
// default Decoded, with ok false. The rotate hint is off, so the reader does not also try the
// image turned by 90 degrees.
Decoded decode(const Bitmap& b, const std::string& formats, bool addOn, const DecodeOptions& options = {}) {
  Decoded d;
  if (b.width <= 0 || b.height <= 0) return d;
  ZXing::DecodeHints hints;
  hints.setTryHarder(true);
  hints.setTryRotate(false);
  // With Require, an EAN or UPC symbol that lacks its add-on does not count as read.
  if (addOn) hints.setEanAddOnSymbol(ZXing::EanAddOnSymbol::Require);
  hints.setTryCode39ExtendedMode(options.code39FullAscii);
  hints.setReturnCodabarStartEnd(options.codabarStartStop);
  if (!formats.empty()) hints.setFormats(ZXing::BarcodeFormatsFromString(formats));
  // The view points into b's pixels without copying them and is given no row stride, so rows must
  // be packed at one grey byte a pixel.
  ZXing::ImageView view(b.px.data(), b.width, b.height, ZXing::ImageFormat::Lum);
  ZXing::Result r = ZXing::ReadBarcode(view, hints);
  if (!r.isValid()) return d;
  d.ok = true;
  d.format = ZXing::ToString(r.format());
  d.text = r.text();
  d.bytes.assign(r.bytes().begin(), r.bytes().end());
  // bytesECI() returns a new array at each call; the local copy makes begin and end belong to the
  // same one.
  const ZXing::ByteArray eci = r.bytesECI();
  d.bytesEci.assign(eci.begin(), eci.end());
  d.symbology = r.symbologyIdentifier();
  d.ecLevel = r.ecLevel();
  d.sequenceIndex = r.sequenceIndex();
  d.sequenceSize = r.sequenceSize();
  d.sequenceId = r.sequenceId();
  return d;
}

}  // namespace

Decoded DecodeBitmap(const Bitmap& b, const std::string& formats, const DecodeOptions& options) {
  return decode(b, formats, false, options);
}

Decoded DecodeBitmapWithAddOn(const Bitmap& b, const std::string& formats) { return decode(b, formats, true); }

namespace {

// How long a child may write nothing before it counts as stuck.
constexpr int kQuietChildMs = 300000;

}  // namespace

// Reads both pipes in one poll loop, because a child that fills one pipe while the parent waits on
// the other would block for good. Text is appended to out and err, which are not cleared first.
// argv must hold at least the program's name.
int RunCapture(const std::vector<std::string>& argv, std::string* out, std::string* err) {
  int po[2], pe[2];
  // The close-on-exec flag keeps the pipe ends themselves out of the child; the copies made as
  // descriptors 1 and 2 do not carry it and stay open.
  if (pipe2(po, O_CLOEXEC) != 0) return -1;
  if (pipe2(pe, O_CLOEXEC) != 0) {
    close(po[0]);
    close(po[1]);
    return -1;
  }
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, po[1], 1);
  posix_spawn_file_actions_adddup2(&fa, pe[1], 2);
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // While the parent held the write ends, read would never report the end of the output.
  close(po[1]);
  close(pe[1]);
  if (rc != 0) {
    close(po[0]);
    close(pe[0]);
    *err = std::string("cannot start ") + argv[0] + ": " + std::strerror(rc);
    return -1;
  }
  pollfd fds[2] = {{po[0], POLLIN, 0}, {pe[0], POLLIN, 0}};
  std::string* sinks[2] = {out, err};
  int open = 2;
  char buf[4096];
  while (open > 0) {
    // A stuck child is not waited for forever; one that works long without
    // a word (Ghostscript rendering a large page on a busy machine) is.
    if (poll(fds, 2, kQuietChildMs) <= 0) break;
    for (int k = 0; k < 2; ++k) {
      // poll skips entries whose descriptor is -1, so a finished stream drops out. POLLHUP has to
      // count as well: a pipe closed with nothing left may report it without POLLIN, and the read
      // that returns 0 is what ends the stream.
      if (fds[k].fd < 0 || !(fds[k].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      ssize_t n = read(fds[k].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[k]->append(buf, size_t(n));
      } else if (n == 0 || errno != EINTR) {
        close(fds[k].fd);
        fds[k].fd = -1;
        --open;
      }
    }
  }
  // A descriptor is still open here only when the loop was left early. The child is then killed,
  // as waitpid below would otherwise wait for a stuck program.
  for (auto& f : fds)
    if (f.fd >= 0) {
      close(f.fd);
      kill(pid, SIGKILL);
    }
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

Decoded DecodeImageFile(const std::string& path, const std::string& formats) {
  Decoded d;
  std::vector<std::string> argv = {"ZXingReader"};
  if (!formats.empty()) argv.insert(argv.end(), {"-format", formats});
  argv.push_back(path);
  std::string out, err;
  if (RunCapture(argv, &out, &err) != 0) return d;
  // Takes the rest of the line after the first "name:", without leading blanks and one pair of
  // enclosing quotes; Text: "123" gives 123. A missing label gives an empty string.
  auto field = [&](const char* name) {
    const size_t at = out.find(std::string(name) + ":");
    if (at == std::string::npos) return std::string();
    size_t from = out.find_first_not_of(' ', at + std::strlen(name) + 1);
    const size_t end = out.find('\n', from);
    std::string v = out.substr(from, end == std::string::npos ? std::string::npos : end - from);
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
  };
  d.text = field("Text");
  d.format = field("Format");
  d.symbology = field("Identifier");
  // Success needs a named format, beyond the exit status tested above.
  d.ok = !d.format.empty();
  return d;
}

bool PdfPageSize(const std::string& pdf, double* w, double* h) {
  std::string out, err;
  if (RunCapture({"pdfinfo", pdf}, &out, &err) != 0) return false;
  const size_t at = out.find("Page size:");
  // A blank in the scanf format matches any run of blanks, so pdfinfo's column padding does not
  // matter. Both numbers must be read for true.
  return at != std::string::npos && std::sscanf(out.c_str() + at, "Page size: %lf x %lf", w, h) == 2;
}

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Each non-empty line of the dump becomes one row, every hex digit giving four modules. Rows can
// therefore end in up to three padding zeros that the symbol does not have; compare through
// DumpLikeZint, which pads its rows alike.
ZintRun ZintDump(const std::string& symbology, const std::string& data,
                 const std::vector<std::string>& extra) {
  ZintRun z;
  std::vector<std::string> argv = {"zint", "--dump", "-b", symbology, "-d", data};
  argv.insert(argv.end(), extra.begin(), extra.end());
  std::string out;
  int rc = RunCapture(argv, &out, &z.error);
  if (rc != 0) {
    if (z.error.empty()) z.error = "zint exited with " + std::to_string(rc);
    return z;
  }
  std::string row;
  for (char c : out) {
    if (c == '\n') {
      if (!row.empty()) z.rows.push_back(row);
      row.clear();
      continue;
    }
    int v = hexValue(c);
    if (v < 0) continue;  // the blanks between groups
    // The highest bit is the leftmost module: A gives 1010.
    for (int k = 3; k >= 0; --k) row.push_back((v >> k) & 1 ? '1' : '0');
  }
  if (!row.empty()) z.rows.push_back(row);
  z.ok = !z.rows.empty();
  if (!z.ok && z.error.empty()) z.error = "zint wrote no dump";
  return z;
}

// For example 1101001011 splits into 1101, 0010 and 11, the last filled up to 1100, and is written
// as D2 C.
std::string DumpLikeZint(const ModuleGrid& g) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  for (const std::string& row : g) {
    int digits = 0;
    for (size_t i = 0; i < row.size(); i += 4) {
      int v = 0;
      for (size_t k = 0; k < 4; ++k) v = v << 1 | (i + k < row.size() && row[i + k] == '1');
      if (digits == 2) {
        out.push_back(' ');
        digits = 0;
      }
      out.push_back(hex[v]);
      ++digits;
    }
    out.push_back('\n');
  }
  return out;
}

std::string DumpText(const ZintRun& z) {
  // The parsed rows are padded to whole hex digits already; re-dumping them
  // gives zint's own text back.
  return DumpLikeZint(z.rows);
}

// Weights alternate 1 and 3 from the left. For 123456789012 the sum is 92, so the check digit is
// 8. The outer remainder turns 10 into 0 when the sum is a multiple of ten.
std::string Ean13(const std::string& twelve) {
  int sum = 0;
  for (size_t i = 0; i < 12 && i < twelve.size(); ++i) sum += (twelve[i] - '0') * (i % 2 ? 3 : 1);
  return twelve + char('0' + (10 - sum % 10) % 10);
}

// The prefix length and width must add up to 12, because Ean13 weighs just the first twelve
// digits. A number longer than width is not cut: with width 3, 42 becomes 042 but 1234 stays four
// digits.
std::string Ean13Serial(const std::string& prefix, int n, int width) {
  std::string value = std::to_string(n);
  if (int(value.size()) < width) value.insert(0, size_t(width) - value.size(), '0');
  return Ean13(prefix + value);
}

}  // namespace qvtest
