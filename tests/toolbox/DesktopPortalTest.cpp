// The desktop chooser's answer is a URI: only a file of this computer is
// taken as a path.
#include <gtest/gtest.h>

#include <string>

#include "toolbox/DesktopPortal.h"

TEST(DesktopPortalAnswer, OnlyAFileOfThisComputerIsAPath) {
  const struct {
    const char* uri;
    const char* path;  // nullptr: refused
    const char* why;   // a part of the reason
  } cases[] = {
      {"file:///tmp/quorvel/a.lbl", "/tmp/quorvel/a.lbl", ""},
      {"file://localhost/tmp/quorvel/a.lbl", "/tmp/quorvel/a.lbl", ""},
      {"file:///tmp/two%20words%C3%A9.lbl", "/tmp/two words\xC3\xA9.lbl", ""},
      {"file://remotehost/tmp/quorvel/rh.lbl", nullptr, "another computer (remotehost)"},
      {"file://127.0.0.1/tmp/quorvel/rh.lbl", nullptr, "127.0.0.1"},
      {"sftp://remotehost/tmp/quorvel/rh.lbl", nullptr, "URI"},
      {"file:relative.lbl", nullptr, "URI"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.uri);
    std::string path = "unchanged", why;
    EXPECT_EQ(QvLocalPathOfUri(k.uri, &path, &why), k.path != nullptr);
    if (k.path) {
      EXPECT_EQ(path, k.path);
    } else {
      EXPECT_EQ(path, "unchanged");
      EXPECT_NE(why.find(k.why), std::string::npos) << why;
    }
  }
}
