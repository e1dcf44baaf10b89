// TranslationDictionary: the translations of message strings that the runtime's localisation reads.
//
// A concrete dictionary answers its own entries through get_or_null; the lookups built on it (get,
// get_if_exists, get_or_default) then try the dictionary's fallbacks in order. A fallback is the name of
// another translations file, read from the dictionary's folder when the dictionary is read.
//
// Readers of translation files register themselves as creators; a creator answers null for a file it
// does not handle, and the first creator that answers a dictionary wins.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/core/Message.h"
#include "platform/core/Object.h"
#include "platform/core/Url.h"

namespace orvo {

class TranslationDictionary : public Object {
public:
  using Creator = std::function<Ref<TranslationDictionary>(const Url&)>;

  explicit TranslationDictionary(Url url) : url_(std::move(url)) {}

  const Url& url() const noexcept { return url_; }

  // This dictionary's own translation of key, without the fallbacks.
  virtual std::optional<String> get_or_null(const String& key) const = 0;

  // The translation of key from this dictionary or, failing that, from its fallbacks in order.
  std::optional<String> get_if_exists(const String& key) const;
  // As get_if_exists; a key found nowhere raises Error.
  String get(const String& key) const;
  String get_or_default(const String& key, const String& default_value) const;

  // The fallback names in the order the file gave them.
  const std::vector<String>& fallbacks() const noexcept { return fallbacks_; }
  void add_fallback(String name) { fallbacks_.push_back(std::move(name)); }
  // The fallback dictionaries read so far (see read).
  const std::vector<Ref<TranslationDictionary>>& fallback_dictionaries() const noexcept {
    return fallback_dictionaries_;
  }

  // Adds a creator after those already registered. Creators are process-wide.
  static void append_creator(Creator creator);
  // Asks the creators in order and answers the first dictionary, or null when none handles the file.
  // The dictionary's fallbacks are read the same way, depth first, each file once (files are told apart
  // by device and inode, so two spellings of one path are one file). A fallback that leads back to a file
  // whose fallbacks are being read raises "Translation fallbacks form a cycle: %s" with the chain. A
  // fallback file that does not exist, or that no creator handles, is left out; any other failure of a
  // fallback fails the whole read.
  static Ref<TranslationDictionary> read(const Url& url);
  // Forgets every creator. For tests only.
  static void clear_creators_for_testing();

private:
  struct Reading;
  static Ref<TranslationDictionary> read_one(const Url& url, Reading& reading);

  Url url_;
  std::vector<String> fallbacks_;
  std::vector<Ref<TranslationDictionary>> fallback_dictionaries_;  // same order as fallbacks_, minus the unread
};

// Makes dictionary the process's localiser: a message it translates becomes its translation, any other
// stays as it is. Null restores the identity. Answers the previous localiser.
Localizer install_translation_dictionary(Ref<TranslationDictionary> dictionary);
// Reads a translations file through the creators and installs it as the localiser. Answers the
// dictionary, or null (leaving the localiser as it was) when no creator handles the file.
Ref<TranslationDictionary> install_translations(const Url& url);

}  // namespace orvo
