#!/usr/bin/env python3
"""Generates the symbol table, import table and descriptor of one package library.

Input: the library's own object files (read with readelf), the package name and initializer, and the
`.names` files of the package libraries it links against. Output: a C++ file with the tables and the
descriptor (compiled into the library), and the library's own `.names` file (one line per symbol:
mangled name, tab, runtime name), read by the libraries that import from it.

Every strong function or data symbol defined in the objects is the package's; the vtables and typeinfo
objects of classes of the project (emitted weak by the compiler) are too. Undefined references that a
provider's `.names` file lists become import entries of that provider. Names take the runtime's forms:

    C++                                      runtime name
    orvo::ns::X::m(...)                      X.m
    X::X(...) / X::~X()                      X.default / X.~X
    X::p() const beside X::set_p(v)          X.p (getter) / X.p (setter)
    X::set_p(v) where X has no getter p()    X.set-p            (set_value_with_events: a method)
    static data member X::v                  [class variable X.v]
    namespace-scope variable v               [EnvBinding P.v]
    free function f                          f                  (identifier "_" becomes "-")
    extern "C" function f                    f                  (kept as written)
    vtable / typeinfo for X                  [Method table #0 for X] / [ClassType X]
    the initializer / the package object     [initializer for P] / [Package P]

    X::init(Args&) of a class that has one   X.default          (the constructor; X::X(...) is X.:alloc)
    a member named after a C++ keyword       default_ is default, delete_ is delete
    a method table of a secondary base       [Method table #n for X], n = 1, 2, ... in the vtable's order

A name the rules cannot give (a predicate's "?", an option object, a closure) is written once in the
sources, beside the declaration, as ORVO_NAME(X::member, "member?") or ORVO_NAME(X::member, "[full name]")
(package-frame/Names.h); the name replaces the member's part of every symbol of X::member (its overloads, and
for a property both getter and setter). An ORVO_NAME that names no symbol of the library, or one given twice,
fails the build.

A set_p(v) is a setter only when its class has the const no-argument getter p() (or is_p()), its own or
inherited: defined out of line among the symbols, or declared in a class body of the headers given with
--declarations (an inline getter leaves no symbol).

Namespaces are the leading lower-case components of a qualified name; classes start with a capital letter
or carry template arguments. Names that meet after these rules are told apart by their parameter lists,
then by their full C++ names; two symbols that still share a name, or a table that is not strictly
ascending, fail the build.
"""

import argparse
import re
import subprocess
import sys


class FrameError(Exception):
    pass


# ---------------------------------------------------------------------------------------------------------
# Reading object files

class ElfSymbol:
    __slots__ = ("mangled", "kind", "bind", "size", "section", "value", "file")

    def __init__(self, mangled, kind, bind, size, section, value, file):
        self.mangled, self.kind, self.bind = mangled, kind, bind
        self.size, self.section, self.value, self.file = size, section, value, file


_SECTION = re.compile(r"^\s*\[\s*(\d+)\]\s+(\S+)")
_RELOCATION_SECTION = re.compile(r"^Relocation section '([^']+)'")
_RELOCATION = re.compile(r"^([0-9a-f]+)\s+[0-9a-f]+\s+\S+\s+[0-9a-f]+\s+(\S+)")


class ObjectFile:
    """What the generator needs of one object besides its symbols: its section names and, per section, the
    (offset, symbol) pairs of its relocations."""

    def __init__(self):
        self.sections, self.relocations = {}, {}


def read_symbols(readelf, objects, files=None):
    """Answers (defined, undefined): defined ElfSymbols of the objects, and the set of undefined names. When
    files is a dict, it receives an ObjectFile per object."""
    defined, undefined = [], set()
    for obj in objects:
        out = subprocess.run([readelf, "-sSrW", obj], check=True, capture_output=True, text=True).stdout
        info = ObjectFile()
        if files is not None:
            files[obj] = info
        block, relocations = None, None
        for line in out.splitlines():
            if line.startswith("Section Headers:"):
                block = "sections"
                continue
            m = _RELOCATION_SECTION.match(line)
            if m:
                block, relocations = "relocations", info.relocations.setdefault(m.group(1), [])
                continue
            if line.startswith("Symbol table"):
                block = "symbols"
                continue
            if block == "sections":
                m = _SECTION.match(line)
                if m:
                    info.sections[m.group(1)] = m.group(2)
                continue
            if block == "relocations":
                m = _RELOCATION.match(line)
                if m:
                    relocations.append((int(m.group(1), 16), m.group(2)))
                continue
            parts = line.split()
            if len(parts) < 8 or not parts[0].endswith(":") or not parts[0][:-1].isdigit():
                continue
            value, size, kind, bind, _vis, ndx, name = parts[1], parts[2], parts[3], parts[4], parts[5], \
                parts[6], parts[7]
            if bind == "LOCAL" or not name:
                continue
            if ndx == "UND":
                undefined.add(name)
                continue
            if ndx in ("ABS", "COM"):
                continue
            defined.append(ElfSymbol(name, kind, bind, int(size, 0), ndx, value, obj))
    return defined, undefined


