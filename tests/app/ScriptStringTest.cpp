// The script-string parser: pairs, quotes, blanks, ends, limits, and the
// code-settings-only mode of settings comments.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "app/ScriptStrings.h"
#include "app/ShellWindows.h"
#include "state/Shared.h"
#include "common/Pascal.h"
#include "codes/Codes.h"
#include "common/Messages.h"
#include "toolbox/Resources.h"

namespace {

// Feeds script strings to ConvertString and checks the globals, main fields and captured messages
// it leaves behind. The second argument picks the mode: 0 for a script from an event, 1 for a
// settings comment, which may change code settings only. The table test resets the shared state,
// seeds some globals and then converts, so a global still at its seed shows a pair that was not
// applied. The last test sends random text to ConvertString and to the option, import and colour
// parsers; it has no expectations of its own and relies on the sanitizers to report a bad access.
struct ParserCase {
  const char* what;
  std::string script;
  // Runs after ConvertString and reads the globals. A plain function pointer would not do, because
  // the case with 252 characters of data captures its expected string.
  std::function<void()> check;
  int message = 0;  // the one message the script raises, 0 for none
};

TEST(ScriptString, ParserCases) {
  // 256 characters are too long for a value and for a key alike. The data limit is lower and
  // raises its own message: 252 characters are taken, 253 are refused.
  const std::string long256(256, '7');
  const std::string data252(252, '5');
  const std::string data253(253, '5');
  const ParserCase cases[] = {
      {"data with add-on, then the type", R"({data:"012345678901|12",type:"EAN 13"})",
       [] {
         // The bar splits the value: 12 characters go to the main code, the 2 after it to the
         // add-on, and both the copies and the lengths must follow.
         EXPECT_STREQ(chMainCode, "012345678901");
         EXPECT_STREQ(chMainCode2, "012345678901");
         EXPECT_EQ(len1, 12);
         EXPECT_EQ(len11, 12);
         EXPECT_STREQ(chAddCode, "12");
         EXPECT_STREQ(chAddCode2, "12");
         EXPECT_EQ(len2, 2);
         EXPECT_EQ(code, kCodeEAN13);
         EXPECT_STREQ(TeF, "EAN 13");
         EXPECT_EQ(gglen, 12);
         EXPECT_STREQ(QvMainFieldText(kFieldCode), "012345678901");
         EXPECT_STREQ(QvMainFieldText(kFieldAddOn), "12");
         // An ASSERT in a lambda leaves only the lambda. Here that is enough to keep the next line
         // from dereferencing a null handle.
         ASSERT_NE(externalH, nullptr);
         EXPECT_STREQ(*externalH, "012345678901");
       }},
      {"data without add-on empties the add-on", R"({data:"4711"})",
       [] {
         EXPECT_STREQ(chMainCode, "4711");
         EXPECT_STREQ(chAddCode, "");
         EXPECT_EQ(len2, 0);
         EXPECT_EQ(len22, 0);
       }},
      {"one blank after the brace and after a comma", R"({ size:"50", height:"20"})",
       [] {
         EXPECT_EQ(Siz, 50);
         EXPECT_EQ(Hei, 20);
       }},
      {"two blanks after a comma: the script is not read on", R"({size:"50",  height:"20"})",
       [] {
         // Pairs take effect as they are read: size was applied before the second blank was met,
         // and stays applied although the script is then refused. Height keeps its seed of 1.
         EXPECT_EQ(Siz, 50);
         EXPECT_EQ(Hei, 1);
       },
       kMsgScriptUnreadable},
      {"a blank before the opening quote would start the value with the quote", R"({size: "50",height:"20"})",
       [] {
         EXPECT_EQ(Siz, 1);
         EXPECT_EQ(Hei, 1);
       },
       kMsgScriptUnreadable},
      {"apostrophes and double quotes are the same", R"({size:'75',height:"30"})",
       [] {
         EXPECT_EQ(Siz, 75);
         EXPECT_EQ(Hei, 30);
       }},
      {"two apostrophes: an empty value", R"({data:'',size:"60"})",
       [] {
         EXPECT_STREQ(chMainCode, "");
         EXPECT_EQ(len1, 0);
         // Empty data leaves no handle at all, rather than a handle to an empty string.
         EXPECT_EQ(externalH, nullptr);
         EXPECT_EQ(Siz, 60);
       }},
      {"two double quotes as the last pair: no spot colour", R"({colour:"0 0 0 100",spotname:""})",
       [] {
         EXPECT_EQ(customColour, 0);
         EXPECT_EQ(customCol[0], 0);
         EXPECT_EQ(black2, 100);
       }},
      {"two double quotes before another pair: an empty value", R"({spotname:"",data:"123"})",
       [] {
         // The loop seeds customColour with 1, so the 0 proves that the empty spot name was
         // carried out and not just skipped.
         EXPECT_EQ(customColour, 0);
         EXPECT_STREQ(chMainCode, "123");
       }},
      {"two double quotes as the last pair: an empty value, not a quote", R"({size:"60", data:""})",
       [] {
         EXPECT_STREQ(chMainCode, "");
         EXPECT_EQ(len1, 0);
         EXPECT_EQ(Siz, 60);
       }},
      {"a key in neither table does nothing", R"({colour2:"5 5 5 5",size:"40"})",
       [] {
         // The seed 9 survives, so colour2 is not taken for colour with something after it, which
         // would have put 5 here. No message is raised and the next pair still applies.
         EXPECT_EQ(cyan2, 9);
         EXPECT_EQ(Siz, 40);
       }},
      {"missing closing brace: nothing applies", R"({size:"40",height:"20")",
       [] {
         // The closing brace is looked for before any pair applies; otherwise size, complete and
         // valid, would already be 40 here. Faults between pairs, by contrast, leave the earlier
         // pairs applied.
         EXPECT_EQ(Siz, 1);
         EXPECT_EQ(Hei, 1);
       },
       kMsgScriptUnreadable},
      {"missing closing quote and brace", R"({size:"40)", [] { EXPECT_EQ(Siz, 1); }, kMsgScriptUnreadable},
      {"a lone brace", "{", [] { EXPECT_EQ(Siz, 1); }, kMsgScriptUnreadable},
      {"a brace inside a value ends the script early: refused", R"({data:"59}01",size:"40"})",
       [] {
         // The script ends at the first closing brace, the one after 59. What follows counts as
         // text after the end, which refuses the script before its first pair.
         EXPECT_STREQ(chMainCode, "old");
         EXPECT_EQ(Siz, 1);
       },
       kMsgScriptUnreadable},
      // A value holds no quote: one inside it would end the value there and
      // have the rest read as pairs, so the script is refused, never cut.
      {"a double quote inside a value in apostrophes: refused from there on", R"({size:"40",data:'59"01',height:"20"})",
       [] {
         // Size stands before the fault and keeps its 40; data and everything after it are left at
         // their seeds.
         EXPECT_EQ(Siz, 40);
         EXPECT_STREQ(chMainCode, "old");
         EXPECT_EQ(Hei, 1);
       },
       kMsgScriptUnreadable},
      {"an apostrophe inside a value in double quotes: refused", R"({data:"59'01",size:"40"})",
       [] {
         EXPECT_STREQ(chMainCode, "old");
         EXPECT_EQ(Siz, 1);
       },
       kMsgScriptUnreadable},
      {"a quote inside the last value: refused", R"({size:"40",data:'59"01'})",
       [] { EXPECT_STREQ(chMainCode, "old"); }, kMsgScriptUnreadable},
      {"text between a value and its comma: refused", R"({data:"5901" ,size:"40"})",
       [] {
         EXPECT_STREQ(chMainCode, "old");
         EXPECT_EQ(Siz, 1);
       },
       kMsgScriptUnreadable},
      {"blanks after the last value", "{size:\"40\"  }", [] { EXPECT_EQ(Siz, 40); }},
      {"no brace: nothing, with a message", R"(size:"40")", [] { EXPECT_EQ(Siz, 1); }, kMsgScriptUnreadable},
      {"a key without a colon applies nothing", R"({size})", [] { EXPECT_EQ(Siz, 1); }},
      {"an empty pair list", "{}", [] { EXPECT_EQ(Siz, 1); }},
      {"text before the brace is ignored, blanks after it too", "x{size:\"40\"} \r\n",
       [] { EXPECT_EQ(Siz, 40); }},
      {"text after the closing brace: nothing applies", R"(x{size:"40"}height:"20")",
       [] {
         EXPECT_EQ(Siz, 1);
         EXPECT_EQ(Hei, 1);
       },
       kMsgScriptUnreadable},
      {"a value of 256 characters is refused, the next pair applies",
       "{size:\"" + long256 + "\",height:\"20\"}",
       [] {
         // Only the overlong pair is dropped. Unlike an unreadable script, this one is read on, so
         // height becomes 20.
         EXPECT_EQ(Siz, 1);
         EXPECT_EQ(Hei, 20);
       },
       kMsgScriptPairTooLong},
      {"a key of 256 characters is refused", "{" + long256 + ":\"1\",height:\"20\"}", [] { EXPECT_EQ(Hei, 20); },
       kMsgScriptPairTooLong},
      {"data of 252 characters applies", "{data:\"" + data252 + "\"}",
       [data252] {
         EXPECT_EQ(std::string(chMainCode), data252);
         EXPECT_EQ(len1, 252);
       }},
      {"data of 253 characters is refused", "{data:\"" + data253 + "\"}", [] { EXPECT_STREQ(chMainCode, "old"); },
       kMsgScriptDataTooLong},
      {"negative height: overall height, made positive", R"({height:"-30"})",
       [] {
         // The sign is moved into lMode and the height stored as 30. The seed 1 in lMode is kept
         // and bit 4 is added, giving 5; a positive height leaves lMode at 1.
         EXPECT_EQ(Hei, 30);
         EXPECT_EQ(cuHei, 30);
         EXPECT_EQ(lMode, 4 | 1);
       }},
      {"height is capped at 200", R"({height:"250"})",
       [] {
         // 250 lies within the accepted range, which goes to 999, so it is lowered to 200 without
         // a message. A value outside the range would be refused instead.
         EXPECT_EQ(Hei, 200);
         EXPECT_EQ(cuHei, 200);
         EXPECT_EQ(lMode, 1);
       }},
      {"size sets the target length too; bwr resets the step", R"({size:"87.6",bwr:"15"})",
       [] {
         EXPECT_DOUBLE_EQ(Siz, 87.6);
         // The target length takes the whole part of the size: 87.6 gives 87, where rounding would
         // give 88.
         EXPECT_EQ(cLength, 87);
         EXPECT_EQ(BWidthRed, 15);
         EXPECT_EQ(BW, 0);
       }},
      {"a size that is no number is refused", R"({size:"abc"})", [] { EXPECT_EQ(Siz, 1); }, kMsgScriptBadNumber},
      {"an item that is no number is refused; item is left", R"({item:"x"})", [] { EXPECT_EQ(globIte, 6); },
       kMsgScriptNoSuchItem},
      {"inf is no number", R"({size:"inf"})", [] { EXPECT_EQ(Siz, 1); }, kMsgScriptBadNumber},
      {"nan is no number", R"({height:"NaN"})", [] { EXPECT_EQ(Hei, 1); }, kMsgScriptBadNumber},
      {"an exponent is not taken", R"({size:"1e309"})", [] { EXPECT_EQ(Siz, 1); }, kMsgScriptBadNumber},
      {"a number with letters after it", R"({size:"50mm"})", [] { EXPECT_EQ(Siz, 1); }, kMsgScriptBadNumber},
      {"a size beyond the field's range", R"({size:"300"})", [] { EXPECT_EQ(Siz, 1); }, kMsgScriptBadNumber},
      {"a size below it", R"({size:"9.99"})", [] { EXPECT_EQ(Siz, 1); }, kMsgScriptBadNumber},
      {"a height of 0 makes no bars", R"({height:"0"})", [] { EXPECT_EQ(Hei, 1); }, kMsgScriptBadNumber},
      {"a bar width reduction that is no number", R"({bwr:"x"})", [] { EXPECT_EQ(BWidthRed, 0); },
       kMsgScriptBadNumber},
      {"bwr takes the whole part", R"({bwr:"-12.7"})", [] { EXPECT_EQ(BWidthRed, -12); }},
      {"item, def and the printing keys", R"({item:"3",def:'',number:"12",cutter:"2",showprint:"1",printer:"EZ4"})",
       [] {
         EXPECT_EQ(globIte, 3);
         EXPECT_EQ(fileDia, 2);
         EXPECT_EQ(nLabels, 12);
         EXPECT_EQ(cutter, 2);
         EXPECT_EQ(printScreen, 1);
         // The printer name sets two globals: EZ4 is model 1 in thermalIte, and thermalPrint turns
         // thermal printing on.
         EXPECT_EQ(thermalIte, 1);
         EXPECT_EQ(thermalPrint, 1);
       }},
      // The printing keys' numbers are refused where they enter, the setting
      // kept: a count the print window cannot ask for, a cutter that is no
      // whole number, a print screen switch the preferences file cannot keep.
      {"a number of labels that is no number", R"({number:"abc"})", [] { EXPECT_EQ(nLabels, 4); },
       kMsgHowManyRange},
      {"a number of labels below 1", R"({number:"-5"})", [] { EXPECT_EQ(nLabels, 4); }, kMsgHowManyRange},
      {"a number of labels past what a count holds", R"({number:"2147483648"})", [] { EXPECT_EQ(nLabels, 4); }, kMsgHowManyRange},
      {"the most labels, blanks around", R"({number:" 2147483647 "})", [] { EXPECT_EQ(nLabels, 2147483647); }},
      {"more labels than a sheet of 9999", R"({number:"12800"})", [] { EXPECT_EQ(nLabels, 12800); }},
      {"a cutter that is no whole number", R"({cutter:"2.5"})", [] { EXPECT_EQ(cutter, 4); }, kMsgScriptBadNumber},
      {"a print screen switch other than 0 or 1", R"({showprint:"7"})", [] { EXPECT_EQ(printScreen, 4); },
       kMsgScriptBadNumber},
      {"continuous and stripper: OFF, ON, a lone F", R"({continuous:"OFF",stripper:"ON"})",
       [] {
         EXPECT_EQ(continuous, 0);
         EXPECT_EQ(stripper, 1);
       }},
      {"continuous with leading blanks and a lone F", R"({continuous:"  OFF",stripper:"F"})",
       [] {
         EXPECT_EQ(continuous, 0);
         // A lone F does not count as OFF, so the stripper is switched on.
         EXPECT_EQ(stripper, 1);
       }},
      {"export with a path", R"({export:"/tmp/out/code.eps"})",
       [] {
         EXPECT_EQ(export2, 1);
         // export stores the path as a C string with fileDia 4, while saveto stores a
         // length-prefixed folder in the same buffer with fileDia 3. Code reading globFolS must
         // know which form it holds.
         EXPECT_STREQ(reinterpret_cast<const char*>(globFolS), "/tmp/out/code.eps");
         EXPECT_EQ(fileDia, 4);
       }},
      // No path, and nobody at a display to ask for the place: refused,
      // nothing set.
      {"export without a path", R"({export:''})",
       [] {
         EXPECT_EQ(export2, 0);
         EXPECT_EQ(globFolS[0], 0);
         EXPECT_EQ(fileDia, 0);
       },
       kMsgExportNamesNothing},
      {"export without a path, in double quotes", R"({export:"", saved:"eps"})",
       [] {
         EXPECT_EQ(export2, 0);
         EXPECT_EQ(globFolS[0], 0);
         EXPECT_EQ(fileDia, 0);
         // The refused export does not stop the script: the saved pair after it still selects EPS.
         EXPECT_EQ(tool, kOutEps);
       },
       kMsgExportNamesNothing},
      {"saveto: a length-prefixed folder", R"({saveto:"/tmp/codes",saved:"eps"})",
       [] {
         EXPECT_EQ(qvtest::Pascal(globFolS), "/tmp/codes");
         // The folder has 10 characters: byte 0 holds the length, bytes 1 to 10 the text, and byte
         // 11 must be a closing zero.
         EXPECT_EQ(globFolS[11], 0);
         EXPECT_EQ(fileDia, 3);
         EXPECT_EQ(tool, kOutEps);
         EXPECT_EQ(ill, kIllAi88);
       }},
      {"saveto of 255 characters does not fit", "{saveto:\"" + std::string(255, 'f') + "\"}",
       [] {
         // With its length byte and closing zero, a name of 255 characters would take 257 bytes.
         // The refusal leaves the length byte at 0, so no cut folder name remains.
         EXPECT_EQ(globFolS[0], 0);
         EXPECT_EQ(fileDia, 0);
       },
       kMsgScriptNameTooLong},
      {"a backslash is data in a script", R"({data:"\1(01)12345"})",
       [] { EXPECT_STREQ(chMainCode, "\\1(01)12345"); }},
  };
  for (const ParserCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The resets come before the seeds below, so that they cannot wipe them, and keep one case
    // from passing on what an earlier one left.
    QvResetSharedRecords();
    QvResetMainFields();
    qvtest::CaptureMessages();
    std::strcpy(chMainCode, "old");
    Siz = 1;
    Hei = 1;
    lMode = 1;
    cyan2 = 9;
    globIte = 6;
    nLabels = cutter = printScreen = 4;
    customColour = 1;
    customCol[0] = 1;
    // Together with the length byte 1 above, this makes a spot colour named X, which the spotname
    // cases must clear.
    customCol[1] = 'X';
    ConvertString(c.script.c_str(), 0);
    c.check();
    if (c.message) {
      // Exactly one message is required, and the ASSERT keeps the next line from indexing an empty
      // list. If it fails, the cases after it do not run.
      ASSERT_EQ(qvtest::Messages().size(), 1u);
      EXPECT_EQ(qvtest::Messages()[0].number, c.message);
    } else {
      EXPECT_TRUE(qvtest::Messages().empty());
    }
    // ConvertString leaves its mode argument in local, which parseColour consults later, so a
    // script from an event must leave 0.
    EXPECT_EQ(local, 0);
    DisposeHandle(externalH);
  }
}

