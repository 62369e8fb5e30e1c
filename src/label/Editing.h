// Editing commands of the label: the command keys of the canvas, ordering,
// centring, deleting, the item clipboard, the one-level undo (a second undo
// redoes) and duplication.
#pragma once

#include "state/Shared.h"

// The command keys, upper or lower case: A select all or none, B send to
// back, C copy, D duplicate, F bring to front, V paste, X cut,
// Z undo. The commands that change the items of a defined label take the
// undo snapshot first.
void doCmdKeyDisp(int character);
// Every selected item to the front (or the back, behind all but a
// background picture), keeping their order. The argument is not used.
void bringToFront(int unused);
void sendToBack(int unused);
// Item n to the last index, or to index 0 (1 above a background picture).
void putObjOnTop(int n);
void objToBottom(int n);
// Every item selected (1) or not (0); gSelRect becomes the selection's box.
void selectAllItems(int flag);
void selectLabelItem(int flag, int n);
// Centres every selected item on the label: 1 across, 2 down, 3 both.
void alignSelectedItems(int mode);
// deleteLabelItem for every selected item, from the last index down.
void deleteSelectedItems();
// The item clipboard takes copies of the selected items.
void putOnClipboard();
// Paste, while a label is defined: copies of the item clipboard's items go
// in front of the label's items, selected (the others not), where they were
// copied from, or moved right and down by a step until none lies exactly
// over an item already there; a background takes the label's background's
// place. The clipboard keeps its items.
void pasteObjs();
// The undo snapshot takes a copy of the document.
void putUndoBuffer();
// Exchanges the document's items with the snapshot's (nothing without a
// label or a snapshot). The sheet record stays as it is.
void doUndo();
// Appends a selected copy of item n over it and deselects item n.
void duplicateLabelItem(int n);
// duplicateLabelItem for every item selected when the command starts.
void duplicateLabelItems();
// Item n's record (2144 bytes, its block references zeroed) onto the
// clipboard as 'LABL', replacing what was there, and its attachment, when it
// has one, as 'EXTR'.
void CopyLabelItem(int n);
// CopyLabelItem, then deleteLabelItem.
void CutLabelItem(int n);
// Appends an item with default settings; the result of addLabelItem.
int PasteLabelItem();
// 1 while either Shift or either Option key is held.
int shiftKeyDown();
int optionKeyDown();
int functionKeyDown();

// The bounding box of the selected items (points), made by selectAllItems.
extern Rect gSelRect;