def demangle_all(cxxfilt, names):
    if not names:
        return {}
    out = subprocess.run([cxxfilt], input="\n".join(names) + "\n", check=True, capture_output=True,
                         text=True).stdout.splitlines()
    if len(out) != len(names):
        raise FrameError("c++filt answered %d lines for %d names" % (len(out), len(names)))
    return dict(zip(names, out))


# ---------------------------------------------------------------------------------------------------------
# Parsing demangled names

_OPERATORS = sorted(["()", "[]", "->*", "->", "<<=", ">>=", "<=>", "<<", ">>", "<=", ">=", "==", "!=", "&&",
                     "||", "++", "--", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "+", "-", "*", "/",
                     "%", "^", "&", "|", "~", "!", "=", "<", ">", ",", " new[]", " delete[]", " new",
                     " delete", "\"\" "], key=len, reverse=True)


def parse_function(text):
    """Splits "a::B<c>::m(int) const" into (["a", "B<c>", "m"], "int", "const"); params is None for data."""
    components, current = [], []
    i, n, depth = 0, len(text), 0
    while i < n:
        if depth == 0 and text.startswith("operator", i) and (i == 0 or text[i - 1] == ":"):
            j = i + len("operator")
            for op in _OPERATORS:
                if text.startswith(op, j):
                    current.append(text[i:j + len(op)])
                    i = j + len(op)
                    break
            else:  # a conversion operator: its type runs to the parameter list
                k, d = j, 0
                while k < n and not (d == 0 and text[k] == "("):
                    d += text[k] == "<"
                    d -= text[k] == ">"
                    k += 1
                current.append(text[i:k])
                i = k
            continue
        c = text[i]
        if c in "<[":
            depth += 1
        elif c in ">]":
            depth -= 1
        elif depth == 0 and c == "(" and not text.startswith("(anonymous namespace)", i):
            close = _matching(text, i)
            components.append("".join(current))
            return components, text[i + 1:close], text[close + 1:].strip()
        elif depth == 0 and text.startswith("(anonymous namespace)", i):
            current.append("(anonymous namespace)")
            i += len("(anonymous namespace)")
            continue
        elif depth == 0 and text.startswith("::", i):
            components.append("".join(current))
            current = []
            i += 2
            continue
        current.append(c)
        i += 1
    components.append("".join(current))
    return components, None, ""


def _matching(text, open_index):
    depth = 0
    for k in range(open_index, len(text)):
        if text[k] == "(":
            depth += 1
        elif text[k] == ")":
            depth -= 1
            if depth == 0:
                return k
    raise FrameError("unbalanced parentheses in %r" % text)


def is_namespace(component):
    return component == "(anonymous namespace)" or (
        "<" not in component and component[:1].islower() and re.fullmatch(r"[A-Za-z_]\w*", component) is not None)


_NAMESPACE_PREFIX = re.compile(r"\b[a-z_]\w*::")


def class_path(components):
    """The class part of a qualified name without its namespaces, as the runtime writes it."""
    return ".".join(_NAMESPACE_PREFIX.sub("", c) for c in components)


_KEYWORDS = {
    "alignas", "alignof", "and", "asm", "auto", "bool", "break", "case", "catch", "char", "class", "const",
    "constexpr", "continue", "decltype", "default", "delete", "do", "double", "else", "enum", "explicit",
    "export", "extern", "false", "float", "for", "friend", "goto", "if", "inline", "int", "long", "mutable",
    "namespace", "new", "noexcept", "not", "nullptr", "operator", "or", "private", "protected", "public",
    "register", "return", "short", "signed", "sizeof", "static", "struct", "switch", "template", "this",
    "throw", "true", "try", "typedef", "typeid", "typename", "union", "unsigned", "using", "virtual", "void",
    "volatile", "while", "xor"}


