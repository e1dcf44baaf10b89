#include "platform/core/TranslationDictionary.h"

#include <algorithm>
#include <mutex>

#include <sys/stat.h>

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

namespace {
// A file's identity: device and inode when the file exists, else its name.
struct FileId {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::u16string name;
  friend bool operator==(const FileId&, const FileId&) = default;
};

FileId file_id(const Url& url) {
  FileId id;
  struct stat st;
  if (::stat(url.local_path().c_str(), &st) == 0) {
    id.exists = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
  } else {
    id.name = url.name().u16();
  }
  return id;
}
}  // namespace

struct TranslationDictionary::Reading {
  std::vector<std::pair<FileId, String>> chain;  // the files whose fallbacks are being read, outermost first
  std::vector<FileId> done;                      // the files read completely
};

Ref<TranslationDictionary> TranslationDictionary::read(const Url& url) {
  Reading reading;
  return read_one(url, reading);
}

Ref<TranslationDictionary> TranslationDictionary::read_one(const Url& url, Reading& reading) {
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
  reading.chain.emplace_back(file_id(url), url.name());
  for (const String& name : dictionary->fallbacks_) {
    Url fallback_url = url.resolve(name);
    const FileId id = file_id(fallback_url);
    // A missing file is left out like one that no creator handles: a fallback only widens the search.
    if (!id.exists) continue;
    auto on_chain = std::find_if(reading.chain.begin(), reading.chain.end(), [&](auto& c) { return c.first == id; });
    if (on_chain != reading.chain.end()) {
      std::u16string names;
      for (auto it = on_chain; it != reading.chain.end(); ++it) names += it->second.u16() + u" -> ";
      names += fallback_url.name().u16();
      error("Translation fallbacks form a cycle: %s", String(std::move(names)));
    }
    // Read once per read(): a file reached again by another road adds nothing new to the search.
    if (std::find(reading.done.begin(), reading.done.end(), id) != reading.done.end()) continue;
    if (auto fallback = read_one(fallback_url, reading))
      dictionary->fallback_dictionaries_.push_back(std::move(fallback));
  }
  reading.done.push_back(reading.chain.back().first);
  reading.chain.pop_back();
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
