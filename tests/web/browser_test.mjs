// The web terminal page in a real browser, as a caller uses it: headless
// Chromium opens the page that websockify serves (--web) and bridges to the
// built door, which speaks telnet (-T) and finds UTF-8 (-A) on the socket the
// test accepts for it, as socat or a systemd socket unit would hand it over.
// Keys are real key events; the screen is the widget's buffer, read back
// through the page, and compared with the pictures in docs/ cell by cell,
// colours included. Screenshots go to <build>/web-test.
//
// Visit 1 (the bridge's address in the URL): the menu in its rows, a
// difficulty change, the codeword field with Backspace, level 1 and the
// player at his cell after a move; the tab closed ends the door, its node
// file gone. Visit 2 (the page's own host as the bridge): Esc at the menu
// ends the door, and the page says the connection has closed; its screen at
// 1.25 device pixels to the CSS pixel, as on many laptops. Then a bridge
// that is not there, which the page says too.
//
// Usage: node browser_test.mjs <build dir> <page dir> <source dir>. Exit 77 (skipped)
// when chromium, websockify or python3 is missing or the page was not made.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

import { Browser } from './devtools.mjs';

const SKIPPED = 77;
const [buildDir, webDir, sourceDir] = process.argv.slice(2).map((p) => path.resolve(p));
const artefacts = path.join(buildDir, 'web-test');

function which(name) {
  for (const dir of (process.env.PATH || '/usr/bin:/bin').split(':')) {
    const p = path.join(dir, name);
    try { fs.accessSync(p, fs.constants.X_OK); return p; } catch { /* next */ }
  }
  return null;
}

const tools = { chromium: which('chromium'), websockify: which('websockify'), python3: which('python3') };
for (const [name, p] of Object.entries(tools)) {
  if (!p) {
    console.log(`SKIPPED: ${name} is missing (scripts/install-deps installs it)`);
    process.exit(SKIPPED);
  }
}
if (!fs.existsSync(path.join(webDir, 'xterm.js'))) {
  console.log('SKIPPED: the web page was not made (npm is missing; scripts/install-deps installs it)');
  process.exit(SKIPPED);
}

