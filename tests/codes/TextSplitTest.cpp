// The split of the typed texts into the code texts, per code type, and the
// logic of the message box.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "state/Shared.h"
#include "codes/Codes.h"
#include "common/Messages.h"
#include "common/TestKit.h"

using namespace qvtest;

namespace {

void split(const std::string& main, const std::string& add = "") {
  Gettw(main.c_str(), int(main.size()), add.c_str(), int(add.size()));
}

}  // namespace

TEST(TextSplit, HyphensAndBlanksByCodeType) {
  // What each code type makes of "1 2-3": every character kept, kept only
  // in the typed copy, or dropped from both.
  enum Kind { kKeep, kTypedOnly, kDrop };
  for (int c = 0; c < kCodeCount; ++c) {
    Kind kind = kDrop;
    switch (c) {
      case kCodeRoyalMail: case kCodeLaetus: case kCodeCode11: case kCodeGS1128: case kCodeCode128:
      case kCodeCode39: case kCodeCode93: case kCodeDataMatrix: case kCodeQRCode: case kCodeAztec:
      case kCodeCodeOne: case kCodeMicroQRCode: case kCodeMicroPDF417: case kCodePDF417:
      case kCodeCodablockF:  // every ASCII character is data
        kind = kKeep;
        break;
      case kCodeITF: case kCodeISBN:
        kind = kTypedOnly;
        break;
      default:
        break;
    }
    code = c;
    split("1 2-3", "4-5 6");
    EXPECT_STREQ(chMainCode, kind == kKeep ? "1 2-3" : "123") << "code " << c;
    EXPECT_STREQ(chMainCode2, kind == kDrop ? "123" : "1 2-3") << "code " << c;
    EXPECT_EQ(len1, int(std::strlen(chMainCode)));
    EXPECT_EQ(len11, int(std::strlen(chMainCode2)));
    EXPECT_STREQ(chAddCode, "456");  // the add-on drops them for every type
    EXPECT_STREQ(chAddCode2, "456");
    EXPECT_EQ(len2, 3);
    EXPECT_EQ(len22, 3);
  }
}

TEST(TextSplit, Examples) {
  code = kCodeEAN13;
  split("501-2345 678900");
  EXPECT_STREQ(chMainCode, "5012345678900");
  EXPECT_STREQ(chMainCode2, "5012345678900");
  code = kCodeITF;
  split("1 23 45");
  EXPECT_STREQ(chMainCode, "12345");
  EXPECT_STREQ(chMainCode2, "1 23 45");
  code = kCodeCode128;
  split("AB-C D", "12-345");
  EXPECT_STREQ(chMainCode, "AB-C D");
  EXPECT_STREQ(chAddCode, "12345");
  // Lengths 0 empty the texts.
  split("", "");
  EXPECT_STREQ(chMainCode, "");
  EXPECT_STREQ(chMainCode2, "");
  EXPECT_EQ(len1, 0);
  EXPECT_EQ(len2, 0);
  EXPECT_STREQ(chAddCode, "");
}

TEST(TextSplit, TakesOnlyTheTypedCharacters) {
  // Typed texts without a terminator, each in a block of exactly its
  // length: nothing past the length may be read.
  code = kCodeCode128;
  const char typed[] = {'1', '2', '3', '4'};
  auto block = std::make_unique<char[]>(4);
  std::memcpy(block.get(), typed, 4);
  auto addBlock = std::make_unique<char[]>(2);
  addBlock[0] = '9';
  addBlock[1] = '8';
  Gettw(block.get(), 3, addBlock.get(), 2);
  EXPECT_STREQ(chMainCode, "123");
  EXPECT_STREQ(chAddCode, "98");
  Gettw(block.get(), 4, addBlock.get(), 1);
  EXPECT_STREQ(chMainCode, "1234");
  EXPECT_STREQ(chAddCode, "9");
}

TEST(TextSplit, BoundedCopies) {
  code = kCodeCode128;
  const std::string longMain(3000, 'A');
  const std::string longAdd(600, 'B');
  split(longMain, longAdd);
  EXPECT_EQ(len1, 255);
  EXPECT_EQ(len11, 255);
  EXPECT_EQ(std::strlen(chMainCode), 255u);
  EXPECT_EQ(len2, kAddCodeSize - 1);
  EXPECT_EQ(chAddCode[kAddCodeSize - 1], 0);
  // Dropped characters do not count toward the limit.
  code = kCodeEAN13;
  std::string spaced;
  for (int i = 0; i < 300; ++i) spaced += "1-";
  split(spaced);
  EXPECT_EQ(len1, 255);
  Gettw(nullptr, 5, nullptr, 5);
  EXPECT_EQ(len1, 0);
  EXPECT_EQ(len2, 0);
}

