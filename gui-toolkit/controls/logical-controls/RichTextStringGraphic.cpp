/*
 * Lays out, measures, hit-tests and draws wrapped text whose runs carry their own styles, with tab
 * stops eight "0" widths apart. The text comes from a held rich string or, while one is followed,
 * from a data model that reports its edits. constrain_width turns a width into a table of lines;
 * the caret queries and the drawing read that table, so they need a layout first. An edit is laid
 * out again from the start of its paragraph until the new lines meet old ones, and the lines
 * beyond are shifted lazily.
 */
#include "gui-toolkit/controls/logical-controls/RichTextStringGraphic.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Message.h"

namespace orvo {

namespace {

// std::fmod keeps the sign of a, so a negative remainder is lifted by w: -3 with w 8 gives -3 and
// then 5. Positions left of the tab origin thus still fall on the same grid of stops.
double fmod_pos(double a, double w) {
  double r = std::fmod(a, w);
  return r < 0 ? r + w : r;
}

// Half-open range [start, end) of indexes inside the text.
struct Stretch {
  int start, end;
};
// Turns a start and length into a range that lies inside the text. A negative length means to the
// end, and a length too long is cut: start 7, length 5 in 10 characters gives [7, 10). The sum is
// made in long long so that a huge length cannot overflow int.
Stretch cut(const StringBuf& s, int start, int length) {
  const int n = static_cast<int>(s.size());
  start = std::clamp(start, 0, n);
  const long long want = length < 0 ? n : static_cast<long long>(start) + length;
  return {start, static_cast<int>(std::min<long long>(want, n))};
}

// 8 advances of "0": with metrics whose string width is the sum of its advances this is also the width of
// "00000000", so all three ways of finding the stop width agree.
double tab_width(const FontMetrics& m, const Font& font) {
  // A font whose "0" has no width would make the remainder in fmod_pos a division by zero, hence
  // the tiny positive floor.
  const double w = 8 * m.char_advance(font, u'0').metres;
  return w > 0 ? w : 1e-9;
}

// The stop is strictly after the position, so a tab always moves on: with w 8, position 10 goes to
// 16 and position 16 goes to 24.
double next_stop(double position, double w) { return position + w - fmod_pos(position, w); }

// Rejects NaN and infinities at the entry points, because comparisons with NaN are false and would
// send the loops and searches below down arbitrary branches.
void check_finite(Distance d, const char* what) {
  if (!std::isfinite(d.metres)) error("Invalid %1!s!: %2!s!", Any(what), Any(d.metres));
}

}  // namespace

// ---- Tab procedures -------------------------------------------------------------------------------------

int find_tab_index(const StringBuf& s, int start, int length) {
  // The result counts from the start of the text, not from start, so callers can go on from tab +
  // 1 directly.
  auto [a, b] = cut(s, start, length);
  for (int i = a; i < b; ++i)
    if (s.get(i) == u'\t') return i;
  return -1;
}

Distance get_tabbed_char_advance_width(const DisplayContext& dc, const Font& font, char16_t ch, Distance position) {
  const auto& m = dc.font_metrics();
  if (ch != u'\t') return m.char_advance(font, ch);
  const double w = tab_width(m, font);
  // A tab has no width of its own: it takes what is left to the next stop. With w 8 it is 5 wide
  // at position 3 and a full 8 wide at position 8.
  return Distance{w - fmod_pos(position.metres, w)};
}

Distance get_tabbed_string_advance_width(const DisplayContext& dc, const Font& font, const StringBuf& s, int start_index,
                                         int length, Distance start_position) {
  check_finite(start_position, "position");
  const auto& m = dc.font_metrics();
  auto [a, b] = cut(s, start_index, length);
  // pos is kept as a position on the line, not as a width, since the stops are fixed to the line.
  // A lone tab from position 10 with w 8 ends at 16, and the result is 16 - 10 = 6. The -1 in w
  // means not measured yet, so text without tabs skips that work.
  double pos = start_position.metres, w = -1;
  int i = a;
  for (int tab; (tab = find_tab_index(s, i, b - i)) >= 0; i = tab + 1) {
    if (w < 0) w = tab_width(m, font);
    pos += m.string_width(font, s, i, tab - i).metres;
    pos = next_stop(pos, w);
  }
  // After the last tab, or when there was none, the rest is plain text; i may equal b here, which
  // measures an empty stretch.
  pos += m.string_width(font, s, i, b - i).metres;
  return Distance{pos - start_position.metres};
}

Distance get_tabbed_coordinate_for_string_index(const DisplayContext& dc, const Font& font, int index,
                                                const StringBuf& s, int start_index, int length) {
  const auto& m = dc.font_metrics();
  auto [a, b] = cut(s, start_index, length);
  // An index outside the stretch answers for its nearer end. This also keeps index - i from going
  // negative, which cut would read as "to the end".
  index = std::clamp(index, a, b);
  double pos = 0, w = tab_width(m, font);
  int i = a;
  for (int tab; (tab = find_tab_index(s, i, index - i)) >= 0; i = tab + 1)
    pos = next_stop(pos + m.string_width(font, s, i, tab - i).metres, w);
  return Distance{pos + m.string_width(font, s, i, index - i).metres};
}

int get_tabbed_string_index_for_coordinate(const DisplayContext& dc, const Font& font, Distance x, const StringBuf& s,
                                           int start_index, int length) {
  check_finite(x, "coordinate");
  const auto& m = dc.font_metrics();
  auto [a, b] = cut(s, start_index, length);
  double pos = 0, w = tab_width(m, font);
  int i = a;
  // Takes the text one tab-free piece at a time, with pos as the left edge of the piece. The last
  // piece has no tab after it and so ends the loop whatever x is.
  while (true) {
    const int tab = find_tab_index(s, i, b - i);
    const int end = tab < 0 ? b : tab;
    const double text_w = m.string_width(font, s, i, end - i).metres;
    if (x.metres < pos + text_w || tab < 0)
      return m.index_for_coordinate(font, s, i, end - i, Distance{x.metres - pos});
    const double from = pos + text_w, stop = next_stop(from, w);
    // Inside the gap of a tab the nearer side wins. For a tab running from 3 to 8 the middle is
    // 5.5, so x = 5 answers the tab itself and x = 6 the index after it.
    if (x.metres < stop) return x.metres < (from + stop) / 2 ? tab : tab + 1;
    pos = stop;
    i = tab + 1;
  }
}

// Draws the pieces between tabs one by one and moves the pen over each tab. A null font or fill
// means the renderer's current one. Stops count from tab_origin, or from x when none is given;
// text drawn from the middle of a line must pass the line's left edge, or its tabs land elsewhere
// than in the layout.
void render_tabbed_string(Renderer2d& renderer, Distance x, Distance y, const StringBuf& s, const Font* font,
                          const FillPattern* fill, int start, int length, std::optional<Distance> tab_origin) {
  const Font& f = font ? *font : *renderer.font();
  const FillPattern& p = fill ? *fill : *renderer.fill_pattern();
  const double origin = tab_origin.value_or(x).metres;
  // The same stop width as tab_width, but taken from the renderer's metrics. Drawn tabs meet the
  // measured ones as long as both metrics give the same advance for "0".
  const double w = std::max(8 * renderer.metrics().char_advance(f, u'0').metres, 1e-9);
  auto [a, b] = cut(s, start, length);
  double px_ = x.metres;
  int i = a;
  auto draw = [&](int from, int to) {
    if (to <= from) return;
    String piece = s.substr(from, to - from);
    renderer.draw_string(Distance{px_}, y, piece.view(), f, p);
    px_ += renderer.metrics().string_width(f, piece.view()).metres;
  };
  for (int tab; (tab = find_tab_index(s, i, b - i)) >= 0; i = tab + 1) {
    draw(i, tab);
    // The remainder is taken relative to origin: with origin 2, w 8 and the pen at 13 it is 3, and
    // the pen moves to 18, which is two stops after the origin.
    px_ = px_ + w - fmod_pos(px_ - origin, w);
  }
  draw(i, b);
}

// ---- Dashed line ----------------------------------------------------------------------------------------

const Ref<FillPattern>& get_dashed_line_fill_pattern() {
  // Per thread: applets run on several threads and nothing here is locked.
  thread_local Ref<FillPattern> pattern;
  // Built at the first call in a thread and then reused. The reference returned names that
  // thread's own variable, so it must not be handed to another thread that may outlive this one.
  if (!pattern) {
    auto pixmap = make<Pixmap>(dashed_line_pattern_width, 1);
    for (int i = 0; i < 3; ++i) pixmap->set(i, 0, 0xFF000000u);
    pattern = make<PixmapFillPattern>(pixmap);
  }
  return pattern;
}

void render_horizontal_dashed_line(Renderer2d& renderer, Distance x, Distance y, Distance width) {
  check_finite(width, "width");
  const double p = renderer.pixel_size().metres;
  // Lengths are rounded to whole pixels, but a positive width of up to one pixel still gives one:
  // 0.3 pixels gives 1, 2.6 gives 3, and 0 or less gives 0.
  const long n = width.metres <= 0 ? 0 : width.metres <= p ? 1 : std::lround(width.metres / p);
  // A line of no pixels draws nothing.
  if (n == 0) return;
  // The line is one pixel high and ends at y, so it lies just above that coordinate. The last
  // argument is the length counted in pattern widths, which keeps the dashes at one size however
  // long the line is.
  renderer.fill_pattern_rect(*get_dashed_line_fill_pattern(), x, Distance{y.metres - p}, Distance{n * p}, Distance{p},
                             static_cast<double>(n) / dashed_line_pattern_width);
}

// ---- LineTable ------------------------------------------------------------------------------------------

LineMetrics LineTable::get(int i) const {
  if (i < 0 || i >= size()) aref_out_of_bounds(i, size());
  const auto k = static_cast<std::size_t>(i);
  return {index_of(i), Distance{ascent_[k]}, Distance{descent_[k]}, Distance{baseline_of(i)}};
}

// Dropping the pending shift along with the lines matters: a shift left behind would be applied to
// the lines added next. INT_MAX as step_line_ means that no line waits for a shift.
void LineTable::clear() {
  index_.clear();
  ascent_.clear();
  descent_.clear();
  base_.clear();
  step_line_ = INT_MAX;
  step_index_ = 0;
  step_base_ = 0;
}

void LineTable::push_back(const LineMetrics& m) {
  move_step_to(size() + 1);
  index_.push_back(m.index);
  ascent_.push_back(m.ascent.metres);
  descent_.push_back(m.descent.metres);
  base_.push_back(m.baseline.metres);
}

// Lines before `line` hold their own values afterwards, lines from it on wait for the shift.
void LineTable::move_step_to(int line) {
  // Moves the border between settled and waiting lines without changing what index_of and
  // baseline_of answer. The cost is the distance moved, so a run of edits near one place stays
  // cheap even in a long text.
  line = std::clamp(line, 0, size());
  if (step_index_ == 0 && step_base_ == 0) {
    step_line_ = line;
    return;
  }
  // step_line_ may be INT_MAX, which has to be brought down to the table's size before it can
  // bound a loop.
  const int from = std::min(step_line_, size());
  if (line > from) {
    for (int i = from; i < line; ++i) {
      index_[static_cast<std::size_t>(i)] += step_index_;
      base_[static_cast<std::size_t>(i)] += step_base_;
    }
  } else {
    // Lines that join the waiting part give the shift up, so that adding it again on reading
    // yields the same value as before.
    for (int i = line; i < from; ++i) {
      index_[static_cast<std::size_t>(i)] -= step_index_;
      base_[static_cast<std::size_t>(i)] -= step_base_;
    }
  }
  step_line_ = line;
}

void LineTable::replace(int from, int to, const std::vector<LineMetrics>& lines, int d_index, double d_baseline) {
  // Settles the border exactly at the end of the replaced span first. Then all the lines after it
  // wait for one and the same shift, and the new one can simply be added to it.
  move_step_to(to);
  const auto f = static_cast<std::size_t>(from), t = static_cast<std::size_t>(to);
  const std::size_t n = lines.size();
  const auto resize_span = [&](auto& v) {
    // The four arrays are parallel and must be resized alike. An equal count goes to remove with
    // an empty range.
    if (n > t - f) v.insert_default(t, n - (t - f));
    else v.remove(f + n, t);
  };
  resize_span(index_);
  resize_span(ascent_);
  resize_span(descent_);
  resize_span(base_);
  for (std::size_t k = 0; k < n; ++k) {
    index_[f + k] = lines[k].index;
    ascent_[f + k] = lines[k].ascent.metres;
    descent_[f + k] = lines[k].descent.metres;
    base_[f + k] = lines[k].baseline.metres;
  }
  // The lines after the new ones still hold values less the old shift: add the new shift to it.
  step_line_ = from + static_cast<int>(n);
  step_index_ += d_index;
  step_base_ += d_baseline;
  // With no lines after the new ones there is nothing to shift, and a leftover shift would wrongly
  // reach lines added later.
  if (step_line_ >= size()) {
    step_line_ = INT_MAX;
    step_index_ = 0;
    step_base_ = 0;
  }
}

// Binary search over the line starts, which must ascend. It answers 0 when no line starts that
// early, and also for an empty table, so a caller that needs an exact start has to compare
// index_of itself.
int LineTable::last_starting_at_or_before(int i) const {
  int lo = 0, hi = size() - 1;
  while (lo < hi) {
    // Rounded up, because lo = mid must make progress: with lo 0 and hi 1, rounding down would
    // give 0 forever.
    const int mid = (lo + hi + 1) / 2;
    if (index_of(mid) <= i) lo = mid;
    else hi = mid - 1;
  }
  return lo;
}

// Finds the first line whose bottom edge reaches y, with y growing downwards. A y on the border of
// two lines goes to the upper one, and a y below the text answers size(), which is not a line.
int LineTable::first_bottom_at_or_below(double y) const {
  int lo = 0, hi = size();
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (baseline_of(mid) + descent_[static_cast<std::size_t>(mid)] >= y) hi = mid;
    else lo = mid + 1;
  }
  return lo;
}

