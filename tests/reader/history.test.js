// Reading the copied history and working out holds, without a browser.
'use strict';
process.env.TZ = 'Asia/Shanghai';  // before any Date use: local times below are UTC+8

const { test } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const H = require('../../reader/history.js');

const fixture = (name) => fs.readFileSync(path.join(__dirname, 'fixtures', name));

// The fields a case checks, picked from a record.
function fields(record) {
  const { line, time, handle, className, title, path: p, desktop, hold } = record;
  return { line, time, handle, className, title, path: p, desktop, hold, brief: record.brief };
}

function rec(line, time, handle, className, title, p, hold, extra = {}) {
  return { line, time, handle, className, title, path: p, desktop: false, hold,
    brief: hold !== null && hold >= 0 && hold < 1000, ...extra };
}

// Twenty lines, 1.5 s apart except two short ones (999 ms is brief, 1000 ms is not).
const twentyTimes = [];
for (let i = 0, t = 1797085315000; i < 20; i++) {
  twentyTimes.push(t);
  t += i === 6 ? 999 : i === 12 ? 1000 : 1500;
}
const twenty = twentyTimes.map((t, i) => `${t}|${1000 + i}|Cls${i}|Title ${i}|C:\\p${i % 3}.exe`).join('\r\n') + '\r\n';

