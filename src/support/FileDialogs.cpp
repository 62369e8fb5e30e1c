/*
 * Runs the panels for opening, saving and choosing a folder. A panel object holds the folder
 * shown, its list, the typed name and the result, but draws nothing; a runner shows it to the
 * user. Callers build a panel, set its filters or name rule, pass it to QvRunFilePanel and then
 * read the result, which a cancel leaves empty. The standard runner tries the desktop's chooser
 * first and then the application's own window, while an unattended run lets the panel answer
 * itself. Hooks and remembered folders are shared by all panels of the session.
 */
#include "support/FileDialogs.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <system_error>

#include <map>

#include "state/Shared.h"
#include "support/Paths.h"
#include "toolbox/DesktopPortal.h"
#include "toolbox/Fonts.h"
#include "toolbox/HighLevelEvents.h"
#include "toolbox/ImageImport.h"
#include "toolbox/Launch.h"
#include "toolbox/Windows.h"

bool QvIsFolder(const std::string& posix) {
  std::error_code ec;
  return std::filesystem::is_directory(std::filesystem::path(QvNativePath(posix)), ec);
}

namespace {

namespace fs = std::filesystem;

// A null runner means that nobody can answer, and panels then answer themselves. With gUnattended
// null, QvIsUnattended decides instead.
QvFilePanelRunner gRunner = QvRunDesktopFilePanel;
QvUnattendedQuery gUnattended = nullptr;
// While this is null the answer to the question counts as no.
QvReplaceQuestion gReplaceQuestion = nullptr;
// Where each kind of panel was last answered, for the session.
std::map<std::string, std::string> gLastFolders;

// Name extensions of the file types, for files that carry no type.
struct TypeExtension {
  const char* type;
  const char* extension;
};
// The relation is many to many: PICT has three extensions, and bmp stands under two types. Code
// that needs each value once has to drop repeats, as PictureCodes does.
const TypeExtension kTypeExtensions[] = {
    {"PICT", "pict"}, {"PICT", "pct"}, {"PICT", "pic"}, {"PNGf", "png"}, {"JPEG", "jpg"}, {"JPEG", "jpeg"},
    {"TIFF", "tif"},  {"TIFF", "tiff"}, {"GIFf", "gif"}, {"BMPf", "bmp"}, {"BMP ", "bmp"}, {"8BPS", "psd"},
    {"EPSF", "eps"},  {"EPSF", "epsf"}, {"PDF ", "pdf"}, {"TEXT", "txt"}, {"labl", "lbl"}, {"labt", "lbl"},
    {"svg ", "svg"},
};

// The first character lands in the highest byte, and s must have at least four. The casts keep
// characters above 127 from spreading their sign bit over the other bytes.
OSType TypeCode(const char* s) {
  return (OSType(uint8_t(s[0])) << 24) | (OSType(uint8_t(s[1])) << 16) | (OSType(uint8_t(s[2])) << 8) |
         OSType(uint8_t(s[3]));
}

std::string LowerExtension(const std::string& name) {
  const size_t dot = name.rfind('.');
  // A dot in first place marks a hidden name and not an extension: ".profile" gives nothing,
  // "a.tar.GZ" gives "gz".
  if (dot == std::string::npos || dot == 0) return std::string();
  std::string ext = name.substr(dot + 1);
  for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
  return ext;
}

// Case is ignored first, then the shorter name wins, then the bytes decide. The last step gives
// "a" and "A" a fixed order. Digits are compared as characters, so "file10" comes before "File2".
bool LessByName(const QvPanelEntry& a, const QvPanelEntry& b) {
  const size_t n = std::min(a.name.size(), b.name.size());
  for (size_t i = 0; i < n; ++i) {
    const int x = std::tolower(static_cast<unsigned char>(a.name[i]));
    const int y = std::tolower(static_cast<unsigned char>(b.name[i]));
    if (x != y) return x < y;
  }
  if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
  return a.name < b.name;
}

// A clean absolute POSIX path ("~" expanded, relative taken from the
// current folder, "." and ".." resolved).
std::string Normal(const std::string& path) { return QvColonToPosix(QvPosixToColon(path)); }

bool IsFile(const std::string& posix) {
  std::error_code ec;
  return fs::is_regular_file(fs::path(QvNativePath(posix)), ec);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  // "/a/b" gives "/a", "/a" gives "/", and a name without a slash gives an empty string.
  return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

bool Matches(const QvFileFilter& f, const std::string& name, OSType type) {
  if (f.extensions.empty() && f.types.empty()) return true;  // every file
  // Either test is enough: a fitting type admits a file whatever its name, and a file of type 0 is
  // judged by its extension alone. The filter's extensions must be in lower case, since the name's
  // is lowered before the comparison.
  if (type != 0 && std::find(f.types.begin(), f.types.end(), type) != f.types.end()) return true;
  const std::string ext = LowerExtension(name);
  return !ext.empty() && std::find(f.extensions.begin(), f.extensions.end(), ext) != f.extensions.end();
}

// Whether nobody can answer a panel or a question now: no runner, or an
// unattended run.
bool NobodyAnswers() { return !gRunner || (gUnattended ? gUnattended() : QvIsUnattended()); }

// A kind of panel, as the panels remember their folders: what it is and
// what it offers first.
std::string MemoryKey(const QvFilePanel& p) {
  // Label files and EPS files thus keep separate folders, while panels of one kind without filters
  // share one.
  return std::to_string(int(p.kind())) + ":" + (p.filters().empty() ? std::string() : p.filters()[0].name);
}

char* CopyPath(const std::string& path, char* out, size_t outSize, int* result) {
  *result = 0;
  if (!out || outSize == 0) return out;
  // The closing zero byte needs room too: 1023 characters fit into 1024 bytes, 1024 do not. A path
  // too long gives an empty string and -1, never a cut path.
  if (path.size() >= outSize) {
    out[0] = '\0';
    *result = -1;
    return out;
  }
  std::memcpy(out, path.c_str(), path.size() + 1);
  return out;
}

}  // namespace

// ---------------------------------------------------------------------------
// The panel.

const char* QvFilePanelTitle(QvPanelKind kind) {
  switch (kind) {
    case QvPanelKind::kOpenFile: return "Open";
    case QvPanelKind::kChooseFolder: return "Choose a Folder";
    case QvPanelKind::kSave: return "Save";
  }
  return "";
}

QvFileFilter QvLabelFilesFilter() {
  return {"Label files", {"lbl"}, {TypeCode("labl"), TypeCode("labt")}};
}

QvFileFilter QvEpsFilesFilter() { return {"EPS files", {"eps", "epsf"}, {TypeCode("EPSF")}}; }

QvFileFilter QvImportFilesFilter() { return {"Text files", {"csv", "txt", "tab", "tsv"}, {TypeCode("TEXT")}}; }

// Two empty lists make Matches accept everything, and become "*" for the desktop's chooser.
QvFileFilter QvAllFilesFilter() { return {"All files", {}, {}}; }

QvFilePanel::QvFilePanel(QvPanelKind kind, const std::string& folder, const std::string& name)
    : kind_(kind), name_(name) {
  folder_ = folder.empty() ? QvCurrentFolder() : Normal(folder);
  // Records whether the caller named a usable folder; QvRunFilePanel then does not replace it by
  // the remembered one.
  folderGiven_ = !folder.empty() && !folder_.empty();
  if (folder_.empty()) folder_ = QvCurrentFolder();
  List();
}

void QvFilePanel::SetFilters(const std::vector<QvFileFilter>& filters) {
  filters_ = filters;
  // The entry for all files goes last, so the first filter, which MemoryKey uses, stays the
  // caller's. With no filters given none is added and every file is listed.
  if (!filters_.empty()) filters_.push_back(QvAllFilesFilter());
  filterIndex_ = 0;
  List();
}

void QvFilePanel::ChooseFilter(int index) {
  // Choosing the current filter again does nothing, since List would drop the selection.
  if (index < 0 || index >= int(filters_.size()) || index == filterIndex_) return;
  filterIndex_ = index;
  List();
}

void QvFilePanel::SetFileFilter(bool (*filter)(const std::string& posixPath)) {
  // Works in addition to the chosen filter, and also while all files are shown; null removes it.
  filter_ = filter;
  List();
}

std::string QvFilePanel::PathOf(const std::string& name) const {
  return folder_ == "/" ? "/" + name : folder_ + "/" + name;
}

bool QvFilePanel::Listed(const std::string& macName, bool folder) const {
  // Folders pass every filter, otherwise the user could not move through them.
  if (folder) return true;
  if (kind_ == QvPanelKind::kChooseFolder) return false;
  const std::string path = PathOf(macName);
  if (!filters_.empty()) {
    const QvFileFilter& f = filters_[size_t(filterIndex_)];
    FInfo info{};
    // The type is looked up only when the filter names types. Otherwise fdType stays 0, which
    // Matches takes as no type.
    if (!f.types.empty()) QvGetFileInfo(path, 0, 0, &info);
    if (!Matches(f, macName, info.fdType)) return false;
  }
  return !filter_ || filter_(path);
}

// Rebuilds the list from the disk. Indices into the old list mean nothing afterwards, so the
// selection goes, and so does the problem text; callers that want to show a problem set it again
// after this.
void QvFilePanel::List() {
  entries_.clear();
  selection_ = -1;
  problem_.clear();
  std::error_code ec;
  fs::directory_iterator it(fs::path(QvNativePath(folder_)), fs::directory_options::skip_permission_denied, ec);
  if (ec) {
    problem_ = "The folder \"" + folder_ + "\" cannot be read.";
    return;
  }
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string native = it->path().filename().string();
    if (native.empty() || native[0] == '.') continue;
    std::error_code ec2;
    const bool folder = it->is_directory(ec2);
    const std::string mac = QvMacRomanName(native);
    if (!Listed(mac, folder)) continue;
    // A name that does not come back byte for byte from Mac Roman is shown but not choosable,
    // because a path built from it would miss the file.
    entries_.push_back(QvPanelEntry{mac, folder, QvNativePath(mac) == native});
  }
  std::sort(entries_.begin(), entries_.end(), LessByName);
}

