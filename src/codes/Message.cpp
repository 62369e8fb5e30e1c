// The logic of the message box: numbered messages and given texts, the label
// mode in which the first message of a code goes to the preview instead of a
// box, and the hook through which a box reaches the user.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "support/Support.h"
#include "toolbox/Launch.h"
#include "toolbox/Resources.h"

namespace {

constexpr short kMessageList = 136;

int gRaised = 0;
char gContext[128];
QvMessagesHeld* gMessagesHeld = nullptr;  // the innermost QvMessagesHeld

// Whether a message is held back from the user (kept for the holder).
bool messageHeld(short number, const char* text) {
  if (!gMessagesHeld || QvMessageOnlyInforms(number)) return false;
  gMessagesHeld->keep(text);
  return true;
}

// The preview shows gerrorstr: it is redrawn whole.
void redrawPreview() {
  if (!disp2) return;
  Rect r;
  GetWindowRect(disp2, &r);
  InsetRect(&r, -8, -8);
  myInvalWindowRect(disp2, &r);
}

QvMessageHooks gHooks = {QvMessageBox, redrawPreview};

bool gDocumentMessages = false;  // QvDocumentMessages

bool labelMode() { return labelBack.labelWidth != 0 && !gDocumentMessages; }

int gToCaller = 0;  // QvMessagesToCaller

// What was told while a code is being made (QvOneCodeMade): number and
// text of each message.
bool gCodeBeingMade = false;
std::vector<std::pair<int, std::string>> gToldForCode;

// Whether the message was told for the code being made already; notes it
// otherwise.
bool toldForCode(int number, const char* text) {
  if (!gCodeBeingMade) return false;
  for (const auto& [n, t] : gToldForCode)
    if (n == number && t == text) return true;
  gToldForCode.emplace_back(number, text);
  return false;
}

// callerOnly: the message is the caller's, not the person's (QvCallerMessage).
void raise(int number, const char* text, bool callerOnly = false) {
  char withContext[sizeof gContext + kMessageTextSize];
  std::snprintf(withContext, sizeof withContext, "%s%s", gContext, text);
  if (toldForCode(number, withContext)) return;
  if (!QvMessageOnlyInforms(number)) ++gRaised;
  if (!gHooks.show) return;
  if (callerOnly && gHooks.show == QvMessageBox) {
    if (!QvLaunchedWithArguments()) return;
    ++gToCaller;
    QvMessageToStandardError(number, withContext);
    return;
  }
  gHooks.show(number, withContext);
}

// A message's text and its detail (a reason, a file's path) in parentheses.
// A detail too long for the rest is cut at its front, so the end of a long
// path and the reason after it stay whole.
void withDetail(char (&all)[kMessageTextSize], const char* text, const char* detail) {
  const char* d = detail ? detail : "";
  const size_t room = sizeof all - std::strlen(text) - 4;  // " (", ")" and the end
  const size_t len = std::strlen(d);
  if (len > room) std::snprintf(all, sizeof all, "%s (...%s)", text, d + len - (room - 3));
  else std::snprintf(all, sizeof all, "%s (%s)", text, d);
}

}  // namespace

void QvSetMessageHooks(const QvMessageHooks& hooks) {
  gHooks.show = hooks.show ? hooks.show : QvMessageBox;
  gHooks.previewChanged = hooks.previewChanged ? hooks.previewChanged : redrawPreview;
}

QvMessageHooks QvGetMessageHooks() { return gHooks; }

void QvDefaultMessageHooks() { gHooks = {QvMessageBox, redrawPreview}; }

int QvMessagesRaised() { return gRaised; }

bool QvMessageOnlyInforms(int number) {
  // 91: a record of more than 19 fields still makes its code from the 19
  // fields a template can name. 202, 204 and 206: a print job printed its
  // labels (fewer, at the end of a serial range; once, where it would
  // repeat; the passes of a repeated run before one that held no page
  // chosen).
  return number == 41 || number == 42 || number == 84 || number == 85 || number == 91 || number == 110 ||
         number == 170 || number == 171 || number == 202 || number == 204 || number == 206;
}

void QvResetMessagesRaised() { gRaised = 0; }

QvFailureWatch::QvFailureWatch() : messages_(QvMessagesRaised()), failures_(QvFailureCount()) {}

bool QvFailureWatch::failed() const { return QvMessagesRaised() != messages_ || QvFailureCount() != failures_; }

void QvSetMessageContext(const char* text) { std::snprintf(gContext, sizeof gContext, "%s", text ? text : ""); }

namespace {

int gPreviewNumber = 0;  // the number of the message gerrorstr holds

// Message n with its text: in label mode into gerrorstr for the preview.
int messageText(short n, const char* text) {
  if (messageHeld(n, text)) return 0;
  click_ptr = DrawDias;
  if (labelMode()) {
    if (inerror == 1) return 0;
    inerror = 1;
    std::snprintf(gerrorstr, sizeof gerrorstr, "%s", text);
    gPreviewNumber = n;
    gHooks.previewChanged();
    inerror = 0;
    return 0;
  }
  raise(n, text);
  return 0;
}

}  // namespace

int Message(short n) {
  char text[256];
  StringResourceGetString(text, kMessageList, n);
  return messageText(n, text);
}

