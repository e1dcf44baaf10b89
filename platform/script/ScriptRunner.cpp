/*
 * Runs one Lua script against the toolkit and answers 0 or 1 as its status. Objects reach Lua as
 * userdata holding a Ref, plain values are copied by push_any and to_any, and indexing an object
 * tries its class's method table before its options. A Session, found through a lua_State's extra
 * space, holds what the calls share: output sinks, the input injector, method tables and the
 * thread event handlers run on. run_in_state sets the order: GUI harness, state, setup, script,
 * then the event queue if the script succeeded. setup comes before the first object is pushed,
 * since it creates the metatable and weak table objects need.
 */
#include "platform/script/ScriptRunner.h"

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <typeindex>
#include <unordered_map>

#include <lua.hpp>

#include "platform/clipboard/Clipboard.h"
#include "platform/control-base/ControlFrame.h"
#include "platform/control-base/ValueControl.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Loader.h"
#include "platform/core/Message.h"
#include "platform/core/Process.h"
#include "platform/gui-base/Box.h"
#include "platform/gui-base/menus/Menu.h"
#include "platform/testing/GuiHarness.h"

// Lua is linked in its C++ build (liblua5.4-c++): a Lua error is a C++ exception that unwinds our frames
// with their destructors, so C functions may hold C++ objects while they call the Lua API. Runtime
// exceptions never cross Lua frames: each C function catches them and raises them again as Lua errors.

namespace orvo::script {

namespace {

const char* const kObjectMeta = "orvo.object";
const char* const kErrorMeta = "orvo.error";
// The outermost table has depth 0 and depth 101 is refused, so 101 nested levels can cross. A
// table that contains itself also ends here instead of recursing for ever.
const int kMaxTableDepth = 100;

// ---- the session ------------------------------------------------------------------------------------------

struct Session {
  lua_State* main = nullptr;
  lua_State* current = nullptr;  // the thread running now: handlers run on it
  bool alive = true;             // false once the state starts closing; handlers then do nothing
  // Counted rather than thrown: run_in_state turns a count above zero into status 1 even when the
  // script itself ran to its end.
  int handler_errors = 0;
  // Weak, so that the session does not keep itself alive; m_on locks it to give each handler a
  // share of its own.
  std::weak_ptr<Session> self;
  RunOptions options;
  // Kept for the whole session, so a press and a later release from the script go through the same
  // injector.
  test::InputInjector input;
  bool packages_tried = false;
  int objects_ref = LUA_NOREF;   // weak table: object address -> its userdata
  const void* object_meta = nullptr;  // the objects' metatable
  // The class registry's generation that methods_refs was built for; push_methods empties the
  // cache when the two differ.
  std::uint64_t methods_generation = 0;
  std::unordered_map<std::type_index, int> methods_refs;  // dynamic class -> registry ref of its table

