// The reader page in headless Chromium, loaded from file:// as the staff open
// it: a real paste (clipboard, Ctrl+V), a real file drop, the switches.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { Browser } = require('./chromium.js');
const { MADE, copy, NOTEPAD, WINECFG, UPDATE, DESKTOP } = require('./made.js');

const PAGE_URL = pathToFileURL(path.join(__dirname, '..', '..', 'reader', 'index.html')).href;
const FIXTURES = path.join(__dirname, 'fixtures');
const REAL_HISTORY = fs.readFileSync(path.join(FIXTURES, 'real-history.txt'), 'utf8');

let browser;
before(async () => { browser = await Browser.launch(); });
after(async () => { if (browser) await browser.close(); });

// A fresh tab on the page in the Shanghai zone; records every request it makes.
async function openPage(width = 1200, height = 900) {
  const page = await browser.newPage();
  page.requests = [];
  browser.onEvent((method, params, session) => {
    if (session === page.sessionId && method === 'Network.requestWillBeSent') page.requests.push(params.request.url);
  });
  await page.start();
  await page.send('Network.enable');
  await page.send('Emulation.setTimezoneOverride', { timezoneId: 'Asia/Shanghai' });
  await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
  await browser.send('Browser.grantPermissions',
    { permissions: ['clipboardReadWrite', 'clipboardSanitizedWrite'], origin: 'file://' });
  await page.goto(PAGE_URL);
  return page;
}

async function key(page, modifiers, keyName, code, commands) {
  const vk = keyName.toUpperCase().charCodeAt(0);
  await page.send('Input.dispatchKeyEvent', { type: 'keyDown', modifiers, key: keyName, code, windowsVirtualKeyCode: vk, commands });
  await page.send('Input.dispatchKeyEvent', { type: 'keyUp', modifiers, key: keyName, code, windowsVirtualKeyCode: vk });
}

// Puts the text on the clipboard and pastes it over the box's content with Ctrl+A, Ctrl+V.
async function paste(page, text) {
  const written = await page.eval(`navigator.clipboard.writeText(${JSON.stringify(text)}).then(() => true)`);
  assert.equal(written, true);
  await page.eval(`document.getElementById('paste').focus()`);
  await key(page, 2, 'a', 'KeyA', ['selectAll']);
  await key(page, 2, 'v', 'KeyV', ['paste']);
}

// The table's rows as arrays of cell texts.
function rows(page) {
  return page.eval(`[...document.querySelectorAll('#histories .records tbody tr')].map((tr) => [...tr.cells].map((c) => c.textContent))`);
}

async function click(page, selector) {
  await page.eval(`document.querySelector(${JSON.stringify(selector)}).click()`);
}

function assertNoErrors(page) {
  assert.deepEqual(page.errors, [], 'console errors or exceptions in the page');
  assert.deepEqual(page.requests.filter((url) => !url.startsWith('file://')), [], 'requests that leave the page');
}