// Message 79 names the setting that refused a number, the value and what
// the setting takes, for every key and option word that raises it: the
// message's own text speaks of no one setting's range.
TEST(ScriptString, ARefusedNumberNamesItsSettingAndWhatItTakes) {
  const struct {
    const char* script;
    const char* detail;
  } cases[] = {
      {R"({size:"300"})", " (size 300: 10 to 250)"},
      {R"({height:"0.004"})", " (height 0.004: 0.01 to 999 or -0.01 to -999)"},
      {R"({height:"x"})", " (height x: 0.01 to 999 or -0.01 to -999)"},
      {R"({bwr:"1000"})", " (bwr 1000: -999 to 999)"},
      {R"({options:"ExMarg 51"})", " (ExMarg 51: 0 to 50)"},
      {R"({options:"Inset 51"})", " (Inset 51: 0 to 50)"},
      {R"({options:"FSize x"})", " (FSize x: 0 to 999)"},
      {R"({options:"Line -3"})", " (Line -3: 0 to 999)"},
      {R"({options:"Baseline 1000"})", " (Baseline 1000: -999 to 999)"},
      {R"({cutter:"x"})", " (cutter x: a whole number)"},
      {R"({showprint:"2"})", " (showprint 2: 0 or 1)"},
  };
  char general[256];
  StringResourceGetString(general, 136, kMsgScriptBadNumber);
  // The general text serves every setting, so it must not quote 250, the upper limit of size
  // alone.
  EXPECT_EQ(std::string(general).find("250"), std::string::npos) << general;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    QvResetSharedRecords();
    qvtest::CaptureMessages();
    ConvertString(c.script, 0);
    ASSERT_EQ(qvtest::Messages().size(), 1u);
    EXPECT_EQ(qvtest::Messages()[0].number, kMsgScriptBadNumber);
    // The detail is appended to the general text and repeats the value as the script wrote it, so
    // 0.004 is neither rounded nor reformatted.
    EXPECT_EQ(qvtest::Messages()[0].text, general + std::string(c.detail));
  }
}