  void write_out(std::string_view s) const {
    if (options.out) options.out(s);
    else std::fwrite(s.data(), 1, s.size(), stdout);
  }
  void write_err(std::string_view s) const {
    if (options.err) options.err(s);
    else errput(String(s));
  }
};

// Lua gives a new coroutine a copy of the main thread's extra space, so this finds the same
// session from whichever thread a C function is called on. The State constructor fills the slot,
// and must do so before anything calls this.
Session& session(lua_State* L) { return **static_cast<Session**>(lua_getextraspace(L)); }

// Marks L as the running thread for the length of a C function.
class Enter {
public:
  // The previous thread is restored by the destructor, so nested calls unwind in order, also when
  // an error leaves the function. A handler fired while a coroutine is inside a C function
  // therefore runs on that coroutine and not on the suspended main thread.
  explicit Enter(lua_State* L) : s_(session(L)), previous_(s_.current) { s_.current = L; }
  ~Enter() { s_.current = previous_; }

private:
  Session& s_;
  lua_State* previous_;
};

// ---- errors -----------------------------------------------------------------------------------------------

void push_error(lua_State* L, const String& cls, const String& message) {
  // The error value is a table, so a script that catches it with pcall can read e.class and
  // e.message; the metatable gives it a string form for those that only print it.
  lua_createtable(L, 0, 2);
  std::string c = cls.to_utf8(), m = message.to_utf8();
  lua_pushlstring(L, c.data(), c.size());
  lua_setfield(L, -2, "class");
  lua_pushlstring(L, m.data(), m.size());
  lua_setfield(L, -2, "message");
  luaL_setmetatable(L, kErrorMeta);
}

int error_tostring(lua_State* L) {
  lua_getfield(L, 1, "class");
  lua_getfield(L, 1, "message");
  // The defaults cover a table whose fields a script has cleared: with both gone the result is
  // "Error: ".
  lua_pushfstring(L, "%s: %s", luaL_optstring(L, -2, "Error"), luaL_optstring(L, -1, ""));
  return 1;
}

// A C function whose runtime exceptions become Lua errors.
template <lua_CFunction F>
int guarded(lua_State* L) {
  {
    // The inner block ends before lua_error below, so by the time the Lua error is raised the
    // previous thread is current again and the caught exception is gone.
    Enter enter(L);
    try {
      // A Lua error raised inside F matches neither handler and passes straight through, keeping
      // its original error value.
      return F(L);
    } catch (const Exception& e) {
      push_error(L, e.class_name(), e.message());
    } catch (const std::exception& e) {
      push_error(L, "Exception", String(e.what()));
    }
  }
  return lua_error(L);
}

// The message handler of every protected call: the error's string form and the traceback.
int message_handler(lua_State* L) {
  // luaL_tolstring honours __tostring, so a runtime error reads "Class: message" here. The
  // traceback has to be taken in the handler, because the failed call's frames are gone once
  // lua_pcall returns. Level 1 leaves the handler itself out of it.
  const char* msg = luaL_tolstring(L, 1, nullptr);
  luaL_traceback(L, L, msg, 1);
  return 1;
}

// ---- values -----------------------------------------------------------------------------------------------

void push_string(lua_State* L, const String& s) {
  std::string u = s.to_utf8();
  lua_pushlstring(L, u.data(), u.size());
}

String to_string_at(lua_State* L, int idx) {
  std::size_t n = 0;
  // Callers check that the value is a string first. On a number lua_tolstring would rewrite the
  // stack slot as a string, which would confuse lua_next if the slot held a table key.
  const char* p = lua_tolstring(L, idx, &n);
  return String(std::string_view(p, n));
}

// The object of the userdata at idx, or null. The metatable is compared by address (kept in the session),
// which spares the registry lookup of luaL_testudata on every call.
Ref<Object>* object_box(lua_State* L, int idx) {
  // lua_touserdata also answers light userdata, so a non-null pointer is not enough; the metatable
  // decides whether the block really holds a Ref.
  void* p = lua_touserdata(L, idx);
  if (!p || !lua_getmetatable(L, idx)) return nullptr;
  bool ours = lua_topointer(L, -1) == session(L).object_meta;
  lua_pop(L, 1);
  return ours ? static_cast<Ref<Object>*>(p) : nullptr;
}

Object* to_object(lua_State* L, int idx) {
  Ref<Object>* r = object_box(L, idx);
  return r ? r->get() : nullptr;
}

Object& check_object(lua_State* L, int idx) {
  Object* o = to_object(L, idx);
  // Raises a runtime exception, so functions that use this must be reached through guarded, which
  // turns it into a Lua error. Given a string as argument 1, the script sees "Expected an object
  // as argument 1, not string".
  if (!o) error("Expected an object as argument %d, not %s", idx, String(luaL_typename(L, idx)));
  return *o;
}

void push_any(lua_State* L, const Any& v);

// The userdata of o: the same one as long as Lua holds it, so == compares objects.
void push_object(lua_State* L, Object* o) {
  if (!o) return lua_pushnil(L);
  Session& s = session(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, s.objects_ref);
  // Lua clears a dead userdata from a weak-valued table before running its __gc. The Ref is
  // therefore still held while an entry exists, and an address reused by a later object cannot
  // find the old userdata.
  if (lua_rawgetp(L, -1, o) == LUA_TUSERDATA) {
    lua_remove(L, -2);
    return;
  }
  lua_pop(L, 1);
  void* mem = lua_newuserdatauv(L, sizeof(Ref<Object>), 0);
  // The Ref keeps the C++ object alive for as long as Lua holds the userdata, and object_gc ends
  // it. It is constructed before the metatable is set, because from then on the collector may call
  // __gc on this memory.
  new (mem) Ref<Object>(o);
  luaL_setmetatable(L, kObjectMeta);
  // lua_rawsetp pops the value it stores, so a second copy is pushed first; that leaves one
  // userdata on the stack as the result.
  lua_pushvalue(L, -1);
  lua_rawsetp(L, -3, o);
  lua_remove(L, -2);
}

void push_any(lua_State* L, const Any& v) {
  std::visit([L, &v](const auto& x) {
    using T = std::decay_t<decltype(x)>;
    // Distances and times lose their unit here: 12 points becomes the number 12. convert_for puts
    // the unit back when a number goes to a place declared as a distance or time.
    if constexpr (std::is_same_v<T, std::monostate>) lua_pushnil(L);
    else if constexpr (std::is_same_v<T, bool>) lua_pushboolean(L, x);
    else if constexpr (std::is_same_v<T, char16_t>) push_string(L, String::from_char(x));
    else if constexpr (std::is_same_v<T, std::int32_t> || std::is_same_v<T, std::int64_t>) lua_pushinteger(L, x);
    else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) lua_pushnumber(L, x);
    else if constexpr (std::is_same_v<T, Distance>) lua_pushnumber(L, x.points());
    else if constexpr (std::is_same_v<T, Time>) lua_pushnumber(L, x.seconds);
    else if constexpr (std::is_same_v<T, String>) push_string(L, x);
    else if constexpr (std::is_same_v<T, Type>) push_string(L, x.name());
    else if constexpr (std::is_same_v<T, Ref<Object>>) {
      // An array is copied into a new table, element 0 at key 1, so a script that changes the
      // table does not change the runtime's array. A null element leaves a hole. Other objects
      // cross by reference.
      if (const std::vector<Any>* values = classes::array_values(v)) {
        lua_createtable(L, static_cast<int>(values->size()), 0);
        for (std::size_t i = 0; i < values->size(); ++i) {
          push_any(L, (*values)[i]);
          lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
        }
      } else {
        push_object(L, x.get());
      }
    } else if constexpr (std::is_same_v<T, Ref<Procedure>>) push_object(L, x.get());
  }, v.payload());
}

Any to_any(lua_State* L, int idx, int depth = 0);

Any table_to_array(lua_State* L, int idx, int depth) {
  if (depth > kMaxTableDepth || !lua_checkstack(L, 4)) error("Tables nest too deeply to cross as values");
  // Made absolute because the pushes below would shift a relative index; to_any is called with -1
  // for nested tables.
  idx = lua_absindex(L, idx);
  lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, idx));
  lua_pushnil(L);
  // Checks the keys before converting a value, so that named fields are refused and not silently
  // dropped: {10, 20, x = 1} has length 2, and the key x raises. An empty table passes and gives
  // an empty array. Only the value is popped, as lua_next needs the key to go on.
  while (lua_next(L, idx)) {
    lua_pop(L, 1);
    if (!lua_isinteger(L, -1) || lua_tointeger(L, -1) < 1 || lua_tointeger(L, -1) > n) {
      // luaL_tolstring pushes a converted copy and leaves the key itself unchanged.
      String key(luaL_tolstring(L, -1, nullptr));
      error("A table crosses as an array; this one has the key %s", key);
    }
  }
  std::vector<Any> values;
  values.reserve(static_cast<std::size_t>(n));
  for (lua_Integer i = 1; i <= n; ++i) {
    // A nil inside the length becomes a null element, so later elements keep their positions.
    lua_rawgeti(L, idx, i);
    values.push_back(to_any(L, -1, depth + 1));
    lua_pop(L, 1);
  }
  return classes::make_array(std::move(values));
}

