// TextEdit fields and the scrap: keys, lines, clicks, the scraps and the
// system clipboard, bounds, alignment, scrolling and the caret.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "Screen.h"
#include "WindowFixture.h"
#include "toolbox/Fonts.h"
#include "toolbox/LayoutRecord.h"
#include "toolbox/Scrap.h"
#include "toolbox/TextEdit.h"

namespace {

constexpr ResType kText = FOUR_CHAR_CODE("TEXT");
constexpr ResType kPict = FOUR_CHAR_CODE("PICT");

std::string Text(TEHandle te) { return std::string(*(*te)->hText, size_t((*te)->teLength)); }

class TextEditTest : public WindowTest {
 public:
  WindowPtr w = nullptr;
  TEHandle single = nullptr, multi = nullptr;
  void SetUp() override {
    WindowTest::SetUp();
    ZeroScrap();
    QvResetTextEdit();
    w = Make(100, 100, 420, 300, noGrowDocProc);
    SetPort(GetWindowPort(w));
    TextFont(applFont);
    TextSize(12);
    Rect s{20, 20, 36, 300}, m{60, 20, 160, 140};
    single = TENew(&s, &s);
    multi = TENew(&m, &m);
    ASSERT_TRUE(single && multi);
  }
  void TearDown() override {
    TEDispose(single);
    TEDispose(multi);
    WindowTest::TearDown();
  }
  void Set(TEHandle te, const std::string& text, int a, int b) {
    TESetText(text.data(), long(text.size()), te);
    TESetSelect(a, b, te);
  }
  static short Width(const std::string& s) {
    return s.empty() ? 0 : TextWidth(s.data(), 0, short(s.size()));
  }
  // The local point of a click at the given x inside a line of the field.
  static Point At(TEHandle te, int line, int x) {
    return Point{short((*te)->destRect.top + line * (*te)->lineHeight + (*te)->lineHeight / 2), short(x)};
  }
  // Left edge of an offset of a single-line, left-aligned, unscrolled text.
  static short XOf(TEHandle te, const std::string& prefix) { return short((*te)->destRect.left + 1 + Width(prefix)); }
  void Click(TEHandle te, Point p, EventModifiers mods = 0, Point release = Point{-1, -1}) {
    if (release.v < 0) release = p;
    QvPostMouseDown(w, p, mods);
    if (release.v != p.v || release.h != p.h) QvPostMouseMove(w, release);
    QvPostMouseUp(w, release, mods);
    EventRecord e;
    ASSERT_TRUE(GetNextEvent(mDownMask, &e));
    Point local = e.where;
    GlobalToLocal(&local);
    TEClick(local, (mods & shiftKey) != 0, te);
  }
  // Leftmost and rightmost dark columns of a band of rows (-1 when none).
  std::pair<int, int> DarkColumns(short top, short bottom, short left, short right) {
    int lo = -1, hi = -1;
    SetPort(GetWindowPort(w));
    for (short x = left; x < right; ++x)
      for (short y = top; y < bottom; ++y) {
        RGBColor c;
        GetCPixel(x, y, &c);
        if (c.red < 0x8000) {
          if (lo < 0) lo = x;
          hi = x;
          break;
        }
      }
    return {lo, hi};
  }
};

TEST_F(TextEditTest, KeysEditTheText) {
  struct Case {
    bool multiLine;
    const char* text;
    int a, b;
    std::string keys;
    const char* expected;
    int selStart, selEnd;
  } cases[] = {
      {false, "abc", 3, 3, "d", "abcd", 4, 4},
      {false, "abc", 0, 3, "x", "x", 1, 1},
      {false, "abc", 3, 3, "\b", "ab", 2, 2},
      {false, "abc", 0, 0, "\b", "abc", 0, 0},
      {false, "abc", 1, 2, "\b", "ac", 1, 1},
      {false, "abc", 1, 1, "\x7F", "ac", 1, 1},
      {false, "abc", 3, 3, "\x7F", "abc", 3, 3},
      {false, "abc", 1, 2, "\x7F", "ac", 1, 1},
      {false, "abc", 1, 1, "\x1C\x1C", "abc", 0, 0},
      {false, "abc", 2, 2, "\x1D\x1D", "abc", 3, 3},
      {false, "abc", 1, 2, "\x1C", "abc", 1, 1},
      {false, "abc", 1, 2, "\x1D", "abc", 2, 2},
      {false, "abc", 1, 1, "\r\t\x02", "abc", 1, 1},  // no return in a single line; other controls ignored
      {false, "abc", 2, 2, "\x01", "abc", 0, 0},       // Home
      {false, "abc", 1, 1, "\x04", "abc", 3, 3},       // End
      {false, "abc", 0, 2, "\x04", "abc", 3, 3},       // End from a selection
      {false, "caf", 3, 3, "\x8E", "caf\x8E", 4, 4},  // Mac Roman e-acute
      {true, "ab", 1, 1, "\r", "a\rb", 2, 2},
      {true, "ab\rcd", 4, 4, "\x1E", "ab\rcd", 1, 1},   // up: the same place a line higher
      {true, "ab\rcd", 1, 1, "\x1F", "ab\rcd", 4, 4},   // down
      {true, "ab\rcd", 1, 1, "\x1E", "ab\rcd", 0, 0},   // up on the first line: its start
      {true, "ab\rcd", 4, 4, "\x1F", "ab\rcd", 5, 5},   // down on the last: the end
      {true, "ab\r", 3, 3, "\b", "ab", 2, 2},
      {true, "ab\rcd", 4, 4, "\x01", "ab\rcd", 3, 3},  // Home: the start of the caret's line
      {true, "ab\rcd", 1, 1, "\x04", "ab\rcd", 2, 2},  // End: the end of its line, before the return
  };
  for (const Case& c : cases) {
    TEHandle te = c.multiLine ? multi : single;
    Set(te, c.text, c.a, c.b);
    for (unsigned char k : c.keys) TEKey(k, te);
    EXPECT_EQ(Text(te), c.expected) << c.text << " keys " << int(c.keys[0]);
    EXPECT_EQ((*te)->selStart, c.selStart) << c.text << " keys " << int(c.keys[0]);
    EXPECT_EQ((*te)->selEnd, c.selEnd) << c.text << " keys " << int(c.keys[0]);
    EXPECT_EQ((*te)->teLength, GetHandleSize((*te)->hText));
  }
}

// The length and selection queries follow edits; without a field they give 0.
TEST_F(TextEditTest, LengthAndSelectionQueries) {
  Set(single, "abcdef", 4, 1);
  short start = -1, end = -1;
  TEGetSelect(&start, &end, single);
  EXPECT_EQ(start, 1);
  EXPECT_EQ(end, 4);
  TEKey('x', single);
  EXPECT_EQ(TEGetLen(single), 4);
  TEGetSelect(&start, &end, single);
  EXPECT_EQ(start, 2);
  EXPECT_EQ(end, 2);
  EXPECT_EQ(TEGetLen(nullptr), 0);
  TEGetSelect(&start, &end, nullptr);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 0);
}

