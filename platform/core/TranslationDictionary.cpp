#include "platform/core/TranslationDictionary.h"

#include <algorithm>
#include <mutex>

namespace orvo {

namespace {
struct CreatorList {
  std::mutex lock;
  std::vector<TranslationDictionary::Creator> creators;
};
CreatorList& creator_list() {
  static CreatorList* c = new CreatorList;  // lives as long as the process
  return *c;
}
}  // namespace

std::optional<String> TranslationDictionary::get_if_exists(const String& key) const {
  if (auto own = get_or_null(key)) return own;
  for (const auto& fallback : fallback_dictionaries_)
    if (auto found = fallback->get_if_exists(key)) return found;
  return std::nullopt;
}

String TranslationDictionary::get(const String& key) const {
  if (auto found = get_if_exists(key)) return *found;
  error("Key '%1!s!' not found in translation dictionary '%2!s!'.", key, url_.name());
}

String TranslationDictionary::get_or_default(const String& key, const String& default_value) const {
  auto found = get_if_exists(key);
  return found ? *found : default_value;
}

void TranslationDictionary::append_creator(Creator creator) {
  auto& list = creator_list();
  std::lock_guard g(list.lock);
  list.creators.push_back(std::move(creator));
}

void TranslationDictionary::clear_creators_for_testing() {
  auto& list = creator_list();
  std::lock_guard g(list.lock);
  list.creators.clear();
}

Ref<TranslationDictionary> TranslationDictionary::read(const Url& url) {
  std::vector<String> seen;
  return read_one(url, seen);
}

Ref<TranslationDictionary> TranslationDictionary::read_one(const Url& url, std::vector<String>& seen) {
  seen.push_back(url.name());
  std::vector<Creator> creators;
  {
    // A copy, so that a creator may itself register creators or read files.
    auto& list = creator_list();
    std::lock_guard g(list.lock);
    creators = list.creators;
  }
  Ref<TranslationDictionary> dictionary;
  for (auto& creator : creators)
    if ((dictionary = creator(url))) break;
  if (!dictionary) return nullptr;
  // Each file is read once per read(), which also ends cycles of fallbacks.
  for (const String& name : dictionary->fallbacks_) {
    Url fallback_url = url.resolve(name);
    if (std::find(seen.begin(), seen.end(), fallback_url.name()) != seen.end()) continue;
    if (auto fallback = read_one(fallback_url, seen))
      dictionary->fallback_dictionaries_.push_back(std::move(fallback));
  }
  return dictionary;
}

Localizer install_translation_dictionary(Ref<TranslationDictionary> dictionary) {
  if (!dictionary) return install_localizer({});
  return install_localizer([dictionary](const String& message) {
    return dictionary->get_or_default(message, message);
  });
}

Ref<TranslationDictionary> install_translations(const Url& url) {
  Ref<TranslationDictionary> dictionary = TranslationDictionary::read(url);
  if (dictionary) install_translation_dictionary(dictionary);
  return dictionary;
}

}  // namespace orvo