def unescape(identifier):
    """A C++ keyword spelled with a trailing "_" (default_, delete_) is the keyword itself."""
    if identifier.endswith("_") and identifier[:-1] in _KEYWORDS:
        return identifier[:-1]
    return identifier


def hyphenate(identifier):
    identifier = unescape(identifier)
    if not any(c.islower() for c in identifier):
        return identifier  # constants such as JOY_BUTTON1 keep their underscores
    return re.sub(r"(?<=[A-Za-z0-9])_(?=[A-Za-z0-9])", "-", identifier)


def base_name(component):
    return component.split("<", 1)[0]


# ---------------------------------------------------------------------------------------------------------
# Naming

class Named:
    """One symbol with its candidate names, shortest first."""
    __slots__ = ("mangled", "address_kind", "size", "short", "with_params", "full", "name", "owner", "member",
                 "params", "quals", "weak_class", "ctor_tag", "property", "data_form", "offset", "file", "section",
                 "value", "table_class", "thunk_inner", "thunk_adjust")

    def __init__(self, mangled, is_code, size, short, with_params, full):
        self.mangled, self.size = mangled, size
        self.address_kind = "code" if is_code else "data"
        self.short, self.with_params, self.full = short, with_params, full
        self.name = None
        self.owner = self.member = self.params = self.quals = None
        self.weak_class = None  # set on a vtable or typeinfo the compiler emitted weak: the class it describes
        self.ctor_tag = None    # a C++ constructor: its variant tag ("", " (base object)", ...)
        self.property = None    # "getter" or "setter"
        self.data_form = None   # data: "[class variable %s]" or "[EnvBinding %s]" around "Owner.member"
        self.offset = 0         # the entry's address is this many bytes into the symbol
        self.file = self.section = self.value = None
        self.table_class = None  # a vtable: the class whose method tables it holds
        self.thunk_inner = None  # an entry stub: the Named of the method it adjusts for, and the adjustment
        self.thunk_adjust = None


_SPECIAL = [
    ("vtable for ", "[Method table #0 for %s]"),
    ("typeinfo name for ", None),
    ("typeinfo for ", "[ClassType %s]"),
    ("VTT for ", "[VTT for %s]"),
    ("guard variable for ", "[guard for %s]"),
    ("TLS init function for ", "[thread init for %s]"),
    ("TLS wrapper function for ", "[thread wrapper for %s]"),
    ("construction vtable for ", "[construction table %s]"),
    ("reference temporary ", "[temporary %s]"),
]
_THUNKS = ("non-virtual thunk to ", "virtual thunk to ", "covariant return thunk to ")


