// Loader of the application resources: every "*.qvr" file of the resources
// folder, in name order. The files are UTF-8; texts are kept as Mac Roman.
#include "toolbox/Resources.h"
#include "toolbox/ResourceOverlay.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <utility>

#include "toolbox/Files.h"
#include "toolbox/Fonts.h"

namespace fs = std::filesystem;

namespace {

constexpr size_t kMaxEntry = 255;               // a length-prefixed string

// A resource's kind and id: 'STR#', 'MENU', 'TEXT' or a picture type.
using Key = std::pair<ResType, short>;
constexpr ResType kKindStrings = FOUR_CHAR_CODE("STR#");
constexpr ResType kKindMenu = FOUR_CHAR_CODE("MENU");
constexpr ResType kKindText = FOUR_CHAR_CODE("TEXT");

// A problem of a file, at its line (0: the file as a whole).
struct Problem {
  int line;
  std::string text;  // "file:line: what is wrong"
};

// What one resource file defines.
struct ResourceTable {
  std::map<short, std::vector<std::string>> stringLists;
  std::map<short, QvMenuResource> menus;
  std::map<short, std::string> texts;
  std::map<Key, std::string> files;
  std::map<Key, int> lines;  // the line of each definition
  std::vector<Problem> problems;
  std::set<Key> twice;  // definitions another file made first
  // The TEXT resources whose files are read when the text is first asked
  // for (a run needs two of the eight prologs): each definition of an id in
  // the order of the file's lines.
  struct PendingText {
    fs::path file;  // the text's own file
    bool lineEndsToCR;
    int line;
  };
  std::map<short, std::vector<PendingText>> pendingTexts;
};

ResType TypeOf(const std::string& s) {
  return (ResType(uint8_t(s[0])) << 24) | (ResType(uint8_t(s[1])) << 16) | (ResType(uint8_t(s[2])) << 8) |
         ResType(uint8_t(s[3]));
}

std::string_view TrimLeft(std::string_view s) {
  size_t i = 0;
  while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  return s.substr(i);
}

std::string_view TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\t')) --n;
  return s.substr(0, n);
}

// White space as the "C" locale has it.
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The words of a line, split at white space (no stream or copy per line:
// every start-up reads some hundred lines).
void SplitWords(std::string_view s, std::vector<std::string_view>* words) {
  words->clear();
  for (size_t i = 0; i < s.size();) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    const size_t start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    if (i > start) words->push_back(s.substr(start, i - start));
  }
}