Any to_any(lua_State* L, int idx, int depth) {
  switch (lua_type(L, idx)) {
    case LUA_TNONE:
    case LUA_TNIL: return Any();
    case LUA_TBOOLEAN: return Any(lua_toboolean(L, idx) != 0);
    case LUA_TNUMBER:
      if (lua_isinteger(L, idx)) {
        lua_Integer i = lua_tointeger(L, idx);
        // Integers take the narrowest type that holds them: 2147483647 crosses as an int,
        // 2147483648 as a 64-bit integer. A Lua float such as 3.0 does not come this way and stays
        // a double.
        if (i >= INT32_MIN && i <= INT32_MAX) return Any(static_cast<int>(i));
        return Any(static_cast<std::int64_t>(i));
      }
      return Any(static_cast<double>(lua_tonumber(L, idx)));
    case LUA_TSTRING: return Any(to_string_at(L, idx));
    case LUA_TTABLE: return table_to_array(L, idx, depth);
    case LUA_TUSERDATA:
      // Userdata made by another library has a different metatable, gives null here and falls
      // through to the error, as functions and coroutines do.
      if (Object* o = to_object(L, idx)) return Any(Ref<Object>(o));
      break;
    default: break;
  }
  error("A Lua %s cannot cross as a value", String(luaL_typename(L, idx)));
}

// A value for a place whose declared type is t: a number stands for points or seconds, a one-character
// string for a char, an integer for a double.
Any convert_for(const Type& t, Any v) {
  // For example 12 becomes Distance::pt(12) for a distance and 12 seconds for a time. A value that
  // fits none of the cases is returned unchanged, and it is left to the receiver to accept or
  // refuse it.
  if (v.type().is_numeric()) {
    if (t.kind() == TypeKind::distance) return Any(Distance::pt(v.as_double()));
    if (t.kind() == TypeKind::time) return Any(Time::s(v.as_double()));
    if (t.kind() == TypeKind::double_ && v.holds<std::int32_t>()) return Any(v.as_double());
  }
  if (t.kind() == TypeKind::char_) {
    // Size counts 16-bit units, so a character that needs a surrogate pair has size 2 and stays a
    // string.
    if (auto s = v.get_if<String>(); s && s->size() == 1) return Any((*s)[0]);
  }
  return v;
}

// The declared type of the option `name` for o (the first declaration of a class of o), or any.
Type option_type(const OptionKey& key, const OptionList* o) {
  for (const auto& d : key.decls_for_resolution()) {
    // Declarations that carry no value type are passed over. With a null o, as when orvo.new has
    // no object yet, the first one that declares a value decides.
    if (!d.declares_value) continue;
    if (!o || (d.isa && d.isa(*o))) return d.type;
  }
  return Type::any_type();
}

// ---- the object protocol ------------------------------------------------------------------------------

int object_gc(lua_State* L) {
  if (Ref<Object>* r = object_box(L, 1)) r->~Ref<Object>();
  return 0;
}

int object_tostring_impl(lua_State* L) {
  push_string(L, check_object(L, 1).object_describe());
  return 1;
}

int object_eq(lua_State* L) {
  // Anything that is not one of our objects gives null, so an object never equals another
  // library's userdata.
  lua_pushboolean(L, to_object(L, 1) == to_object(L, 2));
  return 1;
}

void push_methods(lua_State* L, Object& o);

bool is_identifier(const String& s) {
  if (s.empty() || (s[0] >= u'0' && s[0] <= u'9')) return false;
  for (char16_t c : s.view())
    if (!(c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))) return false;
  return true;
}

int object_index_impl(lua_State* L) {
  Object& o = check_object(L, 1);
  if (lua_type(L, 2) != LUA_TSTRING) error("Objects are indexed by names, not by a %s", String(luaL_typename(L, 2)));
  // Methods are looked up before options, so an option that shares its name with a method is
  // hidden here; the option method still reads it. Assignment does not look at methods and goes to
  // the option.
  push_methods(L, o);
  lua_pushvalue(L, 2);
  if (lua_rawget(L, -2) != LUA_TNIL) return 1;
  lua_pop(L, 2);
  String name = to_string_at(L, 2);
  // A name that no class declared as an option and that Lua can spell as an identifier was meant as a method.
  auto* ol = dynamic_cast<OptionList*>(&o);
  // With no such option declared, obj.lable is reported as an unknown method, while obj["no-such"]
  // is no identifier and goes on to get_option.
  if (!ol || (!OptionKey::find(name) && is_identifier(name))) error("Unknown method '%1!s!' for %2!s!", name, o.class_name());
  push_any(L, ol->get_option(name));
  return 1;
}

void set_option_by_name(OptionList& ol, const String& name, Any v) {
  // The declared type is looked up for this particular object, since classes may declare the same
  // option with different types.
  if (const OptionKey* key = OptionKey::find(name)) {
    ol.set_option(*key, convert_for(option_type(*key, &ol), std::move(v)));
    return;
  }
  ol.set_option(name, std::move(v));  // raises the unknown-option error
}

int object_newindex_impl(lua_State* L) {
  Object& o = check_object(L, 1);
  if (lua_type(L, 2) != LUA_TSTRING) error("Objects are indexed by names, not by a %s", String(luaL_typename(L, 2)));
  String name = to_string_at(L, 2);
  auto* ol = dynamic_cast<OptionList*>(&o);
  if (!ol) error("Unknown option '%1!s!' for %2!s!", name, o.class_name());
  Any v = to_any(L, 3);
  // Assigning nil removes the option's setting. The set_option method differs: it passes a nil on
  // as a null value.
  if (v.is_null()) ol->remove_option(name);
  else set_option_by_name(*ol, name, std::move(v));
  return 0;
}

// --- built-in methods: what every object of a protocol answers