def runtime_symbol(sym, demangled, package, initializer):
    """Answers a Named for a defined symbol, or None when the symbol is not the package's."""
    is_code = sym.kind in ("FUNC",)
    if sym.kind not in ("FUNC", "OBJECT"):
        return None
    weak = sym.bind != "GLOBAL"
    text = demangled
    if not sym.mangled.startswith("_Z"):
        if weak or sym.mangled.startswith("__") or sym.mangled.startswith("."):
            return None  # reserved names: sanitizer and compiler support
        name = sym.mangled if is_code else "[EnvBinding %s.%s]" % (package, sym.mangled)
        return Named(sym.mangled, is_code, sym.size, name, name, name)
    for prefix, form in _SPECIAL:
        if text.startswith(prefix):
            subject = text[len(prefix):]
            if form is None:
                return None  # typeinfo names are the typeinfo's own strings
            if weak and not (prefix in ("vtable for ", "typeinfo for ") and subject.startswith("orvo::")):
                return None
            components, _, _ = parse_function(subject)
            while len(components) > 1 and is_namespace(components[0]):
                components = components[1:]
            name = form % class_path(components)
            named = Named(sym.mangled, is_code, sym.size, name, name, "[%s]" % text)
            if weak:
                named.weak_class = class_path(components)
            if prefix == "vtable for ":
                named.table_class = class_path(components)
                named.file, named.section, named.value = sym.file, sym.section, int(sym.value, 16)
            return named
    if weak:
        return None
    for prefix in _THUNKS:
        if text.startswith(prefix):
            inner = runtime_symbol(ElfSymbol(sym.mangled, sym.kind, sym.bind, sym.size, sym.section, sym.value,
                                             sym.file), text[len(prefix):], package, None)
            offset = re.match(r"_ZT[hvc]([n]?\d+)", sym.mangled)
            adjust = ("-" + offset.group(1)[1:]) if offset and offset.group(1).startswith("n") else (
                offset.group(1) if offset else "?")
            name = "[entry stub %s for %s]" % (adjust, inner.short if inner else text)
            named = Named(sym.mangled, is_code, sym.size, name, name, "[%s]" % text)
            named.thunk_inner, named.thunk_adjust = inner, adjust
            return named
    components, params, quals = parse_function(re.sub(r"\[abi:\w+\]", "", text))
    qualified = "::".join(components)
    if initializer and is_code and qualified == initializer and params in ("", "void"):
        name = "[initializer for %s]" % package
        return Named(sym.mangled, True, sym.size, name, name, name)
    while len(components) > 1 and is_namespace(components[0]):
        components = components[1:]
    full_text = text
    owner = class_path(components[:-1]) if len(components) > 1 else None
    member = components[-1]
    if params is None:  # data
        if owner:
            form = "[class variable %s]"
            name = form % ("%s.%s" % (owner, hyphenate(member)))
        else:
            form = "[EnvBinding %s.%%s]" % package
            name = form % hyphenate(member)
        named = Named(sym.mangled, False, sym.size, name, name, "[EnvBinding %s.%s]" % (package, full_text))
        named.owner, named.member, named.data_form = owner, member, form
        return named
    ctor_tag = None
    if owner and base_name(member) == base_name(components[-2]):
        variant = re.findall(r"(C[123]|CI[12]|D[012])", sym.mangled)
        tag = {"C2": " (base object)", "D2": " (base object)", "D0": " (deleting)"}.get(
            variant[-1] if variant else "", "")
        short = "%s.default%s" % (owner, tag)
        ctor_tag = tag
    elif owner and member.startswith("~"):
        variant = re.findall(r"D([012])", sym.mangled)
        tag = {"2": " (base object)", "0": " (deleting)"}.get(variant[-1] if variant else "", "")
        short = "%s.~%s%s" % (owner, base_name(member[1:]), tag)
    elif owner:
        short = "%s.%s" % (owner, hyphenate(member) if not member.startswith("operator") else member)
    else:
        short = hyphenate(member) if not member.startswith("operator") else member
    signature = "(%s)%s" % (_NAMESPACE_PREFIX.sub("", params), (" " + quals) if quals else "")
    named = Named(sym.mangled, True, sym.size, short, "%s %s" % (short, signature), full_text)
    named.owner, named.member, named.params, named.quals = owner, member, params, quals
    named.ctor_tag = ctor_tag
    return named


_SOURCE_NOISE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'', re.S)
_CLASS_HEAD = re.compile(r"(?<!enum )\b(?:class|struct)\s+([A-Za-z_]\w*)\s*(?:final\s*)?(:[^;{()]*)?\{")
_ALIAS = re.compile(r"\busing\s+([A-Za-z_]\w*)\s*=\s*(?:typename\s+)?([\w:]+)")
_CONST_GETTER = re.compile(r"\b([A-Za-z_]\w*)\s*\(\s*(?:void\s*)?\)\s*const\b")


def _outside_braces(text):
    """The text at the outermost brace level: a class body without its member bodies and nested classes."""
    out, depth = [], 0
    for c in text:
        if c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
        elif depth == 0:
            out.append(c)
    return "".join(out)


def _base_names(head):
    """The class names of a base clause (": public A, B<int>"), without access words and template arguments."""
    names, depth, part = [], 0, ""
    for c in (head or ":")[1:] + ",":
        depth += (c == "<") - (c == ">")
        if c == "," and depth == 0:
            words = [w for w in re.sub(r"<.*", "", part).split() if w not in ("public", "protected", "private",
                                                                               "virtual")]
            if words:
                names.append(words[-1].split("::")[-1])
            part = ""
        else:
            part += c
    return names


