// The reader page: reads what is pasted or dropped and shows it as a
// timeline, a summary per program and a table of the lines. Every text from
// the history goes into the page as text, never as markup.
(function () {
  'use strict';
  const H = window.QorinHistory;
  const TEXTS = window.QorinTexts;

  // Distinct on white and under white labels; red is kept for brief holds.
  const PALETTE = ['#2f6db5', '#2e8b57', '#b5651d', '#7b4fa6', '#1b8a8f',
    '#a23b72', '#5d6d1e', '#3d5a80', '#8d6e63', '#4a4a8a'];
  const DESKTOP_COLOUR = '#9aa0a6';
  const MAX_PROBLEMS_LISTED = 50;
  const MAX_FILE_BYTES = 1 << 20;

  const state = { lang: 'zh', utc: false, fileNote: null };
  const $ = (id) => document.getElementById(id);

  function t(key, params) {
    return TEXTS[state.lang][key].replace(/\{(\w+)\}/g, (_, name) => String(params[name]));
  }

  // A new element with properties and children (strings become text nodes).
  function el(tag, props, ...children) {
    const node = document.createElement(tag);
    Object.assign(node, props || {});
    node.append(...children.filter((c) => c !== null && c !== undefined));
    return node;
  }

  function shorten(text, max) {
    return text.length > max ? text.slice(0, max - 1) + '…' : text;
  }

  function programLabel(r) {
    if (r.desktop) return t('desktop');
    return r.program || t('unknownProgram');
  }

  function holdText(r) {
    if (r.hold === null) return t('untilCopy');
    if (r.hold < 0) return t('outOfOrderCell');
    return H.formatDuration(r.hold, state.lang);
  }

  function clock(ms) {
    return H.formatClock(ms, state.utc);
  }

  // Colours by program, in order of first appearance.
  function colours(records) {
    const map = new Map();
    for (const r of records) {
      const key = H.programKey(r);
      if (!map.has(key)) map.set(key, r.desktop ? DESKTOP_COLOUR : PALETTE[map.size % PALETTE.length]);
    }
    return map;
  }

  function details(r) {
    const c = clock(r.time);
    return [
      programLabel(r) + (r.path ? '  ' + r.path : ''),
      r.title,
      `${c.date} ${c.time} · ${holdText(r)}`,
      `${t('handle')} ${r.handle} (${H.handleHex(r.handle)}) · ${r.className}`,
    ].join('\n');
  }

  function renderTexts() {
    document.documentElement.lang = state.lang === 'zh' ? 'zh-CN' : 'en';
    document.title = t('title');
    for (const node of document.querySelectorAll('[data-text]')) node.textContent = t(node.dataset.text);
    for (const node of document.querySelectorAll('[data-placeholder]')) node.placeholder = t(node.dataset.placeholder);
    $('lang').textContent = t('otherLanguage');
    $('lang').lang = state.lang === 'zh' ? 'en' : 'zh-CN';
  }

  function renderZone(records) {
    if (state.utc) {
      $('zone').textContent = t('zoneUtc');
      return;
    }
    const name = Intl.DateTimeFormat().resolvedOptions().timeZone || '';
    const offset = H.zoneOffset(records.length ? records[0].time : Date.now());
    const zone = !name ? offset : state.lang === 'zh' ? `${name}（${offset}）` : `${name} (${offset})`;
    $('zone').textContent = t('zoneLocal', { zone });
  }

  function renderMessages(parsed) {
    const box = $('messages');
    box.replaceChildren();
    if (parsed.empty) {
      box.append(el('p', { className: 'note empty' }, t('emptyHint')));
      return;
    }
    if (parsed.records.length === 0) {
      box.append(el('p', { className: 'note error not-history' }, t('notHistory')));
    }
    for (const o of parsed.outOfOrder) {
      box.append(el('p', { className: 'note warning out-of-order' }, t('outOfOrder', o)));
    }
    if (parsed.problems.length > 0) {
      const list = el('ul', { className: 'problems' });
      for (const p of parsed.problems.slice(0, MAX_PROBLEMS_LISTED)) {
        const why = t(p.reason, { value: shorten(p.value || '', 40), count: p.count });
        const item = el('li', null, t('problemLine', { line: p.line, why }));
        // The line itself, unless the reason already quotes all of it.
        if (p.value !== p.text) item.append(' ', el('code', null, shorten(p.text, 120)));
        item.dataset.line = p.line;
        list.append(item);
      }
      if (parsed.problems.length > MAX_PROBLEMS_LISTED) {
        list.append(el('li', null, t('moreProblems', { n: parsed.problems.length - MAX_PROBLEMS_LISTED })));
      }
      box.append(el('div', { className: 'note warning bad-lines' },
        el('p', null, t('problemsHead', { n: parsed.problems.length })), list));
    }
  }

  // One bar from the first line's time to the last's, then a short tail for
  // the last window, whose hold ends at the copy (a time the lines do not give).
  function renderTimeline(records, colourOf) {
    const box = $('timeline');
    box.replaceChildren();
    const times = records.map((r) => r.time);
    const first = Math.min(...times);
    const last = Math.max(...times);
    const span = last - first;
    const tail = span > 0 ? 8 : 100;
    const scale = span > 0 ? (100 - tail) / span : 0;

    const marks = el('div', { className: 'marks' });
    const bar = el('div', { className: 'bar' });
    const drawn = [];
    for (const r of records) {
      if (r.hold !== null && r.hold < 0) continue;  // out of order: no place on the bar
      const isLast = r.hold === null;
      const left = isLast ? 100 - tail : (r.time - first) * scale;
      const width = isLast ? tail : r.hold * scale;
      const seg = el('div', {
        className: 'seg' + (r.brief ? ' brief' : '') + (isLast ? ' last' : '') + (r.desktop ? ' desktop' : ''),
        title: details(r),
      });
      seg.dataset.line = r.line;
      seg.style.left = left + '%';
      seg.style.width = width + '%';
      seg.style.setProperty('--colour', colourOf.get(H.programKey(r)));
      const label = el('span', { className: 'label' }, programLabel(r));
      seg.append(label);
      drawn.push({ seg, label, width });
      bar.append(seg);
      if (r.brief) {
        const mark = el('div', { className: 'brief-mark', title: details(r) }, '▼');
        mark.dataset.line = r.line;
        mark.style.left = left + width / 2 + '%';
        marks.append(mark);
      }
    }

    // Lines out of order can make segments overlap: the shorter stays on top.
    drawn.sort((a, b) => b.width - a.width).forEach(({ seg }, i) => { seg.style.zIndex = String(i + 1); });

    const from = clock(first);
    const to = clock(last);
    const axis = el('div', { className: 'axis' },
      el('span', { className: 'from' }, from.time),
      el('span', { className: 'to' }, span > 0 ? to.time : ''),
      el('span', { className: 'copy' }, '→ ' + t('untilCopy')));
    axis.querySelector('.to').style.right = tail + '%';
    const sameDay = from.date === to.date;
    const summary = el('p', { className: 'span' }, t('span', {
      n: records.length,
      from: `${from.date} ${from.time}`,
      to: `${sameDay ? '' : to.date + ' '}${to.time}`,
      duration: H.formatDuration(span, state.lang),
    }));
    box.append(summary, marks, bar, axis);
    // Labels only where they fit.
    for (const { seg, label } of drawn) {
      if (label.offsetWidth > seg.clientWidth) label.remove();
    }
    const end = axis.querySelector('.to');
    const copy = axis.querySelector('.copy');
    if (span > 0 && copy.offsetLeft < end.offsetLeft + end.offsetWidth + 8) copy.remove();
  }

  function swatch(colour) {
    const s = el('span', { className: 'swatch' });
    s.style.background = colour;
    return s;
  }

  function cell(text, className) {
    return el('td', { className }, text);
  }

  function renderSummary(records, colourOf) {
    const lastKey = H.programKey(records[records.length - 1]);
    const head = el('tr', null, ...['colProgram', 'colCount', 'colTotal', 'colShortest', 'colBrief']
      .map((k) => el('th', null, t(k))));
    const rows = H.summarize(records).map((s) => {
      const known = s.shortest !== null;
      let total = known ? H.formatDuration(s.total, state.lang) : '—';
      if (s.key === lastKey) total = known ? t('plusUntilCopy', { total }) : t('untilCopy');
      const name = s.desktop ? t('desktop') : s.program || t('unknownProgram');
      const row = el('tr', { className: s.brief > 0 ? 'brief' : '' },
        el('td', { title: s.path }, swatch(colourOf.get(s.key)), name),
        cell(String(s.count), 'num'),
        cell(total, 'num'),
        cell(known ? H.formatDuration(s.shortest, state.lang) : '—', 'num'),
        cell(s.brief > 0 ? String(s.brief) : '', 'num'));
      return row;
    });
    $('summary').replaceChildren(el('thead', null, head), el('tbody', null, ...rows));
  }

  function renderRecords(records, colourOf) {
    const dates = new Set(records.map((r) => clock(r.time).date));
    const showDate = dates.size > 1;
    const lateLines = new Set();
    const cols = ['colLine', ...(showDate ? ['colDate'] : []), 'colTime', 'colHold',
      'colHandle', 'colHex', 'colClass', 'colTitle', 'colProgram'];
    const head = el('tr', null, ...cols.map((k) => el('th', null, t(k))));
    records.forEach((r, i) => {
      if (i > 0 && r.time < records[i - 1].time) lateLines.add(r.line);
    });
    const rows = records.map((r) => {
      const c = clock(r.time);
      const hold = cell(holdText(r), 'num hold');
      if (r.brief) hold.append(' ', el('span', { className: 'tag' }, t('brief')));
      const program = el('td', { className: 'program', title: r.path },
        swatch(colourOf.get(H.programKey(r))), programLabel(r));
      const row = el('tr', null,
        cell(String(r.line), 'num line'),
        showDate ? cell(c.date, 'date') : null,
        cell(c.time, 'time'),
        hold,
        cell(String(r.handle), 'num'),
        cell(H.handleHex(r.handle), 'hex'),
        cell(r.className, 'class'),
        cell(r.title, 'title-text'),
        program);
      row.dataset.line = r.line;
      row.classList.toggle('brief', r.brief);
      row.classList.toggle('desktop', r.desktop);
      row.classList.toggle('out-of-order', lateLines.has(r.line));
      return row;
    });
    $('records').replaceChildren(el('thead', null, head), el('tbody', null, ...rows));
  }

  function render() {
    renderTexts();
    const parsed = H.parseHistory($('paste').value);
    const { records } = parsed;
    renderZone(records);
    $('file-note').textContent = state.fileNote ? t(state.fileNote.key, state.fileNote) : '';
    renderMessages(parsed);
    const shown = records.length > 0;
    for (const id of ['timeline-section', 'summary-section', 'records-section']) $(id).hidden = !shown;
    if (!shown) return;
    const colourOf = colours(records);
    renderTimeline(records, colourOf);
    renderSummary(records, colourOf);
    renderRecords(records, colourOf);
  }

  function loadFile(file) {
    const done = (text, note) => {
      if (text !== null) $('paste').value = text;
      state.fileNote = note;
      render();
    };
    if (file.size > MAX_FILE_BYTES) {
      done(null, { key: 'fileTooLarge', name: file.name });
      return;
    }
    file.arrayBuffer().then(
      (buffer) => {
        const { text, encoding } = H.decodeFile(new Uint8Array(buffer));
        done(text, { key: 'fileRead', name: file.name, encoding });
      },
      () => done(null, { key: 'fileFailed', name: file.name }));
  }

  // The whole page takes a dropped file; without this the browser would open it.
  window.addEventListener('dragover', (e) => {
    e.preventDefault();
    document.body.classList.add('dragging');
  }, true);
  window.addEventListener('dragleave', (e) => {
    if (!e.relatedTarget) document.body.classList.remove('dragging');
  }, true);
  window.addEventListener('drop', (e) => {
    e.preventDefault();
    document.body.classList.remove('dragging');
    const file = e.dataTransfer && e.dataTransfer.files[0];
    if (file) {
      loadFile(file);
    } else if (e.dataTransfer) {
      $('paste').value = e.dataTransfer.getData('text/plain');
      state.fileNote = null;
      render();
    }
  }, true);

  $('paste').addEventListener('input', () => {
    state.fileNote = null;
    render();
  });
  $('clear').addEventListener('click', () => {
    $('paste').value = '';
    state.fileNote = null;
    render();
    $('paste').focus();
  });
  $('utc').addEventListener('change', () => {
    state.utc = $('utc').checked;
    render();
  });
  $('lang').addEventListener('click', () => {
    state.lang = state.lang === 'zh' ? 'en' : 'zh';
    render();
  });
  let resizeTimer = 0;
  window.addEventListener('resize', () => {
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(render, 100);  // label fitting depends on the width
  });

  render();
})();
