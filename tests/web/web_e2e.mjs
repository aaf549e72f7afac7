// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The web page end to end in a real browser: Debian's chromium, headless, driven by
// playwright-core, the page served from localhost by this script. The LCD is read back from the
// canvas and compared pixel for pixel with the headless runner's picture of the same run of the
// test firmware; the state file the page hands out with the runner's; the page's requests with
// its own files.
//
//   node tests/web/web_e2e.mjs SITE HEADLESS_RUNNER TEST_ROM OUTPUT_FOLDER
//
// The screenshots of the page (desktop and phone) are kept in OUTPUT_FOLDER. Prints one line a
// case and the page's figures (its files' size, gzip-compressed, and the time to the demo's
// screen); ends with status 1 when a case failed.
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, readFileSync, readdirSync, truncateSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchChromium, serveSite } from './browser.mjs';

const [site, runner, testRom, output] = process.argv.slice(2);
if (!output) {
  console.error('usage: node web_e2e.mjs SITE HEADLESS_RUNNER TEST_ROM OUTPUT_FOLDER');
  process.exit(64);
}
mkdirSync(output, { recursive: true });
const work = mkdtempSync(join(tmpdir(), 'abacore-web-'));

// ---- the page's server (every request noted) and the browser ----

const served = [];
const { origin, close: closeServer } = await serveSite(site, (path) => served.push(path));
const browser = await launchChromium();
const foreignRequests = [];

async function openPage(context) {
  const page = await context.newPage();
  page.on('request', (request) => {
    if (!request.url().startsWith(origin) && !request.url().startsWith('data:') &&
        !request.url().startsWith('blob:'))
      foreignRequests.push(request.url());
  });
  page.on('pageerror', (error) => { throw new Error(`page error: ${error.message}`); });
  await page.goto(origin);
  await page.waitForSelector('body[data-ready=true]');
  return page;
}

// ---- the LCD as the canvas shows it: 64 rows of 128 characters, '#' lit ----

async function readLcd(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('calculator');
    const scale = window.abacorePage.scale();
    const block = 2 * scale;
    const pixels = canvas.getContext('2d').getImageData(19 * scale, 13 * scale, 256 * scale,
      128 * scale).data;
    const width = 256 * scale;
    const colour = (x, y) => pixels.slice((y * width + x) * 4, (y * width + x) * 4 + 3).join(',');
    const lit = document.getElementById('colours').value === '1' ? '255,255,255' : '30,34,38';
    const rows = [];
    for (let y = 0; y < 64; ++y) {
      let row = '';
      for (let x = 0; x < 128; ++x) {
        const first = colour(x * block, y * block);
        // Every LCD pixel is one square of whole device pixels in one colour.
        for (let dy = 0; dy < block; ++dy)
          for (let dx = 0; dx < block; ++dx)
            if (colour(x * block + dx, y * block + dy) !== first) return `uneven pixel ${x},${y}`;
        row += first === lit ? '#' : '.';
      }
      rows.push(row);
    }
    return rows.join('\n');
  });
}

// The LCD's colours as the canvas shows them, 64 rows of 128 (0xRRGGBB), each pixel checked to
// be one square of whole device pixels.
async function readLcdColours(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('calculator');
    const scale = window.abacorePage.scale();
    const block = 2 * scale;
    const width = 256 * scale;
    const pixels = canvas.getContext('2d').getImageData(19 * scale, 13 * scale, width, 128 * scale).data;
    const colour = (x, y) => { const at = (y * width + x) * 4; return (pixels[at] << 16) | (pixels[at + 1] << 8) | pixels[at + 2]; };
    const rows = [];
    for (let y = 0; y < 64; ++y) {
      const row = [];
      for (let x = 0; x < 128; ++x) {
        const first = colour(x * block, y * block);
        for (let dy = 0; dy < block; ++dy)
          for (let dx = 0; dx < block; ++dx)
            if (colour(x * block + dx, y * block + dy) !== first) return null;
        row.push(first);
      }
      rows.push(row);
    }
    return rows;
  });
}