template <class T>
T& self_as(lua_State* L, const char* protocol) {
  // A cast to the protocol is made on each call, because a script can take a method from one
  // object and call it on another. The reference is good while the userdata stays on the Lua
  // stack, which is the length of the call.
  Object& o = check_object(L, 1);
  auto* t = dynamic_cast<T*>(&o);
  if (!t) error("%1!s! is not %2!s!", o.class_name(), String(protocol));
  return *t;
}

std::vector<Any> rest_values(lua_State* L, int from) {
  std::vector<Any> out;
  // Reads up to the top of the stack, so callers must not have pushed anything of their own before
  // this.
  for (int i = from; i <= lua_gettop(L); ++i) out.push_back(to_any(L, i));
  return out;
}

int m_class_name(lua_State* L) { push_string(L, check_object(L, 1).class_name()); return 1; }

int m_value(lua_State* L) {
  push_any(L, self_as<ValueControl>(L, "a value control").value_as_any());
  return 1;
}
int m_set_value(lua_State* L) {
  ValueControl& vc = self_as<ValueControl>(L, "a value control");
  // Converted by the control's own value type, so a plain 12 sets a distance control to 12 points.
  vc.set_value_as_any(convert_for(vc.value_type(), to_any(L, 2)));
  return 0;
}
int m_unset_value(lua_State* L) { self_as<ValueControl>(L, "a value control").unset_value(); return 0; }
int m_value_type(lua_State* L) {
  push_string(L, self_as<ValueControl>(L, "a value control").value_type().name());
  return 1;
}

int m_test_run(lua_State* L) {
  Visual& v = self_as<Visual>(L, "a visual");
  String action = to_any(L, 2).as_string();
  push_any(L, v.test_run(action, rest_values(L, 3)));
  return 1;
}
int m_test_property(lua_State* L) {
  Visual& v = self_as<Visual>(L, "a visual");
  push_any(L, v.get_test_property(to_any(L, 2).as_string()));
  return 1;
}
int m_test_description(lua_State* L) {
  push_any(L, self_as<Visual>(L, "a visual").test_description());
  return 1;
}
int m_test_type_name(lua_State* L) { push_string(L, self_as<Visual>(L, "a visual").test_type_name()); return 1; }

int m_option(lua_State* L) {
  push_any(L, self_as<OptionList>(L, "an option list").get_option(to_any(L, 2).as_string()));
  return 1;
}
int m_set_option(lua_State* L) {
  set_option_by_name(self_as<OptionList>(L, "an option list"), to_any(L, 2).as_string(), to_any(L, 3));
  return 0;
}
int m_remove_option(lua_State* L) {
  self_as<OptionList>(L, "an option list").remove_option(to_any(L, 2).as_string());
  return 0;
}

Ref<Graphic> graphic_arg(lua_State* L, int idx) {
  Object& o = check_object(L, idx);
  auto* g = dynamic_cast<Graphic*>(&o);
  if (!g) error("Expected a graphic, not %s", o.class_name());
  return Ref<Graphic>(g);
}

int m_add(lua_State* L) {
  Object& o = check_object(L, 1);
  // A menu takes whatever value can cross, a string included, while boxes and frames insist on a
  // graphic. The first cast that succeeds decides.
  if (auto* menu = dynamic_cast<Menu*>(&o)) {
    push_any(L, Any(menu->add(to_any(L, 2))));
  } else if (auto* box = dynamic_cast<Box*>(&o)) {
    push_object(L, box->add(graphic_arg(L, 2)).get());
  } else if (auto* frame = dynamic_cast<BaseFrame*>(&o)) {
    push_object(L, frame->add(graphic_arg(L, 2)).get());
  } else {
    error("%s is not a container", o.class_name());
  }
  return 1;
}
int m_remove(lua_State* L) {
  Object& o = check_object(L, 1);
  // Holds its own Ref, so the child outlives its removal even if the container had the last other
  // one.
  Ref<Graphic> child = graphic_arg(L, 2);
  if (auto* menu = dynamic_cast<Menu*>(&o)) {
    menu->remove(*child);
  } else if (auto* box = dynamic_cast<Box*>(&o)) {
    lua_pushboolean(L, box->remove(*child));
    return 1;
  } else if (auto* frame = dynamic_cast<BaseFrame*>(&o)) {
    // A frame has a single content, so a graphic that is not that content is ignored. Only a box
    // answers whether it removed something; the other two return nothing to Lua.
    if (frame->content() == child.get()) frame->clear();
  } else {
    error("%s is not a container", o.class_name());
  }
  return 0;
}

// A Lua function attached as an event handler. It keeps the session's state alive and does nothing once
// the state closes.
class LuaHandler {
public:
  LuaHandler(std::shared_ptr<Session> s, int ref, String event_class)
      : s_(std::move(s)), ref_(ref), event_class_(std::move(event_class)) {}
  ~LuaHandler() {
    // Once the state has begun to close, the registry goes with it and must not be touched, so the
    // reference is given back only while the session is alive.
    if (s_->alive && s_->current) luaL_unref(s_->current, LUA_REGISTRYINDEX, ref_);
  }
  void call(Event& e) {
    if (!s_->alive) return;
    // Handlers may be fired from a C function called by the script or from the event queue after
    // it has ended; current covers both, as it holds the main state when no C function is running.
    lua_State* L = s_->current ? s_->current : s_->main;
    int top = lua_gettop(L);
    lua_pushcfunction(L, message_handler);
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_);
    push_object(L, &e);
    // The message handler sits at top + 1, just above whatever the interrupted C function had on
    // this stack. A failing handler is reported and counted here, and its error does not travel on
    // into the code that sent the event.
    if (lua_pcall(L, 1, 0, top + 1) != LUA_OK) {
      ++s_->handler_errors;
      std::string report = "Error in " + event_class_.to_utf8() + " handler: " + lua_tostring(L, -1) + "\n";
      s_->write_err(report);
    }
    // Drops the error message or leftovers alike, so the interrupted function finds its stack as
    // it was.
    lua_settop(L, top);
  }

private:
  std::shared_ptr<Session> s_;
  int ref_;
  String event_class_;
};