TEST_F(TextEditTest, LinesBreakAtBlanksWithinTheWidth) {
  const std::string text =
      "Bars and spaces of a code are set one after the other; "
      "Supercalifragilisticexpialidociousness breaks inside.\rLast";
  TESetText(text.data(), long(text.size()), multi);
  const TERec& t = **multi;
  const int room = t.destRect.right - t.destRect.left - 2;
  ASSERT_GE(t.nLines, 5);
  ASSERT_EQ(t.lineStarts.size(), size_t(t.nLines) + 1);
  EXPECT_EQ(t.lineStarts.front(), 0);
  EXPECT_EQ(t.lineStarts.back(), t.teLength);
  for (int i = 0; i < t.nLines; ++i) {
    int from = t.lineStarts[size_t(i)], to = t.lineStarts[size_t(i) + 1];
    ASSERT_LT(from, to);
    std::string line = text.substr(size_t(from), size_t(to - from));
    std::string shown = line;
    while (!shown.empty() && (shown.back() == ' ' || shown.back() == '\r')) shown.pop_back();
    EXPECT_LE(Width(shown), room) << line;
    // A line ends after a blank or a return, unless one word is wider than the line.
    bool atBlank = line.back() == ' ' || line.back() == '\r' || to == t.teLength;
    bool longWord = line.find(' ') == std::string::npos;
    EXPECT_TRUE(atBlank || longWord) << line;
    if (!atBlank) {
      EXPECT_GT(Width(line + text[size_t(to)]), room) << "broke too early: " << line;
    }
  }
  EXPECT_EQ(text.substr(size_t(t.lineStarts[size_t(t.nLines - 1)])), "Last");

  struct Count {
    const char* text;
    short lines;
    long height13;  // TEGetHeight(3, 1)
  } counts[] = {{"", 0, 0}, {"a", 1, 1}, {"a\r", 1, 1}, {"a\rb\r", 2, 2}, {"a\rb\rc\rd", 4, 3}};
  for (const Count& c : counts) {
    TESetText(c.text, long(std::strlen(c.text)), multi);
    EXPECT_EQ((*multi)->nLines, c.lines) << c.text;
    EXPECT_EQ(TEGetHeight(3, 1, multi), c.height13 * (*multi)->lineHeight) << c.text;
    EXPECT_EQ(TEGetHeight(1, 3, multi), TEGetHeight(3, 1, multi));
  }
  TESetText("a\rb\r", 4, multi);
  EXPECT_EQ((*multi)->lineStarts, (std::vector<short>{0, 2, 4}));
  // A single-line field never wraps.
  TESetText(text.data(), long(text.size()), single);
  EXPECT_EQ((*single)->nLines, 2);
}

