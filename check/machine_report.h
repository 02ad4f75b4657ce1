// What identifies the machine a check report comes from, with no user or
// machine names: the Windows version and build (and Wine's, under Wine), the
// ANSI code page and the locales, each monitor's scaling and place, and the
// number of cores.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> MachineReport();

// The Wine version when running under Wine; empty on Windows.
std::string WineVersion();

// The exe checked: its size, SHA-256 (to hold against the release's) and
// file version.
std::string ExeReport(const std::string& path);