// ---- Class variables ------------------------------------------------------------------------------------

char16_t RichTextStringGraphic::object_replacement_char = 0xFFFD;
Ref<OriginElastic> RichTextStringGraphic::default_width_preference;
Ref<OriginElastic> RichTextStringGraphic::default_height_preference;

void RichTextStringGraphic::initialize_class_variables() {
  object_replacement_char = 0xFFFD;
  Args a;
  a.kw("stretch-order", 40);
  auto e = make_elastic(std::move(a));
  default_width_preference = OriginElastic::zero()->add_last(*e);
  default_height_preference = OriginElastic::zero()->add_both(*e);
}

// ---- Construction and contents --------------------------------------------------------------------------

void RichTextStringGraphic::init(Args& args) {
  auto& pos = args.positional();
  Ref<RichTextString> c;
  if (!pos.empty()) {
    c = pos.front().as_ref<RichTextString>();
    // The contents are taken out of the positional arguments here, so the base class's init sees
    // just the remaining ones.
    pos.erase(pos.begin());
  }
  contents_ = c ? c : make<RichTextString>();
  line_boundary_locator_ = StringBoundaryLocatorMaker::get(BoundaryKind::line);
  line_boundary_locator_->set_text(contents_->rep());
  // The defaults are shared by all instances and made by the first. The width preference alone
  // serves as the flag, so both must be set together.
  if (!default_width_preference) initialize_class_variables();
  BaseStringGraphicOf<RichTextString>::init(args);
}

