// Saves a picture of the reader page for the README, showing several
// histories dropped at once (the real one and two made from it):
//   node tests/reader/screenshot.js [out.png]
// (default: docs/reader.png).
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { Browser } = require('./chromium.js');
const { REAL, MADE } = require('./made.js');

const root = path.join(__dirname, '..', '..');
const out = process.argv[2] || path.join(root, 'docs', 'reader.png');

(async () => {
  const browser = await Browser.launch();
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'reader-shot-'));
  try {
    const files = [['user-a.txt', REAL], ['user-b.txt', MADE[0]], ['user-c.txt', MADE[1]]].map(([name, text]) => {
      fs.writeFileSync(path.join(dir, name), text);
      return path.join(dir, name);
    });
    const page = await browser.newPage();
    await page.start();
    await page.send('Emulation.setTimezoneOverride', { timezoneId: 'Asia/Shanghai' });
    await page.send('Emulation.setDeviceMetricsOverride', { width: 1280, height: 900, deviceScaleFactor: 1, mobile: false });
    await page.goto(pathToFileURL(path.join(root, 'reader', 'index.html')).href);
    const data = { items: [], files, dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver', 'drop']) {
      await page.send('Input.dispatchDragEvent', { type, x: 600, y: 400, data });
    }
    await page.waitFor(`document.querySelectorAll('.history').length === 3 &&
      document.getElementById('histories').getAttribute('aria-busy') === 'false'`, 'three histories');
    // Drawn in full, not only what is in view.
    await page.eval(`document.querySelectorAll('.history').forEach((h) => { h.style.contentVisibility = 'visible'; })`);
    const height = await page.eval('document.documentElement.scrollHeight');
    await page.send('Emulation.setDeviceMetricsOverride', { width: 1280, height, deviceScaleFactor: 1, mobile: false });
    const shot = await page.send('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(out, Buffer.from(shot.data, 'base64'));
    if (page.errors.length) throw new Error(page.errors.join('\n'));
    console.log(`screenshot: ${out}`);
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
    await browser.close();
  }
})().catch((e) => { console.error(e.message); process.exit(1); });
