// The loader of the dialog-description file: what it builds of a valid file
// (kinds, functions, frames, nested offsets, the first of two dialogs of one
// title), and the files it refuses with a message, opening nothing.
#include <fstream>
#include <string>

#include "dialogs/DialogKit.h"
#include "label/DialogHooks.h"
#include "toolbox/Resources.h"

using namespace qvtest;
using namespace PortableViews;

namespace {

// Each test writes a description file, loads it into list_ and info_ and examines them there.
// SetUp of DialogTest has already started the message record.
class DialogFileTest : public DialogTest {
 protected:
  std::string Write(const std::string& body) {
    const std::string path = ScratchDir("dialog-file") + "/d.xml";
    // The unnamed stream is closed at the end of this statement, so the text is in the file before
    // the loader gets its path.
    std::ofstream(path) << body;
    return path;
  }
  // The dialog titled title of the file with the given DIALOG elements.
  bool Load(const std::string& dialogs, const char* title = "T") {
    // Without this, controls of an earlier load could pass for those of the one under test.
    list_.clear();
    return QvLoadDescribedDialog(Write("<?xml version=\"1.0\"?>\n<R>" + dialogs + "</R>").c_str(), title, list_,
                                 info_);
  }
  // Gives the first control with the id, or null. The pointer leads into list_ and is good only
  // until the next Load.
  const LayoutControl* Find(int id) {
    for (const LayoutControl& c : list_)
      if (c.id == id) return &c;
    return nullptr;
  }
  ControlList list_;
  PortDialogInfo info_;
};

// The first letter decides the kind: S static text, B push button, E edit text, P pop-up, R radio
// button, A picture. That makes Box a button; the boxes of the next test begin with C.
TEST_F(DialogFileTest, BuildsControlsByTheFirstLetterOfTheirElement) {
  ASSERT_TRUE(Load(R"(<DIALOG title="t" width="1" height="1"><Sx id="1" x="0" y="0" width="1" height="1"/></DIALOG>
      <DIALOG title="T" width="300" height="200" sfunc="100" efunc="7">
        <Stext id="1" x="5" y="6" width="50" height="16">  Two   words  </Stext>
        <Button id="2" x="0" y="30" width="60" height="20" isDefault="1" func="144">OK</Button>
        <Box id="3" x="70" y="30" width="60" height="20" isDefault="true">Also a button</Box>
        <Efield id="4" x="0" y="60" width="60" height="16" func="100">12</Efield>
        <Pop id="5" x="0" y="90" width="60" height="20" func="9">Kind</Pop>
        <Radio id="6" x="0" y="120" width="60" height="18" func="147">mm</Radio>
        <Apic id="7" x="0" y="150" width="32" height="32">ignored</Apic>
      </DIALOG>
      <DIALOG title="T" width="9" height="9"><Sx id="1" x="0" y="0" width="1" height="1"/></DIALOG>)"));
  // 300 shows which dialog was taken: the t of width 1 differs in case, and the T of width 9 comes
  // second.
  EXPECT_EQ(info_.width, 300);
  EXPECT_EQ(info_.startFunc, "100");
  EXPECT_EQ(info_.endFunc, "7");
  EXPECT_FALSE(info_.autoLayout);
  ASSERT_EQ(list_.size(), 7u);
  EXPECT_EQ(Find(1)->kind, kLayoutStaticText);
  EXPECT_EQ(Find(1)->title, "Two words") << "white space collapsed";
  EXPECT_EQ(Find(2)->kind, kLayoutPushButton);
  EXPECT_TRUE(Find(2)->isDefault);
  EXPECT_EQ(Find(2)->value, 1);
  EXPECT_TRUE(Find(2)->closesDialog);
  EXPECT_EQ(Find(2)->buttonFuncName, "144");
  EXPECT_EQ(Find(3)->kind, kLayoutPushButton);
  EXPECT_FALSE(Find(3)->isDefault) << "isDefault that is no integer";
  EXPECT_EQ(Find(4)->kind, kLayoutEditText);
  EXPECT_EQ(Find(4)->text, "12");
  // The same func attribute goes to keyFuncName for an edit field, but to buttonFuncName for a
  // button or a pop-up.
  EXPECT_EQ(Find(4)->keyFuncName, "100");
  EXPECT_EQ(Find(4)->buttonFuncName, "");
  EXPECT_EQ(Find(5)->kind, kLayoutPopupMenu);
  // The element names no menu, so 157 comes from the loader. aux is the menu id that
  // ChoosePopupItem passes to GetMenu.
  EXPECT_EQ(Find(5)->aux, 157);
  EXPECT_EQ(Find(5)->buttonFuncName, "9");
  EXPECT_EQ(Find(6)->kind, kLayoutRadioButton);
  EXPECT_EQ(Find(6)->radioGroup, 1);
  EXPECT_EQ(Find(7)->kind, kLayoutPicture);
  EXPECT_EQ(Find(7)->title, "");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(DialogFileTest, BoxesOffsetTheirControlsAtAnyDepth) {
  ASSERT_TRUE(Load(R"(<DIALOG title="T" width="300" height="200">
        <Cframed id="50" x="20" y="30" width="100" height="80" border="Yes" title="Frame">
          <Sa id="1" x="10" y="5" width="40" height="16">a</Sa>
          <Cinner id="51" x="4" y="40" width="60" height="30" border="yes">
            <Sb id="2" x="1" y="2" width="20" height="16">b</Sb>
          </Cinner>
        </Cframed>
        <Cplain id="52" x="20" y="130" width="100" height="40"><Sc id="3" x="10" y="5" width="40" height="16">c</Sc></Cplain>
      </DIALOG>)"));
  PortDialog d(list_, info_);
  Rect a{}, b{}, c{}, frame{};
  // Starts as true so that the check below fails if the actions never run. The zeroed rectangles
  // do the same for the positions.
  bool innerFramed = true;
  // The positions are read while the dialog is shown. The lambda holds references to locals, which
  // still exist when DoModal runs it.
  WhenShown([&](PortDialog& shown) {
    a = Described(shown, 1).bounds;
    b = Described(shown, 2).bounds;
    c = Described(shown, 3).bounds;
    frame = Described(shown, 50).bounds;
    innerFramed = false;
    for (const LayoutControl& l : shown.GetControlList())
      if (l.id == 51) innerFramed = true;
  });
  d.DoModal();
  // Control 1 lies at 20 + 10 = 30 across and 30 + 12 + 5 = 47 down.
  EXPECT_EQ(a.left, 30);
  EXPECT_EQ(a.top, 47) << "a framed box leaves 12 pixels for its title";
  EXPECT_EQ(b.left, 20 + 4 + 1);
  EXPECT_EQ(b.top, 30 + 12 + 40 + 2) << "a box framed by a lower-case y is plain";
  EXPECT_FALSE(innerFramed);
  EXPECT_EQ(c.left, 30);
  EXPECT_EQ(c.top, 135);
  // The frame keeps the box's own bounds, with its bottom at 30 + 80 = 110. The 12 pixels for the
  // title are taken from the inside.
  EXPECT_EQ(frame.left, 20);
  EXPECT_EQ(frame.top, 30);
  EXPECT_EQ(frame.bottom, 110);
}

// Elements of no kind (a first letter outside A B C E P R S: D, any lower
// case) are passed over with all they hold, even controls and broken
// numbers inside them; the dialog is built of the rest.
TEST_F(DialogFileTest, ElementsOfNoKindArePassedOverWithAllTheyHold) {
  // Draft has no attributes at all. An element of a known kind would be refused for that, as the
  // control without its y is in the next test.
  ASSERT_TRUE(Load(R"(<DIALOG title="T" width="300" height="200">
        <Sa id="1" x="5" y="6" width="50" height="16">a</Sa>
        <Dummy id="2" x="0" y="0" width="1" height="1"><Sb id="9" x="0" y="0" width="1" height="1">b</Sb></Dummy>
        <Cbox id="50" x="10" y="30" width="100" height="80">
          <notes x="many">text<Button id="8" x="0" y="0" width="9" height="9">OK</Button></notes>
          <Ec id="3" x="1" y="2" width="40" height="16">12</Ec>
          <Draft/>
        </Cbox>
        <zeta/>
      </DIALOG>)")) << (Messages().empty() ? "" : Messages()[0].text);
  ASSERT_EQ(list_.size(), 2u);
  EXPECT_EQ(Find(1)->kind, kLayoutStaticText);
  EXPECT_EQ(Find(3)->kind, kLayoutEditText);
  EXPECT_EQ(Find(8), nullptr);
  EXPECT_EQ(Find(9), nullptr);
  // The layout tree has to drop the unknown elements as well as the list: its root holds only Sa
  // and Cbox.
  ASSERT_EQ(info_.root.children.size(), 2u);
  EXPECT_EQ(info_.root.children[1].children.size(), 1u) << "the box holds its edit field alone";
  EXPECT_TRUE(Messages().empty());
}

TEST_F(DialogFileTest, RefusesBadFilesWithAMessageAndBuildsNothing) {
  const std::string ok = R"(<Sx id="1" x="0" y="0" width="10" height="10">x</Sx>)";
  // message is a string number in list 136: 151 for a title that is not found, 152 for unusable
  // content, 153 for a text over 255 characters.
  struct Case {
    const char* what;
    std::string dialogs;
    const char* title;
    int message;
  } cases[] = {
      {"a title not in the file", "<DIALOG title=\"T\" width=\"9\" height=\"9\">" + ok + "</DIALOG>", "Other", 151},
      {"the name match is exact", "<DIALOG title=\"layout\" width=\"9\" height=\"9\">" + ok + "</DIALOG>", "Layout", 151},
      {"only elements of no kind", "<DIALOG title=\"T\" width=\"9\" height=\"9\"><Dummy id=\"2\" x=\"0\" y=\"0\" "
                                   "width=\"1\" height=\"1\">" + ok + "</Dummy></DIALOG>", "T", 152},
      {"a control without its y", "<DIALOG title=\"T\" width=\"9\" height=\"9\"><Sx id=\"1\" x=\"0\" width=\"10\" "
                                  "height=\"10\"/></DIALOG>", "T", 152},
      {"a number past 16 bits", "<DIALOG title=\"T\" width=\"70000\" height=\"9\">" + ok + "</DIALOG>", "T", 152},
      {"a dialog without a height", "<DIALOG title=\"T\" width=\"9\">" + ok + "</DIALOG>", "T", 152},
      {"a dialog without controls", "<DIALOG title=\"T\" width=\"9\" height=\"9\"></DIALOG>", "T", 152},
      {"an over-long text", "<DIALOG title=\"T\" width=\"9\" height=\"9\"><Sx id=\"1\" x=\"0\" y=\"0\" width=\"1\" "
                            "height=\"1\">" + std::string(256, 'a') + "</Sx></DIALOG>", "T", 153},
      {"a character Mac Roman lacks", "<DIALOG title=\"T\" width=\"9\" height=\"9\"><Sx id=\"1\" x=\"0\" y=\"0\" "
                                      "width=\"1\" height=\"1\">\xE2\x82\xAC\xE4\xB8\xAD</Sx></DIALOG>", "T", 152},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CaptureMessages();
    EXPECT_FALSE(Load(c.dialogs, c.title));
    EXPECT_TRUE(list_.empty());
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].text.find(QvGetIndCString(136, short(c.message))), std::string::npos) << Messages()[0].text;
  }
  // 255 characters are taken whole.
  EXPECT_TRUE(Load("<DIALOG title=\"T\" width=\"9\" height=\"9\"><Sx id=\"1\" x=\"0\" y=\"0\" width=\"1\" height=\"1\">" +
                   std::string(255, 'a') + "</Sx></DIALOG>"));
  EXPECT_EQ(list_[0].title.Length(), 255);
}

TEST_F(DialogFileTest, AMissingOrMalformedFileOpensNoWindow) {
  // The first body never closes its DIALOG and the second is an empty file. Both give message 150,
  // not the 151 or 152 of a readable file.
  for (const std::string& body : {std::string("<R><DIALOG title=\"T\" width=\"9\"></R>"), std::string("")}) {
    CaptureMessages();
    const std::string path = Write(body);
    const int windows = QvWindowCount();
    CreateDialogManager(path.c_str(), "T");
    EXPECT_EQ(QvWindowCount(), windows);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_NE(Messages()[0].text.find(QvGetIndCString(136, 150)), std::string::npos) << Messages()[0].text;
  }
  CaptureMessages();
  // OutDir creates its own folder but not the one named below it, so opening the file has to fail.
  CreateDialogManager((OutDir() + "/no-such-folder/none.xml").c_str(), "Layout");
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_NE(Messages()[0].text.find("cannot be opened"), std::string::npos);
}

TEST_F(DialogFileTest, TheApplicationFileDescribesBothDialogs) {
  for (const char* title : {"Layout", "TextAboveCode"}) {
    SCOPED_TRACE(title);
    // Goes round Load, which would write a file of its own. This one has to be the file at
    // QvDialogFilePath.
    EXPECT_TRUE(QvLoadDescribedDialog(QvDialogFilePath().c_str(), title, list_, info_));
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(DialogFileTest, UnknownFunctionNumbersDoNothingAndAreReportedOnce) {
  ASSERT_TRUE(Load(R"(<DIALOG title="T" width="300" height="100" sfunc="57" efunc="abc">
        <Bgo id="1" x="10" y="10" width="80" height="20" func="58">Go</Bgo>
        <Bok id="2" x="100" y="10" width="80" height="20" isDefault="1" func="1">OK</Bok></DIALOG>)"));
  PortDialog d(list_, info_);
  WhenShown([&](PortDialog& shown) {
    Click(shown, 1);  // closes: a push button without a known function
  });
  d.DoModal();
  // Without this the second run would also be clicked at control 1, and its default button would
  // go untried.
  WhenShown(nullptr);
  PortDialog again(list_, info_);
  again.DoModal();  // answered with its default
  std::vector<std::string> texts;
  for (const RaisedMessage& m : Messages()) texts.push_back(m.text);
  // One report each for 57, 58 and abc, which is read as 0. The second run has the same start and
  // end functions but adds no text. SetUp clears the memory of reports, so the count does not
  // depend on earlier tests.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_NE(texts[0].find("start function 57"), std::string::npos) << texts[0];
  EXPECT_NE(texts[1].find("button function 58"), std::string::npos) << texts[1];
  EXPECT_NE(texts[2].find("end function 0"), std::string::npos) << texts[2];
  // The result is the id of the button that closed the dialog: 1 from the click, 2 from the
  // default.
  EXPECT_EQ(d.GetResult(), 1);
  EXPECT_EQ(again.GetResult(), 2);
}

}  // namespace
