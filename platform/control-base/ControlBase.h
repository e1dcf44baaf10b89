// The control base in one include.
#pragma once

#include "platform/control-base/ControlFrame.h"
#include "platform/control-base/ControlUI.h"
#include "platform/control-base/Dialog.h"
#include "platform/control-base/HttpForm.h"
#include "platform/control-base/LookAndFeel.h"
#include "platform/control-base/RecordSetDisplay.h"
#include "platform/control-base/Traversal.h"
#include "platform/control-base/ValueControl.h"