void QvFilePanel::Select(int index) {
  // -1 is allowed and only clears the selection; the name field keeps its text.
  if (index < -1 || index >= int(entries_.size())) return;
  selection_ = index;
  if (index < 0) return;
  // What the panel chooses (a folder in a folder chooser, a file in the
  // others) puts its name into the name field.
  const QvPanelEntry& entry = entries_[size_t(index)];
  if (entry.choosable && (kind_ == QvPanelKind::kChooseFolder || !entry.folder)) name_ = entry.name;
}

bool QvFilePanel::SelectName(const std::string& name) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    // The comparison is exact, so upper and lower case count.
    if (entries_[i].name == name) {
      Select(int(i));
      return true;
    }
  }
  return false;
}

bool QvFilePanel::GoTo(const std::string& folder) {
  const std::string target = Normal(folder);
  if (target.empty() || !QvIsFolder(target)) {
    problem_ = "The folder \"" + folder + "\" cannot be found.";
    return false;
  }
  // If the new folder cannot be read, the panel returns to the old one. The reason is copied first
  // because the second List clears it.
  const std::string old = folder_;
  folder_ = target;
  List();
  if (!problem_.empty()) {
    const std::string why = problem_;
    folder_ = old;
    List();
    problem_ = why;
    return false;
  }
  // A file named to open, or a folder named to choose, lies in the folder
  // left (a name to save under goes along).
  if (kind_ != QvPanelKind::kSave) name_.clear();
  return true;
}