test('a pasted real history: rows, brief holds marked, summary, switches', async () => {
  const page = await openPage();
  assert.equal(await page.eval(`document.querySelector('.note.empty') !== null`), true, 'empty page shows the hint');

  await paste(page, REAL_HISTORY);
  await page.waitFor(`document.querySelectorAll('#histories .records tbody tr').length === 9`, 'nine rows');
  // The browser turned the program's CR LF into LF on paste.
  assert.equal(await page.eval(`document.getElementById('paste').value.includes('\\r')`), false);

  const table = await rows(page);
  assert.deepEqual(table[0], ['1', '22:21:55.685', '4.337 秒', '131220', '0x00020094', 'Notepad',
    '(未命名) - 记事本', 'notepad.exe']);
  assert.deepEqual(table[3], ['4', '22:22:15.555', '304 毫秒 短暂', '65780', '0x000100F4', 'UpdateNoticePopup',
    '后台更新 | 正在检查', 'UpdateNotice.exe']);
  assert.deepEqual(table[7], ['8', '22:22:26.086', '51 毫秒 短暂', '0', '0x00000000', '', '系统桌面', '桌面（没有前台窗口）']);
  assert.deepEqual(table[8].slice(0, 3), ['9', '22:22:26.137', '直到复制']);
  assert.equal(await page.eval(`document.querySelector('#histories .records tbody tr:nth-child(4) td.program').title`),
    'Z:\\tmp\\reader-driver\\UpdateNotice.exe');
  assert.match(await page.eval(`document.getElementById('zone').textContent`), /Asia\/Shanghai.*UTC\+08:00/);

  // Timeline: every line has a segment, the three brief ones marked.
  assert.deepEqual(await page.eval(`[...document.querySelectorAll('.bar .seg')].map((s) => s.dataset.line)`),
    ['1', '2', '3', '4', '5', '6', '7', '8', '9']);
  assert.deepEqual(await page.eval(`[...document.querySelectorAll('.bar .seg.brief')].map((s) => s.dataset.line)`),
    ['4', '5', '8']);
  assert.deepEqual(await page.eval(`[...document.querySelectorAll('.brief-mark')].map((s) => s.dataset.line)`),
    ['4', '5', '8']);
  assert.match(await page.eval(`document.querySelector('.seg[data-line="4"]').title`), /UpdateNotice\.exe[^]*304 毫秒/);
  // Labels only where they fit: none on the brief ones, one on the longest.
  const labels = await page.eval(`[...document.querySelectorAll('.bar .seg')].map((s) => s.textContent)`);
  assert.deepEqual([labels[2], labels[3], labels[4], labels[7]], ['notepad.exe', '', '', '']);
  // Segments follow each other across the bar without overlapping.
  const edges = await page.eval(`[...document.querySelectorAll('.bar .seg')].map((s) => [s.style.left, s.style.width].map(parseFloat))`);
  for (let i = 1; i < edges.length; i++) assert.ok(Math.abs(edges[i - 1][0] + edges[i - 1][1] - edges[i][0]) < 0.01);  // percent, as the style reads back

  // Summary: brief holds first, shortest first, the desktop's after the programs'.
  const summary = await page.eval(`[...document.querySelectorAll('.history .summary tbody tr')].map((tr) => [...tr.cells].map((c) => c.textContent))`);
  assert.deepEqual(summary, [
    ['winecfg.exe', '3', '9.260 秒', '255 毫秒', '1'],
    ['UpdateNotice.exe', '1', '304 毫秒', '304 毫秒', '1'],
    ['桌面（没有前台窗口）', '1', '51 毫秒', '51 毫秒', '1'],  // the desktop after the programs
    ['notepad.exe', '4', '20.837 秒 + 直到复制', '4.337 秒', ''],
  ]);

  await click(page, '#utc');
  assert.equal(await page.eval(`document.getElementById('zone').textContent`), '时间按 UTC 显示');
  assert.equal((await rows(page))[0][1], '14:21:55.685');

  await click(page, '#lang');
  assert.equal(await page.eval(`document.querySelector('h1').textContent`), 'QorinSPY focus history reader');
  assert.equal(await page.eval(`document.documentElement.lang`), 'en');
  const english = await rows(page);
  assert.deepEqual(english[3].slice(2, 3), ['304 ms brief']);
  assert.deepEqual(english[8].slice(2, 3), ['until the copy']);
  await click(page, '#lang');
  assert.equal(await page.eval(`document.querySelector('h1').textContent`), 'QorinSPY 焦点记录阅读器');
  assertNoErrors(page);
});

