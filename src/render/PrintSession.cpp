// The print session over CUPS. A label sheet job is written as vector PDF
// into a file as it is drawn (the file that takes the chosen name for a PDF
// target, a file without a name for a queue) and goes from there to the
// queue through libcups in pieces (never through a command line), so that a
// job of any length takes the same memory. A raster job draws each page
// into a port of the paper's size at the drawing resolution; at the end of
// a page the port's pixels become a page of a Cairo PDF surface. The page
// format (paper, printable area) lives in "print.prt" under the settings
// folder between runs.
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "codes/Codes.h"
#include "eps/Eps.h"
#include "eps/FontNames.h"
#include "label/Batch.h"
#include "label/LabelItems.h"
#include "label/Units.h"
#include "render/Print.h"
#include "render/Render.h"
#include "support/Paths.h"
#include "toolbox/CairoLibrary.h"
#include "toolbox/CommentReader.h"
#include "toolbox/CupsLibrary.h"
#include "toolbox/Events.h"
#include "toolbox/Files.h"
#include "toolbox/Launch.h"
#include "toolbox/Windows.h"

PrintRecordData* PrintRecord = nullptr;

namespace {

constexpr short kMsgNoQueue = 190;
constexpr short kMsgPageFormatReplaced = 191;
constexpr short kMsgQueueStopped = 192;
constexpr short kMsgJobFailed = 193;
constexpr short kMsgPdfNotWritten = 194;
constexpr short kMsgNoPageMemory = 195;
constexpr short kMsgSheetTooLarge = 196;
constexpr short kMsgSerialsUsedUp = 203;
constexpr short kMsgNoPagesInRange = 205;
constexpr short kMsgRepeatsEnded = 206;
constexpr short kMsgJobNotWritten = 211;

// How far a sheet may pass the paper (the same size named in two units).
constexpr double kPaperSlack = 1.0;

// Pages are drawn at most at this resolution: a page of the paper's size at
// 1200 dpi would take over half a gigabyte of pixels.
constexpr double kMaxDrawingDpi = 600;
// How long a job is followed before it counts as handed over.
constexpr int kJobWaitMs = 30000;
// A job goes to its queue in pieces of this size.
constexpr long kPiece = 1 << 16;

std::string sReason;
QvPrintTarget sNextTarget;

// The job being drawn.
struct Job {
  GWorldPtr world = nullptr;
  cairo_surface_t* pdf = nullptr;
  cairo_t* cr = nullptr;
  std::string bytes;  // the PDF as it is written
  double scale = 1;   // points per device pixel
  Rect bounds{};
  bool pageOpen = false;
  bool vector = false;  // the pages are the document writer's PDF
  // A sheet job: the file its pages are written to (0: none open, between
  // two passes), and where each document goes.
  short file = 0;
  std::string folder;  // of a file without a name, for a message
  double pageWidth = 0, pageHeight = 0;
  const QvPrintTarget* target = nullptr;
  const QvPageFormat* format = nullptr;
  std::string queue, title;
  int pagesEnded = 0;  // of the document in hand
  int pagesKept = 0;   // of them, those of the target's range
  int passError = 0;   // a pass that could not be sent ends the job with this
  int passesSent = 0;  // printing repeatedly: the passes sent as jobs
};
Job* sJob = nullptr;
// Whether the last job went to a file (a PDF saved) rather than a queue: a
// job that could not be written is told as the one or the other.
bool sJobToFile = false;

cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

void erasePage() {
  SetGWorld(sJob->world, nullptr);
  PenNormal();
  BackColor(whiteColor);
  ForeColor(blackColor);
  EraseRect(&sJob->bounds);
}

// The queue by name (empty: the default); null when there is none.
cups_dest_t* findDest(const std::string& queue) {
  if (!QvCupsAvailable()) return nullptr;
  return QvCups().cupsGetNamedDest(CUPS_HTTP_DEFAULT, queue.empty() ? nullptr : queue.c_str(), nullptr);
}

std::string destOption(cups_dest_t* d, const char* name) {
  const char* v = QvCups().cupsGetOption(name, d->num_options, d->options);
  return v ? v : "";
}

// The queue's own message (the reason it was stopped with), asked of the
// scheduler: the destination list does not carry it.
std::string stateMessage(const char* queue) {
  ipp_t* request = QvCups().ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  char uri[1024];
  QvCups().httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s", queue);
  QvCups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  QvCups().ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "printer-state-message");
  std::string out;
  if (ipp_t* response = QvCups().cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/")) {
    if (ipp_attribute_t* a = QvCups().ippFindAttribute(response, "printer-state-message", IPP_TAG_TEXT))
      if (const char* t = QvCups().ippGetString(a, 0, nullptr)) out = t;
    QvCups().ippDelete(response);
  }
  return out;
}

// Why the queue takes no jobs now; empty when it does.
std::string stoppedReason(cups_dest_t* d) {
  const std::string state = destOption(d, "printer-state");
  const std::string accepting = destOption(d, "printer-is-accepting-jobs");
  if (state != "5" && accepting != "false") return "";
  std::string why = stateMessage(d->name);
  const std::string reasons = destOption(d, "printer-state-reasons");
  if (why.empty()) why = reasons;
  if (why.empty() || why == "none") why = accepting == "false" ? "not accepting jobs" : "stopped";
  return std::string(d->name) + ": " + why;
}

// Whether the job in hand is to stop: a signal, or, when the person may
// stop it, Command-period. The signal is asked first: asking the event
// queue with one pending would end the run there.
bool stopAsked(bool stoppable) { return QvInterruptSignal() || (stoppable && cmddot() == 1); }

