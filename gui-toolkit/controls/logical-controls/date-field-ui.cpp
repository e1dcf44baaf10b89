/*
 * Defines the UI classes' destructors and finds the owning date field by a cast that may give
 * null.
 */
#include "gui-toolkit/controls/logical-controls/date-field-ui.h"

#include "gui-toolkit/controls/logical-controls/date-field.h"

namespace orvo {

DateFieldUI::~DateFieldUI() = default;
PlaceholderDateFieldUI::~PlaceholderDateFieldUI() = default;

DateField* DateFieldUI::date_field() const { return dynamic_cast<DateField*>(control()); }

}  // namespace orvo
