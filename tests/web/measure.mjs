// The web page's two figures: its files' size, gzip-compressed (level 9, as a server would send
// them), and how long after the page was asked for the demo's picture is on the LCD (the page's
// own clock, from navigation start), over several fresh loads in Debian's chromium.
//   node tests/web/measure.mjs SITE [LOADS]
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';

const [site, loadsText = '7'] = process.argv.slice(2);
if (!site) { console.error('usage: node measure.mjs SITE [LOADS]'); process.exit(64); }
const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png' };

let total = 0;
for (const name of readdirSync(site).sort()) {
  const bytes = readFileSync(join(site, name));
  const compressed = gzipSync(bytes, { level: 9 }).length;
  total += compressed;
  console.log(`${name.padEnd(14)} ${String(bytes.length).padStart(8)} bytes, ${String(compressed).padStart(7)} gzip`);
}
console.log(`the page's files: ${(total / 1024).toFixed(1)} KB gzip-compressed (at most 400 KB)`);

const server = createServer((request, response) => {
  const path = new URL(request.url, 'http://localhost').pathname;
  const name = path === '/' ? 'index.html' : path.slice(1);
  const file = join(site, name);
  if (name.includes('/') || !existsSync(file)) { response.writeHead(404); response.end(); return; }
  response.writeHead(200, { 'Content-Type': types[extname(name)] || 'application/octet-stream' });
  response.end(readFileSync(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const chromiumPath = process.env.ABACORE_CHROMIUM ||
  (process.env.PATH || '').split(':').map((folder) => join(folder, 'chromium')).find(existsSync);
const browser = await chromium.launch({ executablePath: chromiumPath, args: ['--disable-gpu',
  '--disable-quic', '--no-first-run', '--disable-background-networking', '--disable-component-update',
  '--disable-sync'] });
const times = [];
for (let i = 0; i < Number(loadsText); ++i) {
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.abacorePage && window.abacorePage.firstPicture() > 0);
  times.push(await page.evaluate(() => window.abacorePage.firstPicture()));
  await context.close();
}
await browser.close();
server.close();
times.sort((a, b) => a - b);
console.log(`the demo on screen after ${times[Math.floor(times.length / 2)].toFixed(0)} ms (median of ${times.length} fresh loads; ` +
  `${times[0].toFixed(0)} to ${times[times.length - 1].toFixed(0)} ms; at most 1000 ms)`);
