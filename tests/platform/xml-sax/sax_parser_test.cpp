/*
 * Runs SAXParser over documents held in memory and compares what its handlers receive with
 * expected text and places. Recorder turns each callback into a line, and parse() connects one to
 * a fresh parser, sets the reuse feature and returns the lines. Refused input shows up as an
 * exception instead, so those tests check its message and place, and what was delivered before it.
 * One test makes a real temporary file to show that its content stays out of the result.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "platform/xml-sax/SAXParser.h"

using namespace orvo;

namespace {
// Writes each event as one line: "start uri|local|qname @line:col attrs", "end ...", "text [..]".
struct Recorder : DefaultHandler {
  // Must be set before parsing starts, because place() goes through it to the locator, which is
  // null once a parse has ended.
  SAXParser* parser = nullptr;
  std::vector<std::string> events;
  // Kept apart from events, where the pieces are joined and their offsets would be lost.
  std::vector<int> starts;  // the start argument of each characters call

  std::string place() const {
    const Locator* l = parser->locator();
    return "@" + std::to_string(l->line_number()) + ":" + std::to_string(l->column_number());
  }
  void start_element(const String& uri, const String& local, const String& qname,
                     const Attributes& a) override {
    std::string line = "start " + uri.to_utf8() + "|" + local.to_utf8() + "|" + qname.to_utf8() + " " + place();
    // The uri stands before the bar, so an attribute without a prefix shows as "|a=1" even when
    // its element is in a default namespace.
    for (int i = 0; i < a.length(); ++i)
      line += " " + a.uri(i).to_utf8() + "|" + a.qname(i).to_utf8() + "=" + a.value(i).to_utf8();
    events.push_back(line);
  }
  void end_element(const String& uri, const String& local, const String& qname) override {
    events.push_back("end " + qname.to_utf8());
  }
  void characters(const StringBuf& chars, int start, int length) override {
    starts.push_back(start);
    // The buffer can hold more than this piece, so only the given range is read, and it is copied
    // because a later call may reuse the buffer.
    std::string text = chars.substr(start, length).to_utf8();
    if (!events.empty() && events.back().starts_with("text ")) events.back() += text;  // join the pieces
    else events.push_back("text " + text);
  }
};

std::vector<std::string> parse(const std::string& doc, bool reuse, Recorder& r) {
  SAXParser parser;
  parser.set_feature(SAXParser::reuse_handler_parameters, reuse);
  parser.set_content_handler(&r);
  parser.set_error_handler(&r);
  r.parser = &parser;
  parser.parse(InputSource::from_bytes(doc, "doc.xml"));
  // Reached only when the parse succeeds. An exception passes straight through to the test, which
  // can still look at the events already in the recorder.
  EXPECT_EQ(parser.locator(), nullptr);
  return r.events;
}
}  // namespace

TEST(SAXParser, ReportsNamespacesAttributesTextAndPlaces) {
  const std::string doc =
      "<r xmlns='urn:d' xmlns:p='urn:p' a='1' p:b='2'>\n"
      "  <p:x>a &amp; b<![CDATA[<c>]]>&#233;</p:x><y/>\n"
      "</r>";
  for (bool reuse : {false, true}) {
    SCOPED_TRACE(reuse);
    Recorder r;
    // Columns count from 1: on the second line the indent puts p:x at 3, and y follows 43
    // characters, at 44. The xmlns declarations are not reported as attributes.
    EXPECT_EQ(parse(doc, reuse, r), (std::vector<std::string>{
                                        "start urn:d|r|r @1:1 |a=1 urn:p|p:b=2",
                                        "text \n  ",
                                        "start urn:p|x|p:x @2:3",
                                        "text a & b<c>é",
                                        "end p:x",
                                        "start urn:d|y|y @2:44",
                                        "end y",
                                        "text \n",
                                        "end r",
                                    }));
    // With reuse, the pieces of one text share a buffer and each call passes where its piece starts.
    bool any_offset = std::any_of(r.starts.begin(), r.starts.end(), [](int s) { return s > 0; });
    // The text of p:x comes in several pieces, so with reuse at least one starts above 0. Without
    // reuse each piece starts at 0.
    EXPECT_EQ(any_offset, reuse);
  }
}

TEST(SAXParser, XmlErrorsGoToTheErrorHandlerWithExpatsMessageAndPlace) {
  struct Counting : DefaultHandler {
    int fatal = 0;
    void fatal_error(const SAXParseException& e) override { ++fatal; }  // returns: the parser raises
  } handler;
  SAXParser parser;
  parser.set_error_handler(&handler);
  try {
    parser.parse(InputSource::from_bytes("<a>\n  <b></a>", "bad.xml"));
    FAIL();
  } catch (const SAXParseException& e) {
    EXPECT_EQ(e.message().to_utf8(), "mismatched tag");
    EXPECT_EQ(e.system_id().to_utf8(), "bad.xml");
    EXPECT_EQ(e.line_number(), 2);
    // On "  <b></a>" the end tag opens at column 6, and the place given is its name, after "</",
    // at 8.
    EXPECT_EQ(e.column_number(), 8);
  }
  EXPECT_EQ(handler.fatal, 1);
}

// A handler's exception crosses expat's C frames as it is, and nothing is delivered after it.
TEST(SAXParser, HandlerExceptionsStopTheParseAndReachTheCaller) {
  // Not derived from any exception class, so the test passes only if the very type thrown comes
  // out of parse.
  struct Boom {};
  struct Thrower : DefaultHandler {
    std::vector<std::string> seen;
    void start_element(const String&, const String& local, const String&, const Attributes&) override {
      seen.push_back(local.to_utf8());
      // The name is recorded before the throw, so "b" is the last entry; "/b", "c" and "/a" would
      // show delivery going on.
      if (local == String("b")) throw Boom{};
    }
    void end_element(const String&, const String& local, const String&) override {
      seen.push_back("/" + local.to_utf8());
    }
  } handler;
  SAXParser parser;
  parser.set_content_handler(&handler);
  EXPECT_THROW(parser.parse(InputSource::from_bytes("<a><b/><c/></a>", "x")), Boom);
  EXPECT_EQ(handler.seen, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(parser.locator(), nullptr);
  // The parser is usable again.
  handler.seen.clear();
  // The same handler would throw again at b, so it is taken off first.
  parser.set_content_handler(nullptr);
  parser.parse(InputSource::from_bytes("<a><b/></a>", "x"));
}

TEST(SAXParser, ExternalEntitiesAreNeverRead) {
  char path[] = "/tmp/sax-secret-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // The file must really hold the word, or an entity that was read would look just like one that
  // was skipped.
  ASSERT_EQ(write(fd, "SECRET", 6), 6);
  close(fd);
  std::string doc = std::string("<!DOCTYPE r [<!ENTITY e SYSTEM 'file://") + path + "'>]><r>[&e;]</r>";
  Recorder r;
  // The column is worked out from the document because the temporary path before <r> is not fixed.
  // find counts from 0 and columns from 1.
  EXPECT_EQ(parse(doc, true, r), (std::vector<std::string>{"start |r|r @1:" + std::to_string(doc.find("<r>") + 1),
                                                          "text []", "end r"}));
  unlink(path);
}

TEST(SAXParser, RefusesUnknownFeaturesAndUnreadableFiles) {
  SAXParser parser;
  EXPECT_THROW(parser.set_feature("urn:example:unknown", true), SAXException);
  EXPECT_THROW(parser.set_feature(SAXParser::namespaces, false), SAXException);
  EXPECT_TRUE(parser.feature(SAXParser::namespaces));
  EXPECT_THROW(parser.parse(InputSource("/nonexistent/file.xml")), SAXException);
}

// UTF-16 text is decoded without losing a character: an unpaired surrogate is refused at its place rather
// than joined with the unit after it.
TEST(SAXParser, RefusesUnpairedSurrogatesInUtf16) {
  // Splits each unit by shifting, so the byte order is the one asked for whatever the machine's
  // own. The pairs are appended as strings of known length, which keeps their zero bytes.
  const auto utf16 = [](std::u16string_view text, bool big, bool bom) {
    std::string out;
    if (bom) out += big ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t c : text) {
      const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
      out += big ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
  };
  struct Case { std::u16string text; bool big, bom; int line, column; };  // line 0: accepted
  // The literals are split before B because B is a hex digit and would be taken into the escape.
  // In the first case the mark is column 1, <r> takes 2 to 4 and the surrogate is at 5. In the
  // fourth, \r\n is one line end and the whole pair one column, so the lone unit is at 2.
  const Case cases[] = {
      {u"<r>\xD800" u"B</r>", false, true, 1, 5},  // the byte order mark counts, as in expat's places
      {u"<r>\xD800" u"B</r>", true, true, 1, 5},
      {u"<r>\n a\xDC00</r>", false, false, 2, 3},
      {u"<r>\r\n\U0001F600\xD83D</r>", true, false, 2, 2},
      {u"<r>\U0001F600B</r>", false, true, 0, 0},
  };
  for (const Case& c : cases) {
    Recorder r;
    try {
      auto events = parse(utf16(c.text, c.big, c.bom), true, r);
      EXPECT_EQ(c.line, 0) << "accepted " << c.column;
      EXPECT_EQ(events, (std::vector<std::string>{"start |r|r @1:2", "text \xF0\x9F\x98\x80" "B", "end r"}));
    } catch (const SAXParseException& e) {
      EXPECT_EQ(e.message().to_utf8(), "not well-formed (unpaired UTF-16 surrogate)");
      EXPECT_EQ(e.line_number(), c.line);
      EXPECT_EQ(e.column_number(), c.column);
      // The <r> before the bad unit is not delivered either.
      EXPECT_TRUE(r.events.empty());
    }
  }
}
