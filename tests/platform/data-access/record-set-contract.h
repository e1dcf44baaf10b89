// The contract every record set meets, as a test suite that any record set can be run through.
//
// A backend instantiates the suite with a factory that makes its record set over the given fields,
// holding the given rows:
//
//   INSTANTIATE_TEST_SUITE_P(Memory, RecordSetContract,
//                            ::testing::Values(RecordSetFactory{"memory", make_memory_set}));
//
// The fields the suite asks for: "id" (int, not nullable), "name" (String), "score" (int from 0 to
// 100), "fixed" (String, may not be modified).
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/data-access/RecordSet.h"
#include "platform/core/Core.h"

namespace orvo::test {

struct RecordSetFactory {
  std::string name;
  std::function<Ref<RecordSet>(std::vector<Ref<RecordField>> fields, std::vector<std::vector<Any>> rows)> make;
};

inline std::ostream& operator<<(std::ostream& os, const RecordSetFactory& f) { return os << f.name; }


// What the set's handlers and one view heard, with what each handler saw of the set when it ran.
struct Heard {
  std::string cls;
  int index;
  std::size_t size_seen;
};

struct Listener : Observer {
  std::vector<Heard> handlers, view;
  RecordSet* set = nullptr;
  void attach(RecordSet& s) {
    set = &s;
    s.on<RecordSetEvent>([this](RecordSetEvent& e) { handlers.push_back({e.class_name().to_utf8(), e.index(), set->size()}); });
    observe(s);
  }
  void handle_observer_message(Observable&, const Any& m) override {
    auto* e = m.as<RecordSetEvent>();
    view.push_back({e->class_name().to_utf8(), e->index(), set->size()});
  }
  void clear() { handlers.clear(); view.clear(); }
};

class RecordSetContract : public ::testing::TestWithParam<RecordSetFactory> {
protected:
  void SetUp() override {
    listener.stop_observing_all();
    listener.clear();
    auto fields = std::vector<Ref<RecordField>>{
        make<RecordField>("id", make<StandardIntDomain>(), kw("nullable?", false)),
        make<RecordField>("name", make<StandardStringDomain>()),
        make<RecordField>("score", make<StandardIntDomain>(kw("min-allowable", 0), kw("max-allowable", 100))),
        make<RecordField>("fixed", make<StandardStringDomain>(), kw("modifiable?", false)),
    };
    set = GetParam().make(fields, {{1, "ann", 10, "a"}, {2, "bob", 20, "b"}, {3, "cy", 30, "c"}});
    ASSERT_EQ(set->size(), 3u);
    listener.attach(*set);
  }
  std::vector<int> ids() const {
    std::vector<int> out;
    for (auto& r : *set) out.push_back(r.get("id").as_int());
    return out;
  }
  Ref<RecordSet> set;
  Listener listener;
};


}  // namespace orvo::test
