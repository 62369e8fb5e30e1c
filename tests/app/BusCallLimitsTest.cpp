// The checks a call over the session bus passes before it becomes an event,
// in-process: every argument exactly at its limit is taken and one
// character more is refused, the limits count Mac Roman characters, and a
// script taken whole is carried whole to the file it asks for; a quote or
// brace inside one of its values refuses the script, never cuts it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/BusService.h"
#include "app/EventHandlers.h"
#include "app/ScriptStrings.h"
#include "common/Messages.h"
#include "common/TestKit.h"
#include "toolbox/HighLevelEvents.h"

using namespace qvtest;

namespace {

namespace fs = std::filesystem;

class BusCallLimits : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ScratchDir("bus-limits");
    QvResetAppleEvents();
    InstallHandlers();
  }

  // An existing file whose absolute path has `characters` characters (as
  // Mac Roman counts them): the name is filled up, its first letter an "é"
  // (two bytes in UTF-8) when asked.
  std::string FileOfLength(size_t characters, bool accented = false) {
    const std::string folder = dir_ + "/";
    const size_t name = characters - folder.size();
    std::string path = folder + (accented ? "\xC3\xA9" + std::string(name - 1, 'p') : std::string(name, 'p'));
    std::ofstream(path) << "x";
    return path;
  }

  // The event a call becomes, or the refusal.
  static bool Take(const QvBusCall& call, AppleEvent* event, std::string* refusal) {
    refusal->clear();
    return QvEventOfBusCall(call, event, refusal);
  }

  std::string dir_;
};

// A script of exactly n characters that writes an EAN-13 EPS to path: pairs
// of keys that no table knows fill it up (each value at most 200).
std::string ScriptOfLength(size_t n, const std::string& path) {
  std::string script = "{type:\"EAN 13\", data:\"590123412345\", saved:\"eps\", export:\"" + path + "\"";
  for (int k = 0;; ++k) {
    const std::string head = ", p" + std::to_string(k) + ":\"";
    const size_t value = n - 1 - script.size() - head.size() - 1;  // less the closing quote and brace
    script += head + std::string(std::min<size_t>(value, 200), 'x') + "\"";
    if (value <= 200) break;
  }
  return script + "}";
}

}  // namespace