// The grey test's four column bands (outside the cursor), as tests/firmware checks them.
function bands(rows) {
  const found = [];
  for (let band = 0; band < 4; ++band) {
    const seen = new Set();
    for (let y = 0; y < 64; ++y)
      for (let x = 32 * band; x < 32 * band + 32; ++x)
        if (!(y >= 40 && y < 48 && x >= 16 && x < 24)) seen.add(rows[y][x]);
    found.push(seen.size === 1 ? [...seen][0] : null);
  }
  return found;
}

// The headless runner's picture of the test firmware after the given script events.
function runnerLcd(name, events, extra = []) {
  const picture = join(work, `${name}.pbm`);
  const args = ['--rom', testRom, '--ram', join(work, `${name}-state.bin`), '--ticks', '20',
    '--screenshot', picture, ...extra];
  for (const event of events) args.push('--event', event);
  execFileSync(runner, args, { stdio: ['ignore', 'ignore', 'pipe'] });
  const bytes = readFileSync(picture);
  const body = bytes.subarray(bytes.length - 1024);
  const rows = [];
  for (let y = 0; y < 64; ++y) {
    let row = '';
    for (let x = 0; x < 128; ++x) row += (body[y * 16 + (x >> 3)] >> (7 - (x & 7))) & 1 ? '.' : '#';
    rows.push(row);
  }
  return rows.join('\n');
}

// Waits until the canvas shows `expected` (the page runs in real time), at most 3 s.
async function lcdBecomes(page, expected) {
  let shown = '';
  for (let tries = 0; tries < 30; ++tries) {
    shown = await readLcd(page);
    if (shown === expected) return true;
    await page.waitForTimeout(100);
  }
  console.error(`the page shows:\n${shown}\nthe runner's picture:\n${expected}`);
  return false;
}

async function clickKey(page, name) {
  const centre = await page.evaluate((key) => window.abacorePage.keyCentre(key), name);
  await page.mouse.move(centre.x, centre.y);
  await page.mouse.down();
  await page.mouse.up();
}

const statusOf = (page) => page.textContent('#status');

// ---- the cases ----

let failures = 0;
async function check(name, body) {
  try {
    const ok = await body();
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}`);
    if (!ok) ++failures;
  } catch (error) {
    console.log(`FAIL ${name}: ${error.message}`);
    ++failures;
  }
}

const powerOn = runnerLcd('power-on', []);
const afterEnter = runnerLcd('enter', ['press ENTER at 1', 'release at 1']);
const afterEnterAndFive = runnerLcd('enter-5', ['press ENTER at 1', 'release at 1', 'press 5 at 3',
  'release at 3']);
const afterThreeKeys = runnerLcd('enter-5-enter', ['press ENTER at 1', 'release at 1', 'press 5 at 3',
  'release at 3', 'press ENTER at 5', 'release at 5']);

const desktop = await browser.newContext({ viewport: { width: 1280, height: 900 }, acceptDownloads: true });
let page;

await check('the demo starts and shows the power-on screen of the headless runner', async () => {
  page = await openPage(desktop);
  const ok = await lcdBecomes(page, powerOn);
  const shown = await page.evaluate(() => window.abacorePage.firstPicture());
  console.log(`     the demo on screen ${shown.toFixed(0)} ms after the page's navigation began`);
  return ok;
});

await check('a key clicked gives the runner\'s picture of the same press', async () => {
  await clickKey(page, 'ENTER');
  return lcdBecomes(page, afterEnter);
});

await check('a PC key pressed goes through the key map as the runner\'s press of 5', async () => {
  await page.focus('#calculator');
  await page.keyboard.press('5');
  return lcdBecomes(page, afterEnterAndFive);
});

await check('classic colours show the same picture, white on black', async () => {
  await page.selectOption('#colours', '1');
  const ok = await lcdBecomes(page, afterEnterAndFive);
  await page.screenshot({ path: join(output, 'desktop-classic.png') });
  await page.selectOption('#colours', '0');
  return ok;
});

