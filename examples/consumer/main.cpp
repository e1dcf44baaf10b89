// Builds a text field and a list box with the installed library and prints their values.
#include <cstdio>

#include "gui-toolkit/controls/logical-controls/list-controls.h"
#include "gui-toolkit/controls/logical-controls/load.h"
#include "gui-toolkit/controls/logical-controls/text-fields.h"

using namespace orvo;

int main() {
  logical_controls::initialize_package();  // the package's process-wide defaults

  auto field = make<TextField>(kw("value", "hello"));
  field->set_value("hello, world");
  auto box = make<ListBox>(kw("value", "b"), "a", "b", "c");
  box->add_selected_index(2);

  std::printf("text field: %s\n", field->value().to_utf8().c_str());
  std::printf("list box: %s\n", box->value().to_display_string().to_utf8().c_str());
  return 0;
}
