/*
 * Prints the benchmark's result lines on stdout as "R key value", flushing after each so that
 * every line reaches the reading script at once.
 */
#include "bench_support.h"

#include <cstdio>

void Result(const std::string& key, double value) {
    std::printf("R %s %.3f\n", key.c_str(), value);
    std::fflush(stdout);
}

void ResultText(const std::string& key, const std::string& text) {
    std::printf("R %s %s\n", key.c_str(), text.c_str());
    std::fflush(stdout);
}

// Each summary becomes six lines; the count also goes through Result, so it prints with three
// decimals, as in "key.n 20.000".
void ResultSummary(const std::string& key, const Summary& summary) {
    Result(key + ".p50", summary.p50);
    Result(key + ".p90", summary.p90);
    Result(key + ".p99", summary.p99);
    Result(key + ".max", summary.max);
    Result(key + ".mean", summary.mean);
    Result(key + ".n", summary.count);
}