TEST(MessageBox, SingleCodeModeAlwaysShows) {
  CaptureMessages();
  inerror = 1;
  Message(29);
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].number, 29);
  EXPECT_NE(Messages()[0].text.find("ITF"), std::string::npos);
  EXPECT_EQ(QvMessagesRaised(), 1);
  Message(9999);  // a missing entry is an empty text; the box still comes
  ASSERT_EQ(Messages().size(), 2u);
  EXPECT_EQ(Messages()[1].text, "");
}

TEST(MessageBox, LabelModeStoresTheFirstMessageOfACode) {
  CaptureMessages();
  labelBack.labelWidth = 2000;
  static int previewRedraws;
  previewRedraws = 0;
  QvSetMessageHooks({nullptr, [] { ++previewRedraws; }});
  inerror = 0;
  Message(29);
  EXPECT_NE(std::string(gerrorstr).find("ITF"), std::string::npos);
  EXPECT_EQ(previewRedraws, 1);
  EXPECT_EQ(inerror, 0);  // the caller marks the code as failed
  inerror = 1;
  Message(67);
  EXPECT_NE(std::string(gerrorstr).find("ITF"), std::string::npos);
  EXPECT_EQ(std::string(gerrorstr).find("Peacocks"), std::string::npos);
  EXPECT_EQ(previewRedraws, 1);
  EXPECT_EQ(QvMessagesRaised(), 0);
}

TEST(MessageBox, MessageOldInLabelMode) {
  CaptureMessages();
  labelBack.labelWidth = 2000;
  // The text fills its block exactly: the box must not write after it.
  const char* text = "EAN 13 needs 12 digits.";
  const size_t n = std::strlen(text);
  auto block = std::make_unique<unsigned char[]>(n + 1);
  block[0] = static_cast<unsigned char>(n);
  std::memcpy(block.get() + 1, text, n);
  inerror = 0;
  MessageOld(block.get());
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(Messages()[0].text, text);
  EXPECT_EQ(inerror, 1);
  MessageOld(block.get());  // the code is marked as failed: dropped
  EXPECT_EQ(Messages().size(), 1u);
  labelBack.labelWidth = 0;
  MessageOld(block.get());  // single-code mode shows it whatever the mark
  EXPECT_EQ(Messages().size(), 2u);
  const unsigned char empty[1] = {0};
  MessageOld(empty);
  EXPECT_EQ(Messages().back().text, "");
}

TEST(MessageBox, DefaultHookWritesToStandardError) {
  testing::internal::CaptureStderr();
  Message(29);
  const unsigned char text[] = {5, 'H', 'e', 'l', 'l', 'o'};
  MessageOld(text);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("29"), std::string::npos);
  EXPECT_NE(err.find("Hello"), std::string::npos);
  EXPECT_EQ(QvMessagesRaised(), 2);
}

// A detail naming a file in a deep folder is cut at its front: the file's
// name and the reason after it reach the user whole.
TEST(MessageBox, ALongDetailKeepsItsEnd) {
  CaptureMessages();
  for (const size_t depth : {size_t(300), size_t(4000)}) {
    SCOPED_TRACE(depth);
    const std::string detail = "/tmp/" + std::string(depth, 'd') + "/loop.eps: stopped after its bound of 1 s";
    QvDocumentMessageWith(95, detail.c_str());
    const std::string& text = Messages().back().text;
    EXPECT_LT(text.size(), kMessageTextSize);
    EXPECT_TRUE(text.ends_with("/loop.eps: stopped after its bound of 1 s)")) << text;
    EXPECT_EQ(text.find("...") != std::string::npos, depth > 1000);
  }
}

// stripdashes takes the first len1 characters of chMainCode, without their
// hyphens and blanks.
TEST(TextSplit, StripDashes) {
  const struct {
    std::string text;
    int length;
    std::string result;
  } cases[] = {
      {"501-2345 678900", 15, "5012345678900"}, {"AB", 2, "AB"}, {"- - ", 4, ""},
      {"", 0, ""},                               {"12-34", 3, "12"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    SetCodeText(c.text);
    len1 = c.length;
    EXPECT_EQ(stripdashes(), int(c.result.size()));
    EXPECT_EQ(len1, int(c.result.size()));
    EXPECT_EQ(std::string(chMainCode), c.result);
  }
}
