// The dialog-description file (resources/dialogs.xml) and its loader: each
// DIALOG element of the root describes one dialog at fixed positions; the
// first character of an element's name gives its kind (A picture, B push
// button, C box, E edit field, P pop-up menu, R radio button, S static text);
// an element of any other first character is passed over with its contents.
// The file is read again at every opening. A file that cannot be read, a
// description that is not valid or a title the file does not hold is
// reported and no dialog opens: nothing half-built is ever shown. The XML
// library is loaded when the first description is read, and called through
// its table (toolbox/TinyXml2Library.h).
#include <cstddef>

#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "codes/Codes.h"
#include "dialogs/Dialogs.h"
#include "toolbox/Fonts.h"
#include "toolbox/Resources.h"
#include "toolbox/TinyXml2Library.h"

using namespace PortableViews;

namespace {

constexpr short kMsgNotRead = 150, kMsgNoSuchDialog = 151, kMsgNotValid = 152, kMsgTooLong = 153;
constexpr short kPopupMenu = 157;
constexpr size_t kTextMax = 255;

// An element's name, attributes and text, through the library's table.
const char* NameOf(const tinyxml2::XMLElement* e) { return QvTinyXml2().value(e); }
const char* AttributeOf(const tinyxml2::XMLElement* e, const char* name) {
  return QvTinyXml2().attribute(e, name, nullptr);
}
bool IntAttribute(const tinyxml2::XMLElement* e, const char* name, int* value) {
  const tinyxml2::XMLAttribute* a = QvTinyXml2().findAttribute(e, name);
  return a && QvTinyXml2().queryIntValue(a, value) == tinyxml2::XML_SUCCESS;
}

// A document of the library, made and ended through its table. White space
// is collapsed: texts lose leading and trailing blanks and keep one blank of
// each inner run.
class Document {
 public:
  Document() { QvTinyXml2().documentConstruct(get(), true, tinyxml2::COLLAPSE_WHITESPACE); }
  ~Document() { QvTinyXml2().documentDestruct(get()); }
  Document(const Document&) = delete;
  Document& operator=(const Document&) = delete;
  tinyxml2::XMLDocument* get() { return reinterpret_cast<tinyxml2::XMLDocument*>(storage_); }

 private:
  alignas(tinyxml2::XMLDocument) unsigned char storage_[sizeof(tinyxml2::XMLDocument)];
};

struct LoadError {
  short message = 0;
  std::string detail;  // UTF-8
};

// Reads the description of one dialog; the first problem ends it.
class DescriptionReader {
 public:
  bool Dialog(const tinyxml2::XMLElement* dialog, ControlList& list, PortDialogInfo& info);
  const LoadError& error() const { return error_; }

 private:
  bool Fail(short message, const tinyxml2::XMLElement* at, const std::string& what) {
    error_.message = message;
    error_.detail = "line " + std::to_string(at->GetLineNum()) + ": " + what;
    return false;
  }
  // A text of the file in Mac Roman, at most 255 bytes.
  bool Text(const tinyxml2::XMLElement* at, const char* utf8, const char* what, PortString* out);
  // An integer attribute of 16 bits; required ones must be there.
  bool Number(const tinyxml2::XMLElement* at, const char* name, bool required, int16_t* out);
  bool Section(const tinyxml2::XMLElement* container, LayoutNode& box, ControlList& list);