TEST_F(BusCallLimits, ArgumentsAtTheirLimitAreTakenOneMoreIsRefused) {
  const std::string path254 = FileOfLength(kBusMaxPath);
  const std::string path255 = FileOfLength(kBusMaxPath + 1);
  const std::string accented254 = FileOfLength(kBusMaxPath, true);  // 255 bytes of UTF-8
  const std::string script2047(kDescriptorTextLimit, 'x'), script2048(kDescriptorTextLimit + 1, 'x');
  const std::string record2047 = "{pnam:\"" + std::string(kDescriptorTextLimit - 9, '7') + "\"}";
  const std::string record2048 = "{pnam:\"" + std::string(kDescriptorTextLimit - 8, '7') + "\"}";
  ASSERT_EQ(path254.size(), kBusMaxPath);
  ASSERT_EQ(accented254.size(), kBusMaxPath + 1);
  ASSERT_EQ(record2047.size(), size_t(kDescriptorTextLimit));
  std::vector<std::string> files64(kBusMaxFiles, path254), files65(kBusMaxFiles + 1, path254);
  struct Case {
    const char* what;
    QvBusCall call;
    const char* refusal;  // a part of it; nullptr when the call is taken
  } cases[] = {
      {"open a path of 254", {"OpenDocuments", "(as)", {path254}}, nullptr},
      {"open a path of 254 characters, 255 bytes", {"OpenDocuments", "(as)", {accented254}}, nullptr},
      {"open a path of 255", {"OpenDocuments", "(as)", {path255}}, "the path is longer than 254 characters"},
      {"open 64 files", {"OpenDocuments", "(as)", files64}, nullptr},
      {"open 65 files", {"OpenDocuments", "(as)", files65}, "names more than 64 files"},
      {"print a path of 254", {"PrintDocuments", "(as)", {path254}}, nullptr},
      {"print a path of 255", {"PrintDocuments", "(as)", {path254, path255}}, "longer than 254"},
      {"verify a path of 254", {"Verify", "(s)", {path254}}, nullptr},
      {"verify a path of 255", {"Verify", "(s)", {path255}}, "longer than 254"},
      {"a script of 2047", {"DoScript", "(s)", {script2047}}, nullptr},
      {"a script of 2048", {"DoScript", "(s)", {script2048}}, "the script is longer than 2047 characters"},
      {"properties of 2047", {"Make", "(s)", {record2047}}, nullptr},
      {"properties of 2048", {"Make", "(s)", {record2048}}, "properties is longer than 2047 characters"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppleEvent event;
    std::string refusal;
    const bool taken = Take(c.call, &event, &refusal);
    if (!c.refusal) {
      EXPECT_TRUE(taken) << refusal;
      continue;
    }
    EXPECT_FALSE(taken);
    EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
  }

  // What is taken is carried whole: the paths and the script as given (the
  // accented path as Mac Roman).
  AppleEvent event;
  std::string refusal;
  ASSERT_TRUE(Take({"OpenDocuments", "(as)", {path254, accented254}}, &event, &refusal));
  ASSERT_EQ(event.directObject.size(), 2u);
  EXPECT_EQ(event.directObject[0], path254);
  EXPECT_EQ(event.directObject[1], dir_ + "/\x8E" + std::string(kBusMaxPath - dir_.size() - 2, 'p'));
  ASSERT_TRUE(Take({"DoScript", "(s)", {script2047}}, &event, &refusal));
  EXPECT_EQ(event.directObject, std::vector<std::string>{script2047});
}

// A script of the longest length a call carries makes its file; one
// character more makes nothing. A quote or a brace inside a value refuses
// the script (message 98): the value would otherwise end there and the
// rest of it be read as pairs.
TEST_F(BusCallLimits, ScriptsAreMadeWholeOrRefused) {
  struct Case {
    const char* what;
    std::string script;
    bool taken;     // by the bus
    bool made;      // the file is written
    int message;    // the handler's message, 0 for none
  };
  const std::string longest = dir_ + "/longest.eps", tooLong = dir_ + "/too-long.eps";
  const std::string quoted = dir_ + "/quoted.eps", braced = dir_ + "/braced.eps", mixed = dir_ + "/mixed.eps";
  const Case cases[] = {
      {"2047 characters", ScriptOfLength(kDescriptorTextLimit, longest), true, true, 0},
      {"2048 characters", ScriptOfLength(kDescriptorTextLimit + 1, tooLong), false, false, 0},
      {"a double quote in a value", "{type:\"EAN 13\", saved:\"eps\", export:\"" + quoted + "\", data:'59012\"3412345'}",
       true, false, kMsgScriptUnreadable},
      {"a brace in a value", "{type:\"EAN 13\", data:\"590}123412345\", saved:\"eps\", export:\"" + braced + "\"}",
       true, false, kMsgScriptUnreadable},
      {"an apostrophe in a value before the path",
       "{type:\"EAN 13\", saved:\"eps\", data:\"59'0123412345\", export:\"" + mixed + "\"}", true, false,
       kMsgScriptUnreadable},
  };
  ASSERT_EQ(cases[0].script.size(), size_t(kDescriptorTextLimit));
  ASSERT_EQ(cases[1].script.size(), size_t(kDescriptorTextLimit + 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AppleEvent event;
    std::string refusal;
    ASSERT_EQ(Take({"DoScript", "(s)", {c.script}}, &event, &refusal), c.taken) << refusal;
    const std::string path = c.script.substr(c.script.find(dir_));
    const std::string file = path.substr(0, path.find('"'));
    if (!c.taken) {
      EXPECT_FALSE(fs::exists(file));
      continue;
    }
    CaptureMessages();
    AppleEvent reply;
    const OSErr err = QvDispatchAppleEvent(event, &reply);
    EXPECT_EQ(err == noErr, c.made);
    EXPECT_EQ(fs::exists(file), c.made);
    if (c.made) {
      EXPECT_NE(ReadFile(file).find("data:\"590123412345\""), std::string::npos);
    }
    if (c.message) {
      ASSERT_FALSE(Messages().empty());
      EXPECT_EQ(Messages()[0].number, c.message);
    } else {
      EXPECT_TRUE(Messages().empty()) << Messages()[0].text;
    }
  }
}
