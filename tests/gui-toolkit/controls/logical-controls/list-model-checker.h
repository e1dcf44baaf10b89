// Small fixtures of the list tests, and a checker for list models and the controls attached to them, in the manner of a model tester: it
// observes the model after the controls, so it hears each report last, and re-checks every control.
//
// Checked after every report, for each control told of it: one item per model value holding that value,
// each attached to the control with its position as index; items outside the reported interval kept (and
// moved as the report says), items dropped detached. A control that was the source of a -quietly change
// updates itself after the report; it is checked at the next report or by verify().
#pragma once

#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "gui-toolkit/controls/logical-controls/list-controls.h"
#include "platform/testing/Harness.h"

namespace orvo::test {

// The small fixtures of the list tests.
// The message of the exception f raises, as a String.
inline String message_of(const std::function<void()>& f) { return String(raised_message(f)); }

inline std::vector<Any> ints(std::initializer_list<int> v) { return std::vector<Any>(v.begin(), v.end()); }

inline Ref<DefaultListModel> model_of(const std::vector<Any>& values) {
  Args args;
  for (auto& v : values) args.add(v);
  return make_with<DefaultListModel>(std::move(args));
}

class ListModelChecker : public Observer {
public:
  using ExtraCheck = std::function<void(ListModelControl&)>;

  ListModelChecker(ListModel& model, std::vector<ListModelControl*> controls, ExtraCheck extra = {})
      : model_(model), extra_(std::move(extra)) {
    for (auto* c : controls) watched_.push_back({c, c->list_items(), true});
    observe(model);
  }

  int reports() const { return reports_; }

  // Checks every control's invariants now, without an interval.
  void verify() {
    for (auto& w : watched_) check(w, nullptr);
  }

  void handle_observer_message(Observable&, const Any& message) override {
    auto* change = message.as<ListModelChange>();
    if (!change) return;
    ++reports_;
    for (auto& w : watched_) {
      if (w.control == change->except_for) {
        w.fresh = false;  // it updates itself after this report
        continue;
      }
      check(w, w.fresh ? change : nullptr);
    }
  }

private:
  struct Watched {
    ListModelControl* control;
    ItemArray before;
    bool fresh;  // before is the state just ahead of the next report
  };

  void check(Watched& w, const ListModelChange* change) {
    ListModelControl& c = *w.control;
    const ItemArray& items = c.list_items();
    const int n = model_.size();
    ASSERT_EQ(static_cast<int>(items.size()), n) << "item count after report " << reports_;
    for (int i = 0; i < n; ++i) {
      ListItem* item = items[static_cast<std::size_t>(i)].get();
      ASSERT_EQ(item->list_model_control(), &c) << "item " << i << " after report " << reports_;
      ASSERT_EQ(item->index(), i) << "index after report " << reports_;
      ASSERT_TRUE(item->init_value().equals(model_.get(i))) << "value of item " << i << " after report " << reports_;
    }
    if (change) check_interval(w.before, items, *change);
    std::unordered_set<const ListItem*> now;
    for (auto& item : items) now.insert(item.get());
    for (auto& item : w.before) {
      if (!now.count(item.get())) {
        ASSERT_EQ(item->list_model_control(), nullptr) << "dropped item still attached";
      }
    }
    if (extra_) extra_(c);
    w.before = items;
    w.fresh = true;
  }

  void check_interval(const ItemArray& before, const ItemArray& after, const ListModelChange& ch) {
    const int m = ch.upper >= ch.lower ? ch.upper - ch.lower + 1 : 0;
    const int old_n = static_cast<int>(before.size()), new_n = static_cast<int>(after.size());
    auto same = [&](int old_i, int new_i) {
      ASSERT_EQ(before[static_cast<std::size_t>(old_i)].get(), after[static_cast<std::size_t>(new_i)].get())
          << "item moved wrongly by report " << reports_;
    };
    switch (ch.kind) {
      case ListModelChange::Kind::added:
        ASSERT_EQ(new_n, old_n + m);
        for (int i = 0; i < old_n; ++i) same(i, i < ch.lower ? i : i + m);
        break;
      case ListModelChange::Kind::removed:
        ASSERT_EQ(new_n, old_n - m);
        for (int i = 0; i < new_n; ++i) same(i < ch.lower ? i : i + m, i);
        break;
      case ListModelChange::Kind::changed:
        ASSERT_EQ(new_n, old_n);
        for (int i = 0; i < new_n; ++i)
          if (i < ch.lower || i > ch.upper) same(i, i);
        break;
    }
  }

  ListModel& model_;
  ExtraCheck extra_;
  std::vector<Watched> watched_;
  int reports_ = 0;
};

}  // namespace orvo::test