const cases = [
  {
    name: 'a "|" in the title stays in the title; the path is after the last "|"',
    text: '1000|65780|UpdateNoticePopup|后台更新 | 正在检查|Z:\\tmp\\UpdateNotice.exe\n2000|7|C|a||C:\\a.exe\n',
    records: [
      rec(1, 1000, 65780, 'UpdateNoticePopup', '后台更新 | 正在检查', 'Z:\\tmp\\UpdateNotice.exe', 1000),
      rec(2, 2000, 7, 'C', 'a|', 'C:\\a.exe', null),
    ],
  },
  {
    name: 'LF inside a title (as pasted) joins the lines of that title',
    text: '1000|1|Edit|first\nsecond|C:\\a.exe\n1400|2|B|t|C:\\b.exe',
    records: [rec(1, 1000, 1, 'Edit', 'first\nsecond', 'C:\\a.exe', 400), rec(3, 1400, 2, 'B', 't', 'C:\\b.exe', null)],
  },
  {
    name: 'CR LF and a lone CR inside titles of a file with CR LF line ends',
    text: '1000|1|Edit|a\r\nb|C:\\a.exe\r\n2000|2|B|x\ry\r\nz|\r\n',
    records: [rec(1, 1000, 1, 'Edit', 'a\nb', 'C:\\a.exe', 1000), rec(3, 2000, 2, 'B', 'x\ny\nz', '', null)],
  },
  {
    name: 'a title broken over lines, then words that are no record',
    text: '1000|1|Edit|first\nsecond|C:\\a.exe\nThanks | Bob\nSee you',
    records: [rec(1, 1000, 1, 'Edit', 'first\nsecond', 'C:\\a.exe', null)],
    problems: [{ line: 3, reason: 'timeNotNumber', value: 'Thanks' }, { line: 4, reason: 'timeNotNumber', value: 'See you' }],
  },
  {
    name: 'a negative handle and a negative time',
    text: '-5000|-2144861034|Chrome_WidgetWin_1|Inbox - Mail|C:\\Program Files\\App\\app.exe\n-4000|0||系统桌面|',
    records: [
      rec(1, -5000, -2144861034, 'Chrome_WidgetWin_1', 'Inbox - Mail', 'C:\\Program Files\\App\\app.exe', 1000),
      rec(2, -4000, 0, '', '系统桌面', '', null, { desktop: true }),
    ],
  },
  {
    name: 'an empty path and the desktop line',
    text: '1796999722512|2425078|Notepad|(未命名) - 记事本|\n1796999725031|0||系统桌面|\n',
    records: [
      rec(1, 1796999722512, 2425078, 'Notepad', '(未命名) - 记事本', '', 2519),
      rec(2, 1796999725031, 0, '', '系统桌面', '', null, { desktop: true }),
    ],
  },
  {
    name: 'lines out of time order are said to be so and kept in their order',
    text: '3000|1|A|a|C:\\a.exe\n1000|2|B|b|C:\\b.exe\n2500|3|C|c|C:\\c.exe',
    records: [
      rec(1, 3000, 1, 'A', 'a', 'C:\\a.exe', -2000),
      rec(2, 1000, 2, 'B', 'b', 'C:\\b.exe', 1500),
      rec(3, 2500, 3, 'C', 'c', 'C:\\c.exe', null),
    ],
    outOfOrder: [{ line: 2, previousLine: 1 }],
  },
  {
    name: 'one line holds the focus until the copy',
    text: '1796999722512|2425078|Notepad|x|C:\\windows\\system32\\notepad.exe\r\n',
    records: [rec(1, 1796999722512, 2425078, 'Notepad', 'x', 'C:\\windows\\system32\\notepad.exe', null)],
  },
  {
    name: 'twenty lines: each hold lasts until the next line; under 1000 ms is brief',
    text: twenty,
    records: twentyTimes.map((t, i) => rec(i + 1, t, 1000 + i, `Cls${i}`, `Title ${i}`, `C:\\p${i % 3}.exe`,
      i < 19 ? twentyTimes[i + 1] - t : null)),
  },
  {
    name: 'surrounding white space and empty lines are ignored',
    text: '  \n  1000|1|A|t|C:\\a.exe  \n\n\t2000 | 2 |B|t|C:\\b.exe\n\n',
    records: [rec(2, 1000, 1, 'A', 't', 'C:\\a.exe', 1000), rec(4, 2000, 2, 'B', 't', 'C:\\b.exe', null)],
  },
  {
    name: 'each unreadable line is reported with its number; the others are still read',
    text: [
      '1000|1|A|t|C:\\a.exe',
      '|2|B|t|C:\\b.exe',
      '12:30:01|3|C|t|C:\\c.exe',
      '2000|x|D|t|C:\\d.exe',
      '3000|4|E',
      '3500|5|E|title only',
      '4000|99999999999|F|t|C:\\f.exe',
      '99999999999999999|6|G|t|C:\\g.exe',
      '5000|7|H|t|C:\\h.exe',
      '6000||I|t|C:\\i.exe',
      'abc|1|x',
    ].join('\n'),
    // Lines 4 to 7 and 10 give a time: the holds around them end there.
    records: [rec(1, 1000, 1, 'A', 't', 'C:\\a.exe', 1000), rec(9, 5000, 7, 'H', 't', 'C:\\h.exe', 1000)],
    problems: [
      { line: 2, reason: 'noTime' },
      { line: 3, reason: 'timeNotNumber', value: '12:30:01' },
      { line: 4, reason: 'handleNotNumber', value: 'x' },
      { line: 5, reason: 'tooFewFields', count: 3 },
      { line: 6, reason: 'tooFewFields', count: 4 },
      { line: 7, reason: 'handleOutOfRange', value: '99999999999' },
      { line: 8, reason: 'timeOutOfRange', value: '99999999999999999' },
      { line: 10, reason: 'noHandle' },
      { line: 11, reason: 'timeNotNumber', value: 'abc' },
    ],
  },
  {
    name: 'garbage: no record at all',
    text: 'Hello Bob,\nhere | is the text\n',
    records: [],
    problems: [
      { line: 1, reason: 'timeNotNumber', value: 'Hello Bob,' },
      { line: 2, reason: 'timeNotNumber', value: 'here' },
    ],
  },
  { name: 'an empty paste', text: '', records: [], empty: true },
  { name: 'a paste of white space only', text: ' \r\n\t\n', records: [], empty: true },
];

test('reading pasted histories', async (t) => {
  for (const c of cases) {
    await t.test(c.name, () => {
      const parsed = H.parseHistory(c.text);
      assert.deepEqual(parsed.records.map(fields), c.records);
      const problems = parsed.problems.map(({ line, reason, value, count }) =>
        ({ line, reason, ...(value !== undefined && { value }), ...(count !== undefined && { count }) }));
      assert.deepEqual(problems, c.problems || []);
      assert.deepEqual(parsed.outOfOrder, c.outOfOrder || []);
      assert.equal(parsed.empty, c.empty || false);
    });
  }
});

