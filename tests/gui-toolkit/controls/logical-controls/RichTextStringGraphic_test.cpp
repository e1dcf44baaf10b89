/*
 * Checks how a rich-text graphic breaks text into lines, places carets, answers hit tests, draws,
 * and keeps its layout current while a text model is edited. A shared fixture supplies fixed
 * character widths and a one-unit caret, so expected positions can be worked out by hand from
 * 6-unit characters and 10-unit lines. Layout needs the display context set first and then a call
 * to constrain_width; the queries and drawing read the result. Drawing is judged by the operations
 * a recording renderer collects, and incremental layout by comparison with a graphic laid out from
 * scratch on the same text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "gui-toolkit/controls/logical-controls/RichTextStringGraphic.h"
#include "gui-toolkit/controls/logical-controls/load.h"
#include "platform/graphics/Renderer2d.h"

namespace orvo {
// Lives in the namespace of LineMetrics so that GoogleTest finds it by argument-dependent lookup
// and prints readable lines when a comparison fails. Multiplying metres by 1024 gives the same
// units the expectations are written in.
inline void PrintTo(const LineMetrics& m, std::ostream* os) {
  *os << "{" << m.index << " a" << m.ascent.metres * 1024 << " d" << m.descent.metres * 1024 << " b"
      << m.baseline.metres * 1024 << "}";
}
}  // namespace orvo

using namespace orvo;

namespace {

// Every measure is a whole number of units of 2^-10 m, so sums are exact and "fits exactly" means it.
constexpr double U = 1.0 / 1024;
Distance u(double n) { return Distance{n * U}; }
double in_u(Distance d) { return d.metres / U; }

// Gives each test fresh metrics and a fresh display context, so a test can widen one character
// without affecting another. The aliases Layout, Queries, Drawing and Incremental all name this
// type and only group the tests by subject.
struct Fixture : ::testing::Test {
  Ref<FixedFontMetrics> metrics = make<FixedFontMetrics>();
  Ref<DisplayContext> dc = make<DisplayContext>();
  void SetUp() override {
    logical_controls::initialize_package();
    metrics->set_default_advance(u(6));  // a tab stop every 48 units
    metrics->set_ascent(u(8));
    metrics->set_descent(u(2));
    dc->set_font_metrics(metrics);
    dc->set_caret_width(u(1));
    dc->set_pixel_size(u(1));
  }
  // Returns a graphic that is already laid out: the display context goes in before
  // constrain_width, so the fixed metrics are in place when the text is measured. With width_units
  // 24 the constraint is 25, one unit is kept for the caret, and four 6-unit characters fit
  // exactly.
  Ref<RichTextStringGraphic> graphic(const Ref<RichTextString>& r, double width_units) {
    auto g = make<RichTextStringGraphic>(r);
    g->set_option(opt::display_context, Any(dc));
    g->constrain_width(LayoutContext{}, Distance{0}, u(width_units + 1));  // one unit goes to the caret
    return g;
  }
  Ref<RichTextStringGraphic> graphic(const char16_t* text, double width_units) {
    return graphic(make<RichTextString>(String(text)), width_units);
  }
};

// text with the given stretches in 20pt type
Ref<RichTextString> sized(const char16_t* text, std::vector<std::pair<int, int>> big) {
  // Each pair is a start and an exclusive end, so {3, 5} on "ab CD" enlarges just "CD". Doubling
  // the size doubles the measures: ascent 16 and descent 4 instead of 8 and 2.
  auto r = make<RichTextString>(String(text));
  for (auto [a, b] : big) r->set_attribute(String("font-size"), Any(Distance::pt(20)), a, b);
  return r;
}

// Collects the index of the first character of each line, which is enough to describe where the
// text was broken.
std::vector<int> starts(const RichTextStringGraphic& g) {
  std::vector<int> out;
  for (int i = 0; i < g.num_lines(); ++i) out.push_back(g.line_metrics(i).index);
  return out;
}

using Layout = Fixture;

TEST_F(Layout, LineStartsAndExtentsOfSmallTexts) {
  // At 30 units "W" cannot fit a 24-unit line, which sets up the cases about characters wider than
  // the line.
  metrics->set_advance(u'W', u(30));
  struct Case {
    const char* name;
    Ref<RichTextString> text;
    double width;
    std::vector<int> starts;
    std::vector<std::array<double, 3>> lines;  // ascent, descent, baseline (units); empty: not checked
  };
  const std::vector<Case> cases = {
      {"empty text: one line with the font's extents", make<RichTextString>(), 24, {0}, {{8, 2, 8}}},
      {"soft break after a space", make<RichTextString>(u"ab cd"), 24, {0, 3}, {{8, 2, 8}, {8, 2, 18}}},
      {"a trailing space that does not fit hangs", make<RichTextString>(u"abcd efgh"), 24, {0, 5}, {}},
      {"a long run breaks between characters, its spaces hang", make<RichTextString>(u"abcdefgh ij"), 24,
       {0, 4, 9}, {}},
      {"hard breaks, and an empty line after the last", make<RichTextString>(u"ab\ncd\n"), 100, {0, 3, 6},
       {{8, 2, 8}, {8, 2, 18}, {8, 2, 28}}},
      {"wrap and hard break together", make<RichTextString>(u"ab cd\nef"), 12, {0, 3, 6}, {}},
      {"a character wider than the line keeps it to itself", make<RichTextString>(u"aWb"), 24, {0, 1, 2},
       {}},
      {"a character wider than the line at the end", make<RichTextString>(u"W"), 24, {0}, {}},
      {"tabs move to the stop, counted from the line start", make<RichTextString>(u"a\tb c"), 54, {0, 4},
       {}},
      {"mixed fonts: the line takes the tallest", sized(u"ab CD", {{3, 5}}), 100, {0}, {{16, 4, 16}}},
      {"mixed fonts on wrapped lines", sized(u"ab CD", {{3, 5}}), 24, {0, 3}, {{8, 2, 8}, {16, 4, 26}}},
  };
  for (const auto& c : cases) {
    auto g = graphic(c.text, c.width);
    EXPECT_EQ(starts(*g), c.starts) << c.name;
    // Bounding the loop by num_lines as well lets a wrong line count show up as a failed starts
    // comparison, rather than as an exception from line_metrics for a missing line.
    for (std::size_t i = 0; i < c.lines.size() && i < static_cast<std::size_t>(g->num_lines()); ++i) {
      auto m = g->line_metrics(static_cast<int>(i));
      EXPECT_EQ(in_u(m.ascent), c.lines[i][0]) << c.name << " line " << i;
      EXPECT_EQ(in_u(m.descent), c.lines[i][1]) << c.name << " line " << i;
      EXPECT_EQ(in_u(m.baseline), c.lines[i][2]) << c.name << " line " << i;
    }
  }
}

TEST_F(Layout, TabProceduresCountStopsFromZero) {
  auto text = make<RichTextString>(u"abcdefgh\tb");
  auto font = make<Font>(String("sans-serif"), Distance::pt(10));
  // Stops lie at multiples of 48, so a tab at 10 is 38 wide. A tab that begins exactly on a stop
  // goes on to the next one and is a full 48 wide, never zero.
  EXPECT_EQ(in_u(get_tabbed_char_advance_width(*dc, *font, u'\t', u(10))), 38);
  EXPECT_EQ(in_u(get_tabbed_char_advance_width(*dc, *font, u'\t', u(48))), 48);
  // Eight letters reach 48, the tab runs on to 96 and "b" ends at 102.
  EXPECT_EQ(in_u(get_tabbed_string_advance_width(*dc, *font, text->rep())), 102);
  // The same text from 10 reaches the same stop: 10 + 48 + 48 - 10 ... its width is what is left.
  EXPECT_EQ(in_u(get_tabbed_string_advance_width(*dc, *font, text->rep(), 8, 2, u(10))), 38 + 6);
  EXPECT_EQ(in_u(get_tabbed_coordinate_for_string_index(*dc, *font, 9, text->rep())), 96);
  // The tab covers 48 to 96, so its middle is 72: 71 resolves to the index before it and 73 to the
  // index after. At 100 the point is past 99, the middle of "b", and the result is the end of the
  // text.
  EXPECT_EQ(get_tabbed_string_index_for_coordinate(*dc, *font, u(71), text->rep()), 8);  // left of the tab's middle
  EXPECT_EQ(get_tabbed_string_index_for_coordinate(*dc, *font, u(73), text->rep()), 9);
  EXPECT_EQ(get_tabbed_string_index_for_coordinate(*dc, *font, u(100), text->rep()), 10);
  // The tab sits at index 8, just outside the first eight characters, so the search reports -1.
  // Passing -1 as the bound searches to the end of the text.
  EXPECT_EQ(find_tab_index(text->rep(), 0, 8), -1);
  EXPECT_EQ(find_tab_index(text->rep(), 0, -1), 8);
}

using Queries = Fixture;

TEST_F(Queries, CaretsAtSoftWrapsNewlinesAndLineEnds) {
  auto g = graphic(u"abcd efgh", 24);  // lines 0 and 5
  EXPECT_EQ(g->get_line_number_for_caret_index(5), 1);
  EXPECT_EQ(g->get_line_number_for_caret_index(5, true), 0);
  auto p = g->get_position_for_caret_index(5, true);
  // The hanging space still counts for caret positions, so x is five characters times 6, although
  // the line is only 24 wide. The y value is the line's baseline.
  EXPECT_EQ(in_u(p.x), 30);
  EXPECT_EQ(in_u(p.y), 8);
  p = g->get_position_for_caret_index(5);
  EXPECT_EQ(in_u(p.x), 0);
  EXPECT_EQ(in_u(p.y), 18);
  EXPECT_EQ(g->get_last_caret_index_on_line(0), std::make_pair(5, true));
  EXPECT_EQ(g->get_last_caret_index_on_line(1), std::make_pair(9, true));
  EXPECT_EQ(g->get_first_caret_index_on_line(2), 9);

  auto h = graphic(u"ab\ncd", 100);
  EXPECT_EQ(h->get_line_number_for_caret_index(3, true), 1);  // after a newline: always the next line
  // The last caret position on a line ended by a newline is in front of that newline, and no
  // end-of-line flag is needed because index 2 belongs to one line only.
  EXPECT_EQ(h->get_last_caret_index_on_line(0), std::make_pair(2, false));

  auto r = h->get_caret_rectangle(0);
  // The caret spans the whole line height, ascent 8 plus descent 2, and is as wide as the
  // context's caret width.
  EXPECT_EQ(std::vector<double>({in_u(r.x), in_u(r.y), in_u(r.width), in_u(r.height)}), std::vector<double>({0, 0, 1, 10}));
  // A bigger font asked for at the caret is held to the line's extents.
  std::unordered_map<String, Any> big{{String("font-size"), Any(Distance::pt(20))}};
  r = h->get_caret_rectangle(1, false, &big);
  EXPECT_EQ(in_u(r.height), 10);
}

TEST_F(Queries, HitTestingByHalvesOfCharactersAndTabs) {
  auto g = graphic(u"abcd efgh", 24);
  // The second character covers 6 to 12 with its middle at 9, so 8 gives the caret before it and
  // 10 the caret after it.
  EXPECT_EQ(g->get_caret_index_for_position(u(8), u(5)), std::make_pair(1, false));
  EXPECT_EQ(g->get_caret_index_for_position(u(10), u(5)), std::make_pair(2, false));
  // A point right of a wrapped line must come back with the flag set; index 5 alone would put the
  // caret at the start of the next line.
  EXPECT_EQ(g->get_caret_index_for_position(u(100), u(5)), std::make_pair(5, true));
  EXPECT_EQ(g->get_caret_index_for_position(u(100), u(15)), std::make_pair(9, true));
  EXPECT_EQ(g->get_line_number_for_position(u(10)), 0);  // a line's bottom still belongs to it
  EXPECT_EQ(g->get_line_number_for_position(u(11)), 1);
  // Below the last line the result equals the number of lines, so callers must not use it as a
  // line index unchecked.
  EXPECT_EQ(g->get_line_number_for_position(u(1000)), 2);

  auto t = graphic(u"a\tb", 100);  // the tab fills 6..48, its middle is 27
  EXPECT_EQ(t->get_caret_index_for_position(u(26), u(5)), std::make_pair(1, false));
  EXPECT_EQ(t->get_caret_index_for_position(u(28), u(5)), std::make_pair(2, false));
  EXPECT_EQ(in_u(t->get_x_position_for_caret_index_on_line(2, 0)), 48);

  auto n = graphic(u"ab\ncd", 100);
  EXPECT_EQ(n->get_caret_index_for_position(u(100), u(5)), std::make_pair(2, false));  // the newline ends the walk
}

TEST_F(Queries, BadInputIsRefusedClearly) {
  auto g = graphic(u"abc", 100);
  // Caret indexes run from 0 to the text length inclusive: 3 is the last valid one for "abc", and
  // both -1 and 4 are refused.
  EXPECT_THROW(g->get_position_for_caret_index(-1), Exception);
  EXPECT_THROW(g->get_position_for_caret_index(4), Exception);
  EXPECT_THROW(g->constrain_width(LayoutContext{}, Distance{NAN}, u(10)), Error);
  EXPECT_THROW(g->get_caret_index_for_position(Distance{NAN}, u(1)), Error);
  EXPECT_THROW(g->line_metrics(5), Exception);
  auto nan_size = make<RichTextString>(u"ab");
  nan_size->set_attribute(String("font-size"), Any(Distance{NAN}), 0, 1);
  auto bad = make<RichTextStringGraphic>(nan_size);
  bad->set_option(opt::display_context, Any(dc));
  // A NaN font size is accepted as an attribute and is refused when layout measures the text, so
  // the throw is expected here.
  EXPECT_THROW(bad->constrain_width(LayoutContext{}, Distance{0}, u(100)), Error);
}

// ---- Drawing --------------------------------------------------------------------------------------------

using Drawing = Fixture;

// The recording renderer keeps pixels of 1/96 in: back to units.
double op_u(double px) { return px * (0.0254 / 96) / U; }

// Reduces an operation to a short string rounded to whole units, so lists of operations can be
// compared directly. For text, y is the baseline; for rectangles it is the top edge. The
// dynamic_cast tells a dashed line from a plain rectangle, since both arrive as fill_rect.
std::string describe(const RecordingRenderer::Op& op) {
  auto n = [](double px) { return std::to_string(static_cast<long>(std::lround(op_u(px)))); };
  switch (op.kind) {
    case RecordingRenderer::Kind::text:
      return "text " + op.text.to_utf8() + " @" + n(op.x) + "," + n(op.y) + " " + make<FillPattern>(op.argb)->to_hex().to_utf8();
    case RecordingRenderer::Kind::fill_rect:
      return std::string(dynamic_cast<PixmapFillPattern*>(op.fill.get()) ? "dashes" : "rect") + " @" + n(op.x) + "," +
             n(op.y) + " " + n(op.w) + "x" + n(op.h);
    default: return "other";
  }
}

TEST_F(Drawing, AHighlightedUnderlinedTabbedLine) {
  auto text = make<RichTextString>(u"a\tb");
  text->set_attribute(String("text-underline?"), Any(true), 1, 3);
  text->set_attribute(String("color"), Any("#ff0000"), 1, 3);
  auto g = graphic(text, 100);
  g->set_highlight_start(2);
  g->set_highlight_limit(3);
  g->set_underline_ranges(std::vector<int>{2, 3});
  RecordingRenderer rr;
  rr.set_metrics(metrics);
  rr.set_pixel_size(u(1));
  auto* r = &rr;
  g->draw(*r);
  std::vector<std::string> seen;
  for (auto& op : r->ops()) seen.push_back(describe(op));
  // underline: 1pt below the baseline (8 + 1pt), 0.5pt thick, measured in units; only positions matter here
  const std::vector<std::string> want_prefix = {
      "text a @0,8 #000000",
      "dashes @48,9 6x1",      // the dashed range under "b", in the pixel row above the line's bottom
      "text b @48,8 #FF0000",  // "b" where layout put it, not at the piece's own tab stop (54)
  };
  // This has to be an ASSERT, since the lines below index into the list and would read past its
  // end if operations were missing.
  ASSERT_EQ(seen.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 3), want_prefix);
  EXPECT_EQ(seen[3].substr(0, 7), "rect @6");  // the run's underline, from the piece's start
  // The highlight: background first, then the dashes, then the text in the highlight colour.
  EXPECT_EQ(seen[4], "rect @48,0 6x10");
  EXPECT_EQ(seen[5], "dashes @48,9 6x1");
  EXPECT_EQ(seen[6], "text b @48,8 #FFFFFF");
  EXPECT_EQ(seen[7].substr(0, 8), "rect @48");
  EXPECT_EQ(r->font()->size(), Distance::pt(10));  // the renderer's font is put back
}

TEST_F(Drawing, HighlightOutsideTheTextIsRefusedBeforeDrawing) {
  auto g = graphic(u"abc", 100);
  RecordingRenderer rr;
  rr.set_metrics(metrics);
  auto* r = &rr;
  // One pair breaks the lower bound and the other exceeds the text length of 3. The empty
  // operation list afterwards shows that the range is checked before anything is painted.
  for (auto [s, l] : std::vector<std::pair<int, int>>{{-1, 2}, {1, 4}}) {
    g->set_highlight_start(s);
    g->set_highlight_limit(l);
    try {
      g->draw(*r);
      ADD_FAILURE() << s << "-" << l << " was drawn";
    } catch (const Error& e) {
      EXPECT_EQ(String(e.message()).to_utf8(),
                "Highlight region is invalid: " + std::to_string(s) + "-" + std::to_string(l) + " (max is 3)");
    }
    EXPECT_TRUE(r->ops().empty());
  }
  g->set_highlight_start(-1);
  g->set_highlight_limit(-1);  // empty: nothing highlighted, no error
  g->draw(*r);
  // The refused draws recorded nothing, so the one operation counted here is the text from this
  // last call.
  EXPECT_EQ(r->ops().size(), 1u);
}

TEST_F(Drawing, DashedLineRoundsToWholePixels) {
  RecordingRenderer rr;
  rr.set_pixel_size(u(2));
  auto* r = &rr;
  render_horizontal_dashed_line(*r, u(0), u(10), u(1));   // half a pixel: one pixel
  render_horizontal_dashed_line(*r, u(0), u(10), u(13));  // 6.5 pixels: 7 (away from zero)
  render_horizontal_dashed_line(*r, u(0), u(10), u(0));   // nothing
  ASSERT_EQ(r->ops().size(), 2u);
  // With 2-unit pixels a width of 1 is half a pixel and becomes one pixel, 2 units wide. The line
  // is placed one pixel above the given y, hence 10 - 2 = 8.
  EXPECT_NEAR(op_u(r->ops()[0].w), 2, 1e-9);
  EXPECT_NEAR(op_u(r->ops()[0].y), 8, 1e-9);
  EXPECT_NEAR(op_u(r->ops()[1].w), 14, 1e-9);
  // Seven pixels hold 7/6 of a six-pixel pattern, so the pattern is repeated at its own size and
  // not stretched to the width.
  EXPECT_DOUBLE_EQ(r->ops()[1].repeats, 7.0 / 6);
  auto* p = dynamic_cast<PixmapFillPattern*>(r->ops()[0].fill.get());
  ASSERT_TRUE(p);
  // Columns 2 and 3 lie on either side of the end of the dash: opaque black, then fully
  // transparent.
  EXPECT_EQ(p->pixmap()->get(2, 0), 0xFF000000u);
  EXPECT_EQ(p->pixmap()->get(3, 0), 0u);
}

// ---- Incremental layout ---------------------------------------------------------------------------------

using Incremental = Fixture;

// Applies random edits to a model that one graphic follows, and after each edit lays out a second
// graphic from scratch as the reference. The following graphic is constrained only once, so its
// later line metrics come from its own updates.
TEST_F(Incremental, MatchesAFullLayoutAfterEverySeededEdit) {
  // Widths range from 40 to 119 units, so a 70-unit "W" is wider than the line for some seeds and
  // fits for others.
  metrics->set_advance(u'W', u(70));
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(seed);
    // The argument must be positive, because n is the divisor.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    auto model = make<RichTextStringDataModel>(String(u"The quick brown fox\tjumps over\nthe lazy dog."));
    const double width = 40 + pick(80);
    auto g = make<RichTextStringGraphic>();
    g->set_option(opt::display_context, Any(dc));
    g->follow_model(model);
    g->constrain_width(LayoutContext{}, Distance{0}, u(width + 1));
    const std::vector<std::u16string> pieces = {u"a", u" ", u"\t", u"\n", u"word ", u"xxxxxxxxxxxxxxxxxxxxxx", u"W",
                                                u"  ", u"ab\ncd", u"\t\tx"};
    for (int step = 0; step < 150; ++step) {
      const int n = model->size();
      const int op = pick(4);
      // Half of the choices insert text, and an empty model forces an insertion because the other
      // two branches call pick(n). Inserting uses pick(n + 1) so that the end of the text is a
      // possible position too.
      if (op <= 1 || n == 0) {
        model->splice(String(pieces[static_cast<std::size_t>(pick(static_cast<int>(pieces.size())))]), pick(n + 1));
      } else if (op == 2) {
        const int at = pick(n);
        // The count is capped at what remains after the start, so the removal stays inside the
        // text.
        model->remove(at, std::min(1 + pick(6), n - at));
      } else {
        const int at = pick(n), len = 1 + pick(std::min(10, n - at));
        model->set_attribute(String("font-size"), Any(Distance::pt(pick(2) ? 20 : 10)), at, at + len);
      }
      auto full = make<RichTextStringGraphic>(model->to_RichTextString());
      full->set_option(opt::display_context, Any(dc));
      full->constrain_width(LayoutContext{}, Distance{0}, u(width + 1));
      // Comparing the counts first stops the test before line_metrics is asked for a line that one
      // of the graphics does not have. The seed and step in the message tell which edit to replay.
      ASSERT_EQ(g->num_lines(), full->num_lines()) << "seed " << seed << " step " << step;
      for (int i = 0; i < full->num_lines(); ++i)
        ASSERT_EQ(g->line_metrics(i), full->line_metrics(i))
            << "seed " << seed << " step " << step << " line " << i << " text '" << model->to_String().to_utf8() << "'";
    }
  }
}

TEST_F(Incremental, AnEditLaysOutOnlyNearbyLines) {
  std::u16string text;
  for (int i = 0; i < 500; ++i) text += u"some words in a paragraph that wraps\n";
  auto model = make<RichTextStringDataModel>(String(text));
  auto g = make<RichTextStringGraphic>();
  g->set_option(opt::display_context, Any(dc));
  g->follow_model(model);
  g->constrain_width(LayoutContext{}, Distance{0}, u(101));
  const int lines = g->num_lines();
  // At 100 units a line holds 16 characters, so each paragraph wraps into three lines and the 500
  // paragraphs give well over 1000.
  EXPECT_GT(lines, 1000);
  // Index 10003 is 13 characters into a 37-character paragraph, right after "in". The line becomes
  // "some words inx a", 16 characters or 96 units, which still fits in 100, so the line count must
  // stay the same.
  model->splice(String(u"x"), 40 * 250 + 3);
  EXPECT_LE(g->lines_laid_out_last(), 4);
  EXPECT_EQ(g->num_lines(), lines);
  // Counted after the insertion, so the increase expected below can only come from the attribute
  // change.
  const int draws = static_cast<int>(g->draw_request_count());
  model->set_attribute(String("font-weight"), Any("bold"), 10, 12);
  EXPECT_LE(g->lines_laid_out_last(), 4);
  EXPECT_GT(static_cast<int>(g->draw_request_count()), draws);
}

}  // namespace