RichTextStringGraphic::~RichTextStringGraphic() { stop_observing_all(); }

// The text to lay out and draw is read through here: contents_ keeps its earlier value while a
// model is followed. The reference is to the live buffer, so its content changes with the next
// edit.
const StringBuf& RichTextStringGraphic::text() const { return model_ ? *model_->text_buffer() : contents_->rep(); }

String RichTextStringGraphic::get_text() const { return text().to_String(); }

void RichTextStringGraphic::stop_following() {
  // Zero makes the cached run count as out of date, so that a run of the old model is not taken
  // for one of the next.
  last_run_edit_ = 0;
  if (!model_) return;
  stop_observing(*model_);
  model_ = nullptr;
}

void RichTextStringGraphic::set_contents(Ref<RichTextString> c) {
  if (!c) c = make<RichTextString>();
  // Equal contents keep the present layout. The shortcut does not hold while a model is followed,
  // since contents_ is then not what is shown.
  if (!model_ && (c == contents_ || c->equal(*contents_, true))) return;
  stop_following();
  contents_ = std::move(c);
  line_boundary_locator_->set_text(contents_->rep());
  reset_cached_items();
}

Ref<RichTextString> RichTextStringGraphic::contents() const {
  return model_ ? model_->to_RichTextString(true) : contents_;
}

void RichTextStringGraphic::follow_model(const Ref<RichTextStringDataModel>& model) {
  if (!model || model == model_) return;
  // Leaves the old model before observing the new one, so that at most one model drives the
  // layout.
  stop_following();
  model_ = model;
  observe(*model_);
  line_boundary_locator_->set_text(*model_->text_buffer());
  reset_cached_items();
}

