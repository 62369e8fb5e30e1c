/*
 * Reads commands and their answers out of the documentation, adapts them to a test, and checks the
 * files that import scripts produce. Commands come from a Python helper as records; their words
 * can be split, their paths replaced and their answers compared with real ones. For an import
 * script, its text and data file are turned into a list of expected files, which are then checked
 * on disk: text by its byte-order mark and content, the rest by rendering and, where the format is
 * known, decoding. No state is kept between calls.
 */
#include "common/Readme.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "common/AppRun.h"
#include "common/Decode.h"
#include "common/Ghostscript.h"
#include "common/TestKit.h"

namespace qvtest {

namespace {

bool StartsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// Letters and digits only: how a code's data and its decoded text compare
// (GS1 parentheses and the like are not in the bars).
std::string Plain(const std::string& text) {
  std::string out;
  for (const char c : text)
    if (std::isalnum(static_cast<unsigned char>(c))) out += c;
  return out;
}

}  // namespace

std::vector<ReadmeCommand> ReadmeCommands(const std::vector<std::string>& prefixes, const std::string& file) {
  // The README's reader is tools/readme_commands.py, which the slow commands
  // run by as well: "command US answer NUL" records.
  std::vector<std::string> argv{kPython, std::string(QV_SOURCE_DIR) + "/tools/readme_commands.py", "list",
                                file.empty() ? std::string(QV_SOURCE_DIR) + "/README.md" : file};
  argv.insert(argv.end(), prefixes.begin(), prefixes.end());
  std::string out, err;
  std::vector<ReadmeCommand> commands;
  // A failed helper is recorded as a test failure and gives an empty list, so callers can still
  // loop over the result.
  if (RunCapture(argv, &out, &err) != 0) {
    ADD_FAILURE() << err;
    return commands;
  }
  for (size_t at = 0, end; (end = out.find('\0', at)) != std::string::npos; at = end + 1) {
    const std::string record = out.substr(at, end - at);
    const size_t unit = record.find('\x1f');
    // A record without the separator is a command with an empty answer.
    commands.push_back({record.substr(0, unit), unit == std::string::npos ? "" : record.substr(unit + 1)});
  }
  return commands;
}

std::string GuidePath() { return std::string(QV_SOURCE_DIR) + "/resources/help/index.html"; }

std::vector<std::string> ShellWords(const std::string& line) {
  // Python's shlex splits as a POSIX shell does, and expands nothing; each
  // word ends in a zero byte.
  std::string out, err;
  std::vector<std::string> words;
  if (RunCapture({kPython, "-c",
                  "import shlex, sys; sys.stdout.write(''.join(w + '\\0' for w in shlex.split(sys.argv[1], "
                  "comments=True)))",
                  line},
                 &out, &err) != 0)
    return words;
  // Each word ends in a zero byte, rather than being parted by one, so an empty word such as '' is
  // kept.
  for (size_t at = 0, end; (end = out.find('\0', at)) != std::string::npos; at = end + 1)
    words.push_back(out.substr(at, end - at));
  return words;
}

// Copies the line while tracking the quote it is in, so that the new text stays literal wherever
// it lands. Outside quotes it is wrapped in single ones: /tmp/it's.pdf goes in as
// '/tmp/it'\''s.pdf'. Inside double quotes the characters special there get a backslash, and
// inside single quotes just the apostrophe needs care.
std::string ReplaceInCommand(const std::string& line, const std::string& from, const std::string& to) {
  char quote = 0;  // the quote the scan is inside: ', " or none
  std::string out;
  for (size_t i = 0; i < line.size();) {
    if (!from.empty() && line.compare(i, from.size(), from) == 0) {
      if (quote == 0) out += '\'';
      for (const char c : to) {
        if (quote == '"' && std::strchr("\\\"$`", c)) out += '\\';
        if (quote != '"' && c == '\'') out += "'\\'";  // ends the quote, an escaped ', opens it again
        out += c;
      }
      if (quote == 0) out += '\'';
      i += from.size();
      continue;
    }
    const char c = line[i++];
    out += c;
    // The pair is copied together so that an escaped quote does not change the state. Within
    // single quotes a backslash is an ordinary character.
    if (c == '\\' && quote != '\'' && i < line.size()) {
      out += line[i++];  // an escaped character
    } else if (c == '\'' || c == '"') {
      if (quote == 0) quote = c;
      else if (quote == c) quote = 0;
    }
  }
  return out;
}

std::string ScriptValue(const std::string& script, const std::string& key) {
  for (size_t at = script.find(key + ":"); at != std::string::npos; at = script.find(key + ":", at + 1)) {
    // The key itself, not the end of a longer one.
    if (at > 0 && std::isalpha(static_cast<unsigned char>(script[at - 1]))) continue;
    // The value's quote must follow the colon directly, with no space; otherwise the search goes
    // on to the next place the key occurs.
    const size_t open = at + key.size() + 1;
    if (open >= script.size() || (script[open] != '"' && script[open] != '\'')) continue;
    const size_t close = script.find_first_of("\"'", open + 1);
    if (close == std::string::npos) return "";
    return script.substr(open + 1, close - open - 1);
  }
  return "";
}

std::vector<std::string> ImportParts(const std::string& script) {
  std::vector<std::string> parts;
  std::stringstream list(ScriptValue(script, "import"));
  for (std::string p; std::getline(list, p, ',');) parts.push_back(p);
  return parts;
}

std::vector<ScriptFile> ImportScriptFiles(const std::string& script, const std::string& workDir) {
  std::vector<ScriptFile> files;
  const std::vector<std::string> parts = ImportParts(script);
  if (parts.size() != 7) return files;
  // The script counts fields from 1, the vector from 0. A field number of 0 wraps to the largest
  // size_t, which the bounds check below turns away.
  const size_t codeField = std::stoul(parts[3]) - 1, titleField = std::stoul(parts[5]) - 1;
  const std::string folder = ScriptValue(script, "saveto"), type = ScriptValue(script, "type");
  std::ifstream in(workDir + "/" + parts[1]);
  for (std::string line; std::getline(in, line);) {
    // The record's fields, split at its commas.
    std::vector<std::string> fields(1);
    for (const char c : line) {
      if (c == ',') fields.emplace_back();
      else if (c != '\r') fields.back() += c;
    }
    // Lines too short to hold both fields, blank ones among them, name no file.
    if (codeField < fields.size() && titleField < fields.size())
      files.push_back({folder + fields[titleField], type, fields[codeField]});
  }
  return files;
}

// Takes "..." in the documented answer as any text: the pieces between must occur in order, the
// first at the very start. "Wrote ... files" matches "Wrote 12 files in 3 s", since whatever
// follows the last piece is accepted.
bool AnswerMatches(const std::string& answer, const std::string& readme) {
  size_t at = 0;
  bool first = true;
  for (size_t from = 0;;) {
    const size_t dots = readme.find("...", from);
    const std::string part = readme.substr(from, dots == std::string::npos ? std::string::npos : dots - from);
    const size_t found = answer.find(part, at);
    if (found == std::string::npos || (first && found != 0)) return false;
    at = found + part.size();
    first = false;
    if (dots == std::string::npos) return true;
    from = dots + 3;
  }
}

void ExpectScriptFiles(const std::vector<ScriptFile>& files) {
  std::vector<GsPage> pages;
  // Runs in step with pages, so a render's index leads back to its script file although missing
  // and text files are left out of both.
  std::vector<const ScriptFile*> rendered;
  for (const ScriptFile& f : files) {
    SCOPED_TRACE(f.path);
    if (!std::filesystem::is_regular_file(f.path)) {
      ADD_FAILURE() << "not written";
      continue;
    }
    const std::string extension = std::filesystem::path(f.path).extension().string();
    if (extension == ".txt") {
      const std::string bytes = ReadFile(f.path);
      EXPECT_TRUE(StartsWith(bytes, "\xFF\xFE") || StartsWith(bytes, "\xFE\xFF")) << "a byte-order mark";
      EXPECT_FALSE(ElementStringOfTextFile(f.path).empty());
      continue;
    }
    if (extension == ".pdf") {
      std::string out, err;
      EXPECT_EQ(RunCapture({"qpdf", "--check", f.path}, &out, &err), 0) << out << err;
    }
    pages.push_back({f.path, {}});
    rendered.push_back(&f);
  }
  static const std::map<std::string, std::string> kFormats = {
      {"EAN 13", "EAN-13"}, {"EAN 8", "EAN-8"}, {"UPC A", "UPC-A"}, {"Code 128", "Code128"}, {"GS1 128", "Code128"}};
  const std::vector<GsRender> renders = RenderEachWithGhostscript(pages, 400);
  for (size_t i = 0; i < renders.size(); ++i) {
    const ScriptFile& f = *rendered[i];
    SCOPED_TRACE(f.path);
    // A failed ASSERT leaves the function, so the renders after this one are not looked at.
    ASSERT_TRUE(renders[i].ok) << renders[i].log;
    const auto format = kFormats.find(f.type);
    if (format == kFormats.end()) {
      // No reader for it: the code is there.
      size_t dark = 0;
      for (const uint8_t p : renders[i].bitmap.px) dark += p < 128;
      EXPECT_GT(dark, 0u);
      continue;
    }
    const Decoded d = DecodeBitmap(renders[i].bitmap, format->second);
    EXPECT_TRUE(d.ok) << f.type << " " << f.data;
    // A prefix is enough because the bars may carry more than the data given: 590123412345 is read
    // back as 5901234123457, with its check digit.
    EXPECT_EQ(Plain(d.text).rfind(Plain(f.data), 0), 0u) << d.text << " for " << f.data;
  }
}

}  // namespace qvtest