TEST_F(TextEditTest, ClicksPlaceTheCaretShiftExtendsDoubleClickSelectsAWord) {
  const std::string text = "Hello world again";
  TESetText(text.data(), long(text.size()), single);
  TEActivate(single);
  struct Case {
    const char* what;
    int x;
    EventModifiers mods;
    int selStart, selEnd;
  } cases[] = {
      {"after Hello", XOf(single, "Hello") + 1, 0, 5, 5},
      {"shift after world", XOf(single, "Hello world"), shiftKey, 5, 11},
      {"shift before: the far end stays", XOf(single, "Hell") - 1, shiftKey, 4, 11},
      {"past the end", 290, 0, 17, 17},
      {"left of the text", 21, 0, 0, 0},
  };
  for (const Case& c : cases) {
    Click(single, At(single, 0, c.x), c.mods);
    EXPECT_EQ((*single)->selStart, c.selStart) << c.what;
    EXPECT_EQ((*single)->selEnd, c.selEnd) << c.what;
    Delay(2, nullptr);
  }
  // Shift-click before the selection keeps its far end.
  TESetSelect(5, 11, single);
  Click(single, At(single, 0, XOf(single, "")), shiftKey);
  EXPECT_EQ((*single)->selStart, 0);
  EXPECT_EQ((*single)->selEnd, 11);

  // Two clicks on "world": the word.
  Delay(35, nullptr);
  Point world = At(single, 0, XOf(single, "Hello wo"));
  Click(single, world);
  Click(single, world);
  EXPECT_EQ((*single)->selStart, 6);
  EXPECT_EQ((*single)->selEnd, 11);
  // A drag from there after a double click extends by whole words.
  Delay(35, nullptr);
  Click(single, world);
  Click(single, world, 0, At(single, 0, XOf(single, "Hello world ag")));
  EXPECT_EQ((*single)->selStart, 6);
  EXPECT_EQ((*single)->selEnd, 17);
  // A plain drag selects from press to release.
  Delay(35, nullptr);
  Click(single, At(single, 0, XOf(single, "He")), 0, At(single, 0, XOf(single, "Hello w")));
  EXPECT_EQ((*single)->selStart, 2);
  EXPECT_EQ((*single)->selEnd, 7);

  // In a multi-line field the line is found by height.
  TESetText("first\rsecond", 12, multi);
  Click(multi, At(multi, 1, XOf(multi, "sec")));
  EXPECT_EQ((*multi)->selStart, 9);
  Click(multi, At(multi, 5, 30));
  EXPECT_EQ((*multi)->selStart, 12);
}