int m_on(lua_State* L) {
  EventTarget& t = self_as<EventTarget>(L, "an event target");
  String name = to_any(L, 2).as_string();
  const ClassInfo* info = classes::find(name);
  // The name must be a registered class that is marked as an event; a control's class name is
  // refused here.
  if (!info || !info->event) error("Unknown event class '%s'", name);
  luaL_checktype(L, 3, LUA_TFUNCTION);
  lua_pushvalue(L, 3);
  int ref = luaL_ref(L, LUA_REGISTRYINDEX);
  // The handler is shared because the function object below must be copyable. When its last copy
  // is destroyed, the Lua function's registry reference is released.
  auto handler = std::make_shared<LuaHandler>(session(L).self.lock(), ref, name);
  auto isa = info->isa;
  auto id = t.add_event_handler([handler, isa](Event& e) { if (isa(e)) handler->call(e); }, info->type);
  // This number is what the off method expects back.
  lua_pushinteger(L, static_cast<lua_Integer>(id));
  return 1;
}
int m_off(lua_State* L) {
  self_as<EventTarget>(L, "an event target").remove_event_handler(static_cast<EventTarget::HandlerId>(luaL_checkinteger(L, 2)));
  return 0;
}
int m_consume(lua_State* L) { self_as<Event>(L, "an event").consume(); return 0; }
int m_consumed(lua_State* L) { lua_pushboolean(L, self_as<Event>(L, "an event").consumed()); return 1; }

// A registered method: the closure's upvalue is the ScriptMethod.
int call_method(lua_State* L) {
  auto* m = static_cast<const ScriptMethod*>(lua_touserdata(L, lua_upvalueindex(1)));
  Object& o = check_object(L, 1);
  // Index 1 is the object itself, so scripts must call with a colon: obj:name(1, 2) passes the two
  // values 1 and 2.
  std::vector<Any> args = rest_values(L, 2);
  push_any(L, m->call(o, args));
  return 1;
}

// "select-index" -> "select_index", "enabled?" -> "enabled".
std::string lua_name(const String& runtime_name) {
  std::string s = runtime_name.to_utf8();
  std::replace(s.begin(), s.end(), '-', '_');
  if (!s.empty() && s.back() == '?') s.pop_back();
  return s;
}

void set_function(lua_State* L, const char* name, lua_CFunction f) {
  // An existing entry wins, so a method registered by a class takes precedence over the built-in
  // of the same name. push_methods relies on this by adding the built-ins last.
  if (lua_getfield(L, -1, name) == LUA_TNIL) {
    lua_pop(L, 1);
    lua_pushcfunction(L, f);
    lua_setfield(L, -2, name);
  } else {
    lua_pop(L, 1);
  }
}

// The method table of o's class: the family methods of its registered classes, most derived first, then
// the built-in methods of the protocols it answers. Built once per class and kept in the registry.
void push_methods(lua_State* L, Object& o) {
  Session& s = session(L);
  // A changed registry may bring new methods to classes already cached, so the tables are given up
  // together and rebuilt as they are asked for.
  if (s.methods_generation != classes::generation()) {
    for (auto& [type, ref] : s.methods_refs) luaL_unref(L, LUA_REGISTRYINDEX, ref);
    s.methods_refs.clear();
    s.methods_generation = classes::generation();
  }
  // Keyed by the dynamic type, so objects of the same class share one table and a derived class
  // gets its own.
  std::type_index key(typeid(o));
  if (auto it = s.methods_refs.find(key); it != s.methods_refs.end()) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, it->second);
    return;
  }
  std::vector<const ClassInfo*> mine;
  for (const ClassInfo* info : classes::all())
    if (info->isa(o)) mine.push_back(info);
  // A class comes before each of its bases.
  auto depth = [&](const ClassInfo* c) {
    // Counts the registered bases of c among the object's classes. In a chain of three the counts
    // are 2, 1 and 0; negated and sorted upwards they give -2, -1, 0, so the most derived comes
    // first.
    int n = 0;
    for (const ClassInfo* b : mine) n += b != c && b->is_base_of(c->throw_null);
    return n;
  };
  std::vector<std::pair<int, const ClassInfo*>> ordered;
  for (const ClassInfo* c : mine) ordered.emplace_back(-depth(c), c);
  // Stable, so classes with equal counts keep the registry's order and the choice between them
  // does not vary.
  std::stable_sort(ordered.begin(), ordered.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });

  lua_newtable(L);
  for (const auto& [d, info] : ordered) {
    for (const ScriptMethod& m : info->methods) {
      std::string name = lua_name(m.name);
      // The first definition stays, which makes a derived class's method override its base's. It
      // also settles clashes made by lua_name: "enabled?" and "enabled" both become enabled, and
      // the one listed first is kept.
      if (lua_getfield(L, -1, name.c_str()) != LUA_TNIL) {
        lua_pop(L, 1);
        continue;
      }
      lua_pop(L, 1);
      // The closure carries the address of the registry's ScriptMethod, not a copy; call_method
      // reads it back from upvalue 1.
      lua_pushlightuserdata(L, const_cast<ScriptMethod*>(&m));
      lua_pushcclosure(L, guarded<call_method>, 1);
      lua_setfield(L, -2, name.c_str());
    }
  }
  set_function(L, "class_name", guarded<m_class_name>);
  if (dynamic_cast<EventTarget*>(&o)) {
    set_function(L, "on", guarded<m_on>);
    set_function(L, "off", guarded<m_off>);
  }
  if (dynamic_cast<Event*>(&o)) {
    set_function(L, "consume", guarded<m_consume>);
    set_function(L, "consumed", guarded<m_consumed>);
  }
  if (dynamic_cast<OptionList*>(&o)) {
    set_function(L, "option", guarded<m_option>);
    set_function(L, "set_option", guarded<m_set_option>);
    set_function(L, "remove_option", guarded<m_remove_option>);
  }
  if (dynamic_cast<Visual*>(&o)) {
    set_function(L, "test_run", guarded<m_test_run>);
    set_function(L, "test_property", guarded<m_test_property>);
    set_function(L, "test_type_name", guarded<m_test_type_name>);
    set_function(L, "test_description", guarded<m_test_description>);
  }
  if (dynamic_cast<ValueControl*>(&o)) {
    set_function(L, "value", guarded<m_value>);
    set_function(L, "set_value", guarded<m_set_value>);
    set_function(L, "unset_value", guarded<m_unset_value>);
    set_function(L, "value_type", guarded<m_value_type>);
  }
  if (dynamic_cast<Menu*>(&o) || dynamic_cast<Box*>(&o) || dynamic_cast<BaseFrame*>(&o)) {
    set_function(L, "add", guarded<m_add>);
    set_function(L, "remove", guarded<m_remove>);
  }
  // luaL_ref pops what it stores, so a copy is pushed to leave the table on the stack for the
  // caller.
  lua_pushvalue(L, -1);
  s.methods_refs.emplace(key, luaL_ref(L, LUA_REGISTRYINDEX));
}

