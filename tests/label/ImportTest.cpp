// Import files: fields, quotes, separators and record ends of each mode,
// over-long fields and records, the second file, and import runs that make
// one output file per record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BatchKit.h"
#include "toolbox/Files.h"

using namespace batchtest;

namespace {

// Every record of the file in the given mode, its fields joined by '|'
// (empty fields after the last non-empty one left out).
std::vector<std::string> Records(const std::string& folder, const std::string& bytes, int mode) {
  const std::string path = folder + "/records.txt";
  WriteFile(path, bytes);
  impoMode = mode;
  EXPECT_EQ(QvOpenFile(path, 0, 0, fsRdPerm, &vimportRef), noErr);
  std::vector<std::string> records;
  for (int guard = 0; guard < 100; ++guard) {
    const int ended = GetImportItems();
    int last = 0;
    for (int f = 1; f <= kImportFields; ++f) {
      if (importItems[f - 1][0]) last = f;
    }
    std::string joined;
    for (int f = 1; f <= last; ++f) joined += (f > 1 ? "|" : "") + std::string(importItems[f - 1]);
    records.push_back(joined);
    if (ended) break;
  }
  QvImportForget(vimportRef);
  FSClose(vimportRef);
  vimportRef = 0;
  return records;
}

// A scripted import of 12-digit codes in the mode, as the script key
// "import" sets it: the field of the code, the first record, the title
// field and the number of records (kept one above).
void ScriptImport(const std::string& input, int mode, int field, int first, int title, int count) {
  SetPrefixed(reinterpret_cast<char*>(externalImport.file), input);
  externalImport.codeLength = 12;
  externalImport.importField = field;
  externalImport.firstRecord = first;
  externalImport.titleField = title;
  externalImport.recordCount = count + 1;
  impoMode = mode;
  background = 2;
}

std::string Numbers(int from, int to) {
  std::string s;
  for (int i = from; i <= to; ++i) s += (i > from ? "," : "") + std::to_string(i);
  return s;
}

}  // namespace