test('unreadable lines are listed by number; the readable ones still show', async () => {
  const page = await openPage();
  const lines = REAL_HISTORY.split('\r\n');
  lines.splice(1, 0, '12:30:01|65730|#32770|Wine 设置|C:\\windows\\system32\\winecfg.exe');
  lines.splice(4, 0, '1797085326999|131220|Notepad');
  await paste(page, lines.join('\r\n'));
  await page.waitFor(`document.querySelectorAll('#histories .records tbody tr').length === 10`, 'ten rows');
  const problems = await page.eval(`[...document.querySelectorAll('.bad-lines li')].map((li) => [li.dataset.line, li.textContent])`);
  assert.equal(problems.length, 2);
  assert.equal(problems[0][0], '2');
  assert.match(problems[0][1], /^第 2 行：时间不是数字（“12:30:01”）/);
  assert.equal(problems[1][0], '5');
  assert.match(problems[1][1], /^第 5 行：字段太少.*只有 3 个/);
  // Line 5 gives its time: an unknown window held the focus from then on.
  const table = await rows(page);
  assert.deepEqual(table.map((r) => r[0]), ['1', '3', '4', '5', '6', '7', '8', '9', '10', '11']);
  assert.deepEqual([table[2][2], table[3][2], table[3][7]], ['559 毫秒 短暂', '8.556 秒', '未知（此行无法读取）']);
  assert.match(await page.eval(`document.querySelector('.records tr[data-line="5"] td.program').title`),
    /^第 5 行：字段太少.*只有 3 个$/);
  assert.equal(await page.eval(`document.querySelector('.seg[data-line="5"]').classList.contains('unknown')`), true);

  // Lines out of order are said to be so, and kept where they are.
  await paste(page, '3000|1|A|a|C:\\a.exe\n1000|2|B|b|C:\\b.exe\n');
  await page.waitFor(`document.querySelector('.out-of-order') !== null`, 'the out-of-order note');
  assert.match(await page.eval(`document.querySelector('.note.out-of-order').textContent`), /第 2 行.*第 1 行/);
  assert.deepEqual((await rows(page)).map((r) => r[2]), ['乱序', '直到复制']);

  // Lines across midnight in the reader's zone show the date.
  await paste(page, '1797004200000|1|A|a|C:\\a.exe\n1797005400000|2|B|b|C:\\b.exe');
  await page.waitFor(`document.querySelector('.records th:nth-child(2)').textContent === '日期'`, 'a date column');
  assert.deepEqual((await rows(page)).map((r) => r.slice(1, 3)), [['2026-12-11', '23:50:00.000'], ['2026-12-12', '00:10:00.000']]);

  // Text that is not a history says so and shows no table.
  await paste(page, 'Hello,\nthe focus went away twice today.');
  await page.waitFor(`document.querySelector('.not-history') !== null`, 'the not-a-history note');
  assert.equal(await page.eval(`document.querySelector('.records, .timeline') === null`), true);
  assertNoErrors(page);
});

test('a pasted copy with titles outside every code page shows them exactly', async () => {
  const page = await openPage();
  await paste(page, fs.readFileSync(path.join(FIXTURES, 'unicode-history.txt'), 'utf8'));
  await page.waitFor(`document.querySelectorAll('#histories .records tbody tr').length === 6`, 'six rows');
  const table = await rows(page);
  assert.deepEqual(table.map((row) => row[6]), ['季度报告.docx — Ελληνικά σημειώσεις', '🙂 更新通知 — アップデート',
    '季度报告.docx — Ελληνικά σημειώσεις', 'Привет — 日本語のページ 🎉', '🙂 更新通知 — アップデート',
    '季度报告.docx — Ελληνικά σημειώσεις']);
  assert.deepEqual(await page.eval(`[...document.querySelectorAll('.bar .seg.brief')].map((s) => s.dataset.line)`),
    ['2', '5']);
  assertNoErrors(page);
});

test('a dropped file saved as GBK reads as Chinese text', async () => {
  const page = await openPage();
  const data = { items: [], files: [path.join(FIXTURES, 'real-history.gbk.txt')], dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop']) {
    await page.send('Input.dispatchDragEvent', { type, x: 600, y: 400, data });
  }
  await page.waitFor(`document.querySelectorAll('#histories .records tbody tr').length === 9`, 'nine rows from the file');
  assert.equal(await page.eval(`document.getElementById('file-note').textContent`),
    '已读取文件 real-history.gbk.txt（GBK 编码）');
  assert.equal((await rows(page))[1][6], 'Wine 设置');
  assertNoErrors(page);
});

// ---- Several histories -------------------------------------------------------

// Files written for one test, in a folder of their own; returns their paths.
function writeFiles(files) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'reader-files-'));
  after(() => fs.rmSync(dir, { recursive: true, force: true }));
  return files.map(([name, bytes]) => {
    fs.writeFileSync(path.join(dir, name), bytes);
    return path.join(dir, name);
  });
}

async function drop(page, files) {
  const data = { items: [], files, dragOperationsMask: 1 };
  for (const type of ['dragEnter', 'dragOver', 'drop']) {
    await page.send('Input.dispatchDragEvent', { type, x: 600, y: 100, data });
  }
}

function shown(page, n) {
  return page.waitFor(`document.querySelectorAll('.history').length === ${n} &&
    document.getElementById('histories').getAttribute('aria-busy') === 'false'`, `${n} histories`);
}

