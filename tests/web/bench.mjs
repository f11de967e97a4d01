// Runs the browser build of the benchmarks (build-web/fizz_bench.html) in headless Chromium and
// prints Google Benchmark's report from the page.
//
//   node tests/web/bench.mjs --web build-web --modules DIR --filter REGEX   (FIZZ_CHROMIUM: the browser)
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { serve } from '../../scripts/web-serve.mjs';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, a, i, all) => (a.startsWith('--') ? [...pairs, [a.slice(2), all[i + 1]]] : pairs), []),
);
const webDir = resolve(args.web || 'build-web');
const { chromium } = createRequire(join(resolve(args.modules || webDir), 'node_modules', 'x.js'))('playwright-core');
const executablePath = process.env.FIZZ_CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
const server = await serve(webDir, 0);
const browser = await chromium.launch({
  executablePath,
  args: ['--disable-gpu', '--disable-background-networking', '--disable-component-update', '--no-first-run'],
});
let code = 1;
try {
  const page = await browser.newPage({ viewport: { width: 540, height: 960 } });
  page.on('console', (m) => console.log(m.text()));
  page.on('pageerror', (e) => console.error(`page error: ${e.message}`));
  await page.goto(`http://127.0.0.1:${server.address().port}/fizz_bench.html?filter=${encodeURIComponent(args.filter || 'BusiestFrame')}`);
  await page.waitForSelector('body[data-exit]', { state: 'attached', timeout: 900000 });
  code = Number(await page.getAttribute('body', 'data-exit'));
} finally {
  await browser.close();
  server.close();
}
process.exit(code);
