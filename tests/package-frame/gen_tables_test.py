"""Naming rules and checks of the table generator, on symbols as readelf and c++filt give them."""

import unittest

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


if __name__ == "__main__":
    unittest.main()