TEST_F(BatchTest, ImportRecordsInEachMode) {
  struct Case {
    const char* what;
    std::string bytes;
    int mode;
    std::vector<std::string> records;
  } cases[] = {
      {"quotes removed, not protecting", "a,\"b,c\",d", 0, {"a|b|c|d"}},
      {"quotes protecting", "a,\"b,c\",d", 4, {"a|b,c|d"}},
      {"record end between quotes", "\"a\rb\",c", 4, {"a", "b,c"}},
      {"CR LF: line feeds dropped", "1,2\r\n3,4\r\n", 0, {"1|2", "3|4", ""}},
      {"CR LF in mode 3 as well", "1,2\r\n3,4\r\n", 3, {"1|2", "3|4", ""}},
      {"LF records", "1,2\n3,4", 0, {"1|2", "3|4"}},
      {"an empty record between two line ends", "a\n\nb\r\rc\r\n\r\nd", 0, {"a", "", "b", "", "c", "", "d"}},
      {"tabs", "a\tb,c\rd\te", 1, {"a|b,c", "d|e"}},
      {"semicolons", "a;b\nc;d\n", 2, {"a|b", "c|d", ""}},
      {"no record end at all", "x,y", 0, {"x|y"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Records(folder, c.bytes, c.mode), c.records) << c.what;
  }
  // Line ends of every form in one file: four records in every mode but 3,
  // where the first line end, a carriage return, makes the records end at
  // carriage returns (the line feed of a pair dropped) and keeps the other
  // line feeds in their fields.
  for (int mode = 0; mode <= 4; ++mode) {
    const std::vector<std::string> records = mode == 3 ? std::vector<std::string>{"A", "B\nC", "D\n"}
                                                       : std::vector<std::string>{"A", "B", "C", "D", ""};
    EXPECT_EQ(Records(folder, "A\r\nB\nC\rD\n", mode), records) << "mode " << mode;
  }
  // Mode 3 in a file of line feeds: any line end ends a record.
  EXPECT_EQ(Records(folder, "a,b\nc\rd\r\ne", 3), (std::vector<std::string>{"a|b", "c", "d", "e"}));
  EXPECT_EQ(Records(folder, "x,y\r\"p\nq\",r", 3), (std::vector<std::string>{"x|y", "p\nq|r"}));
  // The first line end decides, quoted or not: a line feed here.
  EXPECT_EQ(Records(folder, "x,\"y\nz\"\r1,2", 3), (std::vector<std::string>{"x|y", "z", "1|2"}));
  EXPECT_TRUE(qvtest::Messages().empty()) << MessageTexts();
}

TEST_F(BatchTest, LongRecordsAreCutLongFieldsLeaveTheirRecordOutAndTheNextRecordStaysInStep) {
  QvImportResetNotices();
  const std::string longField(300, 'L');
  std::vector<std::string> records =
      Records(folder, Numbers(1, 25) + "\r" + longField + ",B\rC\r" + std::string(256, 'M') + "\rD", 0);
  ASSERT_EQ(records.size(), 5u);
  EXPECT_EQ(records[0], [] {
    std::string s;
    for (int i = 1; i <= 19; ++i) s += (i > 1 ? "|" : "") + std::to_string(i);
    return s;
  }());
  // No part of a record whose field was too long is taken for the whole.
  EXPECT_EQ(records[1], "");
  EXPECT_EQ(records[2], "C");
  EXPECT_EQ(records[3], "");
  EXPECT_EQ(records[4], "D");
  EXPECT_EQ(MessageNumbers(), (std::vector<int>{91, 90, 90}));
}

TEST_F(BatchTest, SecondFileLines) {
  const std::string path = folder + "/second.txt";
  WriteFile(path, std::string(300, 'x') + "\rshort\nline\r");
  short ref = 0;
  ASSERT_EQ(QvOpenFile(path, 0, 0, fsRdPerm, &ref), noErr);
  char line[256];
  EXPECT_EQ(std::string(fgetsCR(line, 254, ref)), std::string(254, 'x'));
  EXPECT_EQ(std::string(fgetsCR(line, 254, ref)), std::string(46, 'x'));
  EXPECT_EQ(std::string(fgetsCR(line, 254, ref)), "short\nline");
  EXPECT_EQ(std::string(fgetsCR(line, 254, ref)), "");
  QvImportForget(ref);
  FSClose(ref);
}

TEST_F(BatchTest, ImportRunNamesFilesByTheTitleField) {
  // Records 3 and 4 of ten, each line end form; field 1 names the file
  // (made safe as a name in the output folder), field 2 is the code.
  const std::string input = qvtest::ScratchDir("ImportRunInput") + "/codes.csv";
  for (const char* lineEnd : {"\r", "\n", "\r\n"}) {
    std::string bytes;
    for (int i = 0; i < 10; ++i) {
      const std::string name = i == 2 ? "../up" : i == 3 ? "\"x y\"" : "n" + std::to_string(i);
      bytes += name + ",50123456789" + std::to_string(i) + lineEnd;
    }
    WriteFile(input, bytes);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    qvtest::CaptureMessages();
    SetImportFile(input);
    background = 2;
    SetImportPanel("3", "1", "2");
    ProcessBarcodes();
    EXPECT_TRUE(qvtest::Messages().empty()) << MessageTexts();
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"-.-up.TXT", "x-y.TXT"})) << "line end " << int(lineEnd[0]);
    EXPECT_EQ(ReadFile(folder + "/x-y.TXT").find('\n'), std::string::npos);
    EXPECT_EQ(background, 2);
    EXPECT_EQ(vimportRef, 0);
    EXPECT_EQ(gfoldername[0], 0);  // the next import run asks for its folder again
    SetPrefixed(gfoldername, folder + "/");
  }
}