TEST_F(TextEditTest, CutCopyPasteAndTheClipboard) {
  Set(single, "alpha beta", 0, 5);
  TECopy(single);
  EXPECT_EQ(TEToScrap(), noErr);
  Handle h = NewHandle(0);
  ASSERT_EQ(GetScrap(h, kText, nullptr), 5);
  EXPECT_EQ(std::string(*h, 5), "alpha");
  char* clip = SDL_GetClipboardText();
  EXPECT_STREQ(clip, "alpha");
  SDL_free(clip);

  TECut(single);
  EXPECT_EQ(Text(single), " beta");
  TESetSelect(5, 5, single);
  TEPaste(single);
  EXPECT_EQ(Text(single), " betaalpha");
  EXPECT_EQ((*single)->selStart, 10);

  // Text another program put on the clipboard: UTF-8 with line feeds in,
  // Mac Roman with returns out.
  SDL_SetClipboardText("Gr\xC3\xBC\xC3\x9F" "e\nzwei");
  EXPECT_EQ(TEFromScrap(), noErr);
  EXPECT_EQ(TEGetScrapLength(), 10);
  Set(multi, "", 0, 0);
  TEPaste(multi);
  EXPECT_EQ(Text(multi), "Gr\x9F\xA7" "e\rzwei");
  // And back out: returns become line feeds.
  TESetSelect(0, 10, multi);
  TECopy(multi);
  TEToScrap();
  clip = SDL_GetClipboardText();
  EXPECT_STREQ(clip, "Gr\xC3\xBC\xC3\x9F" "e\nzwei");
  SDL_free(clip);

  // TEInsert goes before the selection, which keeps its text; TEDelete.
  Set(single, "abc", 1, 2);
  TEInsert("XY", 2, single);
  EXPECT_EQ(Text(single), "aXYbc");
  EXPECT_EQ((*single)->selStart, 3);
  EXPECT_EQ((*single)->selEnd, 4);
  TEDelete(single);
  EXPECT_EQ(Text(single), "aXYc");

  // Other types; what is missing; bad arguments.
  const unsigned char pict[] = {0, 10, 0, 0, 0, 0, 0, 20, 0, 30};
  EXPECT_EQ(PutScrap(sizeof pict, kPict, pict), noErr);
  ASSERT_EQ(GetScrap(h, kPict, nullptr), long(sizeof pict));
  EXPECT_EQ(std::memcmp(*h, pict, sizeof pict), 0);
  EXPECT_EQ(GetScrap(nullptr, kPict, nullptr), long(sizeof pict));
  EXPECT_EQ(GetScrap(h, FOUR_CHAR_CODE("XXXX"), nullptr), noTypeErr);
  EXPECT_EQ(PutScrap(-1, kPict, pict), paramErr);
  EXPECT_EQ(PutScrap(4, kPict, nullptr), paramErr);
  ZeroScrap();
  EXPECT_EQ(GetScrap(h, kPict, nullptr), noTypeErr);
  EXPECT_EQ(GetScrap(h, kText, nullptr), noTypeErr);  // the clipboard still holds our own last text
  DisposeHandle(h);
}

