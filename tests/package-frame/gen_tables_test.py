"""Naming rules and checks of the table generator, on symbols as readelf and c++filt give them."""

import io
import os
import stat
import tempfile
import unittest
from contextlib import redirect_stderr

import gen_tables as g


def named(mangled, demangled, kind="FUNC", bind="GLOBAL", size=8, initializer=None):
    sym = g.ElfSymbol(mangled, kind, bind, size, "2", "0", "a.o")
    return g.runtime_symbol(sym, demangled, "ORVO.TEST", initializer)


def names_of(rows, initializer=None):
    return [n.name for n in g.assign_names([named(*r, initializer=initializer) if len(r) < 3 else
                                            named(r[0], r[1], *r[2:], initializer=initializer) for r in rows])]


class NamingTest(unittest.TestCase):
    def test_runtime_forms(self):
        cases = [
            ("_ZN4orvo13CommandButton11take_actionEv", "orvo::CommandButton::take_action()", "FUNC", "GLOBAL",
             "CommandButton.take-action"),
            ("_ZN4orvo13CommandButtonC1Ev", "orvo::CommandButton::CommandButton()", "FUNC", "GLOBAL",
             "CommandButton.default"),
            ("_ZN4orvo13CommandButtonD1Ev", "orvo::CommandButton::~CommandButton()", "FUNC", "GLOBAL",
             "CommandButton.~CommandButton"),
            ("_ZN4orvo13CommandButtonD0Ev", "orvo::CommandButton::~CommandButton()", "FUNC", "GLOBAL",
             "CommandButton.~CommandButton (deleting)"),
            ("_ZN4orvo13CommandButton5countE", "orvo::CommandButton::count", "OBJECT", "GLOBAL",
             "[class variable CommandButton.count]"),
            ("_ZN4orvo6devctl12button_masksE", "orvo::devctl::button_masks", "OBJECT", "GLOBAL",
             "[EnvBinding ORVO.TEST.button-masks]"),
            ("_ZN4orvo6devctl11JOY_BUTTON1E", "orvo::devctl::JOY_BUTTON1", "OBJECT", "GLOBAL",
             "[EnvBinding ORVO.TEST.JOY_BUTTON1]"),
            ("_ZN4orvo17current_thread_idEv", "orvo::current_thread_id()", "FUNC", "GLOBAL", "current-thread-id"),
            ("joyGetNumDevs", "joyGetNumDevs", "FUNC", "GLOBAL", "joyGetNumDevs"),
            ("_ZTVN4orvo13CommandButtonE", "vtable for orvo::CommandButton", "OBJECT", "WEAK",
             "[Method table #0 for CommandButton]"),
            ("_ZTIN4orvo13CommandButtonE", "typeinfo for orvo::CommandButton", "OBJECT", "WEAK",
             "[ClassType CommandButton]"),
            ("_ZN4orvo8BaseListIiE3addEi", "orvo::BaseList<int>::add(int)", "FUNC", "GLOBAL", "BaseList<int>.add"),
            ("_ZNK4orvo3Foo9to_stringB5cxx11Ev", "orvo::Foo::to_string[abi:cxx11]() const", "FUNC", "GLOBAL",
             "Foo.to-string"),
            ("_ZN4orvo3FooeqERKS0_", "orvo::Foo::operator==(orvo::Foo const&)", "FUNC", "GLOBAL",
             "Foo.operator=="),
        ]
        for mangled, demangled, kind, bind, want in cases:
            with self.subTest(demangled):
                self.assertEqual(names_of([(mangled, demangled, kind, bind)]), [want])

    def test_not_the_packages(self):
        # Weak code (inline functions, templates), the standard library's typeinfo, TLS and reserved names.
        for mangled, demangled, kind, bind in [
                ("_ZN4orvo3RefINS_3FooEED2Ev", "orvo::Ref<orvo::Foo>::~Ref()", "FUNC", "WEAK"),
                ("_ZTISt9exception", "typeinfo for std::exception", "OBJECT", "WEAK"),
                ("_ZTSN4orvo3FooE", "typeinfo name for orvo::Foo", "OBJECT", "WEAK"),
                ("_ZN4orvo2tlE", "orvo::tl", "TLS", "GLOBAL"),
                ("__odr_asan_gen_x", "__odr_asan_gen_x", "OBJECT", "GLOBAL")]:
            with self.subTest(demangled):
                self.assertIsNone(named(mangled, demangled, kind, bind))

    def test_weak_class_objects_belong_to_the_package_defining_a_member(self):
        own = named("_ZN4orvo6Slider4stepEv", "orvo::Slider::step()")
        vtable = named("_ZTVN4orvo6SliderE", "vtable for orvo::Slider", "OBJECT", "WEAK")
        foreign = named("_ZTIN4orvo14PackageGlobalsE", "typeinfo for orvo::PackageGlobals", "OBJECT", "WEAK")
        self.assertEqual([n.name for n in g.assign_names(g.drop_foreign_classes([own, vtable, foreign]))],
                         ["Slider.step", "[Method table #0 for Slider]"])

    def test_initializer(self):
        self.assertEqual(names_of([("_ZN4orvo4lang18initialize_packageEv", "orvo::lang::initialize_package()")],
                                  initializer="orvo::lang::initialize_package"),
                         ["[initializer for ORVO.TEST]"])

    def test_properties_pair_a_const_getter_with_its_setter(self):
        self.assertEqual(sorted(names_of([
            ("_ZNK4orvo6Slider5valueEv", "orvo::Slider::value() const"),
            ("_ZN4orvo6Slider9set_valueEd", "orvo::Slider::set_value(double)"),
            ("_ZNK4orvo6Slider4sizeEv", "orvo::Slider::size() const")])),
            ["Slider.size", "Slider.value (getter)", "Slider.value (setter)"])

    def test_overloads_are_told_apart_by_their_parameters(self):
        self.assertEqual(sorted(names_of([
            ("_ZN4orvo3Foo1fEv", "orvo::Foo::f()"),
            ("_ZN4orvo3Foo1fEi", "orvo::Foo::f(int)"),
            ("_ZN4orvo3Foo1gEv", "orvo::Foo::g()")])),
            ["Foo.f ()", "Foo.f (int)", "Foo.g"])
        # Free functions of two namespaces meet on name and parameters, and keep their full names.
        self.assertEqual(sorted(names_of([
            ("_ZN4orvo1a1fEv", "orvo::a::f()"),
            ("_ZN4orvo1b1fEv", "orvo::b::f()")])),
            ["orvo::a::f()", "orvo::b::f()"])

    def test_two_step_construction_and_escaped_keywords(self):
        self.assertEqual(sorted(names_of([
            ("_ZN4orvo6SliderC2Ev", "orvo::Slider::Slider()"),
            ("_ZN4orvo6Slider4initERNS_4ArgsE", "orvo::Slider::init(orvo::Args&)"),
            ("_ZN4orvo4Plain4initEv", "orvo::Plain::init()"),
            ("_ZN4orvo4PlainC2Ev", "orvo::Plain::Plain()"),
            ("_ZN4orvo10Controller8default_Ei", "orvo::Controller::default_(int)"),
            ("_ZN4orvo4Item7delete_Ei", "orvo::Item::delete_(int)"),
            ("_ZN4orvo4Item6value_E", "orvo::Item::value_", "OBJECT")])),
            ["Controller.default", "Item.delete", "Plain.default (base object)", "Plain.init",
             "Slider.:alloc (base object)", "Slider.default", "[class variable Item.value_]"])

    def test_names_written_beside_the_declarations(self):
        names = {"Controller::present": ("present?", "a.h:1"), "Slider::has_range": ("has-range?", "a.h:2"),
                 "CommandButton::is_default": ("default?", "a.h:3"),
                 "CommandButton::repeating": ("[local-option CommandButton.repeating?]", "a.h:4"),
                 "low_joystick_is_present": ("low-joystick-is-present?", "a.h:5")}
        rows = [("_ZN4orvo10Controller7presentEi", "orvo::Controller::present(int)"),
                ("_ZNK4orvo6Slider9has_rangeEv", "orvo::Slider::has_range() const"),
                ("_ZN4orvo6Slider13set_has_rangeEb", "orvo::Slider::set_has_range(bool)"),
                ("_ZN4orvo13CommandButton11set_defaultEb", "orvo::CommandButton::set_default(bool)"),
                ("_ZN4orvo13CommandButton9repeatingE", "orvo::CommandButton::repeating", "OBJECT"),
                ("_ZN4orvo23low_joystick_is_presentEi", "orvo::low_joystick_is_present(int)")]
        symbols = [named(r[0], r[1], *r[2:]) for r in rows]
        # is_default() is inline in the class body: the header tells that set_default(v) is its setter.
        declared = {"CommandButton": (set(), {"is_default"})}
        self.assertEqual(sorted(n.name for n in g.assign_names(symbols, names, declared)),
                         ["CommandButton.default? (setter)", "Controller.present?", "Slider.has-range? (getter)",
                          "Slider.has-range? (setter)", "[local-option CommandButton.repeating?]",
                          "low-joystick-is-present?"])
        # A name for no symbol of the library fails the build, naming where it was written.
        with self.assertRaisesRegex(g.FrameError, r"b.h:9: ORVO_NAME\(Slider::gone\) names no symbol"):
            g.assign_names([named(*rows[0])], {"Slider::gone": ("gone?", "b.h:9")})

    def test_a_setter_is_one_only_beside_its_getter(self):
        # set_p(v) is the setter of p when the class has p() const (or is_p() const): defined, declared in
        # its body, or inherited; otherwise it is the method set-p.
        declared = {"Label": (set(), {"text", "is_wrapped"}), "ToggleButton": ({"BoolFrame"}, set()),
                    "BoolFrame": ({"ValueOf"}, set()), "ValueOf": (set(), {"value"}),
                    "CheckButton": ({"ToggleButton"}, {"label"})}
        cases = [
            ([("_ZNK4orvo6Slider5valueEv", "orvo::Slider::value() const"),
              ("_ZN4orvo6Slider9set_valueEd", "orvo::Slider::set_value(double)"),
              ("_ZN4orvo6Slider21set_value_with_eventsEd", "orvo::Slider::set_value_with_events(double)")],
             ["Slider.set-value-with-events", "Slider.value (getter)", "Slider.value (setter)"]),
            ([("_ZN4orvo5Label8set_textERKNS_6StringE", "orvo::Label::set_text(orvo::String const&)"),
              ("_ZN4orvo5Label11set_wrappedEb", "orvo::Label::set_wrapped(bool)"),
              ("_ZN4orvo5Label9set_styleEi", "orvo::Label::set_style(int)")],
             ["Label.set-style", "Label.text (setter)", "Label.wrapped (setter)"]),
            ([("_ZN4orvo11CheckButton9set_valueEb", "orvo::CheckButton::set_value(bool)"),
              ("_ZN4orvo11CheckButton9set_labelEi", "orvo::CheckButton::set_label(int)"),
              ("_ZN4orvo11CheckButton21set_value_with_eventsEb", "orvo::CheckButton::set_value_with_events(bool)")],
             ["CheckButton.label (setter)", "CheckButton.set-value-with-events", "CheckButton.value (setter)"]),
            # A getter that takes an argument, or is not const, makes no property.
            ([("_ZN4orvo3Foo4sizeEi", "orvo::Foo::size(int)"), ("_ZN4orvo3Foo4modeEv", "orvo::Foo::mode()"),
              ("_ZN4orvo3Foo8set_sizeEi", "orvo::Foo::set_size(int)"),
              ("_ZN4orvo3Foo8set_modeEi", "orvo::Foo::set_mode(int)")],
             ["Foo.mode", "Foo.set-mode", "Foo.set-size", "Foo.size"]),
        ]
        for rows, want in cases:
            with self.subTest(rows[-1][1]):
                self.assertEqual(sorted(n.name for n in g.assign_names([named(*r) for r in rows], {}, declared)),
                                 want)
        # Such a method takes an ORVO_NAME under its own C++ name.
        rows = [("_ZN4orvo6Slider21set_value_with_eventsEd", "orvo::Slider::set_value_with_events(double)")]
        self.assertEqual([n.name for n in g.assign_names(
            [named(*rows[0])], {"Slider::set_value_with_events": ("set-value-with-events!", "a.h:1")})],
            ["Slider.set-value-with-events!"])

    def test_declarations_read_from_class_bodies(self):
        with tempfile.TemporaryDirectory() as d:
            h = os.path.join(d, "a.h")
            with open(h, "w") as f:
                f.write("// class Ghost { int gone() const; };\n"
                        "template <class T> class Base : public Object, private Observer {\n"
                        "public:\n"
                        "  virtual T value() const = 0;\n"
                        "  bool is_empty() const { return size() == 0; }\n"
                        "  int size(int from) const;\n"
                        "  const char* text() { return \"} x() const {\"; }\n"
                        "  class Inner { public: int inner() const; };\n"
                        "  enum class Kind { a, b };\n"
                        "};\n"
                        "using IntBase = Base<int>;\n"
                        "class Leaf final : public ns::IntBase {\n"
                        "  Ref<Graphic> ui_object() const override;\n"
                        "};\n")
            declared = g.read_declarations([h])
        self.assertEqual(declared["Base"], ({"Object", "Observer"}, {"value", "is_empty"}))
        self.assertEqual(declared["Inner"], (set(), {"inner"}))
        self.assertEqual(declared["IntBase"], ({"Base"}, set()))
        self.assertEqual(declared["Leaf"], ({"IntBase"}, {"ui_object"}))
        self.assertNotIn("Ghost", declared)
        self.assertNotIn("Kind", declared)
        self.assertTrue(g._has_getter(declared, "Leaf", "value"))
        self.assertFalse(g._has_getter(declared, "Leaf", "size"))

    def test_a_name_given_twice_fails(self):
        with tempfile.TemporaryDirectory() as d:
            a, b = os.path.join(d, "a.h"), os.path.join(d, "b.cpp")
            with open(a, "w") as f:
                f.write('#define ORVO_NAME(member, name) x\n  ORVO_NAME(Foo::bar, "bar?");\n')
            with open(b, "w") as f:
                f.write('// ORVO_NAME(Foo::bar, "in a comment") is not a line of its own\n'
                        'ORVO_NAME(Foo::bar, "baz?");\n')
            self.assertEqual(g.read_names([a]), {"Foo::bar": ("bar?", a + ":2")})
            with self.assertRaisesRegex(g.FrameError, r"ORVO_NAME\(Foo::bar\) is given twice: .*a.h:2 and .*b.cpp:2"):
                g.read_names([a, b])

    def test_a_clash_no_rule_resolves_fails(self):
        with self.assertRaises(g.FrameError):
            g.assign_names([named("_ZN4orvo3Foo1fEv", "orvo::Foo::f()"), named("_ZN4orvo3Foo1fEv_x", "orvo::Foo::f()")])

    def test_unsorted_table_fails(self):
        g.check_ascending(["A", "B", "a"], "t")
        for bad in (["b", "a"], ["a", "a"], ["a", "B"]):
            with self.subTest(bad), self.assertRaises(g.FrameError):
                g.check_ascending(bad, "t")

    def test_parse_keeps_operators_and_templates_whole(self):
        self.assertEqual(g.parse_function("orvo::Foo<std::pair<int, int> >::operator()(int) const"),
                         (["orvo", "Foo<std::pair<int, int> >", "operator()"], "int", "const"))
        self.assertEqual(g.parse_function("orvo::Foo::operator<(orvo::Foo const&)"),
                         (["orvo", "Foo", "operator<"], "orvo::Foo const&", ""))
        self.assertEqual(g.parse_function("orvo::x"), (["orvo", "x"], None, ""))


