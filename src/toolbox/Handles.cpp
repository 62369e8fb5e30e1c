/*
 * Hands out zero-filled memory blocks through master pointers kept in slots, and turns those
 * handles into 32-bit references and back. One table owns the slots; allocation takes a freed slot
 * before a new one, and disposal puts it back with a new generation so that older references stop
 * matching. Calls that take a handle look it up in the table first, so an unknown one is refused
 * without being dereferenced. The block calls leave their result in one shared error value, which
 * the next such call overwrites; the reference conversions and the copies leave it alone.
 */
#include "toolbox/Handles.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>
#include <vector>

namespace {

struct Slot {
  Ptr ptr;          // the master pointer; a Handle points here
  Size size;
  // The largest size the block can take without realloc; it stays put when the block shrinks, so
  // size never exceeds it.
  Size capacity;
  uint16_t generation;
  bool used;
  bool locked;
};

constexpr uint32_t kIndexBits = 20;
constexpr uint32_t kIndexMask = (1u << kIndexBits) - 1;
constexpr uint32_t kGenerationMask = 0xFFF;        // 32 - kIndexBits bits
constexpr uint32_t kChunkSlots = 1024;
constexpr uint32_t kMaxSlots = kIndexMask;          // references keep index + 1
constexpr Size kMaxBlock = 0x7FFFFFFF;

static_assert(std::is_trivial_v<Slot>, "slots are left as malloc gives them until first handed out");

// A chunk of slots is left as malloc gives it, and a slot is set when it is
// first handed out: a run that makes a few handles touches a page of slots,
// not 32 KB (calloc clears memory the heap had already mapped).
struct FreeChunk {
  void operator()(Slot* chunk) const { std::free(chunk); }
};
using Chunk = std::unique_ptr<Slot[], FreeChunk>;

struct Table {
  // Growing this vector moves only the owning pointers, not the slots, so handles already given
  // out stay valid.
  std::vector<Chunk> chunks;
  std::vector<uint32_t> freeSlots;
  uint32_t slotCount = 0;
};

Table& table() {
  static Table t;
  return t;
}

OSErr gMemErr = noErr;

// Index 2500 is slot 452 of chunk 2. The chunk must already exist.
Slot& slotAt(uint32_t index) { return table().chunks[index / kChunkSlots][index % kChunkSlots]; }

// The slot a handle points into, or nullptr when it is not one of ours.
Slot* slotOf(Handle h, uint32_t* indexOut = nullptr) {
  if (!h) return nullptr;
  const uintptr_t p = reinterpret_cast<uintptr_t>(h);
  Table& t = table();
  for (size_t c = 0; c < t.chunks.size(); ++c) {
    const uintptr_t first = reinterpret_cast<uintptr_t>(&t.chunks[c][0]);
    const uintptr_t end = first + kChunkSlots * sizeof(Slot);
    if (p < first || p >= end) continue;
    // An address inside a chunk counts only if it is exactly that of a master pointer.
    if ((p - first) % sizeof(Slot) != offsetof(Slot, ptr)) return nullptr;
    const uint32_t i = uint32_t((p - first) / sizeof(Slot));
    // This must come before used is read: slots from slotCount on still hold whatever malloc left
    // there.
    if (uint32_t(c) * kChunkSlots + i >= t.slotCount) return nullptr;  // never handed out
    Slot* s = &t.chunks[c][i];
    if (!s->used) return nullptr;
    if (indexOut) *indexOut = uint32_t(c) * kChunkSlots + i;
    return s;
  }
  return nullptr;
}

Handle allocate(Size size) {
  if (size < 0 || size > kMaxBlock) {
    gMemErr = paramErr;
    return nullptr;
  }
  // An empty block still gets one byte, so its master pointer is not null.
  Ptr block = static_cast<Ptr>(std::calloc(size_t(size > 0 ? size : 1), 1));
  if (!block) {
    gMemErr = memFullErr;
    return nullptr;
  }
  Table& t = table();
  uint32_t index;
  if (!t.freeSlots.empty()) {
    index = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    if (t.slotCount >= kMaxSlots) {
      std::free(block);
      gMemErr = memFullErr;
      return nullptr;
    }
    index = t.slotCount++;
    if (index / kChunkSlots >= t.chunks.size()) {
      Chunk chunk(static_cast<Slot*>(std::malloc(kChunkSlots * sizeof(Slot))));
      if (!chunk) {
        // Gives the index back, so that slotCount never covers a slot without a chunk.
        --t.slotCount;
        std::free(block);
        gMemErr = memFullErr;
        return nullptr;
      }
      t.chunks.push_back(std::move(chunk));
    }
    // Only a new slot starts at generation 0; a reused one keeps the number its last disposal gave
    // it.
    slotAt(index).generation = 0;
  }
  Slot& s = slotAt(index);
  s.ptr = block;
  s.size = size;
  s.capacity = size;
  s.used = true;
  s.locked = false;
  gMemErr = noErr;
  return &s.ptr;
}

}  // namespace