const cellsOf = (selector) => `[...document.querySelectorAll(${JSON.stringify(selector)})]
  .map((tr) => [...tr.cells].map((c) => c.textContent))`;

async function mouse(page, type, x, y) {
  await page.send('Input.dispatchMouseEvent', { type, x, y, button: 'left', clickCount: type === 'mouseMoved' ? 0 : 1 });
}

async function centreOf(page, selector) {
  return page.eval(`(() => { const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2, width: r.width, top: r.top, bottom: r.bottom }; })()`);
}

test('several files dropped at once: each its own history, one combined summary ranking the common culprit', async () => {
  const page = await openPage();
  const utf16 = Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from(MADE[1], 'utf16le')]);
  await drop(page, writeFiles([['user-a.txt', REAL_HISTORY], ['user-b.txt', MADE[0]], ['user-c.txt', utf16]]));
  await shown(page, 3);
  assert.deepEqual(await page.eval(`[...document.querySelectorAll('.history-name')].map((h) => h.textContent)`),
    ['user-a.txt 9 行', 'user-b.txt 6 行', 'user-c.txt 6 行']);
  assert.equal(await page.eval(`document.getElementById('file-note').textContent`),
    '已读取文件 user-a.txt（UTF-8 编码）、已读取文件 user-b.txt（UTF-8 编码）、已读取文件 user-c.txt（UTF-16 LE 编码）');
  assert.deepEqual(await page.eval(`document.querySelectorAll('.history .timeline').length`), 3);
  // The program brief in every history comes first, with its full path in view.
  assert.deepEqual(await page.eval(cellsOf('#overview tbody tr')), [
    ['UpdateNotice.exeZ:\\tmp\\reader-driver\\UpdateNotice.exe', '3 / 3 份', '3', '187 毫秒'],
    ['winecfg.exeC:\\windows\\system32\\winecfg.exe', '1 / 3 份', '1', '255 毫秒'],
    ['桌面（没有前台窗口）', '2 / 3 份', '2', '40 毫秒'],
  ]);

  // A refused file says so, and what was read stays.
  const big = Buffer.alloc((1 << 20) + 1, 0x41);
  await drop(page, writeFiles([['huge.txt', big], ['letter.txt', 'Dear support,\r\nit happened again.\r\n']]));
  await page.waitFor(`document.querySelectorAll('.note.refused').length === 2`, 'two refusals');
  assert.deepEqual(await page.eval(`[...document.querySelectorAll('.note.refused')].map((n) => n.textContent)`), [
    '没有读入新内容：文件 huge.txt 太大，不像是 QorinSPY 的信息',
    '没有读入新内容：文件 letter.txt 不是 QorinSPY 的记录',
  ]);
  await shown(page, 3);
  assertNoErrors(page);
});