// Follows a job until it leaves the queue's hands; noErr when it completed
// (or is still waiting its turn after the wait), else the job error with
// the reason noted.
int followJob(const std::string& queue, int id) {
  for (int waited = 0; waited <= kJobWaitMs; waited += 100) {
    // A print stopped by a signal is taken back from the queue: nothing
    // more of it reaches the printer.
    if (QvInterruptSignal()) {
      QvCups().cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), id, 0);
      return kPrintCancelled;
    }
    cups_job_t* jobs = nullptr;
    const int n = QvCups().cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, queue.c_str(), 0, CUPS_WHICHJOBS_ALL);
    ipp_jstate_t state = IPP_JSTATE_PENDING;
    bool found = false;
    for (int i = 0; i < n; ++i)
      if (jobs[i].id == id) {
        state = jobs[i].state;
        found = true;
      }
    QvCups().cupsFreeJobs(n, jobs);
    if (!found) return noErr;  // already purged from the history
    if (state == IPP_JSTATE_COMPLETED) return noErr;
    if (state == IPP_JSTATE_ABORTED || state == IPP_JSTATE_CANCELED || state == IPP_JSTATE_STOPPED) {
      cups_dest_t* d = findDest(queue);
      std::string why = d ? stoppedReason(d) : "";
      if (d) QvCups().cupsFreeDests(1, d);
      if (why.empty()) why = queue + ": job " + std::to_string(id) + (state == IPP_JSTATE_CANCELED ? " cancelled" : " aborted");
      sReason = why;
      return kPrintJobFailed;
    }
    if (state == IPP_JSTATE_HELD) {
      sReason = queue + ": job " + std::to_string(id) + " held";
      return kPrintJobFailed;
    }
    usleep(100 * 1000);
  }
  return noErr;
}

// Reads the next piece of a job (at most kPiece bytes) into buffer: its
// length, 0 at the end, -1 when it cannot be read (the reason noted).
using JobPieces = std::function<long(char* buffer)>;

JobPieces piecesOf(const std::string& pdf) {
  return [&pdf, at = size_t(0)](char* buffer) mutable {
    const size_t n = std::min(pdf.size() - at, size_t(kPiece));
    std::memcpy(buffer, pdf.data() + at, n);
    at += n;
    return long(n);
  };
}

// The pieces of an open file, from its start.
JobPieces piecesOf(short ref, const std::string& where) {
  bool started = false;
  return [ref, where, started](char* buffer) mutable {
    if (!started && SetFPos(ref, fsFromStart, 0) != noErr) {
      sReason = where;
      return -1L;
    }
    started = true;
    long count = kPiece;
    const OSErr err = FSRead(ref, &count, buffer);
    if (err != noErr && err != eofErr) {
      sReason = where;
      return -1L;
    }
    return count;
  };
}

// Sends the PDF to the queue through libcups, piece by piece. Stopped on the
// way (or a piece not read), the half-sent document is dropped with its
// connection and the job taken back: the queue prints nothing of it.
int sendToQueue(const std::string& queue, const JobPieces& pieces, const std::string& title, int copies,
                const std::string& media, bool stoppable) {
  http_t* http = QvCups().httpConnect2(QvCups().cupsServer(), QvCups().ippPort(), nullptr, AF_UNSPEC,
                                       QvCups().cupsEncryption(), 1, kJobWaitMs, nullptr);
  if (!http) {
    sReason = queue + ": " + QvCups().cupsLastErrorString();
    return kPrintJobFailed;
  }
  int numOptions = 0;
  cups_option_t* options = nullptr;
  numOptions = QvCups().cupsAddOption("copies", std::to_string(std::max(1, copies)).c_str(), numOptions, &options);
  if (!media.empty()) numOptions = QvCups().cupsAddOption("media", media.c_str(), numOptions, &options);
  const int id = QvCups().cupsCreateJob(http, queue.c_str(), title.c_str(), numOptions, options);
  QvCups().cupsFreeOptions(numOptions, options);
  if (id == 0) {
    sReason = queue + ": " + QvCups().cupsLastErrorString();
    QvCups().httpClose(http);
    return kPrintJobFailed;
  }
  bool ok = QvCups().cupsStartDocument(http, queue.c_str(), id, title.c_str(), CUPS_FORMAT_PDF, 1) ==
            HTTP_STATUS_CONTINUE;
  int stopped = noErr;
  std::vector<char> piece(static_cast<size_t>(kPiece));
  while (ok) {
    if (stopAsked(stoppable)) {
      stopped = kPrintCancelled;
      break;
    }
    const long n = pieces(piece.data());
    if (n < 0) stopped = kPrintPdfFailed;
    if (n <= 0) break;
    ok = QvCups().cupsWriteRequestData(http, piece.data(), size_t(n)) == HTTP_STATUS_CONTINUE;
  }
  if (!ok && stopped == noErr) sReason = queue + ": " + QvCups().cupsLastErrorString();
  if (ok && stopped == noErr && QvCups().cupsFinishDocument(http, queue.c_str()) > IPP_STATUS_OK_CONFLICTING) {
    sReason = queue + ": " + QvCups().cupsLastErrorString();
    ok = false;
  }
  QvCups().httpClose(http);
  if (!ok || stopped != noErr) {
    QvCups().cupsCancelJob2(CUPS_HTTP_DEFAULT, queue.c_str(), id, 1);
    return stopped != noErr ? stopped : kPrintJobFailed;
  }
  return followJob(queue, id);
}

int savePdf(const std::string& path, const std::string& pdf) {
  short ref = 0;
  OSErr err = QvBeginReplacement(path, FOUR_CHAR_CODE("CARO"), FOUR_CHAR_CODE("PDF "), false, &ref);
  if (err == noErr) {
    long count = long(pdf.size());
    err = FSWrite(ref, &count, pdf.data());
    const OSErr commit = QvCommitReplacement(ref);
    if (err == noErr) err = commit;
  }
  if (err != noErr) {
    sReason = path;
    return kPrintPdfFailed;
  }
  return noErr;
}

std::string windowTitle(WindowPtr window) {
  if (window) {
    Str255 t;
    GetWTitle(window, t);
    if (t[0]) return std::string(reinterpret_cast<const char*>(t) + 1, t[0]);
  }
  if (globFilS[0]) {
    const std::string path(reinterpret_cast<const char*>(globFilS) + 1, globFilS[0]);
    return path.substr(path.find_last_of('/') + 1);
  }
  return "Quorvel";
}

double toPoints(int hundredthsOfMm) { return hundredthsOfMm * 72.0 / 2540.0; }

}  // namespace

// ---------------------------------------------------------------------------
// Page format.

QvDoubleRect QvAdjustedPageRect(const QvPageFormat& f) {
  const double sx = f.hRes / 72.0, sy = f.vRes / 72.0;
  return {0, 0, (f.height - f.top - f.bottom) * sy, (f.width - f.left - f.right) * sx};
}

QvDoubleRect QvAdjustedPaperRect(const QvPageFormat& f) {
  const double sx = f.hRes / 72.0, sy = f.vRes / 72.0;
  return {-f.top * sy, -f.left * sx, (f.height - f.top) * sy, (f.width - f.left) * sx};
}