Handle NewHandle(Size size) { return allocate(size); }

Handle NewHandleClear(Size size) { return allocate(size); }

void DisposeHandle(Handle h) {
  uint32_t index;
  Slot* s = slotOf(h, &index);
  if (!s) {
    gMemErr = h ? nilHandleErr : noErr;
    return;
  }
  std::free(s->ptr);
  s->ptr = nullptr;
  s->size = s->capacity = 0;
  s->used = false;
  s->locked = false;
  s->generation = uint16_t((s->generation + 1) & kGenerationMask);
  table().freeSlots.push_back(index);
  gMemErr = noErr;
}

Size GetHandleSize(Handle h) {
  Slot* s = slotOf(h);
  if (!s) {
    gMemErr = nilHandleErr;
    return 0;
  }
  gMemErr = noErr;
  return s->size;
}

void SetHandleSize(Handle h, Size newSize) {
  Slot* s = slotOf(h);
  if (!s) {
    gMemErr = nilHandleErr;
    return;
  }
  if (newSize < 0 || newSize > kMaxBlock) {
    gMemErr = paramErr;
    return;
  }
  // Shrinking, or growing within capacity, leaves the block where it is, so both work on a locked
  // block.
  if (newSize > s->capacity) {
    if (s->locked) {
      gMemErr = memFullErr;
      return;
    }
    // If realloc fails, the old block, its size and its bytes are untouched.
    Ptr grown = static_cast<Ptr>(std::realloc(s->ptr, size_t(newSize)));
    if (!grown) {
      gMemErr = memFullErr;
      return;
    }
    s->ptr = grown;
    s->capacity = newSize;
  }
  // Clears bytes left from before a shrink as well as those realloc added: from 100 down to 40 and
  // up to 80, bytes 40 to 79 become zero.
  if (newSize > s->size) std::memset(s->ptr + s->size, 0, size_t(newSize - s->size));
  s->size = newSize;
  gMemErr = noErr;
}

void HLock(Handle h) {
  Slot* s = slotOf(h);
  gMemErr = s ? noErr : nilHandleErr;
  // Locks are not counted: one HUnlock undoes any number of HLock calls.
  if (s) s->locked = true;
}

void HUnlock(Handle h) {
  Slot* s = slotOf(h);
  gMemErr = s ? noErr : nilHandleErr;
  if (s) s->locked = false;
}

OSErr MemError() { return gMemErr; }

void BlockMove(const void* source, void* destination, Size byteCount) {
  if (byteCount > 0 && source && destination) std::memmove(destination, source, size_t(byteCount));
}

void BlockMoveData(const void* source, void* destination, Size byteCount) {
  BlockMove(source, destination, byteCount);
}

QvHandleRef QvRefOfHandle(Handle h) {
  uint32_t index;
  Slot* s = slotOf(h, &index);
  if (!s) return 0;
  // Index 5 at generation 2 gives 0x200006. Adding 1 to the index keeps 0 free to mean no handle.
  return (uint32_t(s->generation) << kIndexBits) | (index + 1);
}

Handle QvHandleOfRef(QvHandleRef ref) {
  const uint32_t n = ref & kIndexMask;
  // The bound keeps slotAt within existing chunks, whatever number a stored record holds.
  if (n == 0 || n > table().slotCount) return nullptr;
  Slot& s = slotAt(n - 1);
  if (!s.used || s.generation != (ref >> kIndexBits)) return nullptr;
  return &s.ptr;
}
