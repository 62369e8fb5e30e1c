/*
 * Binds tinyxml2 member functions by mangled name into one shared table, which callers reach
 * through QvTinyXml2 so that loading comes first.
 */
#include "toolbox/TinyXml2Library.h"

#include "toolbox/LazyLibrary.h"

namespace {

QvTinyXml2Functions table;

void LookUp(QvLazyLibrary& library) {
  const auto symbol = [&library](const char* name, auto* slot) {
    // The cast drops the slot's function type, so the compiler cannot check a name against its
    // signature; change both together.
    QvLazySymbol(library, name, reinterpret_cast<void**>(slot));
  };
  // C1 names the complete-object constructor, and the b after E its bool parameter.
  symbol("_ZN8tinyxml211XMLDocumentC1EbNS_10WhitespaceE", &table.documentConstruct);
  symbol("_ZN8tinyxml211XMLDocumentD1Ev", &table.documentDestruct);
  symbol("_ZN8tinyxml211XMLDocument8LoadFileEPKc", &table.loadFile);
  symbol("_ZNK8tinyxml211XMLDocument9ErrorNameEv", &table.errorName);
  symbol("_ZNK8tinyxml27XMLNode17FirstChildElementEPKc", &table.firstChildElement);
  symbol("_ZNK8tinyxml27XMLNode18NextSiblingElementEPKc", &table.nextSiblingElement);
  symbol("_ZNK8tinyxml27XMLNode5ValueEv", &table.value);
  symbol("_ZNK8tinyxml210XMLElement9AttributeEPKcS2_", &table.attribute);
  symbol("_ZNK8tinyxml210XMLElement13FindAttributeEPKc", &table.findAttribute);
  symbol("_ZNK8tinyxml212XMLAttribute13QueryIntValueEPi", &table.queryIntValue);
  symbol("_ZNK8tinyxml210XMLElement7GetTextEv", &table.getText);
}

QvLazyLibrary sLibrary{"libtinyxml2.so.9", LookUp};

}  // namespace

const QvTinyXml2Functions& QvTinyXml2() {
  // A positive state skips the loader on later calls.
  if (sLibrary.state <= 0) QvRequireLazyLibrary(sLibrary);
  return table;
}