test('the real history from the program under Wine', () => {
  const parsed = H.parseHistory(fixture('real-history.txt').toString('utf8'));
  assert.equal(parsed.records.length, 9);
  assert.deepEqual(parsed.problems, []);
  assert.deepEqual(parsed.outOfOrder, []);
  assert.deepEqual(parsed.records.filter((r) => r.brief).map((r) => [r.line, r.program, r.hold]),
    [[4, 'UpdateNotice.exe', 304], [5, 'winecfg.exe', 255], [8, '', 51]]);
  assert.equal(parsed.records[7].desktop, true);
  assert.equal(parsed.records[3].title, '后台更新 | 正在检查');

  const summary = H.summarize(parsed.records).map((s) =>
    [s.desktop ? 'desktop' : s.program, s.count, s.total, s.shortest, s.brief]);
  assert.deepEqual(summary, [
    ['winecfg.exe', 3, 9260, 255, 1],
    ['UpdateNotice.exe', 1, 304, 304, 1],
    ['desktop', 1, 51, 51, 1],  // a window closed, nothing in front yet: after the programs
    ['notepad.exe', 4, 20837, 4337, 0],  // its last hold, until the copy, is not known
  ]);
});

// A copy the program made under code page 1252, as pasted from its Unicode
// text: titles in scripts no code page holds together, emoji included.
const UNICODE_TITLES = ['季度报告.docx — Ελληνικά σημειώσεις', '🙂 更新通知 — アップデート',
  '季度报告.docx — Ελληνικά σημειώσεις', 'Привет — 日本語のページ 🎉', '🙂 更新通知 — アップデート',
  '季度报告.docx — Ελληνικά σημειώσεις'];

test('a real copy with titles outside every code page reads exactly, from a paste or a Unicode file', () => {
  const text = fixture('unicode-history.txt').toString('utf8');
  const parsed = H.parseHistory(text);
  assert.deepEqual(parsed.problems, []);
  assert.deepEqual(parsed.records.map((r) => r.title), UNICODE_TITLES);
  assert.deepEqual(parsed.records.filter((r) => r.brief).map((r) => [r.line, r.hold]), [[2, 165], [5, 102]]);
  assert.deepEqual(H.decodeFile(fixture('unicode-history.utf16.txt')), { text, encoding: 'UTF-16 LE' });
  assert.deepEqual(H.decodeFile(fixture('unicode-history.txt')), { text, encoding: 'UTF-8' });
});

test('summary: one program under paths that differ in case; a program seen only last', () => {
  const parsed = H.parseHistory([
    '0|1|A|a|C:\\App\\a.exe', '5000|2|A|b|c:\\app\\A.EXE', '5200|3|B|b|', '9000|4|C|c|C:\\c.exe',
  ].join('\n'));
  assert.deepEqual(H.summarize(parsed.records).map((s) => [s.program, s.count, s.total, s.shortest, s.brief]), [
    ['a.exe', 2, 5200, 200, 1],  // brief holds first
    ['', 1, 3800, 3800, 0],
    ['c.exe', 1, 0, null, 0],
  ]);
});

