// A joystick backend that tests script: how many slots the driver offers, which slots hold a device with
// which capabilities, and the answers to successive position requests. It logs every call.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <map>
#include <vector>

#include "platform/winmm/winmm.h"

namespace orvo::winmm {

class FakeJoyBackend final : public JoyBackend {
public:
  // One answer to a position request: a record, or an error code with the record left alone.
  struct Step {
    MMRESULT result = JOYERR_NOERROR;
    JOYINFOEX info{};
  };
  struct Call {
    enum Kind { num_devs, caps, pos } kind;
    UINT id;
    UINT size;    // caps: the size passed; pos: dwSize
    DWORD flags;  // pos: dwFlags
  };

  UINT devices = 0;  // what num_devs answers

  // A device in slot id with these capabilities, plugged in.
  void plug(UINT id, const JOYCAPSA& caps);
  // An unplugged device answers JOYERR_UNPLUGGED to position requests; its capabilities stay.
  void unplug(UINT id);
  void replug(UINT id);
  // The answers to the next position requests of slot id; the last one repeats.
  void script(UINT id, std::vector<Step> steps);

  const std::vector<Call>& calls() const { return calls_; }
  std::size_t count(Call::Kind kind, UINT id) const;
  void clear_calls() { calls_.clear(); }

  // Capabilities with every present axis spanning min .. max.
  static JOYCAPSA make_caps(UINT axes, UINT buttons, bool pov = false, UINT min = 0, UINT max = 65534);
  // A position with the axes in X, Y, Z, R, U, V order.
  static Step position(std::initializer_list<DWORD> axes, DWORD buttons = 0, DWORD pov = JOY_POVCENTERED);
  static Step failure(MMRESULT code) { return Step{code, {}}; }

  UINT num_devs() override;
  MMRESULT caps(UINT id, JOYCAPSA* caps, UINT size) override;
  MMRESULT pos(UINT id, JOYINFOEX* info) override;

private:
  struct Slot {
    JOYCAPSA caps{};
    bool plugged = false;
    std::vector<Step> steps;
    std::size_t next = 0;
  };
  std::map<UINT, Slot> slots_;
  std::vector<Call> calls_;
};

// Installs a backend for the scope's lifetime and restores the previous one after.
class BackendScope {
public:
  explicit BackendScope(JoyBackend& b) : previous_(set_backend(&b)) {}
  ~BackendScope() { set_backend(previous_); }
  BackendScope(const BackendScope&) = delete;
  BackendScope& operator=(const BackendScope&) = delete;

private:
  JoyBackend* previous_;
};

}  // namespace orvo::winmm
