// Readability.js with jsdom over a folder of pages: the yardstick for the main-text engine.
// Usage: node readability_speed.js NODE_MODULES PAGES_DIR OUT_DIR
// Prints one line: pages=N ms_per_page=X
const path = require('path');
const fs = require('fs');
const { JSDOM } = require(path.join(process.argv[2], 'jsdom'));
const { Readability } = require(path.join(process.argv[2], '@mozilla/readability'));
const pagesDir = process.argv[3];
const outDir = process.argv[4];
const { performance } = require('perf_hooks');
let total = 0;
let n = 0;
for (const name of fs.readdirSync(pagesDir).filter((f) => f.endsWith('.html')).sort()) {
  const html = fs.readFileSync(path.join(pagesDir, name), 'utf8');
  const start = performance.now();
  let text = '';
  try {
    const dom = new JSDOM(html, { url: 'http://example.com/' + name });
    const article = new Readability(dom.window.document).parse();
    text = article ? article.textContent : '';
    dom.window.close();
  } catch (e) {
    text = '';
  }
  total += performance.now() - start;
  n += 1;
  fs.writeFileSync(path.join(outDir, name.replace(/\.html$/, '.txt')), text);
}
console.log('pages=' + n + ' ms_per_page=' + (n ? total / n : 0).toFixed(2));
