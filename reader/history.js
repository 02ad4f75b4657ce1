// Reads the focus history that QorinSPY copies to the clipboard: one record a
// line, "time|handle|class|title|path", oldest first. Pure functions with no
// page in sight, so the page and its Node tests share them. Loaded as a plain
// script (a module would not load from file://).
(function (root, factory) {
  const api = factory();
  if (typeof module === 'object' && module.exports) module.exports = api;
  else root.QorinHistory = api;
})(typeof self !== 'undefined' ? self : this, function () {
  'use strict';

  // A hold shorter than this is marked as brief: the usual focus thief.
  const BRIEF_MS = 1000;
  // The largest time a Date can hold, either side of 1970.
  const MAX_TIME = 8.64e15;
  // The program keeps the last 20 changes: one copy never holds more lines.
  const MAX_COPY_LINES = 20;
  // A copy is written oldest first. A clock put right may step back a little
  // within one copy; a bigger step back is where the next copy begins.
  const BACK_STEP_MS = 5000;
  // Between two copies the program was closed and started again: a long step
  // forward after a window (not after the desktop: a locked screen holds the
  // desktop for hours within one copy) is read as the next copy.
  const COPY_GAP_MS = 30 * 60 * 1000;
  const YEAR_MS = 365.25 * 24 * 3600 * 1000;
  // Times between these, read as seconds, fall in 2000..2100: as milliseconds
  // they would be January 1970.
  const SECONDS_FROM = 946684800;
  const SECONDS_TO = 4102444800;

  const RECORD_START = /^-?\d+\s*\|\s*-?\d+\s*\|/;
  const INTEGER = /^-?\d+$/;
  // What the program writes as a path: nothing, a drive path or a UNC path.
  const PATH_FIELD = /^(?:|[A-Za-z]:\\.*|\\\\.*)$/;

  function countBars(text) {
    let n = 0;
    for (const c of text) if (c === '|') n++;
    return n;
  }

  function lastField(text) {
    return text.slice(text.lastIndexOf('|') + 1);
  }

  // The file name of a Windows path.
  function fileName(path) {
    return path.slice(Math.max(path.lastIndexOf('\\'), path.lastIndexOf('/')) + 1);
  }

  // Why the first two fields cannot be read, or null when they can.
  function headProblem(fields) {
    const time = fields[0].trim();
    if (time === '') return { reason: 'noTime' };
    if (!INTEGER.test(time)) return { reason: 'timeNotNumber', value: time };
    if (Math.abs(Number(time)) > MAX_TIME) return { reason: 'timeOutOfRange', value: time };
    if (fields.length < 2) return { reason: 'tooFewFields', count: fields.length };
    const handle = fields[1].trim();
    if (handle === '') return { reason: 'noHandle' };
    if (!INTEGER.test(handle)) return { reason: 'handleNotNumber', value: handle };
    const h = Number(handle);
    if (h < -2147483648 || h > 2147483647) return { reason: 'handleOutOfRange', value: handle };
    return null;
  }

  // The time of a line that is no record, when the line starts "time|":
  // the moment something took the focus, even if the rest is lost.
  function readableTime(text) {
    const fields = text.split('|', 2);
    if (fields.length < 2) return null;
    const time = fields[0].trim();
    if (!INTEGER.test(time) || Math.abs(Number(time)) > MAX_TIME) return null;
    return Number(time);
  }

  // The program writes the desktop (no foreground window) as handle 0 with no
  // class, the title 系统桌面 and no path; handle 0 with anything real is a window.
  function isDesktop(handle, className, title, path) {
    return handle === 0 && className === '' && path === '' && (title === '系统桌面' || title.trim() === '');
  }

  // One record from its text (lines of a broken title joined with "\n"):
  // { record } or { problem }.
  function readRecord(text, line) {
    const fields = text.split('|');
    const problem = headProblem(fields) ||
      (fields.length < 5 ? { reason: 'tooFewFields', count: fields.length } : null);
    if (problem) return { problem };
    const handle = Number(fields[1].trim());
    const path = fields[fields.length - 1];
    const className = fields[2];
    const title = fields.slice(3, -1).join('|');
    return {
      record: {
        line,
        time: Number(fields[0].trim()),
        handle,
        className,
        title,
        path,
        program: fileName(path),
        desktop: isDesktop(handle, className, title, path),
      },
    };
  }

  // A line that reads as a whole record by itself: five fields or more, the
  // last one a path. Such a line never takes the lines after it into its title.
  function isWholeLine(text) {
    return countBars(text) >= 4 && PATH_FIELD.test(lastField(text));
  }

  // Where the records split into copies: [{ index, why, step }], index being
  // that of the first record of the next copy. A step back or a long step
  // forward ends a copy; a run still longer than a copy is cut into the fewest
  // copies, at the longest steps.
  function findSplits(records) {
    const splits = [];
    const step = (i) => records[i].time - records[i - 1].time;
    let runStart = 0;
    const cutRun = (from, to) => {
      const n = to - from;
      if (n <= MAX_COPY_LINES) return;
      // best[j]: fewest copies for the run's first j records, then the largest
      // sum of steps cut at; each copy at most MAX_COPY_LINES.
      const best = [{ copies: 0, score: 0, back: -1 }];
      for (let j = 1; j <= n; j++) {
        let pick = null;
        for (let len = 1; len <= Math.min(MAX_COPY_LINES, j); len++) {
          const k = j - len;
          const copies = best[k].copies + 1;
          const score = best[k].score + (k > 0 ? Math.abs(step(from + k)) : 0);
          if (!pick || copies < pick.copies || (copies === pick.copies && score > pick.score)) {
            pick = { copies, score, back: k };
          }
        }
        best.push(pick);
      }
      const cuts = [];
      for (let j = best[n].back; j > 0; j = best[j].back) cuts.push(from + j);
      for (const index of cuts.reverse()) splits.push({ index, why: 'count', step: step(index) });
    };
    for (let i = 1; i < records.length; i++) {
      const s = step(i);
      const why = s < -BACK_STEP_MS ? 'back' : s >= COPY_GAP_MS && !records[i - 1].desktop ? 'gap' : null;
      if (!why) continue;
      cutRun(runStart, i);
      splits.push({ index: i, why, step: s });
      runStart = i;
    }
    cutRun(runStart, records.length);
    return splits.sort((a, b) => a.index - b.index);
  }

  // Reads a pasted or loaded history. Line numbers count the lines of the text
  // as given (CR LF, CR and LF each end one). Returns
  //   records:    the records read, in the order given (never reordered),
  //               each with hold (ms until the next line with a time in its
  //               copy; null for a copy's last, which held the focus until
  //               the copy) and brief;
  //   gaps:       lines that cannot be read but give a time in order: from
  //               then on an unknown window held the focus ({ line, time,
  //               hold, brief, unknown: true, reason, value, count, text });
  //   problems:   [{ line, reason, text, time, ... }] for each line that cannot
  //               be read (time: what it gives after "time|", else null);
  //   outOfOrder: [{ line, previousLine }] where a time is earlier than the one before;
  //   copies:     [{ records, entries, outOfOrder, firstLine }] one per copy
  //               found in the text (entries: its records and gaps in order);
  //   splits:     [{ line, why, step }] where a copy after the first begins;
  //   notes:      { seconds, yearsApart } what looks wrong with the times;
  //   empty:      true when the text holds nothing but white space.
  function parseHistory(text) {
    const lines = String(text ?? '').split(/\r\n|\r|\n/)
      .map((raw, i) => ({ number: i + 1, text: raw.trim() }))
      .filter((l) => l.text !== '');
    const records = [];
    const problems = [];
    const report = (line, problem) => problems.push({ line: line.number, text: line.text,
      time: readableTime(line.text), ...problem });
    const unreadable = (line) => report(line, headProblem(line.text.split('|')) ||
      { reason: 'tooFewFields', count: countBars(line.text) + 1 });

    // A title may hold line breaks: a line that does not start with a time and
    // a handle goes on with the title of the record before it, when that
    // record's first line is not whole by itself. The record then ends at the
    // first such line that ends in a path field; lines after that, or before
    // any record, cannot be read. A line with all five fields but no readable
    // time or handle is a damaged record of its own, not a title.
    let open = null;
    const close = () => {
      if (!open) return;
      const { start, rest } = open;
      open = null;
      let taken = 0;
      if (countBars(start.text) >= 3) {
        for (let i = 1; i <= rest.length; i++) {
          if (rest[i - 1].text.includes('|') && PATH_FIELD.test(lastField(rest[i - 1].text))) {
            taken = i;
            break;
          }
        }
      }
      const joined = [start, ...rest.slice(0, taken)].map((l) => l.text).join('\n');
      const result = readRecord(joined, start.number);
      if (result.record) records.push(result.record);
      else report(start, result.problem);
      rest.slice(taken).forEach(unreadable);
    };
    for (const line of lines) {
      if (RECORD_START.test(line.text)) {
        close();
        open = { start: line, rest: [] };
        if (isWholeLine(line.text)) close();
      } else if (countBars(line.text) >= 4 || !open) {
        close();
        unreadable(line);
      } else {
        open.rest.push(line);
      }
    }
    close();
    problems.sort((a, b) => a.line - b.line);

    // Copies, and in each the lines that could not be read but whose time
    // fits between the lines around them: there something took the focus.
    const splits = findSplits(records);
    const starts = [0, ...splits.map((s) => s.index)];
    const copies = records.length === 0 ? [] : starts.map((from, c) => ({
      records: records.slice(from, c + 1 < starts.length ? starts[c + 1] : records.length),
    }));
    const timed = problems.filter((p) => p.time !== null);
    const gaps = [];
    const outOfOrder = [];
    let nextTimed = 0;
    copies.forEach((copy, c) => {
      // Lines up to the next copy's first record belong to this copy.
      const until = c + 1 < copies.length ? copies[c + 1].records[0].line : Infinity;
      const mine = [];
      while (nextTimed < timed.length && timed[nextTimed].line < until) mine.push(timed[nextTimed++]);
      const entries = [];
      let ri = 0;
      let mi = 0;
      let lastTime = null;
      while (ri < copy.records.length || mi < mine.length) {
        if (mi >= mine.length || (ri < copy.records.length && copy.records[ri].line < mine[mi].line)) {
          const r = copy.records[ri++];
          entries.push(r);
          lastTime = lastTime === null ? r.time : Math.max(lastTime, r.time);
          continue;
        }
        const p = mine[mi++];
        const next = copy.records[ri];
        if ((lastTime === null || p.time >= lastTime) && (!next || p.time <= next.time)) {
          const gap = { line: p.line, time: p.time, unknown: true, reason: p.reason, value: p.value,
            count: p.count, text: p.text };
          entries.push(gap);
          gaps.push(gap);
          lastTime = p.time;
        }
      }
      copy.entries = entries;
      copy.outOfOrder = [];
      entries.forEach((e, i) => {
        const next = entries[i + 1];
        e.hold = next ? next.time - e.time : null;
        e.brief = e.hold !== null && e.hold >= 0 && e.hold < BRIEF_MS;
        if (next && e.hold < 0) copy.outOfOrder.push({ line: next.line, previousLine: e.line });
      });
      copy.firstLine = entries.length ? entries[0].line : null;
      outOfOrder.push(...copy.outOfOrder);
    });

    const notes = { seconds: null, yearsApart: null };
    let first = null;
    let last = null;
    for (const r of records) {
      if (!notes.seconds && r.time >= SECONDS_FROM && r.time <= SECONDS_TO) notes.seconds = { line: r.line, time: r.time };
      if (!first || r.time < first.time) first = r;
      if (!last || r.time > last.time) last = r;
    }
    if (first && last.time - first.time >= YEAR_MS) notes.yearsApart = { from: first.time, to: last.time };

    return {
      records,
      gaps,
      problems,
      outOfOrder,
      copies,
      splits: splits.map((s) => ({ line: records[s.index].line, why: s.why, step: s.step })),
      notes,
      empty: lines.length === 0,
    };
  }

  // Records of one program share a key: its path (Windows paths ignore case);
  // the desktop has its own.
  function programKey(record) {
    return record.desktop ? '\u0000desktop' : record.path.toLowerCase();
  }

  // Per program: how often it took the focus, its total and shortest known
  // hold (the last record's is not known), and how many holds were brief.
  // Programs with a brief hold come first, shortest first; then the desktop
  // when it was held briefly (a window closed and nothing in front yet: seldom
  // a thief); then the rest, longest total first.
  function summarize(records) {
    const byKey = new Map();
    for (const r of records) {
      const key = programKey(r);
      if (!byKey.has(key)) {
        byKey.set(key, { key, program: r.program, path: r.path, desktop: r.desktop,
          count: 0, total: 0, shortest: null, brief: 0 });
      }
      const s = byKey.get(key);
      s.count++;
      if (r.hold !== null && r.hold >= 0) {
        s.total += r.hold;
        s.shortest = s.shortest === null ? r.hold : Math.min(s.shortest, r.hold);
        if (r.brief) s.brief++;
      }
    }
    return [...byKey.values()].sort((a, b) => {
      if (suspicion(a) !== suspicion(b)) return suspicion(a) - suspicion(b);
      return a.brief > 0 ? a.shortest - b.shortest : b.total - a.total;
    });
  }

  // 0: a program held briefly, 1: the desktop held briefly, 2: no brief hold.
  function suspicion(s) {
    if (s.brief === 0) return 2;
    return s.desktop ? 1 : 0;
  }

  // Across histories ([{ records }]), per program: in how many histories it
  // took the focus briefly (histories), how often (brief), its shortest brief
  // hold, in how many histories it was seen at all (seen), and each brief
  // hold ({ history, line, time, hold }). The program brief in the most
  // histories comes first: the common culprit; the desktop after the programs.
  function combine(histories) {
    const byKey = new Map();
    histories.forEach((h, index) => {
      const seen = new Set();
      for (const r of h.records) {
        const key = programKey(r);
        if (!byKey.has(key)) {
          byKey.set(key, { key, program: r.program, path: r.path, desktop: r.desktop,
            histories: 0, brief: 0, shortest: null, seen: 0, holds: [], last: -1 });
        }
        const s = byKey.get(key);
        if (!seen.has(key)) {
          seen.add(key);
          s.seen++;
        }
        if (!r.brief) continue;
        if (s.last !== index) {
          s.last = index;
          s.histories++;
        }
        s.brief++;
        s.shortest = s.shortest === null ? r.hold : Math.min(s.shortest, r.hold);
        s.holds.push({ history: index, line: r.line, time: r.time, hold: r.hold });
      }
    });
    return [...byKey.values()].map(({ last, ...s }) => s).sort((a, b) =>
      suspicion(a) - suspicion(b) || b.histories - a.histories || b.brief - a.brief ||
      (a.shortest ?? Infinity) - (b.shortest ?? Infinity) || b.seen - a.seen);
  }

  const UNITS = {
    zh: { ms: ' 毫秒', s: ' 秒', min: ' 分 ', h: ' 小时 ' },
    en: { ms: ' ms', s: ' s', min: ' min ', h: ' h ' },
  };
  const pad = (n, width) => String(n).padStart(width, '0');

  // "480 毫秒", "12.345 秒", "3 分 05.123 秒", "2 小时 03 分 05 秒" (or English).
  function formatDuration(ms, lang) {
    const u = UNITS[lang] || UNITS.zh;
    if (ms < 1000) return ms + u.ms;
    const h = Math.floor(ms / 3600000);
    const min = Math.floor(ms / 60000) % 60;
    const s = Math.floor(ms / 1000) % 60;
    const milli = ms % 1000;
    if (h > 0) return h + u.h + pad(min, 2) + u.min + pad(s, 2) + u.s.trimEnd();
    if (min > 0) return min + u.min + pad(s, 2) + '.' + pad(milli, 3) + u.s.trimEnd();
    return s + '.' + pad(milli, 3) + u.s;
  }

  // { date: "2026-12-11", time: "14:35:22.512" } in UTC or in the local zone.
  function formatClock(ms, utc) {
    const d = new Date(ms);
    const get = utc
      ? [d.getUTCFullYear(), d.getUTCMonth(), d.getUTCDate(), d.getUTCHours(), d.getUTCMinutes(), d.getUTCSeconds()]
      : [d.getFullYear(), d.getMonth(), d.getDate(), d.getHours(), d.getMinutes(), d.getSeconds()];
    const [y, mo, day, h, mi, s] = get;
    return {
      date: `${pad(y, 4)}-${pad(mo + 1, 2)}-${pad(day, 2)}`,
      time: `${pad(h, 2)}:${pad(mi, 2)}:${pad(s, 2)}.${pad(d.getUTCMilliseconds(), 3)}`,
    };
  }

  // "UTC+08:00" for the local zone's offset at that time.
  function zoneOffset(ms) {
    const minutes = -new Date(ms).getTimezoneOffset();
    const sign = minutes < 0 ? '-' : '+';
    const a = Math.abs(minutes);
    return `UTC${sign}${pad(Math.floor(a / 60), 2)}:${pad(a % 60, 2)}`;
  }

  // A handle as Windows tools show it: 32 bits, hex.
  function handleHex(handle) {
    return '0x' + (handle >>> 0).toString(16).toUpperCase().padStart(8, '0');
  }

  // Text of a saved file: UTF-16 when it starts with a byte order mark (what
  // Notepad saves as "Unicode"), UTF-8 when it is valid UTF-8, else GBK (what
  // a Chinese Windows saves as "ANSI").
  function decodeFile(bytes) {
    if (bytes[0] === 0xff && bytes[1] === 0xfe) {
      return { text: new TextDecoder('utf-16le').decode(bytes), encoding: 'UTF-16 LE' };
    }
    if (bytes[0] === 0xfe && bytes[1] === 0xff) {
      return { text: new TextDecoder('utf-16be').decode(bytes), encoding: 'UTF-16 BE' };
    }
    try {
      return { text: new TextDecoder('utf-8', { fatal: true }).decode(bytes), encoding: 'UTF-8' };
    } catch (e) {
      return { text: new TextDecoder('gbk').decode(bytes), encoding: 'GBK' };
    }
  }

  return { BRIEF_MS, MAX_COPY_LINES, parseHistory, summarize, combine, programKey, formatDuration, formatClock,
    zoneOffset, handleHex, decodeFile, fileName };
});
