// Quitting with a changed label: the question is asked only with the
// human-readable line off, for a changed label of non-zero size, and its
// first button saves the label before the loop ends.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "app/StandardMenus.h"
#include "common/TestKit.h"
#include "label/LabelItems.h"
#include "state/Shared.h"
#include "toolbox/Events.h"
#include "toolbox/Windows.h"

namespace {

void SetPath(const std::string& path) {
  globFilS[0] = static_cast<unsigned char>(path.size());
  std::memcpy(globFilS + 1, path.data(), path.size());
  globFilS[path.size() + 1] = 0;
}

// The question's first button (Save) and second (Don't Save), in global
// coordinates: its content starts at (280, 140).
void Click(short v) {
  const Point p{static_cast<short>(140 + v), static_cast<short>(280 + 120)};
  QvPostMouseDown(nullptr, p, 0);
  QvPostMouseUp(nullptr, p, 0);
}

}  // namespace

TEST(SaveChanges, QuitAsksForAChangedLabelAndSavesOnTheFirstButton) {
  const std::string dir = qvtest::ScratchDir("save-changes");
  const std::string path = dir + "/sheet.lbl";
  struct Case {
    int human, changed, width;
    short click;  // 0: no question expected
    bool saved;
  };
  const Case cases[] = {
      {0, 1, 2400, 55, true},   // Save
      {0, 1, 2400, 80, false},  // Don't Save
      {1, 1, 2400, 0, false},   // the text line on: never asked
      {0, 0, 2400, 0, false},   // nothing changed
      {0, 1, 0, 0, false},      // no label
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "human " << c.human << " changed " << c.changed << " width " << c.width);
    qvtest::ResetAll();
    QvResetEvents();
    std::filesystem::remove(path);
    initLabelItems();
    labelBack.labelWidth = c.width;
    labelBack.labelHeight = c.width ? 1200 : 0;
    human = c.human;
    changed = c.changed;
    SetPath(path);
    if (c.click) Click(c.click);
    gRunning = 0;
    DoFile(14);
    EXPECT_EQ(gRunning, -1);
    EXPECT_EQ(std::filesystem::exists(path), c.saved);
    EXPECT_EQ(QvWindowCount(), 0);
    killLabelItems();
  }
}
