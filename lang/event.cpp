/*
 * Runs the hooks for events passed between the engine and applet threads, and sends the engine its
 * reply. An applet event calls its hook in handle_self and answers through send_reply_aux, reached
 * from finish_self or earlier from the hook itself. The hooks and the current profile sit in one
 * process-wide set behind a single lock, which is held just long enough to copy or swap a
 * variable.
 */
#include "lang/event.h"

#include <mutex>

#include "platform/core/Args.h"
#include "platform/core/Thread.h"

namespace orvo {

namespace {

// The class variables, one set per process.
struct LangGlobals : PackageGlobals {
  std::mutex lock;
  AppletSystemEvent::Hook applet_hook;
  EngineSystemEvent::Hook engine_hook;
  MentionUnexpectedExceptionSystemEvent::Hook mention_hook;
  Ref<BaseProfile> the_profile;
};

template <class T>
T read(T LangGlobals::*variable) {
  // The copy is made before the lock is released, and the caller uses it afterwards. A hook can
  // therefore set hooks itself without blocking on this lock.
  auto& g = process_globals<LangGlobals>();
  std::lock_guard l(g.lock);
  return g.*variable;
}

template <class T>
void write(T LangGlobals::*variable, T value) {
  auto& g = process_globals<LangGlobals>();
  {
    std::lock_guard l(g.lock);
    std::swap(g.*variable, value);
  }
  // The old value goes here, outside the lock: its destructor may run anything.
}

template <class E, class Hook>
void call_hook(const Hook& hook, E& event) {
  // Calling an empty std::function would throw, so an unset hook is passed over.
  if (hook) hook(event);
}

}  // namespace

// ---- AppletSystemEvent ----------------------------------------------------------------------------------

void AppletSystemEvent::handle_self() {
  call_hook(handle_self_hook(), *this);
  // Set after the hook, so a hook that throws before any early reply leaves the event unhandled.
  handled_ = true;
}

void AppletSystemEvent::finish_self(int thread_id) { send_reply_aux(thread_id); }

void AppletSystemEvent::send_early_reply() {
  // This must come before the reply is made, because send_reply_aux copies handled_ into it;
  // otherwise an early answer would say false.
  handled_ = true;
  send_reply_aux(current_thread_id());
}

void AppletSystemEvent::send_reply_aux(int applet_thread_id) {
  if (replied_) return;
  // Marked replied however the attempt ends, so an event never answers twice, even when queueing fails
  // and finish_self tries again.
  struct MarkReplied {
    AppletSystemEvent& event;
    ~MarkReplied() { event.replied_ = true; }
  } mark{*this};
  EngineEventMaker maker = engine_event_maker();
  if (!maker) maker = make_engine_system_event;
  // The applet's thread id travels inside the reply, while helper_thread_id_ picks the thread
  // whose queue receives it.
  enqueue_system_event_for_thread_id_aux(maker(applet_thread_id, handled_), helper_thread_id_);
}

AppletSystemEvent::Hook AppletSystemEvent::handle_self_hook() { return read(&LangGlobals::applet_hook); }
void AppletSystemEvent::set_handle_self_hook(Hook hook) { write(&LangGlobals::applet_hook, std::move(hook)); }

// ---- EngineSystemEvent ----------------------------------------------------------------------------------

void EngineSystemEvent::handle_self() { call_hook(handle_self_hook(), *this); }

EngineSystemEvent::Hook EngineSystemEvent::handle_self_hook() { return read(&LangGlobals::engine_hook); }
void EngineSystemEvent::set_handle_self_hook(Hook hook) { write(&LangGlobals::engine_hook, std::move(hook)); }

Ref<SystemEvent> make_engine_system_event(int applet_thread_id, bool handled) {
  return make<EngineSystemEvent>(applet_thread_id, handled);
}

// ---- MentionUnexpectedExceptionSystemEvent --------------------------------------------------------------

void MentionUnexpectedExceptionSystemEvent::handle_self() { call_hook(handle_self_hook(), *this); }

void MentionUnexpectedExceptionSystemEvent::unsafe_free() {
  what_ = String();
  message_ = String();
  backtrace_ = String();
  SystemEvent::unsafe_free();
}

MentionUnexpectedExceptionSystemEvent::Hook MentionUnexpectedExceptionSystemEvent::handle_self_hook() {
  return read(&LangGlobals::mention_hook);
}
void MentionUnexpectedExceptionSystemEvent::set_handle_self_hook(Hook hook) {
  write(&LangGlobals::mention_hook, std::move(hook));
}

// ---- ProfileEvent ---------------------------------------------------------------------------------------

void ProfileEvent::handle_self() {
  // This reference keeps the profile alive through the call even if set_the_profile puts another
  // in its place meanwhile.
  Ref<BaseProfile> profile = the_profile();
  if (!profile) return;
  switch (kind_) {
    case start: profile->start(); break;
    case stop: profile->stop(); break;
    case finish: profile->finish(); break;
    case cancel: profile->cancel(); break;
    default: break;
  }
}

Ref<BaseProfile> ProfileEvent::the_profile() { return read(&LangGlobals::the_profile); }
void ProfileEvent::set_the_profile(Ref<BaseProfile> profile) { write(&LangGlobals::the_profile, std::move(profile)); }

}  // namespace orvo
