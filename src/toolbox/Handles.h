// Relocatable blocks: a Handle points at a master pointer that points at the
// block. Master pointers never move, so a Handle stays valid for the life of
// the block while the block itself may move when it grows (unless locked).
//
// Records that are stored byte for byte keep 4-byte references to handles
// (QvHandleRef) instead of the handles themselves; QvRefOfHandle and
// QvHandleOfRef convert between the two. A reference to a disposed handle
// no longer resolves, even after its slot is reused.
#pragma once

#include "toolbox/MacTypes.h"

typedef long Size;
typedef uint32_t QvHandleRef;  // 0: no handle

// A new block of size bytes, zero-filled; nullptr (MemError memFullErr or
// paramErr) when it cannot be had.
Handle NewHandle(Size size);
Handle NewHandleClear(Size size);
// Releases the block and its master pointer; nullptr and unknown handles are
// ignored.
void DisposeHandle(Handle h);
// Block size in bytes; 0 (MemError nilHandleErr) for nullptr or an unknown handle.
Size GetHandleSize(Handle h);
// Resizes the block, keeping its bytes; new bytes are zero. A locked block
// cannot move, so growing it past its allocation fails with memFullErr.
void SetHandleSize(Handle h, Size newSize);
void HLock(Handle h);
void HUnlock(Handle h);
// Result of the last call above.
OSErr MemError();

// Copies byteCount bytes; the blocks may overlap; a count of 0 or less copies nothing.
void BlockMove(const void* source, void* destination, Size byteCount);
void BlockMoveData(const void* source, void* destination, Size byteCount);

QvHandleRef QvRefOfHandle(Handle h);      // 0 for nullptr or an unknown handle
Handle QvHandleOfRef(QvHandleRef ref);    // nullptr for 0 or a stale reference