void RichTextStringGraphic::reset_cached_items() {
  BaseStringGraphicOf<RichTextString>::reset_cached_items();
  last_run_edit_ = 0;
  cached_max_line_width_ = Distance{0};
  // Without a layout width, relayout_after_edit cannot join new lines to old ones and falls back
  // to a full reset. lines_ itself is left as it is until validate_line_indices replaces it.
  layout_width_.reset();
}

// Translates the model's edits into (start, removed, inserted). A change of attributes over 4 to 9
// becomes (4, 5, 5): the text keeps its length but is measured anew, as the fonts may differ. A
// message of another kind drops the whole layout.
void RichTextStringGraphic::handle_observer_message(Observable& sender, const Any& message) {
  if (!model_ || &sender != static_cast<Observable*>(model_.get())) return;
  // contents() answers the model's value: keep contents_ pointing at nothing stale.
  if (auto* s = message_as<StringSpliceMessage>(message)) relayout_after_edit(s->index, 0, s->length);
  else if (auto* r = message_as<StringRemoveMessage>(message)) relayout_after_edit(r->index, r->length, 0);
  else if (auto* a = message.as<SetAttributeMessage>()) relayout_after_edit(a->start, a->limit - a->start, a->limit - a->start);
  else reset_cached_items();
}

void RichTextStringGraphic::note_contents_edited(int start, int removed, int inserted) {
  relayout_after_edit(start, removed, inserted);
}

// ---- Styles ---------------------------------------------------------------------------------------------

namespace {
// The run holding the character at index: the last style beginning at or before it (binary search).
std::size_t run_position(const TextStyles& styles, int index) {
  // For styles beginning at 0, 5 and 9, index 5 finds the one at 9 and steps back to the one at 5.
  // The styles must be sorted by index and there must be at least one, because callers use the
  // answer without a check.
  auto it = std::upper_bound(styles.begin(), styles.end(), index,
                             [](int i, const Ref<TextStyle>& s) { return i < s->index; });
  return it == styles.begin() ? 0 : static_cast<std::size_t>(it - styles.begin() - 1);
}
}  // namespace

// Remembers the last run, since layout and drawing mostly ask for neighbouring indexes. The edit
// count tells when the model has changed underneath. The reference is to the cache itself, so the
// next call may overwrite it.
const StyleRunTree::Run& RichTextStringGraphic::model_run(int index) const {
  // A run holds the indexes from its start to its limit, and no other run does (a later run of length 0
  // begins at that limit).
  if (last_run_edit_ != model_->edit_count() || index < last_run_.start || index >= last_run_.limit()) {
    last_run_ = model_->runs().find(index);
    last_run_edit_ = model_->edit_count();
    last_run_font_ = nullptr;
  }
  return last_run_;
}

// A followed model is asked for the one run (its tree's height); only a rich text of our own is searched
// as an array, which never changes under us.
const TextStyle& RichTextStringGraphic::style_at(int index) const {
  const int n = size();
  // The caret position after the last character has no character of its own and takes the style of
  // the last one; an empty text asks for index 0.
  const int i = n == 0 ? 0 : std::clamp(index, 0, n - 1);
  if (model_) return *model_run(i).style;
  const auto& st = contents_->styles();
  return *st[run_position(st, i)];
}

// For an index inside the text the answer is greater than the index, which the loops over runs
// rely on to move forward. The cap at size() covers a style that reaches past the text.
int RichTextStringGraphic::run_limit(int index) const {
  if (model_) return std::min(model_run(index).limit(), size());
  const auto& st = contents_->styles();
  const std::size_t p = run_position(st, index);
  return std::min(p + 1 < st.size() ? st[p + 1]->index : size(), size());
}

// With font_before_index the character left of the caret decides, which at index 0 falls back to
// the first character.
Ref<Font> RichTextStringGraphic::get_font_for_caret_index(int index, bool font_before_index) const {
  if (!model_) return style_at(font_before_index ? index - 1 : index).effective_font();
  const int n = size(), i = font_before_index ? index - 1 : index;
  const StyleRunTree::Run& run = model_run(n == 0 ? 0 : std::clamp(i, 0, n - 1));
  // The font is kept with the cached run, so effective_font is not called for each character of a
  // run. It is forgotten when model_run loads another run or last_run_edit_ is set to 0.
  if (!last_run_font_) last_run_font_ = run.style->effective_font();
  return last_run_font_;
}

RichTextStringGraphic::DrawingCharacteristics RichTextStringGraphic::get_drawing_characteristics(int index) const {
  const TextStyle& s = style_at(index);
  return {s.effective_color(), s.effective_text_underline(), s.effective_text_line_through()};
}

// The whole range is measured in the font at start, so it must not cross into another run. x is
// the distance from the line's left edge and matters for tabs.
RichTextStringGraphic::RunMetrics RichTextStringGraphic::get_metrics_for_run(int start, int limit,
                                                                           const DisplayContext& dc, Distance x) const {
  auto font = get_font_for_caret_index(start);
  const auto& m = dc.font_metrics();
  return {get_tabbed_string_advance_width(dc, *font, text(), start, limit - start, x), m.ascent(*font), m.descent(*font)};
}

// Adds up the runs, each measured from where the one before ended, so that tabs reach the right
// stops. Ascent and descent are the largest of the runs; an empty range answers zeros, which
// add_new_line_at takes as a line without text.
RichTextStringGraphic::RunMetrics RichTextStringGraphic::get_metrics_for_range(int start, int limit,
                                                                             const DisplayContext& dc, Distance x) const {
  RunMetrics out{};
  for (int i = start; i < limit;) {
    const int e = std::min(run_limit(i), limit);
    auto r = get_metrics_for_run(i, e, dc, Distance{x.metres + out.width.metres});
    out.width.metres += r.width.metres;
    out.ascent = std::max(out.ascent, r.ascent);
    out.descent = std::max(out.descent, r.descent);
    i = e;
  }
  return out;
}

