// Label templates and the label-format file: the bundle's list of stock
// label sheets (Label/Labels.tmp in the resources folder, one template a
// line) and a sheet of the user's own kept in a file of type 'LATE'. Both
// read and write the setup's working copy labelBack2, whose lengths are
// then in thousandths of 1/720 inch.
#pragma once

#include <string>

#include "state/Shared.h"

constexpr int kTemplateListSize = 16640;  // the setup window's list text
constexpr const char* kTemplateFile = "/Label/Labels.tmp";

// Reads the template file (path; the bundle's when empty): appends one line
// per template to list (a zero-terminated text of listSize bytes; lines that
// would not fit are left out), "name W x Hmm A across x D down" and a
// carriage return, and applies the template currentSel (0-based) to
// labelBack2. The number of records started (the templates, and one more
// when the file ends with a line end), or -1 when the file cannot be opened.
int LoadLabelTemplates(char* list, int listSize, const std::string& path = "");

// The selected line of the template list.
extern int currentSel;

// The label-format file: labelBack2's 60 bytes as they stand. Reading a
// shorter file leaves the rest of labelBack2 as it was. The Write result is
// false when the file could not be written whole (the old one then stays).
bool QvReadLabelFormat(const std::string& path);
bool QvWriteLabelFormat(const std::string& path);
// The same through the open and save panels; saveFormat gives 1 when
// written, 0 when cancelled or not written (message 33).
void loadSavedFormat();
int saveFormat();
// Gives back the pointer it is given; nothing of the templates is read.
char* GetCurrentTemplate(char* p);
