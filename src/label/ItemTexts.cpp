// The escapes of item texts (control characters, function characters, date
// and time fields) and item links.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "label/ImportData.h"
#include "label/LabelItems.h"

namespace {

// While this is null the system time is used.
QvClockFn gClock = nullptr;

std::time_t now() { return gClock ? std::time_t(gClock()) : std::time(nullptr); }

// The date or time conversions a free-format field may use; each is
// formatted on its own with a fixed format, so no text of the label ever
// reaches strftime as a format.
const char* fixedConversion(char c) {
  switch (c) {
    case 'Y': return "%Y";
    case 'y': return "%y";
    case 'm': return "%m";
    case 'd': return "%d";
    case 'e': return "%e";
    case 'H': return "%H";
    case 'I': return "%I";
    case 'M': return "%M";
    case 'S': return "%S";
    case 'p': return "%p";
    case 'j': return "%j";
    case 'a': return "%a";
    case 'A': return "%A";
    case 'b': return "%b";
    case 'B': return "%B";
    case 'U': return "%U";
    case 'W': return "%W";
    case 'u': return "%u";
    case 'w': return "%w";
    case 'D': return "%m/%d/%y";
    case 'F': return "%Y-%m-%d";
    case 'T': return "%H:%M:%S";
    case 'R': return "%H:%M";
    // A null result makes freeDateTime copy the percent sign and the letter as they stand.
    default: return nullptr;
  }
}

// Expands a free date/time format (at most 79 characters of output).
std::string freeDateTime(const char* fmt, size_t n) {
  // The time is read once, so all fields of one format show the same moment.
  const std::time_t t = now();
  std::tm tmv{};
  localtime_r(&t, &tmv);
  std::string out;
  // The limit is tested before each step, and one conversion can carry the output past 79; the
  // resize below trims that.
  for (size_t i = 0; i < n && out.size() < 79; ++i) {
    if (fmt[i] == '%' && i + 1 < n) {
      const char c = fmt[++i];
      if (c == '%') {
        out += '%';
        continue;
      }
      if (const char* f = fixedConversion(c)) {
        char buf[64];
        const size_t k = std::strftime(buf, sizeof buf, f, &tmv);
        out.append(buf, k);
        continue;
      }
      out += '%';
      out += c;
      continue;
    }
    out += fmt[i];
  }
  if (out.size() > 79) out.resize(79);
  return out;
}

std::string fixedDateTime(const char* fmt) {
  const std::time_t t = now();
  std::tm tmv{};
  localtime_r(&t, &tmv);
  char buf[64];
  const size_t k = std::strftime(buf, sizeof buf, fmt, &tmv);
  return std::string(buf, k);
}
}  // namespace

void QvSetClock(QvClockFn clock) { gClock = clock; }

// Walks the input once, left to right; what an escape produces is not scanned again. The input
// must be writable and have length + 1 bytes, since a NUL is put at in[length]. Output that does
// not fit is dropped, and out still ends in a NUL.
char* SearchReplace(char* in, int length, char* out, size_t outSize) {
  if (!out || outSize == 0) return out;
  if (!in || length < 0) length = 0;
  if (in) in[length] = 0;
  size_t o = 0;
  auto emit = [&](const std::string& s) {
    for (char ch : s)
      if (o + 1 < outSize) out[o++] = ch;
  };
  auto emitc = [&](char ch) {
    if (o + 1 < outSize) out[o++] = ch;
  };
  int i = 0;
  while (i < length && o + 1 < outSize) {
    if (in[i] != '\\') {
      emitc(in[i++]);
      continue;
    }
    if (i + 1 >= length) break;  // a backslash at the very end is dropped
    const char c = in[i + 1];
    switch (c) {
      case 'r': emitc(13); i += 2; break;
      case 'n': emitc(10); i += 2; break;
      case 't': emitc(9); i += 2; break;
      case '1': emitc(char(134)); i += 2; break;
      case '2': emitc(char(129)); i += 2; break;
      case '3': emitc(char(128)); i += 2; break;
      case '4': emitc(char(133)); i += 2; break;
      // Takes three places after the d as a decimal character code: \d065 gives A, and \d300 wraps
      // to 44. A place that is no digit adds nothing but is still used up, so \d1x2 gives 12.
      case 'd': {
        int v = 0;
        for (int k = 0; k < 3 && i + 2 + k < length; ++k) {
          const char dch = in[i + 2 + k];
          if (dch >= '0' && dch <= '9') v = v * 10 + (dch - '0');
        }
        emitc(char(v % 256));
        // Five covers the backslash, the d and three places; fewer places at the end of the text
        // stop at length.
        i = std::min(length, i + 5);
        break;
      }
      // A free format stands between two backslashes and a closing one. Without the closing one
      // only the two are dropped, and the rest is read as ordinary text.
      case '\\': {
        const char* start = in + i + 2;
        const char* end = static_cast<const char*>(std::memchr(start, '\\', size_t(length - (i + 2))));
        if (!end) {
          i += 2;
          break;
        }
        size_t n = size_t(end - start);
        // Counts the two opening backslashes and the closing one: a format %H:%M has n 5 and moves
        // i by 8. It is taken before the cap, so an overlong format is still passed over whole.
        const size_t consumed = n + 3;
        if (n > 255) n = 255;
        emit(freeDateTime(start, n));
        i += int(consumed);
        break;
      }
      case '<': {
        const char* rest = in + i + 2;
        const int left = length - (i + 2);
        if (left >= 5 && std::strncmp(rest, "Time>", 5) == 0) {
          emit(fixedDateTime("%H:%M:%S"));
          // Seven is the backslash, the < and the five characters of Time>; the dates below take 2
          // + 14 in the same way.
          i += 7;
        } else if (left >= 14 && std::strncmp(rest, "Date-DD/MM/YY>", 14) == 0) {
          emit(fixedDateTime("%d/%m/%y"));
          i += 16;
        } else if (left >= 14 && std::strncmp(rest, "Date-MM/DD/YY>", 14) == 0) {
          emit(fixedDateTime("%m/%d/%y"));
          i += 16;
        } else {
          i += 1;  // the backslash is dropped; '<' is an ordinary character
        }
        break;
      }
      // An unknown escape loses only its backslash; the character after it is copied on the next
      // round.
      default:
        i += 1;
        break;
    }
  }
  out[o] = 0;
  return out;
}

