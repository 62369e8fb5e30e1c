/*
 * Keeps a table of platform file references indexed by slot number, with 0 for an empty slot, and
 * turns calls on a slot into toolbox file calls. OPEN fills an entry once the file is ready, the
 * integer and position functions look the reference up, and CLOSE clears it after collecting the
 * error recorded on the file. New files take their creator and type from two shared variables, so
 * these must be set before OPEN. The picture functions work beside the table: they take a file
 * reference, not a slot number.
 */
#include "support/FileTable.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "toolbox/Files.h"

short bFil[kFileSlotCount];
OSType creatTyp = FOUR_CHAR_CODE("QVLT");
OSType filTyp = FOUR_CHAR_CODE("TEXT");

namespace {

bool ValidSlot(short n) { return n >= 0 && n < kFileSlotCount; }

// A number out of range gives 0, just like an empty slot, so callers have one case to test.
short RefOfSlot(short n) { return ValidSlot(n) ? bFil[n] : 0; }

}  // namespace

void DEF_OPEN(OSType creator, OSType type) {
  creatTyp = creator;
  filTyp = type;
}

OSErr OPEN(const char* mode, short fileNumber, const char* name, int /*recordLength*/, short vRefNum,
           long dirID) {
  if (!ValidSlot(fileNumber)) return paramErr;
  // Done before the name is looked at, so an OPEN that fails later still leaves the slot empty.
  // The old file's error is not reported.
  if (bFil[fileNumber] != 0) {  // a file still open in the slot is closed first
    FSClose(bFil[fileNumber]);
    bFil[fileNumber] = 0;
  }
  if (!name || !*name) return bdNamErr;
  if (!Exists(name, vRefNum, dirID)) {
    // The settings folder of a fresh account may not exist yet.
    std::string path;
    if (QvResolvePath(name, vRefNum, dirID, &path) == noErr) {
      // The error code is not examined: if the folder could not be made, creating the file fails
      // next and that error is returned.
      std::error_code ec;
      std::filesystem::create_directories(std::filesystem::path(QvNativePath(path)).parent_path(), ec);
    }
    if (OSErr err = QvCreateFile(name, vRefNum, dirID, creatTyp, filTyp)) return err;
  }
  short ref = 0;
  if (OSErr err = QvOpenFile(name, vRefNum, dirID, fsRdWrPerm, &ref)) return err;
  if (mode && (mode[0] == 'O' || mode[0] == 'o')) {
    if (OSErr err = SetEOF(ref, 0)) {
      // The reference is not in the table yet, so nothing else could close it.
      FSClose(ref);
      return err;
    }
  }
  bFil[fileNumber] = ref;
  return noErr;
}

int Exists(const char* name, short vRefNum, long dirID) {
  if (!name || !*name) return 0;
  short ref = 0;
  if (QvOpenFile(name, vRefNum, dirID, fsRdWrPerm, &ref) != noErr) return 0;
  FSClose(ref);
  return 1;
}

OSErr CLOSE(short fileNumber) {
  const short ref = RefOfSlot(fileNumber);
  if (ref == 0) return rfNumErr;
  // Read before closing, because the reference is no longer valid afterwards. The file is closed
  // whatever the error was.
  const OSErr first = QvFileError(ref);
  const OSErr closed = FSClose(ref);
  bFil[fileNumber] = 0;
  return first != noErr ? first : closed;
}

OSErr QvFileSlotError(short fileNumber) {
  const short ref = RefOfSlot(fileNumber);
  return ref == 0 ? OSErr(rfNumErr) : QvFileError(ref);
}

OSErr bswrite(short fileNumber, long value) {
  // Unsigned, so that the shifts are well defined for negative values: -2 is stored as FF FF FF
  // FE.
  const UInt32 v = static_cast<UInt32>(value);
  const unsigned char bytes[4] = {static_cast<unsigned char>(v >> 24), static_cast<unsigned char>(v >> 16),
                                  static_cast<unsigned char>(v >> 8), static_cast<unsigned char>(v)};
  long count = 4;
  return FSWrite(RefOfSlot(fileNumber), &count, bytes);
}