test('pastes one after another, and two copies in one paste, are read as separate histories', async () => {
  const page = await openPage();
  await paste(page, REAL_HISTORY);
  await shown(page, 1);
  // A second paste into the box, the caret at the end: another history.
  await page.eval(`navigator.clipboard.writeText(${JSON.stringify(MADE[0] + MADE[1])})`);
  await page.eval(`(() => { const box = document.getElementById('paste'); box.focus();
    box.setSelectionRange(box.value.length, box.value.length); })()`);
  await key(page, 2, 'v', 'KeyV', ['paste']);
  await shown(page, 3);
  assert.deepEqual(await page.eval(`[...document.querySelectorAll('.history-name')].map((h) => h.textContent)`),
    ['粘贴 1 9 行', '粘贴 2（第 1 份，共 2 份） 6 行', '粘贴 2（第 2 份，共 2 份） 6 行']);
  assert.match(await page.eval(`document.querySelector('.note.split').textContent`),
    /^粘贴 2 看来是 2 份记录接在一起，已分开读取：第 7 行与上一行相隔 21 小时 54 分 28 秒。$/);
  // The first copy's last window held the focus until that copy, not until the next one began.
  assert.deepEqual(await page.eval(`[...document.querySelectorAll('.history[data-history="1"] .records tbody tr')]
    .map((tr) => tr.cells[2].textContent).slice(-1)`), ['直到复制']);
  assert.equal(await page.eval(`document.getElementById('paste').value`), (MADE[0] + MADE[1]).replace(/\r\n/g, '\n'));

  // More than 20 lines, times in seconds, years apart: said once, at the top.
  const many = [];
  for (let i = 0; i < 25; i++) many.push([i * 2000, i % 2 ? NOTEPAD : WINECFG]);
  await paste(page, copy(1797092100000, many) + copy(978307200000, [[0, NOTEPAD], [5000, WINECFG]]) +
    copy(1797092100, [[0, NOTEPAD], [3, WINECFG]]));
  await page.waitFor(`document.querySelectorAll('.note.years-apart').length === 1`, 'the notes');
  assert.deepEqual(await page.eval(`[...document.querySelectorAll('#messages .note')].map((n) => n.className)`),
    ['note warning split', 'note warning seconds', 'note warning years-apart']);
  assert.match(await page.eval(`document.querySelector('.note.split').textContent`), /^粘贴 2 有 29 行，而一份记录最多 20 行：已按 4 份分开读取/);
  assert.match(await page.eval(`document.querySelector('.note.seconds').textContent`), /第 28 行的 1797092100 按毫秒是 1970-01-21/);

  // The same copy again: shown, said so, and counted once.
  await page.eval(`navigator.clipboard.writeText(${JSON.stringify(REAL_HISTORY)})`);
  await page.eval(`(() => { const box = document.getElementById('paste'); box.setSelectionRange(box.value.length, box.value.length); })()`);
  await key(page, 2, 'v', 'KeyV', ['paste']);
  await page.waitFor(`document.querySelector('.note.duplicate') !== null`, 'the duplicate note');
  assert.equal(await page.eval(`document.querySelector('.note.duplicate').textContent`), '粘贴 3 与 粘贴 1 完全相同，汇总中只算一次。');
  assert.equal(await page.eval(`document.querySelector('#overview tbody tr td:nth-child(2)').textContent`), '1 / 5 份');
  assertNoErrors(page);
});

test('linked views: a ▼ or a segment leads to its row; a switch shows brief holds only; brief paths in view', async () => {
  const page = await openPage(1200, 400);
  await drop(page, writeFiles([['user-a.txt', REAL_HISTORY], ['user-b.txt', MADE[0]]]));
  await shown(page, 2);
  const row = `.history[data-history="1"] tr[data-line="3"]`;
  const inView = (selector) => page.eval(`(() => { const r = document.querySelector('${selector}').getBoundingClientRect();
    return r.top >= 0 && r.bottom <= innerHeight; })()`);
  const clickOn = async (timeline, selector) => {
    await page.eval(`document.querySelector('${timeline}').scrollIntoView({ block: 'start' })`);
    const at = await centreOf(page, selector);
    await mouse(page, 'mousePressed', at.x, at.y);
    await mouse(page, 'mouseReleased', at.x, at.y);
  };
  await clickOn('.history[data-history="1"] .timeline', '.history[data-history="1"] .brief-mark[data-line="3"]');
  await page.waitFor(`document.querySelector('${row}').classList.contains('picked')`, 'the row picked');
  assert.equal(await inView(row), true, 'the row scrolled into view');
  assert.equal(await page.eval(`document.querySelector('.history[data-history="1"] .seg[data-line="3"]').classList.contains('picked')`), true);

  // A click on a segment of the other history moves the pick there.
  const row6 = '.history[data-history="0"] tr[data-line="6"]';
  await clickOn('.history[data-history="0"] .timeline', '.history[data-history="0"] .seg[data-line="6"]');
  await page.waitFor(`document.querySelector('${row6}').classList.contains('picked')`, 'row 6');
  assert.equal(await inView(row6), true, 'row 6 scrolled into view');
  assert.equal(await page.eval(`document.querySelectorAll('.picked').length`), 2);

  // A row of the combined summary leads to that program's first brief hold.
  await page.eval(`window.scrollTo(0, 0)`);
  await click(page, '#overview tbody tr:first-child td');
  const row4 = '.history[data-history="0"] tr[data-line="4"]';
  assert.equal(await page.eval(`document.querySelector('${row4}').classList.contains('picked')`), true);
  assert.equal(await inView(row4), true, 'row 4 scrolled into view');
  await clickOn('.history[data-history="0"] .timeline', '.history[data-history="0"] .seg[data-line="6"]');

  // A brief hold's program cell shows the full path without hovering.
  assert.equal(await page.eval(`getComputedStyle(document.querySelector('${row} td.program'), '::after').content`),
    JSON.stringify(UPDATE[3]));

  await click(page, '#brief-only');
  const visible = await page.eval(`[...document.querySelectorAll('.records tbody tr')].filter((tr) => tr.offsetParent !== null)
    .map((tr) => tr.closest('.history').dataset.history + ':' + tr.dataset.line)`);
  assert.deepEqual(visible, ['0:4', '0:5', '0:6', '0:8', '1:3']);  // 0:6 stays: it is the one picked
  await click(page, '#brief-only');
  assert.equal(await page.eval(`[...document.querySelectorAll('.records tbody tr')].filter((tr) => tr.offsetParent !== null).length`), 15);
  assertNoErrors(page);
});

