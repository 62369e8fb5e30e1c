// The settings window's roads of a code: OK with and without its output,
// and the preview's Output. A Data Matrix larger than the size its add-on
// names (message 110) is told once each time a code is made, however often
// it is encoded to be measured, drawn and written.
#include <filesystem>
#include <string>
#include <vector>

#include "SettingsKit.h"
#include "common/Messages.h"
#include "ui/MenuCommands.h"

TEST_F(SettingsWindowTest, ADataMatrixSizeIsToldOncePerCodeMade) {
  const std::string folder = qvtest::ScratchDir("message-once-per-code-window");
  doMenu(1, 250);  // Data Matrix
  Pump();
  ASSERT_EQ(code, kCodeDataMatrix);
  ClickField(TEH);
  Type("ABCDEF");
  ClickField(TEX);
  Type("10X10");
  OutputInto(folder);
  tool = kOutEps, ill = kIllAi5, purePost = kPostEps, outToFile = kToFile;
  const struct {
    const char* road;
    int output;  // the output mark (showDia)
    void (*act)();
    size_t files;  // written into the folder
  } roads[] = {
      {"OK without its output", 0, PressOK, 0},
      {"the preview's Output", 0, PressPreview, 1},
      {"OK with its output", 1, PressOK, 1},
  };
  for (const auto& r : roads) {
    SCOPED_TRACE(r.road);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    qvtest::CaptureMessages();
    showDia = r.output;
    r.act();
    ASSERT_EQ(qvtest::Messages().size(), 1u) << qvtest::MessagesAsWritten();
    EXPECT_EQ(qvtest::Messages()[0].number, 110);
    EXPECT_EQ(qvtest::FolderFiles(folder).size(), r.files);
  }
}