await check('Save screenshot gives the runner\'s PNG of the same run, byte for byte', async () => {
  const picture = join(work, 'runner-screenshot.png');
  execFileSync(runner, ['--rom', testRom, '--ram', join(work, 'shot.bin'), '--ticks', '20',
    '--screenshot', picture, '--scale', '3', '--event', 'press ENTER at 1', '--event', 'release at 1',
    '--event', 'press 5 at 3', '--event', 'release at 3'], { stdio: ['ignore', 'ignore', 'pipe'] });
  await page.selectOption('#colours', '1');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#screenshot')]);
  await page.selectOption('#colours', '0');
  const file = join(work, 'page-screenshot.png');
  await download.saveAs(file);
  return readFileSync(file).equals(readFileSync(picture)) && download.suggestedFilename().endsWith('.png');
});

await check('Record GIF records until stopped and hands out the animated GIF', async () => {
  await page.click('#record');
  await page.waitForTimeout(300);
  const recording = await page.textContent('#record');
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#record')]);
  const file = join(work, 'page-recording.gif');
  await download.saveAs(file);
  const gif = readFileSync(file);
  return recording === 'Stop recording' && gif.subarray(0, 6).toString('latin1') === 'GIF89a' &&
    gif[gif.length - 1] === 0x3b && await page.textContent('#record') === 'Record GIF';
});

await check('Download state gives the runner\'s state file, byte for byte', async () => {
  const saved = join(work, 'runner-saved.bin');
  execFileSync(runner, ['--rom', testRom, '--ram', saved, '--ticks', '20', '--save',
    '--event', 'press ENTER at 1', '--event', 'release at 1', '--event', 'press 5 at 3',
    '--event', 'release at 3'], { stdio: ['ignore', 'ignore', 'pipe'] });
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#download-state')]);
  const file = join(work, 'page-state.bin');
  await download.saveAs(file);
  const ours = readFileSync(file);
  const theirs = readFileSync(saved);
  if (ours.length !== 32800) return false;
  if (!ours.equals(theirs)) {
    const at = ours.findIndex((byte, i) => byte !== theirs[i]);
    console.error(`     the state files differ first at offset 0x${at.toString(16)}`);
    return false;
  }
  return download.suggestedFilename() === 'Demo-stat.bin';
});

await check('the state is kept across a reload', async () => {
  await page.waitForTimeout(1500);
  await page.reload();
  await page.waitForSelector('body[data-ready=true]');
  return lcdBecomes(page, afterEnterAndFive);
});

await check('a broken state file is refused with its reason; the calculator runs on', async () => {
  const broken = join(work, 'broken.bin');
  writeFileSync(broken, Buffer.alloc(900, 7));
  await page.setInputFiles('#state-file', broken);
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('broken.bin'));
  const status = await statusOf(page);
  await clickKey(page, 'ENTER');
  const running = await lcdBecomes(page, afterThreeKeys);
  return running && status.includes('"broken.bin" is not a calculator state file: it has 900 bytes, a state file 32800.');
});

await check('a file that is not a calculator file is refused by the link cable with its reason', async () => {
  const textFile = join(work, 'letter.txt');
  writeFileSync(textFile, 'Dear calculator,\n');
  await page.setInputFiles('#send-file', textFile);
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('letter.txt'));
  const status = await statusOf(page);
  console.log(`     "${status.replace(/\n+/g, ' ')}"`);
  return status.includes('letter.txt') && await page.evaluate(() => document.getElementById('status').classList.contains('error'));
});

await check('a text file as ROM is refused with the ROM check\'s reason', async () => {
  const textFile = join(work, 'notes.txt');
  writeFileSync(textFile, 'not a ROM image\n');
  await page.setInputFiles('#rom-file', textFile);
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('notes.txt'));
  return (await statusOf(page)).includes('"notes.txt" holds 16 bytes; a TI-85 ROM image holds 131072.');
});

await check('a ROM image of another version is refused with the mark it holds', async () => {
  const other = Buffer.from(readFileSync(testRom));
  other.write('9.0 ', 0x328a, 'latin1');
  const file = join(work, 'other.rom');
  writeFileSync(file, other);
  await page.setInputFiles('#rom-file', file);
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('other.rom'));
  return (await statusOf(page)).includes('"other.rom" is not a ROM image of version 10.0: at offset 0x328A it reads "9.0 " instead of "10.0".');
});