// A settings comment sets code settings only: nothing in a file may choose
// output, folders, imports, printing or label items.
TEST(ScriptString, SettingsCommentSetsCodeSettingsOnly) {
  qvtest::CaptureMessages();
  const char* comment =
      R"({saved:"pdf",saveto:"/tmp/x",def:'',export:"/tmp/y",import:"tabs:f.txt,1,2,3,4,5",)"
      R"(item:"7",printer:"EZ4",number:"9",continuous:"ON",showprint:"1",switch:"Finder",)"
      R"(options:"box,Fold:/tmp/z,def,StripFileType,CutMarks",size:"55"})";
  // StripFileType would set this to 0, so starting from 1 shows that the word was ignored.
  fileTyp = 1;
  ConvertString(comment, 1);
  EXPECT_EQ(local, 1);
  EXPECT_EQ(tool, 0);
  EXPECT_EQ(outToFile, 0);
  EXPECT_EQ(fileDia, 0);
  EXPECT_EQ(globFolS[0], 0);
  EXPECT_EQ(export2, 0);
  // A tabs import carried out would set background to 2 and recordCount to 6 here, one more than
  // the last number, 5.
  EXPECT_EQ(background, 0);
  EXPECT_EQ(externalImport.recordCount, 0);
  EXPECT_EQ(globIte, 0);
  EXPECT_EQ(thermalPrint, 0);
  EXPECT_EQ(nLabels, 0);
  EXPECT_EQ(continuous, 0);
  EXPECT_EQ(printScreen, 0);
  EXPECT_EQ(fileTyp, 1);
  // The code settings of the same comment apply.
  EXPECT_DOUBLE_EQ(line, 13.606302);
  // The filter works on single option words, not on the whole list: box and CutMarks apply
  // although Fold, def and StripFileType stand between them.
  EXPECT_EQ(cutMarks, 1);
  EXPECT_EQ(Siz, 55);
  // Settings that a comment may not make are passed over silently, not reported as errors.
  EXPECT_TRUE(qvtest::Messages().empty());
}

