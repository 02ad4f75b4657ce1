// The reader page in headless Chromium, loaded from file:// as the staff open
// it: a real paste (clipboard, Ctrl+V), a real file drop, the switches.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { Browser } = require('./chromium.js');

const PAGE_URL = pathToFileURL(path.join(__dirname, '..', '..', 'reader', 'index.html')).href;
const FIXTURES = path.join(__dirname, 'fixtures');
const REAL_HISTORY = fs.readFileSync(path.join(FIXTURES, 'real-history.txt'), 'utf8');

let browser;
before(async () => { browser = await Browser.launch(); });
after(async () => { if (browser) await browser.close(); });

// A fresh tab on the page in the Shanghai zone; records every request it makes.
async function openPage() {
  const page = await browser.newPage();
  page.requests = [];
  browser.onEvent((method, params, session) => {
    if (session === page.sessionId && method === 'Network.requestWillBeSent') page.requests.push(params.request.url);
  });
  await page.start();
  await page.send('Network.enable');
  await page.send('Emulation.setTimezoneOverride', { timezoneId: 'Asia/Shanghai' });
  await page.send('Emulation.setDeviceMetricsOverride', { width: 1200, height: 900, deviceScaleFactor: 1, mobile: false });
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
