// Writes the index of the resource files of a folder beside them
// (resources.idx), which a start reads instead of every file's header lines:
//   quorvel_resource_index <build dir>/resources
#include <cstdio>

#include "toolbox/Resources.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s RESOURCE_FOLDER\n", argv[0]);
    return 2;
  }
  if (QvWriteResourceIndex(argv[1])) return 0;
  std::fprintf(stderr, "%s: the index of %s cannot be written\n", argv[0], argv[1]);
  return 1;
}
