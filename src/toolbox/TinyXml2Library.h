// tinyxml2, loaded when a dialog description is first read (LazyLibrary.h):
// a run without windows never maps it, nor the C++ runtime library it
// brings. Its interface is C++, so the table holds the member functions the
// reader calls as plain functions that take the object first, as the C++
// ABI passes it, each looked up by its mangled name. Only the inline
// members that read a field of the object (ErrorID, ErrorLineNum,
// GetLineNum) may be called directly: any other would need the library
// linked, which the build refuses.
#pragma once

#include <tinyxml2.h>

struct QvTinyXml2Functions {
  void (*documentConstruct)(tinyxml2::XMLDocument* document, bool processEntities, tinyxml2::Whitespace whitespace);
  void (*documentDestruct)(tinyxml2::XMLDocument* document);
  tinyxml2::XMLError (*loadFile)(tinyxml2::XMLDocument* document, const char* path);
  const char* (*errorName)(const tinyxml2::XMLDocument* document);
  const tinyxml2::XMLElement* (*firstChildElement)(const tinyxml2::XMLNode* node, const char* name);
  const tinyxml2::XMLElement* (*nextSiblingElement)(const tinyxml2::XMLNode* node, const char* name);
  const char* (*value)(const tinyxml2::XMLNode* node);
  const char* (*attribute)(const tinyxml2::XMLElement* element, const char* name, const char* value);
  const tinyxml2::XMLAttribute* (*findAttribute)(const tinyxml2::XMLElement* element, const char* name);
  tinyxml2::XMLError (*queryIntValue)(const tinyxml2::XMLAttribute* attribute, int* value);
  const char* (*getText)(const tinyxml2::XMLElement* element);
};

// The library's functions, loading it at the first call; the program ends
// with a message when it cannot be loaded.
const QvTinyXml2Functions& QvTinyXml2();
