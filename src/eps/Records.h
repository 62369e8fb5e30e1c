// Page text written again as it stands. A writer that writes the same text
// from the same inputs over and over (a glyph's outline or a bar at one
// place, in every code of a batch) records it once and puts the record back
// after that: the same bytes, and the same for the bounding box read from
// the page, without formatting a number again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <utility>

#include "eps/PaintReader.h"

struct QvEpsRecord {
  std::string text;  // the bytes written
  bool read = false;  // what the text paints is known (the page was read as it was written)
  QvPaintReader::Repeat effect;
  bool seen = false;  // written once, not recorded yet (QvEpsRecords)
};

// Records everything written from now on into record, until QvEpsEndRecord
// (one record at a time).
void QvEpsBeginRecord(QvEpsRecord* record);
// Ends the record: true when it can be put back (its text reads on its own:
// it begins with a moveto and ends its paths with a fill, or the page was
// not being read).
bool QvEpsEndRecord();
// Writes a record again; false, writing nothing, when the stream cannot take
// it as it stands (the page is read now but was not then, or is read under
// another translation): the writer writes the text itself.
bool QvEpsPutRecord(const QvEpsRecord& record);

// The records of one writer by the inputs that make its text (Key, equal
// keys writing equal text). Bounded: forgotten all at once when full.
template <typename Key, typename Hash>
class QvEpsRecords {
 public:
  // Puts back the text recorded for key, or writes it (write()) and keeps
  // its record. A key is recorded the second time it is written, not the
  // first: a run that writes one code would only copy its page for nothing.
  template <typename Write>
  void Put(const Key& key, Write write) {
    const auto found = kept_.find(key);
    if (found == kept_.end()) {
      if (kept_.size() >= kMost) kept_.clear();
      kept_.emplace(key, QvEpsRecord{}).first->second.seen = true;
      write();
      return;
    }
    if (!found->second.seen && QvEpsPutRecord(found->second)) return;
    QvEpsRecord record;
    QvEpsBeginRecord(&record);
    write();
    if (QvEpsEndRecord()) found->second = std::move(record);
  }

 private:
  static constexpr size_t kMost = 1024;
  std::unordered_map<Key, QvEpsRecord, Hash> kept_;
};

// Hash of the bytes of a key of plain values, a whole number of 8-byte
// words without padding, taken a word at a time.
template <typename Key>
struct QvBytesHash {
  static_assert(sizeof(Key) % 8 == 0, "a key is hashed by whole words");
  size_t operator()(const Key& key) const {
    uint64_t h = 0x9E3779B97F4A7C15ULL;
    for (size_t i = 0; i < sizeof key; i += 8) {
      uint64_t w;
      std::memcpy(&w, reinterpret_cast<const unsigned char*>(&key) + i, 8);
      h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
      h ^= h >> 32;
    }
    return size_t(h);
  }
};
