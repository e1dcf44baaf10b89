// The string data model: an observable text buffer, and ranges (anchor and point) that follow its edits.
//
// Index:
//   StringDataModel, SimpleStringDataModel        the model and its plain implementation (beside the rich
//   BufferedStringDataModel                       one, over the buffer and cache they share)
//   StringSpliceMessage, StringRemoveMessage      what a model tells its observers after each edit
//   StringDataModelRange and its two subclasses   live positions; movable ones validate and move by
//                                                 characters, words and paragraphs; writable ones edit
//   StringDataModelSelection                      a range seen as the toolkit's TextSelection
#pragma once

#include <optional>
#include <type_traits>
#include <typeinfo>

#include "platform/core/Args.h"
#include "platform/core/Exception.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"
#include "platform/gui-base/TextSelection.h"
#include "platform/util/Observer.h"
#include "package-frame/Names.h"

namespace orvo {

// ---- Messages -------------------------------------------------------------------------------------------

class StringSpliceMessage final : public Object {
public:
  StringSpliceMessage(int index, int length) : index(index), length(length) {}
  String object_describe() const override;
  int index, length;
};

// The models of this package also hand over the text they removed, so that an observer needing it (the
// undo of a text control) keeps no copy of the whole text; a message made with two arguments has none.
class StringRemoveMessage final : public Object {
public:
  StringRemoveMessage(int index, int length, std::optional<String> removed = std::nullopt)
      : index(index), length(length), removed(std::move(removed)) {}
  String object_describe() const override;
  int index, length;
  std::optional<String> removed;  // the length characters that were at index
  // A model with styles also hands over the removed stretch with its style runs (a RichTextString).
  Ref<Object> removed_styled;
};

// The message as one of the two above, or null. Every observer of a model asks this of every message, so
// it is an exact type check (the classes are final), not a cast through the hierarchy.
template <class M>
const M* message_as(const Any& message) {
  static_assert(std::is_final_v<M>);
  const Object* o = message.object();
  return o && typeid(*o) == typeid(M) ? static_cast<const M*>(o) : nullptr;
}

// ---- Models ---------------------------------------------------------------------------------------------

class StringDataModel : public Object, public Observable {
public:
  virtual bool empty() const { return size() == 0; }
  virtual char16_t get(int index) const { return to_String().get(index); }
  virtual String to_String() const = 0;
  virtual int size() const = 0;
  virtual String substr(int start, int length) const = 0;
  virtual void set_contents(const String& text) = 0;
  virtual void clear() = 0;
  virtual void splice(const String& text, int index) = 0;
  virtual void remove(int index, int length = 1, bool error_if_missing = true) = 0;

  // Whether the text equals s; a model holding its text in a buffer compares without making a String.
  virtual bool text_equals(const String& s) const { return to_String() == s; }
  // The buffer holding the text, for readers that walk it in place (the boundary locators), or null.
  virtual const StringBuf* text_buffer() const { return nullptr; }
  // Whether every change of the text is announced as a StringSpliceMessage or as a StringRemoveMessage
  // carrying the removed text. A subclass that changes the text otherwise must answer false.
  virtual bool tells_every_text_change() const { return false; }

  // The default factory: a SimpleStringDataModel holding a copy of text.
  static Ref<StringDataModel> create(const String& text = String());
};

// What the plain and the rich model share: the character buffer, the string cached between edits, and
// clear and set-contents in terms of remove and splice. Subclasses edit rep_ and drop the cache first.
class BufferedStringDataModel : public StringDataModel {
public:
  char16_t get(int index) const override { return rep_.get(index); }
  String to_String() const override;
  int size() const override { return static_cast<int>(rep_.size()); }
  String substr(int start, int length) const override { return rep_.substr(start, length); }
  bool text_equals(const String& s) const override { return rep_ == s; }
  const StringBuf* text_buffer() const override { return &rep_; }
  bool tells_every_text_change() const override { return true; }
  // remove at 0 of the whole size.
  void clear() override;
  // clear, then splice at 0.
  void set_contents(const String& text) override;

protected:
  BufferedStringDataModel() = default;
  explicit BufferedStringDataModel(const String& text) : rep_(text) {}
  void drop_cached_string() { cached_.reset(); }

  StringBuf rep_;

private:
  mutable std::optional<String> cached_;
};

class SimpleStringDataModel : public BufferedStringDataModel {
protected:
  friend struct ::orvo::Construct;
  SimpleStringDataModel() = default;
  explicit SimpleStringDataModel(const String& text) : BufferedStringDataModel(text) {}

public:
  // make<SimpleStringDataModel>(text)
  void init(Args& args) override;

  void splice(const String& text, int index) override;
  // A removal cut short at the end (error_if_missing false) is announced with the length actually
  // removed, and one that removed nothing is not announced at all.
  void remove(int index, int length = 1, bool error_if_missing = true) override;

private:
  // The last splice message, used again for the next splice when no observer kept it: typing then
  // allocates nothing.
  Any splice_message_;
  int splicing_ = 0;  // splices being announced
};

// ---- Ranges ---------------------------------------------------------------------------------------------

class StringDataModelRange : public Object, public Observer, public Observable {
  ORVO_MADE_BY_MAKE(StringDataModelRange)
  // make<R>(model, anchor, point). The positions are set through the class's own setters (the movable
  // ones check them), then the range starts observing the model.
  void init(Args& args) override;
  static Ref<StringDataModelRange> create(const Ref<StringDataModel>& model, int anchor, int point);
  static Ref<StringDataModelRange> from_Range(const StringDataModelRange& r);

