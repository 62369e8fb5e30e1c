/*
 * Opens a shared library on first demand and lets its lookUp callback fill a table of function
 * pointers, one QvLazySymbol call per name. The outcome stays in the record's state, so later
 * calls neither load again nor repeat a message.
 */
#include "toolbox/LazyLibrary.h"

#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

bool QvLoadLazyLibrary(QvLazyLibrary& library) {
  if (library.state == 0) {
    // Counts as failed until every symbol is found, so an early return is not retried.
    library.state = -1;
    // Never closed: a library stays for the life of the process.
    library.handle = dlopen(library.file, RTLD_NOW | RTLD_LOCAL);
    if (!library.handle) {
      std::fprintf(stderr, "quorvel: %s cannot be loaded: %s\n", library.file, dlerror());
      return false;
    }
    library.complete = true;
    library.lookUp(library);
    if (library.complete) library.state = 1;
  }
  return library.state > 0;
}

void QvRequireLazyLibrary(QvLazyLibrary& library) {
  if (QvLoadLazyLibrary(library)) return;
  // _Exit does not promise to flush stdio buffers, so pending output is written first.
  std::fflush(nullptr);
  std::_Exit(127);
}

void QvLazySymbol(QvLazyLibrary& library, const char* name, void** slot) {
  *slot = dlsym(library.handle, name);
  if (*slot) return;
  std::fprintf(stderr, "quorvel: %s has no %s\n", library.file, name);
  // The look-up carries on after a missing name, so one run reports them all.
  library.complete = false;
}
