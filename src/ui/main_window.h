// The program's one window: four labels that name the facts, four value
// labels that the presenter fills, and the button that copies the history. Its created
// handler makes it non-activating and starts the two workers (workers.h).
#pragma once

#include <windows.h>

#include "toolkit/toolkit.h"

extern const WindowLayout MainWindow;

void MainWindowCreated();
