#include "device/device-controller/load.h"

namespace orvo::device_controller {

void initialize_package() {
  // The joystick state is per process and made on first use.
}

}  // namespace orvo::device_controller