await check('files larger than their use are not read: a state file, a calculator file and a ROM image of 64 MiB are refused with their sizes, and the calculator runs on', async () => {
  const huge = (name, head) => {
    const file = join(work, name);
    writeFileSync(file, head);
    truncateSync(file, 64 << 20);
    return file;
  };
  const answers = [];
  for (const [input, name, head] of [['#state-file', 'huge-state.bin', Buffer.alloc(1)],
    ['#send-file', 'huge.85p', Buffer.from('**TI85**')], ['#send-file', 'huge.txt', Buffer.from('big')],
    ['#rom-file', 'huge.rom', Buffer.alloc(1)]]) {
    await page.setInputFiles(input, huge(name, head));
    await page.waitForFunction((shown) => document.getElementById('status').textContent.includes(shown), name);
    answers.push(await statusOf(page));
  }
  const expected = [
    '"huge-state.bin" is not a calculator state file: it has 67108864 bytes, a state file 32800. The calculator runs on as it was.',
    'huge.85p: too large for a calculator file (67108864 bytes; one holds at most 65592); nothing of it is sent.',
    'huge.txt: not a calculator file (it does not start with "**TI85**"); nothing of it is sent.',
    '"huge.rom" is not a ROM image of version 10.0: at offset 0x328A it reads the bytes 00 00 00 00 instead of "10.0".'];
  const wrong = answers.filter((answer, i) => answer !== expected[i]);
  if (wrong.length) console.error(`     the answers: ${JSON.stringify(answers)}`);
  const before = await readLcd(page);
  await clickKey(page, 'ENTER');
  let after = before;
  for (let tries = 0; tries < 30 && after === before; ++tries) {
    await page.waitForTimeout(100);
    after = await readLcd(page);
  }
  return wrong.length === 0 && after !== before;
});

await check('Open ROM... with "remember on this computer" starts it and keeps it for the next visit', async () => {
  await page.check('#remember');
  await page.setInputFiles('#rom-file', testRom);
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('Running'));
  if (!await lcdBecomes(page, powerOn)) return false;
  await page.reload();
  await page.waitForSelector('body[data-ready=true]');
  const status = await statusOf(page);
  return status === 'Running "abacore-test.rom".' && await page.isChecked('#remember');
});

await check('F5\'s illegal opcode stops the calculator with the other programs\' report', async () => {
  await page.click('#demo');
  await page.waitForFunction(() => document.getElementById('status').textContent.startsWith('The demo runs'));
  await clickKey(page, 'F5');
  await page.waitForFunction(() => document.getElementById('status').textContent.includes('Illegal'));
  return (await statusOf(page)).startsWith('Illegal Z80 opcode at PC 0x2002');
});

await check('the page asked for its own files only', async () => {
  const own = new Set(['/', '/page.js', '/page.css', '/abacore.js', '/abacore.wasm', '/skin.png']);
  const others = served.filter((path) => !own.has(path));
  if (others.length || foreignRequests.length) console.error(`     also asked for: ${[...others, ...foreignRequests].join(' ')}`);
  return others.length === 0 && foreignRequests.length === 0;
});
await page.screenshot({ path: join(output, 'desktop.png') });
await desktop.close();

