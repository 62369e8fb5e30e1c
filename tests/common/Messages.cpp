/*
 * Keeps raised messages in one process-wide list that a hook fills, and hands it out whole,
 * filtered or as text. Nothing is recorded until CaptureMessages has set the hook.
 */
#include "common/Messages.h"

#include "codes/Codes.h"
#include "toolbox/Fonts.h"

namespace qvtest {

namespace {

std::vector<RaisedMessage> gMessages;

void record(int number, const char* text) { gMessages.push_back({number, text ? text : ""}); }

}  // namespace

void CaptureMessages() {
  gMessages.clear();
  QvSetMessageHooks({record, nullptr});
}

// Returns the live list, not a copy, so later messages show up in it and a new capture empties it.
const std::vector<RaisedMessage>& Messages() { return gMessages; }

std::vector<RaisedMessage> MessagesBesidesPendingEncoders() {
  std::vector<RaisedMessage> kept;
  for (const RaisedMessage& m : Messages())
    if (m.text.find("No symbol can be made for this code type yet") == std::string::npos) kept.push_back(m);
  return kept;
}

std::string MessagesAsWritten() {
  std::string written;
  for (const RaisedMessage& m : Messages()) {
    written += m.number > 0 ? "Quorvel message " + std::to_string(m.number) + ": " : std::string("Quorvel message: ");
    written += MacRomanToUtf8(m.text.c_str()) + "\n";
  }
  return written;
}

}  // namespace qvtest