TEST_F(BatchTest, ImportRunEdges) {
  const std::string input = qvtest::ScratchDir("ImportEdgesInput") + "/codes.csv";
  WriteFile(input, "a,501234567890\rb,\rc,501234567891\r");
  SetImportFile(input);
  background = 2;

  // The first record beyond the end: nothing is made.
  SetImportPanel("7", "1", "5");
  ProcessBarcodes();
  EXPECT_TRUE(FilesIn(folder).empty());
  EXPECT_EQ(vimportRef, 0);
  EXPECT_EQ(MessageNumbers(), std::vector<int>{kMsgImportNoRecords});
  qvtest::CaptureMessages();

  // A record whose code is empty makes no file but counts: three records,
  // two files; the count stops the run before the end of the file.
  SetImportPanel("1", "1", "3");
  ProcessBarcodes();
  EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"a.TXT", "c.TXT"}));
  SetPrefixed(gfoldername, folder + "/");
  SetImportPanel("1", "1", "1");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  ProcessBarcodes();
  EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"a.TXT"}));
  EXPECT_TRUE(qvtest::Messages().empty()) << MessageTexts();

  // Title field 0: the made name (type and code with its check digit).
  SetPrefixed(gfoldername, folder + "/");
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  SetImportPanel("1", "0", "1");
  ProcessBarcodes();
  EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{MadeName(std::string(TeF) + " " + "5012345678900", ".TXT")}));

  // An import file that cannot be opened is reported.
  qvtest::CaptureMessages();
  SetImportFile(folder + "/missing.csv");
  ProcessBarcodes();
  EXPECT_EQ(MessageNumbers(), std::vector<int>{34});
  EXPECT_EQ(background, 2);
}

TEST_F(BatchTest, ImportPanelFieldsMissing) {
  struct Case {
    int entry;
    int message;
  } cases[] = {{kImpLength, 16}, {kImpFile, 17}, {kImpTemplate, 17}, {kImpFirst, 18}, {kImpTitle, 19}, {kImpCount, 20}};
  for (const Case& c : cases) {
    qvtest::CaptureMessages();
    SetImportPanel("1", "1", "1");
    QvSetPanelFieldText(kPanelImport, c.entry, "");
    background = 2;
    ProcessBarcodes();
    EXPECT_EQ(MessageNumbers(), std::vector<int>{c.message}) << c.entry;
  }
  EXPECT_TRUE(FilesIn(folder).empty());
}

TEST_F(BatchTest, ScriptedImport) {
  // The script's import: file, code length, the field of the code, first
  // record, title field and the record count kept one above.
  const std::string input = qvtest::ScratchDir("ScriptedImportInput") + "/codes.txt";
  WriteFile(input, "t1\t501234567890\nt2\t501234567891\nt3\t501234567892\n");
  ScriptImport(input, 1, 2, 2, 1, 2);
  ProcessBarcodes();
  EXPECT_TRUE(qvtest::Messages().empty()) << MessageTexts();
  EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"t2.TXT", "t3.TXT"}));
}

TEST_F(BatchTest, SecondFileStaysInStepWithTheRecords) {
  // One line of the second file per record, skipped records included.
  const std::string input = folder + "/codes.csv";
  WriteFile(input, "a,501234567890\rb,501234567891\rc,501234567892\r");
  WriteFile(folder + "/second.txt", "line 1\rline 2\rline 3\r");
  gPanelPick = "second.txt";
  SetImportFile(input);
  sepImp = 1;
  setItemData(0, 4);
  background = 2;
  SetImportPanel("2", "1", "1");
  ProcessBarcodes();
  EXPECT_TRUE(qvtest::Messages().empty()) << MessageTexts();
  EXPECT_STREQ(sepText, "line 2");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(impoFile) + 1, impoFile[0]), input);
  EXPECT_EQ(vimpoRef2, 0);

  // A second file that is not chosen ends the run with a message.
  qvtest::CaptureMessages();
  gPanelPick = "missing.txt";
  ProcessBarcodes();
  EXPECT_EQ(MessageNumbers(), std::vector<int>{34});
  EXPECT_EQ(vimportRef, 0);
}