await check('the link cable: a variable the calculator sends is offered as the runner\'s file, and sent back it reaches the firmware', async () => {
  const runnerReceived = join(work, 'runner-received');
  mkdirSync(runnerReceived, { recursive: true });
  execFileSync(runner, ['--rom', testRom, '--ram', join(work, 'link-state.bin'), '--ticks', '20',
    '--receive', runnerReceived, '--event', 'press F2 at 1', '--event', 'release at 1'],
  { stdio: ['ignore', 'ignore', 'ignore'] });
  const sentFile = join(runnerReceived, 'ABA.85p');
  const afterLink = runnerLcd('link', ['press F2 at 1', 'release at 1', `send ${sentFile} at 30`,
    'press F1 at 31', 'release at 31'], ['--ticks', '60', '--receive', runnerReceived]);

  const linkContext = await browser.newContext({ viewport: { width: 1280, height: 900 }, acceptDownloads: true });
  const linkPage = await openPage(linkContext);
  if (!await lcdBecomes(linkPage, powerOn)) return false;
  await linkPage.click('#receive');
  await clickKey(linkPage, 'F2');
  await linkPage.waitForSelector('#received a', { timeout: 5000 }).catch(async () => console.error('     status: ' + await statusOf(linkPage) + ' link: ' + await linkPage.textContent('#link')));
  const [download] = await Promise.all([linkPage.waitForEvent('download'), linkPage.click('#received a')]);
  const file = join(work, 'page-ABA.85p');
  await download.saveAs(file);
  const sameFile = readFileSync(file).equals(readFileSync(sentFile)) && download.suggestedFilename() === 'ABA.85p';
  const receivedStatus = await statusOf(linkPage);

  await linkPage.setInputFiles('#send-file', file);
  await linkPage.waitForTimeout(200);
  await clickKey(linkPage, 'F1');
  const reached = await lcdBecomes(linkPage, afterLink);
  await linkPage.waitForFunction(() => document.getElementById('status').textContent.includes('Sent'), null, { timeout: 5000 }).catch(() => {});
  const sentStatus = await statusOf(linkPage);
  console.log(`     received: "${receivedStatus}"; sent: "${sentStatus}"`);
  await linkPage.screenshot({ path: join(output, 'desktop-link.png') });
  await linkContext.close();
  return sameFile && reached;
});

await check('the hardware timer runs the firmware\'s grey test in its four shades', async () => {
  const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
  await context.addInitScript(() => {
    if (!localStorage.getItem('abacore-timing')) {
      localStorage.setItem('abacore-timing', '1');
      localStorage.setItem('abacore-colours', '1');
    }
  });
  const hardwarePage = await openPage(context);
  let found = [];
  for (let tries = 0; tries < 30; ++tries) {
    await hardwarePage.waitForTimeout(100);
    const rows = await readLcdColours(hardwarePage);
    if (!rows) continue;
    found = bands(rows);
    if (found.join() === [0xffffff, 0xaaaaaa, 0x555555, 0x000000].join()) break;
  }
  await hardwarePage.screenshot({ path: join(output, 'desktop-hardware.png') });
  await context.close();
  if (found.join() !== [0xffffff, 0xaaaaaa, 0x555555, 0x000000].join())
    console.error(`     bands: ${found.map((c) => c === null ? 'mixed' : c.toString(16))}`);
  return found.join() === [0xffffff, 0xaaaaaa, 0x555555, 0x000000].join();
});

await check('storage refused (a private window): the demo runs and the page says nothing will be kept', async () => {
  const context = await browser.newContext();
  await context.addInitScript(() => {
    Object.defineProperty(window, 'indexedDB', { get() { throw new DOMException('refused', 'SecurityError'); } });
  });
  const privatePage = await openPage(context);
  const ok = await lcdBecomes(privatePage, powerOn);
  await clickKey(privatePage, 'ENTER');
  const runs = await lcdBecomes(privatePage, afterEnter);
  const status = await statusOf(privatePage);
  await context.close();
  return ok && runs && status.includes('nothing will be kept');
});

await check('on a phone held upright a key tapped gives the runner\'s picture', async () => {
  const phone = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 3,
    isMobile: true, hasTouch: true });
  const phonePage = await openPage(phone);
  if (!await lcdBecomes(phonePage, powerOn)) return false;
  const centre = await phonePage.evaluate(() => window.abacorePage.keyCentre('ENTER'));
  await phonePage.touchscreen.tap(centre.x, centre.y);
  const ok = await lcdBecomes(phonePage, afterEnter);
  await phonePage.screenshot({ path: join(output, 'phone.png') });
  const scale = await phonePage.evaluate(() => window.abacorePage.scale());
  console.log(`     phone: the skin at ${scale} device pixels a skin pixel`);
  await phone.close();
  return ok;
});

await browser.close();
closeServer();

const files = readdirSync(site);
const compressed = files.reduce((sum, name) => sum + gzipSync(readFileSync(join(site, name)), { level: 9 }).length, 0);
console.log(`     the page's files: ${(compressed / 1024).toFixed(1)} KB gzip-compressed (${files.join(', ')})`);
console.log(failures ? `web_e2e: ${failures} case(s) failed` : 'web_e2e: all cases passed');
process.exit(failures ? 1 : 0);
