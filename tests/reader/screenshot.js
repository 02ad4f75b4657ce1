// Saves a picture of the reader page showing a history, for the README:
//   node tests/reader/screenshot.js [history.txt] [out.png]
// (defaults: the real history in fixtures/, docs/reader.png).
'use strict';
const fs = require('node:fs');
const path = require('node:path');
const { pathToFileURL } = require('node:url');
const { Browser } = require('./chromium.js');

const root = path.join(__dirname, '..', '..');
const historyFile = process.argv[2] || path.join(__dirname, 'fixtures', 'real-history.txt');
const out = process.argv[3] || path.join(root, 'docs', 'reader.png');

(async () => {
  const browser = await Browser.launch();
  try {
    const page = await browser.newPage();
    await page.start();
    await page.send('Emulation.setTimezoneOverride', { timezoneId: 'Asia/Shanghai' });
    await page.send('Emulation.setDeviceMetricsOverride', { width: 1200, height: 800, deviceScaleFactor: 1, mobile: false });
    await page.goto(pathToFileURL(path.join(root, 'reader', 'index.html')).href);
    const text = fs.readFileSync(historyFile, 'utf8');
    // As a paste: the browser turns CR LF into LF.
    await page.eval(`(() => { const box = document.getElementById('paste');
      box.value = ${JSON.stringify(text)}; box.dispatchEvent(new Event('input')); })()`);
    const height = await page.eval('document.documentElement.scrollHeight');
    await page.send('Emulation.setDeviceMetricsOverride', { width: 1200, height, deviceScaleFactor: 1, mobile: false });
    const { data } = await page.send('Page.captureScreenshot', { format: 'png' });
    fs.writeFileSync(out, Buffer.from(data, 'base64'));
    if (page.errors.length) throw new Error(page.errors.join('\n'));
    console.log(`screenshot: ${out}`);
  } finally {
    await browser.close();
  }
})().catch((e) => { console.error(e.message); process.exit(1); });