int MessageWith(short n, const char* detail) {
  char text[256];
  StringResourceGetString(text, kMessageList, n);
  char all[kMessageTextSize];
  withDetail(all, text, detail);
  return messageText(n, all);
}

QvOneCodeMade::QvOneCodeMade() : outermost_(!gCodeBeingMade) {
  if (outermost_) gToldForCode.clear();
  gCodeBeingMade = true;
}

QvOneCodeMade::~QvOneCodeMade() {
  if (!outermost_) return;
  gCodeBeingMade = false;
  gToldForCode.clear();
}

void QvNextCodeMade() { gToldForCode.clear(); }

QvDocumentMessages::QvDocumentMessages() : previous_(gDocumentMessages) { gDocumentMessages = true; }

QvDocumentMessages::~QvDocumentMessages() { gDocumentMessages = previous_; }

int QvDocumentMessage(short n) {
  click_ptr = DrawDias;
  char text[256];
  StringResourceGetString(text, kMessageList, n);
  raise(n, text);
  return 0;
}

int QvCallerMessage(short n) {
  char text[256];
  StringResourceGetString(text, kMessageList, n);
  raise(n, text, true);
  return 0;
}

int QvMessagesToCaller() { return gToCaller; }

int QvDocumentMessageWith(short n, const char* detail) {
  click_ptr = DrawDias;
  char text[256];
  StringResourceGetString(text, kMessageList, n);
  char all[kMessageTextSize];
  withDetail(all, text, detail);
  raise(n, all);
  return 0;
}

int MessageOld(const unsigned char* text) { return QvMessageText(0, text); }

int QvMessageText(short number, const unsigned char* text) {
  // The caller's text is copied and terminated here, never in its buffer.
  char copy[256];
  const size_t n = text ? text[0] : 0;
  if (n) std::memcpy(copy, text + 1, n);
  copy[n] = 0;
  if (messageHeld(number, copy)) return 0;
  click_ptr = DrawDias;
  if (labelMode()) {
    if (inerror == 1) return 0;
    inerror = 1;
  }
  raise(number, copy);
  return 0;
}

QvMessagesHeld::QvMessagesHeld() : previous_(gMessagesHeld) { gMessagesHeld = this; }

QvMessagesHeld::~QvMessagesHeld() { gMessagesHeld = previous_; }

void QvMessagesHeld::keep(const char* text) {
  if (any_) return;
  any_ = true;
  text_ = text ? text : "";
}

void QvCodeTexts::take() {
  main.assign(chMainCode, strnlen(chMainCode, sizeof chMainCode));
  main2.assign(chMainCode2, strnlen(chMainCode2, sizeof chMainCode2));
  add.assign(chAddCode, strnlen(chAddCode, sizeof chAddCode));
  add2.assign(chAddCode2, strnlen(chAddCode2, sizeof chAddCode2));
  head.assign(chHeadCode, strnlen(chHeadCode, sizeof chHeadCode));
  l1 = len1, l11 = len11, l2 = len2, l22 = len22, l3 = len3;
}

namespace {

void putCodeText(char* to, size_t size, const std::string& text) {
  std::memset(to, 0, size);
  std::memcpy(to, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

void QvCodeTexts::putBack() const {
  putCodeText(chMainCode, sizeof chMainCode, main);
  putCodeText(chMainCode2, sizeof chMainCode2, main2);
  putCodeText(chAddCode, sizeof chAddCode, add);
  putCodeText(chAddCode2, sizeof chAddCode2, add2);
  putCodeText(chHeadCode, sizeof chHeadCode, head);
  len1 = l1, len11 = l11, len2 = l2, len22 = l22, len3 = l3;
}

int QvPreviewMessageNumber() { return gerrorstr[0] ? gPreviewNumber : 0; }

namespace {

char gRefusal[256];

}  // namespace

void QvNoteRefusalV(const char* format, va_list args) { std::vsnprintf(gRefusal, sizeof gRefusal, format, args); }

void QvNoteRefusal(const char* format, ...) {
  va_list args;
  va_start(args, format);
  QvNoteRefusalV(format, args);
  va_end(args);
}

const char* QvRefusalText() { return gRefusal; }


void QvReportRefusal() {
  unsigned char text[256];
  const size_t n = std::strlen(gRefusal);  // below 256 by construction
  text[0] = static_cast<unsigned char>(n);
  std::memcpy(text + 1, gRefusal, n + 1);
  QvMessageText(kMsgDataRefused, text);
  inerror = 1;
}

bool QvTextOutsideSet(const char* name, const char* takes, bool (*inSet)(unsigned char c)) {
  for (int i = 0; i < len1 && i < kMainCodeSize; ++i) {
    const unsigned char c = static_cast<unsigned char>(chMainCode[i]);
    if (inSet(c)) continue;
    char shown[16];
    if (c > 32 && c != 127) std::snprintf(shown, sizeof shown, "'%c'", c);
    else std::snprintf(shown, sizeof shown, "0x%02X", c);
    QvNoteRefusal("%s cannot encode the character %s (character %d of the data); it takes %s. No code was made.",
                  name, shown, i + 1, takes);
    QvReportRefusal();
    return true;
  }
  return false;
}