class GenerateTest(unittest.TestCase):
    """The whole step over objects as a stand-in readelf describes them: it fails the build with a reason."""

    def run_step(self, symbols, demangled, initializer="orvo::t::initialize_package"):
        with tempfile.TemporaryDirectory() as d:
            readelf = os.path.join(d, "readelf")
            cxxfilt = os.path.join(d, "cxxfilt")
            with open(readelf, "w") as f:
                f.write("#!/bin/sh\ncat <<'EOF'\n   Num:    Value          Size Type    Bind   Vis      Ndx Name\n")
                for i, name in enumerate(symbols):
                    f.write("    %d: %016x     8 FUNC    GLOBAL DEFAULT    2 %s\n" % (i + 1, 16 * i, name))
                f.write("EOF\n")
            with open(cxxfilt, "w") as f:
                f.write("#!/bin/sh\nwhile read -r line; do\n  case \"$line\" in\n")
                for mangled, text in demangled.items():
                    f.write("    %s) echo '%s' ;;\n" % (mangled, text))
                f.write("    *) echo \"$line\" ;;\n  esac\ndone\n")
            for path in (readelf, cxxfilt):
                os.chmod(path, stat.S_IRWXU)
            err = io.StringIO()
            with redirect_stderr(err):
                status = g.main(["--readelf", readelf, "--cxxfilt", cxxfilt, "--package", "ORVO.T",
                                 "--locator", "orvo://install/packages/t", "--initializer=" + initializer,
                                 "--out-cpp", os.path.join(d, "t.cpp"), "--out-names", os.path.join(d, "t.names"),
                                 "--objects", os.path.join(d, "a.o")])
            wrote = os.path.exists(os.path.join(d, "t.cpp"))
            return status, err.getvalue(), wrote

    def test_writes_the_tables(self):
        status, err, wrote = self.run_step(["_ZN4orvo1t18initialize_packageEv"],
                                           {"_ZN4orvo1t18initialize_packageEv": "orvo::t::initialize_package()"})
        self.assertEqual((status, err, wrote), (0, "", True))

    def test_a_clash_fails_the_step(self):
        status, err, wrote = self.run_step(
            ["_ZN4orvo1t18initialize_packageEv", "_ZN4orvo1t1fEv", "_ZN4orvo1t1fEv.x"],
            {"_ZN4orvo1t18initialize_packageEv": "orvo::t::initialize_package()", "_ZN4orvo1t1fEv": "orvo::t::f()",
             "_ZN4orvo1t1fEv.x": "orvo::t::f()"})
        self.assertEqual(status, 1)
        self.assertIn("name clash", err)
        self.assertFalse(wrote)

    def test_a_missing_initializer_fails_the_step(self):
        status, err, wrote = self.run_step(["_ZN4orvo1t1fEv"], {"_ZN4orvo1t1fEv": "orvo::t::f()"})
        self.assertEqual(status, 1)
        self.assertIn("the initializer orvo::t::initialize_package() is not defined", err)
        self.assertFalse(wrote)


if __name__ == "__main__":
    unittest.main()
