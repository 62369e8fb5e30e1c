// Libraries that only some commands use are loaded the first time one of
// their functions is needed (dlopen), not when the program starts: a run that
// only writes an EPS file maps none of them, nor the dozens of libraries they
// bring. Each such library has a header of its own (SdlLibrary.h,
// CairoLibrary.h, ...) that lists the functions we call in an X-macro and
// hands them out as a table of pointers:
//   QvCairo().cairo_move_to(cr, x, y);
// The program is not linked with these libraries, so a call that does not go
// through its table fails the build.
#pragma once

struct QvLazyLibrary {
  const char* file;                       // the library's file name (its soname)
  void (*lookUp)(QvLazyLibrary& library);  // fills the table through QvLazySymbol
  void* handle = nullptr;
  int state = 0;  // 0 not tried, 1 loaded, -1 failed
  bool complete = true;
};

// Loads the library and looks up its functions, once: false, with a message
// on standard error the first time, when it cannot be loaded or lacks one.
bool QvLoadLazyLibrary(QvLazyLibrary& library);

// For the tables' accessors: the library is loaded, or the program ends here
// with that message and status 127, as the dynamic loader ends a program
// whose library is missing. Entry points that can carry on without the
// library (fonts of the system, printer queues, pictures) ask
// QvLoadLazyLibrary first and report a failure of their own.
void QvRequireLazyLibrary(QvLazyLibrary& library);

// One function's address into its slot; a missing one marks the library
// incomplete.
void QvLazySymbol(QvLazyLibrary& library, const char* name, void** slot);

// The members of a table, for the X-macros.
#define QV_LAZY_POINTER(name) decltype(&::name) name = nullptr;
#define QV_LAZY_LOOK_UP(name) QvLazySymbol(library, #name, reinterpret_cast<void**>(&table.name));

// Defines, in one source file per library, the table `table` of type Table
// and the record `record` of the library `file` with the functions of the
// X-macro LIST.
#define QV_LAZY_LIBRARY(Table, table, record, file, LIST) \
  Table table;                                            \
  QvLazyLibrary record{file, [](QvLazyLibrary& library) { LIST(QV_LAZY_LOOK_UP) }};
