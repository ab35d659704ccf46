// The notebook page for a browser: its size, and in headless Chromium at a
// phone's size the time from opening it to its first drawing (the paint
// timing's first contentful paint) and the work of a tap (the click's
// handler, which redraws every cell), medians of RUNS; beside them a page of
// one line of text and no script, what the browser itself takes.
//   node bench/web_page_bench.mjs CASEPAD PUPPETEER_DIR [RUNS]
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";

const [casepad, puppeteerDir, runsWord] = process.argv.slice(2);
const runs = Number(runsWord || 15);
const puppeteer = createRequire(path.resolve(puppeteerDir, "package.json"))("puppeteer-core");
const work = fs.mkdtempSync(path.join(os.tmpdir(), "casepad-web-bench-"));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

const cases = [["Master Clue, 6 players", ["--players", "6"]], ["Master Clue, no players", []],
  ["Clue, 2 players", ["-g", "clue", "--players", "2"]], ["One line of text, no script", null]];
const args = ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
  "--disable-sync"];
if (process.geteuid && process.geteuid() === 0) args.push("--no-sandbox");
const binary = fs.existsSync("/usr/lib/chromium/chromium") ? "/usr/lib/chromium/chromium" : "/usr/bin/chromium";
const browser = await puppeteer.launch({ executablePath: binary, headless: true, args,
  userDataDir: fs.mkdtempSync(path.join(work, "profile-")) });
try {
  console.log("| Page | Size | First drawn | A tap's work |");
  console.log("|---|---|---|---|");
  for (const [name, words] of cases) {
    const file = path.join(work, "page.html");
    if (words) execFileSync(path.resolve(casepad), [...words, "-o", file]);
    else fs.writeFileSync(file, "<!DOCTYPE html><meta charset=utf-8><title>x</title><p>Master Clue</p>\n");
    const size = fs.statSync(file).size;
    const drawn = [], taps = [];
    for (let i = 0; i < runs; i++) {
      const page = await browser.newPage();
      await page.setViewport({ width: 390, height: 844, hasTouch: true, isMobile: true });
      await page.goto(pathToFileURL(file).href, { waitUntil: "load" });
      drawn.push(await page.evaluate(() => new Promise((done) => {
        const look = () => {
          const paint = performance.getEntriesByName("first-contentful-paint")[0];
          if (paint) done(paint.startTime); else requestAnimationFrame(look);
        };
        look();
      })));
      if (words) taps.push(await page.evaluate(() => {
        const cell = document.querySelector("button.cell");
        const start = performance.now();
        cell.click();
        return performance.now() - start;
      }));
      await page.close();
    }
    console.log(`| ${name} | ${(size / 1000).toFixed(1)} KB | ${median(drawn).toFixed(1)} ms | ${words ? median(taps).toFixed(2) + " ms" : ""} |`);
  }
} finally {
  await browser.close();
  fs.rmSync(work, { recursive: true, force: true });
}
