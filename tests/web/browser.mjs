// SPDX-FileCopyrightText: 2026 The Abacore developers
// SPDX-License-Identifier: GPL-3.0-or-later

// What the web page's scripts share: the page's folder served on localhost (the site's own
// files only), and Debian's chromium, headless, found on PATH (or ABACORE_CHROMIUM) and started
// with the flags that keep it off the network.
import { existsSync, readFileSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join } from 'node:path';
import { chromium } from 'playwright-core';

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.png': 'image/png' };

// Serves `site` on 127.0.0.1 at a free port; `noted` gets every path asked for. Resolves to
// { origin, close }.
export async function serveSite(site, noted = () => {}) {
  const server = createServer((request, response) => {
    const path = new URL(request.url, 'http://localhost').pathname;
    noted(path);
    const name = path === '/' ? 'index.html' : path.slice(1);
    const file = join(site, name);
    if (name.includes('..') || name.includes('/') || !existsSync(file)) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { 'Content-Type': types[extname(name)] || 'application/octet-stream',
      'Cache-Control': 'no-store' });
    response.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { origin: `http://127.0.0.1:${server.address().port}`, close: () => server.close() };
}

function chromiumPath() {
  if (process.env.ABACORE_CHROMIUM) return process.env.ABACORE_CHROMIUM;
  for (const folder of (process.env.PATH || '').split(':')) {
    const candidate = join(folder, 'chromium');
    if (existsSync(candidate)) return candidate;
  }
  throw new Error('chromium is not on PATH (tools/install-packages.sh installs it)');
}

export function launchChromium() {
  return chromium.launch({
    executablePath: chromiumPath(),
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
}