TEST(ScriptString, SettingsCommentEscapesAndWholeData) {
  // Escaped quotes, backslash and brace are text; other backslashes stay.
  ConvertString(R"({data:"a\"b\'c\\d\}e\1f|g",addon:"12",size:"44"})", 1);
  // Four escapes lose their backslash, while the one before the 1 stays. The bar stays too: in
  // this mode data is not split, and the add-on comes from its own key.
  EXPECT_STREQ(chMainCode, "a\"b'c\\d}e\\1f|g");
  EXPECT_STREQ(chMainCode2, chMainCode);
  // Counted after the escapes are resolved: 14 characters, including the remaining two backslashes
  // and the bar.
  EXPECT_EQ(len1, 14);
  EXPECT_STREQ(chAddCode, "12");
  EXPECT_STREQ(chAddCode2, "12");
  EXPECT_EQ(len2, 2);
  EXPECT_EQ(Siz, 44);
  // The fields are refilled from the values in this mode.
  EXPECT_STREQ(QvMainFieldText(kFieldSize), "44");
  DisposeHandle(externalH);

  // From an event the same escapes are not read: a value cannot hold a
  // quote, and the script is refused rather than cut at it.
  qvtest::CaptureMessages();
  ConvertString(R"({data:"a\"b",size:"33"})", 0);
  ASSERT_EQ(qvtest::Messages().size(), 1u);
  EXPECT_EQ(qvtest::Messages()[0].number, kMsgScriptUnreadable);
  // Nothing is reset between the two calls, so the refused script must leave the data and the size
  // 44 of the first one.
  EXPECT_STREQ(chMainCode, "a\"b'c\\d}e\\1f|g");
  EXPECT_EQ(Siz, 44);
}