bool QvFilePanel::GoUp() {
  if (folder_ == "/") return false;
  // "/a/b" goes to "/a". For "/a" the slash is at 0, and the minimum of 1 keeps "/" instead of an
  // empty path.
  return GoTo(folder_.substr(0, std::max<size_t>(folder_.rfind('/'), 1)));
}

bool QvFilePanel::Open(int index) {
  if (index < 0 || index >= int(entries_.size()) || !entries_[size_t(index)].choosable) return false;
  // A copy, because GoTo rebuilds entries_ and a reference into it would dangle.
  const QvPanelEntry entry = entries_[size_t(index)];
  if (entry.folder) return GoTo(PathOf(entry.name));
  Select(index);
  // In a save panel opening a file only takes over its name. Since a move into a folder gives true
  // as well, done() is what tells whether the panel was answered.
  return kind_ == QvPanelKind::kOpenFile && Confirm();
}

bool QvFilePanel::UsableName(const std::string& name, const char* what) {
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\0') != std::string::npos) {
    problem_ = "The name \"" + name + "\" cannot be used for a " + what + ".";
    return false;
  }
  // The name is measured in the bytes it has on disk: 200 accented letters of two UTF-8 bytes each
  // make 400 and are refused. The whole path is measured in the application's own characters.
  if (QvNativePath(name).size() > 255 || PathOf(name).size() > kQvMaxPath) {
    problem_ = "The name \"" + name + "\" is too long.";
    return false;
  }
  return true;
}

bool QvFilePanel::NewFolder(const std::string& name) {
  problem_.clear();
  if (!UsableName(name, "folder")) return false;
  const std::string path = PathOf(name);
  std::error_code ec;
  // symlink_status does not follow a link, so a link whose target is gone still counts as taken.
  if (fs::exists(fs::symlink_status(fs::path(QvNativePath(path)), ec))) {
    problem_ = "\"" + name + "\" is there already.";
    return false;
  }
  // create_directory also gives false without an error when the folder exists already, so both
  // results are tested.
  if (!fs::create_directory(fs::path(QvNativePath(path)), ec) || ec) {
    problem_ = "The folder \"" + name + "\" cannot be made (" + ec.message() + ").";
    return false;
  }
  return GoTo(path);
}

void QvFilePanel::SetName(const std::string& name) {
  name_ = name;
  problem_.clear();
}

