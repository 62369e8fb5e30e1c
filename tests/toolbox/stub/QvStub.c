/* A library for the tests of the lazy loader: it has qv_stub_present and
   nothing else, so a table that also lists another function finds the
   library but not all of its functions. Built a second time as
   libfontconfig.so.1, a fontconfig without any of its functions. */
int qv_stub_present(int x) { return x + 1; }