// ---- the orvo module ----------------------------------------------------------------------------------

void load_class_packages(Session& s);

int orvo_new(lua_State* L) {
  if (lua_type(L, 1) != LUA_TSTRING) error("orvo.new needs a class name, not a %s", String(luaL_typename(L, 1)));
  String name = to_string_at(L, 1);
  Args args;
  if (!lua_isnoneornil(L, 2)) {
    if (!lua_istable(L, 2)) error("orvo.new takes its arguments in a table, not a %s", String(luaL_typename(L, 2)));
    lua_Integer n = static_cast<lua_Integer>(lua_rawlen(L, 2));
    // Positional values cross as they are, since no declaration gives them a type. In {100, width
    // = 50} the length is 1: 100 is positional and width is left for the keyword pass.
    for (lua_Integer i = 1; i <= n; ++i) {
      lua_rawgeti(L, 2, i);
      args.add(to_any(L, -1));
      lua_pop(L, 1);
    }
    // Keywords in name order, so that a call means the same on every run.
    std::vector<std::pair<String, int>> keywords;
    lua_pushnil(L);
    while (lua_next(L, 2)) {
      lua_pop(L, 1);
      // The type is tested before the key is read, so a numeric key is not turned into a string in
      // the middle of the traversal.
      if (lua_type(L, -1) == LUA_TSTRING) {
        keywords.emplace_back(to_string_at(L, -1), 0);
      } else if (!lua_isinteger(L, -1) || lua_tointeger(L, -1) < 1 || lua_tointeger(L, -1) > n) {
        String key(luaL_tolstring(L, -1, nullptr));
        error("orvo.new takes positional values and keywords, not the key %s", key);
      }
    }
    std::sort(keywords.begin(), keywords.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [kwname, unused] : keywords) {
      std::string k = kwname.to_utf8();
      lua_getfield(L, 2, k.c_str());
      Any v = to_any(L, -1);
      lua_pop(L, 1);
      // A keyword that names a known option is converted by its declared type, so 50 for a
      // distance option means 50 points. Other keywords go through unconverted.
      if (const OptionKey* key = OptionKey::find(kwname)) v = convert_for(option_type(*key, nullptr), std::move(v));
      args.kw(kwname, std::move(v));
    }
  }
  Session& s = session(L);
  // Packages are loaded only when a class is not yet known, so a script that uses classes already
  // registered does not pay for it. If the class is still missing afterwards, make_by_name deals
  // with the name.
  if (!classes::find(name) && s.options.load_class_packages && !s.packages_tried) load_class_packages(s);
  Ref<Object> o = classes::make_by_name(name, args);
  push_object(L, o.get());
  return 1;
}

int orvo_run_until_idle(lua_State* L) {
  lua_pushinteger(L, static_cast<lua_Integer>(EventQueue::current().run_until_idle()));
  return 1;
}

int orvo_advance(lua_State* L) {
  double seconds = to_any(L, 1).as_double();
  // Time can be moved only on a virtual clock such as the one the harness in run_in_state
  // installs.
  auto* clock = dynamic_cast<VirtualClock*>(&Clock::current());
  if (!clock) error("The script's clock is not virtual");
  clock->advance(seconds);
  return 0;
}

int orvo_now(lua_State* L) {
  lua_pushnumber(L, Clock::current().now());
  return 1;
}

int orvo_clipboard(lua_State* L) {
  Clipboard::Read r = Clipboard::get_system_clipboard().read_text();
  // nil means that no text is available, which a script can tell apart from an empty text.
  if (r.available) push_string(L, r.text);
  else lua_pushnil(L);
  return 1;
}

int orvo_set_clipboard(lua_State* L) {
  Clipboard::get_system_clipboard().write_text(to_any(L, 1).as_string());
  return 0;
}

// The graphic that takes a control's input: its UI object's graphic, or the graphic itself.
Graphic& input_graphic(lua_State* L, int idx) {
  Object& o = check_object(L, idx);
  // The control case comes first, so that an object which is also a graphic still sends its input
  // to its UI object's graphic. A control without a UI object goes on to the graphic test.
  if (auto* c = dynamic_cast<MultiUIControlFrame*>(&o); c && c->ui_object()) return *c->ui_object()->ui_graphic();
  if (auto* g = dynamic_cast<Graphic*>(&o)) return *g;
  error("Expected a control, not %s", o.class_name());
}

// The centre of g, which gets a size of its own first when nothing laid it out.
std::pair<Distance, Distance> centre_of(Graphic& g) {
  // A graphic that was never placed in a window has no bounds to aim at, so it is laid out at 100
  // by 20 points.
  if (!g.laid_out()) test::lay_out(g, Distance::pt(100), Distance::pt(20));
  const GRect& b = g.bounds();
  // Extents run outwards from the graphic's origin, so the centre is half their difference. With
  // 10 to the left and 30 to the right it lies 10 right of the origin; with ascent 12 and descent
  // 4 it lies 4 above.
  return {Distance::m((b.rextent.metres - b.lextent.metres) / 2), Distance::m((b.descent.metres - b.ascent.metres) / 2)};
}