def read_declarations(paths):
    """What the class bodies of the headers declare: {class name: (base names, names of the const
    no-argument member functions)}. An alias (using A = B<int>) stands for its class."""
    classes = {}
    for path in paths:
        try:
            with open(path, encoding="utf-8") as f:
                text = _SOURCE_NOISE.sub(lambda m: "\n" * m.group(0).count("\n") if m.group(0)[0] == "/" else '""',
                                         f.read())
        except OSError as e:
            raise FrameError("cannot read %s: %s" % (path, e))
        for m in _CLASS_HEAD.finditer(text):
            start, depth, end = m.end() - 1, 0, len(text)
            for i in range(start, len(text)):
                depth += (text[i] == "{") - (text[i] == "}")
                if depth == 0:
                    end = i
                    break
            bases, getters = classes.setdefault(m.group(1), (set(), set()))
            bases.update(_base_names(m.group(2)))
            getters.update(_CONST_GETTER.findall(_outside_braces(text[start + 1:end])))
        for m in _ALIAS.finditer(text):
            classes.setdefault(m.group(1), (set(), set()))[0].add(base_name(m.group(2).split("::")[-1]))
    return classes


def _has_getter(declared, owner, getter, seen=None):
    """Whether the class named owner, or one of its bases, declares the const no-argument getter."""
    seen = set() if seen is None else seen
    name = base_name(owner.split(".")[-1])
    if name in seen or name not in declared:
        return False
    seen.add(name)
    bases, getters = declared[name]
    return getter in getters or any(_has_getter(declared, b, getter, seen) for b in bases)


def apply_properties(symbols, declared=None):
    """X::p() const with a setter X::set_p(v) beside it is the getter of property p. A set_p(v) is a setter
    only when X has the getter p() (or is_p()): among the symbols, or declared in X or a base of X."""
    declared = declared or {}
    defined_getters = {(s.owner, s.member) for s in symbols
                       if s.owner and s.member and s.params in ("", "void") and "const" in (s.quals or "")}

    def has_getter(owner, p):
        return any((owner, g) in defined_getters or _has_getter(declared, owner, g) for g in (p, "is_" + p))

    setters = set()
    for s in symbols:
        if s.owner and s.member and s.member.startswith("set_") and s.params and "," not in s.params and \
                has_getter(s.owner, s.member[4:]):
            setters.add((s.owner, s.member[4:]))
            s.short = "%s.%s (setter)" % (s.owner, hyphenate(s.member[4:]))
            s.with_params = "%s (%s)" % (s.short, s.params)
            s.property = "setter"
    for s in symbols:
        getter_of = s.member[3:] if s.member and s.member.startswith("is_") else s.member
        if s.owner and ((s.owner, s.member) in setters or (s.owner, getter_of) in setters) and \
                s.params in ("", "void") and "const" in (s.quals or ""):
            if (s.owner, s.member) not in setters:
                s.member = getter_of  # is_p() beside set_p(v): the getter of p
            s.short = "%s.%s (getter)" % (s.owner, hyphenate(s.member))
            s.with_params = s.short + " const"
            s.property = "getter"


def _signature(s):
    return "(%s)%s" % (_NAMESPACE_PREFIX.sub("", s.params), (" " + s.quals) if s.quals else "")


def apply_constructors(symbols):
    """A class with init(Args&) is made in two steps: its C++ constructors only give the fields their first
    values (the allocator's part, X.:alloc), and init is the constructor proper (X.default)."""
    two_phase = {s.owner for s in symbols if s.owner and s.member == "init" and s.params is not None
                 and re.fullmatch(r"(orvo::)?Args&", s.params.strip())}
    for s in symbols:
        if s.owner not in two_phase:
            continue
        if s.ctor_tag is not None:
            s.short = "%s.:alloc%s" % (s.owner, s.ctor_tag)
        elif s.member == "init" and s.params is not None and re.fullmatch(r"(orvo::)?Args&", s.params.strip()):
            s.short = "%s.default" % s.owner
        else:
            continue
        s.with_params = "%s %s" % (s.short, _signature(s))


_ORVO_NAME = re.compile(r'^[ \t]*ORVO_NAME\(\s*([A-Za-z_][\w:]*)\s*,\s*"((?:[^"\\]|\\.)*)"\s*\)', re.M)


def read_names(paths):
    """The ORVO_NAME lines of the sources: {C++ name: (table name, where)}; a name given twice fails."""
    names = {}
    for path in paths:
        try:
            with open(path, encoding="utf-8") as f:
                text = f.read()
        except OSError as e:
            raise FrameError("cannot read %s: %s" % (path, e))
        for m in _ORVO_NAME.finditer(text):
            where = "%s:%d" % (path, text.count("\n", 0, m.start()) + 1)
            key, value = m.group(1), m.group(2).encode().decode("unicode_escape")
            if key in names:
                raise FrameError("ORVO_NAME(%s) is given twice: %s and %s" % (key, names[key][1], where))
            if not value or any(c in value for c in "\t\n"):
                raise FrameError("%s: ORVO_NAME(%s) gives no usable name" % (where, key))
            names[key] = (value, where)
    return names