bool QvFilePanel::CanConfirm() const {
  // Tells only whether confirming makes sense; names and paths are checked in ConfirmBy, which may
  // still refuse.
  const bool chosen = selection_ >= 0 && entries_[size_t(selection_)].choosable;
  switch (kind_) {
    case QvPanelKind::kOpenFile: return chosen || !name_.empty();
    // With no name and no selection the folder shown is the choice; only a selected entry that
    // cannot be chosen stands in the way.
    case QvPanelKind::kChooseFolder: return !name_.empty() || selection_ < 0 || chosen;
    case QvPanelKind::kSave: return !name_.empty() || (chosen && entries_[size_t(selection_)].folder);
  }
  return false;
}

bool QvFilePanel::Confirm() { return ConfirmBy(Asker::kPerson); }

// False does not have to mean an error: the panel may have moved into a folder or the user
// declined to replace a file. The asker matters only in ChooseToSave.
bool QvFilePanel::ConfirmBy(Asker asker) {
  // Once answered, a panel keeps its first result.
  if (done_) return true;
  problem_.clear();
  declined_ = false;
  // Points into entries_, which GoTo rebuilds, so each branch below that calls GoTo returns
  // without using the pointer again.
  const QvPanelEntry* chosen =
      selection_ >= 0 && entries_[size_t(selection_)].choosable ? &entries_[size_t(selection_)] : nullptr;
  switch (kind_) {
    case QvPanelKind::kOpenFile:
      // A selected folder is entered before the name field is looked at, even when something is
      // typed there.
      if (chosen && chosen->folder) {
        GoTo(PathOf(chosen->name));
        return false;
      }
      // The file chosen in the list (its name is in the field), or a name or
      // path typed.
      if (chosen && name_ == chosen->name) {
        result_ = PathOf(chosen->name);
        break;
      }
      if (!name_.empty()) {
        if (name_.find('/') != std::string::npos || name_ == "~") return ConfirmTypedPath(asker);
        if (!UsableName(name_, "file")) return false;
        const std::string path = PathOf(name_);
        if (QvIsFolder(path)) {
          GoTo(path);
          name_.clear();
          return false;
        }
        if (!IsFile(path)) {
          problem_ = "There is no file \"" + name_ + "\" here.";
          return false;
        }
        result_ = path;
        break;
      }
      if (!chosen) return false;
      // Reached when the name field was emptied while a file is still selected.
      result_ = PathOf(chosen->name);
      break;
    case QvPanelKind::kChooseFolder:
      // A folder's name or path typed (or the folder chosen in the list,
      // whose name is in the field).
      if (!name_.empty()) return ConfirmTypedPath(asker);
      // Without this the folder shown would be taken although another, unchoosable one is
      // selected.
      if (selection_ >= 0 && !chosen) return false;
      result_ = chosen ? PathOf(chosen->name) : folder_;
      break;
    case QvPanelKind::kSave:
      if (chosen && chosen->folder) {
        GoTo(PathOf(chosen->name));
        return false;
      }
      if (name_.empty()) return false;
      if (name_.find('/') != std::string::npos || name_ == "~") return ConfirmTypedPath(asker);
      if (!UsableName(name_, "file")) return false;
      if (QvIsFolder(PathOf(name_))) {
        problem_ = "\"" + name_ + "\" is a folder.";
        return false;
      }
      return ChooseToSave(PathOf(name_), asker);
  }
  done_ = true;
  return true;
}

// A path typed in the name field: absolute, from the home folder ("~/") or
// from the folder shown. A folder chooser takes a folder's path; the other
// panels go there, and take a file's path when its folder exists (to save)
// or the file does (to open).
bool QvFilePanel::ConfirmTypedPath(Asker asker) {
  const bool folders = kind_ == QvPanelKind::kChooseFolder;
  // "sub/x" is joined to the folder shown, since Normal would take it from the current folder. "~"
  // and "~/x" are left for Normal to expand.
  const bool fromHere = name_[0] != '/' && name_ != "~" && name_.compare(0, 2, "~/") != 0;
  const std::string path = Normal(fromHere ? PathOf(name_) : name_);
  if (path.empty() || name_.find('\0') != std::string::npos || path.size() > kQvMaxPath) {
    problem_ = "The path \"" + name_ + "\" cannot be used for a " + (folders ? "folder." : "file.");
    return false;
  }
  if (QvIsFolder(path)) {
    if (folders) {
      result_ = path;
      done_ = true;
      return true;
    }
    // Going there is not yet an answer. The typed text was a path, so it is cleared for a save
    // panel too, where GoTo keeps the name.
    if (GoTo(path)) name_.clear();
    return false;
  }
  if (folders) {
    problem_ = "The folder \"" + path + "\" cannot be found.";
    return false;
  }
  // A path ending in "/" names a folder: one that is not there.
  const std::string folder = FolderOf(path);
  // The final slash is looked for in the typed text: "docs/new/" is refused when no such folder
  // exists, even if docs does.
  if (name_.back() == '/' || folder.empty() || !QvIsFolder(folder)) {
    problem_ = "The folder \"" + (name_.back() == '/' ? path : folder) + "\" cannot be found.";
    return false;
  }
  const std::string file = path.substr(path.rfind('/') + 1);
  if (QvNativePath(file).size() > 255) {
    problem_ = "The name \"" + file + "\" is too long.";
    return false;
  }
  if (kind_ == QvPanelKind::kOpenFile && !IsFile(path)) {
    problem_ = "There is no file \"" + path + "\".";
    return false;
  }
  if (kind_ == QvPanelKind::kSave) return ChooseToSave(path, asker);
  result_ = path;
  done_ = true;
  return true;
}

