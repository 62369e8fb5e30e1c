// Resource files written by tests, as the classic resource manager lays
// them out: a 16-byte header, the data of each resource (a 32-bit length
// and its bytes) from byte 256, then the map (a copy of the header, the
// type list, the reference lists and the name list), every field
// big-endian. Such bytes are a resource fork (kept in an extended
// attribute) or a .dfont's data fork.
#pragma once

#include <string>
#include <vector>

namespace qvtest {

struct Resource {
  std::string type;  // four characters
  short id = 0;
  std::string name;  // Mac Roman; empty: the resource has no name
  std::vector<unsigned char> data;
};

std::vector<unsigned char> ResourceFile(const std::vector<Resource>& resources);

// A font family record ('FOND') whose style-mapping table gives the
// PostScript names base, base + bold, base + italic and base + bold +
// italic (the strings of the table: base, bold, italic, then the lists of
// string numbers for the bold, italic and bold italic styles).
std::vector<unsigned char> FamilyRecord(const std::string& base, const std::string& bold, const std::string& italic);

}  // namespace qvtest