  void handle_observer_message(Observable& sender, const Any& message) override;

  const Ref<StringDataModel>& data_model() const { return model_; }
  int anchor() const { return anchor_; }
  virtual void set_anchor(int v) { anchor_ = v; }
  int point() const { return point_; }
  virtual void set_point(int v) { point_ = v; }
  int start() const { return std::min(anchor_, point_); }
  int end() const { return std::max(anchor_, point_); }
  int size() const { return end() - start(); }
  bool collapsed() const { return anchor_ == point_; }
  String to_String() const { return model_->substr(start(), size()); }

protected:
  template <class R>
  static Ref<R> create_as(const Ref<StringDataModel>& model, int anchor, int point) {
    return make<R>(model, anchor, point);
  }
  void attach(const Ref<StringDataModel>& model, int anchor, int point);

  Ref<StringDataModel> model_;
  int anchor_ = 0;
  int point_ = 0;

private:
  // The cases handle_observer_message leaves: other message classes (by name), removals, and splices
  // inside the range or past a plain range's end (the positions clamped to the text).
  [[gnu::noinline]] void follow_message(const std::type_info& type, const Object& message);
  [[gnu::noinline]] void follow_splice(long long index, long long length);
  [[gnu::noinline]] void follow_remove(long long index, long long length);
};

class StringDataModelMovableRange : public StringDataModelRange {
  ORVO_MADE_BY_MAKE(StringDataModelMovableRange)
  static Ref<StringDataModelMovableRange> create(const Ref<StringDataModel>& model, int anchor, int point);
  static Ref<StringDataModelMovableRange> from_Range(const StringDataModelRange& r);

  int max_index() const { return model_->size(); }
  // Raise StringDataModelRangeBoundaryException outside [0, max-index]; equal values do nothing.
  void set_anchor(int v) override;
  void set_point(int v) override;

  void swap_anchor_and_point();
  void collapse_to_point();
  void widen_to_all();
  void move_point_forward_one_character();
  void move_point_backward_one_character();
  void move_point_to_next_word_start();
  void move_point_to_previous_word_start();
  bool point_at_word_start() const;
  ORVO_NAME(StringDataModelMovableRange::point_at_word_start, "point-at-word-start?");
  void widen_to_word();
  void move_point_to_previous_paragraph_start();
  void move_point_to_next_paragraph_start();
  bool point_at_paragraph_start() const;
  ORVO_NAME(StringDataModelMovableRange::point_at_paragraph_start, "point-at-paragraph-start?");
  void widen_to_paragraph();

  // The position one character from p (forward or backward) in model, as the character locator finds it:
  // a surrogate pair or a combining sequence is one character. What a key deletes.
  static int character_boundary_from(const Ref<StringDataModel>& model, int p, bool forward);

private:
  // The validating setters' body: equal values do nothing, values outside [0, max-index] raise message.
  void set_checked(int& position, int v, const char* message);
  // To the next character boundary in dir, as the character locator finds it.
  void move_point_one_character(SearchDirection dir);
  bool word_start_at(int i) const;
  [[noreturn]] void refuse(const char* message);
};

class StringDataModelWritableRange : public StringDataModelMovableRange {
  ORVO_MADE_BY_MAKE(StringDataModelWritableRange)
  static Ref<StringDataModelWritableRange> create(const Ref<StringDataModel>& model, int anchor, int point);
  static Ref<StringDataModelWritableRange> from_Range(const StringDataModelRange& r);

  void insert_string_at_point(const String& text) { model_->splice(text, point_); }
  // Puts text in at the point and selects it, the anchor where the point was and the point after it,
  // each step announced as the text controls' replacement announces it.
  void insert_string_selecting_it(const String& text) {
    const int p = point_;
    insert_string_at_point(text);
    swap_anchor_and_point();
    set_point(p);
    swap_anchor_and_point();
  }
  void delete_range() {
    if (!collapsed()) model_->remove(start(), size());
  }
};

class StringDataModelRangeBoundaryException : public Exception {
public:
  StringDataModelRangeBoundaryException(Ref<StringDataModelRange> range, String message)
      : Exception(std::move(message)), range_(std::move(range)) {}
  const Ref<StringDataModelRange>& range() const { return range_; }
  String class_name() const override { return String("StringDataModelRangeBoundaryException"); }

private:
  Ref<StringDataModelRange> range_;
};

// ---- Selection ------------------------------------------------------------------------------------------

class StringDataModelSelection : public TextSelection {
public:
  explicit StringDataModelSelection(Ref<StringDataModelRange> range) : range(std::move(range)) {}
  String get_text() const override { return range->to_String(); }
  bool empty() const override { return range->anchor() == range->point(); }
  Ref<StringDataModelRange> range;
};

}  // namespace orvo
