// Relocatable blocks and the 4-byte references that records keep to them.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "state/Shared.h"
#include "toolbox/Handles.h"

namespace {

TEST(HandleTable, ReferencesRoundTrip) {
  EXPECT_EQ(QvRefOfHandle(nullptr), 0u);
  EXPECT_EQ(QvHandleOfRef(0), nullptr);

  // Enough handles to need several blocks of master pointers; earlier handles
  // must stay where they are while later ones are made.
  std::vector<Handle> handles;
  std::vector<QvHandleRef> refs;
  std::set<QvHandleRef> distinct;
  for (int i = 0; i < 3000; ++i) {
    Handle h = NewHandle(4);
    ASSERT_NE(h, nullptr);
    std::memcpy(*h, &i, sizeof i);
    handles.push_back(h);
    refs.push_back(QvRefOfHandle(h));
    distinct.insert(refs.back());
  }
  EXPECT_EQ(distinct.size(), handles.size());
  EXPECT_EQ(distinct.count(0u), 0u);
  for (size_t i = 0; i < handles.size(); ++i) {
    ASSERT_EQ(QvHandleOfRef(refs[i]), handles[i]) << i;
    int v;
    std::memcpy(&v, *handles[i], sizeof v);
    ASSERT_EQ(v, int(i));
  }
  for (Handle h : handles) DisposeHandle(h);
  for (QvHandleRef r : refs) ASSERT_EQ(QvHandleOfRef(r), nullptr);
}

TEST(HandleTable, StaleReferenceDoesNotReachAReusedSlot) {
  Handle a = NewHandle(8);
  const QvHandleRef ra = QvRefOfHandle(a);
  DisposeHandle(a);
  Handle b = NewHandle(8);  // may take a's slot
  const QvHandleRef rb = QvRefOfHandle(b);
  EXPECT_NE(ra, rb);
  EXPECT_EQ(QvHandleOfRef(ra), nullptr);
  EXPECT_EQ(QvHandleOfRef(rb), b);
  DisposeHandle(b);
}

TEST(HandleTable, ResizeKeepsContentsAndZeroFillsGrowth) {
  Handle h = NewHandle(5);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(GetHandleSize(h), 5);
  std::memcpy(*h, "ABCDE", 5);

  SetHandleSize(h, 100000);
  ASSERT_EQ(MemError(), noErr);
  EXPECT_EQ(GetHandleSize(h), 100000);
  EXPECT_EQ(std::memcmp(*h, "ABCDE", 5), 0);
  std::vector<char> zeros(100000 - 5, 0);
  EXPECT_EQ(std::memcmp(*h + 5, zeros.data(), zeros.size()), 0);

  SetHandleSize(h, 3);
  EXPECT_EQ(GetHandleSize(h), 3);
  SetHandleSize(h, 6);  // bytes dropped by the shrink come back as zeros
  EXPECT_EQ(std::memcmp(*h, "ABC\0\0\0", 6), 0);

  const QvHandleRef r = QvRefOfHandle(h);
  EXPECT_EQ(QvHandleOfRef(r), h) << "resizing keeps the reference";
  DisposeHandle(h);
}

TEST(HandleTable, LockedBlockDoesNotMove) {
  Handle h = NewHandle(16);
  std::memcpy(*h, "locked", 7);
  HLock(h);
  Ptr before = *h;
  SetHandleSize(h, 1 << 20);
  EXPECT_EQ(MemError(), memFullErr);
  EXPECT_EQ(*h, before);
  EXPECT_EQ(GetHandleSize(h), 16);
  SetHandleSize(h, 8);  // shrinking stays in place
  EXPECT_EQ(MemError(), noErr);
  EXPECT_EQ(*h, before);
  HUnlock(h);
  SetHandleSize(h, 1 << 20);
  EXPECT_EQ(MemError(), noErr);
  EXPECT_STREQ(*h, "locked");
  DisposeHandle(h);
}

TEST(HandleTable, BadRequestsAreRefused) {
  EXPECT_EQ(NewHandle(-1), nullptr);
  EXPECT_EQ(MemError(), paramErr);

  Handle zero = NewHandle(0);
  ASSERT_NE(zero, nullptr);
  EXPECT_EQ(GetHandleSize(zero), 0);
  SetHandleSize(zero, -4);
  EXPECT_EQ(MemError(), paramErr);
  EXPECT_EQ(GetHandleSize(zero), 0);

  // A pointer to a master pointer that is not ours.
  char block[4] = {};
  Ptr master = block;
  Handle foreign = &master;
  EXPECT_EQ(GetHandleSize(foreign), 0);
  EXPECT_EQ(MemError(), nilHandleErr);
  EXPECT_EQ(QvRefOfHandle(foreign), 0u);
  DisposeHandle(foreign);  // ignored
  EXPECT_EQ(master, block);

  DisposeHandle(zero);
  EXPECT_EQ(GetHandleSize(zero), 0) << "a disposed handle is no longer known";
  DisposeHandle(zero);  // a second dispose is ignored
  EXPECT_EQ(QvHandleOfRef(0x7FFFFFFF), nullptr);
}

TEST(HandleTable, LabelItemKeepsItsAttachmentAsAReference) {
  Handle item = NewHandle(sizeof(LabelItem));
  Handle text = NewHandle(5);
  std::memcpy(*text, "ABC\0", 5);
  labelParts[0] = item;
  QvLabelItem(labelParts[0])->externalH = QvRefOfHandle(text);

  // The item record moves when it grows; the reference still finds the text.
  SetHandleSize(item, 3 * sizeof(LabelItem));
  SetHandleSize(item, sizeof(LabelItem));
  EXPECT_EQ(QvHandleOfRef(QvLabelItem(labelParts[0])->externalH), text);
  EXPECT_STREQ(*QvHandleOfRef(QvLabelItem(labelParts[0])->externalH), "ABC");
  EXPECT_EQ(QvLabelItem(nullptr), nullptr);

  DisposeHandle(text);
  EXPECT_EQ(QvHandleOfRef(QvLabelItem(labelParts[0])->externalH), nullptr);
  DisposeHandle(item);
}

}  // namespace
