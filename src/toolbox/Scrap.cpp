// The scrap and its tie to the system clipboard.
#include "toolbox/Scrap.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <string>

#include "toolbox/Fonts.h"
#include "toolbox/ScrapInternal.h"
#include "toolbox/SdlLibrary.h"

namespace {

std::map<ResType, std::string> sEntries;
std::string sLastClipboard;  // UTF-8 text we last gave the system clipboard

constexpr ResType kText = FOUR_CHAR_CODE("TEXT");
constexpr ResType kPict = FOUR_CHAR_CODE("PICT");
constexpr ResType kStyl = FOUR_CHAR_CODE("styl");

bool ClipboardUp() { return QvSdlLoaded() && QvSdl().SDL_WasInit(SDL_INIT_VIDEO) != 0; }

// SDL's video runs on an X11 display, where its clipboard is the X11 one.
bool SdlOnX11() {
  const char* driver = QvSdl().SDL_GetCurrentVideoDriver();
  return driver && std::strcmp(driver, "x11") == 0;
}

std::string ToSystem(const std::string& mac) {
  std::string utf8 = MacRomanToUtf8(reinterpret_cast<const unsigned char*>(mac.data()), mac.size());
  for (char& c : utf8)
    if (c == '\r') c = '\n';
  return utf8;
}

std::string FromSystem(const char* utf8) {
  std::string text;
  for (const char* p = utf8; *p; ++p) {
    if (*p == '\r' && p[1] == '\n') continue;  // CR LF becomes one CR
    text.push_back(*p == '\n' ? '\r' : *p);
  }
  return Utf8ToMacRoman(text);
}

// The text as an HTML document in the first style run's font and size, each
// line as high as the run says (what a styled document pastes); empty when
// the style holds no run.
std::string StyledHtml(const std::string& utf8, const std::string& styl) {
  StScrpRec styles{};
  if (styl.size() < offsetof(StScrpRec, scrpStyleTab) + sizeof(ScrpSTElement)) return {};
  std::memcpy(&styles, styl.data(), sizeof styles);
  if (styles.scrpNStyles < 1) return {};
  const ScrpSTElement& run = styles.scrpStyleTab[0];
  // The family's name, quoted for the style sheet (without what would end it).
  std::string family;
  for (char c : MacRomanToUtf8(QvFontNameOf(run.scrpFont).c_str()))
    if (!std::strchr("'\\\"<>&;", c)) family += c;
  const int size = std::max<int>(run.scrpSize, 1), height = run.scrpHeight > 0 ? run.scrpHeight : size;
  std::string html = "<meta charset=\"utf-8\"><pre style=\"font-family:'" + family +
                     "';font-size:" + std::to_string(size) + "pt;line-height:" + std::to_string(height) +
                     "pt;margin:0\">";
  for (char c : utf8) {
    if (c == '&') html += "&amp;";
    else if (c == '<') html += "&lt;";
    else if (c == '>') html += "&gt;";
    else html += c;
  }
  return html + "</pre>";
}

// Text another program put on the system clipboard replaces the scrap.
void TakeSystemClipboard() {
  // While our picture or text is there, there is no text of another
  // program; asking SDL would wait for our own answer.
  if (!ClipboardUp() || QvOwnsSystemClipboard() || !QvSdl().SDL_HasClipboardText()) return;
  char* utf8 = QvSdl().SDL_GetClipboardText();
  if (!utf8) return;
  if (*utf8 && sLastClipboard != utf8) {
    std::string mac = FromSystem(utf8);
    if (long(mac.size()) <= kQvMaxScrapBytes) {
      sEntries.clear();
      sEntries[kText] = std::move(mac);
      sLastClipboard = utf8;
    }
  }
  QvSdl().SDL_free(utf8);
}

}  // namespace

long ZeroScrap() {
  sEntries.clear();
  QvWithdrawFromSystem();
  return noErr;
}

long PutScrap(long length, ResType type, const void* source) {
  if (length < 0 || length > kQvMaxScrapBytes || (!source && length > 0)) return paramErr;
  std::string bytes(static_cast<const char*>(source), static_cast<size_t>(length));
  if (type == kText && ClipboardUp()) {
    // SDL's X11 window, which takes the selection only once its requests go
    // out, would take it back from our own owner after a style offered with
    // the text: on X11 the text is offered by our own owner, which adds the
    // style when it comes.
    std::string utf8 = ToSystem(bytes);
    if ((SdlOnX11() && QvOfferTextToSystem(utf8, {})) || QvSdl().SDL_SetClipboardText(utf8.c_str()) == 0)
      sLastClipboard = utf8;
  }
  if (type == kPict) QvOfferPictureToSystem(bytes.data(), long(bytes.size()));
  if (type == kStyl && sEntries.count(kText) && ClipboardUp()) {
    const std::string utf8 = ToSystem(sEntries[kText]);
    const std::string html = StyledHtml(utf8, bytes);
    if (!html.empty()) QvOfferTextToSystem(utf8, html);
  }
  sEntries[type] = std::move(bytes);
  return noErr;
}

long GetScrap(Handle dest, ResType type, long* offset) {
  if (offset) *offset = 0;
  if (type == kText) TakeSystemClipboard();
  auto it = sEntries.find(type);
  if (it == sEntries.end()) return noTypeErr;
  const std::string& bytes = it->second;
  if (dest) {
    SetHandleSize(dest, Size(bytes.size()));
    if (MemError() != noErr || GetHandleSize(dest) != Size(bytes.size())) return memFullErr;
    if (!bytes.empty()) std::memcpy(*dest, bytes.data(), bytes.size());
  }
  return long(bytes.size());
}