TEST_F(TextEditTest, TheLengthIsBounded) {
  std::string big(40000, 'x');
  TESetText(big.data(), long(big.size()), multi);
  EXPECT_EQ((*multi)->teLength, kQvTEMaxLength);
  EXPECT_EQ(GetHandleSize((*multi)->hText), kQvTEMaxLength);
  TEKey('y', multi);
  EXPECT_EQ((*multi)->teLength, kQvTEMaxLength);
  EXPECT_EQ(Text(multi).find('y'), std::string::npos);
  TEKey('\b', multi);
  EXPECT_EQ((*multi)->teLength, kQvTEMaxLength - 1);
  Set(single, "0123456789", 0, 10);
  TECopy(single);
  TESetSelect(0, 0, multi);
  TEPaste(multi);  // ten more do not fit: nothing is pasted
  EXPECT_EQ((*multi)->teLength, kQvTEMaxLength - 1);
  TEInsert("ab", 2, multi);  // one too many
  EXPECT_EQ((*multi)->teLength, kQvTEMaxLength - 1);
  TEInsert("a", 1, multi);
  EXPECT_EQ((*multi)->teLength, kQvTEMaxLength);
  TEInsert("c", 1, multi);
  EXPECT_EQ((*multi)->teLength, kQvTEMaxLength);
  // Null and disposed records are ignored.
  TEKey('a', nullptr);
  TESetText(nullptr, 5, single);
  EXPECT_EQ((*single)->teLength, 0);
}

TEST_F(TextEditTest, AlignmentScrollingAndTheViewFollowingTheCaret) {
  Rect r{200, 20, 216, 300};
  Set(single, "Centre", 0, 0);
  (*single)->destRect = (*single)->viewRect = r;
  struct Case {
    short just;
    int expectLeft;
  } cases[] = {{teFlushLeft, r.left + 1}, {teCenter, (r.left + r.right - Width("Centre")) / 2},
               {teFlushRight, r.right - 1 - Width("Centre")}};
  for (const Case& c : cases) {
    TESetAlignment(c.just, single);
    TEUpdate(&r, single);
    auto [lo, hi] = DarkColumns(r.top, r.bottom, r.left, r.right);
    EXPECT_NEAR(lo, c.expectLeft, 2) << c.just;
    EXPECT_NEAR(hi - lo + 1, Width("Centre"), 3) << c.just;
  }
  TESetAlignment(teFlushLeft, single);

  // A long single line scrolls sideways to keep the caret in view.
  TEActivate(single);
  TESetSelect(0, 0, single);
  for (int i = 0; i < 60; ++i) TEKey(i % 10 == 9 ? ' ' : 'a' + i % 10, single);
  EXPECT_GT((*single)->hScroll, 0);
  auto [lo, hi] = DarkColumns(r.top, r.bottom, r.left, r.right);
  EXPECT_GT(hi, r.right - 12);  // the last characters are shown at the right
  TESetSelect(0, 0, single);
  EXPECT_EQ((*single)->hScroll, 0);

  // TEScroll moves destRect; with the view following, typing keeps the caret
  // line inside the view.
  Rect top = (*multi)->destRect;
  TEScroll(0, -10, multi);
  EXPECT_EQ((*multi)->destRect.top, top.top - 10);
  TEScroll(0, 10, multi);
  TEAutoView(true, multi);
  TEActivate(multi);
  Set(multi, "", 0, 0);
  for (int i = 0; i < 12; ++i) {
    TEKey('0' + i % 10, multi);
    TEKey('\r', multi);
  }
  const TERec& t = **multi;
  int caretTop = t.destRect.top + 12 * t.lineHeight;
  EXPECT_LT(t.destRect.top, t.viewRect.top);
  EXPECT_GE(caretTop, t.viewRect.top);
  EXPECT_LE(caretTop + t.lineHeight, t.viewRect.bottom);
  Rect area = QvContentRect(w);
  ASSERT_TRUE(qvtest::SaveScreen("textedit_scrolled", area));
}

TEST_F(TextEditTest, TheCaretBlinks) {
  Set(single, "ab", 1, 1);
  TEActivate(single);
  short x = short(XOf(single, "a") - 1);
  short y = short((*single)->destRect.top + 3);
  auto dark = [&] {
    RGBColor c;
    SetPort(GetWindowPort(w));
    GetCPixel(x, y, &c);
    return c.red < 0x8000;
  };
  EXPECT_TRUE(dark());
  TEIdle(single);  // too soon: no change
  EXPECT_TRUE(dark());
  Delay(31, nullptr);
  TEIdle(single);
  EXPECT_FALSE(dark());
  EXPECT_EQ((*single)->caretState, 0);
  Delay(31, nullptr);
  TEIdle(single);
  EXPECT_TRUE(dark());
  TEDeactivate(single);
  EXPECT_FALSE(dark());
  TEIdle(single);
  EXPECT_FALSE(dark());
}