test('the summary for the ticket is copied in the page\'s language', async () => {
  const page = await openPage();
  await drop(page, writeFiles([['user-a.txt', REAL_HISTORY], ['user-b.txt', MADE[0]], ['user-c.txt', MADE[1]]]));
  await shown(page, 3);
  const copyAndRead = async () => {
    await page.eval(`navigator.clipboard.writeText('')`);
    const button = await centreOf(page, '#copy-summary');
    await mouse(page, 'mousePressed', button.x, button.y);
    await mouse(page, 'mouseReleased', button.x, button.y);
    await page.waitFor(`document.getElementById('copy-note').textContent !== ''`, 'the copy');
    return page.eval(`navigator.clipboard.readText()`);
  };
  assert.equal(await copyAndRead(), [
    'QorinSPY 焦点记录摘要：共读取 3 份记录（user-a.txt、user-b.txt、user-c.txt）。',
    '短暂（不到 1 秒）占有焦点的程序，出现在越多份记录里越靠前：',
    '1. UpdateNotice.exe：3 / 3 份记录，共 3 次，最短 187 毫秒',
    '   路径：Z:\\tmp\\reader-driver\\UpdateNotice.exe',
    '   时间（UTC）：2026-12-12 14:22:15.555（user-a.txt 第 4 行）、2026-12-12 16:15:14.800（user-b.txt 第 3 行）、' +
      '2026-12-13 14:10:21.000（user-c.txt 第 4 行）',
    '2. winecfg.exe：1 / 3 份记录，共 1 次，最短 255 毫秒',
    '   路径：C:\\windows\\system32\\winecfg.exe',
    '   时间（UTC）：2026-12-12 14:22:15.859（user-a.txt 第 5 行）',
    '3. 桌面（没有前台窗口）：2 / 3 份记录，共 2 次，最短 40 毫秒',
    '   （桌面的短暂占有：窗口关闭后、新窗口到前台之前的空档，通常不是抢焦点的程序）',
    '   时间（UTC）：2026-12-12 14:22:26.086（user-a.txt 第 8 行）、2026-12-13 14:10:09.000（user-c.txt 第 2 行）',
    '',
  ].join('\n'));
  assert.equal(await page.eval(`document.getElementById('copy-note').textContent`), '摘要已复制到剪贴板，可以粘贴到工单或聊天里。');
  await click(page, '#lang');
  const english = await copyAndRead();
  assert.match(english, /^QorinSPY focus history summary: 3 histories read \(user-a\.txt, user-b\.txt, user-c\.txt\)\.\n/);
  assert.match(english, /\n1\. UpdateNotice\.exe: in 3 of 3 histories, 3 times, shortest 187 ms\n   path: Z:\\tmp\\reader-driver\\UpdateNotice\.exe\n   times \(UTC\): 2026-12-12 14:22:15\.555 \(user-a\.txt, line 4\)/);
  assertNoErrors(page);
});

