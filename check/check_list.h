// The kit's checks, in the order they run, and the helper processes some of
// them start (the kit itself, started with --child=NAME).
#pragma once

#include <vector>

#include "checks.h"

struct KitCheck {
    const char* name;
    CheckOutcome (*run)(const char* programExe);
};

const std::vector<KitCheck>& KitChecks();

// Runs the helper process that name stands for; its exit code.
int RunKitChild(const char* name);
