// The item store of the label document: labelParts[0 .. labelBack.topItem]
// hold LabelItem records, index 0 drawn first. An item carries a complete
// copy of the code settings it was made with; getItemData loads an item into
// the current-settings globals and setItemData stores them back.
//
// Ownership: each item owns its record and its attachment (the text of a
// text item, the picture of a picture or background item). Name tags and
// the spare handles may be shared by copies and are never released.
// setItemData never gives an item an attachment that another item owns.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "state/Shared.h"
#include "toolbox/TextEdit.h"

constexpr char kItemTextSeparator = 11;  // vertical tab between joined texts
constexpr int kDefFontStored = 127;       // bytes of defFont kept in an item, length byte included

// The empty document: no label, 2 x 8 labels, no items. The document's
// slots are forgotten, not released; the item clipboard is emptied.
void initLabelItems();
// Releases every item with its attachment and name tag, the undo snapshot
// and the current settings' attachment; the document is then empty, with no
// changes to save. The item clipboard stays, to be pasted into the next label.
void killLabelItems();
// Appends an item with default settings. 0, or 1 when the document already
// holds 100 items (message 31) or there is no memory (message 30).
int addLabelItem();
// Fills item n with the defaults (an empty slot: nothing). Result 0.
int clearItemData(int n);
// The current settings let go of their attachment (externalH := null); the
// block is released unless a label item holds it.
void QvLetGoOfAttachment();
// Whether a label item (of the document or the undo snapshot) holds block h
// as its attachment.
bool QvAttachmentHeld(Handle h);
// Single-code mode only: the document becomes one selected barcode item.
int addNewCode();
// The font name an item's font field holds (its length byte and letters up
// to a vertical tab) as a length-prefixed name in out (256 bytes).
void QvItemFontName(const char* field, unsigned char* out);
// Loads item n into the current settings (an empty slot: nothing). A
// picture or background item leaves the bar height and the code texts as
// they are: those fields of it hold its picture's source.
void getItemData(int n);
// Stores the current settings into item n; with what 2 or 4 also its fonts,
// texts, serial fields, attachment and name tag. A picture or background
// item keeps its source (height field, natural size, texts), and a text,
// picture or background item its attachment.
void setItemData(int n, int what);
// setItemData for every selected item, or every item when no label is defined.
void setItemDataSelItems(int what);
// itRect into item n, and the other way round.
void setItemRect(int n);
void setItemRectSelItems();
void getItemRect(int n);
// The item's production mode (0 single, 1 serial, 2 import, 3 manual entry).
int getProMode(int n);
// gItName from item n's name tag ("Default" when the tag has no name).
void ProcessItemHandle(int n);
// Gives every selected text item its own copy of the text (length bytes;
// at most 4096 are kept, then two NULs). Message 32 when no memory could be
// had; the items then have no text. externalH refers to the new text. With
// a text item changed and the canvas open, the label is drawn again at once.
void setTextItemsText(const char* text, long length);
// The same with the text of a text field (the one the text items are typed
// into); an empty field leaves the items without text.
void setTextItems(TEHandle field);
// Gives every selected picture or background item its own copy of the
// picture (none for none), releasing the picture it had; the canvas is
// drawn again. Message 32 for an item whose copy could not be had: it is
// left without a picture.
void setPictureItems(PicHandle picture);
// OR over the selected items: 4 text, 2 picture, 1 barcode, 8 any other;
// 1 when nothing is selected and no label is defined.
void searchItemTypes(int* mask);
// 1 when every item is selected (also when there are none).
int allFlag();
// The highest bar-width-reduction step of the code type: 3 for the types
// whose narrow elements cannot lose more, 5 for the others.
int QvBarWidthCap(int type);
// A loaded serial item's text as a label shows it: its value between its
// prefix and suffix (each step bounded at 255 characters) into chMainCode,
// chMainCode2 and serPos, len1 and len11 its length; the value is returned.
std::string QvSerialTextAsPrinted();
// tempNumRepeat into bits 7-15 of item n's layerBits.
void setTempNumRepeat(int n);

// The settings an item loads (getItemData), the code's working texts and the
// name of the code type, kept while one lives and put back when it goes:
// drawing or writing a label loads its items one by one, and leaves the
// settings as it found them for the settings window, the defaults file and
// the next code.
class QvItemSettingsKept {
 public:
  QvItemSettingsKept();
  ~QvItemSettingsKept();
  QvItemSettingsKept(const QvItemSettingsKept&) = delete;
  QvItemSettingsKept& operator=(const QvItemSettingsKept&) = delete;

 private:
  struct Values;
  std::unique_ptr<Values> values_;
};
// The label's code: its front-most barcode item (drawn last); -1 when the
// label holds none.
int QvLabelCodeItem();