std::string QvPageFormatPath() { return QvUserPath("Library/Preferences/print.prt"); }

// "QVPF", version 1, the media name (64 bytes), then eight doubles as
// big-endian IEEE values.
std::string QvFlattenPageFormat(const QvPageFormat& f) {
  std::string out("QVPF\0\1", 6);
  out.append(f.media, sizeof f.media);
  for (double d : {f.width, f.height, f.left, f.top, f.right, f.bottom, f.hRes, f.vRes}) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    for (int i = 7; i >= 0; --i) out.push_back(char((bits >> (i * 8)) & 0xFF));
  }
  return out;
}

bool QvUnflattenPageFormat(const std::string& bytes, QvPageFormat* out) {
  if (bytes.size() != 6 + 64 + 64 || bytes.compare(0, 6, std::string("QVPF\0\1", 6)) != 0) return false;
  QvPageFormat f;
  std::memcpy(f.media, bytes.data() + 6, sizeof f.media);
  f.media[sizeof f.media - 1] = 0;
  double* fields[] = {&f.width, &f.height, &f.left, &f.top, &f.right, &f.bottom, &f.hRes, &f.vRes};
  for (int n = 0; n < 8; ++n) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = (bits << 8) | static_cast<unsigned char>(bytes[size_t(70 + n * 8 + i)]);
    std::memcpy(fields[n], &bits, 8);
    if (!std::isfinite(*fields[n])) return false;
  }
  // A paper between 1 point and 200 inches whose margins leave room.
  const bool sane = f.width >= 1 && f.height >= 1 && f.width <= 14400 && f.height <= 14400 && f.left >= 0 &&
                    f.top >= 0 && f.right >= 0 && f.bottom >= 0 && f.left + f.right < f.width &&
                    f.top + f.bottom < f.height && f.hRes >= 1 && f.vRes >= 1 && f.hRes <= 4800 && f.vRes <= 4800;
  if (!sane) return false;
  *out = f;
  return true;
}

namespace {

void takeSize(const cups_size_t& size, QvPageFormat* f) {
  std::snprintf(f->media, sizeof f->media, "%s", size.media);
  f->width = toPoints(size.width);
  f->height = toPoints(size.length);
  f->left = toPoints(size.left);
  f->right = toPoints(size.right);
  f->top = toPoints(size.top);
  f->bottom = toPoints(size.bottom);
}

// The size of a queue's media by name (empty: its default); false when
// there is none.
bool mediaSize(const std::string& queue, const std::string& media, cups_size_t* size) {
  bool found = false;
  if (cups_dest_t* d = findDest(queue)) {
    if (cups_dinfo_t* info = QvCups().cupsCopyDestInfo(CUPS_HTTP_DEFAULT, d)) {
      if (media.empty()) {
        found = QvCups().cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, d, info, 0, size);
      } else {
        // The entry of that name among those the queue lists: asked by name,
        // libcups answers every "custom_" name with the first custom size.
        const int count = QvCups().cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, d, info, 0);
        for (int m = 0; m < count && !found; ++m)
          found = QvCups().cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, d, info, m, 0, size) && media == size->media;
        if (!found) found = QvCups().cupsGetDestMediaByName(CUPS_HTTP_DEFAULT, d, info, media.c_str(), 0, size);
      }
      found = found && size->width > 0 && size->length > 0;
      QvCups().cupsFreeDestInfo(info);
    }
    QvCups().cupsFreeDests(1, d);
  }
  return found;
}

}  // namespace

QvPageFormat QvDefaultPageFormat(const std::string& queue) {
  QvPageFormat f;
  std::snprintf(f.media, sizeof f.media, "na_letter_8.5x11in");
  f.width = 612;
  f.height = 792;
  cups_size_t size{};
  if (mediaSize(queue, "", &size)) takeSize(size, &f);
  return f;
}

bool QvPageFormatForMedia(const std::string& queue, const std::string& media, QvPageFormat* out) {
  cups_size_t size{};
  if (!mediaSize(queue, media, &size)) return false;
  QvPageFormat f;
  takeSize(size, &f);
  *out = f;
  return true;
}

void BuildDocStruct() {
  if (!PrintRecord) PrintRecord = new PrintRecordData;
  PrintRecord->session = 0;
  PrintRecord->pageFormat = nullptr;
  PrintRecord->printSettings = nullptr;
  if (PrintRecord->flatPageFormat) DisposeHandle(PrintRecord->flatPageFormat);
  PrintRecord->flatPageFormat = nullptr;
  // Read without a stream: every start comes here, and a stream's set-up
  // costs more than the reading.
  const std::string path = QvPageFormatPath();
  std::string bytes;
  if (!QvReadRegularFile(path, &bytes)) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return;  // no file: the first command takes the destination's default
    bytes.clear();  // not readable as a file: taken as damaged
  }
  QvPageFormat f;
  if (!QvUnflattenPageFormat(bytes, &f)) {
    // Short or damaged: the default takes its place, in the file too.
    f = QvDefaultPageFormat("");
    FlattenAndSavePageFormat(&f, PrintRecord);
    QvDocumentMessage(kMsgPageFormatReplaced);
    return;
  }
  const std::string flat = QvFlattenPageFormat(f);
  PrintRecord->flatPageFormat = NewHandle(long(flat.size()));
  if (PrintRecord->flatPageFormat) std::memcpy(*PrintRecord->flatPageFormat, flat.data(), flat.size());
}

void QvDisposePrintRecord() {
  if (!PrintRecord) return;
  delete PrintRecord->pageFormat;
  delete PrintRecord->printSettings;
  if (PrintRecord->flatPageFormat) DisposeHandle(PrintRecord->flatPageFormat);
  delete PrintRecord;
  PrintRecord = nullptr;
}

int LoadAndUnflattenPageFormat(QvPageFormat** field, PrintRecordData* record) {
  if (!record || !record->flatPageFormat) return paramErr;
  const std::string bytes(*record->flatPageFormat, size_t(GetHandleSize(record->flatPageFormat)));
  QvPageFormat f;
  if (!QvUnflattenPageFormat(bytes, &f)) return paramErr;
  delete *field;
  *field = new QvPageFormat(f);
  return noErr;
}

