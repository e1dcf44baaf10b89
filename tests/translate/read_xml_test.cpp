#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "platform/core/Message.h"
#include "translate/read-xml/load.h"

using namespace orvo;
using namespace orvo::translate;

namespace {
Url fixture(const char* name) { return Url(String(std::string(ORVO_FIXTURES) + "/" + name)); }

std::map<std::string, std::string> entries_of(const TranslationDictionary& d) {
  std::map<std::string, std::string> out;
  for (const auto& [k, v] : static_cast<const SimpleTranslationDictionary&>(d).mapping)
    out[k.to_utf8()] = v.to_utf8();
  return out;
}

std::vector<std::string> fallbacks_of(const TranslationDictionary& d) {
  std::vector<std::string> out;
  for (const String& f : d.fallbacks()) out.push_back(f.to_utf8());
  return out;
}

struct LocalizerScope {
  explicit LocalizerScope(Localizer fn) : previous(install_localizer(std::move(fn))) {}
  ~LocalizerScope() { install_localizer(previous); }
  Localizer previous;
};
}  // namespace

// Every file shape the reader accepts or refuses. Accepted files list their entries and fallbacks;
// refused files the message and the place (1-based line and column) of the error.
TEST(XmlTranslations, AcceptsAndRefusesFileShapes) {
  struct Case {
    const char* file;
    const char* message;  // null: accepted
    int line, column;
    std::map<std::string, std::string> entries = {};
    std::vector<std::string> fallbacks = {};
  };
  const Case cases[] = {
      {"entries.xml", nullptr, 0, 0,
       {{"greeting", "Bonjour"}, {"Goodbye", "Au revoir"}, {"twice", "second"}, {"Empty", ""}},
       {"fr.xml", "base.xml"}},
      {"second-key.xml", "Found unexpected element name 'key'.", 4, 5},
      {"string-attribute.xml", "Found attributes for element name 'string'.", 2, 3},
      {"prefixed.xml", "Found unexpected element name 'ns:string'.", 2, 3},
      {"unbound-prefix.xml", "unbound prefix", 2, 3},
      {"no-key-or-original.xml", "Must have either 'key' or 'original'.", 4, 3},
      {"wrong-root.xml", "Found unexpected element name 'dictionary'.", 1, 1},
      {"unknown-child.xml", "Found unexpected element name 'entry'.", 2, 3},
      {"nested-in-key.xml", "Found unexpected element name 'b'.", 2, 18},
      {"string-in-string.xml", "Found unexpected element name 'string'.", 2, 23},
      {"mismatched.xml", "mismatched tag", 2, 19},  // expat places it at the name after "</"
      {"empty.xml", "no element found", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Url url = fixture(c.file);
    if (!c.message) {
      Ref<TranslationDictionary> d = TranslationDictionary_from_xml_file(url);
      ASSERT_TRUE(d);
      EXPECT_EQ(entries_of(*d), c.entries);
      EXPECT_EQ(fallbacks_of(*d), c.fallbacks);
      continue;
    }
    try {
      TranslationDictionary_from_xml_file(url);
      ADD_FAILURE() << "accepted";
    } catch (const SAXParseException& e) {
      EXPECT_EQ(e.message().to_utf8(), c.message);
      EXPECT_EQ(e.line_number(), c.line);
      EXPECT_EQ(e.column_number(), c.column);
      EXPECT_EQ(e.system_id(), url.name());
    }
  }
}

// Expat hands text over in pieces at entities, character references, CDATA sections and line ends.
// External entities are never read.
TEST(XmlTranslations, TextSplitByTheParserArrivesWhole) {
  Ref<TranslationDictionary> d = TranslationDictionary_from_xml_file(fixture("split-text.xml"));
  ASSERT_TRUE(d);
  EXPECT_EQ(entries_of(*d), (std::map<std::string, std::string>{
                                {"a & b\ncé<z> World!", "x <\u263A>\nsecond line World"},
                                {"outside", "[]"},
                            }));
}

TEST(XmlTranslations, OnlyNamesEndingInDotXmlAreRead) {
  // None of these exists: a reader that opened them would raise.
  for (const char* name : {"missing.XML", "missing.Xml", "missing.xml.bak", "missing", "missing.xm",
                           "dir.xml/missing"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(TranslationDictionary_from_xml_file(fixture(name)));
  }
  try {
    TranslationDictionary_from_xml_file(fixture("missing.xml"));
    ADD_FAILURE() << "a missing .xml file was not reported";
  } catch (const SAXParseException&) {
    ADD_FAILURE() << "an IO failure is not a parse error";
  } catch (const SAXException& e) {
    EXPECT_NE(e.message().to_utf8().find("missing.xml"), std::string::npos) << e.what();
  }
}

// The package's initializer makes the reader one of the runtime's dictionary creators, so the runtime's
// localisation reads translations files (and their fallbacks) and translates messages through them.
TEST(XmlTranslations, InitializerLetsTheLocalisationReadTranslationsFiles) {
  TranslationDictionary::clear_creators_for_testing();
  initialize_package();
  LocalizerScope restore{Localizer()};
  Ref<TranslationDictionary> d = install_translations(fixture("localize.xml"));
  ASSERT_TRUE(d);
  EXPECT_EQ(localize("Hello").to_utf8(), "Bonjour");
  EXPECT_EQ(localize("Yes").to_utf8(), "Oui");  // from the fallback file
  EXPECT_EQ(localize("No").to_utf8(), "No");
  try {
    error("Found attributes for element name '%s'.", "string");
  } catch (const Error& e) {
    EXPECT_EQ(e.message().to_utf8(), "L'élément 'string' a des attributs.");
  }
  EXPECT_FALSE(install_translations(fixture("localize.XML")));
  TranslationDictionary::clear_creators_for_testing();
}

// Fallbacks through the runtime's reading: a file that names itself by another spelling is refused at
// once, naming the chain; a fallback file that does not exist is left out and the rest are still read.
TEST(XmlTranslations, FallbackCyclesAreRefusedAndMissingFallbacksLeftOut) {
  TranslationDictionary::clear_creators_for_testing();
  initialize_package();
  const std::string dir = ORVO_FIXTURES;
  try {
    TranslationDictionary::read(fixture("self-fallback.xml"));
    ADD_FAILURE() << "the cycle was not refused";
  } catch (const Error& e) {
    EXPECT_EQ(e.message().to_utf8(), "Translation fallbacks form a cycle: " + dir + "/self-fallback.xml -> " + dir +
                                         "/./self-fallback.xml");
  }
  Ref<TranslationDictionary> d = TranslationDictionary::read(fixture("missing-fallback.xml"));
  ASSERT_TRUE(d);
  EXPECT_EQ(fallbacks_of(*d), (std::vector<std::string>{"no-such-file.xml", "localize-base.xml"}));
  ASSERT_EQ(d->fallback_dictionaries().size(), 1u);
  EXPECT_EQ(d->get("Hello").to_utf8(), "Bonjour");
  EXPECT_EQ(d->get("Yes").to_utf8(), "Oui");  // from localize-base.xml, after the missing one
  TranslationDictionary::clear_creators_for_testing();
}

// A parse that fails puts the reader back as it was: errors raised outside a parse carry no place, and
// the same reader reads the next file from a clean state.
TEST(XmlTranslations, FailedParseLeavesTheReaderReusable) {
  std::vector<std::string> keys;
  XMLTranslationsParser reader([&](const StringBuf* key, const StringBuf* original, const StringBuf*,
                                   const StringBuf*) { keys.push_back((key ? key : original)->to_String().to_utf8()); });
  EXPECT_THROW(reader.parse(fixture("second-key.xml")), SAXParseException);
  try {
    reader.throw_parse_error("outside");
  } catch (const SAXParseException& e) {
    EXPECT_EQ(e.line_number(), -1);
    EXPECT_EQ(e.column_number(), -1);
    EXPECT_TRUE(e.system_id().empty());
  }
  reader.parse(fixture("entries.xml"));
  EXPECT_EQ(keys, (std::vector<std::string>{"greeting", "Goodbye", "Untranslated", "twice", "twice", "Empty"}));
}

// The handler sees each child of an entry, or null for a child that is absent.
TEST(XmlTranslations, HandlerReceivesEveryChildOrNull) {
  using Seen = std::array<std::optional<std::string>, 4>;
  std::vector<Seen> seen;
  auto text = [](const StringBuf* b) { return b ? std::optional(b->to_String().to_utf8()) : std::nullopt; };
  XMLTranslationsParser reader([&](const StringBuf* key, const StringBuf* original, const StringBuf* comment,
                                   const StringBuf* translation) {
    seen.push_back({text(key), text(original), text(comment), text(translation)});
  });
  reader.parse_from(Url("memory.xml"), InputSource::from_bytes(
      "<translation-dictionary><string><comment>c</comment><original>o</original></string>"
      "<string><key/><translation>t</translation></string></translation-dictionary>",
      "memory.xml"));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0], (Seen{std::nullopt, "o", "c", std::nullopt}));
  EXPECT_EQ(seen[1], (Seen{"", std::nullopt, std::nullopt, "t"}));
}
