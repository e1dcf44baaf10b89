// Polled game controllers. Ask Controller for one, call query() to take a snapshot of the device, then
// read the axes and buttons of that snapshot.
#pragma once

#include "platform/core/Object.h"
#include "package-frame/Names.h"

namespace orvo {

class Controller : public Object {
public:
  // Defined out of line, so that the method table is emitted (and listed) in every build.
  ~Controller() override;
  virtual int number_of_axes() const = 0;
  virtual int number_of_buttons() const = 0;
  // Takes a new snapshot; true when data was read.
  virtual bool query() = 0;
  // Axis index of the last snapshot, in -1 .. 1.
  virtual double axis(int index) const = 0;
  // Button index (from 0) of the last snapshot.
  virtual bool get_button_down(int index) const = 0;

  // default: the joystick of device, which must be present.
  static Ref<Controller> default_(int device = 0);
  // present?: whether device answered in the process's presence scan.
  static bool present(int device = 0);
  ORVO_NAME(Controller::present, "present?");
};

// A controller with no axes and no buttons.
class DummyJoystick final : public Controller {
public:
  int number_of_axes() const override { return 0; }
  int number_of_buttons() const override { return 0; }
  bool query() override { return false; }
  double axis(int) const override { return 0.0; }
  bool get_button_down(int) const override { return false; }
};

}  // namespace orvo
