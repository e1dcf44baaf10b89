// The drawing side of rich text for the look and feel's text UIs.
//
// Index:
//   tab procedures        measuring, hit-testing and drawing plain text with tab stops every 8 zeros
//   dashed line           the one-pixel dashed underline
//   LineMetrics, LineTable  the laid-out lines, with a pending shift so that an edit moves later lines in
//                         time proportional to the distance from the previous edit, not to their number
//   RichTextStringGraphic  lays a rich text out in lines wrapped to a width, draws it with its styles, a
//                         highlight and dashed underline ranges, and maps caret indexes to positions
//
// Lines: line i covers [index_i, index_i+1); the last line runs to the end of the text. Lines stack without
// gaps: a line's top is baseline - ascent, its bottom baseline + descent, and the next baseline is that
// bottom plus the next line's ascent. An empty text is one line.
//
// Layout walks the line-break opportunities. A run (text up to the next opportunity) joins the line when
// it fits without its trailing spaces, which hang past the margin; a run that does not fit starts a new
// line; a run wider than the whole width is broken between characters, and a single character wider than
// the width stays alone on its line. After an edit the graphic lays out again from the start of the
// changed paragraph and stops as soon as a line starts where a line of the old layout started, with the
// text from there on unchanged: the result is exactly that of a full layout.
//
// Tab stops are counted from the line's left edge, in layout, caret queries, hit testing and drawing alike.
#pragma once

#include <climits>
#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

#include "gui-toolkit/controls/logical-controls/RichTextStringDataModel.h"
#include "gui-toolkit/controls/logical-controls/data-models.h"
#include "platform/controls-helpers/BaseStringGraphic.h"
#include "platform/graphics/Pixmap.h"
#include "platform/graphics/Renderer2d.h"
#include "platform/gui-base/DisplayContext.h"
#include "platform/util/Observer.h"
#include "platform/util/StringBoundaryLocator.h"

namespace orvo {

// ---- Tab procedures -------------------------------------------------------------------------------------
// s is read in place; start and length are cut to s. A length of -1 means "to the end".

// The first tab in [start, start + length), or -1.
int find_tab_index(const StringBuf& s, int start, int length);
// A tab advances to the next stop (8 advances of "0" apart; a tab on a stop advances a whole stop).
Distance get_tabbed_char_advance_width(const DisplayContext& dc, const Font& font, char16_t ch, Distance position);
// The width of the stretch drawn from start_position; stops count from 0.
Distance get_tabbed_string_advance_width(const DisplayContext& dc, const Font& font, const StringBuf& s,
                                         int start_index = 0, int length = -1, Distance start_position = Distance{0});
Distance get_tabbed_coordinate_for_string_index(const DisplayContext& dc, const Font& font, int index,
                                                const StringBuf& s, int start_index = 0, int length = -1);
int get_tabbed_string_index_for_coordinate(const DisplayContext& dc, const Font& font, Distance x, const StringBuf& s,
                                           int start_index = 0, int length = -1);
// Draws with font and fill (the renderer's when null); stops count from tab_origin (x when not given).
void render_tabbed_string(Renderer2d& renderer, Distance x, Distance y, const StringBuf& s, const Font* font = nullptr,
                          const FillPattern* fill = nullptr, int start = 0, int length = -1,
                          std::optional<Distance> tab_origin = std::nullopt);

// ---- Dashed line ----------------------------------------------------------------------------------------

inline constexpr int dashed_line_pattern_width = 6;
// A 6 x 1 pixmap pattern, three pixels opaque black and three transparent; made once per thread.
const Ref<FillPattern>& get_dashed_line_fill_pattern();
// The device-pixel row just above y, from x, width rounded to whole pixels (at least one when width > 0).
void render_horizontal_dashed_line(Renderer2d& renderer, Distance x, Distance y, Distance width);

// ---- Lines ----------------------------------------------------------------------------------------------

struct LineMetrics {
  int index = 0;
  Distance ascent, descent, baseline;
  Distance top() const { return Distance{baseline.metres - ascent.metres}; }
  Distance bottom() const { return Distance{baseline.metres + descent.metres}; }
  friend bool operator==(const LineMetrics&, const LineMetrics&) = default;
};

// The lines of a layout. Lines from step_line_ on hold their index and baseline less a pending shift;
// moving the shift's start, like adding or removing lines, costs the number of lines between the old
// place and the new, not the number of lines.
class LineTable {
public:
  int size() const { return static_cast<int>(index_.size()); }
  LineMetrics get(int i) const;  // raises the index error outside [0, size)
  int index_of(int i) const { return index_[static_cast<std::size_t>(i)] + (i >= step_line_ ? step_index_ : 0); }
  void clear();
  void push_back(const LineMetrics& m);
  // Replaces lines [from, to) with lines; lines from `to` on move by (d_index, d_baseline).
  void replace(int from, int to, const std::vector<LineMetrics>& lines, int d_index, double d_baseline);
  // The last line whose index is at most i (0 when none is).
  int last_starting_at_or_before(int i) const;
  // The first line whose bottom is at or below y, or size() when none is.
  int first_bottom_at_or_below(double y) const;

private:
  void move_step_to(int line);
  double baseline_of(int i) const { return base_[static_cast<std::size_t>(i)] + (i >= step_line_ ? step_base_ : 0); }

