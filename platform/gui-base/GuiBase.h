// The GUI base in one include.
#pragma once

#include "platform/gui-base/Box.h"
#include "platform/gui-base/Command.h"
#include "platform/gui-base/Elastic.h"
#include "platform/gui-base/Geometry.h"
#include "platform/gui-base/Graphic.h"
#include "platform/gui-base/GuiErrors.h"
#include "platform/gui-base/GuiEvents.h"
#include "platform/gui-base/Input.h"
#include "platform/gui-base/Label.h"
#include "platform/gui-base/LayoutSpecs.h"
#include "platform/gui-base/Options.h"
#include "platform/gui-base/Preferences.h"
#include "platform/gui-base/SelectionContext.h"
#include "platform/gui-base/TestHooks.h"
#include "platform/gui-base/Timer.h"