// A save panel's choice: the file is written under the name the rule makes
// of the path chosen, and a file there is replaced only on a yes.
bool QvFilePanel::ChooseToSave(const std::string& chosen, Asker asker) {
  // The tests from here on concern the path really written. With a rule that appends ".eps",
  // choosing "label" checks "label.eps".
  const std::string path = written_ ? written_(chosen) : chosen;
  const std::string name = path.substr(path.rfind('/') + 1);
  if (QvIsFolder(path)) {
    problem_ = "\"" + name + "\" is a folder.";
    return false;
  }
  if (QvNativePath(name).size() > 255 || path.size() > kQvMaxPath) {
    problem_ = "The name \"" + name + "\" is too long.";
    return false;
  }
  std::error_code ec;
  if (fs::exists(fs::symlink_status(fs::path(QvNativePath(path)), ec))) {
    // The desktop's chooser asked about the path it answered, and a run
    // nobody can answer writes the name it was given, as it always did; a
    // file only the rule's name leads to is asked about, and kept where
    // nobody can answer.
    const bool named = path == chosen;
    bool replace = false;
    // If that rule leads to an existing "label.eps", named is false: kNobody keeps the file and
    // AnswerByItself then cancels, while kPerson and kChooser go on to the question.
    if (asker == Asker::kNobody) replace = named;
    else if (asker == Asker::kChooser && named) replace = true;
    else replace = gReplaceQuestion && gReplaceQuestion(path);
    if (!replace) {
      // Sets a kept file apart from a refused name; QvRunDesktopFilePanel shows the chooser again
      // only for the former.
      declined_ = true;
      // The chooser is shown again with the file kept: its folder and name.
      if (asker == Asker::kChooser) {
        GoTo(FolderOf(path));
        name_ = name;
      }
      return false;
    }
  }
  result_ = path;
  done_ = true;
  return true;
}

void QvFilePanel::Cancel() {
  // Cancelling counts as an answer with an empty result, so SaveFileDialog, for one, returns 0
  // together with an empty path.
  result_.clear();
  done_ = true;
}

// Takes the absolute path that the desktop's chooser answered. On false the panel has been moved
// to the path's folder where possible, so that the next window opens there.
bool QvFilePanel::Take(const std::string& path) {
  problem_.clear();
  declined_ = false;
  const std::string folder = FolderOf(path);
  // A folder chooser needs an existing folder, a save panel a path that is no folder inside an
  // existing one, and an open panel anything but a folder.
  const bool wanted = kind_ == QvPanelKind::kChooseFolder ? QvIsFolder(path)
                      : kind_ == QvPanelKind::kSave      ? !QvIsFolder(path) && QvIsFolder(folder)
                                                          : !QvIsFolder(path);
  const bool spelled = QvNativePath(path).size() <= kQvMaxPath && !path.empty() && path[0] == '/';
  if (!wanted || !spelled) {
    if (!folder.empty()) GoTo(folder);
    // Set after GoTo, whose List would wipe it.
    problem_ = "\"" + path + "\" cannot be used here.";
    return false;
  }
  if (kind_ == QvPanelKind::kSave) {
    if (ChooseToSave(Normal(path), Asker::kChooser)) return true;
    if (!declined_) {  // the name written cannot be used: the panel shows the path's folder, and why
      const std::string why = problem_;
      GoTo(folder);
      problem_ = why;
    }
    return false;
  }
  result_ = Normal(path);
  done_ = true;
  return true;
}

void QvFilePanel::AnswerByItself() {
  if (done_) return;
  switch (kind_) {
    case QvPanelKind::kChooseFolder:
      // Without a selection, and with no name set, ConfirmBy takes the folder shown.
      selection_ = -1;
      break;
    case QvPanelKind::kOpenFile:
      // The name given must be in the list as filtered; a hidden or filtered file leads to a
      // cancel.
      if (name_.empty() || !SelectName(name_)) {
        Cancel();
        return;
      }
      break;
    case QvPanelKind::kSave:
      break;
  }
  // Every refusal becomes a cancel, so the panel is done on return whatever happened.
  if (!ConfirmBy(Asker::kNobody)) Cancel();
}