// Replaces the whole of text, not just the tag, with the main text of the item named in the first
// << >> pair. The second comma-separated field gives the item's index, counted from 0, and the
// third the form. If the tag is incomplete, the index is out of range, or the item is missing or
// empty, text stays as it is.
char* LinkIteText(char* text, size_t size) {
  if (!text || size == 0) return text;
  const char* open = std::strstr(text, "<<");
  if (!open) return text;
  const char* close = std::strstr(open + 2, ">>");
  if (!close) return text;
  const std::string inner(open + 2, close);
  std::vector<std::string> fields;
  size_t p = 0;
  while (true) {
    const size_t q = inner.find(',', p);
    fields.push_back(inner.substr(p, q == std::string::npos ? std::string::npos : q - p));
    if (q == std::string::npos) break;
    p = q + 1;
  }
  auto afterEq = [](const std::string& f) {
    const size_t e = f.find('=');
    return e == std::string::npos ? f : f.substr(e + 1);
  };
  // A missing field, or one without a leading number, gives 0 and so links to the first item.
  const int n = fields.size() > 1 ? std::atoi(afterEq(fields[1]).c_str()) : 0;
  bool gs1;
  if (fields.size() > 2) {
    gs1 = afterEq(fields[2]).find("GS1") != std::string::npos;
  } else {
    // With no third field, GS1 may stand in the second: a,n=3 GS1 gives index 3 and the GS1 form.
    const size_t comma = inner.find(',');
    const std::string rest = comma == std::string::npos ? std::string() : inner.substr(comma + 1);
    gs1 = afterEq(rest).find("GS1") != std::string::npos;
  }
  if (n < 0 || n >= kMaxLabelItems || n > labelBack.topItem) return text;
  const LabelItem* it = QvLabelItem(labelParts[n]);
  if (!it) return text;
  std::string linked(it->chMainCode, strnlen(it->chMainCode, kItemTextSize));
  // Only the part before the first vertical tab is shown.
  const size_t vt = linked.find(char(11));
  if (vt != std::string::npos) linked.resize(vt);
  if (linked.empty()) return text;
  // Without a parenthesis there is nothing to break into lines, so the plain form is used. The
  // message depends on the current code and variation, not on whether the link asked for GS1.
  if (linked.find('(') == std::string::npos) {
    gs1 = false;
    if (code == kCodeDataMatrix && variation1 == kVarDataMatrixGS1)
      QvMessageText(kMsgDataRefused,
                    reinterpret_cast<const unsigned char*>("\056This is not a valid GS1 code there are no ()'s"));
  }
  std::string result;
  if (gs1) {
    // Each parenthesised group gets its own line: (01)123(10)AB becomes (01)123, a return, (10)AB
    // and a return. Anything before the first parenthesis is left out. The check above ensures
    // that one exists here.
    const size_t first = linked.find('(');
    for (size_t k = first; k < linked.size(); ++k) {
      if (linked[k] == '(' && k != first) result += char(13);
      result += linked[k];
    }
    result += char(13);
  } else {
    result = linked;
  }
  const size_t n2 = std::min(result.size(), size - 1);
  std::memcpy(text, result.data(), n2);
  text[n2] = 0;
  return text;
}

// Escapes are expanded before the link is followed, so escapes inside the linked item's text
// appear as typed. The work is done on a copy, as SearchReplace writes into its input. The result
// ends at the first NUL, even one made by \d000.
std::string QvShownItemText(const std::string& raw) {
  if (raw.empty()) return {};
  std::vector<char> in(raw.begin(), raw.end());
  in.push_back(0);
  // The extra room is for escapes that grow: \<Time> is seven characters but yields eight.
  std::vector<char> out(raw.size() + 1024);
  SearchReplace(in.data(), int(raw.size()), out.data(), out.size());
  // Room for the text of a linked item broken into lines.
  out.resize(std::max<size_t>(out.size(), 4096));
  LinkIteText(out.data(), out.size());
  return std::string(out.data(), strnlen(out.data(), out.size()));
}
