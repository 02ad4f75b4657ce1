// The system's own foreground event: when a window of another process takes
// the foreground, Windows raises EVENT_SYSTEM_FOREGROUND as well as
// EVENT_OBJECT_FOCUS, and the program's brief-hold capture rests on them.
// Only a real Windows shows the first: Wine raises the second alone.
#pragma once

#include <string>

#include "checks.h"

// The kit started as that other process (its command line names it): shows a
// window, takes the foreground, and waits to be ended.
int ForegroundEventsChild();

CheckOutcome CheckForegroundEventsArrive(const std::string& childCommandLine);