// ---- Layout ---------------------------------------------------------------------------------------------

// One pass of the layout from a line start. Lines are appended to `out` as they close. When `stop` is set,
// the pass asks it at every line start whose layout depends only on the text from there on, and ends when
// it answers true (the old layout holds from there).
struct RichTextStringGraphic::Layout {
  const RichTextStringGraphic& g;
  const DisplayContext& dc;
  const StringBuf& s;
  double width;
  std::vector<LineMetrics> out;
  double bottom = 0;  // of the last line closed
  // First index of the open line, which may hold several break segments already.
  int line_start = 0;
  // Width and heights of the open line so far. All zero together means that nothing has been
  // placed on it.
  double x = 0, ascent = 0, descent = 0;
  std::function<bool(int line_start)> stop;
  int stopped_at = -1;

  Layout(const RichTextStringGraphic& g, const DisplayContext& dc, double width)
      : g(g), dc(dc), s(g.text()), width(width) {}

  // Closes a line below the last one: with bottom 30, ascent 10 and descent 3 the baseline is 40
  // and the next line starts at 43. A line without text has no heights of its own and borrows them
  // from the font at index, so blank lines keep their height.
  void add_new_line_at(int index, double a, double d) {
    if (a == 0 && d == 0) {
      auto font = g.get_font_for_caret_index(index);
      a = dc.font_metrics().ascent(*font).metres;
      d = dc.font_metrics().descent(*font).metres;
    }
    out.push_back({index, Distance{a}, Distance{d}, Distance{bottom + a}});
    bottom += a + d;
  }

  RunMetrics measure(int a, int b, double at) const { return g.get_metrics_for_range(a, b, dc, Distance{at}); }

  // Returns false when stopped.
  bool run(int from) {
    const int n = static_cast<int>(s.size());
    line_start = from;
    x = ascent = descent = 0;
    auto& loc = *g.line_boundary_locator_;
    // The locator belongs to the graphic and is reused, so its text and position are set anew for
    // each pass; the text may have changed since the last one.
    loc.set_text(s, from, -1);
    loc.set_position(from);
    int run_start = from;
    while (true) {
      // This condition holds at the start of the text and after a newline, where nothing carried
      // over can influence the lines to come. Starts made by wrapping are asked about in
      // handle_end_of_line.
      if (stop && line_start == run_start && x == 0 && ascent == 0 && descent == 0 && stop(run_start)) {
        stopped_at = run_start;
        return false;
      }
      auto next = loc.next();
      if (!next) break;
      const int run_limit = static_cast<int>(*next);
      ORVO_ASSERT(run_limit != run_start || run_limit >= n, "run-limit != run-start or eof?");
      // A break segment includes its newline, which has no width here and is left out of the
      // measured content.
      const bool hard = run_limit > 0 && s.get(run_limit - 1) == u'\n';
      const int content_end = hard ? run_limit - 1 : run_limit;
      int trail = content_end;
      while (trail > run_start && s.get(trail - 1) == u' ') --trail;
      const RunMetrics full = measure(run_start, content_end, x);
      // Trailing spaces do not count for the fit. With 60 used of 100, a word of 40 followed by a
      // space of 5 stays on the line, although x then becomes 105.
      const double fit_width = trail == content_end ? full.width.metres : measure(run_start, trail, x).width.metres;
      const bool fits = x + fit_width <= width;
      if (fits && !hard) {
        x += full.width.metres;
        ascent = std::max(ascent, full.ascent.metres);
        descent = std::max(descent, full.descent.metres);
      } else {
        if (!handle_end_of_line(run_start, run_limit, trail, content_end, full, fit_width, !fits, hard)) return false;
      }
      run_start = run_limit;
      loc.set_position(run_start);
    }
    // The open line is closed even when empty, so an empty text has one line and a text ending in
    // a newline has an empty last line for the caret. A finished pass therefore yields at least
    // one line.
    add_new_line_at(line_start, ascent, descent);
    return true;
  }

  // Called when a segment does not fit, ends in a newline, or both. A segment that does not fit
  // moves to a new line, or is broken between characters if even an empty line is too narrow for
  // it. A newline then closes whatever line is open. Returns false when stop ended the pass.
  bool handle_end_of_line(int run_start, int run_limit, int trail, int content_end, const RunMetrics& run,
                          double fit_width, bool wraps, bool hard) {
    ORVO_ASSERT(wraps || hard, "run-will-wrap? or hard-end-of-line?");
    bool was_long = false;
    if (wraps) {
      // On a line of its own the run starts at 0, where its tabs may reach other stops: measured there.
      const double at_start = x == 0 ? fit_width : measure(run_start, trail, 0).width.metres;
      was_long = at_start > width;
      const double before_a = ascent, before_d = descent;
      // A too-long segment that already begins the open line stays there; closing that line first
      // would leave an empty one above it.
      if (!(was_long && line_start == run_start)) {
        add_new_line_at(line_start, ascent, descent);
        line_start = run_start;
        x = x == 0 ? run.width.metres : measure(run_start, content_end, 0).width.metres;
        ascent = run.ascent.metres;
        descent = run.descent.metres;
        // A run that fits an empty line starts it the same way whatever came before.
        if (!was_long && stop && !hard && stop(run_start)) {
          stopped_at = run_start;
          return false;
        }
      }
      if (was_long) handle_long_run(run_start, trail, content_end, before_a, before_d);
    }
    if (hard) {
      // After a long segment the open line holds just its last part, whose heights handle_long_run
      // has worked out. The heights of the whole segment could come from a larger font on an
      // earlier line.
      const double a = was_long ? ascent : std::max(ascent, run.ascent.metres);
      const double d = was_long ? descent : std::max(descent, run.descent.metres);
      add_new_line_at(line_start, a, d);
      line_start = run_limit;
      x = ascent = descent = 0;
    }
    return true;
  }

