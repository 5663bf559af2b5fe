// The browser game in a real browser: headless Chromium of the system, driven by
// playwright-core. Starts vintor-scores on a free port serving the web build's files, opens the
// game in a window that fits the field twice over, waits for the title screen on the canvas,
// presses the menu's Start item and sees a game start. Prints the bytes and the time from
// navigation to the title screen.
//   node play_test.mjs VINTOR_SCORES_BINARY PLAY_FOLDER SCREENSHOT.png

import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { chromium } from 'playwright-core';
import { startVintorScores } from './vintor_scores_process.mjs';

const [serverBinary, playFolder, screenshotPath] = process.argv.slice(2);
const work = mkdtempSync(join(tmpdir(), 'vintor-play-browser-'));
/** The middle of the menu's Start item, in field pixels. */
const start = { x: 400, y: 307 };
/** Field pixels compared between the canvas and the background picture: a grid over it. */
const sampleStep = 37;
/** The game modes as the module numbers them. */
const playing = 0;
const title = 2;

/** In the page: how many sampled field pixels of the canvas differ from the background picture. */
async function differingFromBackground(page) {
  return page.evaluate(async (step) => {
    const files = JSON.parse(document.getElementById('vintor-files').textContent);
    const reply = await fetch(files['pictures/fon.png']);
    const bitmap = await createImageBitmap(await reply.blob(),
      { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
    const picture = new OffscreenCanvas(800, 600).getContext('2d');
    picture.drawImage(bitmap, 0, 0);
    const expected = picture.getImageData(0, 0, 800, 600).data;
    const shown = document.getElementById('field').getContext('2d').getImageData(0, 0, 800, 600).data;
    let differing = 0;
    for (let i = 0; i < 800 * 600; i += step) {
      for (let c = 0; c < 3; ++c) {
        if (expected[i * 4 + c] !== shown[i * 4 + c]) {
          ++differing;
          break;
        }
      }
    }
    return differing;
  }, sampleStep);
}

const { server, base } = await startVintorScores(
  serverBinary, ['--db', join(work, 'scores.db'), '--play-files', playFolder, '--log', '-access']);
let browser;
try {
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
  });
  // Twice the field and some: the field shows crisp at twice its size, centred.
  const context = await browser.newContext({ viewport: { width: 1700, height: 1300 },
                                             locale: 'ru-RU' });
  const page = await context.newPage();
  const elsewhere = [];
  page.on('request', (request) => {
    if (!request.url().startsWith(base)) elsewhere.push(request.url());
  });
  page.on('pageerror', (error) => { throw error; });

  await page.goto(`${base}play/`);
  // The title screen: the background picture, whole, on the canvas.
  await page.waitForFunction(() => document.body.dataset.state === 'title');
  assert.equal(await page.evaluate(() => window.Module._vintor_game_mode()), title);
  // What the title screen waited for: the files that had come when it showed.
  const { shownAt, files } = await page.evaluate(() => {
    const shown = performance.getEntriesByName('vintor-title-screen')[0].startTime;
    const came = [...performance.getEntriesByType('navigation'),
                  ...performance.getEntriesByType('resource')]
      .filter((entry) => entry.responseEnd <= shown)
      .map((entry) => ({ name: entry.name, bytes: entry.transferSize }));
    return { shownAt: shown, files: came };
  });
  assert.deepEqual(files.filter((file) => file.name.includes('/recordings/')), [],
                   'the title screen waited for a recording');
  const bytes = files.reduce((sum, file) => sum + file.bytes, 0);
  assert.equal(await differingFromBackground(page), 0, 'the canvas is not the title screen');
  console.log(`title screen after ${shownAt.toFixed(0)} ms and ${bytes} bytes (${files.length} files)`);

  const field = await page.locator('#field').boundingBox();
  assert.deepEqual(field, { x: 50, y: 50, width: 1600, height: 1200 });
  await page.mouse.click(field.x + (start.x + 0.5) * 2, field.y + (start.y + 0.5) * 2);
  await page.waitForFunction((mode) => window.Module._vintor_game_mode() === mode, playing);
  // The first ball comes at the main spawner's first firing, a second into the game.
  const started = Date.now();
  while (await differingFromBackground(page) === 0) {
    assert.ok(Date.now() - started < 5000, 'no ball came onto the field');
    await page.waitForTimeout(100);
  }
  await page.screenshot({ path: screenshotPath });
  assert.deepEqual(elsewhere, []);
  console.log('the title screen showed and a press on Start started a game');
} finally {
  await browser?.close();
  server.kill();
  rmSync(work, { recursive: true, force: true });
}
