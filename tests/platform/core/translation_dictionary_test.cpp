#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/core/Args.h"
#include "platform/core/TranslationDictionary.h"

using namespace orvo;

namespace {
// A dictionary made from a table.
class TableDictionary : public TranslationDictionary {
public:
  TableDictionary(Url url, std::map<std::string, std::string> table)
      : TranslationDictionary(std::move(url)), table_(std::move(table)) {}
  std::optional<String> get_or_null(const String& key) const override {
    auto it = table_.find(key.to_utf8());
    if (it == table_.end()) return std::nullopt;
    return String(it->second);
  }

private:
  std::map<std::string, std::string> table_;
};

// The files a creator knows: name -> (entries, fallbacks). Each is also made, empty, in a folder of its
// own (dir), because fallbacks are files: one that does not exist is left out before any creator is asked.
struct Files {
  Files() {
    char tmpl[] = "/tmp/orvo-dict-XXXXXX";
    dir = std::filesystem::canonical(::mkdtemp(tmpl)).string();
  }
  ~Files() { std::filesystem::remove_all(dir); }
  void add(const std::string& name, std::map<std::string, std::string> entries, std::vector<std::string> fallbacks) {
    files[dir + "/" + name] = {std::move(entries), std::move(fallbacks)};
    std::ofstream(dir + "/" + name).put('\n');
  }
  Url url(const std::string& name) const { return Url(String(dir + "/" + name)); }
  // The names asked for, relative to dir.
  std::vector<std::string> asked_names() const {
    std::vector<std::string> out;
    for (auto& a : asked) out.push_back(a.substr(a.find(dir) == 0 ? dir.size() + 1 : 0));
    return out;
  }
  TranslationDictionary::Creator creator() {
    return [this](const Url& url) -> Ref<TranslationDictionary> {
      asked.push_back(url.name().to_utf8());
      // Any spelling of a file made here finds it.
      std::string name = url.name().to_utf8();
      if (name.starts_with(dir)) name = std::filesystem::weakly_canonical(name).string();
      auto it = files.find(name);
      if (it == files.end()) return nullptr;
      Ref<TranslationDictionary> d = make<TableDictionary>(url, it->second.first);
      for (auto& f : it->second.second) d->add_fallback(String(f));
      return d;
    };
  }
  std::string dir;
  std::map<std::string, std::pair<std::map<std::string, std::string>, std::vector<std::string>>> files;
  std::vector<std::string> asked;
};

struct CreatorsScope {
  CreatorsScope() { TranslationDictionary::clear_creators_for_testing(); }
  ~CreatorsScope() { TranslationDictionary::clear_creators_for_testing(); }
};
}  // namespace

TEST(Url, ExtensionAndResolution) {
  struct Case { const char* name; const char* extension; };
  for (const Case& c : std::initializer_list<Case>{{"/a/b.xml", ".xml"}, {"b.XML", ".XML"},
                                                   {"/a.d/b", ""}, {"file:///a/b.tar.xml", ".xml"}, {"b", ""}})
    EXPECT_EQ(Url(c.name).extension().to_utf8(), c.extension) << c.name;
  EXPECT_EQ(Url("/t/fr.xml").resolve("base.xml").name().to_utf8(), "/t/base.xml");
  EXPECT_EQ(Url("file:///t/fr.xml").resolve("sub/base.xml").name().to_utf8(), "file:///t/sub/base.xml");
  EXPECT_EQ(Url("fr.xml").resolve("base.xml").name().to_utf8(), "base.xml");
  EXPECT_EQ(Url("/t/fr.xml").resolve("/u/base.xml").name().to_utf8(), "/u/base.xml");
  EXPECT_EQ(Url("/t/fr.xml").resolve("file:///u/b.xml").name().to_utf8(), "file:///u/b.xml");
  EXPECT_EQ(Url("file:///t/fr.xml").local_path(), "/t/fr.xml");
}

TEST(TranslationDictionary, CreatorsAreAskedInOrderAndTheFirstDictionaryWins) {
  CreatorsScope scope;
  Files first, second;
  first.files["/t/b.xml"] = {{{"k", "from first"}}, {}};
  second.files["/t/a.xml"] = {{{"k", "from second"}}, {}};
  second.files["/t/b.xml"] = {{{"k", "not asked"}}, {}};
  EXPECT_FALSE(TranslationDictionary::read(Url("/t/a.xml")));  // no creators yet
  TranslationDictionary::append_creator(first.creator());
  TranslationDictionary::append_creator(second.creator());
  EXPECT_EQ(TranslationDictionary::read(Url("/t/a.xml"))->get("k").to_utf8(), "from second");
  EXPECT_EQ(TranslationDictionary::read(Url("/t/b.xml"))->get("k").to_utf8(), "from first");
  EXPECT_FALSE(TranslationDictionary::read(Url("/t/c.xml")));
  EXPECT_EQ(first.asked, (std::vector<std::string>{"/t/a.xml", "/t/b.xml", "/t/c.xml"}));
  EXPECT_EQ(second.asked, (std::vector<std::string>{"/t/a.xml", "/t/c.xml"}));
}

