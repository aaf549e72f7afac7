// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The web page's two figures: its files' size, gzip-compressed (level 9, as a server would send
// them), and how long after the page was asked for the demo's picture is on the LCD (the page's
// own clock, from navigation start), over several fresh loads in Debian's chromium.
//   node tests/web/measure.mjs SITE [LOADS]
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { launchChromium, serveSite } from './browser.mjs';

const [site, loadsText = '7'] = process.argv.slice(2);
if (!site) { console.error('usage: node measure.mjs SITE [LOADS]'); process.exit(64); }
let total = 0;
for (const name of readdirSync(site).sort()) {
  const bytes = readFileSync(join(site, name));
  const compressed = gzipSync(bytes, { level: 9 }).length;
  total += compressed;
  console.log(`${name.padEnd(14)} ${String(bytes.length).padStart(8)} bytes, ${String(compressed).padStart(7)} gzip`);
}
console.log(`the page's files: ${(total / 1024).toFixed(1)} KB gzip-compressed (at most 400 KB)`);

const { origin, close: closeServer } = await serveSite(site);
const browser = await launchChromium();
const times = [];
for (let i = 0; i < Number(loadsText); ++i) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(origin);
  await page.waitForFunction(() => window.abacorePage && window.abacorePage.firstPicture() > 0);
  times.push(await page.evaluate(() => window.abacorePage.firstPicture()));
  await context.close();
}
await browser.close();
closeServer();
times.sort((a, b) => a - b);
console.log(`the demo on screen after ${times[Math.floor(times.length / 2)].toFixed(0)} ms (median of ${times.length} fresh loads; ` +
  `${times[0].toFixed(0)} to ${times[times.length - 1].toFixed(0)} ms; at most 1000 ms)`);