TEST_F(BatchTest, ReadAheadNeverOutlivesItsFile) {
  // A file closed half read, and another opened under the same reference:
  // the second is read from its own start.
  WriteFile(folder + "/a.txt", "a1,a2,a3\r");
  WriteFile(folder + "/b.txt", "b1,b2\r");
  const unsigned char comma[2] = {1, ','}, cr[2] = {1, '\r'};
  char field[256], status;
  short ref = 0;
  ASSERT_EQ(QvOpenFile(folder + "/a.txt", 0, 0, fsRdPerm, &ref), noErr);
  GetNextItemFromFile(ref, comma, cr, field, 1, &status);
  EXPECT_STREQ(field, "a1");
  FSClose(ref);
  short ref2 = 0;
  ASSERT_EQ(QvOpenFile(folder + "/b.txt", 0, 0, fsRdPerm, &ref2), noErr);
  GetNextItemFromFile(ref2, comma, cr, field, 1, &status);
  EXPECT_STREQ(field, "b1");
  // Going back to the start reads the first field again.
  QvImportRewind(ref2);
  GetNextItemFromFile(ref2, comma, cr, field, 1, &status);
  EXPECT_STREQ(field, "b1");
  FSClose(ref2);
}

// A separator that only ends a record of 19 fields is no twentieth field, and
// a long record that the run passes over is not reported as cut.
TEST_F(BatchTest, NineteenFieldsWithATrailingSeparatorAndPassedOverRecords) {
  QvImportResetNotices();
  std::vector<std::string> records = Records(folder, Numbers(1, 19) + ",\r" + "A,B\r", 0);
  ASSERT_EQ(records.size(), 3u);  // the last record end is followed by an empty record
  EXPECT_EQ(records[1], "A|B");
  EXPECT_TRUE(MessageNumbers().empty()) << MessageTexts();

  std::filesystem::remove(folder + "/records.txt");
  const std::string input = qvtest::ScratchDir("PassedOverInput") + "/codes.csv";
  WriteFile(input, std::string(300, 'x') + "\ra,501234567890\r");
  SetImportFile(input);
  background = 2;
  SetImportPanel("2", "1", "1");
  ProcessBarcodes();
  EXPECT_TRUE(MessageNumbers().empty()) << MessageTexts();
  EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"a.TXT"}));
}

// A record the code type refuses makes no file and is reported once, with
// its record number; so is a record whose field was too long to hold.
TEST_F(BatchTest, RefusedRecordsWriteNothingAndAreReportedOnceByNumber) {
  const std::string input = qvtest::ScratchDir("RefusedRecordsInput") + "/codes.csv";
  WriteFile(input, "A,590123412345\nB,59012341234X\n" + std::string(300, 'L') + ",400638133393\nD,400638133394\n");
  for (const int kind : {int(kOutText), int(kOutEps)}) {
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    SetPrefixed(gfoldername, folder + "/");
    qvtest::CaptureMessages();
    tool = kind;
    SetImportFile(input);
    background = 2;
    SetImportPanel("1", "1", "9");
    ProcessBarcodes();
    const char* extension = kind == kOutText ? ".TXT" : ".EPS";
    EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{std::string("A") + extension, std::string("D") + extension}))
        << kind;
    ASSERT_EQ(qvtest::Messages().size(), 2u) << MessageTexts();
    EXPECT_EQ(qvtest::Messages()[0].text.rfind("Record 2 of the import file: ", 0), 0u) << MessageTexts();
    EXPECT_EQ(qvtest::Messages()[1].number, kMsgImportFieldCut);
    EXPECT_EQ(qvtest::Messages()[1].text.rfind("Record 3 of the import file: ", 0), 0u) << MessageTexts();
  }
  // Messages after the run name no record.
  qvtest::CaptureMessages();
  Message(kMsgImportNotOpened);
  EXPECT_EQ(qvtest::Messages().at(0).text.find("Record"), std::string::npos);
}

// A record refused for a character the program cannot hold makes no code,
// not even of the text its template holds besides the fields; nor does the
// empty record a read past the file's last one gives.
TEST_F(BatchTest, ARefusedRecordMakesNoCodeOfItsTemplatesOwnText) {
  const std::string input = qvtest::ScratchDir("RefusedTemplateInput") + "/codes.csv";
  WriteFile(input, "A,12\nB,3\xC5\x81\nC,45\n");
  QvLabelItem(labelParts[0])->code = kCodeCode128;
  SetImportFile(input);
  background = 2;
  SetImportPanel("1", "1", "9", "QV-<<2>>");
  ProcessBarcodes();
  EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"A.TXT", "C.TXT"}));
  ASSERT_EQ(MessageNumbers(), std::vector<int>{kMsgImportCharacterRefused}) << MessageTexts();
  EXPECT_EQ(qvtest::Messages()[0].text.rfind("Record 2 of the import file: ", 0), 0u) << MessageTexts();
}

