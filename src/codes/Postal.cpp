// The postal codes: the Royal Mail four-state customer code (RM4SCC) with its
// check character and its Dutch form KIX, POSTNET with its check digit, and
// the Facing Identification Mark. The four-state and two-height codes are
// written as one row per horizontal band (top first), each ended by a
// carriage return; the renderers stack the bands. FIM is one row copied to
// the bar height.
#include <cstring>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "codes/Encoders.h"

namespace {

constexpr unsigned char kGap = 129;  // a wide space: the gap beside every bar position
constexpr int kBar = 140;            // a wide bar, plus BW

const char kRM4Set[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

void put(int c) { QvPutElement(static_cast<unsigned char>(c)); }

// One bar position of a band: the bar (or a gap when the bar does not reach
// into the band) and the gap that follows it.
void position(bool inBand) {
  put(inBand ? kBar + BW : kGap);
  put(kGap);
}

// Whether a four-state bar ("1" tracker, "2" descender, "3" ascender, "4"
// full) reaches into band 0 (top), 1 (middle) or 2 (bottom).
bool stateInBand(char state, int band) {
  switch (band) {
    case 0: return state == '3' || state == '4';
    case 2: return state == '2' || state == '4';
    default: return state >= '1' && state <= '4';
  }
}

// Index of a character in the RM4SCC set, or -1.
int rm4Index(char c) {
  const char* p = c != 0 ? std::strchr(kRM4Set, c) : nullptr;
  return p ? int(p - kRM4Set) : -1;
}

// Which two of the four bars carry an ascender (by the character's row) or a
// descender (by its column) in the RM4SCC table.
const char* const kHalves[6] = {"0011", "0101", "0110", "1001", "1010", "1100"};

// The four states of an RM4SCC character: 1 + descender + 2 x ascender.
void rm4States(int index, char states[5]) {
  const char* up = kHalves[index / 6];
  const char* down = kHalves[index % 6];
  for (int k = 0; k < 4; ++k) states[k] = char('1' + (down[k] - '0') + 2 * (up[k] - '0'));
  states[4] = 0;
}

// Royal Mail and KIX take digits, letters (lower case reads as upper case),
// '(' and ')' (a start or stop bar of their own), '-' (written as "X") and
// blanks (which write nothing).
bool royalMailCharacter(unsigned char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
  return rm4Index(char(c)) >= 0 || c == '(' || c == ')' || c == '-' || c == ' ';
}

bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

void RMBuild(const char* states, int band) {
  for (const char* s = states; *s; ++s) position(stateInBand(*s, band));
}

void RM4(int i, int band) {
  if (i < 0 || i >= kMainCodeSize) return;
  const char c = chMainCode[i];
  if (c == '(') {
    RMBuild("3", band);
  } else if (c == ')') {
    RMBuild("4", band);
  } else {
    const int index = rm4Index(c == '-' ? 'X' : c);
    if (index < 0) return;
    char states[5];
    rm4States(index, states);
    RMBuild(states, band);
  }
}

// Row and column of the check-character table: rows 1 to 5 and 0 by sixes of
// the set, columns 1 to 5 and 0 across them; other characters count 0.
int workOutRow(int i) {
  const int index = i >= 0 && i < kMainCodeSize ? rm4Index(chMainCode[i]) : -1;
  return index < 0 ? 0 : (index / 6 + 1) % 6;
}

int workOutCol(int i) {
  const int index = i >= 0 && i < kMainCodeSize ? rm4Index(chMainCode[i]) : -1;
  return index < 0 ? 0 : (index % 6 + 1) % 6;
}

}  // namespace

void RoyalMail() {
  const bool kix = variation1 == kVarKIX;
  const int n = len1 < 0 ? 0 : len1;
  // Three bands of a leading space, the start and stop bars and four bar
  // positions per character (the check character included), two bytes each.
  if (n > 255) {
    QvNoteRefusal("A Royal Mail or KIX code holds at most 255 characters.");
    QvReportRefusal();
    return;
  }
  if (QvTextOutsideSet(kix ? "KIX" : "Royal Mail", "digits, letters, blanks, ( ) and -", royalMailCharacter)) return;
  for (int i = 0; i < n; ++i)
    if (chMainCode[i] >= 'a' && chMainCode[i] <= 'z') chMainCode[i] = char(chMainCode[i] - 'a' + 'A');
  if (kix) {
    // The loop below and the text line, which shows one character more for
    // KIX, then both cover exactly the typed characters.
    --len1;
  } else {
    int r = 0, c = 0;
    for (int i = 0; i < n; ++i) {
      r += workOutRow(i);
      c += workOutCol(i);
    }
    r %= 6;
    c %= 6;
    if (r == 0) r = 6;
    if (c == 0) c = 6;
    chMainCode[n] = kRM4Set[6 * (r - 1) + c - 1];
    chMainCode[n + 1] = 0;
  }
  for (int band = 0; band < 3; ++band) {
    put(kGap);
    put(kGap);
    put(kGap);
    if (!kix) RMBuild("3", band);
    for (int i = 0; i <= len1; ++i) RM4(i, band);
    if (!kix) RMBuild("4", band);
    put(13);
  }
  if (human == 1) Humans1();
}

namespace {

// POSTNET digits: five bars, '1' tall (both bands), '0' short (the lower band only).
const char* const kPostnetDigits[10] = {"11000", "00011", "00101", "00110", "01001",
                                        "01010", "01100", "10001", "10010", "10100"};

void ZIP4(int i, int band) {
  if (i < 0 || i >= kMainCodeSize) return;
  const char c = chMainCode[i];
  if (c < '0' || c > '9') return;
  for (const char* b = kPostnetDigits[c - '0']; *b; ++b) position(band == 1 || *b == '1');
}

}  // namespace

void Postnet() {
  const int n = len1 < 0 ? 0 : len1;
  if (n > 255) {
    QvNoteRefusal("A POSTNET code holds at most 255 digits.");
    QvReportRefusal();
    return;
  }
  if (QvTextOutsideSet("POSTNET", "digits", digit)) return;
  int sum = 0;
  for (int i = 0; i < n; ++i) sum += chMainCode[i] - '0';
  chMainCode[n] = char('0' + (10 - sum % 10) % 10);
  chMainCode[n + 1] = 0;
  for (int band = 0; band < 2; ++band) {
    position(true);
    for (int i = 0; i <= n; ++i) ZIP4(i, band);
    position(true);
    put(13);
  }
}

namespace {

// The nine bar positions of each mark, 1 where a bar stands.
struct Mark {
  char letter;
  const char* positions;
};
constexpr Mark kMarks[] = {{'A', "110010011"}, {'B', "101101101"}, {'C', "110101011"}, {'D', "111010111"}};

// A bar position is a bar and a gap, an empty one two gaps; the last
// position has no gap after it.
void FIMBuild(char letter) {
  for (const Mark& m : kMarks) {
    if (m.letter != letter) continue;
    for (const char* p = m.positions; *p; ++p) {
      put(*p == '1' ? kBar + BW : kGap);
      if (p[1] != 0) put(kGap);
    }
  }
}

}  // namespace

void FIM() {
  const char letter = len1 > 0 ? chMainCode[0] : 0;
  if (len1 != 1 || letter < 'A' || letter > 'D') {
    QvNoteRefusal("A FIM is one of the letters A, B, C or D.");
    QvReportRefusal();
    return;
  }
  FIMBuild(letter);
  Vector(kPitch10);
}
