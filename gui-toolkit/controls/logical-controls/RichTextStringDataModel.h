// Rich text: plain text plus style runs.
//
// Index:
//   TextStyle                        the seven character attributes of one run, each set or unset
//   RichTextAttributeUnsetValue      the value that, given to set-attribute, unsets an attribute
//   rich_runs                        run lookup, removal and attribute rules shared by the value and the model
//   RichTextString                   a value: text and runs; writes source and HTML fragments, reads source
//   SetAttributeMessage              what the model announces after an attribute change
//   RichTextStringDataModel          the editable, observable model; its runs live in a StyleRunTree
//   RichTextStringDataModelWritableRange
//
// Runs: styles are ordered by index, the first begins at 0, style i covers [index_i, index_i+1) and the
// last runs to the end of the text. The array is never empty. Every array owns its styles: a style is
// never shared between two arrays, so the rules below may move a style's index in place.
#pragma once

#include <array>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "gui-toolkit/controls/logical-controls/StringDataModel.h"
#include "gui-toolkit/controls/logical-controls/StyleRunTree.h"
#include "platform/graphics/FillPattern.h"
#include "platform/graphics/Font.h"
#include "package-frame/Names.h"

namespace orvo {

// ---- TextStyle ------------------------------------------------------------------------------------------

class TextStyle : public Object {
public:
  enum Attribute { font_family, font_size, font_weight, font_style, color, text_underline, text_line_through };
  static constexpr int attribute_count = 7;
  // "font-family", "font-size", "font-weight", "font-style", "color", "text-underline?", "text-line-through?"
  static const String& key_name(int attribute);
  // The class variable known-attribute-keys: the seven keys in the order above.
  static const std::array<String, attribute_count>& known_attribute_keys();
  // Raises "Unknown attribute '%s'".
  static int attribute_of(const String& key);
  static std::optional<int> find_attribute(const String& key);

  // Class variables; the package initializer sets default_color.
  static String default_font_family;
  static Distance default_font_size;
  static FontWeight default_font_weight;
  static FontStyle default_font_style;
  static Ref<FillPattern> default_color;
  static bool default_text_underline;
  static bool default_text_line_through;

protected:
  friend struct ::orvo::Construct;
  TextStyle() = default;

public:
  // make<TextStyle>(kw("index", 0), kw("font-weight", "bold")): the attributes given are set.
  void init(Args& args) override;
  // default-style: every attribute unset.
  static Ref<TextStyle> default_style(int index = -1);
  static Ref<TextStyle> from_TextStyle(int index, const TextStyle& style);
  // Every field given, then the seven set flags in the same order.
  static Ref<TextStyle> from_fields(int index, String family, Distance size, FontWeight weight, FontStyle style,
                                    Ref<FillPattern> color, bool underline, bool line_through, bool family_set,
                                    bool size_set, bool weight_set, bool style_set, bool color_set,
                                    bool underline_set, bool line_through_set);
  static Ref<TextStyle> from_TextStyle_with_attribute(int index, const TextStyle& style, const String& key,
                                                      const Any& value);

  int index = 0;

  // value: the unset instance clears the attribute, anything else is converted (CastException when it
  // cannot be) and sets it.
  void set_attribute(const String& key, const Any& value) { set_attribute(attribute_of(key), value); }
  void set_attribute(int attribute, const Any& value);
  Any get_attribute(const String& key, bool replace_unset_with_default) const {
    return get_attribute(attribute_of(key), replace_unset_with_default);
  }
  Any get_attribute(int attribute, bool replace_unset_with_default) const;
  bool has_attribute_value(const String& key, const Any& value) const;
  ORVO_NAME(TextStyle::has_attribute_value, "has-attribute-value?");
  bool has_attribute_value(int attribute, const Any& value) const;
  bool is_set(int attribute) const { return (set_ >> attribute) & 1; }
  // The attributes only; the index is not compared.
  bool equal(const TextStyle& other, bool distinguish_unset_attributes = true) const;
  ORVO_NAME(TextStyle::equal, "equal?");

  Ref<TextStyle> clone() const;
  Ref<TextStyle> clone_with_defaults() const;