int FlattenAndSavePageFormat(const QvPageFormat* f, PrintRecordData* record) {
  if (!f || !record) return paramErr;
  const std::string flat = QvFlattenPageFormat(*f);
  if (record->flatPageFormat) DisposeHandle(record->flatPageFormat);
  record->flatPageFormat = NewHandle(long(flat.size()));
  if (!record->flatPageFormat) return memFullErr;
  std::memcpy(*record->flatPageFormat, flat.data(), flat.size());
  // A file that cannot be written leaves the format kept for this run.
  short ref = 0;
  if (QvBeginReplacement(QvPageFormatPath(), FOUR_CHAR_CODE("QVLT"), FOUR_CHAR_CODE("pfmt"), true, &ref) == noErr) {
    long count = long(flat.size());
    FSWrite(ref, &count, flat.data());
    QvCommitReplacement(ref);
  }
  return noErr;
}

int StartPrintSession(PrintRecordData* record) {
  if (!record) return paramErr;
  record->session = 1;
  return noErr;
}

void ReleasePrintSession(PrintRecordData* record) {
  if (!record) return;
  delete record->printSettings;
  record->printSettings = nullptr;
  delete record->pageFormat;
  record->pageFormat = nullptr;
  record->session = 0;
}

int doCreateOrValidatePageFormat(WindowPtr) {
  if (!PrintRecord) BuildDocStruct();
  StartPrintSession(PrintRecord);
  if (PrintRecord->flatPageFormat) LoadAndUnflattenPageFormat(&PrintRecord->pageFormat, PrintRecord);
  if (!PrintRecord->pageFormat) {
    const std::string queue = PrintRecord->printSettings ? PrintRecord->printSettings->queue : sNextTarget.queue;
    PrintRecord->pageFormat = new QvPageFormat(QvDefaultPageFormat(queue));
  }
  return noErr;
}

int gFirstPage = 1, gLastPage = 1, gCopies = 1;
bool gDrawPrintSettingsStuff = false;

int doPageSetUpDialog(WindowPtr window) {
  // The paper is chosen with the destination in the print dialog; page setup
  // keeps the format it has, so that "print.prt" holds it.
  gDrawPrintSettingsStuff = false;
  int err = doCreateOrValidatePageFormat(window);
  if (err == noErr) {
    FlattenAndSavePageFormat(PrintRecord->pageFormat, PrintRecord);
    delete PrintRecord->pageFormat;
    PrintRecord->pageFormat = nullptr;
  }
  PrintRecord->session = 0;
  return err;
}

QvPrintTarget& QvNextPrintTarget() { return sNextTarget; }

std::string QvMediaNameForPeople(const std::string& media, const char* localized) {
  if (localized && *localized && media != localized) return localized;
  // A paper's borderless twin ("iso_a4_210x297mm_borderless") is the paper's
  // name said to be borderless, not its size written out a second time.
  constexpr std::string_view kBorderless = "_borderless";
  if (media.size() > kBorderless.size() &&
      media.compare(media.size() - kBorderless.size(), kBorderless.size(), kBorderless) == 0)
    return QvMediaNameForPeople(media.substr(0, media.size() - kBorderless.size()), nullptr) + " (borderless)";
  // Nothing for this locale (the C locale has no catalogue): the usual
  // papers by their names, any other by its self-describing name's middle
  // part ("iso_c5_162x229mm" is C5, "na_executive_7.25x10.5in" Executive).
  for (const QvNamedPaper& p : QvPdfPapers())
    if (media == p.media) return p.name;
  const size_t first = media.find('_'), last = media.rfind('_');
  if (first == std::string::npos || last <= first) return media;
  const std::string family = media.substr(0, first);
  std::string name = media.substr(first + 1, last - first - 1);
  const bool lettered = family == "iso" || family == "jis" || family == "jpn" || family == "prc" || family == "roc";
  bool wordStart = true;
  for (char& c : name) {
    if (c == '-' || c == '_') {
      c = ' ';
      wordStart = true;
    } else {
      c = lettered || wordStart ? char(std::toupper(static_cast<unsigned char>(c))) : c;
      wordStart = false;
    }
  }
  return name;
}

void QvNameMediaOnce(QvDestination* d) {
  if (!d || d->mediaNames.size() != d->media.size() || d->sizes.size() != d->media.size()) return;
  QvDestination once = *d;
  once.media.clear();
  once.mediaNames.clear();
  once.sizes.clear();
  for (size_t i = 0; i < d->media.size(); ++i) {
    std::string name = d->mediaNames[i];
    const QvPaperSize size = d->sizes[i];
    bool same = false, clash = false;
    for (size_t k = 0; k < once.media.size(); ++k) {
      if (once.mediaNames[k] != name) continue;
      clash = true;
      same = same || (std::abs(once.sizes[k].width - size.width) < 0.5 && std::abs(once.sizes[k].height - size.height) < 0.5);
    }
    if (same) continue;  // the same paper a second time: offered once
    if (clash) {
      char mm[64];
      std::snprintf(mm, sizeof mm, " (%.0f x %.0f mm)", size.width * 25.4 / 72, size.height * 25.4 / 72);
      name += mm;
    }
    once.media.push_back(d->media[i]);
    once.mediaNames.push_back(name);
    once.sizes.push_back(size);
  }
  *d = once;
}

std::vector<QvDestination> QvListDestinations() {
  std::vector<QvDestination> out;
  cups_dest_t* dests = nullptr;
  if (!QvCupsAvailable()) return out;
  const int n = QvCups().cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
  for (int i = 0; i < n; ++i) {
    if (dests[i].instance) continue;
    QvDestination d;
    d.name = dests[i].name;
    d.isDefault = dests[i].is_default != 0;
    if (cups_dinfo_t* info = QvCups().cupsCopyDestInfo(CUPS_HTTP_DEFAULT, &dests[i])) {
      const int count = QvCups().cupsGetDestMediaCount(CUPS_HTTP_DEFAULT, &dests[i], info, 0);
      for (int m = 0; m < count; ++m) {
        cups_size_t size{};
        if (QvCups().cupsGetDestMediaByIndex(CUPS_HTTP_DEFAULT, &dests[i], info, m, 0, &size)) {
          d.media.push_back(size.media);
          d.mediaNames.push_back(
              QvMediaNameForPeople(size.media, QvCups().cupsLocalizeDestMedia(CUPS_HTTP_DEFAULT, &dests[i], info, 0, &size)));
          d.sizes.push_back({toPoints(size.width), toPoints(size.length)});
        }
      }
      QvNameMediaOnce(&d);
      cups_size_t size{};
      if (QvCups().cupsGetDestMediaDefault(CUPS_HTTP_DEFAULT, &dests[i], info, 0, &size)) d.defaultMedia = size.media;
      QvCups().cupsFreeDestInfo(info);
    }
    out.push_back(d);
  }
  QvCups().cupsFreeDests(n, dests);
  return out;
}