def apply_names(symbols, names):
    """Gives every symbol of a C++ name listed by ORVO_NAME its table name."""
    used = set()
    for s in symbols:
        if s.member is None:
            continue
        member = s.member[4:] if s.property == "setter" else s.member
        prefix = ("%s::" % s.owner.replace(".", "::")) if s.owner else ""
        keys = [prefix + base_name(member)]
        if s.property:
            keys.append(prefix + "is_" + base_name(member))  # a property named by its getter is_p()
        key = next((k for k in keys if k in names), None)
        if key is None:
            continue
        used.add(key)
        value = names[key][0]
        if value.startswith("["):
            s.short = value
        elif s.data_form:
            s.short = s.data_form % (("%s.%s" % (s.owner, value)) if s.owner else value)
        else:
            s.short = ("%s.%s" % (s.owner, value)) if s.owner else value
            if s.property:
                s.short += " (%s)" % s.property
        s.with_params = s.short if s.params is None else "%s %s" % (s.short, _signature(s))
    for key in sorted(set(names) - used):
        raise FrameError("%s: ORVO_NAME(%s) names no symbol of this library" % (names[key][1], key))


def split_method_tables(named, files):
    """A vtable holds the method table of the class and one for each secondary base, each starting with its
    offset-to-top word before the word that points at the class's typeinfo: #0 is the first, #1 ... #n the
    others, each sized to the next."""
    extra = []
    for s in named:
        if s.table_class is None or files is None or s.file not in files:
            continue
        info = files[s.file]
        section = info.sections.get(s.section)
        typeinfo = "_ZTI" + s.mangled[4:]
        starts = sorted(off - 8 - s.value for off, sym in info.relocations.get(".rela" + (section or ""), [])
                        if sym == typeinfo and s.value <= off < s.value + s.size)
        starts = [o for o in starts if 0 <= o < s.size]
        if not starts or starts[0] != 0:
            continue
        ends = starts[1:] + [s.size]
        s.size = ends[0] - starts[0]
        for n, (start, end) in enumerate(zip(starts[1:], ends[1:]), 1):
            name = "[Method table #%d for %s]" % (n, s.table_class)
            t = Named(s.mangled, False, end - start, name, name, name)
            t.offset = start
            extra.append(t)
    return named + extra


def assign_names(symbols, names=None, declared=None):
    """Gives every symbol its final name; raises FrameError on a clash that no rule resolves."""
    # An entry stub is named after the method it adjusts for, which takes the same rules.
    inner = [s.thunk_inner for s in symbols if s.thunk_inner is not None]
    apply_properties(symbols + inner, declared)
    apply_constructors(symbols + inner)
    apply_names(symbols + inner, names or {})
    for s in symbols:
        if s.thunk_inner is not None:
            s.short = s.with_params = "[entry stub %s for %s]" % (s.thunk_adjust, s.thunk_inner.short)
    for level in ("short", "with_params", "full"):
        groups = {}
        for s in symbols:
            if s.name is None:
                groups.setdefault(getattr(s, level), []).append(s)
        for name, group in groups.items():
            if len(group) == 1 or level == "full":
                for s in group:
                    s.name = name
    by_name = {}
    for s in symbols:
        if s.name in by_name:
            raise FrameError("name clash: %r is both %s and %s" % (s.name, by_name[s.name].mangled, s.mangled))
        by_name[s.name] = s
    return sorted(symbols, key=lambda s: s.name.encode("utf-8"))


def check_ascending(names, what):
    for a, b in zip(names, names[1:]):
        if not a.encode("utf-8") < b.encode("utf-8"):
            raise FrameError("%s not strictly ascending: %r before %r" % (what, a, b))


def drop_foreign_classes(named):
    """A weak vtable or typeinfo is the package's only when the package defines a member of its class; the
    others are copies of classes defined elsewhere (header-only classes, the core's classes)."""
    owners = {n.owner for n in named if n.owner}
    return [n for n in named if n.weak_class is None or n.weak_class in owners]


