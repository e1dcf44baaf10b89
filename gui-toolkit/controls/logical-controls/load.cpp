#include "gui-toolkit/controls/logical-controls/load.h"

#include "gui-toolkit/controls/logical-controls/RichTextStringDataModel.h"
#include "gui-toolkit/controls/logical-controls/RichTextStringGraphic.h"
#include "gui-toolkit/controls/logical-controls/calendar-control.h"
#include "gui-toolkit/controls/logical-controls/date-field.h"
#include "gui-toolkit/controls/logical-controls/progress-bar.h"
#include "gui-toolkit/controls/logical-controls/reactive-label.h"

namespace orvo::logical_controls {

void initialize_package() {
  // Process-wide option defaults and class variables are installed here as the controls that own them land.
  install_reactive_label_defaults();
  install_calendar_control_defaults();
  install_date_field_defaults();
  install_progress_bar_defaults();

  // Rich text: the defaults an unset attribute stands for.
  TextStyle::default_font_family = String("sans-serif");
  TextStyle::default_font_size = Distance::pt(10);
  TextStyle::default_font_weight = FontWeight::normal;
  TextStyle::default_font_style = FontStyle::normal;
  TextStyle::default_color = FillPattern::black();
  TextStyle::default_text_underline = false;
  TextStyle::default_text_line_through = false;
  RichTextStringGraphic::initialize_class_variables();
}

}  // namespace orvo::logical_controls