int doPrintSettingsDialog(WindowPtr window) {
  int err = doCreateOrValidatePageFormat(window);
  if (err != noErr) return err;
  // The sheet's own paper comes chosen, and every page of the job.
  QvPrintDialog dialog(sNextTarget, QvSheetSize(), doCalcNumberOfPages(window, nullptr));
  // The appended items' choices start afresh with every dialog.
  initialisationFunction();
  QvRunPrintDialog(&dialog);
  gDrawPrintSettingsStuff = !dialog.cancelled();
  if (dialog.cancelled()) return kPrintCancelled;
  delete PrintRecord->printSettings;
  PrintRecord->printSettings = new QvPrintTarget(dialog.result());
  // Paper chosen in the dialog becomes the page format.
  QvPageFormat chosen;
  const std::string& media = dialog.chosenMedia();
  if (media.empty() || media == PrintRecord->pageFormat->media) return noErr;
  if (!dialog.result().pdfPath.empty()) {
    // A PDF's paper has no unprintable margins.
    for (const QvNamedPaper& p : QvPdfPapers())
      if (media == p.media) {
        std::snprintf(chosen.media, sizeof chosen.media, "%s", p.media);
        chosen.width = p.size.width;
        chosen.height = p.size.height;
        *PrintRecord->pageFormat = chosen;
      }
  } else if (QvPageFormatForMedia(dialog.result().queue, media, &chosen)) {
    *PrintRecord->pageFormat = chosen;
  }
  return noErr;
}

void doConcatPStrings(Str255 destination, ConstStr255Param source) { ConcatPStrings(destination, source); }

// ---------------------------------------------------------------------------
// Resolutions.

int ResolutionSorter(const QvResolution& a, const QvResolution& b) {
  const double pa = a.h * a.v, pb = b.h * b.v;
  return pa < pb ? -1 : pa > pb ? 1 : 0;
}

std::vector<QvResolution> GetSupportedResolutions(const std::string& queue) {
  std::vector<QvResolution> list;
  cups_dest_t* d = findDest(queue);
  if (!d) return list;
  if (cups_dinfo_t* info = QvCups().cupsCopyDestInfo(CUPS_HTTP_DEFAULT, d)) {
    if (ipp_attribute_t* a = QvCups().cupsFindDestSupported(CUPS_HTTP_DEFAULT, d, info, "printer-resolution")) {
      for (int i = 0; i < QvCups().ippGetCount(a); ++i) {
        int y = 0;
        ipp_res_t units = IPP_RES_PER_INCH;
        const int x = QvCups().ippGetResolution(a, i, &y, &units);
        const double k = units == IPP_RES_PER_CM ? 2.54 : 1.0;
        if (x > 0 && y > 0) list.push_back({x * k, y * k});
      }
    }
    QvCups().cupsFreeDestInfo(info);
  }
  QvCups().cupsFreeDests(1, d);
  std::stable_sort(list.begin(), list.end(),
                   [](const QvResolution& a, const QvResolution& b) { return ResolutionSorter(a, b) < 0; });
  return list;
}

QvResolution QvChooseResolution(std::vector<QvResolution> list, bool toPrinter) {
  QvResolution r{1200, 1200};
  if (toPrinter && !list.empty()) {
    r = list.back();
    if (r.h < 300) r = {1200, 1200};
  }
  // One scale serves both directions.
  r.h = std::min(r.h, kMaxDrawingDpi);
  r.v = r.h;
  return r;
}

int doCalcNumberOfPages(WindowPtr, const QvDoubleRect*) { return nPages; }

QvPaperSize QvSheetSize() {
  // A size that does not hold the sheet's labels (an older label file gives
  // the size of one label) is none.
  const LabelLayout& s = labelBack;
  if (s.sheetWidth <= 0 || s.sheetHeight <= 0 || !QvSheetHoldsLabels(s, nullptr, nullptr)) return {};
  return {s.sheetWidth / 10.0, s.sheetHeight / 10.0};
}

bool QvPaperHolds(double paperWidth, double paperHeight, double width, double height) {
  const auto within = [](double a, double b) { return a <= b + kPaperSlack; };
  return (within(width, paperWidth) && within(height, paperHeight)) ||
         (within(width, paperHeight) && within(height, paperWidth));
}

// ---------------------------------------------------------------------------
// Pages of a job.

GrafPtr QvSessionPort() { return sJob ? sJob->world : nullptr; }

namespace {

// Puts the page as drawn so far onto a page of the PDF.
void showPage() {
  GrafPtr port = sJob->world;
  QvCairo().cairo_surface_flush(port->surface);
  QvCairo().cairo_save(sJob->cr);
  QvCairo().cairo_scale(sJob->cr, sJob->scale, sJob->scale);
  QvCairo().cairo_set_source_surface(sJob->cr, port->surface, 0, 0);
  QvCairo().cairo_pattern_set_filter(QvCairo().cairo_get_source(sJob->cr), CAIRO_FILTER_NEAREST);
  QvCairo().cairo_paint(sJob->cr);
  QvCairo().cairo_restore(sJob->cr);
  QvCairo().cairo_show_page(sJob->cr);
}

// Ends the vector page in hand: a page of the target's range becomes a page
// of the document, any other is left out of it (the loop still draws every
// page: serial values and records go on). With keep the next page begins
// with what this one holds.
// Whether page n of the document in hand is one of the target's range.
bool pageInRange(int page) {
  const int first = sJob->target ? sJob->target->firstPage : 1;
  const int last = sJob->target ? sJob->target->lastPage : 0;
  return page >= first && (last <= 0 || page <= last);
}

void endVectorPage(bool keep) {
  const int page = ++sJob->pagesEnded;
  if (pageInRange(page)) {
    QvPdfPageEnd(keep);
    ++sJob->pagesKept;
  } else {
    QvPdfPageLeaveOut(keep);
  }
}

// The job's page reads the PostScript sent to it as picture comments for
// the one operator it knows: copypage prints the page and keeps what is on
// it (forms printing).
void readPostScript(short kind, const uint8_t* data, int size) {
  if (kind != PostScriptHandle || !sJob || !sJob->pageOpen || !data) return;
  // Only the forms printing line itself: a placed EPS file passed through
  // may name copypage in its own PostScript, which is no page of this job.
  const std::string text(reinterpret_cast<const char*>(data), size_t(size));
  const size_t at = text.find_first_not_of(" \t\r\n");
  if (at == std::string::npos) return;
  const size_t end = text.find_last_not_of(" \t\r\n") + 1;
  if (text.compare(at, end - at, "copypage") != 0) return;
  if (sJob->vector) {
    endVectorPage(true);
    QvPdfPageBegin();
  } else {
    showPage();
  }
}

}  // namespace

