// The reader page: reads what is pasted or dropped, one history per paste or
// file (or per copy found in one), and shows a combined summary on top, then
// each history as a timeline, a summary per program and a table of its lines.
// Every text from a history goes into the page as text, never as markup.
(function () {
  'use strict';
  const H = window.QorinHistory;
  const TEXTS = window.QorinTexts;

  // Distinct on white and under white labels; red is kept for brief holds.
  const PALETTE = ['#2f6db5', '#2e8b57', '#b5651d', '#7b4fa6', '#1b8a8f',
    '#a23b72', '#5d6d1e', '#3d5a80', '#8d6e63', '#4a4a8a'];
  // Past the palette, the same colours again under a pattern, then more hues:
  // no two programs on the page look alike.
  const PATTERNS = ['', 'pat-bars', 'pat-dots', 'pat-lines'];
  const DESKTOP_COLOUR = '#9aa0a6';
  const MAX_PROBLEMS_LISTED = 50;
  const MAX_SPLITS_LISTED = 5;
  const MAX_FILE_BYTES = 1 << 20;
  // Typing waits this long for the next key before the page is read again.
  const TYPING_PAUSE_MS = 250;
  // Histories are drawn in slices of about this long, so the page answers
  // between them however much was pasted.
  const SLICE_MS = 20;
  // The first histories are drawn at once (a slice at a time); those after
  // them only when scrolled near, so thousands of lines cost the page little.
  const DRAWN_AT_ONCE = 50;
  const DRAW_AHEAD = '1500px 0px';
  // A paste longer than this is read without going into the box: a text box
  // of thousands of lines takes the browser most of a second to lay out.
  const MAX_BOX_LINES = 2000;
  // Narrowest a segment is drawn, in pixels: a hold of a few milliseconds
  // stays visible and can be pointed at.
  const MIN_SEGMENT_PX = 2;
  const MIN_BRIEF_PX = 5;
  const MAX_TIMES_IN_TICKET = 5;

  const state = {
    lang: 'zh',
    utc: false,
    // What was read, in order: { kind: 'paste' | 'file', number | name, text }.
    // The paste in the box is the last paste; its text is the box's.
    sources: [],
    box: null,
    pastes: 0,
    fileNotes: [],
    refused: [],
    generation: 0,
  };
  const $ = (id) => document.getElementById(id);
  const parsedCache = new WeakMap();

  function t(key, params) {
    return TEXTS[state.lang][key].replace(/\{(\w+)\}/g, (_, name) => String(params[name]));
  }

  // A new element with properties and children (strings become text nodes).
  function el(tag, props, ...children) {
    const node = document.createElement(tag);
    if (props) Object.assign(node, props);
    node.append(...children.filter((c) => c !== null && c !== undefined));
    return node;
  }

  function shorten(text, max) {
    return text.length > max ? text.slice(0, max - 1) + '…' : text;
  }

  function programLabel(r) {
    if (r.unknown) return t('unknownShort');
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

  function problemText(p) {
    return t(p.reason, { value: shorten(p.value || '', 40), count: p.count });
  }

  // Widths of texts as drawn, from a canvas: asking the page for each label's
  // width would lay the page out again for every one.
  const measure = (() => {
    let context = null;
    const cache = new Map();
    return (text, px) => {
      const key = px + '\u0000' + text;
      let width = cache.get(key);
      if (width === undefined) {
        if (!context) context = document.createElement('canvas').getContext('2d');
        context.font = `${px}px ${getComputedStyle(document.documentElement).fontFamily}`;
        width = context.measureText(text).width;
        if (cache.size > 5000) cache.clear();
        cache.set(key, width);
      }
      return width;
    };
  })();

  // ---- What is on the page -------------------------------------------------

  function newPaste() {
    state.pastes++;
    state.box = { kind: 'paste', number: state.pastes, text: '' };
    state.sources.push(state.box);
  }

  function sourceName(source) {
    return source.kind === 'paste' ? t('pasteName', { n: source.number }) : source.name;
  }

  function parsedOf(source) {
    let cached = parsedCache.get(source);
    if (!cached || cached.text !== source.text) {
      cached = { text: source.text, parsed: H.parseHistory(source.text) };
      parsedCache.set(source, cached);
    }
    return cached.parsed;
  }

  // The histories: one per copy found in each source, with the lines that
  // could not be read where they stand.
  function collect() {
    const histories = [];
    const seen = new Map();
    for (const source of state.sources) {
      if (!source.text.trim()) continue;
      const parsed = parsedOf(source);
      const copies = parsed.copies;
      copies.forEach((copy, i) => {
        const from = i === 0 ? -Infinity : copy.records[0].line;
        const until = i + 1 < copies.length ? copies[i + 1].records[0].line : Infinity;
        const h = {
          source,
          parsed,
          copyIndex: i,
          copyCount: copies.length,
          records: copy.records,
          entries: copy.entries,
          outOfOrder: copy.outOfOrder,
          problems: parsed.problems.filter((p) => p.line >= from && p.line < until),
          duplicateOf: null,
        };
        // The same copy pasted or dropped twice counts once across histories.
        const key = copy.records.map((r) => [r.time, r.handle, r.className, r.title, r.path].join('|')).join('\n');
        if (seen.has(key)) h.duplicateOf = seen.get(key);
        else seen.set(key, h);
        histories.push(h);
      });
    }
    return histories;
  }

  function historyName(h) {
    const name = sourceName(h.source);
    return h.copyCount > 1 ? t('copyName', { name, i: h.copyIndex + 1, k: h.copyCount }) : name;
  }

  // Colours by program across the page: the common culprits first, so the
  // plainest colours go to the programs that matter most.
  function colours(ranked) {
    const map = new Map();
    let i = -1;
    for (const s of ranked) {
      if (map.has(s.key)) continue;
      if (s.desktop) {
        map.set(s.key, { colour: DESKTOP_COLOUR, pattern: '' });
        continue;
      }
      i++;
      const round = Math.floor(i / PALETTE.length);
      const colour = round < PATTERNS.length ? PALETTE[i % PALETTE.length]
        : `hsl(${((i * 137.508) % 360).toFixed(2)} 45% ${34 + (i % 3) * 8}%)`;
      map.set(s.key, { colour, pattern: PATTERNS[round % PATTERNS.length] });
    }
    return map;
  }

  function paint(node, look) {
    node.style.setProperty('--colour', look.colour);
    if (look.pattern) node.classList.add(look.pattern);
    return node;
  }

  function swatch(look) {
    return paint(el('span', { className: 'swatch' }), look);
  }

  // ---- Rendering -----------------------------------------------------------

  function renderTexts() {
    document.documentElement.lang = state.lang === 'zh' ? 'zh-CN' : 'en';
    document.title = t('title');
    for (const node of document.querySelectorAll('[data-text]')) node.textContent = t(node.dataset.text);
    for (const node of document.querySelectorAll('[data-placeholder]')) node.placeholder = t(node.dataset.placeholder);
    $('lang').textContent = t('otherLanguage');
    $('lang').lang = state.lang === 'zh' ? 'en' : 'zh-CN';
  }

  function renderZone(histories) {
    if (state.utc) {
      $('zone').textContent = t('zoneUtc');
      return;
    }
    const name = Intl.DateTimeFormat().resolvedOptions().timeZone || '';
    const offset = H.zoneOffset(histories.length ? histories[0].records[0].time : Date.now());
    const zone = !name ? offset : state.lang === 'zh' ? `${name}（${offset}）` : `${name} (${offset})`;
    $('zone').textContent = t('zoneLocal', { zone });
  }

  function note(className, ...children) {
    return el('p', { className: 'note ' + className }, ...children);
  }

  function whereSplit(parsed) {
    const parts = parsed.splits.slice(0, MAX_SPLITS_LISTED).map((s) => {
      if (s.why === 'back') return t('splitBack', { line: s.line, step: H.formatDuration(-s.step, state.lang) });
      if (s.why === 'gap') return t('splitGap', { line: s.line, step: H.formatDuration(s.step, state.lang) });
      return t('splitCount', { line: s.line });
    });
    if (parsed.splits.length > MAX_SPLITS_LISTED) parts.push(t('andMore', { n: parsed.splits.length }));
    return parts.join(t('listSeparator'));
  }

  // What the page says once, at the top: files not read, texts that are no
  // history, copies found together, times that look wrong, the same copy twice.
  function renderMessages(histories) {
    const box = $('messages');
    box.replaceChildren();
    for (const why of state.refused) box.append(note('error refused', t('nothingRead', { why: t(why.key, why) })));
    const filled = state.sources.filter((s) => s.text.trim());
    if (filled.length === 0 && state.refused.length === 0) {
      box.append(note('empty', t('emptyHint')));
      return;
    }
    for (const source of filled) {
      const parsed = parsedOf(source);
      const name = sourceName(source);
      if (parsed.records.length === 0) {
        box.append(note('error not-history', source.kind === 'paste' ? t('notHistory')
          : t('nothingRead', { why: t('fileNotHistory', { name }) })));
        continue;
      }
      const k = parsed.copies.length;
      if (parsed.records.length > H.MAX_COPY_LINES) {
        box.append(note('warning split', t('tooManyLines', { name, n: parsed.records.length, k, where: whereSplit(parsed) })));
      } else if (k > 1) {
        box.append(note('warning split', t('splitNote', { name, k, where: whereSplit(parsed) })));
      }
      if (parsed.notes.seconds) {
        const { line, time } = parsed.notes.seconds;
        const c = H.formatClock(time, true);
        box.append(note('warning seconds', t('seconds', { name, line, time, date: `${c.date} ${c.time} UTC` })));
      }
      if (parsed.notes.yearsApart) {
        const { from, to } = parsed.notes.yearsApart;
        box.append(note('warning years-apart', t('yearsApart', { name, from: clock(from).date, to: clock(to).date })));
      }
    }
    for (const h of histories) {
      if (h.duplicateOf) box.append(note('warning duplicate', t('duplicate', { name: historyName(h), other: historyName(h.duplicateOf) })));
    }
  }

  function renderOverview(histories, counted, combined, look) {
    const section = $('overview-section');
    section.hidden = histories.length === 0;
    $('copy-note').textContent = '';
    if (section.hidden) return;
    const candidates = combined.filter((s) => s.brief > 0);
    const head = el('tr', null, ...['colProgramPath', 'colHistories', 'colBriefCount', 'colShortest']
      .map((k, i) => el('th', { className: i ? 'num' : '' }, t(k))));
    const rows = candidates.map((s) => {
      const name = s.desktop ? t('desktop') : s.program || t('unknownProgram');
      const first = s.holds[0];
      const row = el('tr', { className: s.desktop ? 'desktop' : '' },
        el('td', { className: 'program' }, swatch(look.get(s.key)), name,
          s.path ? el('div', { className: 'path' }, s.path) : null),
        el('td', { className: 'num' }, t('inHistories', { k: s.histories, n: counted.length })),
        el('td', { className: 'num' }, String(s.brief)),
        el('td', { className: 'num' }, H.formatDuration(s.shortest, state.lang)));
      row.dataset.history = String(histories.indexOf(counted[first.history]));
      row.dataset.line = first.line;
      return row;
    });
    if (rows.length === 0) {
      rows.push(el('tr', null, el('td', { colSpan: 4, className: 'none' }, t('overviewNone'))));
    }
    $('overview').replaceChildren(el('thead', null, head), el('tbody', null, ...rows));
  }

  function details(r) {
    const c = clock(r.time);
    if (r.unknown) {
      return [t('unknown'), `${c.date} ${c.time} · ${holdText(r)}`,
        t('problemLine', { line: r.line, why: problemText(r) }), shorten(r.text, 200)].join('\n');
    }
    return [
      programLabel(r) + (r.path ? '  ' + r.path : ''),
      r.title,
      `${c.date} ${c.time} · ${holdText(r)}`,
      `${t('handle')} ${r.handle} (${H.handleHex(r.handle)}) · ${r.className}`,
    ].join('\n');
  }

  function lookOf(r, look) {
    return r.unknown ? null : look.get(H.programKey(r));
  }

  // One bar from the first line's time to the last's, then a short tail for
  // the last window, whose hold ends at the copy (a time the lines do not give).
  // Positions are worked out here from the bar's width, so a hold of a few
  // milliseconds still gets a few pixels and no segment covers another.
  function renderTimeline(h, look, barPx) {
    let first = Infinity;
    let last = -Infinity;
    for (const e of h.entries) {
      first = Math.min(first, e.time);
      last = Math.max(last, e.time);
    }
    const span = last - first;
    const tail = span > 0 ? 8 : 100;
    const scale = span > 0 ? (100 - tail) / span : 0;
    const pxToPercent = 100 / Math.max(barPx, 1);

    const marks = el('div', { className: 'marks' });
    const bar = el('div', { className: 'bar' });
    let edge = 0;
    for (const r of h.entries) {
      if (r.hold !== null && r.hold < 0) continue;  // out of order: no place on the bar
      const isLast = r.hold === null;
      const wanted = isLast ? 100 - tail : (r.time - first) * scale;
      const left = Math.max(wanted, edge);
      const least = (r.brief ? MIN_BRIEF_PX : MIN_SEGMENT_PX) * pxToPercent;
      const right = isLast ? Math.max(100, left + least) : Math.max(wanted + r.hold * scale, left + least);
      const width = right - left;
      edge = right;
      const seg = el('div', {
        className: 'seg' + (r.brief ? ' brief' : '') + (isLast ? ' last' : '') + (r.desktop ? ' desktop' : '') +
          (r.unknown ? ' unknown' : ''),
        title: details(r),
      });
      seg.dataset.line = r.line;
      seg.style.left = left + '%';
      seg.style.width = width + '%';
      const l = lookOf(r, look);
      if (l) paint(seg, l);
      const label = programLabel(r);
      if (measure(label, 12) + 8 <= width / pxToPercent) seg.append(el('span', { className: 'label' }, label));
      bar.append(seg);
      if (r.brief) {
        const mark = el('div', { className: 'brief-mark', title: details(r) }, '▼');
        mark.dataset.line = r.line;
        mark.style.left = left + width / 2 + '%';
        marks.append(mark);
      }
    }

    const from = clock(first);
    const to = clock(last);
    const axis = el('div', { className: 'axis' },
      el('span', { className: 'from' }, from.time),
      el('span', { className: 'to' }, span > 0 ? to.time : ''));
    axis.lastChild.style.right = tail + '%';
    const copyText = '→ ' + t('untilCopy');
    if (span === 0 || measure(copyText, 12) + 8 <= (tail / pxToPercent)) {
      axis.append(el('span', { className: 'copy' }, copyText));
    }
    const sameDay = from.date === to.date;
    const summary = el('p', { className: 'span' }, t('span', {
      n: h.entries.length,
      from: `${from.date} ${from.time}`,
      to: `${sameDay ? '' : to.date + ' '}${to.time}`,
      duration: H.formatDuration(span, state.lang),
    }));
    return el('div', { className: 'timeline' }, summary, marks, bar, axis);
  }

  function cell(text, className) {
    const td = document.createElement('td');
    if (className) td.className = className;
    td.textContent = text;
    return td;
  }

  // Per program in this history, with its colour: the timeline's legend.
  function renderSummary(h, look) {
    const lastKey = H.programKey(h.records[h.records.length - 1]);
    const lastIsRecord = h.entries[h.entries.length - 1] === h.records[h.records.length - 1];
    const head = el('tr', null, ...['colProgram', 'colCount', 'colTotal', 'colShortest', 'colBrief']
      .map((k, i) => el('th', { className: i ? 'num' : '' }, t(k))));
    const rows = H.summarize(h.records).map((s) => {
      const known = s.shortest !== null;
      let total = known ? H.formatDuration(s.total, state.lang) : '—';
      if (s.key === lastKey && lastIsRecord) total = known ? t('plusUntilCopy', { total }) : t('untilCopy');
      const name = s.desktop ? t('desktop') : s.program || t('unknownProgram');
      return el('tr', { className: s.brief > 0 ? 'brief' : '' },
        el('td', { title: s.path }, swatch(look.get(s.key)), name),
        cell(String(s.count), 'num'),
        cell(total, 'num'),
        cell(known ? H.formatDuration(s.shortest, state.lang) : '—', 'num'),
        cell(s.brief > 0 ? String(s.brief) : '', 'num'));
    });
    return el('table', { className: 'summary' }, el('thead', null, head), el('tbody', null, ...rows));
  }

  function renderRecords(h, look) {
    const dates = new Set(h.entries.map((r) => clock(r.time).date));
    const showDate = dates.size > 1;
    const lateLines = new Set(h.outOfOrder.map((o) => o.line));
    const cols = ['colLine', ...(showDate ? ['colDate'] : []), 'colTime', 'colHold',
      'colHandle', 'colHex', 'colClass', 'colTitle', 'colProgram'];
    const head = el('tr', null, ...cols.map((k) => el('th', { className: k }, t(k))));
    const body = document.createElement('tbody');
    for (const r of h.entries) {
      const c = clock(r.time);
      const hold = cell(holdText(r), 'num hold');
      if (r.brief) hold.append(' ', el('span', { className: 'tag' }, t('brief')));
      const row = document.createElement('tr');
      row.dataset.line = r.line;
      row.append(cell(String(r.line), 'num line'));
      if (showDate) row.append(cell(c.date, 'date'));
      row.append(cell(c.time, 'time'), hold);
      if (r.unknown) {
        row.className = 'unknown' + (r.brief ? ' brief' : '');
        const text = el('td', { className: 'title-text', title: r.text }, el('div', null, r.text));
        row.append(cell('', 'num'), cell('', 'hex'), cell('', 'class'), text,
          el('td', { className: 'program', title: t('problemLine', { line: r.line, why: problemText(r) }) }, t('unknown')));
      } else {
        const title = el('td', { className: 'title-text', title: r.title }, el('div', null, r.title));
        const program = el('td', { className: 'program', title: r.path },
          swatch(look.get(H.programKey(r))), programLabel(r));
        // A brief hold shows its full path: the staff need it without pointing.
        if (r.brief && r.path) program.dataset.path = r.path;
        row.append(cell(String(r.handle), 'num'), cell(H.handleHex(r.handle), 'hex'),
          el('td', { className: 'class', title: r.className }, r.className), title, program);
        if (r.brief) row.classList.add('brief');
        if (r.desktop) row.classList.add('desktop');
        if (lateLines.has(r.line)) row.classList.add('out-of-order');
      }
      body.append(row);
    }
    return el('table', { className: 'records' + (showDate ? ' with-date' : '') }, el('thead', null, head), body);
  }

  function renderNotes(h) {
    const notes = [];
    for (const o of h.outOfOrder) notes.push(note('warning out-of-order', t('outOfOrder', o)));
    if (h.problems.length > 0) {
      const list = el('ul', { className: 'problems' });
      for (const p of h.problems.slice(0, MAX_PROBLEMS_LISTED)) {
        const item = el('li', null, t('problemLine', { line: p.line, why: problemText(p) }));
        // The line itself, unless the reason already quotes all of it.
        if (p.value !== p.text) item.append(' ', el('code', null, shorten(p.text, 120)));
        item.dataset.line = p.line;
        list.append(item);
      }
      if (h.problems.length > MAX_PROBLEMS_LISTED) {
        list.append(el('li', null, t('moreProblems', { n: h.problems.length - MAX_PROBLEMS_LISTED })));
      }
      notes.push(el('div', { className: 'note warning bad-lines' },
        el('p', null, t('problemsHead', { n: h.problems.length })), list));
    }
    return notes;
  }

  function renderHistory(h, index) {
    const section = el('section', { className: 'history' + (h.records.some((r) => r.brief) ? '' : ' no-brief') });
    section.dataset.history = index;
    const body = el('div', { className: 'history-body' });
    // Room for what is not drawn yet, near its height, so the page keeps its length.
    body.style.height = 260 + 29 * (h.entries.length + new Set(h.records.map(H.programKey)).size) + 'px';
    section.append(
      el('h2', { className: 'history-name' }, historyName(h), ' ',
        el('span', { className: 'count' }, t('historyLines', { n: h.entries.length }))),
      body);
    return section;
  }

  function drawHistory(section, h, look, barPx) {
    const body = section.querySelector('.history-body');
    if (!body || body.dataset.drawn) return;
    body.dataset.drawn = 'yes';
    body.style.height = '';
    body.append(
      ...renderNotes(h),
      el('h3', null, t('timeline')),
      renderTimeline(h, look, barPx),
      el('h3', null, t('summary')),
      renderSummary(h, look),
      el('h3', null, t('records')),
      el('div', { className: 'scroll' }, renderRecords(h, look)));
  }

  // The bars' width in pixels, asked of the page once per window width: asking
  // right after a keystroke would lay out the whole text box again.
  let knownWidth = null;
  function barWidth() {
    if (!knownWidth || knownWidth.window !== window.innerWidth) {
      knownWidth = { window: window.innerWidth, bar: $('histories').clientWidth - 2 };  // the bar's border
    }
    return knownWidth.bar;
  }

  // Draws a history not drawn yet, for a link that leads to it.
  let drawNow = () => {};

  // Draws the first histories a slice at a time, the others when scrolled
  // near; a newer render stops an older one.
  let watcher = null;
  function renderHistories(histories, look, started) {
    const generation = ++state.generation;
    const box = $('histories');
    if (watcher) watcher.disconnect();
    box.replaceChildren();
    $('timeline-hint').hidden = histories.length === 0;
    box.setAttribute('aria-busy', 'true');
    const barPx = barWidth();
    const sections = histories.map((h, i) => renderHistory(h, i));
    drawNow = (section) => drawHistory(section, histories[Number(section.dataset.history)], look, barPx);
    box.append(...sections);
    watcher = new IntersectionObserver((seen) => {
      for (const entry of seen) {
        if (!entry.isIntersecting) continue;
        const i = Number(entry.target.dataset.history);
        drawHistory(entry.target, histories[i], look, barPx);
        watcher.unobserve(entry.target);
      }
    }, { rootMargin: DRAW_AHEAD });
    sections.slice(DRAWN_AT_ONCE).forEach((section) => watcher.observe(section));
    let next = 0;
    // The first slice counts from the start of the render: reading and the
    // summaries come out of its time.
    let from = started;
    const slice = () => {
      if (generation !== state.generation) return;
      const until = (from ?? performance.now()) + SLICE_MS;
      from = null;
      const count = Math.min(DRAWN_AT_ONCE, histories.length);
      while (next < count && (next === 0 || performance.now() < until)) {
        drawHistory(sections[next], histories[next], look, barPx);
        next++;
      }
      if (next < count) {
        setTimeout(slice, 0);
        return;
      }
      box.setAttribute('aria-busy', 'false');
      performance.mark('reader-shown');
    };
    slice();
  }

  function render() {
    const started = performance.now();
    clearTimeout(typingTimer);
    renderTexts();
    const histories = collect();
    const counted = histories.filter((h) => !h.duplicateOf);
    const combined = H.combine(counted);
    const look = colours(combined);
    renderZone(histories);
    $('file-note').textContent = state.fileNotes.map((n) => t(n.key, n)).join(t('listSeparator'));
    renderMessages(histories);
    renderOverview(histories, counted, combined, look);
    state.shown = { histories, counted, combined };
    renderHistories(histories, look, started);
  }

  // ---- The summary for the ticket -------------------------------------------

  function ticketText() {
    const { counted, combined } = state.shown;
    const n = counted.length;
    const names = counted.map(historyName);
    const lines = [t('ticketHead', { n, names: names.slice(0, 10).join(t('listSeparator')) + (n > 10 ? '…' : '') })];
    const candidates = combined.filter((s) => s.brief > 0);
    if (candidates.length === 0) {
      lines.push(t('ticketNone'));
    } else {
      lines.push(t('ticketIntro'));
      candidates.forEach((s, i) => {
        const program = s.desktop ? t('desktop') : s.program || t('unknownProgram');
        lines.push(t('ticketItem', { rank: i + 1, program, histories: s.histories, n, brief: s.brief,
          shortest: H.formatDuration(s.shortest, state.lang) }));
        if (s.path) lines.push(t('ticketPath', { path: s.path }));
        if (s.desktop) lines.push('   ' + t('ticketDesktop'));
        const times = s.holds.slice(0, MAX_TIMES_IN_TICKET).map((hold) => {
          const c = H.formatClock(hold.time, true);
          return t('ticketAt', { date: c.date, time: c.time, history: historyName(counted[hold.history]), line: hold.line });
        });
        if (s.holds.length > MAX_TIMES_IN_TICKET) times.push(t('ticketMore', { n: s.holds.length - MAX_TIMES_IN_TICKET }));
        lines.push(t('ticketTimes', { times: times.join(t('listSeparator')) }));
      });
    }
    return lines.join('\n') + '\n';
  }

  // The clipboard API where the page may use it; else the old copy command.
  function copyText(text) {
    const fallback = () => {
      const area = el('textarea', { value: text, className: 'offscreen' });
      document.body.append(area);
      area.select();
      const ok = document.execCommand('copy');
      area.remove();
      if (!ok) throw new Error('copy refused');
    };
    if (navigator.clipboard && navigator.clipboard.writeText) {
      return navigator.clipboard.writeText(text).catch(fallback);
    }
    return Promise.resolve().then(fallback);
  }

  // ---- Input ---------------------------------------------------------------

  function addFiles(files) {
    const reads = [...files].map((file) => {
      if (file.size > MAX_FILE_BYTES) return Promise.resolve({ refused: { key: 'fileTooLarge', name: file.name } });
      return file.arrayBuffer().then(
        (buffer) => ({ file, ...H.decodeFile(new Uint8Array(buffer)) }),
        () => ({ refused: { key: 'fileFailed', name: file.name } }));
    });
    Promise.all(reads).then((results) => {
      state.fileNotes = [];
      state.refused = [];
      for (const r of results) {
        if (r.refused) {
          state.refused.push(r.refused);
          state.fileNotes.push(r.refused);
          continue;
        }
        const name = r.file.name;
        if (H.parseHistory(r.text).records.length === 0) {
          state.refused.push({ key: 'fileNotHistory', name });
          state.fileNotes.push({ key: 'fileNotHistory', name });
          continue;
        }
        state.sources.push({ kind: 'file', name, text: r.text });
        state.fileNotes.push({ key: 'fileRead', name, encoding: r.encoding });
      }
      render();
    });
  }

  let typingTimer = 0;
  function readSoon() {
    clearTimeout(typingTimer);
    typingTimer = setTimeout(render, TYPING_PAUSE_MS);
  }

  // A paste into a box that holds text, other than over all of it, is a new
  // history: the box's text stays as the paste it was, the box starts anew.
  // A paste too long for the box is read as it is and the box left empty.
  $('paste').addEventListener('paste', (e) => {
    const box = $('paste');
    const replacesAll = box.selectionStart === 0 && box.selectionEnd === box.value.length;
    const text = e.clipboardData ? e.clipboardData.getData('text/plain') : '';
    const big = (text.match(/\n/g) || []).length >= MAX_BOX_LINES;
    if (replacesAll && big) {
      box.value = '';
      state.box.text = '';
    }
    if (box.value.trim() !== '' && (!replacesAll || big)) {
      state.box.text = box.value;
      newPaste();
      box.value = '';
    }
    if (big) {
      e.preventDefault();
      state.box.text = text;
      state.fileNotes = [{ key: 'bigPaste', name: sourceName(state.box), n: text.split(/\r\n|\r|\n/).filter((l) => l.trim()).length }];
      state.refused = [];
      newPaste();
      render();
    }
  });
  $('paste').addEventListener('input', (e) => {
    state.box.text = $('paste').value;
    state.fileNotes = [];
    state.refused = [];
    // A paste or drop is read at once; typing is read when it pauses.
    if (e.inputType === undefined || e.inputType === 'insertFromPaste' || e.inputType === 'insertFromDrop') render();
    else readSoon();
  });

  // The whole page takes dropped files; without this the browser would open them.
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
    if (!e.dataTransfer) return;
    if (e.dataTransfer.files.length > 0) {
      addFiles(e.dataTransfer.files);
      return;
    }
    const text = e.dataTransfer.getData('text/plain');
    if (!text.trim()) return;
    if (state.box.text.trim()) newPaste();
    $('paste').value = text;
    state.box.text = $('paste').value;
    state.fileNotes = [];
    state.refused = [];
    render();
  }, true);

  $('clear').addEventListener('click', () => {
    $('paste').value = '';
    state.sources = [];
    state.pastes = 0;
    state.fileNotes = [];
    state.refused = [];
    newPaste();
    render();
    $('paste').focus();
  });
  $('utc').addEventListener('change', () => {
    state.utc = $('utc').checked;
    render();
  });
  $('brief-only').addEventListener('change', () => {
    document.body.classList.toggle('brief-only', $('brief-only').checked);
  });
  $('lang').addEventListener('click', () => {
    state.lang = state.lang === 'zh' ? 'en' : 'zh';
    render();
  });
  $('copy-summary').addEventListener('click', () => {
    const text = ticketText();
    copyText(text).then(
      () => { $('copy-note').textContent = t('copied'); },
      () => { $('copy-note').textContent = t('copyFailed'); });
  });

  // Linked views: a segment, a ▼ or a row of the combined summary leads to
  // its line in the table; a row of the table lights its segment.
  let picked = [];
  function pick(section, line, scrollTo) {
    for (const node of picked) node.classList.remove('picked');
    picked = [...section.querySelectorAll(`[data-line="${line}"]`)].filter((n) => n.matches('tr, .seg'));
    for (const node of picked) node.classList.add('picked');
    const row = picked.find((n) => n.matches('tr'));
    if (scrollTo && row) row.scrollIntoView({ block: 'center' });
  }
  $('histories').addEventListener('click', (e) => {
    const target = e.target.closest('.seg, .brief-mark, .records tbody tr');
    if (!target) return;
    pick(target.closest('.history'), target.dataset.line, !target.matches('tr'));
  });
  $('overview').addEventListener('click', (e) => {
    const row = e.target.closest('tr[data-history]');
    const section = row && document.querySelector(`.history[data-history="${row.dataset.history}"]`);
    if (!section) return;
    drawNow(section);
    pick(section, row.dataset.line, true);
  });

  let resizeTimer = 0;
  let width = window.innerWidth;
  window.addEventListener('resize', () => {
    if (window.innerWidth === width) return;
    width = window.innerWidth;
    clearTimeout(resizeTimer);
    resizeTimer = setTimeout(render, 100);  // segment widths and labels depend on the width
  });

  newPaste();
  render();
})();