// ---------------------------------------------------------------------------
// Running panels.

void QvSetFilePanelHooks(QvFilePanelRunner runner, QvUnattendedQuery unattended) {
  gRunner = runner;
  gUnattended = unattended;
}

void QvSetReplaceQuestion(QvReplaceQuestion ask) { gReplaceQuestion = ask; }

bool QvMayReplaceFile(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(fs::path(QvNativePath(path)), ec))) return true;
  // With nobody to ask the file is replaced. Where somebody could answer but no question is set,
  // the last line gives no.
  if (NobodyAnswers()) return true;
  return gReplaceQuestion && gReplaceQuestion(path);
}

void QvResetFilePanelHooks() {
  // Restores the runner and the unattended query and forgets the folders; the replace question
  // stays as it was set.
  QvSetFilePanelHooks(QvRunDesktopFilePanel, nullptr);
  gLastFolders.clear();
}

void QvRunFilePanel(QvFilePanel* panel) {
  if (!panel || panel->done()) return;
  const bool nobody = NobodyAnswers();
  if (nobody) {
    panel->AnswerByItself();
  } else {
    // As the desktop's panels do, a panel opens where the last one of its
    // kind was answered.
    const auto last = gLastFolders.find(MemoryKey(*panel));
    if (!panel->folderGiven() && last != gLastFolders.end() && QvIsFolder(last->second)) panel->GoTo(last->second);
    gRunner(panel);
  }
  // A runner may return without an answer; callers can still rely on the panel being done.
  if (!panel->done()) panel->Cancel();
  // What is kept is the folder around the result, for a folder chooser too: choosing "/work/docs"
  // remembers "/work". Answers of unattended runs are not remembered.
  if (!nobody && !panel->cancelled()) gLastFolders[MemoryKey(*panel)] = FolderOf(panel->result());
}

namespace {

// The panel as the portal asks for it; names and paths become UTF-8.
QvPortalRequest PortalRequest(const QvFilePanel& panel) {
  QvPortalRequest r;
  r.kind = panel.kind() == QvPanelKind::kSave           ? QvPortalRequest::kSaveFile
           : panel.kind() == QvPanelKind::kChooseFolder ? QvPortalRequest::kOpenFolder
                                                        : QvPortalRequest::kOpenFile;
  r.title = MacRomanToUtf8(panel.title().c_str());
  r.currentName = QvNativePath(panel.name());
  r.currentFolder = QvNativePath(panel.folder());
  for (const QvFileFilter& f : panel.filters()) {
    QvPortalFilter pf{QvNativePath(f.name), {}};
    // Either case of each letter of an extension.
    for (const std::string& ext : f.extensions) {
      std::string glob = "*.";
      for (char c : ext) {
        const char lower = char(std::tolower(static_cast<unsigned char>(c)));
        const char upper = char(std::toupper(static_cast<unsigned char>(c)));
        // "eps" becomes "*.[eE][pP][sS]"; a character without case, such as a digit, stands as it
        // is.
        glob += lower == upper ? std::string(1, c) : std::string("[") + lower + upper + "]";
      }
      pf.globs.push_back(glob);
    }
    // A filter that names only types shows every file in the desktop's chooser, which gets nothing
    // but name patterns.
    if (pf.globs.empty()) pf.globs.push_back("*");
    r.filters.push_back(pf);
  }
  // The chooser belongs to the window the user works in, not to a palette.
  r.parentX11 = QvX11WindowId(IsValidWindowPtr(activeWindow) ? activeWindow : FrontWindow());
  return r;
}

}  // namespace

void QvRunDesktopFilePanel(QvFilePanel* panel) {
  // The loop goes round only after a declined replacement; every other outcome returns or leaves
  // it for the application's own window.
  while (QvHasDisplay()) {
    std::string chosen, why;
    const QvPortalAnswer answer = QvPortalChooseFile(PortalRequest(*panel), &chosen, &why);
    if (answer == QvPortalAnswer::kCancelled) {
      panel->Cancel();
      return;
    }
    if (answer == QvPortalAnswer::kUnavailable) break;
    // A path the application cannot spell (its names are Mac Roman), or
    // one of the wrong kind, is left to its own panel.
    const std::string mac = QvMacRomanName(chosen);
    if (QvNativePath(mac) != chosen) break;
    if (panel->Take(mac)) return;
    // The file the name became is kept: the chooser again, as after a no
    // to its own question, offering that name.
    if (!panel->declined()) break;
  }
  QvRunFilePanelWindow(panel);
}

