// What the scrap and the event pump tell the X11 clipboard owner
// (SystemClipboard.cpp); nothing outside src/toolbox/ includes this.
#pragma once

#include <string>

// Takes the system clipboard for a picture (picture data as on the scrap);
// nothing where there is no X11 display.
void QvOfferPictureToSystem(const void* data, long length);
// Takes the system clipboard for text: the text (UTF-8) and, unless empty,
// the same text styled as an HTML document. False where there is no X11
// display or the clipboard could not be taken.
bool QvOfferTextToSystem(const std::string& utf8, const std::string& html);
// Gives the clipboard up when it still holds our picture or text.
void QvWithdrawFromSystem();
// True while the system clipboard holds our picture or text
// (requests waiting are answered first, so a program that just took it is
// seen).
bool QvOwnsSystemClipboard();
// True while we hold the clipboard and must answer requests soon.
bool QvServingSystemClipboard();
// Answers the requests of other programs for our picture.
void QvServeSystemClipboard();
// The descriptor of our clipboard connection, for a wait to watch beside the
// screen's; -1 when there is none.
int QvSystemClipboardConnection();
