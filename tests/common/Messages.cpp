#include "common/Messages.h"

#include "codes/Codes.h"

namespace qvtest {

namespace {

std::vector<RaisedMessage> gMessages;

void record(int number, const char* text) { gMessages.push_back({number, text ? text : ""}); }

}  // namespace

void CaptureMessages() {
  gMessages.clear();
  QvSetMessageHooks({record, nullptr});
}

const std::vector<RaisedMessage>& Messages() { return gMessages; }

std::vector<RaisedMessage> MessagesBesidesPendingEncoders() {
  std::vector<RaisedMessage> kept;
  for (const RaisedMessage& m : Messages())
    if (m.text.find("No symbol can be made for this code type yet") == std::string::npos) kept.push_back(m);
  return kept;
}

}  // namespace qvtest