  LoadError error_;
};

bool DescriptionReader::Text(const tinyxml2::XMLElement* at, const char* utf8, const char* what, PortString* out) {
  const std::string source = utf8 ? utf8 : "";
  const std::string roman = Utf8ToMacRoman(source);
  if (MacRomanToUtf8(roman.c_str()) != source)
    return Fail(kMsgNotValid, at, std::string("the ") + what + " has a character the program cannot show");
  if (roman.size() > kTextMax)
    return Fail(kMsgTooLong, at, std::string("the ") + what + " has " + std::to_string(roman.size()) + " characters");
  out->SetValue(roman);
  return true;
}

bool DescriptionReader::Number(const tinyxml2::XMLElement* at, const char* name, bool required, int16_t* out) {
  const char* text = AttributeOf(at, name);
  if (!text) {
    if (required) return Fail(kMsgNotValid, at, std::string("<") + NameOf(at) + "> has no " + name);
    return true;
  }
  long value = 0;
  if (std::sscanf(text, "%ld", &value) != 1 || value < SHRT_MIN || value > SHRT_MAX)
    return Fail(kMsgNotValid, at, std::string("<") + NameOf(at) + "> " + name + "=\"" + text + "\" is not a number of -32768 to 32767");
  *out = int16_t(value);
  return true;
}

bool DescriptionReader::Dialog(const tinyxml2::XMLElement* dialog, ControlList& list, PortDialogInfo& info) {
  int16_t width = 400, height = 200;
  if (!Number(dialog, "width", true, &width) || !Number(dialog, "height", true, &height)) return false;
  if (!Text(dialog, AttributeOf(dialog, "title"), "dialog title", &info.title)) return false;
  info.width = width;
  info.height = height;
  info.autoLayout = false;
  if (!Text(dialog, AttributeOf(dialog, "sfunc"), "start function", &info.startFunc) ||
      !Text(dialog, AttributeOf(dialog, "efunc"), "end function", &info.endFunc))
    return false;
  InitBox222(info.root, false, false, "", 0, 0, width, height, 0);
  if (!Section(dialog, info.root, list)) return false;
  if (list.empty()) return Fail(kMsgNotValid, dialog, "the dialog has no controls");
  return true;
}

bool DescriptionReader::Section(const tinyxml2::XMLElement* container, LayoutNode& box, ControlList& list) {
  const QvTinyXml2Functions& xml = QvTinyXml2();
  for (const tinyxml2::XMLElement* e = xml.firstChildElement(container, nullptr); e;
       e = xml.nextSiblingElement(e, nullptr)) {
    // An element whose name begins with another letter is passed over with
    // all it holds, whatever its attributes.
    if (std::strchr("ABCEPRS", NameOf(e)[0]) == nullptr || NameOf(e)[0] == 0) continue;
    int16_t id = 0, x = 0, y = 0, width = 0, height = 0;
    if (!Number(e, "id", true, &id) || !Number(e, "x", true, &x) || !Number(e, "y", true, &y) ||
        !Number(e, "width", true, &width) || !Number(e, "height", true, &height))
      return false;
    PortString text, func;
    if (!Text(e, xml.getText(e), "text", &text) || !Text(e, AttributeOf(e, "func"), "function", &func)) return false;
    short kind = 0;
    bool isDefault = false, isCancel = false;
    PortString buttonFunc, keyFunc;
    // A flag of a push button; a value that is not an integer sets nothing.
    auto flag = [e](const char* name) {
      int value = 0;
      return IntAttribute(e, name, &value) && value != 0;
    };
    switch (NameOf(e)[0]) {
      case 'A': kind = kLayoutPicture; text.SetEmpty(); break;
      case 'B': {
        kind = kLayoutPushButton;
        isDefault = flag("isDefault");
        // The cancel button: Escape and Ctrl-. press it.
        isCancel = flag("isCancel");
        buttonFunc = func;
        break;
      }
      case 'E': kind = kLayoutEditText; keyFunc = func; break;
      case 'P': kind = kLayoutPopupMenu; buttonFunc = func; break;
      case 'R': kind = kLayoutRadioButton; buttonFunc = func; break;
      case 'S': kind = kLayoutStaticText; break;
      case 'C': {
        LayoutNode inner;
        PortString title;
        if (!Text(e, AttributeOf(e, "title"), "box title", &title)) return false;
        const char* border = AttributeOf(e, "border");
        InitBox222(inner, false, border && border[0] == 'Y', title, x, y, width, height, id);
        if (!Section(e, inner, list)) return false;
        box.children.push_back(inner);
        continue;
      }
      default: continue;
    }
    LayoutNode leaf;
    makeWindowControl(list, leaf, text, kind, id, isDefault, kind == kLayoutPopupMenu ? kPopupMenu : 0, 0, "", 0, 0,
                      x, y, width, height, nullptr, nullptr, buttonFunc, keyFunc);
    list.back().isCancel = isCancel;
    box.children.push_back(leaf);
  }
  return true;
}

}  // namespace

void QvDialogMessage(short number, const std::string& detail) {
  std::string text = QvGetIndCString(136, number);
  if (!detail.empty()) text += " (" + Utf8ToMacRoman(detail) + ")";
  if (text.size() > kTextMax) text.resize(kTextMax);
  unsigned char pascal[256];
  pascal[0] = static_cast<unsigned char>(text.size());
  text.copy(reinterpret_cast<char*>(pascal + 1), text.size());
  QvMessageText(number, pascal);
}

bool QvLoadDescribedDialog(const char* path, const char* title, ControlList& list, PortDialogInfo& info) {
  const QvTinyXml2Functions& xml = QvTinyXml2();
  Document document;
  tinyxml2::XMLDocument& doc = *document.get();
  const std::string where = path ? path : "";
  if (xml.loadFile(&doc, where.c_str()) != tinyxml2::XML_SUCCESS) {
    const std::string why = doc.ErrorID() == tinyxml2::XML_ERROR_FILE_NOT_FOUND ||
                                    doc.ErrorID() == tinyxml2::XML_ERROR_FILE_COULD_NOT_BE_OPENED
                                ? "cannot be opened"
                                : "line " + std::to_string(doc.ErrorLineNum()) + ": " + xml.errorName(&doc);
    QvDialogMessage(kMsgNotRead, MacRomanToUtf8(where.c_str()) + ", " + why);
    return false;
  }
  const tinyxml2::XMLElement* root = xml.firstChildElement(&doc, nullptr);
  const std::string wanted = MacRomanToUtf8(title ? title : "");
  const tinyxml2::XMLElement* found = nullptr;
  for (const tinyxml2::XMLElement* d = root ? xml.firstChildElement(root, "DIALOG") : nullptr; d && !found;
       d = xml.nextSiblingElement(d, "DIALOG")) {
    const char* t = AttributeOf(d, "title");
    if (t && wanted == t) found = d;
  }
  if (!found) {
    QvDialogMessage(kMsgNoSuchDialog, "\"" + wanted + "\"");
    return false;
  }
  list.clear();
  info = PortDialogInfo();
  DescriptionReader reader;
  if (!reader.Dialog(found, list, info)) {
    QvDialogMessage(reader.error().message, "\"" + wanted + "\", " + reader.error().detail);
    list.clear();
    return false;
  }
  return true;
}

void CreateDialogManager(const char* path, const char* title) {
  ControlList list;
  PortDialogInfo info;
  if (!QvLoadDescribedDialog(path, title, list, info)) return;
  PortDialog dialog(list, info);
  dialog.DoModal();
}
