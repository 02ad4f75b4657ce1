// Joins the lines of a log into one text: every non-empty line, oldest first,
// each followed by the separator. It reads one snapshot of the log, so the
// text shows the log as it stood at one moment while the presenter goes on.
#pragma once

#include "core/focus_data.h"

Text JoinLines(const LineLog& lines, const TextUnit* separator);