  // Breaks [run_start, trail) between characters; the trailing spaces up to content_end then hang on the
  // open line.
  void handle_long_run(int run_start, int trail, int content_end, double a, double d) {
    // A locator of its own, so that the search for line breaks keeps its place.
    auto chars = StringBoundaryLocatorMaker::get(BoundaryKind::character);
    chars->set_text(s, run_start, trail);
    chars->set_position(run_start);
    line_start = run_start;
    x = 0;
    ascent = a;
    descent = d;
    int c = run_start;
    while (c < trail) {
      auto nx_ = chars->next();
      const int next = nx_ ? static_cast<int>(*nx_) : trail;
      ORVO_ASSERT(next != c, "index != last-index or eof?");
      const RunMetrics m = measure(c, next, x);
      x += m.width.metres;
      if (x > width) {
        // Closes the line before this character and starts the next with it. At width 25 and
        // advances of 10, the third character brings x to 30, so the line keeps two and the new
        // one begins with x = 10. The character is measured again from 0, as a tab has another
        // width there.
        if (line_start < c) {
          add_new_line_at(line_start, ascent, descent);
          line_start = c;
          x = measure(c, next, 0).width.metres;
          ascent = m.ascent.metres;
          descent = m.descent.metres;
        } else if (next < trail) {
          // The character alone is wider than the line: it keeps the line to itself.
          add_new_line_at(line_start, std::max(ascent, m.ascent.metres), std::max(descent, m.descent.metres));
          line_start = next;
          x = ascent = descent = 0;
        } else {
          // The last character stays on the open line even if too wide, so that trailing spaces
          // and the following text continue from it instead of from an extra line.
          ascent = std::max(ascent, m.ascent.metres);
          descent = std::max(descent, m.descent.metres);
        }
      } else {
        ascent = std::max(ascent, m.ascent.metres);
        descent = std::max(descent, m.descent.metres);
      }
      c = next;
    }
    if (trail < content_end) {
      // The spaces are added without a check against width, so they never cause a break; the next
      // segment sees the larger x and wraps.
      const RunMetrics sp = measure(trail, content_end, x);
      x += sp.width.metres;
      ascent = std::max(ascent, sp.ascent.metres);
      descent = std::max(descent, sp.descent.metres);
    }
  }
};

// Lays out the whole text and answers the number of lines. The width is stored so that later edits
// can be laid out in part against the same width.
int RichTextStringGraphic::validate_line_indices(Distance width, const DisplayContext& dc) {
  check_finite(width, "width");
  last_run_edit_ = 0;  // fonts are made afresh for each layout
  Layout l(*this, dc, width.metres);
  l.run(0);
  lines_.clear();
  for (auto& m : l.out) lines_.push_back(m);
  lines_laid_out_last_ = lines_.size();
  layout_width_ = width;
  return lines_.size();
}

// Repairs the line table after an edit that text() already shows: removed characters at start gave
// way to inserted ones. It lays out from the paragraph's start, stops where an old line begins at
// the matching place, and replaces just the lines between.
void RichTextStringGraphic::relayout_after_edit(int start, int removed, int inserted) {
  if (!layout_width_ || lines_.size() == 0) {
    reset_cached_items();
    return;
  }
  last_run_edit_ = 0;  // fonts are made afresh for each layout
  const StringBuf& s = text();
  const int n = static_cast<int>(s.size());
  start = std::clamp(start, 0, n);
  // The start of the paragraph holding the edit: a line start in the old layout too, since the text before
  // the edit is unchanged.
  int para = start;
  while (para > 0 && s.get(para - 1) != u'\n') --para;
  const int first = lines_.last_starting_at_or_before(para);
  // If the table has no line starting exactly there, it does not match the text, and joining to it
  // would spread the error. A new layout is asked for instead.
  if (lines_.index_of(first) != para) {
    reset_cached_items();
    return;
  }
  // delta maps new indexes to old ones behind the edit. Inserting 3 characters at 10 gives delta 3
  // and edit_end 13, so new index 20 was 17.
  const int delta = inserted - removed, edit_end = start + inserted;
  const double old_top = first > 0 ? lines_.get(first - 1).bottom().metres : 0;
  Layout l(*this, display_context(), layout_width_->metres);
  // Starts at the bottom of the line above, so that the new baselines fit the lines that stay.
  l.bottom = old_top;
  int resume = -1;  // the old line the new layout joins
  l.stop = [&](int at) {
    // Up to the end of the edit the new text has no counterpart in the old layout, so joining is
    // considered only beyond it.
    if (at <= edit_end) return false;
    const int old_index = at - delta;
    const int j = lines_.last_starting_at_or_before(old_index);
    // Joins only where an old line begins at exactly this text. It must also come after first,
    // which keeps resume - 1 a valid line below. lines_ is still the old table during the pass.
    if (j <= first || lines_.index_of(j) != old_index) return false;
    resume = j;
    return true;
  };
  const bool finished = l.run(para);
  const int to = finished ? lines_.size() : resume;
  // How far the remaining lines move: if the new lines end at 52 where the old ones ended at 40,
  // it is 12. When the pass ran to the end no lines remain.
  const double d_base = finished ? 0 : l.bottom - lines_.get(resume - 1).bottom().metres;
  // Read before replace, which changes the table.
  const double old_height = lines_.get(lines_.size() - 1).bottom().metres;
  lines_.replace(first, to, l.out, delta, d_base);
  lines_laid_out_last_ = static_cast<int>(l.out.size());
  const double height = lines_.get(lines_.size() - 1).bottom().metres;
  if (height != old_height) {
    // The new height goes into the cache for the unchanged width, so constrain_width can answer it
    // without laying out the text again. An edit that keeps the height needs just the redraw.
    cached_height_pref_ = make_origin_elastic(Distance{height});
    request_layout();
  }
  request_draw();
}

