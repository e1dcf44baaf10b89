// The runtime core in one include.
#pragma once

#include "platform/core/Any.h"
#include "platform/core/Args.h"
#include "platform/core/CharClass.h"
#include "platform/core/Clock.h"
#include "platform/core/DateTime.h"
#include "platform/core/Event.h"
#include "platform/core/Exception.h"
#include "platform/core/Locale.h"
#include "platform/core/Message.h"
#include "platform/core/Object.h"
#include "platform/core/String.h"
#include "platform/core/Thread.h"