def drop_aliases(defined):
    """A base-object constructor or destructor that is an alias of the complete one is not listed twice."""
    at = {}
    for s in defined:
        at.setdefault((s.file, s.section, s.value), []).append(s)
    keep = []
    for s in defined:
        alias = re.sub(r"(C|D)2(?=[EB])", r"\g<1>1", s.mangled)
        if alias != s.mangled and any(o.mangled == alias for o in at[(s.file, s.section, s.value)]):
            continue
        keep.append(s)
    return keep


# ---------------------------------------------------------------------------------------------------------
# Output

def c_string(text):
    out = []
    for ch in text.encode("utf-8"):
        if ch in (0x22, 0x5C):
            out.append("\\" + chr(ch))
        elif 0x20 <= ch < 0x7F and ch != 0x3F:  # "?" is escaped so that no trigraph can form
            out.append(chr(ch))
        else:
            out.append("\\%03o" % ch)
    return '"' + "".join(out) + '"'


def read_names_file(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    if not lines or not lines[0].startswith("locator\t"):
        raise FrameError("%s: not a names file" % path)
    locator = lines[0].split("\t", 1)[1]
    names = {}
    for line in lines[1:]:
        mangled, name = line.split("\t", 1)
        names[mangled] = name
    return locator, names


def generate(args):
    files = {}
    defined, undefined = read_symbols(args.readelf, args.objects, files)
    defined = drop_aliases(defined)
    demangled = demangle_all(args.cxxfilt, sorted({s.mangled for s in defined if s.mangled.startswith("_Z")}))
    own_defined = {s.mangled for s in defined}
    named, seen = [], set()
    for s in defined:
        if s.mangled in seen:
            continue
        seen.add(s.mangled)
        n = runtime_symbol(s, demangled.get(s.mangled, s.mangled), args.package, args.initializer)
        if n is not None:
            named.append(n)
    named = drop_foreign_classes(named)
    named = split_method_tables(named, files)
    if args.initializer and not any(n.short == "[initializer for %s]" % args.package for n in named):
        raise FrameError("the initializer %s() is not defined by the objects of %s" % (args.initializer,
                                                                                     args.locator))
    symbols = assign_names(named, read_names(args.sources), read_declarations(args.sources + args.declarations))

    # Imports: the references that a provider defines, grouped by provider.
    providers = {}
    for path in args.providers:
        locator, names = read_names_file(path)
        if locator == args.locator:
            continue
        providers[locator] = names
    imports = {}
    for mangled in sorted(undefined - own_defined):
        found = [loc for loc, names in providers.items() if mangled in names]
        if len(found) > 1:
            raise FrameError("%s is defined by both %s and %s" % (mangled, found[0], found[1]))
        if found:
            imports.setdefault(found[0], []).append((providers[found[0]][mangled], mangled))
    for locator in imports:
        imports[locator].sort(key=lambda e: e[0].encode("utf-8"))
        check_ascending([e[0] for e in imports[locator]], "import entries of " + locator)

    package_name = "[Package %s]" % args.package
    entries = [(s.name, s.mangled, s.address_kind, s.size, s.offset) for s in symbols]
    if args.initializer is None or args.initializer == "":
        entries.append(("[initializer for %s]" % args.package, None, "initializer", 1, 0))
    entries.append((package_name, None, "package", None, 0))
    entries.sort(key=lambda e: e[0].encode("utf-8"))
    check_ascending([e[0] for e in entries], "symbol table of " + args.locator)

    write_cpp(args, entries, imports)
    write_if_changed(args.out_names, "locator\t%s\n" % args.locator +
                     "".join("%s\t%s\n" % (s.mangled, s.name) for s in symbols if s.offset == 0))


def write_if_changed(path, text):
    """Leaves an output that is already up to date untouched, so that what is built from it is not rebuilt
    (a header edit reruns the generator of every library)."""
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def write_cpp(args, entries, imports):
    lines = ["// Generated by package-frame/gen_tables.py from the objects of %s. Do not edit." % args.locator,
             '#include "package-frame/Descriptor.h"', "", 'extern "C" {']
    # A symbol with entries inside it (a vtable and its secondary tables) is declared as an array of its size,
    # so that an address into it is a constant expression.
    arrays = {}
    for name, mangled, kind, size, offset in entries:
        if offset:
            arrays[mangled] = None
    for i, (_, mangled, _, size, _) in enumerate(entries):
        if mangled in arrays:
            if arrays[mangled] is None:
                arrays[mangled] = i
                total = max(e[4] + e[3] for e in entries if e[1] == mangled)
                lines.append("extern const char orvo_frame_s%d[%d] __asm__(%s);" % (i, total, c_string(mangled)))
        elif mangled:
            lines.append("extern char orvo_frame_s%d __asm__(%s);" % (i, c_string(mangled)))
    flat = [(loc, name, mangled) for loc in sorted(imports) for name, mangled in imports[loc]]
    for i, (_, _, mangled) in enumerate(flat):
        lines.append("extern char orvo_frame_i%d __asm__(%s);" % (i, c_string(mangled)))
    if any(e[2] == "initializer" for e in entries):
        # This library has nothing to set up. The second name gives its address as data, which constant
        # initialization may take.
        lines.append('__attribute__((visibility("hidden"))) void orvo_frame_initializer() {}')
        lines.append('extern char orvo_frame_initializer_address __asm__("orvo_frame_initializer");')
    lines += ["}", "", "namespace {", ""]
    lines.append("constinit const ::orvo::frame::Package orvo_frame_package_object{%s, %d};" %
                 (c_string(args.package), args.flags))
    lines.append("constinit const ::orvo::frame::Symbol orvo_frame_symbol_entries[] = {")
    for i, (name, mangled, kind, size, offset) in enumerate(entries):
        if mangled in arrays:
            address, word = "&orvo_frame_s%d[%d]" % (arrays[mangled], offset), str(size)
        elif kind == "package":
            address, word = "&orvo_frame_package_object", "sizeof(orvo_frame_package_object)"
        elif kind == "initializer":
            address, word = "&orvo_frame_initializer_address", "::orvo::frame::kCode"
        else:
            address = "&orvo_frame_s%d" % i
            word = "::orvo::frame::kCode" if kind == "code" else str(size)
        lines.append("    {%s, %s, %s}," % (c_string(name), address, word))
    lines.append("};")
    lines.append("constinit const ::orvo::frame::SymbolTable orvo_frame_symbols{%d, orvo_frame_symbol_entries};"
                 % len(entries))
    lines.append("void* orvo_frame_work_area[::orvo::frame::kWorkAreaWords];")
    if flat:
        lines.append("void* orvo_frame_slots[%d];" % len(flat))
    index = 0
    libs = []
    for li, loc in enumerate(sorted(imports)):
        start = index
        lines.append("constinit const ::orvo::frame::ImportEntry orvo_frame_entries_%d[] = {" % li)
        for name, _ in imports[loc]:
            lines.append("    {%s, 1, &orvo_frame_slots[%d]}," % (c_string(name), index))
            index += 1
        lines.append("};")
        lines.append("constinit const void* const orvo_frame_linked_%d[] = {" % li)
        for k in range(start, index):
            lines.append("    &orvo_frame_i%d," % k)
        lines.append("};")
        libs.append("    {%s, %d, orvo_frame_entries_%d, orvo_frame_linked_%d}," % (c_string(loc), index - start,
                                                                                     li, li))
    if libs:
        lines.append("constinit const ::orvo::frame::ImportLibrary orvo_frame_libraries[] = {")
        lines += libs
        lines.append("};")
    lines.append("constinit const ::orvo::frame::ImportTable orvo_frame_imports{::orvo::frame::kImportVersion, "
                 "orvo_frame_work_area, nullptr, ::orvo::frame::kImportFlag, %d, %s};" %
                 (len(libs), "orvo_frame_libraries" if libs else "nullptr"))
    lines += ["", "}  // namespace", "", "ORVO_PACKAGE_DESCRIPTOR()", ""]
    write_if_changed(args.out_cpp, "\n".join(lines))


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--readelf", default="readelf")
    p.add_argument("--cxxfilt", default="c++filt")
    p.add_argument("--package", required=True)
    p.add_argument("--locator", required=True)
    p.add_argument("--initializer", default="")
    p.add_argument("--flags", type=int, default=0)
    p.add_argument("--out-cpp", required=True)
    p.add_argument("--out-names", required=True)
    p.add_argument("--objects", nargs="*", default=[])
    p.add_argument("--providers", nargs="*", default=[])
    p.add_argument("--sources", nargs="*", default=[])
    p.add_argument("--declarations", nargs="*", default=[],
                   help="headers whose class bodies tell which getters a class has (with the sources)")
    args = p.parse_args(argv)
    try:
        generate(args)
    except FrameError as e:
        print("package tables of %s: %s" % (args.locator, e), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
