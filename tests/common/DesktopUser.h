// What a user does on an X11 desktop, through xdotool on a test's display:
// clicks at the places the windows show, keys and typed text, the File menu
// of the menu bar, pictures of the screen. Each step waits, as a user
// waits, until the program has answered the one before.
#pragma once

#include <string>
#include <vector>

namespace qvtest {

// The settings window's title.
constexpr const char* kSettingsWindow = "Quorvel x11";
// Start-up of the sanitized binary on a loaded machine.
constexpr double kStartSeconds = 120;
// A window or a file to come after a click.
constexpr double kStepSeconds = 60;
// File menu rows, counted from 0.
constexpr int kFileNewLabel = 0, kFileSave = 2, kFileSaveAs = 3;

class DesktopUser {
 public:
  // framed: no window manager runs, so the program draws its windows'
  // frames inside their X windows (clicks are moved by them).
  DesktopUser(std::string display, int pid, bool framed)
      : display_(std::move(display)), pid_(pid), framed_(framed) {}

  const std::string& display() const { return display_; }
  // The window of that title once it is shown; 0 after the time, with a
  // picture of the screen then in the test's out folder.
  unsigned long Window(const std::string& title, double seconds = kStepSeconds) const;
  bool Gone(const std::string& title) const;
  // A click (or a double click) at a point of the content of the window of
  // that title; the window is looked for again when it went in the meantime.
  bool Click(const std::string& title, int x, int y, int count = 1) const;
  bool ClickSettings(int x, int y) const { return Click(kSettingsWindow, x, y); }
  // A click at a point of the screen.
  bool ClickScreen(int x, int y) const;
  bool Type(const std::string& text) const;
  bool Keys(const std::vector<std::string>& keys) const;
  // File menu item: the menu opens under its title in the menu bar; the
  // item's row counts from 0.
  bool FileMenu(int row) const;
  bool Screenshot(const std::string& path) const;
  // Runs a program on the display once the program has settled.
  bool Run(const std::vector<std::string>& argv, bool settle = true) const;

 private:
  // As a user waits for the screen to answer before the next step: until
  // the program waits for input and uses no processor time.
  void Settle() const;

  std::string display_;
  int pid_;
  bool framed_;
};

}  // namespace qvtest
