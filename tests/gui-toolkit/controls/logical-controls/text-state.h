// The whole visible state of a text control, checked at once after each step of a text test: its text,
// whether it has a value and a pending one, whether it can undo and redo, and the value events queued for
// it (SelectionChanged left out), in order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/String.h"
#include "platform/testing/Harness.h"

namespace orvo::test {

struct TextState {
  std::u16string text;
  bool has_value, pending, can_undo, can_redo;
  std::vector<std::string> events;
};

inline std::vector<std::string> value_events_of(const EventTarget& t) {
  std::vector<std::string> out;
  for (auto& c : pending_classes(&t))
    if (c != "SelectionChanged") out.push_back(c);
  return out;
}

// step names the moment in the failure message.
template <class Field>
void expect_state(const Field& f, const TextState& want, const std::string& step) {
  EXPECT_EQ(f.data_model()->to_String().to_utf8(), String(want.text).to_utf8()) << step << ": text";
  EXPECT_EQ(f.has_value(), want.has_value) << step << ": has-value?";
  EXPECT_EQ(f.pending_value(), want.pending) << step << ": pending-value?";
  EXPECT_EQ(f.can_undo(), want.can_undo) << step << ": can-undo?";
  EXPECT_EQ(f.can_redo(), want.can_redo) << step << ": can-redo?";
  EXPECT_EQ(value_events_of(f), want.events) << step << ": value events";
}

}  // namespace orvo::test