test('layout: a 5 ms hold in 30 s can be seen and pointed at; every column in view at 1280 px; no colour twice', async () => {
  const page = await openPage(1280);
  const steps = [[0, NOTEPAD], [15000, UPDATE], [15005, NOTEPAD], [30000, WINECFG]];
  // A title far longer than the row, one without a space, a long class and
  // program name, and thirteen programs in one history.
  steps.push([31000, [7, 'Long', '很长的标题 '.repeat(80), 'C:\\long\\long.exe']]);
  steps.push([34000, [8, 'HwndWrapper[DefaultDomain;;' + 'f'.repeat(60) + ']',
    'C:\\Users\\someone\\Documents\\' + 'quarterly-report-'.repeat(8) + 'final.docx',
    'C:\\Program Files\\WindowsApps\\Microsoft.WindowsNotificationCentreExperienceHost_cw5n1h2txyewy.exe']]);
  for (let i = 0; i < 11; i++) steps.push([40000 + i * 185123, [100 + i, `C${i}`, `t${i}`, `C:\\p\\prog${i}.exe`]]);
  await paste(page, copy(1797092100000, steps.slice(0, 4)) + copy(1797099100000, steps.slice(4)));
  await shown(page, 2);
  const seg = await centreOf(page, '.history[data-history="0"] .seg[data-line="2"]');
  assert.ok(seg.width >= 4, `the 5 ms segment is ${seg.width} px wide`);
  await mouse(page, 'mouseMoved', seg.x, seg.y);
  await page.waitFor(`document.querySelector('.seg:hover')?.dataset.line === '2'`, 'the 5 ms segment under the pointer');
  assert.match(await page.eval(`document.querySelector('.seg:hover').title`), /UpdateNotice\.exe[^]*5 毫秒/);

  const fit = await page.eval(`[...document.querySelectorAll('.records')].map((table) => {
    const box = table.parentElement.getBoundingClientRect();
    const cells = [...table.querySelectorAll('th')].map((th) => th.getBoundingClientRect());
    return { overflow: table.parentElement.scrollWidth - table.parentElement.clientWidth,
      outside: cells.filter((c) => c.right > box.right + 0.5 || c.width < 20).length,
      tallest: Math.max(...[...table.querySelectorAll('tbody tr')].map((tr) => tr.getBoundingClientRect().height)) };
  })`);
  for (const f of fit) {
    assert.equal(f.overflow, 0, 'no sideways scrolling');
    assert.equal(f.outside, 0, 'every column in view');
    assert.ok(f.tallest < 60, `a row ${f.tallest} px tall`);
  }
  assert.equal(await page.eval(`document.querySelector('.history[data-history="1"] tr[data-line="5"] td.title-text').title`),
    '很长的标题 '.repeat(80));

  const looks = await page.eval(`[...document.querySelectorAll('.history[data-history="1"] .summary .swatch')]
    .map((s) => { const c = getComputedStyle(s); return c.backgroundColor + ' ' + c.backgroundImage; })`);
  assert.equal(looks.length, 13);
  assert.equal(new Set(looks).size, looks.length, looks.join('\n'));

  // At 800 px the numbers of the summaries stay on one line each.
  await page.send('Emulation.setDeviceMetricsOverride', { width: 800, height: 900, deviceScaleFactor: 1, mobile: false });
  await page.waitFor(`document.querySelector('.bar').clientWidth < 760`, 'the narrower page');
  await shown(page, 2);
  const broken = await page.eval(`[...document.querySelectorAll('.summary td.num, #overview td.num')].filter((td) => {
    const range = document.createRange();
    range.selectNodeContents(td);
    return new Set([...range.getClientRects()].map((r) => Math.round(r.top))).size > 1;
  }).map((td) => td.textContent)`);
  assert.deepEqual(broken, []);
  assertNoErrors(page);
});

// ---- Size --------------------------------------------------------------------

// n lines as one long paste: twelve programs, holds of 0.2 to 6 s.
function longHistory(n) {
  const steps = [];
  let seed = 7;
  let at = 0;
  for (let i = 0; i < n; i++) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    const p = seed % 12;
    steps.push([at, [1000 + p, `Class${p}`, `Window ${p} · ${i}`, `C:\\Program Files\\App${p}\\app${p}.exe`]]);
    at += 200 + (seed >> 8) % 5800;
  }
  return copy(1797092100000, steps);
}

// Pastes the text with Ctrl+V; resolves to the ms from the paste to the frame
// after the page has drawn every history.
async function timedPaste(page, text) {
  await page.eval(`navigator.clipboard.writeText(${JSON.stringify(text)}).then(() => true)`);
  await page.eval(`(() => {
    const box = document.getElementById('paste');
    box.focus();
    box.select();
    window.timing = new Promise((resolve) => {
      window.addEventListener('paste', () => {
        const start = performance.now();
        performance.clearMarks('reader-shown');
        const check = () => {
          if (performance.getEntriesByName('reader-shown').length === 0) return requestAnimationFrame(check);
          requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - start)));
        };
        requestAnimationFrame(check);
      }, { capture: true, once: true });
    });
  })()`);
  await key(page, 2, 'v', 'KeyV', ['paste']);
  return page.eval('window.timing');
}