  // Gap arrays: lines come and go where the text is edited, so their gaps wait there.
  GapArray<int, PlainSlots> index_;
  GapArray<double, PlainSlots> ascent_, descent_, base_;
  int step_line_ = INT_MAX;  // lines from here on wait for the shift below
  int step_index_ = 0;
  double step_base_ = 0;
};

// ---- RichTextStringGraphic ------------------------------------------------------------------------------

class RichTextStringGraphic : public BaseStringGraphicOf<RichTextString>, public Observer {
public:
  // Class variables, set when the package starts.
  static char16_t object_replacement_char;
  static Ref<OriginElastic> default_width_preference;
  static Ref<OriginElastic> default_height_preference;
  static void initialize_class_variables();

  // make<RichTextStringGraphic>(contents, options...)
  void init(Args& args) override;
  ~RichTextStringGraphic() override;

  // --- contents
  // A rich text equal to the current one (unset attributes told apart) changes nothing.
  void set_contents(Ref<RichTextString> c) override;
  Ref<RichTextString> contents() const override;
  // Shows model live: every edit of it is laid out again incrementally. contents() then answers the
  // model's value. set_contents stops following.
  void follow_model(const Ref<RichTextStringDataModel>& model);
  const Ref<RichTextStringDataModel>& followed_model() const { return model_; }
  // For a UI that edited the contents object in place: [start, start + inserted) is new text where
  // removed characters were (an attribute change: removed = inserted = its length).
  void note_contents_edited(int start, int removed, int inserted);
  void reset_cached_items() override;
  void handle_observer_message(Observable& sender, const Any& message) override;
  String get_text() const override;

  // --- layout
  int num_lines() const { return lines_.size(); }
  LineMetrics line_metrics(int line) const { return lines_.get(line); }
  // The layout context's pixel size is not used: the display context measures.
  Ref<OriginElastic> constrain_width(const LayoutContext& lc, Distance left, Distance right);
  Ref<OriginElastic> get_width_preference(const LayoutContext&) const { return default_width_preference; }
  Ref<OriginElastic> get_height_preference(const LayoutContext&) const { return default_height_preference; }
  // Lays the whole text out for width; answers the number of lines. NaN refused.
  int validate_line_indices(Distance width, const DisplayContext& dc);
  Distance cached_max_line_width() const { return cached_max_line_width_; }
  // How many lines the last layout made (a full layout: all of them): for tests of the incremental path.
  int lines_laid_out_last() const { return lines_laid_out_last_; }