Ref<OriginElastic> RichTextStringGraphic::constrain_width(const LayoutContext&, Distance left, Distance right) {
  check_finite(left, "width");
  check_finite(right, "width");
  // The caret's width is held back so that a caret after a full line still has room: 200 in all
  // with a caret of 1 leaves 199 for text.
  const Distance width{left.metres + right.metres - caret_width().metres};
  // The same width means the same lines, since edits update or drop the cached values themselves.
  if (cached_height_pref_ && cached_max_line_width_ == width) return cached_height_pref_;
  validate_line_indices(width, display_context());
  cached_height_pref_ = make_origin_elastic(lines_.get(lines_.size() - 1).bottom());
  cached_max_line_width_ = width;
  return cached_height_pref_;
}

// ---- Queries --------------------------------------------------------------------------------------------

void RichTextStringGraphic::check_caret_index(int index) const {
  // size() is a valid caret index, the place after the last character, hence size() + 1 as the
  // bound reported.
  if (index < 0 || index > size()) aref_out_of_bounds(index, size() + 1);
}

int RichTextStringGraphic::get_line_number_for_position(Distance y) const {
  check_finite(y, "coordinate");
  return lines_.first_bottom_at_or_below(y.metres);
}

int RichTextStringGraphic::get_first_caret_index_on_line(int line) const {
  // Accepts the value that get_line_number_for_position gives for a point below the text and
  // answers the end of the text.
  if (line == lines_.size()) return size();
  return lines_.get(line).index;
}

std::pair<int, bool> RichTextStringGraphic::get_last_caret_index_on_line(int line) const {
  if (line == lines_.size() - 1) return {size(), true};
  const int next = lines_.get(line + 1).index;
  if (next > 0 && text().get(next - 1) == u'\n') return {next - 1, false};
  return {next, true};
}

int RichTextStringGraphic::get_line_number_for_caret_index(int index, bool bias_backwards) const {
  check_caret_index(index);
  const int line = lines_.last_starting_at_or_before(index);
  if (bias_backwards && line > 0 && index > 0 && lines_.index_of(line) == index && text().get(index - 1) != u'\n')
    return line - 1;
  return line;
}

Distance RichTextStringGraphic::get_x_position_for_caret_index_on_line(int index, int line) const {
  check_caret_index(index);
  const int from = lines_.get(line).index;
  // Measured from the line's start, so that tabs and changes of font count as in the layout. An
  // index before the line answers 0.
  return get_metrics_for_range(from, std::max(index, from), display_context(), Distance{0}).width;
}

CaretPosition RichTextStringGraphic::get_position_for_caret_index(int index, bool bias_backwards) {
  const int line = get_line_number_for_caret_index(index, bias_backwards);
  return {get_x_position_for_caret_index_on_line(index, line), lines_.get(line).baseline};
}

std::pair<int, bool> RichTextStringGraphic::get_caret_index_for_position_on_line(Distance x, int line) const {
  check_finite(x, "coordinate");
  const int first = get_first_caret_index_on_line(line);
  if (first >= size()) return {first, false};
  const int end = line + 1 < lines_.size() ? lines_.get(line + 1).index : size();
  const auto& dc = display_context();
  const StringBuf& s = text();
  double pos = 0;
  // Goes character by character, as the font may change along the line and a tab's width depends
  // on pos. The nearer side wins: with advances of 10, x = 14 answers index 1 and x = 15 index 2.
  for (int i = first; i < end; ++i) {
    const char16_t c = s.get(i);
    if (c == u'\n') return {i, false};
    const double w = get_tabbed_char_advance_width(dc, *get_font_for_caret_index(i), c, Distance{pos}).metres;
    if (x.metres < pos + w / 2) return {i, false};
    pos += w;
  }
  // Past the last character the flag asks for a backward bias, so that the caret stays at this
  // line's end and does not jump to the start of the next.
  return {end, true};
}

std::pair<int, bool> RichTextStringGraphic::get_caret_index_for_position(Distance x, Distance y) {
  // A point below the text counts as on the last line.
  return get_caret_index_for_position_on_line(x, std::min(get_line_number_for_position(y), lines_.size() - 1));
}

CaretRectangle RichTextStringGraphic::get_caret_rectangle(int index, bool bias_backwards,
                                                          const std::unordered_map<String, Any>* style_override) {
  const CaretPosition p = get_position_for_caret_index(index, bias_backwards);
  // The caret takes the look of the character before it, as text typed there would continue it. At
  // the start of the text or after a newline it takes that of the character that follows.
  const bool from_before = !(index == 0 || text().get(index - 1) == u'\n');
  Ref<Font> font = get_font_for_caret_index(index, from_before);
  if (style_override) {
    auto pick = [&](const char* key) -> const Any* {
      auto it = style_override->find(String(key));
      // A value marked as unset counts as absent, so the attribute comes from the font in the
      // text.
      if (it == style_override->end() || RichTextAttributeUnsetValue::is(it->second)) return nullptr;
      return &it->second;
    };
    const Any *family = pick("font-family"), *fsize = pick("font-size"), *weight = pick("font-weight"),
              *style = pick("font-style");
    font = make<Font>(family ? family->as_string() : font->family(), fsize ? fsize->as_distance() : font->size(),
                      weight ? font_weight_from_any(*weight) : font->weight(),
                      style ? font_style_from_any(*style) : font->style());
  }
  const auto& m = display_context().font_metrics();
  const LineMetrics line = lines_.get(get_line_number_for_caret_index(index, bias_backwards));
  // The caret is kept within its line: an override font with ascent 12 on a line of ascent 10
  // gives 10, so the rectangle does not reach into the neighbouring lines.
  const double a = std::min(m.ascent(*font).metres, line.ascent.metres);
  const double d = std::min(m.descent(*font).metres, line.descent.metres);
  return {p.x, Distance{p.y.metres - a}, caret_width(), Distance{a + d}};
}