const failures = [];
// A check's outcome; `detail` is shown only when it fails.
function check(ok, what, detail = '') {
  console.log(ok ? `ok: ${what}` : `FAILED: ${what}${detail ? `\n${detail}` : ''}`);
  if (!ok) failures.push(what);
  return ok;
}
class Fatal extends Error {}
function must(ok, what, detail = '') {
  if (!check(ok, what, detail)) throw new Fatal(what);
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// ---- The game directory: the built door through a link (its node file
// lives beside it), the default configuration, the shipped levels, and the
// drop file the BBS's wrapper writes for the caller.
const game = fs.mkdtempSync(path.join(os.tmpdir(), 'pelgrim-web-'));
const nodeDir = path.join(game, 'node1');
const nodeFile = path.join(game, 'PLGRUSE.FLG');
fs.mkdirSync(nodeDir);
fs.mkdirSync(artefacts, { recursive: true });
fs.symlinkSync(path.join(buildDir, 'pelgrim'), path.join(game, 'pelgrim'));
execFileSync(path.join(buildDir, 'pgsetup'), ['--defaults'], { cwd: game, stdio: 'ignore' });
fs.copyFileSync(path.join(buildDir, 'PLGR.LVL'), path.join(game, 'PLGR.LVL'));
fs.writeFileSync(path.join(nodeDir, 'DORINFO1.DEF'),
  ['Web Door', 'Sam', 'Sysop', 'COM1', '38400 BAUD,N,8,1', '0', 'Guest', 'Caller', 'Somewhere', '1', '30', '60', '']
    .join('\r\n'));

// ---- The door, once per connection, with the connection as its standard
// input and output. The listener hands the socket over unread.
const doors = [];
const doorListener = net.createServer({ pauseOnConnect: true }, (socket) => {
  const err = fs.openSync(path.join(artefacts, `door-${doors.length + 1}.err`), 'w');
  const child = spawn('./pelgrim', [`-P${nodeDir}`, '-N1', '-T', '-A'], { cwd: game, stdio: [socket, socket, err] });
  fs.closeSync(err);
  socket.destroy();  // the door holds the connection now
  const exit = new Promise((resolve) => child.once('exit', (code, signal) => resolve({ code, signal, at: Date.now() })));
  doors.push({ child, exit });
});
await new Promise((resolve) => doorListener.listen(0, '127.0.0.1', resolve));
const doorPort = doorListener.address().port;

// ---- websockify on a port the system picks: a small Python start binds
// it, says the port and hands the listening socket to websockify (--inetd).
const bridgeStart = `
import os, socket, sys
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(8)
print(s.getsockname()[1], flush=True)
os.dup2(s.fileno(), 0)
os.execv(sys.argv[1], sys.argv[1:])
`;
const bridgeLog = fs.openSync(path.join(artefacts, 'websockify.log'), 'w');
const bridge = spawn(tools.python3,
  ['-c', bridgeStart, tools.websockify, '--inetd', `--web=${webDir}`, `127.0.0.1:${doorPort}`],
  { stdio: ['ignore', 'pipe', bridgeLog] });
fs.closeSync(bridgeLog);
const bridgePort = await new Promise((resolve, reject) => {
  let said = '';
  bridge.stdout.on('data', (d) => {
    said += d;
    const line = said.split('\n');
    if (line.length > 1) resolve(Number(line[0]));
  });
  bridge.once('exit', () => reject(new Error('websockify did not start')));
});
bridge.stdout.on('data', (d) => fs.appendFileSync(path.join(artefacts, 'websockify.log'), d));

const browser = Browser.launch(tools.chromium, path.join(game, 'profile'));
const log = (text) => console.log(text);

// ---- Reading the screen the widget holds.
const pageHelpers = `
window.__rows = () => {
  const b = pelgrimTerminal.buffer.active, rows = [];
  for (let y = 0; y < pelgrimTerminal.rows; ++y) rows.push(b.getLine(b.viewportY + y).translateToString(false));
  return rows;
};
// Each cell: its glyph and its colours as the theme paints them (bold is the
// bright half of the palette, as the widget draws it).
window.__cells = () => {
  const t = pelgrimTerminal.options.theme;
  const palette = [t.black, t.red, t.green, t.yellow, t.blue, t.magenta, t.cyan, t.white,
    t.brightBlack, t.brightRed, t.brightGreen, t.brightYellow, t.brightBlue, t.brightMagenta, t.brightCyan, t.brightWhite];
  const colour = (isDefault, isPalette, n, bold, fallback) => {
    if (isDefault) return fallback;
    if (!isPalette || n > 15) return 'not a PC colour';
    return palette[bold && n < 8 ? n + 8 : n].toUpperCase();
  };
  const b = pelgrimTerminal.buffer.active, rows = [];
  for (let y = 0; y < pelgrimTerminal.rows; ++y) {
    const line = b.getLine(b.viewportY + y), row = [];
    for (let x = 0; x < pelgrimTerminal.cols; ++x) {
      const c = line.getCell(x);
      row.push({
        ch: c.getChars() || ' ',
        fg: colour(c.isFgDefault(), c.isFgPalette(), c.getFgColor(), c.isBold(), t.foreground.toUpperCase()),
        bg: colour(c.isBgDefault(), c.isBgPalette(), c.getBgColor(), false, t.background.toUpperCase()),
      });
    }
    rows.push(row);
  }
  return rows;
};
true`;

// A new tab on `url`, its screen `scale` device pixels to a CSS pixel.
async function openPage(url, scale = 1) {
  const page = await browser.newPage(log);
  await page.send('Emulation.setDeviceMetricsOverride', { width: 1000, height: 720, deviceScaleFactor: scale, mobile: false });
  await page.navigate(url);
  await waitFor(page, () => page.evaluate('typeof pelgrimTerminal === "object"'), 'the page made its terminal', 5000);
  await page.evaluate(pageHelpers);
  return page;
}

async function waitFor(page, probe, what, ms = 10000) {
  const deadline = Date.now() + ms;
  for (;;) {
    if (await probe()) return true;
    if (Date.now() > deadline) {
      const rows = page ? await page.evaluate('window.__rows ? __rows().join("\\n") : ""').catch(() => '') : '';
      must(false, `${what} (within ${ms} ms)`, rows);
    }
    await sleep(20);
  }
}
const rowsOf = (page) => page.evaluate('__rows()');
const rowHas = (page, row, text) => async () => (await rowsOf(page))[row - 1].includes(text);

// 1-based column of `text` in a row (rows hold one cell per character).
const columnOf = (row, text) => row.indexOf(text) + 1;

// ---- The pictures in docs/ and the widget's cells, each cell as it looks:
// the colours of its upper and lower halves, and its glyph in its colour.
// The pictures draw the full and half blocks as boxes (9 x 16 pixels a cell;
// a glyph's baseline 12 pixels into its cell).
const blocks = { '█': [true, true], '▀': [true, false], '▄': [false, true] };

function looks(cell) {
  const look = { top: cell.bg, bottom: cell.bg, glyph: ' ', colour: null };
  const block = blocks[cell.ch];
  if (block) {
    if (block[0]) look.top = cell.fg;
    if (block[1]) look.bottom = cell.fg;
  } else if (cell.ch !== ' ') {
    look.glyph = cell.ch;
    look.colour = cell.fg;
  }
  return look;
}

function picture(name) {
  const svg = fs.readFileSync(path.join(sourceDir, 'docs', name), 'utf8');
  const cells = Array.from({ length: 25 }, () =>
    Array.from({ length: 80 }, () => ({ top: '#000000', bottom: '#000000', glyph: ' ', colour: null })));
  for (const m of svg.matchAll(/<rect x="(\d+)" y="(\d+)" width="(\d+)" height="(\d+)" fill="(#[0-9A-F]{6})"\/>/g)) {
    const [x, y, w, h] = m.slice(1, 5).map(Number);
    for (let c = x / 9; c < (x + w) / 9; ++c) {
      for (let top = y; top < y + h; top += 8) {
        const cell = cells[Math.floor(top / 16)][c];
        if (top % 16 === 0) cell.top = m[5];
        else cell.bottom = m[5];
        if (top % 16 === 0 && h % 16 === 0) cell.bottom = m[5];
      }
    }
  }
  const unescape = (s) => s.replace(/&lt;/g, '<').replace(/&gt;/g, '>').replace(/&amp;/g, '&');
  for (const m of svg.matchAll(/<text x="(\d+)" y="(\d+)" fill="(#[0-9A-F]{6})">([^<]*)<\/text>/g)) {
    const cell = cells[(Number(m[2]) - 12) / 16][Number(m[1]) / 9];
    cell.glyph = unescape(m[4]);
    cell.colour = m[3];
  }
  return cells;
}

// The cells that look other than in the picture, except those
// `allowed(row, col, cell, pictured)` lets pass (1-based).
function differences(actual, expected, allowed = () => false) {
  const out = [];
  for (let r = 0; r < 25; ++r) {
    for (let c = 0; c < 80; ++c) {
      const a = looks(actual[r][c]), e = expected[r][c];
      if (allowed(r + 1, c + 1, a, e)) continue;
      if (a.top !== e.top || a.bottom !== e.bottom || a.glyph !== e.glyph || a.colour !== e.colour)
        out.push(`row ${r + 1} col ${c + 1}: ${JSON.stringify(a)}, pictured ${JSON.stringify(e)}`);
    }
  }
  return out;
}
function matches(actual, expected, what, allowed) {
  const diff = differences(actual, expected, allowed);
  return check(diff.length === 0, what, `${diff.length} cells differ:\n  ${diff.slice(0, 8).join('\n  ')}`);
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : NaN;
};

async function doorEnds(visit, what) {
  const door = doors[visit - 1];
  const ended = await Promise.race([door.exit, sleep(8000).then(() => null)]);
  must(ended !== null, `${what}: the door ended`);
  check(ended.code === 0, `${what}: the door's exit code is 0 (${ended.code ?? ended.signal})`);
  check(!fs.existsSync(nodeFile), `${what}: the node file is gone`);
  return ended;
}

// The screen is 80 x 25 cells, each a whole number of device pixels.
async function wholeCells(page) {
  const size = await page.evaluate(`(() => {
    const r = document.querySelector('#terminal .xterm-screen').getBoundingClientRect();
    const scale = window.devicePixelRatio;
    return { w: r.width * scale, h: r.height * scale, scale, cols: pelgrimTerminal.cols, rows: pelgrimTerminal.rows };
  })()`);
  check(size.cols === 80 && size.rows === 25, `the terminal is 80 x 25 (${size.cols} x ${size.rows})`);
  check(Number.isInteger(size.w / 80) && Number.isInteger(size.h / 25),
    `a cell is whole device pixels at ${size.scale} to the CSS pixel (${size.w / 80} x ${size.h / 25})`);
}

async function visitOne() {
  const page = await openPage(`http://127.0.0.1:${bridgePort}/index.html?ws=ws://127.0.0.1:${bridgePort}/`);

  await wholeCells(page);

  const startedAt = Date.now();
  await waitFor(page, rowHas(page, 16, 'Quit Game'), 'the main menu', 15000);
  console.log(`figure: the menu drawn ${Date.now() - startedAt} ms after the page's terminal was made`);
  fs.writeFileSync(path.join(artefacts, 'menu.png'), await page.screenshot());
  matches(await page.evaluate('__cells()'), picture('main-menu.svg'), 'the main menu matches docs/main-menu.svg');
  const menu = await rowsOf(page);
  check(columnOf(menu[11], 'Difficulty level : [2] [Normal]') === 45 && columnOf(menu[12], 'Play Game') === 15,
    'the difficulty and the first items stand in their rows and columns');

  // Enter on the first item changes the difficulty, Expert, then Granny (the
  // slowest ghosts, for the moves below); the visit goes on.
  await page.press('Enter');
  await waitFor(page, rowHas(page, 12, '[3] [Expert]'), 'Enter changes the difficulty to Expert');
  await page.press('Enter');
  await waitFor(page, rowHas(page, 12, '[1] [Granny]'), 'Enter again changes it to Granny');
  check(true, 'Enter changes the difficulty to Expert, then to Granny');

  // Play Game: the codeword field, each key timed from its key event to the
  // write that holds its echo in the widget's buffer, and to the next frame.
  await page.press('ArrowDown');
  await page.press('Enter');
  await waitFor(page, rowHas(page, 12, 'CodeWord :'), 'the codeword prompt');
  await page.evaluate(`(() => {
    const lat = window.__lat = { start: null, parsed: [], framed: [] };
    document.addEventListener('keydown', () => { lat.start = performance.now(); }, true);
    pelgrimTerminal.onWriteParsed(() => {
      const start = lat.start;
      if (start === null) return;
      lat.start = null;
      lat.parsed.push(performance.now() - start);
      requestAnimationFrame(() => lat.framed.push(performance.now() - start));
    });
    return true;
  })()`);
  const word = 'pelgrim';
  for (let i = 0; i < word.length; ++i) {
    await page.press(word[i]);
    await waitFor(page, rowHas(page, 12, `CodeWord : ${word.slice(0, i + 1)}`), `the codeword field shows ${word.slice(0, i + 1)}`);
  }
  for (let i = word.length - 1; i >= 0; --i) {
    await page.press('Backspace');
    await waitFor(page, async () => (await rowsOf(page))[11].trimEnd().endsWith(`CodeWord :${i ? ' ' + word.slice(0, i) : ''}`),
      `Backspace leaves ${word.slice(0, i) || 'an empty field'}`);
  }
  check(true, 'letters and Backspace in the codeword field');
  await sleep(50);
  const lat = await page.evaluate('__lat');
  console.log(`figure: a key to the page's buffer: median ${median(lat.parsed).toFixed(1)} ms, ` +
    `max ${Math.max(...lat.parsed).toFixed(1)} ms, to the next frame median ${median(lat.framed).toFixed(1)} ms ` +
    `(${lat.parsed.length} keys)`);

  // Enter with no codeword starts level 1; the space bar starts play.
  await page.press('Enter');
  await waitFor(page, async () => (await rowsOf(page)).some((r) => r.includes('Press space bar to continue')), 'the level\'s start');
  await page.press(' ');
  await waitFor(page, async () => {
    const rows = await rowsOf(page);
    return !rows.some((r) => r.includes('Press space')) && rows[22].includes('Pellets:');
  }, 'level 1 in play');
  // The ghost leaves its pen on its own: its cells may differ.
  const ghostCells = (r, c, a, e) => a.glyph === '■' || e.glyph === '■';
  matches(await page.evaluate('__cells()'), picture('level-1.svg'), 'level 1 matches docs/level-1.svg', ghostCells);

  // A move right with the cursor key, then one with the digit 6: the player
  // on his cell each time, the start tile showing again, a pellet eaten.
  const moves = [['ArrowRight', 40, 1018], ['6', 41, 1017]];
  for (const [key, col, pellets] of moves) {
    await page.press(key);
    await waitFor(page, rowHas(page, 23, `Pellets: ${pellets}`), `${key} moves the player and eats a pellet`);
    const level = await rowsOf(page);
    check(columnOf(level[18], '☺') === col && level[18][38] === '∩' && [...level[18].slice(39, col - 1)].every((c) => c === ' '),
      `after ${key} the player stands in column ${col} of row 19`, level[18]);
  }
  fs.writeFileSync(path.join(artefacts, 'level-1.png'), await page.screenshot());
  matches(await page.evaluate('__cells()'), picture('level-1.svg'), 'the rest of level 1 is as it was',
    (r, c, a, e) => ghostCells(r, c, a, e) || (r === 19 && c >= 39 && c <= 41) || r === 23);

  // The caller closes the tab: the door ends, its node file gone.
  check(fs.existsSync(nodeFile), 'the node file is there while the caller plays');
  const closedAt = Date.now();
  await page.close();
  const ended = await doorEnds(1, 'the tab closed');
  console.log(`figure: the door ended ${ended.at - closedAt} ms after the tab closed`);
}

async function visitTwo() {
  const page = await openPage(`http://127.0.0.1:${bridgePort}/`, 1.25);
  await wholeCells(page);
  await waitFor(page, rowHas(page, 16, 'Quit Game'), 'the main menu again, the bridge on the page\'s own host', 15000);
  check(true, 'a second caller reaches the menu through the page\'s own host');
  await page.press('Escape');
  await waitFor(page, () => page.evaluate('document.getElementById("status").textContent.startsWith("Connection closed")'),
    'the page says the connection has closed');
  check(true, `the page says: ${await page.evaluate('document.getElementById("status").textContent')}`);
  fs.writeFileSync(path.join(artefacts, 'closed.png'), await page.screenshot());
  await doorEnds(2, 'Esc at the menu');
  await page.close();
}

// A bridge that is not there: the page says so.
async function noBridge() {
  const spare = net.createServer();
  await new Promise((resolve) => spare.listen(0, '127.0.0.1', resolve));
  const port = spare.address().port;
  await new Promise((resolve) => spare.close(resolve));
  const page = await openPage(`http://127.0.0.1:${bridgePort}/index.html?ws=ws://127.0.0.1:${port}/`);
  await waitFor(page, () => page.evaluate('document.getElementById("status").textContent.startsWith("Could not reach")'),
    'the page says the bridge cannot be reached');
  check(true, `with no bridge the page says: ${await page.evaluate('document.getElementById("status").textContent')}`);
  await page.close();
}

function cleanUp() {
  for (const { child } of doors) if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
  bridge.kill('SIGTERM');
  doorListener.close();
}
const deadline = setTimeout(() => {
  console.log('FAILED: the test did not finish within 50 s');
  browser.child.kill('SIGKILL');
  cleanUp();
  process.exit(1);
}, 50000);
try {
  await visitOne();
  await visitTwo();
  await noBridge();
} catch (e) {
  if (!(e instanceof Fatal)) {
    console.log(`FAILED: ${e.stack || e}`);
    failures.push(String(e));
  }
} finally {
  clearTimeout(deadline);
  await browser.close();
  cleanUp();
  // The browser's helper processes may still be writing its profile for a
  // moment after the browser itself has ended.
  try {
    fs.rmSync(game, { recursive: true, force: true, maxRetries: 20, retryDelay: 100 });
  } catch (e) {
    console.log(`note: ${game} is left behind (${e.code})`);
  }
}
if (failures.length) {
  console.log(`${failures.length} checks failed; screenshots and logs in ${artefacts}`);
  process.exit(1);
}
console.log(`all checks passed; screenshots in ${artefacts}`);
process.exit(0);