int SaveFileDialog(const char*, const char* proposedName, const char*, char* pathOut, size_t pathSize,
                   const QvWrittenNameRule& written) {
  // A proposal with a folder opens the panel in that folder.
  const std::string proposal = proposedName ? proposedName : "";
  const size_t slash = proposal.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : proposal.substr(0, slash == 0 ? 1 : slash);
  // A proposal of "/out/label.eps" opens "/out" with "label.eps" in the name field; without a
  // slash the whole text is the name.
  QvFilePanel panel(QvPanelKind::kSave, folder, slash == std::string::npos ? proposal : proposal.substr(slash + 1));
  panel.SetWrittenName(written);
  QvRunFilePanel(&panel);
  int result = 0;
  CopyPath(panel.result(), pathOut, pathSize, &result);
  return result;
}

int OpenFileDialog(const char*, const char*, const char*, char* pathOut, size_t pathSize, int mode,
                   const std::vector<QvFileFilter>& filters) {
  // Mode 1 chooses a folder and takes no filters; every other mode opens a file.
  QvFilePanel panel(mode == 1 ? QvPanelKind::kChooseFolder : QvPanelKind::kOpenFile);
  if (mode != 1) panel.SetFilters(filters);
  QvRunFilePanel(&panel);
  int result = 0;
  CopyPath(panel.result(), pathOut, pathSize, &result);
  return result;
}

unsigned char* SelectExistingFolder(unsigned char* folderOut, int form) {
  if (!folderOut) return folderOut;
  QvFilePanel panel(QvPanelKind::kChooseFolder);
  QvRunFilePanel(&panel);
  std::string folder = panel.result();
  if (!folder.empty() && folder.back() != '/') folder += "/";
  // For form 1 a cancel gives the user's Documents folder; other forms hand back an empty text.
  if (form == 1 && folder.empty()) folder = QvUserPath("Documents") + "/";
  // 254 characters, the length byte before them and the zero byte after them fill 256 bytes, which
  // the caller's buffer must have.
  if (folder.size() > 254) folder.clear();  // cannot be held
  folderOut[0] = static_cast<unsigned char>(folder.size());
  std::memcpy(folderOut + 1, folder.data(), folder.size());
  folderOut[folder.size() + 1] = 0;
  if (form == 1 && !folder.empty()) converttohfs(folderOut);
  return folderOut;
}

namespace {

// The folder and name of a POSIX path; bdNamErr for a name of more than 63
// characters.
OSErr SpecOfPath(const std::string& path, FSSpec* file) {
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  if (name.empty()) return bdNamErr;
  // The name field of an FSSpec holds a length byte and at most 63 characters. The checks come
  // first, so a refused name leaves the record unchanged.
  if (name.size() > 63) return bdNamErr;
  file->vRefNum = kQvVolumeRef;
  file->parID = QvFolderID(slash == std::string::npos ? std::string()
                           : slash == 0                ? std::string("/")
                                                       : path.substr(0, slash));
  file->name[0] = static_cast<unsigned char>(name.size());
  std::memcpy(file->name + 1, name.data(), name.size());
  return noErr;
}

OSType SuffixCode(const std::string& extension) {
  std::string code = extension;
  // Pads with blanks or cuts to four characters: "gif" becomes "gif ".
  code.resize(4, ' ');
  return TypeCode(code.c_str());
}

// Appends the codes to the list, counting them; the memory error that stops it.
OSErr AppendCodes(Handle list, long* count, const std::vector<OSType>& codes) {
  for (const OSType code : codes) {
    const Size size = GetHandleSize(list);
    SetHandleSize(list, size + Size(sizeof code));
    // The count rises only after a code is stored, so after a memory error it still fits the codes
    // added. It adds to the caller's number, which must be set beforehand.
    if (const OSErr err = MemError(); err != noErr) return err;
    // The handle is followed again for each code, as resizing may have moved its block.
    std::memcpy(*list + size, &code, sizeof code);
    ++*count;
  }
  return noErr;
}

// The file types, or the name extensions, that the picture decoders read,
// each once.
std::vector<OSType> PictureCodes(bool suffixes) {
  std::vector<OSType> codes;
  for (const TypeExtension& te : kTypeExtensions) {
    // A suffix longer than four characters is left out, because SuffixCode would cut it to
    // something else.
    if (!QvImageReadsExtension(te.extension) || (suffixes && std::strlen(te.extension) > 4)) continue;
    const OSType code = suffixes ? SuffixCode(te.extension) : TypeCode(te.type);
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
  }
  return codes;
}

constexpr OSType kMovieType = FOUR_CHAR_CODE("MooV");
constexpr OSType kMovieSuffix = FOUR_CHAR_CODE("MOV ");

}  // namespace

