/*
 * Connects the abstract controller to the Windows joystick: default_ constructs one for the given
 * device, and present asks the shared presence scan.
 */
#include "device/device-controller/controller.h"

#include "device/device-controller/cfg/win32/joystick-win32.h"
#include "device/device-controller/cfg/win32/trampoline-winmm.h"
#include "platform/core/Args.h"

namespace orvo {

Ref<Controller> Controller::default_(int device) { return make<Win32Joystick>(kw("device", device)); }

bool Controller::present(int device) { return low_joystick_is_present(device); }

Controller::~Controller() = default;

}  // namespace orvo
