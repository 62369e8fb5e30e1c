// Files and folders: file reference numbers over POSIX descriptors, the path
// forms the application meets, folder ids, and file type and creator.
//
// Path texts inside the application are Mac Roman; they become UTF-8 only at
// the calls into the file system here. Three forms name a file:
// - a POSIX path, "/home/ann/label.lbl" (a leading "~" is the home folder);
// - a colon path, beginning with the volume name: "Root:home:ann:label.lbl".
//   The one volume is the root of the POSIX tree, named kQvVolumeName. A "/"
//   inside a colon-path name is a ":" in the POSIX name and the other way
//   round, so the two forms convert into each other without loss;
// - a plain name (or a path beginning with ":", relative), looked up in the
//   folder given by a volume reference and a folder id. Folder id 0 with
//   volume 0 is the current folder of the process.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "toolbox/MacTypes.h"

constexpr const char* kQvVolumeName = "Root";
constexpr short kQvVolumeRef = -1;  // the volume's reference number
constexpr long kQvRootFolderID = 2;  // the volume's root folder
constexpr size_t kQvMaxPath = 1023;  // longest POSIX path, in bytes

// Open permissions.
enum : SInt8 { fsCurPerm = 0, fsRdPerm = 1, fsWrPerm = 2, fsRdWrPerm = 3 };
// Position modes of SetFPos.
enum : short { fsAtMark = 0, fsFromStart = 1, fsFromLEOF = 2, fsFromMark = 3 };

// Finder information of a file: type and creator, as the extended attribute
// user.com.apple.FinderInfo holds them (big-endian, 32 bytes).
struct FInfo {
  OSType fdType;
  OSType fdCreator;
  UInt16 fdFlags;
  Point fdLocation;
  SInt16 fdFldr;
};

// ---------------------------------------------------------------------------
// Paths. All texts Mac Roman; results empty when there is none.

// The user's home folder, POSIX, without a trailing "/" ("/" when it is the root).
std::string QvHomeFolder();
// The current folder of the process, POSIX, likewise.
std::string QvCurrentFolder();
// Colon form of a POSIX path: "~" expanded, a relative path taken from the
// current folder, "." and ".." resolved, no trailing ":" (the root alone is
// the volume name with ":"). Empty for an empty path.
std::string QvPosixToColon(const std::string& posix);
// POSIX form of a full colon path; a trailing ":" gives a trailing "/".
// Empty when the text is not a colon path on the volume.
std::string QvColonToPosix(const std::string& colon);
// The POSIX path a file name stands for (see the top of this file); the
// error is bdNamErr for an empty or too long name, nsvErr for another volume
// or an unknown volume reference, dirNFErr for an unknown folder id.
OSErr QvResolvePath(const std::string& name, short vRefNum, long dirID, std::string* posix);
// The file system's form of a POSIX path (UTF-8).
std::string QvNativePath(const std::string& posix);
// A name from the file system (UTF-8) as Mac Roman.
std::string QvMacRomanName(const std::string& native);

// ---------------------------------------------------------------------------
// Folder ids. The root is kQvRootFolderID; other folders get an id the first
// time they are named, which stays theirs for the run.

long QvFolderID(const std::string& posixFolder);
// The POSIX folder of (volume, id); false when there is none.
bool QvFolderOfID(short vRefNum, long dirID, std::string* posixFolder);
// The current folder: its volume reference and folder id; volName (when not
// null) receives the volume name as a length-prefixed string.
OSErr HGetVol(StringPtr volName, short* vRefNum, long* dirID);

// ---------------------------------------------------------------------------
// Files by reference number. Reads and writes move the file's mark. Every
// reference keeps the first error any call met on it (QvFileError), so a
// writer can check once, before it closes.

// Creates an empty file with type and creator; dupFNErr when it exists.
OSErr HCreate(short vRefNum, long dirID, ConstStr255Param fileName, OSType creator, OSType fileType);
// Opens an existing regular file; fsRdPerm opens it for reading only, any
// other permission for reading and writing.
OSErr HOpen(short vRefNum, long dirID, ConstStr255Param fileName, SInt8 permission, short* refNum);
// The same for names given as texts (a full path may be longer than 255).
OSErr QvCreateFile(const std::string& name, short vRefNum, long dirID, OSType creator, OSType fileType);
OSErr QvOpenFile(const std::string& name, short vRefNum, long dirID, SInt8 permission, short* refNum);

