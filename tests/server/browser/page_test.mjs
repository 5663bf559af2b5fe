// The high-score page in a real browser: headless Chromium of the system, driven by
// playwright-core. Starts vintor-scores on a free port with a fresh database, sends results,
// loads the page, checks the table, follows the period links and takes a screenshot.
//   node page_test.mjs VINTOR_SCORES_BINARY SCREENSHOT.png

import assert from 'node:assert/strict';
import { once } from 'node:events';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { startVintorScores } from './vintor_scores_process.mjs';

const [serverBinary, screenshotPath] = process.argv.slice(2);
const work = mkdtempSync(join(tmpdir(), 'vintor-scores-browser-'));
/** The server's standard error: one line per request. */
let serverLog = '';

/** Sends a result the way the game does: the name as percent-encoded Windows-1251 bytes. */
async function send(base, encodedName, score, level) {
  const reply = await fetch(`${base}vintorik3.php?name=${encodedName}&score=${score}&level=${level}`);
  assert.equal(reply.status, 200, `sending ${encodedName}`);
}

const { server, base } = await startVintorScores(
  serverBinary, ['--db', join(work, 'scores.db'), '--rate-limit', '0'],
  (chunk) => { serverLog += chunk; });
let context;
try {
  await send(base, 'Vasya', 300, 5);
  await send(base, '%C8%E3%EE%F0%FC', 450, 6);          // Игорь
  await send(base, '%3Cb%3Ebold%3C%2Fb%3E', 120, 3);    // <b>bold</b>

  context = await chromium.launchPersistentContext(join(work, 'profile'), {
    executablePath: '/usr/bin/chromium',
    headless: true,
    viewport: { width: 801, height: 473 },
    // A Russian reader's browser, which asks for the page in Russian (Accept-Language).
    locale: 'ru-RU',
    args: ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
           '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  const page = context.pages()[0] ?? await context.newPage();
  const elsewhere = [];
  page.on('request', (request) => {
    if (!request.url().startsWith(base)) elsewhere.push(request.url());
  });

  // Every result: none of these has a record of its game.
  await page.goto(`${base}index.php?verified=0`);
  const rows = await page.$$eval('table tr', (trs) =>
    trs.map((tr) => [...tr.querySelectorAll('td, th')].map((cell) => cell.textContent.trim())));
  assert.deepEqual(rows.map((cells) => cells.slice(0, 4)), [
    ['№', 'Имя', 'Очки', 'Уровень'],
    ['1', 'Игорь', '450', '6'],
    ['2', 'Vasya', '300', '5'],
    ['3', '<b>bold</b>', '120', '3'],
  ]);
  assert.equal(await page.$$eval('table b', (bold) => bold.length), 0, 'a name became markup');
  assert.equal(await page.$eval('tr.newest td:nth-child(2)', (td) => td.textContent),
               '<b>bold</b>');
  assert.equal(await page.$$eval('script', (found) => found.length), 0);

  for (const [label, period, heading] of [['За сутки', 'day', '24 часа'],
                                          ['За неделю', 'week', '7 дней'],
                                          ['За всё время', 'all', 'всё время']]) {
    await Promise.all([page.waitForURL(`${base}index.php?period=${period}&verified=0`),
                       page.click(`a:text-is("${label}")`)]);
    assert.match(await page.textContent('h1'), new RegExp(heading));
    assert.equal(await page.$$eval('table tr', (trs) => trs.length), 4, `rows of ${period}`);
    assert.equal(await page.$$eval(`a:text-is("${label}")`, (links) => links.length), 0,
                 'the period on show is no link');
  }
  await page.screenshot({ path: screenshotPath });
  assert.deepEqual(elsewhere, [], 'the page loaded something from elsewhere');
} finally {
  await context?.close();
  server.removeAllListeners('exit');
  const ended = once(server, 'close');
  server.kill('SIGTERM');
  await ended;
  rmSync(work, { recursive: true, force: true });
}
// Read once the server's output is closed, so that its last lines are in.
assert.match(serverLog,
             /^127\.0\.0\.1 GET \/vintor3\/vintorik3\.php\?name=%C8%E3%EE%F0%FC&score=450&level=6 200 [\d.]+ ms$/m);
assert.match(serverLog, /^127\.0\.0\.1 GET \/vintor3\/index\.php\?period=week&verified=0 200 [\d.]+ ms$/m);
console.log(`page checked; screenshot in ${screenshotPath}`);
