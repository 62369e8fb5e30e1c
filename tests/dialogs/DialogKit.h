// Driving dialogs as a user would: once a dialog is shown, the test's actions
// post clicks and keys at its controls; the dialog's loop then takes them.
// Without a display a dialog whose events have run out is answered with its
// default button.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/Messages.h"
#include "common/TestKit.h"
#include "dialogs/Dialogs.h"
#include "toolbox/Events.h"
#include "toolbox/Launch.h"
#include "toolbox/Menus.h"
#include "toolbox/Sound.h"
#include "toolbox/Windows.h"

namespace qvtest {

using PortableViews::ControlList;
using PortableViews::LayoutControl;
using PortableViews::PortDialog;

inline std::function<void(PortDialog&)>& ShownActions() {
  static std::function<void(PortDialog&)> actions;
  return actions;
}

// Every dialog shown from now on runs these actions first (null: none).
inline void WhenShown(std::function<void(PortDialog&)> actions) {
  ShownActions() = std::move(actions);
  void (*observer)(PortDialog&) = [](PortDialog& d) { ShownActions()(d); };
  PortDialog::SetShownObserver(ShownActions() ? observer : nullptr);
}

inline const LayoutControl& Described(PortDialog& d, int id) {
  const ControlList& list = d.GetControlList();
  for (const LayoutControl& c : list)
    if (c.id == id) return c;
  ADD_FAILURE() << "no control " << id;
  return list.front();
}

inline Point Centre(const Rect& r) { return Point{short((r.top + r.bottom) / 2), short((r.left + r.right) / 2)}; }

// A click in the middle of the control with the id.
inline void Click(PortDialog& d, int id) {
  const Point p = Centre(Described(d, id).bounds);
  QvPostMouseDown(d.GetWindow(), p, 0);
  QvPostMouseUp(d.GetWindow(), p, 0);
}

inline void Type(const std::string& text) {
  for (unsigned char c : text) QvPostKey(c, 0, 0);
}

// Puts the caret at the end of an edit field and deletes what it holds.
inline void ClearField(PortDialog& d, int id) {
  const Rect r = Described(d, id).bounds;
  const Point p{short((r.top + r.bottom) / 2), short(r.right - 2)};
  QvPostMouseDown(d.GetWindow(), p, 0);
  QvPostMouseUp(d.GetWindow(), p, 0);
  for (int i = 0; i < 40; ++i) QvPostKey(8, 0, 0);
}

inline void ReplaceField(PortDialog& d, int id, const std::string& text) {
  ClearField(d, id);
  Type(text);
}

// Chooses item (from 1) of the pop-up menu with the id.
inline void ChoosePopupItem(PortDialog& d, int id, short item) {
  const LayoutControl& c = Described(d, id);
  MenuHandle menu = GetMenu(c.aux);
  const Rect box = PortableViews::GetPopupMenuBox(c.control);
  const Rect content = QvContentRect(d.GetWindow());
  const short top = short(box.top + content.top), left = short(box.left + content.left);
  const Rect frame = QvPopUpFrame(menu, top, left, short(PortableViews::GetMenuControlSelection(c.control) + 1));
  const Point from{short(top + 2), short(left + 4)};
  const Point to = Centre(QvMenuItemRect(menu, frame, item));
  QvPostMouseDown(nullptr, from, 0);
  QvPostMouseMove(nullptr, to);
  QvPostMouseUp(nullptr, to, 0);
}

// Saves the dialog's window as <OutDir>/<name>.png.
inline void SaveDialog(PortDialog& d, const std::string& name) {
  QvSaveWindowPNG(d.GetWindow(), (OutDir() + "/" + name + ".png").c_str());
}

class DialogTest : public testing::Test {
 protected:
  void SetUp() override {
    QvResetEvents();
    QvResetFailures();
    QvResetBeeps();
    QvResetDialogReports();
    QvSetLaunchedWithArguments(false);
    PortableViews::SetAquaAppearance(true);
    CaptureMessages();
  }
  void TearDown() override {
    WhenShown(nullptr);
    QvResetEvents();
    QvSetLaunchedWithArguments(false);
    PortableViews::SetAquaAppearance(true);
  }
};

}  // namespace qvtest
