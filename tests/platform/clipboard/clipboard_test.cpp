/*
 * Checks that the system clipboard gives back the text written to it, and that a failure planted
 * with fail_next reaches the caller once, leaving the text and the write count unchanged.
 */
#include <gtest/gtest.h>

#include "platform/clipboard/Clipboard.h"

using namespace orvo;

TEST(Clipboard, HoldsPlainTextAndReportsFailures) {
  auto& c = Clipboard::get_system_clipboard();
  // Text from an earlier user of the clipboard may remain.
  c.clear();
  EXPECT_FALSE(c.read_text().available);
  c.write_text("a\tb\nc");
  auto r = c.read_text();
  EXPECT_TRUE(r.available);
  EXPECT_EQ(r.text, String("a\tb\nc"));
  c.fail_next([] { throw HostClipboardException("busy"); });
  EXPECT_THROW(c.read_text(), HostClipboardException);
  EXPECT_EQ(c.read_text().text, String("a\tb\nc"));  // only the next access fails
  auto writes = c.write_count();
  c.fail_next([] { throw HostClipboardException("busy"); });
  EXPECT_THROW(c.write_text("x"), HostClipboardException);
  EXPECT_EQ(c.write_count(), writes);
  EXPECT_EQ(c.read_text().text, String("a\tb\nc"));
}
