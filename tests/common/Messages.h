// Records the messages that would open the message box, for tests that
// check what the user is told.
#pragma once

#include <string>
#include <vector>

namespace qvtest {

struct RaisedMessage {
  int number = 0;    // message number; 0 for a text given by the caller
  std::string text;  // Mac Roman
};

// From now until the next test starts, messages are recorded here instead of
// being written to standard error; the record starts empty.
void CaptureMessages();
const std::vector<RaisedMessage>& Messages();
// The recorded messages without the notice of a code type whose encoder is
// not in the build yet, for tests of the checks made before the encoder.
std::vector<RaisedMessage> MessagesBesidesPendingEncoders();
// The recorded messages as an unattended run writes them to standard error,
// one a line ("Quorvel message 79: ...", UTF-8).
std::string MessagesAsWritten();

}  // namespace qvtest