test('drawing lays the page out a few times, not once per segment', async () => {
  const page = await openPage();
  await page.send('Performance.enable');
  const layouts = async () => (await page.send('Performance.getMetrics')).metrics.find((m) => m.name === 'LayoutCount').value;
  const before = await layouts();
  await timedPaste(page, longHistory(400));
  const count = (await layouts()) - before;
  assert.ok(count < 20, `${count} layouts to show 400 lines`);
  assertNoErrors(page);
});

test('size: the time to show 20 and 20 000 lines, and the delay of typing at 1 000 (measured, not judged)', async (t) => {
  const page = await openPage();
  const figures = [];
  for (const n of [20, 20000]) {
    const ms = await timedPaste(page, longHistory(n));
    assert.equal(await page.eval(`document.querySelectorAll('.history').length`), n / 20);
    figures.push(`${n} lines shown in ${Math.round(ms)} ms (read as ${n / 20} ${n === 20 ? 'copy' : 'copies'})`);
  }
  // The first histories are drawn; the last is not, until it is scrolled to.
  const rows = (i) => page.eval(`document.querySelectorAll('.history[data-history="${i}"] .records tbody tr').length`);
  assert.equal(await rows(49), 20);
  assert.equal(await page.eval(`document.querySelector('.history[data-history="999"]') !== null`), true);
  assert.equal(await rows(999), 0, 'the last history drawn before it was scrolled to');
  await page.eval(`document.querySelector('.history[data-history="999"]').scrollIntoView()`);
  await page.waitFor(`document.querySelectorAll('.history[data-history="999"] .records tbody tr').length === 20`, 'the last history drawn');
  assert.match(await page.eval(`document.getElementById('file-note').textContent`), /^粘贴 1 有 20000 行，太长/);
  assertNoErrors(page);
  await page.send('Page.close');

  // Typing in a tab of its own, away from the clearing up after 20 000 lines.
  const typing = await openPage();
  await timedPaste(typing, longHistory(1000));
  await typing.eval(`(() => {
    window.longest = 0;
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) window.longest = Math.max(window.longest, e.duration);
    }).observe({ type: 'longtask' });
    const box = document.getElementById('paste');
    box.setSelectionRange(box.value.length, box.value.length);
  })()`);
  const typed = '1797099';
  const slowestKey = async (on) => {
    let slowest = 0;
    for (const c of typed) {
      const start = process.hrtime.bigint();
      await on.send('Input.insertText', { text: c });
      slowest = Math.max(slowest, Number(process.hrtime.bigint() - start) / 1e6);
    }
    return slowest;
  };
  const slowest = await slowestKey(typing);
  // Read again once typing pauses: the typed line is listed as one that cannot be read.
  await typing.waitFor(`document.querySelector('.bad-lines li[data-line="1001"]') !== null &&
    document.getElementById('histories').getAttribute('aria-busy') === 'false'`, 'the typed line read');
  const longest = await typing.eval('window.longest');
  // The same keys in a bare text box of the same lines: what the browser alone takes.
  const bare = await browser.newPage();
  await bare.start();
  await bare.eval(`(() => { const box = document.createElement('textarea'); box.wrap = 'off';
    box.style.cssText = 'width: 1150px; height: 8em; font: 12px/1.45 monospace'; document.body.append(box);
    box.value = ${JSON.stringify(longHistory(1000).replace(/\r\n/g, '\n'))}; box.focus();
    box.setSelectionRange(box.value.length, box.value.length); })()`);
  const baseline = await slowestKey(bare);
  figures.push(`typing at 1000 lines: slowest key ${slowest.toFixed(1)} ms (a bare text box of the same lines: ` +
    `${baseline.toFixed(1)} ms), longest task ${longest ? Math.round(longest) + ' ms' : 'under 50 ms (none reported)'}`);
  for (const f of figures) t.diagnostic(f);
  assertNoErrors(typing);
});
