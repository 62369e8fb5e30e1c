// The commands of README.md as its reader types them, and the check of a
// file that a script of it writes: the README's examples are run as written.
#pragma once

#include <string>
#include <vector>

namespace qvtest {

struct ReadmeCommand {
  std::string line;    // the command, a line ended by a backslash joined to the next
  std::string answer;  // what a "# → ..." line right after it says the command answers
};

// The commands of the README's code blocks that begin with one of the
// prefixes, in the README's order, as tools/readme_commands.py reads them
// (lines indented four spaces or more past the text before them; a usage
// form with a '<placeholder>' is left out). With a file, that file's: the
// guide that Help opens (an HTML page) has its examples in <pre> elements.
std::vector<ReadmeCommand> ReadmeCommands(const std::vector<std::string>& prefixes, const std::string& file = "");

// The guide that Help opens, in the source tree.
std::string GuidePath();

// The words of a command line as bash reads them (quotes taken away; no
// variable, glob or command in it is expanded). Empty when bash refuses it.
std::vector<std::string> ShellWords(const std::string& line);

// The command line with every occurrence of from replaced by to, in one pass
// (to may hold from), to quoted for bash where it stands (bare, or inside
// single or double quotes), so that a path with blanks or quotes stays one
// word.
std::string ReplaceInCommand(const std::string& line, const std::string& from, const std::string& to);

// The value of a key of a script string (key:"value" or key:'value'); empty
// when the script has no such key.
std::string ScriptValue(const std::string& script, const std::string& key);

// Whether an answer matches the README's "# → ..." text: the parts of the
// text between its "..." appear in it in order, the first at its start.
bool AnswerMatches(const std::string& answer, const std::string& readme);

// A file a script wrote, and the code type and data the script named.
struct ScriptFile {
  std::string path, type, data;
};

// The parts of a script's import value (mode, file, length, field, first,
// title, count); empty when the script has none.
std::vector<std::string> ImportParts(const std::string& script);
// The files an import script writes, one a record of its comma-separated
// import file (read in workDir): each named by the saveto folder and the
// record's title field (a path relative to workDir), holding the code of its
// code field.
std::vector<ScriptFile> ImportScriptFiles(const std::string& script, const std::string& workDir);
// Checks each file for its code: an EPS, PostScript or PDF file renders in
// Ghostscript (one run for all) and decodes to the data (with its check
// digit) where zxing-cpp reads the code type, or at least shows the code; a
// text file holds the code's rows as UTF-16.
void ExpectScriptFiles(const std::vector<ScriptFile>& files);

}  // namespace qvtest