// The layout record of a field scrolled by a line and a half: every line
// is noted where it is seen, cut to the view and never stretched, so a
// line partly above the view keeps its own bottom, one wholly above is not
// noted, and one partly below keeps its own top. The lines' own boxes come
// from the same text in a field tall enough for all of it.
TEST_F(TextEditTest, LayoutRecordCutsLinesToTheView) {
  const std::string text = "one\rtwo\rthree\rfour\rfive\rsix\rseven\reight\rnine\rten";
  const auto noted = [this](TEHandle te) {
    std::map<std::string, Rect> boxes;
    QvSetLayoutRecording(true);
    TEUpdate(&(*te)->viewRect, te);
    for (const QvLayoutRecord& r : QvLayoutRecords())
      if (r.kind == kQvLayoutText && r.port == reinterpret_cast<GrafPtr>(GetWindowPort(w))) boxes[r.text] = r.box;
    QvSetLayoutRecording(false);
    return boxes;
  };
  const Rect view = (*multi)->viewRect;
  Rect tall = view;
  tall.bottom = short(tall.top + 400);
  TEHandle whole = TENew(&tall, &tall);
  Set(whole, text, 0, 0);
  const std::map<std::string, Rect> own = noted(whole);
  TEDispose(whole);
  ASSERT_EQ(own.size(), 10u);

  Set(multi, text, 0, 0);
  const short lineHeight = (*multi)->lineHeight;
  const short dv = short(lineHeight + lineHeight / 2);
  TEScroll(0, short(-dv), multi);
  const std::map<std::string, Rect> seen = noted(multi);
  int above = 0, cutAtTop = 0, cutAtBottom = 0;
  for (const auto& [line, box] : own) {
    SCOPED_TRACE(line);
    Rect moved = box;
    OffsetRect(&moved, 0, short(-dv));
    Rect expected;
    if (!SectRect(&moved, &view, &expected)) {
      EXPECT_EQ(seen.count(line), 0u);
      above += moved.bottom <= view.top;
      continue;
    }
    ASSERT_EQ(seen.count(line), 1u);
    const Rect& got = seen.at(line);
    EXPECT_EQ(got.top, expected.top);
    EXPECT_EQ(got.bottom, expected.bottom);
    EXPECT_EQ(got.left, expected.left);
    EXPECT_EQ(got.right, expected.right);
    cutAtTop += moved.top < view.top;
    cutAtBottom += moved.bottom > view.bottom;
  }
  // The scroll put one line wholly above the view, one partly, and the view
  // ends inside a line.
  EXPECT_EQ(above, 1);
  EXPECT_EQ(cutAtTop, 1);
  EXPECT_LE(cutAtBottom, 1);
  EXPECT_EQ(seen.count("one"), 0u);
  ASSERT_EQ(seen.count("two"), 1u);
  EXPECT_EQ(seen.at("two").top, view.top);
  EXPECT_EQ(seen.at("two").bottom, own.at("two").bottom - dv);
}

TEST_F(TextEditTest, PictureOfFields) {
  Set(single, "Single line, selection shown", 7, 11);
  TEActivate(single);
  TESetAlignment(teCenter, multi);
  const char* para = "Centred text in a field that breaks its lines at the blanks.\rNew paragraph.";
  Set(multi, para, 0, 0);
  for (TEHandle te : {single, multi}) {
    Rect f = (*te)->viewRect;
    InsetRect(&f, -1, -1);
    FrameRect(&f);
  }
  Rect area = QvContentRect(w);
  area.bottom = short(area.top + 170);
  ASSERT_TRUE(qvtest::SaveScreen("textedit_fields", area, 2));
}

}  // namespace