  Distance get_ascent_for_line(int line) const { return lines_.get(line).ascent; }
  Distance get_descent_for_line(int line) const { return lines_.get(line).descent; }
  Distance get_baseline_for_line(int line) const { return lines_.get(line).baseline; }
  Distance get_top_for_line(int line) const { return lines_.get(line).top(); }
  Distance get_bottom_for_line(int line) const { return lines_.get(line).bottom(); }
  int get_line_number_for_position(Distance y) const;

  // --- caret and line queries (indexes outside [0, size] raise the index error)
  int get_first_caret_index_on_line(int line) const;
  // (index, at the line's end?)
  std::pair<int, bool> get_last_caret_index_on_line(int line) const;
  int get_line_number_for_caret_index(int index, bool bias_backwards = false) const;
  Distance get_x_position_for_caret_index_on_line(int index, int line) const;
  CaretPosition get_position_for_caret_index(int index, bool bias_backwards = false) override;
  std::pair<int, bool> get_caret_index_for_position_on_line(Distance x, int line) const;
  std::pair<int, bool> get_caret_index_for_position(Distance x, Distance y) override;
  Ref<Font> get_font_for_caret_index(int index, bool font_before_index = false) const;
  struct DrawingCharacteristics {
    Ref<FillPattern> color;
    bool underline, line_through;
  };
  DrawingCharacteristics get_drawing_characteristics(int index) const;
  struct RunMetrics {
    Distance width, ascent, descent;
  };
  RunMetrics get_metrics_for_run(int start, int limit, const DisplayContext& dc, Distance x) const;
  RunMetrics get_metrics_for_range(int start, int limit, const DisplayContext& dc, Distance x) const;
  CaretRectangle get_caret_rectangle(int index, bool bias_backwards = false) override {
    return get_caret_rectangle(index, bias_backwards, nullptr);
  }
  // style_override: attribute key to value; "font-family", "font-size", "font-weight" and "font-style"
  // there (and not the unset value) replace the font's.
  CaretRectangle get_caret_rectangle(int index, bool bias_backwards, const std::unordered_map<String, Any>* style_override);

  // --- drawing
  // The whole text, then the highlighted stretch again as selected. A highlight outside the text raises
  // "Highlight region is invalid: %1!s!-%2!s! (max is %3!s!)" before anything is drawn.
  void draw(Renderer2d& renderer) override;
  void draw_range(int start, int limit, const DisplayContext& dc, Renderer2d& renderer, bool selection);
  Distance draw_range_on_line(Distance x, Distance baseline, const DisplayContext& dc, Renderer2d& renderer, int start,
                              int end, int line, bool selection);
  Distance draw_run_on_line(Distance x, Distance baseline, const DisplayContext& dc, Renderer2d& renderer, int start,
                            int end, int line, bool selection);

private:
  struct Layout;
  const StringBuf& text() const;
  int size() const { return static_cast<int>(text().size()); }
  const TextStyle& style_at(int index) const;  // the character at index (the last one at the end)
  int run_limit(int index) const;              // the end of the style run holding index
  // The followed model's run holding index. Layout asks for the runs of neighbouring characters one after
  // another, so the last run found is kept while the model has not changed.
  const StyleRunTree::Run& model_run(int index) const;
  void check_caret_index(int index) const;
  void relayout_after_edit(int start, int removed, int inserted);
  void stop_following();

  LineTable lines_;
  LocatorHandle line_boundary_locator_;
  Ref<RichTextStringDataModel> model_;
  mutable StyleRunTree::Run last_run_;
  mutable std::uint64_t last_run_edit_ = 0;  // the model's edit count when last_run_ was found; 0: none
  mutable Ref<Font> last_run_font_;           // its font, made on first use; forgotten with each layout
  Distance cached_max_line_width_{0};
  std::optional<Distance> layout_width_;  // the width of the current layout, while it is valid
  int lines_laid_out_last_ = 0;
};

}  // namespace orvo