// Reads up to *count bytes; *count becomes the number read; eofErr when the
// end of the file came first.
OSErr FSRead(short refNum, long* count, void* buffer);
// Writes *count bytes; *count becomes the number written.
OSErr FSWrite(short refNum, long* count, const void* buffer);
// Writes the pieces one after the other, in one system call as a rule (a
// document's lines, its held body and its tail); *count becomes the number
// of bytes written.
struct QvBytes {
  const void* bytes;
  size_t length;
};
OSErr QvWritePieces(short refNum, const QvBytes* pieces, int pieceCount, long* count);
OSErr FSClose(short refNum);
OSErr SetFPos(short refNum, short posMode, long posOffset);
OSErr GetFPos(short refNum, long* filePos);
OSErr GetEOF(short refNum, long* logEOF);
// Cuts or extends the file to logEOF bytes; the mark moves back to it when
// it lay beyond.
OSErr SetEOF(short refNum, long logEOF);
// The first error met on the reference since it was opened (noErr when none;
// rfNumErr when the reference is not open).
OSErr QvFileError(short refNum);

// ---------------------------------------------------------------------------
// Writing a file in place of another. Every file the application writes as
// a whole goes this way: the bytes go to a new file in the target's folder
// that takes the target's name only when QvCommitReplacement finds every
// write done. For a name not taken it is an unnamed file (none is left
// behind however the process ends); for a file to replace, or where the
// file system has no unnamed files, a temporary file ".quorvel-XXXXXX"
// renamed over the target. A target that exists and is not a regular file
// (a folder, a symbolic link, a device) is neither replaced nor written
// through: notAFileErr. Paths are POSIX, Mac Roman.

// Opens the new file of target for reading and writing (type and creator
// set). With makeFolders, folders missing on the way to the target are
// made; they are removed again when the replacement is abandoned.
OSErr QvBeginReplacement(const std::string& target, OSType creator, OSType fileType, bool makeFolders,
                         short* refNum);
// The POSIX path of the temporary file of a replacement, an unnamed file
// given one now ("" for another reference).
std::string QvReplacementPath(short refNum);
// Closes the file; when every write on it succeeded and the target is still
// absent or a regular file, the new file takes the target's name.
// Otherwise it is removed as by QvAbandonReplacement and the target stays
// as it was; the first error met is returned.
OSErr QvCommitReplacement(short refNum);
// Closes and removes the temporary file and the folders the replacement made.
void QvAbandonReplacement(short refNum);
// Removes the temporary files (and made folders) of every replacement still
// open, leaving their targets as they were: for a process about to end
// without finishing them.
void QvAbandonAllReplacements();
// A new empty temporary file ".quorvel-XXXXXX" in folder, open for reading
// and writing; its POSIX path in *path. The caller removes it (QvDeleteFile).
OSErr QvOpenTemporaryFile(const std::string& folder, short* refNum, std::string* path);
// A new empty file without a name in the system's temporary folder ($TMPDIR,
// else /tmp), open for reading and writing: nothing of it stays behind once
// it is closed or the process ends, however it ends. *folder (when given)
// gets the folder, for a message.
OSErr QvOpenScratchFile(short* refNum, std::string* folder = nullptr);
// Sets an extended attribute of an open file; file systems without them keep none.
void QvSetFileAttribute(short refNum, const char* name, const void* value, size_t size);
// Reads one into *value; false when the file has none or it is longer than limit.
// A file's resource fork is kept in the attribute kQvResourceForkAttribute.
constexpr const char* kQvResourceForkAttribute = "user.com.apple.ResourceFork";
bool QvGetFileAttribute(short refNum, const char* name, size_t limit, std::vector<unsigned char>* value);
// Removes a file (POSIX path); noErr when it is gone.
OSErr QvDeleteFile(const std::string& path);
// True when a file of the name exists and is not a regular file (a link
// included: it is not followed).
bool QvIsNonRegular(const std::string& path);
// A file named by a native path, opened for reading only when it is a regular
// file once links are followed: a FIFO would wait for a writer and a device
// such as /dev/zero never ends. Null otherwise (errno says why: ENOENT when
// it is missing, EINVAL when it is no regular file).
std::FILE* QvOpenRegularForReading(const std::string& nativePath);
// True when a native path names something that exists and is not a regular
// file once links are followed (a folder, a FIFO, a device, a socket).
bool QvExistsNotRegular(const std::string& nativePath);
// The bytes of a regular file (links followed), at most 16 MB of them; false
// for anything else. Read with the system's calls: a start reads some files,
// and a stream costs more to set up than the reading itself.
bool QvReadRegularFile(const std::string& nativePath, std::string* bytes);
// The first limit bytes (or fewer) of a regular file, read the same way.
// False otherwise, errno saying why: that of the open when it cannot be
// opened (ENOENT when it is missing), EINVAL when it is no regular file or
// cannot be read.
bool QvReadRegularFileStart(const std::string& nativePath, size_t limit, std::string* bytes);

// Type and creator of a file (zero when the file system keeps none).
OSErr HGetFInfo(short vRefNum, long dirID, ConstStr255Param fileName, FInfo* info);
OSErr QvGetFileInfo(const std::string& name, short vRefNum, long dirID, FInfo* info);
