// The menus of the base toolkit in one include.
#pragma once

#include "platform/gui-base/menus/Menu.h"
#include "platform/gui-base/menus/MenuItem.h"
#include "platform/gui-base/menus/MenuManager.h"