int QvSessionEndPage() {
  if (!sJob || !sJob->pageOpen) return noErr;
  sJob->pageOpen = false;
  if (sJob->vector) {
    endVectorPage(false);
    return QvEpsError() == noErr ? int(noErr) : int(kPrintPdfFailed);
  }
  showPage();
  return QvCairo().cairo_status(sJob->cr) == CAIRO_STATUS_SUCCESS ? int(noErr) : int(kPrintPdfFailed);
}

namespace {
int openSheetDocument();
}  // namespace

int QvSessionBeginPage() {
  if (!sJob) return paramErr;
  if (sJob->pageOpen) QvSessionEndPage();
  // The first page after a pass sent begins the next pass's document.
  if (sJob->vector && !sJob->file) return openSheetDocument();
  if (sJob->vector) QvPdfPageBegin();
  else erasePage();
  sJob->pageOpen = true;
  return noErr;
}

bool QvSessionVector() { return sJob && sJob->vector; }

bool QvSessionPageKept() { return !sJob || !sJob->vector || pageInRange(sJob->pagesEnded + 1); }

bool QvSessionRepeats() {
  return printForever == 1 && QvHasDisplay() && sJob && sJob->vector && sJob->target && sJob->target->pdfPath.empty();
}

namespace {

// The queue is asked before anything is drawn: a missing or stopped one is
// reported with its own reason. *queue gets the destination's own name.
int checkTarget(const QvPrintTarget& target, std::string* queue) {
  *queue = target.queue;
  if (!target.pdfPath.empty()) return noErr;
  cups_dest_t* d = findDest(*queue);
  if (!d) {
    sReason = queue->empty() ? std::string("no default printer queue (") + QvCups().cupsLastErrorString() + ")"
                             : *queue + ": " + QvCups().cupsLastErrorString();
    return kPrintNoQueue;
  }
  *queue = d->name;
  const std::string why = stoppedReason(d);
  QvCups().cupsFreeDests(1, d);
  if (!why.empty()) {
    sReason = why;
    return kPrintQueueStopped;
  }
  return noErr;
}

// The finished PDF of a raster job to the queue, or into the file chosen.
int deliver(const QvPrintTarget& target, const std::string& queue, const std::string& pdf, const std::string& title,
            const QvPageFormat& format) {
  if (!target.pdfPath.empty()) return savePdf(target.pdfPath, pdf);
  return sendToQueue(queue, piecesOf(pdf), title, target.copies, format.media, true);
}

bool toFile() { return !sJob->target->pdfPath.empty(); }

// Where the sheet job's document is written, and why it could not be, for
// the message.
std::string notWritten(OSErr err) {
  std::string where = toFile() ? sJob->target->pdfPath : "a temporary file in " + sJob->folder;
  if (err == dskFulErr) where += ": the disk is full";
  if (err == fsDataTooBigErr) where += ": larger than a PDF file can be (10 GB)";
  return where;
}

// Opens a document for the sheet job's pages, its first page begun: for a
// PDF target in the file that takes the chosen name once the job is whole
// (it holds each page as often as the copies ask, as a queue prints them),
// for a queue in a file without a name, which goes to the queue once whole.
int openSheetDocument() {
  const OSErr err = toFile() ? QvBeginReplacement(sJob->target->pdfPath, FOUR_CHAR_CODE("CARO"),
                                                  FOUR_CHAR_CODE("PDF "), false, &sJob->file)
                             : QvOpenScratchFile(&sJob->file, &sJob->folder);
  if (err != noErr) {
    sJob->file = 0;
    sReason = notWritten(err);
    return kPrintPdfFailed;
  }
  sJob->pagesEnded = sJob->pagesKept = 0;
  QvPdfPagesStart(sJob->file, sJob->pageWidth, sJob->pageHeight, toFile() ? sJob->target->copies : 1);
  sJob->pageOpen = true;
  return noErr;
}

// Whether the sheet job's document could not be written (the disk full):
// the reason is noted.
bool sheetNotWritten() {
  if (!sJob || !sJob->vector || !sJob->file || QvEpsError() == noErr) return false;
  sReason = notWritten(QvEpsError());
  return true;
}

// Ends the sheet job's document: its last page ended, the page list and the
// cross-reference written. A document without a page of the range is none.
int endSheetDocument() {
  QvSessionEndPage();
  const int written = QvPdfPagesEnd();
  if (written != noErr) {
    sReason = notWritten(OSErr(written));
    return kPrintPdfFailed;
  }
  return sJob->pagesKept == 0 ? int(kPrintNoPagesInRange) : int(noErr);
}

// The ended document to its destination: the file chosen takes it under its
// name, or it goes to the queue in pieces.
int deliverSheetDocument(bool stoppable) {
  if (!toFile()) return sendToQueue(sJob->queue, piecesOf(sJob->file, notWritten(noErr)), sJob->title,
                                    sJob->target->copies, sJob->format->media, stoppable);
  if (stopAsked(stoppable)) return kPrintCancelled;
  const OSErr err = QvCommitReplacement(sJob->file);
  sJob->file = 0;
  if (err == noErr) return noErr;
  sReason = notWritten(err);
  return kPrintPdfFailed;
}

// Closes the sheet job's document; one not delivered is given up, and
// nothing of it stays (its file is removed, or had no name).
void dropSheetDocument() {
  if (!sJob->file) return;
  QvPdfPagesDrop();
  if (toFile()) QvAbandonReplacement(sJob->file);
  else FSClose(sJob->file);
  sJob->file = 0;
}

}  // namespace

bool QvSessionFailed() { return sheetNotWritten(); }

namespace {

// Ends the sheet job's document and sends it; it is closed either way.
int sendSheetDocument(bool stoppable) {
  int err = sheetNotWritten() ? int(kPrintPdfFailed) : endSheetDocument();
  if (err == noErr && QvInterruptSignal()) err = kPrintCancelled;
  if (err == noErr) err = deliverSheetDocument(stoppable);
  dropSheetDocument();
  return err;
}

}  // namespace