OSErr GetOneFileWithPreview(short typeCount, const OSType* types, FSSpec* file, QvFileFilterProc filter) {
  if (!file) return paramErr;
  QvFilePanel panel(QvPanelKind::kOpenFile);
  // Without types no filter is set and every file is offered.
  if (typeCount > 0 && types) {
    // The types, and the name extensions of files that carry none.
    QvFileFilter pictures{"Pictures", {}, std::vector<OSType>(types, types + typeCount)};
    for (const TypeExtension& te : kTypeExtensions)
      if (std::find(pictures.types.begin(), pictures.types.end(), TypeCode(te.type)) != pictures.types.end())
        pictures.extensions.push_back(te.extension);
    // SetFilters adds the entry for all files, so the result may be of a type the caller did not
    // list.
    panel.SetFilters({pictures});
  }
  if (filter) panel.SetFileFilter(filter);
  QvRunFilePanel(&panel);
  if (panel.cancelled()) return userCanceledErr;
  return SpecOfPath(panel.result(), file);
}

OSErr BuildGraphicsImporterValidFileTypes(Handle list, long* count) {
  if (!list || !count) return paramErr;
  return AppendCodes(list, count, PictureCodes(false));
}

OSErr BuildGraphicsImporterValidFileNameSuffixes(Handle list, long* count) {
  if (!list || !count) return paramErr;
  return AppendCodes(list, count, PictureCodes(true));
}

OSErr BuildMovieValidFileTypes(Handle list, long* count) {
  if (!list || !count) return paramErr;
  return AppendCodes(list, count, {kMovieType});
}

OSErr BuildAllValidFileTypes(Handle list, long* count) {
  // The null checks for both steps happen in this first call. An error stops here, with the codes
  // already added left in the list.
  if (const OSErr err = BuildMovieValidFileTypes(list, count)) return err;
  return BuildGraphicsImporterValidFileTypes(list, count);
}

OSErr BuildAllValidFileNameSuffixes(Handle list, long* count) {
  if (!list || !count) return paramErr;
  if (const OSErr err = AppendCodes(list, count, {kMovieSuffix})) return err;
  return BuildGraphicsImporterValidFileNameSuffixes(list, count);
}

OSErr GetFSSpecInfo(const AppleEvent* event, long index, FSSpec* file) {
  if (!file) return paramErr;
  std::string path;
  if (const OSErr err = QvGetDirectText(event, index, &path)) return err;
  std::error_code ec;
  // The path must lead to something that exists, with links followed; a folder passes too.
  if (path.empty() || !fs::exists(fs::path(QvNativePath(path)), ec)) return fnfErr;
  return SpecOfPath(path, file);
}

OSErr myAEGetDescData(const AppleEvent* event, long index, OSType* type, void* buffer, long bufferSize,
                      long* dataSize) {
  std::string data;
  if (const OSErr err = QvGetDirectText(event, index, &data)) return err;
  if (type) *type = FOUR_CHAR_CODE("TEXT");
  // The full length, even if less is copied: 25 bytes of text with a buffer of 10 give 10 bytes
  // and a size of 25. No zero byte is added.
  if (dataSize) *dataSize = long(data.size());
  if (buffer && bufferSize > 0 && !data.empty())
    std::memcpy(buffer, data.data(), std::min(data.size(), size_t(bufferSize)));
  return noErr;
}

OSErr PutFile(ConstStr255Param prompt, ConstStr255Param defaultName, FSSpec* file, Boolean* good,
              Boolean* replacing) {
  // Both flags are cleared before the parameter check, so they are defined on every return.
  if (good) *good = false;
  if (replacing) *replacing = false;
  if (!file || !good || !replacing) return paramErr;
  const std::string name = defaultName ? std::string(reinterpret_cast<const char*>(defaultName + 1), defaultName[0])
                                       : std::string();
  QvFilePanel panel(QvPanelKind::kSave, std::string(), name);
  if (prompt && prompt[0]) panel.SetTitle(std::string(reinterpret_cast<const char*>(prompt + 1), prompt[0]));
  QvRunFilePanel(&panel);
  // A cancel is no error here; the caller has to look at good.
  if (panel.cancelled()) return noErr;
  if (const OSErr err = SpecOfPath(panel.result(), file)) return err;
  std::error_code ec;
  *replacing = fs::exists(fs::path(QvNativePath(panel.result())), ec);
  *good = true;
  return noErr;
}

void OldSFGetFile(SFReply* reply) {
  if (reply) *reply = SFReply{};
}

void OldSFPutFile(SFReply* reply) {
  if (reply) *reply = SFReply{};
}

void DoOpenDocument(const SFReply*) {}

void DoSaveAsDocument(const SFReply*) {}

// Accepts every path, so as a panel's file filter it leaves the list as it is.
bool myFilterProc(const std::string&) { return true; }

void myEventProc() {}

int MacNavServicesCanRun() { return 1; }
