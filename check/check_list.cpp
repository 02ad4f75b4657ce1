/*
 * Builds the kit's checks once, as name and function pairs, in the order Run walks them, and
 * handles the kit's helper-process mode. Some checks start the kit's own exe with --child=NAME;
 * that process then calls RunKitChild, which picks the helper by its exact name.
 */
#include "check_list.h"

#include <cstring>
#include <string>

#include "desktop.h"
#include "foreground_events.h"
#include "measuring.h"

namespace {

// The kit's own exe with --child=NAME: one of its helper processes.
std::string KitChildCommandLine(const char* name) {
    // The exe path is quoted so that a folder containing spaces stays one argument before
    // --child=.
    return "\"" + OwnExePath() + "\" --child=" + name;
}

CheckOutcome ForegroundEvents(const char*) {
    return CheckForegroundEventsArrive(KitChildCommandLine("foreground-events"));
}

}  // namespace

const std::vector<KitCheck>& KitChecks() {
    // The list is a function-local static, built on the first call, and its order is the order in
    // which the checks run.
    static const std::vector<KitCheck> checks = {
        {"foreground event from another process", ForegroundEvents},
        {"window at this scaling", CheckWindowAtThisScaling},
        {"capture of brief holds", [](const char* exe) { return CheckCapture(exe); }},
        {"capture of brief holds on a busy machine",
         [](const char* exe) { return CheckCapture(exe, KitChildCommandLine("spin")); }},
        {"latency", CheckLatency},
        {"no activation", CheckNoActivation},
        {"copy", [](const char* exe) { return CheckCopy(exe); }},
        {"busy clipboard", [](const char* exe) { return CheckBusyClipboard(exe); }},
        {"close and exit", [](const char* exe) { return CheckCloseEnds(exe); }},
        {"Store app", CheckStoreApp},
    };
    return checks;
}

int RunKitChild(const char* name) {
    if (std::strcmp(name, "foreground-events") == 0) return ForegroundEventsChild();
    if (std::strcmp(name, "spin") == 0) Spin();
    // A name that matches neither helper exits with 3, as does spin if Spin ever returns.
    return 3;
}