int QvSessionEndPass() {
  if (!sJob || !sJob->vector || !sJob->file) return noErr;
  // A pass goes whole: Command-period ends the run after it.
  const int err = sendSheetDocument(false);
  if (err == noErr) ++sJob->passesSent;
  sJob->passError = err;
  return err;
}

int QvSessionEndJob() {
  if (!sJob || !sJob->vector || !sJob->file) return noErr;
  // The pass in hand of a run in passes goes whole, as every pass.
  const int err = sendSheetDocument(!QvSessionRepeats());
  // A last pass that ran out before a page of the range is no job of its
  // own: the passes before it were sent.
  if (err == kPrintNoPagesInRange && sJob->passesSent > 0) return noErr;
  sJob->passError = err;
  return err;
}

int QvRunPrintJob(const std::string& title, QvPageFormat& format, const QvPrintTarget& target,
                  const std::function<void(GrafPtr)>& drawPages) {
  sReason.clear();
  sJobToFile = !target.pdfPath.empty();
  std::string queue;
  int err = checkTarget(target, &queue);

  GrafPtr savedPort = nullptr;
  GetPort(&savedPort);
  Job job;
  if (err == noErr) {
    const bool toFile = !target.pdfPath.empty();
    const QvResolution res = QvChooseResolution(toFile ? std::vector<QvResolution>{} : GetSupportedResolutions(queue),
                                                !toFile);
    format.hRes = res.h;
    format.vRes = res.v;
    thermScale = res.h / 72.0;
    const QvDoubleRect paper = QvAdjustedPaperRect(format);
    job.bounds = Rect{short(std::floor(paper.top)), short(std::floor(paper.left)), short(std::ceil(paper.bottom)),
                      short(std::ceil(paper.right))};
    job.scale = 72.0 / res.h;
    if (NewGWorld(&job.world, 32, &job.bounds, nullptr, nullptr, 0) != noErr || !job.world) {
      job.world = nullptr;
      err = kPrintNoMemory;
    }
  }
  if (err == noErr) {
    job.pdf = QvCairo().cairo_pdf_surface_create_for_stream(appendBytes, &job.bytes, format.width, format.height);
    job.cr = QvCairo().cairo_create(job.pdf);
    sJob = &job;
    QvSetCommentReader(job.world, readPostScript);
    QvSessionBeginPage();
    drawPages(job.world);
    const int ended = QvSessionEndPage();
    QvSetCommentReader(nullptr, nullptr);
    sJob = nullptr;
    QvCairo().cairo_destroy(job.cr);
    QvCairo().cairo_surface_finish(job.pdf);
    const bool pdfOk = QvCairo().cairo_surface_status(job.pdf) == CAIRO_STATUS_SUCCESS && ended == noErr;
    QvCairo().cairo_surface_destroy(job.pdf);
    SetGWorld(reinterpret_cast<CGrafPtr>(savedPort), nullptr);
    err = QvInterruptSignal() ? int(kPrintCancelled)
          : pdfOk             ? deliver(target, queue, job.bytes, title, format)
                              : int(kPrintPdfFailed);
  }
  if (job.world) DisposeGWorld(job.world);
  SetPort(savedPort);
  format.hRes = format.vRes = 72;
  thermScale = 1.0;
  return err;
}

int QvRunSheetPrintJob(const std::string& title, QvPageFormat& format, const QvPrintTarget& target,
                       double pageWidth, double pageHeight, const std::function<int()>& drawPages) {
  sReason.clear();
  sJobToFile = !target.pdfPath.empty();
  std::string queue;
  int err = checkTarget(target, &queue);

  GrafPtr savedPort = nullptr;
  GetPort(&savedPort);
  Job job;
  job.vector = true;
  job.pageWidth = pageWidth;
  job.pageHeight = pageHeight;
  job.target = &target;
  job.format = &format;
  job.queue = queue;
  job.title = title;
  // Points throughout: the page is drawn at no resolution of its own. The
  // loop's port only takes the comments and measuring the labels send.
  format.hRes = format.vRes = 72;
  thermScale = 1.0;
  job.bounds = Rect{0, 0, 8, 8};
  if (err == noErr && (NewGWorld(&job.world, 32, &job.bounds, nullptr, nullptr, 0) != noErr || !job.world)) {
    job.world = nullptr;
    err = kPrintNoMemory;
  }
  if (err == noErr) {
    sJob = &job;
    err = openSheetDocument();
  }
  if (err == noErr) {
    SetGWorld(job.world, nullptr);
    QvSetCommentReader(job.world, readPostScript);
    const int drawn = drawPages();
    QvSetCommentReader(nullptr, nullptr);
    SetGWorld(reinterpret_cast<CGrafPtr>(savedPort), nullptr);
    if (job.passError != noErr) err = job.passError;  // a document that was not sent ended the job
    else if (sheetNotWritten()) err = kPrintPdfFailed;  // the loop stopped for it: nothing is sent
    // A print stopped by Command-period or a signal while it was drawn sends nothing.
    else if (drawn == kPrintCancelled || QvInterruptSignal()) err = kPrintCancelled;
    else if (drawn == kPrintCodeRefused || drawn == kPrintNoRecords || drawn == kPrintSerialsUsedUp ||
             drawn == kPrintRecordsRefused)
      err = drawn;  // nor here
    else if (drawn != 0) err = kPrintImportNotOpened;
    else err = QvSessionEndJob();  // the pages the loop left unsent, if any
    dropSheetDocument();
  }
  sJob = nullptr;
  if (job.world) DisposeGWorld(job.world);
  SetPort(savedPort);
  return err;
}

