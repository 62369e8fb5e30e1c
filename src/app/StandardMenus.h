// The standard menus (Apple 128, File 129, Edit 130, Help 131) and the
// command keys (Ctrl on this platform stands for Command). Every other menu
// goes to the menu-command dispatch doMenu (ui/MenuCommands.h).
#pragma once

#include "toolbox/MacTypes.h"

// A choice as MenuSelect gives it: menu id in the high 16 bits, item in the
// low 16. Always 1; ends with HiliteMenu(0).
int DoCommand(long menuResult);
// The File commands by item: 1 new label, 2 open, 3 save, 4 save as,
// 5 output from the preview, 7 label layout, 9 label setup, 10 page setup,
// 11 print, 12 print from the preview, 14 quit, 15 clear, 202 open the
// label file already chosen (gDefaultS). Always 1.
int DoFile(int item);
// The print command of File > Print and the print-documents event: the
// label's items deselected, the settings window's fields let go, the
// print-screen option on and the print window open. It never prints: the
// print window's Print button does.
void doPrint();
// The label defined on the canvas, with the tool palette and the command
// bar: the canvas is made when there is none and receives the keys.
void QvOpenLabelCanvas();
// The Edit commands by item: 1 undo, 3 cut, 4 copy, 5 paste, 6 clear,
// 7 duplicate. 1 for items 3 to 7, else 0.
int DoEditMenu(int item);
// A command key (letters in either case). 1 when taken; 0 when the key is
// to go on to the label's own command keys (doCmdKeyDisp).
int doCmdKey(unsigned char key);
// A new empty handle; nothing of the clipboard is read into it (pasting
// goes through the Edit menu). The caller disposes of it.
Handle PasteFromClipboard();
