// Histories made for the page's tests and the README's picture, from the real
// one taken under Wine: the same programs at other times, with other thieves.
'use strict';
const fs = require('node:fs');
const path = require('node:path');

const REAL = fs.readFileSync(path.join(__dirname, 'fixtures', 'real-history.txt'), 'utf8');
const NOTEPAD = [131220, 'Notepad', '(未命名) - 记事本', 'C:\\windows\\system32\\notepad.exe'];
const WINECFG = [65730, '#32770', 'Wine 设置', 'C:\\windows\\system32\\winecfg.exe'];
const UPDATE = [65780, 'UpdateNoticePopup', '后台更新 | 正在检查', 'Z:\\tmp\\reader-driver\\UpdateNotice.exe'];
const DESKTOP = [0, '', '系统桌面', ''];

// A copy as the program writes it: [ms after start, window] pairs, CR LF after each line.
function copy(start, steps) {
  return steps.map(([after, [handle, className, title, p]]) =>
    `${start + after}|${handle}|${className}|${title}|${p}`).join('\r\n') + '\r\n';
}

// Two more users' copies: UpdateNotice.exe steals the focus in both.
const MADE = [
  copy(1797092100000, [[0, WINECFG], [6200, NOTEPAD], [14800, UPDATE], [15212, NOTEPAD], [27400, WINECFG],
    [31050, NOTEPAD]]),
  copy(1797171000000, [[0, NOTEPAD], [9000, DESKTOP], [9040, NOTEPAD], [21000, UPDATE], [21187, WINECFG],
    [25000, NOTEPAD]]),
];

module.exports = { REAL, MADE, copy, NOTEPAD, WINECFG, UPDATE, DESKTOP };