int doPrinting(WindowPtr window, int mode) {
  if (!PrintRecord || !PrintRecord->pageFormat || !PrintRecord->printSettings) return paramErr;
  QvPageFormat& format = *PrintRecord->pageFormat;
  QvPrintTarget& settings = *PrintRecord->printSettings;
  // The range and copies of the print dialog, the range within the job's
  // pages; the print command keeps it in the settings the job is sent with.
  const int pages = std::max(1, int(doCalcNumberOfPages(window, nullptr)));
  gFirstPage = std::clamp(settings.firstPage, 1, pages);
  gLastPage = settings.lastPage <= 0 ? pages : std::clamp(settings.lastPage, gFirstPage, pages);
  gCopies = settings.copies;
  // A range to the last page keeps every page after it too (forms printing
  // adds copies of pages).
  if (gRunningOnX) {
    settings.firstPage = gFirstPage;
    settings.lastPage = gLastPage < pages ? gLastPage : 0;
  }
  int err = noErr;
  if (mode == kPrintToPrinter) {
    // The page is the sheet's, as the label layout gives it (a sheet without
    // a size takes the paper's); a sheet the paper cannot hold, either way
    // up, is not cut but refused.
    const QvPaperSize sheet = QvSheetSize();
    const bool sized = sheet.width > 0;
    const double width = sized ? sheet.width : format.width, height = sized ? sheet.height : format.height;
    // Without a size of its own the labels themselves must fit the paper.
    int64_t needWidth = 0, needHeight = 0;
    QvSheetHoldsLabels(labelBack, &needWidth, &needHeight);
    const bool labelsFit = sized || (needWidth / 10.0 <= format.width + kPaperSlack &&
                                     needHeight / 10.0 <= format.height + kPaperSlack);
    if (!labelsFit || !QvPaperHolds(format.width, format.height, width, height)) {
      char why[160];
      std::snprintf(why, sizeof why, "sheet %.0f x %.0f mm, paper %s %.0f x %.0f mm",
                    (sized ? width : needWidth / 10.0) * 25.4 / 72, (sized ? height : needHeight / 10.0) * 25.4 / 72,
                    format.media[0] ? format.media : "", format.width * 25.4 / 72,
                    format.height * 25.4 / 72);
      sReason = why;
      err = kPrintSheetTooLarge;
    } else if (!QvPdfPageFits(width, height)) {
      err = kPrintPageTooLarge;  // the job is a PDF: said, nothing printed
    } else {
      err = QvRunSheetPrintJob(windowTitle(window), format, settings, width, height,
                               [mode] { return PrintLabels2(mode, PrintRecord, QvSessionPort()); });
    }
  } else if (!QvPdfPageFits(format.width, format.height)) {
    err = kPrintPageTooLarge;
  } else {
    err = QvRunPrintJob(windowTitle(window), format, settings,
                        [mode](GrafPtr port) { PrintLabels2(mode, PrintRecord, port); });
  }

  // Clean-up, always.
  FlattenAndSavePageFormat(&format, PrintRecord);
  ReleasePrintSession(PrintRecord);
  return err;
}

const std::string& QvPrintErrorReason() { return sReason; }

void QvSetPrintErrorReason(const std::string& reason) { sReason = reason; }

void doErrorAlert(int error) {
  // Said where it was found; refused records are named after the job.
  if (error == kPrintPageTooLarge || error == kPrintRecordsRefused) return;
  short n = kMsgJobFailed;
  switch (error) {
    case kPrintNoQueue: n = kMsgNoQueue; break;
    case kPrintQueueStopped: n = kMsgQueueStopped; break;
    case kPrintPdfFailed: n = sJobToFile ? kMsgPdfNotWritten : kMsgJobNotWritten; break;
    case kPrintNoMemory: n = kMsgNoPageMemory; break;
    case kPrintSheetTooLarge: n = kMsgSheetTooLarge; break;
    case kPrintImportNotOpened: n = kMsgLabelsImportNotOpened; break;
    case kPrintCodeRefused: n = kMsgLabelCodeRefused; break;
    case kPrintNoRecords: n = kMsgNoRecords; break;
    case kPrintSerialsUsedUp: n = kMsgSerialsUsedUp; break;
    case kPrintNoPagesInRange: n = kMsgNoPagesInRange; break;
    default: break;
  }
  if (sReason.empty()) QvDocumentMessage(n);
  else QvDocumentMessageWith(n, sReason.c_str());
}

namespace {

// Whether every placed file of the label can be placed and handed to
// Ghostscript; each that cannot is named with why, as the file roads name
// it: one that cannot be placed (no PostScript, no box) with message 105,
// one past a placed file's bounds (too large, or past its time before in
// this run) with message 95, as the PDF kinds refuse it.
bool placedFilesPrintable() {
  bool printable = true;
  std::set<std::string> seen;
  for (int n = 0; n <= labelBack.topItem && n < kMaxLabelItems; ++n) {
    const LabelItem* item = QvLabelItem(labelParts[n]);
    if (!item || (item->iteTyp != kItemPicture && item->iteTyp != kItemBackground) || item->Hei != kPictRawBytes)
      continue;
    const std::string path = QvPlacedEpsPath(*item);
    if (!seen.insert(path).second) continue;
    const std::string why = QvPlacedEpsRefusal(path);
    if (!why.empty()) {
      QvRefusePictureFile(path, why, true);
      printable = false;
    } else if (!QvPlacedEpsGoesToGhostscript(path)) {
      printable = false;
    }
  }
  return printable;
}

}  // namespace

int PrintLabels(int mode) {
  // A sheet beyond the bound is not offered for printing at all.
  if (!QvSheetWithinBounds(labelBack)) {
    QvDocumentMessage(kMsgSheetUnbounded);
    return kPrintSheetUnbounded;
  }
  // Nor is a label whose picture file cannot be read, or whose placed file
  // cannot be placed or drawn within its bounds: it would print without the
  // picture.
  if (!QvLabelPictureFilesReadable() || !placedFilesPrintable()) return kPrintPictureRefused;
  const QvPictureRefusalsToldOnce toldOnce;
  GrafPtr saved = nullptr;
  GetPort(&saved);
  gRunningOnX = 1;
  int err = doPrintSettingsDialog(wp);
  if (err == noErr) {
    err = doPrinting(wp, mode);
    if (err != noErr && err != kPrintCancelled) doErrorAlert(err);  // a cancelled prompt says nothing
    // A job that ended at the last value of a serial item, short of the
    // labels asked for, says so.
    if (err == noErr) QvSaySerialsEnded(QvPrintSerialsEnded());
    // A run printed repeatedly whose last pass held no page chosen says what
    // its passes printed.
    if (err == noErr && !QvPrintRepeatsEnded().empty())
      QvDocumentMessageWith(kMsgRepeatsEnded, QvPrintRepeatsEnded().c_str());
    // The records the job refused (they made no labels), unless the user
    // cancelled it.
    if (err != kPrintCancelled) QvSayRefusedRecords();
    QvForgetRefusedRecords();
  } else {
    ReleasePrintSession(PrintRecord);
  }
  SetPort(saved);
  return err;
}
