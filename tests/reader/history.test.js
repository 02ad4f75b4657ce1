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
    records: [rec(1, 1000, 1, 'A', 't', 'C:\\a.exe', 4000), rec(9, 5000, 7, 'H', 't', 'C:\\h.exe', null)],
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
    ['desktop', 1, 51, 51, 1],
    ['winecfg.exe', 3, 9260, 255, 1],
    ['UpdateNotice.exe', 1, 304, 304, 1],
    ['notepad.exe', 4, 20837, 4337, 0],  // its last hold, until the copy, is not known
  ]);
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