// ---- Drawing --------------------------------------------------------------------------------------------

void RichTextStringGraphic::draw(Renderer2d& renderer) {
  const int n = size();
  const int hs = highlight_start_, hl = highlight_limit_;
  // Checked before anything is drawn, at both ends: a start below 0 would index before the text.
  if (hs < hl && (hl > n || hs < 0))
    error("Highlight region is invalid: %1!s!-%2!s! (max is %3!s!)", Any(hs), Any(hl), Any(n));
  const auto& dc = display_context();
  // The whole text is drawn in its own colors first; the highlighted part is then painted over it
  // with its background and drawn again.
  draw_range(0, n, dc, renderer, false);
  if (hs < hl) draw_range(hs, hl, dc, renderer, true);
}

void RichTextStringGraphic::draw_range(int start, int limit, const DisplayContext& dc, Renderer2d& renderer,
                                       bool selection) {
  if (lines_.size() == 0 || start >= limit) return;
  const int first = get_line_number_for_caret_index(start);
  const int last = get_line_number_for_caret_index(limit, true);
  for (int line = first; line <= last; ++line) {
    const int from = line == first ? start : get_first_caret_index_on_line(line);
    // This end lies before a newline, so newlines are not passed to the renderer, and a range
    // holding nothing else draws nothing.
    const int line_end = get_last_caret_index_on_line(line).first;
    const int to = line == last ? std::min(limit, line_end) : line_end;
    const Distance x = line == first ? get_x_position_for_caret_index_on_line(start, line) : Distance{0};
    if (to > from) draw_range_on_line(x, lines_.get(line).baseline, dc, renderer, from, to, line, selection);
  }
}

// Splits the range at changes of style. Each run returns its right edge, which is where the next
// one starts.
Distance RichTextStringGraphic::draw_range_on_line(Distance x, Distance baseline, const DisplayContext& dc,
                                                   Renderer2d& renderer, int start, int end, int line, bool selection) {
  for (int i = start; i < end;) {
    const int e = std::min(run_limit(i), end);
    x = draw_run_on_line(x, baseline, dc, renderer, i, e, line, selection);
    i = e;
  }
  return x;
}

namespace {
// Puts the renderer's font back however drawing ends.
class FontRestorer {
public:
  // Holds its own reference to the font, so it stays alive while another one is set.
  explicit FontRestorer(Renderer2d& r) : r_(r), saved_(r.font()) {}
  ~FontRestorer() { r_.set_font(saved_); }

private:
  Renderer2d& r_;
  Ref<Font> saved_;
};
}  // namespace

// Draws one stretch in a single style and answers its right edge. The range must lie within one
// run and one line, since font, colors and line heights are looked up once.
Distance RichTextStringGraphic::draw_run_on_line(Distance x, Distance baseline, const DisplayContext& dc,
                                                 Renderer2d& renderer, int start, int end, int line, bool selection) {
  auto font = get_font_for_caret_index(start);
  auto look = get_drawing_characteristics(start);
  Ref<FillPattern> color = selection ? highlight_color() : look.color;
  FontRestorer restore(renderer);
  // Not just for the text: the underline's position and thickness and the ascent used below are
  // read from the renderer's current font.
  renderer.set_font(font);
  const StringBuf& s = text();
  const double w = get_tabbed_string_advance_width(dc, *font, s, start, end - start, x).metres;
  const LineMetrics lm = lines_.get(line);
  // The background first: what is drawn after it (dashed line, text, lines) stays visible.
  if (selection) {
    auto bg = highlight_background();
    // The background has the height of the line, not of the run, so a selection across several
    // font sizes has straight edges.
    renderer.fill_pattern_rect(*bg->fill_pattern(), x, lm.top(), Distance{w}, Distance{lm.ascent.metres + lm.descent.metres});
  }
  if (underline_ranges_) {
    const auto& r = *underline_ranges_;
    // The ranges lie flat as start, limit, start, limit; an unpaired last value is ignored.
    for (std::size_t k = 0; k + 1 < r.size(); k += 2) {
      const int a = r[k], b = r[k + 1];
      // Ranges that merely touch the run pass this test too, but give length 0, for which no
      // dashes are drawn. A run of 5 to 10 and a range of 8 to 20 give 8 to 10. A pair must have
      // its start first, as cut reads a negative length as "to the end".
      if (!(a <= end && start <= b)) continue;
      const int from = std::max(start, a), to = std::min(end, b);
      // The offset is measured from x and the length from x + off, so that tabs before and inside
      // the marked part have the width they are drawn with.
      const double off = get_tabbed_string_advance_width(dc, *font, s, start, from - start, x).metres;
      const double len = get_tabbed_string_advance_width(dc, *font, s, from, to - from, Distance{x.metres + off}).metres;
      render_horizontal_dashed_line(renderer, Distance{x.metres + off}, Distance{baseline.metres + lm.descent.metres},
                                    Distance{len});
    }
  }
  // Tab stops count from the line's left edge, as in layout and hit testing.
  render_tabbed_string(renderer, x, baseline, s, font.get(), color.get(), start, end - start, Distance{0});
  if (look.underline)
    renderer.fill_pattern_rect(*color, x, Distance{baseline.metres + renderer.font_underline_position().metres},
                               Distance{w}, renderer.font_underline_thickness());
  if (look.line_through)
    renderer.fill_pattern_rect(*color, x, Distance{baseline.metres - renderer.font_ascent().metres / 3}, Distance{w},
                               renderer.font_underline_thickness());
  return Distance{x.metres + w};
}

}  // namespace orvo
