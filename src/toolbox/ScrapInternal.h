// What the scrap and the event pump tell the X11 clipboard owner
// (SystemClipboard.cpp); nothing outside src/toolbox/ includes this.
#pragma once

#include <string>

// Takes the system clipboard for a picture (picture data as on the scrap);
// nothing where there is no X11 display.
void QvOfferPictureToSystem(const void* data, long length);
// Takes the system clipboard for styled text: the text (UTF-8) and the same
// text as an HTML document; nothing where there is no X11 display.
void QvOfferStyledTextToSystem(const std::string& utf8, const std::string& html);
// Gives the clipboard up when it still holds our picture or styled text.
void QvWithdrawFromSystem();
// True while the system clipboard holds our picture or styled text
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
