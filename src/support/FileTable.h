// The numbered file table: files opened into numbered slots and then read,
// written and closed by slot number; 32-bit integers stored big-endian;
// picture blocks (a host-order length, then the picture's bytes).
//
// Calling order: DEF_OPEN (when the file may have to be created), OPEN,
// reads or writes in file order, CLOSE. Every slot keeps the first error
// that any read or write met since its OPEN; CLOSE returns it, so a writer
// checks one result and a reader learns that the file was short.
#pragma once

#include "toolbox/Handles.h"
#include "toolbox/MacTypes.h"
#include "toolbox/Drawing.h"

constexpr short kFileSlotDocument = 1;    // label documents and label format files
constexpr short kFileSlotSettings = 101;  // settings files, HP Indigo job and page files
constexpr int kFileSlotCount = 104;

// Platform file reference of each slot; 0: no open file.
extern short bFil[kFileSlotCount];
// Creator and type that OPEN gives a file it creates (at start QVLT / TEXT).
extern OSType creatTyp;
extern OSType filTyp;

void DEF_OPEN(OSType creator, OSType type);

// Opens the named file for reading and writing into slot fileNumber,
// creating it first (and any folder missing on its path) when it does not
// exist. Mode "O" (output) empties the
// file, so that a rewrite leaves nothing of the old contents behind; any
// other mode ("I") keeps it. A name that is a full path names the file by
// itself; a plain name lies in the folder (vRefNum, dirID). The record
// length is not used. On failure the slot is 0 and the result says why.
OSErr OPEN(const char* mode, short fileNumber, const char* name, int recordLength, short vRefNum,
           long dirID);
// 1 when the file exists and can be opened for reading and writing, else 0.
int Exists(const char* name, short vRefNum, long dirID);
// Closes the slot's file and empties the slot. Result: the first error of
// the slot since OPEN (a failed write, a short read), else the close's own.
OSErr CLOSE(short fileNumber);
// The first error of the slot since OPEN; rfNumErr for a slot without a file.
OSErr QvFileSlotError(short fileNumber);

// Writes the value's low 32 bits, most significant byte first.
OSErr bswrite(short fileNumber, long value);
// Reads 4 bytes, most significant first, into *out (sign-extended) and
// returns the value. When 4 bytes cannot be read *out is left as it was,
// the slot records the error (eofErr for a short file) and *out is returned.
long bsread(short fileNumber, long* out);
long bsread(short fileNumber, int* out);

// The slot's file position (bytes from the start of the file), its length
// and its current position. For a slot without a file RECORD does nothing
// (rfNumErr) and LOF and REC answer 0.
OSErr RECORD(short fileNumber, long position);
long LOF(short fileNumber, long unused = 0);
long REC(short fileNumber);

// Picture block at the file's current position: the picture's bytes as they
// lie in its handle; a null picture is written as an empty block.
OSErr SavePictures(short refNum, PicHandle picture);
// The block's bytes in a new picture handle; null when the block cannot be
// read (a length beyond the end of the file included) or no memory could be had.
PicHandle LoadPictures(short refNum);
// A new handle holding a copy of h's bytes; null for null or no memory.
Handle CopyPicture(Handle h);

// The picture's frame (the rectangle that follows the 2-byte size at the
// start of the picture data); an empty rectangle for no picture.
void GetPictRect(PicHandle picture, Rect* frame);

// Stores value with its four bytes in reverse order.
void MacByteSwapper(UInt32* destination, UInt32 value);