long bsread(short fileNumber, long* out) {
  unsigned char bytes[4];
  long count = 4;
  if (FSRead(RefOfSlot(fileNumber), &count, bytes) != noErr || count != 4) return out ? *out : 0;
  const UInt32 v = (UInt32(bytes[0]) << 24) | (UInt32(bytes[1]) << 16) | (UInt32(bytes[2]) << 8) | bytes[3];
  // The cast restores the sign: FF FF FF FE becomes -2, where a 64-bit long would otherwise hold
  // 4294967294.
  const long value = static_cast<int32_t>(v);
  if (out) *out = value;
  return value;
}

long bsread(short fileNumber, int* out) {
  // Starts from the caller's value, so a failed read puts the same number back.
  long value = out ? *out : 0;
  bsread(fileNumber, &value);
  if (out) *out = static_cast<int>(value);
  return value;
}

OSErr RECORD(short fileNumber, long position) {
  const short ref = RefOfSlot(fileNumber);
  if (ref == 0) return rfNumErr;
  return SetFPos(ref, fsFromStart, position);
}

long LOF(short fileNumber, long /*unused*/) {
  long length = 0;
  if (const short ref = RefOfSlot(fileNumber); ref == 0 || GetEOF(ref, &length) != noErr) return 0;
  return length;
}

long REC(short fileNumber) {
  long position = 0;
  if (const short ref = RefOfSlot(fileNumber); ref == 0 || GetFPos(ref, &position) != noErr) return 0;
  return position;
}

OSErr SavePictures(short refNum, PicHandle pic) {
  Handle picture = reinterpret_cast<Handle>(pic);
  const Size size = picture ? GetHandleSize(picture) : 0;
  const UInt32 n = static_cast<UInt32>(size);
  long count = 4;
  if (OSErr err = FSWrite(refNum, &count, &n)) return err;  // host byte order
  if (n == 0) return noErr;
  // Locked so that the block cannot move while its address is in use.
  HLock(picture);
  count = long(n);
  const OSErr err = FSWrite(refNum, &count, *picture);
  HUnlock(picture);
  return err;
}

PicHandle LoadPictures(short refNum) {
  UInt32 n = 0;
  long count = 4;
  if (FSRead(refNum, &count, &n) != noErr) return nullptr;
  long eof = 0, mark = 0;
  if (GetEOF(refNum, &eof) != noErr || GetFPos(refNum, &mark) != noErr) return nullptr;
  // Tested before any memory is requested: with 100 bytes in the file and the mark at 4, a length
  // of 200 exceeds the 96 left and is refused.
  if (n > UInt32(eof - mark)) {
    // A length beyond the end of the file: the block is damaged. Moving to
    // the end records the error on the file.
    SetFPos(refNum, fsFromLEOF, 1);
    return nullptr;
  }
  // A length of 0 yields an empty handle, which keeps null as the sign of failure.
  Handle picture = NewHandle(Size(n));
  if (!picture) return nullptr;
  if (n > 0) {
    HLock(picture);
    count = long(n);
    const OSErr err = FSRead(refNum, &count, *picture);
    HUnlock(picture);
    if (err != noErr) {
      DisposeHandle(picture);
      return nullptr;
    }
  }
  return reinterpret_cast<PicHandle>(picture);
}

Handle CopyPicture(Handle h) {
  if (!h || !*h) return nullptr;
  const Size size = GetHandleSize(h);
  Handle copy = NewHandle(size);
  if (!copy) return nullptr;
  // Both handles are dereferenced after NewHandle, since an allocation may move the source block.
  if (size > 0) std::memcpy(*copy, *h, size_t(size));
  return copy;
}

void GetPictRect(PicHandle picture, Rect* frame) {
  if (frame) QDGetPictureBounds(picture, frame);
}

// For example, 0x11223344 is stored as 0x44332211.
void MacByteSwapper(UInt32* destination, UInt32 value) {
  if (!destination) return;
  *destination = ((value & 0xFF) << 24) | ((value & 0xFF00) << 8) | ((value >> 8) & 0xFF00) | (value >> 24);
}