// Releases slot n of an item array with its attachment (text, picture or
// background items), name tag and spare blocks, and empties the slot.
void QvReleaseLabelItem(Handle* items, int n);
// Whether items of this kind own their attachment (text, picture, background).
bool QvItemOwnsAttachment(int kind);
// A new item record equal to the given one, owning copies of its attachment
// (for the kinds that own one), name tag and spare blocks; null when there
// is no memory for the record. *attachmentLost (when not null) tells that the
// attachment could not be copied, so the copy has none.
Handle QvCopyLabelItem(Handle original, bool* attachmentLost);

// Item coordinates stay within this many points either way, so that the
// largest zoom (1000 %) still gives 16-bit window coordinates.
constexpr short kItemCoordLimit = 3276;

// Removes item n with its attachment and closes the gap.
void deleteLabelItem(int n);
// Releases every item of an item array (the document, the undo snapshot or
// the clipboard) and empties its layout.
void deleteAllItems(Handle* items, LabelLayout* layout);
// Releases the undo snapshot: undo has nothing to go back to until the next
// snapshot is taken (the document it was taken of has gone).
void QvForgetUndoSnapshot();

// The item name tag: "<<GTML>>\r<<Item>>\r" name "<<\Item>>\r", then the
// item's text between "<<Text>>\r" and "<<\Text>>\r", and a NUL.
void SetTaggedItem(int n);
// Reads the first tag of text: its letter (letter holds 2 bytes) and its
// contents (at most contentsSize - 1 bytes). Returns the position of the
// contents + 6; -1 when the text holds no tag.
int GetTaggedItem(const char* text, char* letter, char* contents, size_t contentsSize);

// The native path of a placed EPS item's file: its folder (chAddCode) and
// name (chMainCode), both length-prefixed, joined by one '/'.
std::string QvPlacedEpsPath(const LabelItem& item);

// Message: the items a label holds (100) are used up.
constexpr short kMsgLabelItemsUsedUp = 31;
// Message: a picture or placed file of a label that exists but is not a
// regular file (a folder, a FIFO, a device) is not read.
constexpr short kMsgPictureNotRegular = 94;
// Message: a picture or placed file of a label that is missing or cannot be
// read, named in the message.
constexpr short kMsgPictureMissing = 105;
// False when the file a picture item names (native path) is not drawn: it
// exists but is not a regular file (reading a FIFO or a device would never
// end; message 94), or, when report is true, it is missing or cannot be read
// (message 105 naming it). Said at once when report is true (an output or a
// run), which gives the output up; otherwise (a drawing of the canvas, which
// must not open a box while it draws, nor each time it draws) the first
// refusal of each file is noted, and QvTellRefusedPictures says it once the
// drawing is done. Unreported, a missing file is left to the drawing (the
// canvas shows its crossed frame without a word), unless the drawing is an
// output's (QvOutputDrawing): then it is noted as well.
bool QvPictureFileReadable(const std::string& nativePath, bool report);
// A picture or placed file that exists but cannot be used (why): message
// 105 naming it and why, at once (report, told once while a
// QvPictureRefusalsToldOnce lives), or noted to be told by
// QvTellRefusedPictures while an output's drawing is on.
void QvRefusePictureFile(const std::string& nativePath, const std::string& why, bool report);
// The file a picture or background item draws (native path): its linked
// picture or its placed EPS file; empty for an item that names none.
std::string QvPictureItemFile(const LabelItem& item);
// Whether every file the label's picture and background items draw can be
// read; false, having said so, when one cannot: message 105 naming every
// file that is missing or unreadable (once, for all of them), message 94
// for one that is not a regular file. Every output of a label (a file, the
// clipboard, a print) asks first and makes nothing when it is false: a
// label without its picture is not what was asked for.
bool QvLabelPictureFilesReadable();
// Message 94 for the files the canvas refused since the last call, once for
// all of them, and message 105 naming the missing files an output's drawing
// met (the event loop calls it after each pass).
void QvTellRefusedPictures();
// Forgets which files were refused (a label was opened): they are told again.
void QvForgetRefusedPictures();
// While one lives (a sheet written, a print job), a file refused for an
// output is told once, however many labels show it.
class QvPictureRefusalsToldOnce {
 public:
  QvPictureRefusalsToldOnce();
  ~QvPictureRefusalsToldOnce();
  QvPictureRefusalsToldOnce(const QvPictureRefusalsToldOnce&) = delete;
  QvPictureRefusalsToldOnce& operator=(const QvPictureRefusalsToldOnce&) = delete;
};
// While one lives, the label is drawn for an output (its recorded picture):
// missing picture files are noted to be told.
class QvOutputDrawing {
 public:
  QvOutputDrawing();
  ~QvOutputDrawing();
  QvOutputDrawing(const QvOutputDrawing&) = delete;
  QvOutputDrawing& operator=(const QvOutputDrawing&) = delete;

 private:
  bool previous_;
};
bool QvDrawingForOutput();
