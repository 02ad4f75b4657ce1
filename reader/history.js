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

  // One record from its text (lines of a broken title joined with "\n"):
  // { record } or { problem }.
  function readRecord(text, line) {
    const fields = text.split('|');
    const problem = headProblem(fields) ||
      (fields.length < 5 ? { reason: 'tooFewFields', count: fields.length } : null);
    if (problem) return { problem };
    const handle = Number(fields[1].trim());
    const path = fields[fields.length - 1];
    return {
      record: {
        line,
        time: Number(fields[0].trim()),
        handle,
        className: fields[2],
        title: fields.slice(3, -1).join('|'),
        path,
        program: fileName(path),
        // The program's record for "no foreground window" has handle 0.
        desktop: handle === 0,
      },
    };
  }

  // Reads a pasted or loaded history. Line numbers count the lines of the text
  // as given (CR LF, CR and LF each end one). Returns
  //   records:    the records read, in the order given (never reordered),
  //               each with hold (ms until the next record; null for the last,
  //               which held the focus until the copy) and brief;
  //   problems:   [{ line, reason, text, ... }] for each line that cannot be read;
  //   outOfOrder: [{ line, previousLine }] where a time is earlier than the one before;
  //   empty:      true when the text holds nothing but white space.
  function parseHistory(text) {
    const lines = String(text ?? '').split(/\r\n|\r|\n/)
      .map((raw, i) => ({ number: i + 1, text: raw.trim() }))
      .filter((l) => l.text !== '');
    const records = [];
    const problems = [];
    const report = (line, problem) => problems.push({ line: line.number, text: line.text, ...problem });
    const unreadable = (line) => report(line, headProblem(line.text.split('|')) ||
      { reason: 'tooFewFields', count: countBars(line.text) + 1 });

    // A title may hold line breaks: a line that does not start with a time and
    // a handle goes on with the title of the record before it. The record then
    // ends at the last such line that ends in a path field; lines after that,
    // or before any record, cannot be read. A line with all five fields but no
    // readable time or handle is a damaged record of its own, not a title.
    let open = null;
    const close = () => {
      if (!open) return;
      const { start, rest } = open;
      open = null;
      let taken = 0;
      if (countBars(start.text) >= 3) {
        for (let i = rest.length; i > 0; i--) {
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
      } else if (countBars(line.text) >= 4 || !open) {
        close();
        unreadable(line);
      } else {
        open.rest.push(line);
      }
    }
    close();
    problems.sort((a, b) => a.line - b.line);

    const outOfOrder = [];
    records.forEach((r, i) => {
      const next = records[i + 1];
      r.hold = next ? next.time - r.time : null;
      r.brief = r.hold !== null && r.hold >= 0 && r.hold < BRIEF_MS;
      if (next && r.hold < 0) outOfOrder.push({ line: next.line, previousLine: r.line });
    });
    return { records, problems, outOfOrder, empty: lines.length === 0 };
  }

  // Records of one program share a key: its path (Windows paths ignore case);
  // the desktop has its own.
  function programKey(record) {
    return record.desktop ? '\u0000desktop' : record.path.toLowerCase();
  }

  // Per program: how often it took the focus, its total and shortest known
  // hold (the last record's is not known), and how many holds were brief.
  // Programs with a brief hold come first, shortest first; then the rest,
  // longest total first.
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
      if ((a.brief > 0) !== (b.brief > 0)) return a.brief > 0 ? -1 : 1;
      return a.brief > 0 ? a.shortest - b.shortest : b.total - a.total;
    });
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

  // Text of a saved file: UTF-8 when it is valid UTF-8, else GBK (what a
  // Chinese Windows saves as "ANSI").
  function decodeFile(bytes) {
    try {
      return { text: new TextDecoder('utf-8', { fatal: true }).decode(bytes), encoding: 'UTF-8' };
    } catch (e) {
      return { text: new TextDecoder('gbk').decode(bytes), encoding: 'GBK' };
    }
  }

  return { BRIEF_MS, parseHistory, summarize, programKey, formatDuration, formatClock,
    zoneOffset, handleHex, decodeFile, fileName };
});