// Whole decimal number in [lo, hi].
bool ParseNumber(std::string_view s, long lo, long hi, long* out) {
  if (s.empty() || s.size() > 7) return false;
  size_t i = s[0] == '-' ? 1 : 0;
  if (i == s.size()) return false;
  long v = 0;
  for (size_t k = i; k < s.size(); ++k) {
    if (s[k] < '0' || s[k] > '9') return false;
    v = v * 10 + (s[k] - '0');
  }
  if (i == 1) v = -v;
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

int HexDigit(char h) {
  if (h >= '0' && h <= '9') return h - '0';
  if (h >= 'a' && h <= 'f') return h - 'a' + 10;
  if (h >= 'A' && h <= 'F') return h - 'A' + 10;
  return -1;
}

// "file:line: " (or "file: " for the file as a whole), the start of a problem.
std::string Where(const fs::path& file, int line) {
  return file.filename().string() + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": ";
}

// How a problem names a resource: "string list 136", "menu 128", "TEXT 100",
// "PICT 129".
std::string Named(const Key& key) {
  const std::string id = std::to_string(key.second);
  if (key.first == kKindStrings) return "string list " + id;
  if (key.first == kKindMenu) return "menu " + id;
  const char type[5] = {char(key.first >> 24), char(key.first >> 16), char(key.first >> 8), char(key.first), 0};
  return type + (" " + id);
}

// Splits "head: text" at the first colon; the text loses one blank after
// the colon and its trailing blanks.
bool SplitColon(std::string_view line, std::string_view* head, std::string_view* text) {
  const size_t colon = line.find(':');
  if (colon == std::string_view::npos) return false;
  *head = TrimRight(line.substr(0, colon));
  std::string_view rest = line.substr(colon + 1);
  if (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
  *text = TrimRight(rest);
  return true;
}

// The resource a line (its leading blanks gone) begins, as the parser
// tells its header lines: "STR# <id>", "MENU <id>: ..." and "<type> <id>
// ...: <file>". False for any other line. Whether the definition is sound
// is the parser's to say.
bool HeaderOf(std::string_view line, std::vector<std::string_view>* words, Key* key) {
  if (line.empty() || line[0] == '#') return false;
  std::string_view head, text;
  const bool hasColon = SplitColon(line, &head, &text);
  SplitWords(hasColon ? head : line, words);
  if (words->size() < 2) return false;
  const std::string_view first = (*words)[0];
  long id;
  if (!ParseNumber((*words)[1], -32768, 32767, &id)) return false;
  if (first == "STR#") {
    *key = {kKindStrings, short(id)};
  } else if (first == "MENU") {
    *key = {kKindMenu, short(id)};
  } else if (first.size() == 4 && first != "item" && hasColon) {
    *key = {TypeOf(std::string(first)), short(id)};
  } else {
    return false;
  }
  return true;
}

// One resource file being read.
class Parser {
 public:
  Parser(ResourceTable& table, const fs::path& file) : t_(table), file_(file), dir_(file.parent_path()) {}

  void Run() {
    std::string content;
    if (!QvReadRegularFile(file_, &content)) {
      lineNo_ = 0;
      Problem("cannot be read");
      return;
    }
    std::string_view rest(content);
    if (rest.compare(0, 3, "\xEF\xBB\xBF") == 0) rest.remove_prefix(3);
    // Line by line, each ended by a line feed (the last one may lack it).
    while (!rest.empty()) {
      const size_t end = rest.find('\n');
      std::string_view line = rest.substr(0, end);
      rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
      ++lineNo_;
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      Line(TrimLeft(line));
    }
  }

 private:
  // kSkip: the entries or items of a list or menu defined twice.
  enum class Block { kNone, kStrings, kKindMenu, kSkip };
  using Words = std::vector<std::string_view>;

  void Problem(const std::string& what) { t_.problems.push_back({lineNo_, Where(file_, lineNo_) + what}); }

  // Mac Roman form of a UTF-8 text with its escapes resolved.
  bool Text(std::string_view utf8, size_t maxLength, std::string* out) {
    // Plain ASCII without escapes, most texts, is its own Mac Roman form.
    bool plain = true;
    for (const char c : utf8) plain = plain && static_cast<unsigned char>(c) < 0x80 && c != '\\';
    if (plain) {
      out->assign(utf8);
      if (out->size() > maxLength) {
        Problem("text longer than " + std::to_string(maxLength) + " characters; cut");
        out->resize(maxLength);
      }
      return true;
    }
    const std::string whole(utf8);
    std::string mac = Utf8ToMacRoman(whole);
    if (std::count(mac.begin(), mac.end(), '?') != std::count(whole.begin(), whole.end(), '?')) {
      Problem("a character is not valid UTF-8 or has no Mac Roman form");
      return false;
    }
    out->clear();
    for (size_t i = 0; i < mac.size(); ++i) {
      if (mac[i] != '\\') {
        *out += mac[i];
        continue;
      }
      const char e = i + 1 < mac.size() ? mac[i + 1] : '\0';
      ++i;
      switch (e) {
        case '\\': *out += '\\'; break;
        case 'r': *out += '\r'; break;
        case 'n': *out += '\n'; break;
        case 't': *out += '\t'; break;
        case 'x': {
          unsigned v = 0;
          if (i + 2 >= mac.size()) {
            Problem("\\x needs two hexadecimal digits");
            return false;
          }
          for (int k = 1; k <= 2; ++k) {
            const int d = HexDigit(mac[i + k]);
            if (d < 0) {
              Problem("\\x needs two hexadecimal digits");
              return false;
            }
            v = v * 16 + unsigned(d);
          }
          *out += char(v);
          i += 2;
          break;
        }
        default:
          Problem(e ? std::string("unknown escape \\") + e : "a backslash ends the line");
          return false;
      }
    }
    if (out->size() > maxLength) {
      Problem("text longer than " + std::to_string(maxLength) + " characters; cut");
      out->resize(maxLength);
    }
    return true;
  }

  void Line(std::string_view line) {
    if (line.empty() || line[0] == '#') return;
    std::string_view head, text;
    const bool hasColon = SplitColon(line, &head, &text);
    Words& words = words_;
    SplitWords(hasColon ? head : line, &words);
    if (words.empty()) return Problem("cannot read this line");
    const std::string_view key = words[0];
    if (key == "STR#") return StartStrings(words);
    if (key == "MENU") return StartMenu(words, hasColon, text);
    const bool isEntry = hasColon && words.size() == 1 && key[0] >= '0' && key[0] <= '9';
    if (block_ == Block::kSkip && (key == "item" || isEntry)) return;
    if (key == "item") return Item(words, hasColon, text);
    if (block_ == Block::kStrings && isEntry) return Entry(key, text);
    if (key.size() == 4 && words.size() >= 2 && hasColon) return FileResource(words, text);
    Problem("cannot read this line");
  }

  bool Id(std::string_view word, short* id) {
    long v;
    if (!ParseNumber(word, -32768, 32767, &v)) {
      Problem("bad resource id \"" + std::string(word) + "\"");
      return false;
    }
    *id = short(v);
    return true;
  }

  // A definition is kept with its line; one made twice in the file is a
  // problem (the first stays).
  bool Made(bool made, const Key& key) {
    if (made) t_.lines[key] = lineNo_;
    else Problem(Named(key) + " is defined twice");
    return made;
  }

  // Until a header is read successfully, the lines under it are skipped.
  // The words after the id name the list for its readers only.
  void StartStrings(const Words& words) {
    block_ = Block::kSkip;
    short id;
    if (words.size() < 2) return Problem("write a string list as: STR# <id> [name]");
    if (!Id(words[1], &id)) return;
    const auto made = t_.stringLists.emplace(id, std::vector<std::string>());
    if (!Made(made.second, {kKindStrings, id})) return;
    block_ = Block::kStrings;
    list_ = &made.first->second;
  }

  void Entry(std::string_view indexWord, std::string_view utf8) {
    long index;
    std::vector<std::string>& list = *list_;
    if (!ParseNumber(indexWord, 1, 32767, &index)) return Problem("bad entry number \"" + std::string(indexWord) + "\"");
    if (size_t(index) <= list.size())
      return Problem("entry " + std::string(indexWord) + " comes after entry " + std::to_string(list.size()));
    std::string text;
    if (!Text(utf8, kMaxEntry, &text)) return;
    list.resize(size_t(index) - 1);  // entries skipped over are empty
    list.push_back(std::move(text));
  }

  void StartMenu(const Words& words, bool hasColon, std::string_view utf8) {
    block_ = Block::kSkip;
    short id;
    if (!hasColon || words.size() != 2) return Problem("write a menu as: MENU <id>: <title>");
    if (!Id(words[1], &id)) return;
    QvMenuResource menu;
    menu.id = id;
    if (!Text(utf8, kMaxEntry, &menu.title)) return;
    const auto made = t_.menus.emplace(id, menu);
    if (!Made(made.second, {kKindMenu, id})) return;
    block_ = Block::kKindMenu;
    menu_ = &made.first->second;
  }

  void Item(const Words& words, bool hasColon, std::string_view utf8) {
    if (block_ != Block::kKindMenu) return Problem("a menu item outside a menu");
    if (!hasColon) return Problem("write a menu item as: item [attributes]: <text>");
    QvMenuItem item;
    for (size_t i = 1; i < words.size(); ++i) {
      const std::string_view a = words[i];
      if (a == "disabled") {
        item.enabled = false;
      } else if (a == "checked") {
        item.checked = true;
      } else if (a.substr(0, 4) == "key=") {
        std::string key;
        if (!Text(a.substr(4), kMaxEntry, &key)) return;
        if (key.size() != 1) return Problem("key= takes one character");
        item.commandKey = key[0];
      } else if (a.substr(0, 8) == "submenu=") {
        if (!Id(a.substr(8), &item.submenuId)) return;
      } else {
        return Problem("unknown menu item attribute \"" + std::string(a) + "\"");
      }
    }
    if (!Text(utf8, kMaxEntry, &item.text)) return;
    if (item.text.empty()) return Problem("a menu item needs a text (\"-\" for a separator)");
    menu_->items.push_back(std::move(item));
  }

  void FileResource(const Words& words, std::string_view utf8) {
    block_ = Block::kNone;
    const std::string type(words[0]);
    short id;
    if (!Id(words[1], &id)) return;
    const bool isText = type == "TEXT";
    bool lineEndsToCR = true;
    if (words.size() > 3 || (words.size() == 3 && !isText)) return Problem("too many words before the colon");
    if (words.size() == 3) {
      if (words[2] == "asis") {
        lineEndsToCR = false;
      } else if (words[2] != "cr") {
        return Problem("line ends of a TEXT are \"cr\" or \"asis\", not \"" + std::string(words[2]) + "\"");
      }
    }
    if (utf8.empty()) return Problem("no file named");
    const fs::path path = dir_ / fs::path(std::string(utf8));
    if (isText) {
      t_.pendingTexts[id].push_back({path, lineEndsToCR, lineNo_});
      return;
    }
    std::string bytes;
    if (!QvReadRegularFile(path, &bytes)) return Problem("cannot read " + path.string());
    const Key key{TypeOf(type), id};
    Made(t_.files.emplace(key, path.string()).second, key);
  }

  ResourceTable& t_;
  fs::path file_;
  fs::path dir_;
  int lineNo_ = 0;
  Block block_ = Block::kNone;
  std::vector<std::string>* list_ = nullptr;  // the string list being read
  QvMenuResource* menu_ = nullptr;            // the menu being read
  Words words_;                               // the words of the line, kept for the next
};

void Report(const std::string& problem) { std::fprintf(stderr, "resources: %s\n", problem.c_str()); }

// Reads the files of the TEXT resources of that id of a parsed file, as its
// lines define them: the first that can be read is the text, the others
// are problems at their lines.
void ResolveTexts(ResourceTable& t, const fs::path& resourceFile, short id) {
  const auto found = t.pendingTexts.find(id);
  if (found == t.pendingTexts.end()) return;
  const std::vector<ResourceTable::PendingText> pending = std::move(found->second);
  t.pendingTexts.erase(found);
  for (const ResourceTable::PendingText& p : pending) {
    const auto told = [&](const std::string& what) {
      t.problems.push_back({p.line, Where(resourceFile, p.line) + what});
      Report(t.problems.back().text);
    };
    std::string bytes;
    if (!QvReadRegularFile(p.file, &bytes)) {
      told("cannot read " + p.file.string());
      continue;
    }
    std::string text = Utf8ToMacRoman(bytes);
    // A text of ASCII alone (the prologs) comes out as it went in.
    if (text != bytes &&
        std::count(text.begin(), text.end(), '?') != std::count(bytes.begin(), bytes.end(), '?'))
      told(p.file.filename().string() + ": a character is not valid UTF-8 or has no Mac Roman form");
    if (p.lineEndsToCR) {  // in place: the text only shortens
      // Each line feed becomes a carriage return, and a CR LF one CR; the
      // runs between them move whole.
      size_t n = 0;
      for (size_t i = 0; i < text.size();) {
        const char* lf = static_cast<const char*>(std::memchr(text.data() + i, '\n', text.size() - i));
        const size_t end = lf ? size_t(lf - text.data()) : text.size();
        size_t run = end - i;
        if (lf && run > 0 && text[end - 1] == '\r') --run;  // CR LF: the CR stands for both
        std::memmove(text.data() + n, text.data() + i, run);
        n += run;
        if (!lf) break;
        text[n++] = '\r';
        i = end + 1;
      }
      text.resize(n);
    }
    if (!t.texts.emplace(id, std::move(text)).second) {
      told(Named({kKindText, id}) + " is defined twice");
      continue;
    }
    t.lines[{kKindText, id}] = p.line;
  }
}

// Whether a parsed file defines the resource (its TEXT read first).
bool Defines(ResourceTable& t, const fs::path& resourceFile, const Key& key) {
  switch (key.first) {
    case kKindStrings: return t.stringLists.count(key.second) != 0;
    case kKindMenu: return t.menus.count(key.second) != 0;
    case kKindText: ResolveTexts(t, resourceFile, key.second); return t.texts.count(key.second) != 0;
    default: return t.files.count(key) != 0;
  }
}

// The bundle files: installed, in share/quorvel beside the program's bin
// folder; in a build tree, in resources beside the program. Never through a
// path built into the program, so that a moved or installed copy finds its
// own files.
std::string FindResourcesDir() {
  char exe[4096];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return "resources";
  exe[n] = '\0';
  const fs::path folder = fs::path(exe).parent_path();
  std::error_code ec;
  const fs::path installed = folder.parent_path() / "share" / "quorvel";
  if (fs::is_directory(installed, ec)) return installed.string();
  return (folder / "resources").string();
}

}  // namespace

const std::string& QvResourcesDir() {
  static const std::string dir = FindResourcesDir();
  return dir;
}

namespace {

// The index of a folder's resource files, written by the build beside
// them: each file's name, size and time of change, and the resources its
// header lines name. A start reads it instead of every file while the files
// are the ones it was made of.
constexpr const char* kIndexName = "resources.idx";

// A file's size and the second of its last change (an installed copy
// keeps the seconds of its files' times, not finer).
struct FileStamp {
  long long size = -1, seconds = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp StampOf(const std::string& path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return {};
  return {static_cast<long long>(st.st_size), static_cast<long long>(st.st_mtim.tv_sec)};
}

// The resource files of a folder (*.qvr, regular files), in name order.
std::vector<std::string> ResourceFileNames(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string_view name(entry->d_name);
      if (name.size() <= 4 || name.substr(name.size() - 4) != ".qvr") continue;
      struct stat st;
      const bool regular = entry->d_type == DT_REG ||
                           ((entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) &&
                            stat((folder + "/" + entry->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode));
      if (regular) names.emplace_back(name);
    }
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The resources the header lines of a file's text name, each once, in the
// order of the lines.
std::vector<Key> HeaderKeys(std::string_view all) {
  std::vector<Key> keys;
  std::vector<std::string_view> words;
  for (size_t at = 0; at < all.size();) {
    const size_t end = std::min(all.find('\n', at), all.size());
    const std::string_view line = TrimLeft(all.substr(at, end - at));
    at = end + 1;
    // Only a line whose first word has four characters can begin a resource.
    if (line.size() < 6 || !IsBlank(line[4]) || IsBlank(line[0]) || IsBlank(line[1]) || IsBlank(line[2]) ||
        IsBlank(line[3]))
      continue;
    Key key;
    if (HeaderOf(line, &words, &key) && std::find(keys.begin(), keys.end(), key) == keys.end()) keys.push_back(key);
  }
  return keys;
}

// The index's text: a line "file NAME SIZE SECONDS" for each
// file, then a line "key TYPE ID" (the type as a hexadecimal number) for
// each resource it names.
bool ReadIndex(const std::string& folder, const std::vector<std::string>& names,
               std::vector<std::vector<Key>>* keys) {
  std::string text;
  if (!QvReadRegularFile(folder + "/" + kIndexName, &text)) return false;
  keys->assign(names.size(), {});
  size_t file = 0;  // files read so far
  std::vector<std::string_view> words;
  // A whole number of the given base, all of the word.
  const auto number = [](std::string_view word, int base, long long* out) {
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), *out, base);
    return error == std::errc() && end == word.data() + word.size();
  };
  for (size_t at = 0; at < text.size();) {
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string_view line(text.data() + at, end - at);
    at = end + 1;
    if (line.empty() || line[0] == '#') continue;
    SplitWords(line, &words);
    long long a = 0, b = 0;
    if (words.size() == 4 && words[0] == "file" && number(words[2], 10, &a) && number(words[3], 10, &b)) {
      if (file >= names.size() || names[file] != words[1] ||
          !(StampOf(folder + "/" + names[file]) == FileStamp{a, b}))
        return false;
      ++file;
    } else if (words.size() == 3 && words[0] == "key" && file > 0 && number(words[1], 16, &a) &&
               number(words[2], 10, &b) && a >= 0 && a <= 0xFFFFFFFFLL && b >= -32768 && b <= 32767) {
      (*keys)[file - 1].push_back({ResType(a), short(b)});
    } else {
      return false;
    }
  }
  return file == names.size();
}

// The resource files of one folder, in name order. Each is parsed the first
// time a resource its header lines name is asked for (or when the whole
// folder is loaded), so that a run reads what it uses: a code written to a
// file needs the writer's prologs, not the messages or the windows' texts.
// Which file names which resource is read from the folder's index while it
// holds, else from the header lines of every file. A resource defined in
// two files is the first file's, as if every file were read in order.
class Folder {
 public:
  explicit Folder(const std::string& folder) {
    const std::vector<std::string> names = ResourceFileNames(folder);
    if (names.empty()) {
      problem_ = folder + ": no resource files (*.qvr) found";
      Report(problem_);
    }
    for (const std::string& name : names) files_.push_back(fs::path(folder) / name);
    tables_.resize(files_.size());
    std::vector<std::vector<Key>> keys;
    if (!ReadIndex(folder, names, &keys)) {
      keys.assign(files_.size(), {});
      for (size_t i = 0; i < files_.size(); ++i) {
        std::string content;
        if (QvReadRegularFile(files_[i], &content)) keys[i] = HeaderKeys(content);  // else told when parsed
      }
    }
    for (size_t i = 0; i < keys.size(); ++i)
      for (const Key& key : keys[i]) namedIn_[key].push_back(i);
  }

  // The table of the first file that defines the resource, or nullptr.
  const ResourceTable* Defining(const Key& key) {
    const auto it = namedIn_.find(key);
    if (it == namedIn_.end()) return nullptr;
    for (const size_t i : it->second)
      if (ResourceTable& t = Parsed(i); Defines(t, files_[i], key)) return &t;
    return nullptr;
  }

  void ParseAll() {
    for (size_t i = 0; i < files_.size(); ++i) Parsed(i);
  }

  // Every problem, the files' in their order and line by line.
  void AddProblems(std::vector<std::string>* out) {
    ParseAll();
    for (size_t i = 0; i < files_.size(); ++i) {
      ResourceTable& t = *tables_[i];
      while (!t.pendingTexts.empty()) ResolveTexts(t, files_[i], t.pendingTexts.begin()->first);
    }
    if (!problem_.empty()) out->push_back(problem_);
    for (const auto& t : tables_) {
      std::vector<Problem> sorted = t->problems;
      std::stable_sort(sorted.begin(), sorted.end(), [](const Problem& a, const Problem& b) { return a.line < b.line; });
      for (Problem& p : sorted) out->push_back(std::move(p.text));
    }
  }

 private:
  ResourceTable& Parsed(size_t i) {
    if (tables_[i]) return *tables_[i];
    tables_[i] = std::make_unique<ResourceTable>();
    ResourceTable& t = *tables_[i];
    Parser(t, files_[i]).Run();
    for (const Problem& p : t.problems) Report(p.text);
    // A text that another file names too is read now, to tell which file
    // defines it first.
    std::vector<short> shared;
    for (const auto& [id, pending] : t.pendingTexts)
      if (namedIn_[{kKindText, id}].size() > 1) shared.push_back(id);
    for (const short id : shared) ResolveTexts(t, files_[i], id);
    // A resource that another file parsed so far defines too: the later
    // file's definition is the one defined twice.
    for (const auto& [key, line] : t.lines)
      for (const size_t j : namedIn_[key]) {
        if (j == i || !tables_[j] || !Defines(*tables_[j], files_[j], key)) continue;
        const size_t later = std::max(i, j);
        ResourceTable& l = *tables_[later];
        if (!l.twice.insert(key).second) continue;
        const int at = l.lines[key];
        l.problems.push_back({at, Where(files_[later], at) + Named(key) + " is defined twice"});
        Report(l.problems.back().text);
      }
    return t;
  }

  std::vector<fs::path> files_;
  std::vector<std::unique_ptr<ResourceTable>> tables_;  // null until parsed
  std::map<Key, std::vector<size_t>> namedIn_;          // the files whose header lines name a resource
  std::string problem_;                                 // the folder's own
};

// The folders whose resources are in use; a later one's resources replace
// an earlier one's of the same type and id. Until a load names them, the
// application's own folder.
std::vector<std::unique_ptr<Folder>>& Folders() {
  static std::vector<std::unique_ptr<Folder>> folders;
  if (folders.empty()) folders.push_back(std::make_unique<Folder>(QvResourcesDir()));
  return folders;
}

const ResourceTable* Defining(const Key& key) {
  auto& folders = Folders();
  for (auto it = folders.rbegin(); it != folders.rend(); ++it)
    if (const ResourceTable* t = (*it)->Defining(key)) return t;
  return nullptr;
}

void UseFolders(const std::vector<std::string>& names) {
  auto& folders = Folders();
  folders.clear();
  for (const std::string& name : names) folders.push_back(std::make_unique<Folder>(name));
}

}  // namespace

bool QvLoadResources() { return QvResourceProblems().empty(); }

bool QvWriteResourceIndex(const std::string& folder) {
  std::string text = "# Which resource file names which resource: made by the build, read at start-up.\n";
  for (const std::string& name : ResourceFileNames(folder)) {
    const std::string path = folder + "/" + name;
    std::string content;
    const FileStamp stamp = StampOf(path);
    if (stamp.size < 0 || !QvReadRegularFile(path, &content)) return false;
    char line[400];
    std::snprintf(line, sizeof line, "file %s %lld %lld\n", name.c_str(), stamp.size, stamp.seconds);
    text += line;
    for (const Key& key : HeaderKeys(content)) {
      std::snprintf(line, sizeof line, "key %lx %d\n", static_cast<unsigned long>(key.first), int(key.second));
      text += line;
    }
  }
  const std::string path = folder + "/" + kIndexName;
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return false;
  const bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
  return std::fclose(out) == 0 && written;
}

void QvUseResourcesFrom(const std::string& folder) { UseFolders({folder}); }

bool QvLoadResourcesFrom(const std::string& folder) {
  UseFolders({folder});
  return QvLoadResources();
}

bool QvLoadResourcesOver(const std::string& folder) {
  UseFolders({QvResourcesDir(), folder});
  return QvLoadResources();
}

const std::vector<std::string>& QvResourceProblems() {
  static std::vector<std::string> problems;
  problems.clear();
  for (auto& folder : Folders()) folder->AddProblems(&problems);
  return problems;
}

std::string QvGetIndCString(short listId, short index) {
  const ResourceTable* t = Defining({kKindStrings, listId});
  if (!t) return std::string();
  const std::vector<std::string>& list = t->stringLists.at(listId);
  if (index < 1 || size_t(index) > list.size()) return std::string();
  return list[size_t(index) - 1];
}

void GetIndString(Str255 out, short listId, short index) {
  if (!out) return;
  const std::string s = QvGetIndCString(listId, index);
  const size_t n = std::min(s.size(), kMaxEntry);
  out[0] = uint8_t(n);
  std::memcpy(out + 1, s.data(), n);
}

short QvCountIndStrings(short listId) {
  const ResourceTable* t = Defining({kKindStrings, listId});
  return t ? short(t->stringLists.at(listId).size()) : 0;
}

char* StringResourceGetString(char* buffer, short list, short entry) {
  if (!buffer) return buffer;
  std::string s;
  if (list == 139 && entry == 20) {
    s = "Quorvel x11";
  } else if (list == 138 && entry == 36) {
    s = "Extra Blocks";
  } else {
    s = QvGetIndCString(list, entry);
  }
  const size_t n = std::min(s.size(), kMaxEntry);
  std::memcpy(buffer, s.data(), n);
  buffer[n] = '\0';
  return buffer;
}

const std::string* QvGetTextResource(short id) {
  const ResourceTable* t = Defining({kKindText, id});
  return t ? &t->texts.at(id) : nullptr;
}

const QvMenuResource* QvGetMenuResource(short id) {
  const ResourceTable* t = Defining({kKindMenu, id});
  return t ? &t->menus.at(id) : nullptr;
}

std::string QvGetFileResourcePath(ResType type, short id) {
  // 'TEXT' resources are texts, not files.
  const ResourceTable* t = type == kKindText ? nullptr : Defining({type, id});
  return t ? t->files.at({type, id}) : std::string();
}

bool QvReadFileResource(ResType type, short id, std::vector<unsigned char>* bytes) {
  const std::string path = QvGetFileResourcePath(type, id);
  std::string content;
  if (path.empty() || !bytes || !QvReadRegularFile(path, &content)) return false;
  bytes->assign(content.begin(), content.end());
  return true;
}

namespace {

// A resource fork held in bytes, every field read through Field, which
// refuses what passes the end.
struct Fork {
  const std::vector<unsigned char>& bytes;
  bool Field(uint64_t at, int size, uint32_t* v) const {
    if (at + uint64_t(size) > bytes.size()) return false;
    *v = 0;
    for (int i = 0; i < size; ++i) *v = *v << 8 | bytes[size_t(at) + size_t(i)];
    return true;
  }
  // The data of the first resource of the type that pick takes (given its id
  // and its name, length-prefixed, or null when it has none): noErr;
  // resNotFound when none is taken; mapReadErr when the header, the map or a
  // way through it lies outside the bytes.
  template <typename Pick>
  OSErr Find(ResType type, Pick pick, std::vector<unsigned char>* data) const {
    uint32_t dataAt, mapAt, typeList, nameList, types;
    if (!Field(0, 4, &dataAt) || !Field(4, 4, &mapAt) || !Field(uint64_t(mapAt) + 24, 2, &typeList) ||
        !Field(uint64_t(mapAt) + 26, 2, &nameList) || !Field(uint64_t(mapAt) + typeList, 2, &types))
      return mapReadErr;
    const uint64_t list = uint64_t(mapAt) + typeList;
    for (uint32_t t = 0; t <= types && t < 0x10000; ++t) {
      uint32_t kind, count, refs;
      if (!Field(list + 2 + 8 * uint64_t(t), 4, &kind) || !Field(list + 6 + 8 * uint64_t(t), 2, &count) ||
          !Field(list + 8 + 8 * uint64_t(t), 2, &refs))
        return mapReadErr;
      if (kind != type) continue;
      for (uint32_t r = 0; r <= count; ++r) {
        const uint64_t ref = list + refs + 12 * uint64_t(r);
        uint32_t rid, nameAt, offset, length;
        if (!Field(ref, 2, &rid) || !Field(ref + 2, 2, &nameAt) || !Field(ref + 5, 3, &offset)) return mapReadErr;
        const unsigned char* name = nullptr;
        if (nameAt != 0xFFFF) {
          const uint64_t at = uint64_t(mapAt) + nameList + nameAt;
          if (at >= bytes.size() || at + 1 + bytes[size_t(at)] > bytes.size()) return mapReadErr;
          name = bytes.data() + at;
        }
        if (!pick(int16_t(rid), name)) continue;
        const uint64_t at = uint64_t(dataAt) + offset;
        if (!Field(at, 4, &length) || at + 4 + length > bytes.size()) return mapReadErr;
        data->assign(bytes.begin() + long(at + 4), bytes.begin() + long(at + 4 + length));
        return noErr;
      }
    }
    return resNotFound;
  }
};

}  // namespace

bool QvForkResource(const std::vector<unsigned char>& fork, ResType type, short id, std::vector<unsigned char>* data) {
  return Fork{fork}.Find(type, [id](int16_t rid, const unsigned char*) { return rid == id; }, data) == noErr;
}

OSErr QvForkNamedResource(const std::vector<unsigned char>& fork, ResType type, ConstStr255Param name,
                          std::vector<unsigned char>* data) {
  return Fork{fork}.Find(
      type, [name](int16_t, const unsigned char* n) { return n && std::memcmp(n, name, size_t(name[0]) + 1) == 0; },
      data);
}

OSErr QvReadResourceFile(const std::string& nativePath, std::vector<unsigned char>* resources) {
  resources->clear();
  short file = 0;
  OSErr err = QvOpenFile(QvMacRomanName(nativePath), 0, 0, fsRdPerm, &file);
  if (err != noErr) return err;
  constexpr size_t kLargest = 16u << 20;  // as QvReadRegularFile reads at most
  const bool forked = QvGetFileAttribute(file, kQvResourceForkAttribute, kLargest, resources);
  FSClose(file);
  if (!forked) {
    // No resource fork: the data fork, read as a resource file (a .dfont).
    std::string bytes;
    if (!QvReadRegularFile(nativePath, &bytes)) return ioErr;
    resources->assign(bytes.begin(), bytes.end());
  }
  // What holds no resource map at all is no resource file.
  std::vector<unsigned char> none;
  return Fork{*resources}.Find(0, [](int16_t, const unsigned char*) { return false; }, &none) == mapReadErr
             ? OSErr(mapReadErr)
             : OSErr(noErr);
}

namespace {

void PutBE32(unsigned char* at, uint32_t v) {
  at[0] = static_cast<unsigned char>(v >> 24);
  at[1] = static_cast<unsigned char>(v >> 16);
  at[2] = static_cast<unsigned char>(v >> 8);
  at[3] = static_cast<unsigned char>(v);
}
void PutBE16(unsigned char* at, uint16_t v) {
  at[0] = static_cast<unsigned char>(v >> 8);
  at[1] = static_cast<unsigned char>(v);
}

}  // namespace

std::vector<unsigned char> QvSingleResourceFork(ResType type, short id, const std::vector<unsigned char>& data) {
  constexpr uint32_t kDataOffset = 256;
  constexpr uint32_t kMapLength = 50;  // header copy 16, next map 4, ref 2, attrs 2, offsets 4, types 2 + 8, ref 12
  const uint32_t dataLength = 4 + static_cast<uint32_t>(data.size());
  const uint32_t mapOffset = kDataOffset + dataLength;
  std::vector<unsigned char> fork(mapOffset + kMapLength, 0);
  unsigned char* h = fork.data();
  PutBE32(h, kDataOffset);
  PutBE32(h + 4, mapOffset);
  PutBE32(h + 8, dataLength);
  PutBE32(h + 12, kMapLength);
  PutBE32(h + kDataOffset, static_cast<uint32_t>(data.size()));
  std::copy(data.begin(), data.end(), fork.begin() + kDataOffset + 4);
  unsigned char* m = h + mapOffset;
  std::memcpy(m, h, 16);
  PutBE16(m + 24, 28);  // type list
  PutBE16(m + 26, 50);  // name list (empty)
  PutBE16(m + 28, 0);   // one type
  PutBE32(m + 30, type);
  PutBE16(m + 34, 0);   // one resource
  PutBE16(m + 36, 10);  // its reference list, from the type list
  PutBE16(m + 38, static_cast<uint16_t>(id));
  PutBE16(m + 40, 0xFFFF);  // no name
  // attributes 0, data offset 0, handle 0
  return fork;
}