TEST(ScriptString, MessagesHaveTexts) {
  for (short n : {kMsgScriptDataTooLong, kMsgScriptPairTooLong, kMsgScriptNameTooLong, kMsgScriptImportIncomplete,
                  kMsgScriptUnreadable}) {
    char text[256];
    StringResourceGetString(text, 136, n);
    // A length above 20 rules out a missing or empty resource string without tying the test to the
    // wording.
    EXPECT_GT(std::strlen(text), 20u) << n;
  }
}

}  // namespace

namespace {

// Random texts made of the characters that steer the parser, under the
// sanitizers: every read stays inside the text and the buffers.
TEST(ScriptString, ArbitraryTextStaysInBounds) {
  static const char kAlphabet[] = "{}:\"', |\\\r>abdeiklmnoprstuyz0123456789-.";
  // Random letters would seldom spell a key, so whole keys are mixed in to get past the key lookup
  // and into the code behind it.
  static const char* const kKeys[] = {"data", "type", "size", "height", "bwr", "saved", "import", "saveto",
                                      "colour", "spotname", "options", "switch", "item", "addon", "export",
                                      "continuous", "printer"};
  qvtest::CaptureMessages();
  // The fixed seed gives the same texts on every run, so a failure can be repeated.
  unsigned seed = 12345;
  // The low bits of such a generator repeat after a short period, so the upper ones are used.
  // Unsigned overflow wraps and is well defined.
  auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    // Lengths run from 0 to 299, which covers empty text and the limits of 252 and 256. A key
    // added last can carry the text a few characters past the chosen length.
    const int length = static_cast<int>(next() % 300);
    while (static_cast<int>(text.size()) < length) {
      if (next() % 6 == 0) text += kKeys[next() % (sizeof kKeys / sizeof kKeys[0])];
      else text += kAlphabet[next() % (sizeof kAlphabet - 1)];
    }
    // Text without a brace is refused at once, so about half the rounds are given one at the
    // start.
    if (next() % 2) text.insert(0, "{");
    ConvertString(text.c_str(), round % 2);
    DisposeHandle(externalH);
    // A round that sets no data could otherwise leave the old pointer here, to be disposed a
    // second time.
    externalH = nullptr;
    // The value parsers also get the raw text directly, since ConvertString would refuse much of
    // it before they saw it.
    parseOptions(text.c_str());
    parseImport(text.c_str());
    parseColour(text.c_str(), round % 2);
  }
}

}  // namespace