int orvo_type(lua_State* L) {
  Graphic& g = input_graphic(L, 1);
  String text = to_any(L, 2).as_string();
  Session& s = session(L);
  // The graphic is given the focus first and is also named as the target of the typing.
  s.input.focus(g);
  s.input.type(text, &g);
  return 0;
}

// One body serves click, press and release: the injector's member function is a template argument,
// giving Lua a separate plain function for each. The pointer goes to the centre with the left
// button and no modifiers.
template <void (test::InputInjector::*Fn)(Graphic&, Distance, Distance, int, Modifiers)>
int orvo_pointer(lua_State* L) {
  Graphic& g = input_graphic(L, 1);
  auto [x, y] = centre_of(g);
  (session(L).input.*Fn)(g, x, y, left_button, Modifiers{});
  return 0;
}

int orvo_classes(lua_State* L) {
  lua_newtable(L);
  lua_Integer i = 0;
  for (const ClassInfo* c : classes::all()) {
    push_string(L, c->name);
    lua_rawseti(L, -2, ++i);
  }
  return 1;
}

int l_print(lua_State* L) {
  std::string line;
  int n = lua_gettop(L);
  for (int i = 1; i <= n; ++i) {
    std::size_t len = 0;
    // Converts as Lua's own print does, honouring __tostring, and takes the length so that zero
    // bytes survive. The finished line goes to the sink in one piece.
    const char* p = luaL_tolstring(L, i, &len);
    if (i > 1) line += '\t';
    line.append(p, len);
    lua_pop(L, 1);
  }
  line += '\n';
  session(L).write_out(line);
  return 0;
}

// Entries go through guarded because they raise runtime exceptions, which must not cross Lua
// frames; a new one needs the same wrapper. The null pair ends the list.
const luaL_Reg kOrvoFunctions[] = {
    {"new", guarded<orvo_new>},
    {"run_until_idle", guarded<orvo_run_until_idle>},
    {"advance", guarded<orvo_advance>},
    {"now", guarded<orvo_now>},
    {"clipboard", guarded<orvo_clipboard>},
    {"set_clipboard", guarded<orvo_set_clipboard>},
    {"type", guarded<orvo_type>},
    {"click", guarded<orvo_pointer<&test::InputInjector::click>>},
    {"press", guarded<orvo_pointer<&test::InputInjector::press>>},
    {"release", guarded<orvo_pointer<&test::InputInjector::release>>},
    {"classes", guarded<orvo_classes>},
    {nullptr, nullptr},
};

// ---- packages -----------------------------------------------------------------------------------------

void load_class_packages(Session& s) {
  // Set before the work starts, so a failed attempt is not repeated by the next orvo.new.
  s.packages_tried = true;
  std::vector<std::filesystem::path> dirs;
  auto add_dir = [&](const std::filesystem::path& p) {
    // Keeps the order of first appearance and skips repeats: the folders of loaded packages come
    // first, then the folder of the binary that contains this function.
    if (!p.empty() && std::find(dirs.begin(), dirs.end(), p) == dirs.end()) dirs.push_back(p);
  };
  for (const LoadedPackage* p : PackageLoader::loaded()) add_dir(p->path.parent_path());
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&load_class_packages), &info) && info.dli_fname)
    add_dir(std::filesystem::path(info.dli_fname).parent_path());
  PackageLoader loader(dirs);
  for (const char* locator : class_package_locators()) {
    std::error_code ec;
    // A package that is not installed is passed over, and with the error code a path that cannot
    // be examined counts as absent. A package that exists but fails to load raises an error.
    if (!std::filesystem::exists(loader.locate(locator), ec)) continue;
    try {
      loader.load(locator);
    } catch (const PackageLoadError& e) {
      error("Cannot load %1!s!: %2!s!", String(locator), String(e.what()));
    }
  }
}

// ---- the state ----------------------------------------------------------------------------------------

class State {
public:
  explicit State(const RunOptions& options) : s_(std::make_shared<Session>()) {
    s_->options = options;
    s_->self = s_;
    L_ = luaL_newstate();
    if (!L_) throw Error("Cannot create the script's state");
    // Both start at the main state, so a handler has a thread to run on before the first C
    // function is entered.
    s_->main = s_->current = L_;
    *static_cast<Session**>(lua_getextraspace(L_)) = s_.get();
  }
  // Handlers that outlive the state (their objects live on in C++) do nothing from here on.
  ~State() {
    // Must come before lua_close: closing runs __gc on the remaining userdata, which may destroy
    // objects and their handlers, and those handlers check this flag before touching Lua.
    s_->alive = false;
    lua_close(L_);
  }
  lua_State* L() const { return L_; }
  Session& session() { return *s_; }

private:
  std::shared_ptr<Session> s_;
  lua_State* L_ = nullptr;
};

int open_orvo(lua_State* L) {
  luaL_newlib(L, kOrvoFunctions);
  lua_newtable(L);
  // Scripts read these as orvo.switches["--name"]. A switch that is absent gives nil, while an
  // empty value is a string and so counts as true in Lua.
  for (const auto& [name, value] : session(L).options.switches) {
    push_string(L, value);
    std::string k = name.to_utf8();
    lua_setfield(L, -2, k.c_str());
  }
  lua_setfield(L, -2, "switches");
  return 1;
}

