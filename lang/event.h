// The system events that the engine and the threads running applets exchange, and the profiling event.
//
// The engine's helper thread queues an applet event carrying its own thread id; the applet's thread
// handles it (the class's hook, then handled) and finishes it, which answers with exactly one
// EngineSystemEvent telling whether the applet handled it. A hook may answer early with send_early_reply;
// the answer is then not sent again.
//
// Class variables are per process and start null. The engine sets them at start; handling threads read
// them, so each read takes a copy under a lock.
#pragma once

#include <functional>

#include "platform/core/String.h"
#include "platform/core/SystemEvent.h"

namespace orvo {

class AppletSystemEvent : public SystemEvent {
public:
  using Hook = std::function<void(AppletSystemEvent&)>;

  explicit AppletSystemEvent(int helper_thread_id) : helper_thread_id_(helper_thread_id) {}

  int helper_thread_id() const noexcept { return helper_thread_id_; }
  bool handled() const noexcept { return handled_; }
  bool replied() const noexcept { return replied_; }

  // The hook, when set, then handled (also without a hook).
  void handle_self() override;
  // Answers the engine as the applet thread thread_id, unless already answered.
  void finish_self(int thread_id) override;
  // Marks the event handled and answers now, as the calling thread, so the engine can go on while the
  // hook finishes its work.
  void send_early_reply();
  // Queues one EngineSystemEvent for the helper thread, at most once per event.
  void send_reply_aux(int applet_thread_id);

  static Hook handle_self_hook();
  static void set_handle_self_hook(Hook hook);

private:
  int helper_thread_id_;
  bool handled_ : 1 = false;
  bool replied_ : 1 = false;
};

// Where the applet's window goes: the fields shared by the create and resume events.
class AppletWindowPlacement {
public:
  AppletWindowPlacement(int parent_host_window_id, int x, int y, int w, int h)
      : parent_host_window_id_(parent_host_window_id), x_(x), y_(y), w_(w), h_(h) {}
  int parent_host_window_id() const noexcept { return parent_host_window_id_; }
  int x() const noexcept { return x_; }
  int y() const noexcept { return y_; }
  int w() const noexcept { return w_; }
  int h() const noexcept { return h_; }

private:
  int parent_host_window_id_, x_, y_, w_, h_;
};

class CreateAppletSystemEvent : public AppletSystemEvent, public AppletWindowPlacement {
public:
  CreateAppletSystemEvent(int helper_thread_id, int parent_host_window_id, int x, int y, int w, int h)
      : AppletSystemEvent(helper_thread_id), AppletWindowPlacement(parent_host_window_id, x, y, w, h) {}
};

class ResumeAppletSystemEvent : public AppletSystemEvent, public AppletWindowPlacement {
public:
  ResumeAppletSystemEvent(int helper_thread_id, int parent_host_window_id, int x, int y, int w, int h)
      : AppletSystemEvent(helper_thread_id), AppletWindowPlacement(parent_host_window_id, x, y, w, h) {}
};

class SuspendAppletSystemEvent : public AppletSystemEvent {
public:
  using AppletSystemEvent::AppletSystemEvent;
};

class KillAppletSystemEvent : public AppletSystemEvent {
public:
  using AppletSystemEvent::AppletSystemEvent;
};

// The answer to an applet event, handled on the engine's helper thread.
class EngineSystemEvent : public SystemEvent {
public:
  using Hook = std::function<void(EngineSystemEvent&)>;

  EngineSystemEvent(int applet_thread_id, bool handled)
      : applet_thread_id_(applet_thread_id), handled_(handled) {}

  int applet_thread_id() const noexcept { return applet_thread_id_; }
  bool handled() const noexcept { return handled_; }

  // The hook, when set; nothing otherwise.
  void handle_self() override;

  static Hook handle_self_hook();
  static void set_handle_self_hook(Hook hook);

private:
  int applet_thread_id_;
  bool handled_ : 1;
};

// The package's maker of the engine-event class, for the process globals' slot. Replies use it when the
// slot is empty.
Ref<SystemEvent> make_engine_system_event(int applet_thread_id, bool handled);

// Tells the engine that an applet thread met an exception it did not expect.
class MentionUnexpectedExceptionSystemEvent : public SystemEvent {
public:
  using Hook = std::function<void(MentionUnexpectedExceptionSystemEvent&)>;

  MentionUnexpectedExceptionSystemEvent(int applet_thread_id, String what, String message, String backtrace)
      : applet_thread_id_(applet_thread_id),
        what_(std::move(what)),
        message_(std::move(message)),
        backtrace_(std::move(backtrace)) {}

  int applet_thread_id() const noexcept { return applet_thread_id_; }
  const String& what() const noexcept { return what_; }
  const String& message() const noexcept { return message_; }
  const String& backtrace() const noexcept { return backtrace_; }

  // The hook, when set; nothing otherwise.
  void handle_self() override;
  // Releases the three texts.
  void unsafe_free() override;

  static Hook handle_self_hook();
  static void set_handle_self_hook(Hook hook);

private:
  int applet_thread_id_;
  String what_, message_, backtrace_;
};

// The engine's answer to a mentioned exception. Keeps the system event defaults.
class DismissUnexpectedExceptionSystemEvent : public SystemEvent {
public:
  explicit DismissUnexpectedExceptionSystemEvent(bool quit) : quit_(quit) {}
  bool quit() const noexcept { return quit_; }

private:
  bool quit_ : 1;
};

// The profiler that ProfileEvent drives.
class BaseProfile : public Object {
public:
  virtual void start() = 0;
  virtual void stop() = 0;
  virtual void finish() = 0;
  virtual void cancel() = 0;
};

class ProfileEvent : public SystemEvent {
public:
  // The values of kind.
  static constexpr int start = 0;
  static constexpr int stop = 1;
  static constexpr int finish = 2;
  static constexpr int cancel = 3;

  explicit ProfileEvent(int kind) : kind_(kind) {}
  int kind() const noexcept { return kind_; }

  // Calls the profile's operation for kind; another kind, or no profile, does nothing.
  void handle_self() override;

  static Ref<BaseProfile> the_profile();
  static void set_the_profile(Ref<BaseProfile> profile);

private:
  int kind_;
};

}  // namespace orvo
