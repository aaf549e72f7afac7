import { chromium } from 'playwright-core';
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--disable-gpu','--disable-background-networking'] });
const page = await browser.newPage();
page.on('pageerror', (e) => console.log('error:', e.message));
page.on('console', (m) => console.log('console:', m.text()));
await page.goto('http://127.0.0.1:8391/');
await page.waitForSelector('body[data-ready=true]');
await page.waitForTimeout(500);
await page.click('#receive');
console.log(await page.textContent('#status'));
const c = await page.evaluate(() => window.abacorePage.keyCentre('F2'));
await page.mouse.click(c.x, c.y);
for (let i = 0; i < 5; ++i) { await page.waitForTimeout(500); console.log(await page.textContent('#status'), '|', await page.textContent('#link'), '|', await page.textContent('#received')); }
await browser.close();