test('durations, clock times, zone and handles', async (t) => {
  const durations = [
    [0, 'zh', '0 毫秒'], [999, 'zh', '999 毫秒'], [1000, 'zh', '1.000 秒'], [12345, 'zh', '12.345 秒'],
    [185123, 'zh', '3 分 05.123 秒'], [7385000, 'zh', '2 小时 03 分 05 秒'],
    [999, 'en', '999 ms'], [59999, 'en', '59.999 s'], [60000, 'en', '1 min 00.000 s'], [90061001, 'en', '25 h 01 min 01 s'],
  ];
  for (const [ms, lang, expected] of durations) {
    await t.test(`${ms} ms in ${lang}`, () => assert.equal(H.formatDuration(ms, lang), expected));
  }
  const clocks = [
    [1796999722512, true, { date: '2026-12-11', time: '14:35:22.512' }],
    [1796999722512, false, { date: '2026-12-11', time: '22:35:22.512' }],
    [1797010522512, false, { date: '2026-12-12', time: '01:35:22.512' }],
    [0, true, { date: '1970-01-01', time: '00:00:00.000' }],
    [-1, true, { date: '1969-12-31', time: '23:59:59.999' }],
  ];
  for (const [ms, utc, expected] of clocks) {
    await t.test(`clock of ${ms}${utc ? ' in UTC' : ' here'}`, () => assert.deepEqual(H.formatClock(ms, utc), expected));
  }
  await t.test('zone offset', () => assert.equal(H.zoneOffset(1796999722512), 'UTC+08:00'));
  const handles = [[0, '0x00000000'], [131220, '0x00020094'], [-1, '0xFFFFFFFF'], [-2144861034, '0x80280496']];
  for (const [handle, expected] of handles) {
    await t.test(`handle ${handle}`, () => assert.equal(H.handleHex(handle), expected));
  }
});

test('a saved file is read as UTF-8 when it is, else as GBK', () => {
  const utf8 = fixture('real-history.txt');
  const gbk = fixture('real-history.gbk.txt');
  assert.deepEqual(H.decodeFile(utf8), { text: utf8.toString('utf8'), encoding: 'UTF-8' });
  assert.deepEqual(H.decodeFile(gbk), { text: utf8.toString('utf8'), encoding: 'GBK' });
  const withBom = Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), utf8]);
  assert.deepEqual(H.decodeFile(withBom), { text: utf8.toString('utf8'), encoding: 'UTF-8' });
});

test('the page texts: both languages have every text with the same placeholders', () => {
  const TEXTS = require('../../reader/texts.js');
  const placeholders = (s) => (s.match(/\{\w+\}/g) || []).sort();
  assert.deepEqual(Object.keys(TEXTS.en).sort(), Object.keys(TEXTS.zh).sort());
  for (const key of Object.keys(TEXTS.zh)) {
    assert.deepEqual(placeholders(TEXTS.en[key]), placeholders(TEXTS.zh[key]), key);
  }
  // Every reason the reader gives for a bad line has its text.
  const reasons = new Set(cases.flatMap((c) => H.parseHistory(c.text).problems.map((p) => p.reason)));
  assert.deepEqual([...reasons].sort(), ['handleNotNumber', 'handleOutOfRange', 'noHandle', 'noTime',
    'timeNotNumber', 'timeOutOfRange', 'tooFewFields']);
  for (const reason of reasons) assert.ok(TEXTS.zh[reason], reason);
});

// Lines of a copy: [time, handle, class, title, path] each, CR LF after each line.
const copy = (rows) => rows.map((r) => r.join('|') + '\r\n').join('');
const A = (t) => [t, 11, 'A', 'a', 'C:\\a.exe'];
const B = (t) => [t, 22, 'B', 'b', 'C:\\b.exe'];
const DESK = (t) => [t, 0, '', '系统桌面', ''];

test('a line that is not a record never changes how its neighbours are read', async (t) => {
  const cases = [
    ['a line of only "|" after a good line', '1000|1|A|t|C:\\a.exe\n|\n2000|2|B|u|C:\\b.exe',
      [[1, 't', 'C:\\a.exe', 1000], [3, 'u', 'C:\\b.exe', null]], [[2, 'noTime']]],
    ['words ending in a path after a good line', '1000|1|A|t|C:\\a.exe\nsee|C:\\x.exe\n',
      [[1, 't', 'C:\\a.exe', null]], [[2, 'timeNotNumber']]],
    ['"|" after the desktop line', '1000|0||系统桌面|\r\n|\r\n',
      [[1, '系统桌面', '', null]], [[2, 'noTime']]],
    ['a broken title still joins when its first line has no path yet', '1000|1|Edit|first\nsecond|C:\\a.exe\n|\n',
      [[1, 'first\nsecond', 'C:\\a.exe', null]], [[3, 'noTime']]],
  ];
  for (const [name, text, records, problems] of cases) {
    await t.test(name, () => {
      const parsed = H.parseHistory(text);
      assert.deepEqual(parsed.records.map((r) => [r.line, r.title, r.path, r.hold]), records);
      assert.deepEqual(parsed.problems.map((p) => [p.line, p.reason]), problems);
    });
  }
});