  String effective_font_family() const { return is_set(font_family) ? family_ : default_font_family; }
  Distance effective_font_size() const { return is_set(font_size) ? size_ : default_font_size; }
  FontWeight effective_font_weight() const { return is_set(font_weight) ? weight_ : default_font_weight; }
  FontStyle effective_font_style() const { return is_set(font_style) ? style_ : default_font_style; }
  Ref<FillPattern> effective_color() const { return is_set(color) ? color_ : default_color; }
  bool effective_text_underline() const { return is_set(text_underline) ? underline_ : default_text_underline; }
  bool effective_text_line_through() const {
    return is_set(text_line_through) ? line_through_ : default_text_line_through;
  }
  Ref<Font> effective_font() const;
  String object_describe() const override;

private:
  String family_;
  Distance size_;
  FontWeight weight_ = FontWeight::normal;
  FontStyle style_ = FontStyle::normal;
  Ref<FillPattern> color_;
  bool underline_ = false;
  bool line_through_ = false;
  unsigned set_ = 0;  // bit i: attribute i is set
};

class RichTextAttributeUnsetValue : public Object {
public:
  static const Ref<RichTextAttributeUnsetValue>& get();
  static bool is(const Any& v) { return v.object() == get().get(); }
};

using TextStyles = std::vector<Ref<TextStyle>>;

// ---- Run rules ------------------------------------------------------------------------------------------

namespace rich_runs {

struct RunLookup {
  TextStyle* style;
  int start, limit;
  std::size_t position;
};
// The run holding index (trailing: the character before index).
RunLookup get_style_for_index(const TextStyles& styles, int index, int size, bool trailing = true,
                              std::size_t hint = 0);
int get_style_limit(std::size_t position, const TextStyles& styles, int size);
TextStyles copy(const TextStyles& styles);
void maybe_add_default_style(TextStyles& styles);
// start and length must lie in the text.
TextStyles remove_range_from_styles(int start, int length, int size, TextStyles styles);
TextStyles set_attribute_on_styles(int attribute, const Any& value, int start, int limit, int size,
                                   TextStyles styles);
// The effective style of the character at index.
const TextStyle& style_at(const TextStyles& styles, int index, int size);
// The same number of runs, each beginning at the same index with equal attributes.
bool equal_runs(const TextStyles& a, const TextStyles& b, bool distinguish_unset_attributes);

}  // namespace rich_runs

// ---- RichTextString -------------------------------------------------------------------------------------

enum class RichTextStringFormatType { orvo_source_fragment, html_fragment };
// "orvo-source-fragment" or "html-fragment"; another name raises "Unknown format-type %s".
RichTextStringFormatType rich_text_format_type(const String& name);

class RichTextString : public Object {
public:
  RichTextString() { styles_.push_back(TextStyle::default_style(0)); }
  // The text in the default style: make<RichTextString>(u"abc").
  explicit RichTextString(const String& text) : rep_(text) { styles_.push_back(TextStyle::default_style(0)); }
  // Copies the text and the styles (a default style at 0 is added when none begins there).
  RichTextString(const String& text, const TextStyles& styles);
  // from-string, the runtime's factory: make<RichTextString>(text).
  static Ref<RichTextString> from_string(const String& text);
  // A piece of text in one style (null: the default style).
  struct Run {
    String text;
    Ref<TextStyle> style;
  };
  // The runs' texts one after another, each in a copy of its style placed where the run begins; empty
  // runs take no place: from_runs({{u"ab", bold}, {u"cd", nullptr}}).
  static Ref<RichTextString> from_runs(const std::vector<Run>& runs);

  int size() const { return static_cast<int>(rep_.size()); }
  void set_size(int n);
  bool empty() const { return rep_.empty(); }
  char16_t get(int index) const { return rep_.get(index); }
  void set(int index, char16_t c) { rep_.set(index, c); }
  String to_String() const { return rep_.to_String(); }
  // The text as the read-only text protocol, which String serves.
  String to_StringInterface() const { return to_String(); }
  const TextStyles& styles() const { return styles_; }
  Ref<RichTextString> clone() const;

  // The text only: runs keep their indexes.
  void insert(char16_t c, int index) { rep_.insert(index, c); }
  void append(char16_t c) { rep_.append(c); }
  // Checks the stretch before changing anything; cut short at the end when !error_if_missing.
  void remove(int index, int length = 1, bool error_if_missing = true);
  // Null when length is 0.
  Ref<RichTextString> rich_substr(int start, int length) const;
  void set_attribute(const String& key, const Any& value, int start = 0, std::optional<int> limit = std::nullopt);
  std::ptrdiff_t find(char16_t c, bool ignore_case = false, SearchDirection dir = SearchDirection::forward,
                      std::ptrdiff_t start = PTRDIFF_MIN) const;
  int get_run_limit(int index) const;
  // Same text and runs: the same number of styles, each beginning at the same index with equal attributes.
  bool equal(const RichTextString& other, bool distinguish_unset_attributes = true) const;
  ORVO_NAME(RichTextString::equal, "equal?");
  bool equals(const Object& other) const override;
  // Equal rich strings have equal texts, so the text's hash serves.
  std::size_t hash() const override { return to_String().hash(); }

  struct AttributeStep {
    int next_state;
    String key;  // empty at the end
    Any value;
    int run_start, run_limit;
  };
  AttributeStep iterate_attribute_values(int state) const;

  // Writes a fragment; with out, appends it there and answers the empty string.
  String publish(RichTextStringFormatType format, StringBuf* out = nullptr,
                 bool distinguish_unset_attributes = true) const;
  String publish(const String& format_type, StringBuf* out = nullptr, bool distinguish_unset_attributes = true) const {
    return publish(rich_text_format_type(format_type), out, distinguish_unset_attributes);
  }
  // Reads a source fragment: (rich text, possible-interpretation-error?).
  static std::pair<Ref<RichTextString>, bool> create_from_orvo_source_fragment(const String& text);