// Mode 3 of a file whose lines end with carriage returns: a line feed in a
// field stays in it (the name of the file shows it as '-'), and the line
// feed of a carriage return and line feed pair begins no field.
TEST_F(BatchTest, ImportRunInMode3KeepsLineFeedsInItsFields) {
  const std::string input = qvtest::ScratchDir("Mode3Input") + "/codes.csv";
  WriteFile(input, "zero,501234567893\rone\ntwo,501234567890\rthree,501234567891\r\nfour,501234567892\r");
  qvtest::CaptureMessages();
  ScriptImport(input, 3, 2, 1, 1, 4);
  ProcessBarcodes();
  EXPECT_TRUE(qvtest::Messages().empty()) << MessageTexts();
  EXPECT_EQ(FilesIn(folder), (std::vector<std::string>{"four.TXT", "one-two.TXT", "three.TXT", "zero.TXT"}));
}

// An import that selects nothing says so and writes nothing.
TEST_F(BatchTest, ImportsThatSelectNothingAreReported) {
  const std::string inputs = qvtest::ScratchDir("SelectNothingInput");
  WriteFile(inputs + "/three.csv", "a,501234567890\r\nb,501234567891\r\nc,501234567892\r\n");
  WriteFile(inputs + "/empty.csv", "");
  struct Case {
    const char* what;
    const char* file;
    int field, first, title, count;
    int message;
  } cases[] = {
      {"field 20 is never filled", "three.csv", 20, 1, 1, 3, kMsgImportSelectsNothing},
      {"field 21", "three.csv", 21, 1, 1, 3, kMsgImportSelectsNothing},
      {"field 0", "three.csv", 0, 1, 1, 3, kMsgImportSelectsNothing},
      {"title field 20", "three.csv", 2, 1, 20, 3, kMsgImportSelectsNothing},
      {"title field -1", "three.csv", 2, 1, -1, 3, kMsgImportSelectsNothing},
      {"no records", "three.csv", 2, 1, 1, 0, kMsgImportSelectsNothing},
      {"first record past the end", "three.csv", 2, 4, 1, 3, kMsgImportNoRecords},
      {"first record far past the end", "three.csv", 2, 9, 1, 3, kMsgImportNoRecords},
      {"an empty file", "empty.csv", 2, 1, 1, 3, kMsgImportNoRecords},
  };
  for (const Case& c : cases) {
    qvtest::CaptureMessages();
    const std::string input = inputs + "/" + c.file;
    SetPrefixed(reinterpret_cast<char*>(externalImport.file), input);
    externalImport.codeLength = 12;
    externalImport.importField = c.field;
    externalImport.firstRecord = c.first;
    externalImport.titleField = c.title;
    externalImport.recordCount = c.count + 1;
    impoMode = 0;
    background = 2;
    ProcessBarcodes();
    EXPECT_EQ(MessageNumbers(), std::vector<int>{c.message}) << c.what << "\n" << MessageTexts();
    EXPECT_TRUE(FilesIn(folder).empty()) << c.what;
    EXPECT_EQ(vimportRef, 0) << c.what;
  }
  // The last record selected: made, without a message.
  qvtest::CaptureMessages();
  externalImport.firstRecord = 3;
  SetPrefixed(reinterpret_cast<char*>(externalImport.file), inputs + "/three.csv");
  externalImport.importField = 2;
  externalImport.titleField = 1;
  ProcessBarcodes();
  EXPECT_TRUE(qvtest::Messages().empty()) << MessageTexts();
  EXPECT_EQ(FilesIn(folder), std::vector<std::string>{"c.TXT"});
}