test('a rejected line with a readable time ends the hold before it; what follows is unknown', async (t) => {
  const cases = [
    ['a bad handle between two windows', '1000|1|A|a|C:\\a.exe\n1500|x|T|thief|C:\\t.exe\n1800|2|B|b|C:\\b.exe',
      [[1, 500], [3, null]], [[2, 1500, 300, true]]],
    ['too few fields, then the last window', '1000|1|A|a|C:\\a.exe\n4000|9|T\n9000|2|B|b|C:\\b.exe',
      [[1, 3000], [3, null]], [[2, 4000, 5000, false]]],
    ['after the last window: the unknown one held until the copy', '1000|1|A|a|C:\\a.exe\n1200|99999999999|T|t|C:\\t.exe',
      [[1, 200]], [[2, 1200, null, false]]],
    ['a damaged time out of order is listed but not placed', '1000|1|A|a|C:\\a.exe\n5|x|T|t|C:\\t.exe\n2000|2|B|b|C:\\b.exe',
      [[1, 1000], [3, null]], []],
    ['no readable time: nothing to place', '1000|1|A|a|C:\\a.exe\nabc|x|T|t|C:\\t.exe\n2000|2|B|b|C:\\b.exe',
      [[1, 1000], [3, null]], []],
  ];
  for (const [name, text, holds, gaps] of cases) {
    await t.test(name, () => {
      const parsed = H.parseHistory(text);
      assert.deepEqual(parsed.records.map((r) => [r.line, r.hold]), holds);
      assert.deepEqual((parsed.gaps || []).map((g) => [g.line, g.time, g.hold, g.brief]), gaps);
      assert.equal(parsed.problems.length, 1);
      const entries = parsed.copies[0].entries.map((e) => [e.line, e.unknown === true]);
      assert.deepEqual(entries, [...holds.map(([line]) => [line, false]), ...gaps.map(([line]) => [line, true])]
        .sort((a, b) => a[0] - b[0]));
    });
  }
});

test('copies pasted back to back are read apart', async (t) => {
  const twelveThenEighteen = [];
  for (let i = 0; i < 30; i++) twelveThenEighteen.push((i % 2 ? A : B)(1000 + i * 1500 + (i >= 12 ? 300000 : 0)));
  const cases = [
    ['the next copy an hour later', copy([A(0), B(2000), A(2300)]) + copy([B(3602300), A(3605000)]),
      [[1, 2, 3], [4, 5]], [[4, 'gap']]],
    ['the same copy twice', copy([A(0), B(6000), A(6300)]) + copy([A(0), B(6000), A(6300)]),
      [[1, 2, 3], [4, 5, 6]], [[4, 'back']]],
    ['an hour on the desktop (the screen locked) is one copy', copy([A(0), DESK(1000), A(3601000), B(3601500)]),
      [[1, 2, 3, 4]], []],
    ['a clock put back 2 s is one copy, out of order', copy([A(5000), B(3000), A(4000)]),
      [[1, 2, 3]], []],
    ['30 lines are two copies, cut at the longest step', copy(twelveThenEighteen),
      [[...Array(12).keys()].map((i) => i + 1), [...Array(18).keys()].map((i) => i + 13)], [[13, 'count']]],
  ];
  for (const [name, text, lines, splits] of cases) {
    await t.test(name, () => {
      const parsed = H.parseHistory(text);
      assert.deepEqual((parsed.copies || [parsed]).map((c) => c.records.map((r) => r.line)), lines);
      assert.deepEqual((parsed.splits || []).map((s) => [s.line, s.why]), splits);
      // Each copy's last window held the focus until that copy was taken.
      for (const c of parsed.copies) assert.equal(c.records[c.records.length - 1].hold, null);
      assert.equal(parsed.records.filter((r) => r.hold === null).length, lines.length);
    });
  }
});