// Opens the libraries and the module, and sets up the object and error metatables.
int setup(lua_State* L) {
  luaL_openlibs(L);
  luaL_newmetatable(L, kObjectMeta);
  const luaL_Reg object_meta[] = {
      {"__index", guarded<object_index_impl>},
      {"__newindex", guarded<object_newindex_impl>},
      {"__tostring", guarded<object_tostring_impl>},
      {"__eq", object_eq},
      {"__gc", object_gc},
      {nullptr, nullptr},
  };
  luaL_setfuncs(L, object_meta, 0);
  // object_box compares against this address, so it has to be recorded before an object is pushed
  // or checked. The registry keeps the metatable alive, and with it the address.
  session(L).object_meta = lua_topointer(L, -1);
  lua_pushliteral(L, "orvo.object");
  lua_setfield(L, -2, "__name");
  lua_pop(L, 1);
  luaL_newmetatable(L, kErrorMeta);
  lua_pushcfunction(L, error_tostring);
  lua_setfield(L, -2, "__tostring");
  lua_pop(L, 1);
  // object address -> userdata, weak in its values so that Lua alone decides when a userdata goes
  lua_newtable(L);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  session(L).objects_ref = luaL_ref(L, LUA_REGISTRYINDEX);
  // The last argument also sets the global orvo, so scripts can use the module with or without
  // require.
  luaL_requiref(L, "orvo", open_orvo, 1);
  lua_pop(L, 1);
  // Replaces the library's print, and so must follow luaL_openlibs; output then goes through the
  // session's sink.
  lua_pushcfunction(L, l_print);
  lua_setglobal(L, "print");
  return 0;
}

// Calls the function below nargs arguments on the stack in protected mode with a traceback; answers
// whether it ran, reporting the error otherwise.
bool protected_call(lua_State* L, int nargs, Session& s) {
  // The index of the function, under which the message handler is slid. With two arguments and a
  // top of 3 the base is 1: the handler takes slot 1, the function moves to 2 and the arguments to
  // 3 and 4.
  int base = lua_gettop(L) - nargs;
  lua_pushcfunction(L, message_handler);
  lua_insert(L, base);
  int rc = lua_pcall(L, nargs, 0, base);
  lua_remove(L, base);
  if (rc == LUA_OK) return true;
  // Copied before the pop, because the characters belong to the Lua value on the stack.
  std::string msg = lua_tostring(L, -1) ? lua_tostring(L, -1) : "(error object is not a string)";
  lua_pop(L, 1);
  s.write_err(msg + "\n");
  return false;
}

int run_in_state(std::string_view name, std::string_view source, const std::vector<String>& args,
                 const RunOptions& options) {
  // Declared outside the block that holds the state, so it is destroyed last: objects released by
  // lua_close still find the GUI state they were made in.
  test::GuiHarness harness;  // the virtual clock and a clean GUI state for this thread
  int status = 0;
  {
    State state(options);
    lua_State* L = state.L();
    Session& s = state.session();
    // Run as a protected call because an error with no protected call around it, such as running
    // out of memory, makes Lua abort the process.
    lua_pushcfunction(L, setup);
    if (!protected_call(L, 0, s)) return 1;
    // A first line starting with # (#!/usr/bin/env ...) is not Lua; keep its line break for line numbers.
    if (source.starts_with('#')) {
      std::size_t nl = source.find('\n');
      source = nl == std::string_view::npos ? std::string_view() : source.substr(nl);
    }
    // The @ tells Lua that the chunk name is a file name, so messages start with name:line: and do
    // not quote the source.
    std::string chunk = "@" + std::string(name);
    // Text only: a precompiled chunk is not checked by the loader and could break the interpreter.
    if (luaL_loadbufferx(L, source.data(), source.size(), chunk.c_str(), "t") != LUA_OK) {
      s.write_err(std::string(lua_tostring(L, -1)) + "\n");
      return 1;
    }
    // Follows the standalone interpreter's custom: arg[0] is the script's name and arg[1] its
    // first argument.
    lua_createtable(L, static_cast<int>(args.size()), 1);
    push_string(L, String(name));
    lua_rawseti(L, -2, 0);
    for (std::size_t i = 0; i < args.size(); ++i) {
      push_string(L, args[i]);
      lua_rawseti(L, -2, static_cast<lua_Integer>(i + 1));
    }
    lua_setglobal(L, "arg");
    for (const String& a : args) push_string(L, a);
    if (!protected_call(L, static_cast<int>(args.size()), s)) status = 1;
    // Events the script left queued are handled now, before the state closes, since handlers do
    // nothing afterwards. After a failed script they are not run.
    if (status == 0) {
      try {
        EventQueue::current().run_until_idle();
      } catch (const Exception& e) {
        s.write_err((e.class_name() + String(": ") + e.message()).to_utf8() + "\n");
        status = 1;
      }
    }
    // Handler errors were already reported when they happened; here they only change the status.
    if (s.handler_errors > 0) status = 1;
  }
  return status;
}

}  // namespace

// The packages orvo.new may load for a class it does not know. The list is built once, on the
// first call.
const std::vector<const char*>& class_package_locators() {
  static const std::vector<const char*> locators = {
      "orvo://install/packages/orvo-gui-toolkit-controls-logical-controls",
  };
  return locators;
}

int run_script_source(std::string_view name, std::string_view source, const std::vector<String>& args,
                      const RunOptions& options) {
  return run_in_state(name, source, args, options);
}

int run_script_file(const String& path, const std::vector<String>& args, const RunOptions& options) {
  std::string p = path.to_utf8();
  // Failures here come before a session exists, so the choice between the caller's sink and errput
  // is made again. The returned 1 is the script's status.
  auto report = [&](const String& message) {
    std::string text = (String("Error: ") + message).to_utf8() + "\n";
    if (options.err) options.err(text);
    else errput(String(text));
    return 1;
  };
  // The name is used as it is: opened directly, never handed to a shell.
  std::FILE* f = std::fopen(p.c_str(), "rb");
  if (!f) return report(localize_and_format("Cannot open script '%1!s!': %2!s!", {Any(path), Any(String(std::strerror(errno)))}));
  std::string text;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  // fread ends with 0 both at the end of the file and on an error, so the stream has to be asked
  // which it was. errno is saved at once, because fclose may overwrite it before the message is
  // built.
  bool failed = std::ferror(f) != 0;
  int saved = errno;
  std::fclose(f);
  if (failed) return report(localize_and_format("Cannot read script '%1!s!': %2!s!", {Any(path), Any(String(std::strerror(saved)))}));
  // The path doubles as the chunk name, so it appears in error messages and as arg[0].
  return run_in_state(p, text, args, options);
}

}  // namespace orvo::script
