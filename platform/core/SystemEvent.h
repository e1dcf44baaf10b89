// System events: objects that one thread creates and queues for another thread by thread id.
//
// Every thread has a locked FIFO of system events, opened when the thread is first given its id and closed
// when the thread ends. Another thread queues an event with enqueue_system_event_for_thread_id_aux; the
// owning thread's loop takes events with dispatch_system_events, which calls handle_self, then always
// finish_self with the thread's own id (also when handle_self threw, so that an event that owes its sender a
// reply still sends one), then unsafe_free.
//
// This is the only locked queue of the core: everything else is used from one thread.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/core/Object.h"

namespace orvo {

class SystemEvent : public Object {
public:
  // Defined out of line, so that the method table is emitted (and listed) in every build.
  ~SystemEvent() override;
  // Runs on the receiving thread. The default does nothing.
  virtual void handle_self() {}
  // Runs on the receiving thread after handle_self, however it ended. The default does nothing.
  virtual void finish_self(int thread_id) {}
  // Releases what the event holds once it has been handled or refused. The storage itself goes with the
  // last reference.
  virtual void unsafe_free() {}

  // handle-event: handle_self, then finish_self with the calling thread's id, then the first exception
  // either of them raised.
  void handle_event();
};

// Queues the event for the thread with that id; never runs it on the calling thread. A thread id without
// a queue (never handed out, or its thread has ended) frees the event and raises Error.
void enqueue_system_event_for_thread_id_aux(Ref<SystemEvent> event, int thread_id);

// Handles up to max events from the calling thread's queue, oldest first. When the queue is empty it waits
// up to timeout_seconds for the first one (0: no wait; infinity: until one comes). Answers how many were handled. An exception raised
// by an event ends the call after that event has been finished and freed; later events stay queued.
std::size_t dispatch_system_events(std::size_t max, double timeout_seconds = 0);

// The number of events waiting for the thread; 0 for a thread without a queue.
std::size_t pending_system_events(int thread_id);

// The maker of the engine-event class registered in the process globals: an event for the engine that
// answers the applet thread applet_thread_id, carrying whether the applet handled the event it answers.
using EngineEventMaker = Ref<SystemEvent> (*)(int applet_thread_id, bool handled);
// Null until the host registers one.
EngineEventMaker engine_event_maker();
// Registers maker (null clears the slot); answers the previous one.
EngineEventMaker set_engine_event_maker(EngineEventMaker maker);

// Removes and answers the events waiting for the thread without handling them. For tests only.
std::vector<Ref<SystemEvent>> take_queued_system_events_for_testing(int thread_id);

namespace detail {
// Called by the thread-id machinery when a thread gets its id and when it ends.
void open_system_event_queue(int thread_id);
void close_system_event_queue(int thread_id);
}  // namespace detail

}  // namespace orvo
