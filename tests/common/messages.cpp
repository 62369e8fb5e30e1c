/*
 * Collects raised messages for tests: CaptureMessages empties the list and hooks in record, which
 * appends; a null text becomes empty.
 */
#include "common/messages.h"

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

}  // namespace qvtest