  String object_describe() const override { return to_String(); }

  // The whole value, for the model.
  StringBuf& rep() { return rep_; }
  const StringBuf& rep() const { return rep_; }
  TextStyles& mutable_styles() { return styles_; }

private:
  StringBuf rep_;
  TextStyles styles_;
};

// ---- Model ----------------------------------------------------------------------------------------------

class SetAttributeMessage : public Object {
public:
  SetAttributeMessage(String key, Any value, int start, int limit, Ref<RichTextString> before = nullptr)
      : key(std::move(key)), value(std::move(value)), start(start), limit(limit), before(std::move(before)) {}
  String key;
  Any value;
  int start, limit;
  // The model's: the stretch [start, min(limit, size)) as it was before the change, with its runs.
  Ref<RichTextString> before;
};

// The runs are kept as lengths in a tree (StyleRunTree.h), so an edit costs the tree's height, not the
// number of runs after it. Its messages say what each edit took: a removal hands over the removed stretch
// with its runs (StringRemoveMessage::removed_styled), an attribute change the runs it overwrote, so an
// observer needing the text before an edit (the rich undo) keeps no copy of the whole value. A rich text handed in has its run starts held in order and within its text:
// each start is raised to the one before it and lowered to the size, and a default style is put at 0
// when the first does not begin there.
class RichTextStringDataModel : public BufferedStringDataModel {
protected:
  friend struct ::orvo::Construct;
  RichTextStringDataModel() { runs_.insert(0, TextStyle::default_style(0), 0); }
  explicit RichTextStringDataModel(const RichTextString& text);

public:
  // make<RichTextStringDataModel>(rich text or String)
  void init(Args& args) override;

  void splice(const String& text, int index) override;
  // Also announces a removal of nothing; a removal cut short is announced with the length removed.
  void remove(int index, int length = 1, bool error_if_missing = true) override;

  void splice_rich_string(int index, const RichTextString& text);
  void set_rich_text_contents(const RichTextString& text);
  void set_attribute(const String& key, const Any& value, int start = 0, std::optional<int> limit = std::nullopt);
  // (value, uniform?)
  std::pair<Any, bool> get_attribute(const String& key, int start = 0, std::optional<int> limit = std::nullopt,
                                     bool distinguish_unset_attributes = true) const;
  // Shared between calls until the next edit: callers must not change it.
  Ref<RichTextString> to_RichTextString(bool distinguish_unset_attributes = true) const;
  // The stretch as its own rich text, equal to to_RichTextString()->rich_substr(start, length) but costing
  // the stretch and the tree's height, not the whole value. Null when length is 0; start must lie in
  // [0, size]; a length past the end (or negative) runs to the end.
  Ref<RichTextString> rich_substr(int start, int length, bool distinguish_unset_attributes = true) const;
  bool equal_to_value(const RichTextString& text, bool distinguish_unset_attributes = true) const;
  ORVO_NAME(RichTextStringDataModel::equal_to_value, "equal-to-value?");
  // The runs as an array of the model's own styles, each `index` written with its run's start. Built on
  // the first call after an edit (it costs the number of runs), valid until the next edit.
  const TextStyles& styles() const;
  // The runs themselves: lookups by position and walks that cost the tree's height, not the number of runs.
  const StyleRunTree& runs() const { return runs_; }
  // Changes with every edit of the text or the runs: a reader holding a run it looked up may keep it while
  // this stays the same.
  std::uint64_t edit_count() const { return edits_; }

private:
  void drop_caches();
  void drop_rich_caches();
  void remove_from_runs(int start, int length);
  void set_attribute_on_runs(int attribute, const Any& value, int start, int limit);

  StyleRunTree runs_;
  std::uint64_t edits_ = 1;
  mutable TextStyles styles_view_;
  mutable bool styles_view_valid_ = false;
  mutable Ref<RichTextString> cached_distinguished_, cached_undistinguished_;
};

class RichTextStringDataModelWritableRange : public StringDataModelWritableRange {
  ORVO_MADE_BY_MAKE(RichTextStringDataModelWritableRange)
  // make<RichTextStringDataModelWritableRange>(model, anchor, point); the model must be a
  // RichTextStringDataModel, as for create.
  void init(Args& args) override;
  // The model must be a RichTextStringDataModel.
  static Ref<RichTextStringDataModelWritableRange> create(const Ref<StringDataModel>& model, int anchor, int point);
  static Ref<RichTextStringDataModelWritableRange> from_Range(const StringDataModelRange& r);

  RichTextStringDataModel& rich_model() const;
  // (null, false) for the empty key.
  std::pair<Any, bool> get_attribute(const String& key, bool distinguish_unset_attributes = true) const;
  void set_attribute(const String& key, const Any& value);
  void set_attributes(const std::vector<std::pair<String, Any>>& attributes);
  void splice_rich_substring_at_point(const RichTextString& text, int start, int length);
};

}  // namespace orvo