test('a file saved as UTF-16 with a byte order mark', async (t) => {
  const text = fixture('real-history.txt').toString('utf8');
  const le = Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(text, 'utf16le')]);
  const be = Buffer.from(le);
  be.swap16();
  for (const [name, bytes, encoding] of [['LE', le, 'UTF-16 LE'], ['BE', be, 'UTF-16 BE']]) {
    await t.test(name, () => assert.deepEqual(H.decodeFile(bytes), { text, encoding }));
  }
});

test('the desktop is handle 0 with nothing else; it is not ranked as a thief above real programs', async (t) => {
  const desktops = [
    ['1000|0||系统桌面|', true],
    ['1000|0|||', true],
    ['1000|0|Chrome_WidgetWin_1|Mail|C:\\c.exe', false],
    ['1000|0||Mail|', false],
    ['1000|0|||C:\\c.exe', false],
  ];
  for (const [line, desktop] of desktops) {
    await t.test(line, () => assert.equal(H.parseHistory(line).records[0].desktop, desktop));
  }
  await t.test('a brief desktop hold comes after the real programs', () => {
    const parsed = H.parseHistory(copy([A(0), DESK(1000), B(1010), A(1900), B(5000)]));
    assert.deepEqual(H.summarize(parsed.records).map((s) => [s.desktop ? 'desktop' : s.program, s.brief]),
      [['b.exe', 1], ['desktop', 1], ['a.exe', 0]]);
  });
});

test('what the reader says without being asked', async (t) => {
  const cases = [
    ['times in seconds', copy([A(1797085315), B(1797085320)]), { seconds: 1 }],
    ['times years apart', copy([A(978307200000), DESK(978307201000), B(1797085315000)]),
      { yearsApart: [978307200000, 1797085315000] }],
    ['a plain copy', copy([A(1797085315000), B(1797085320000)]), {}],
  ];
  for (const [name, text, expected] of cases) {
    await t.test(name, () => {
      const notes = H.parseHistory(text).notes || {};
      assert.deepEqual({
        ...(notes.seconds && { seconds: notes.seconds.line }),
        ...(notes.yearsApart && { yearsApart: [notes.yearsApart.from, notes.yearsApart.to] }),
      }, expected);
    });
  }
});

test('several histories: the program brief in the most of them comes first', () => {
  const P = (t) => [t, 5, 'P', 'popup', 'C:\\Tools\\Pop.exe'];
  const U = (t) => [t, 8, 'U', 'u', 'C:\\u.exe'];
  const histories = [
    copy([A(0), P(5000), B(5300), DESK(9000), A(9010), B(15000)]),
    copy([B(0), [2000, 6, 'P', 'popup', 'c:\\tools\\pop.exe'], A(2250), U(6000), B(6020), A(12000)]),
    copy([A(0), U(7000), B(7005), U(9000), B(9001), P(12000), A(12400), B(16000)]),
  ].map((text, i) => ({ name: `h${i + 1}`, records: H.parseHistory(text).records }));
  const combined = H.combine(histories);
  assert.deepEqual(combined.filter((c) => c.brief > 0).map((c) => [c.desktop ? 'desktop' : c.program, c.histories,
    c.brief, c.shortest, c.path]), [
    ['Pop.exe', 3, 3, 250, 'C:\\Tools\\Pop.exe'],
    ['u.exe', 2, 3, 1, 'C:\\u.exe'],
    ['desktop', 1, 1, 10, ''],
  ]);
  assert.deepEqual(combined[0].holds.map((h) => [h.history, h.line, h.time, h.hold]),
    [[0, 2, 5000, 300], [1, 2, 2000, 250], [2, 6, 12000, 400]]);
  assert.deepEqual(combined.filter((c) => c.brief === 0).map((c) => [c.program, c.seen]), [['a.exe', 3], ['b.exe', 3]]);
});
