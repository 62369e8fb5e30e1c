/*
 * Packs resources into the bytes of one resource file, and builds the record that maps font styles
 * to PostScript names. ResourceFile fills the data, type, reference and name sections as separate
 * vectors, so that an offset can be read off the sizes so far, and joins them only at the end.
 * FamilyRecord returns bytes that can serve as the data of one such resource.
 */
#include "common/ResourceFile.h"

#include <map>

namespace qvtest {

namespace {

// Appends the low bytes of value, highest first: 258 in two bytes becomes 1, 2.
void Put(std::vector<unsigned char>* out, unsigned long value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out->push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// Overwrites bytes that must already be there; the vector is not grown.
void PutAt(std::vector<unsigned char>* out, size_t at, unsigned long value, int bytes) {
  for (int i = 0; i < bytes; ++i) (*out)[at + size_t(i)] = static_cast<unsigned char>(value >> (8 * (bytes - 1 - i)));
}

}  // namespace

std::vector<unsigned char> ResourceFile(const std::vector<Resource>& resources) {
  constexpr size_t kDataStart = 256;
  std::vector<unsigned char> data;
  std::vector<size_t> dataOffsets;
  for (const Resource& r : resources) {
    // Taken before the length goes in, so an offset points at the length and not at the first data
    // byte.
    dataOffsets.push_back(data.size());
    Put(&data, r.data.size(), 4);
    data.insert(data.end(), r.data.begin(), r.data.end());
  }
  // The types in order of first appearance, each with its resources.
  std::vector<std::string> types;
  std::map<std::string, std::vector<size_t>> ofType;
  for (size_t i = 0; i < resources.size(); ++i) {
    if (!ofType.count(resources[i].type)) types.push_back(resources[i].type);
    ofType[resources[i].type].push_back(i);
  }
  std::vector<unsigned char> names;
  std::vector<unsigned char> typeList, references;
  Put(&typeList, types.size() - 1, 2);
  // Each list offset counts from the start of the type list: with two types the first list is at 2
  // + 16 = 18, and if it holds one 12-byte reference, the second is at 30.
  const size_t typeListLength = 2 + 8 * types.size();
  for (const std::string& type : types) {
    typeList.insert(typeList.end(), type.begin(), type.end());
    Put(&typeList, ofType[type].size() - 1, 2);
    Put(&typeList, typeListLength + references.size(), 2);
    for (size_t i : ofType[type]) {
      const Resource& r = resources[i];
      Put(&references, static_cast<unsigned short>(r.id), 2);
      if (r.name.empty()) {
        Put(&references, 0xFFFF, 2);
      } else {
        Put(&references, names.size(), 2);
        names.push_back(static_cast<unsigned char>(r.name.size()));
        names.insert(names.end(), r.name.begin(), r.name.end());
      }
      references.push_back(0);  // attributes
      Put(&references, dataOffsets[i], 3);
      Put(&references, 0, 4);  // handle
    }
  }
  std::vector<unsigned char> map(28, 0);  // header copy, next map, file reference, attributes, list offsets
  PutAt(&map, 24, 28, 2);
  PutAt(&map, 26, 28 + typeList.size() + references.size(), 2);
  map.insert(map.end(), typeList.begin(), typeList.end());
  map.insert(map.end(), references.begin(), references.end());
  map.insert(map.end(), names.begin(), names.end());

  std::vector<unsigned char> file(kDataStart, 0);
  PutAt(&file, 0, kDataStart, 4);
  PutAt(&file, 4, kDataStart + data.size(), 4);
  PutAt(&file, 8, data.size(), 4);
  PutAt(&file, 12, map.size(), 4);
  // Only now are all four header fields set, so the map's copy agrees with them.
  std::copy(file.begin(), file.begin() + 16, map.begin());
  file.insert(file.end(), data.begin(), data.end());
  file.insert(file.end(), map.begin(), map.end());
  return file;
}

std::vector<unsigned char> FamilyRecord(const std::string& base, const std::string& bold, const std::string& italic) {
  constexpr size_t kFixedPart = 52;  // the record's fields before its tables
  std::vector<unsigned char> record(kFixedPart, 0);
  PutAt(&record, 24, kFixedPart, 4);  // the offset of the style-mapping table
  std::vector<unsigned char> table(60, 0);
  // The index is the style number with bold 1 and italic 2, so 3 is both; string numbers count
  // from 1, which makes the base name 1 and the bold suffix 2.
  table[10 + 1] = 4;  // bold: string 4, the list {2}
  table[10 + 2] = 5;  // italic: string 5, the list {3}
  table[10 + 3] = 6;  // bold italic: string 6, the list {2, 3}
  PutAt(&table, 58, 6, 2);
  for (const std::string& s : {base, bold, italic, std::string("\x02"), std::string("\x03"), std::string("\x02\x03")}) {
    table.push_back(static_cast<unsigned char>(s.size()));
    table.insert(table.end(), s.begin(), s.end());
  }
  record.insert(record.end(), table.begin(), table.end());
  return record;
}

}  // namespace qvtest
