// The benchmark driver's measurements, one per command word; each prints its
// figures as result lines (bench_support.h) and returns 0, or says on stderr
// what went wrong and returns non-zero.
#pragma once

#include <string>

int MeasureParts();                               // parts
int MeasureLatency(int flips);                    // latency FLIPS
int MeasureBurst(int rounds);                     // burst ROUNDS
int MeasureGrowth(int firstMark, int secondMark); // growth CHANGES CHANGES
int MeasureSoak(double minutes);                  // soak MINUTES
int MeasureStartup(int runs);                     // startup RUNS
int MeasureEnds(int runs);                        // ends RUNS
int MeasureIdle(const std::string& subject, int seconds);  // idle program|poll_only|floor|bare SECONDS
int MeasureCapture(int holdsPerLength);           // capture HOLDS
// load program|poll_only|bare real|spurious SECONDS
int MeasureLoad(const std::string& subject, const std::string& kind, int seconds);