// Fallbacks are read from the dictionary's folder, in order, each file once; lookups try the dictionary,
// then each fallback with its own fallbacks, depth first. A fallback file that does not exist is left out.
TEST(TranslationDictionary, LookupsFallBackInOrder) {
  CreatorsScope scope;
  Files files;
  files.add("fr_CA.xml", {{"a", "a-ca"}}, {"fr.xml", "missing.xml", "en.xml"});
  files.add("fr.xml", {{"a", "a-fr"}, {"b", "b-fr"}}, {"root.xml"});
  files.add("root.xml", {{"c", "c-root"}}, {});
  files.add("en.xml", {{"c", "c-en"}, {"d", "d-en"}}, {"./root.xml"});  // read already, by another spelling
  TranslationDictionary::append_creator(files.creator());
  Ref<TranslationDictionary> d = TranslationDictionary::read(files.url("fr_CA.xml"));
  ASSERT_TRUE(d);
  EXPECT_EQ(files.asked_names(), (std::vector<std::string>{"fr_CA.xml", "fr.xml", "root.xml", "en.xml"}));
  EXPECT_EQ(d->fallbacks().size(), 3u);
  EXPECT_EQ(d->fallback_dictionaries().size(), 2u);  // fr and en: missing.xml does not exist
  struct Case { const char* key; const char* found; };
  for (const Case& c : std::initializer_list<Case>{{"a", "a-ca"}, {"b", "b-fr"}, {"c", "c-root"}, {"d", "d-en"}}) {
    EXPECT_EQ(d->get(c.key).to_utf8(), c.found) << c.key;
    EXPECT_EQ(d->get_if_exists(c.key)->to_utf8(), c.found) << c.key;
  }
  EXPECT_FALSE(d->get_if_exists("z"));
  EXPECT_FALSE(d->get_or_null("b"));  // own entries only
  EXPECT_EQ(d->get_or_default("z", "dflt").to_utf8(), "dflt");
  try {
    d->get("z");
    FAIL();
  } catch (const Error& e) {
    EXPECT_EQ(e.message().to_utf8(), "Key 'z' not found in translation dictionary '" + files.dir + "/fr_CA.xml'.");
  }
}

// A fallback that leads back to a file whose fallbacks are being read is refused at once, naming the chain,
// whatever the spelling that leads there.
TEST(TranslationDictionary, FallbackCyclesAreRefusedNamingTheChain) {
  struct Case {
    std::vector<std::pair<std::string, std::vector<std::string>>> files;
    std::string chain;  // with @ for the folder
  };
  const Case cases[] = {
      {{{"a.xml", {"a.xml"}}}, "@/a.xml -> @/a.xml"},
      {{{"a.xml", {"./a.xml"}}}, "@/a.xml -> @/./a.xml"},
      {{{"a.xml", {"b.xml"}}, {"b.xml", {"c.xml"}}, {"c.xml", {"b.xml"}}}, "@/b.xml -> @/c.xml -> @/b.xml"},
      {{{"a.xml", {"sub/../b.xml"}}, {"b.xml", {"a.xml"}}, {"sub/x", {}}}, "@/a.xml -> @/sub/../b.xml -> @/sub/../a.xml"},
  };
  for (const Case& c : cases) {
    CreatorsScope scope;
    Files files;
    for (auto& [name, fallbacks] : c.files) {
      if (name.find('/') != std::string::npos) std::filesystem::create_directories(files.dir + "/sub");
      files.add(name, {}, fallbacks);
    }
    TranslationDictionary::append_creator(files.creator());
    std::string expected = c.chain;
    for (std::size_t at; (at = expected.find('@')) != std::string::npos;) expected.replace(at, 1, files.dir);
    try {
      TranslationDictionary::read(files.url("a.xml"));
      ADD_FAILURE() << c.chain;
    } catch (const Error& e) {
      EXPECT_EQ(e.message().to_utf8(), "Translation fallbacks form a cycle: " + expected);
    }
    EXPECT_LE(files.asked.size(), 3u) << c.chain;  // each file read once before the refusal
  }
}

TEST(TranslationDictionary, InstalledDictionaryLocalisesMessages) {
  CreatorsScope scope;
  Files files;
  files.files["/t/de.xml"] = {{{"Index %1!d! is out of bounds for a size of %2!d!", "Index %1!d! nicht in 0..%2!d!"}}, {}};
  TranslationDictionary::append_creator(files.creator());
  Localizer before = install_localizer({});
  EXPECT_FALSE(install_translations(Url("/t/none.xml")));
  EXPECT_EQ(localize("Hello").to_utf8(), "Hello");
  ASSERT_TRUE(install_translations(Url("/t/de.xml")));
  EXPECT_EQ(localize("Hello").to_utf8(), "Hello");
  EXPECT_EQ(IndexError(7, 3).message().to_utf8(), "Index 7 nicht in 0..3");
  install_translation_dictionary(nullptr);
  EXPECT_EQ(IndexError(7, 3).message().to_utf8(), "Index 7 is out of bounds for a size of 3");
  install_localizer(before);
}
