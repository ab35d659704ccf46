// The notebook page for a browser, in a real browser at a phone's size:
//   node notebook_page_test.mjs CASEPAD chromium|firefox PUPPETEER_DIR WORK_DIR [PICTURES_DIR]
// Chromium is driven with touch, Firefox (over WebDriver BiDi) with clicks.
// Firefox opens the files from the disk; Chromium from a web server on the
// loopback address, serving the work folder's files: its file:// storage
// loses a page's writes now and then when pages come and go quickly under
// load, which a page cannot help and a phone does not do.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";

const [casepad, browserName, puppeteerDir, work, pictures] = process.argv.slice(2);
const puppeteer = createRequire(path.resolve(puppeteerDir, "package.json"))("puppeteer-core");
const chromium = browserName === "chromium";
const WIDTH = 390, HEIGHT = 844;

// ---- Pages made by the program, and the lists they must show.
const env = { ...process.env, XDG_CONFIG_HOME: path.join(work, "config"), XDG_DATA_DIRS: path.join(work, "none") };
fs.mkdirSync(path.join(work, "config", "casepad", "notebooks"), { recursive: true });
const HOSTILE_GAME = "<img src=x onerror=window.pwned=1>";
fs.writeFileSync(path.join(work, "config", "casepad", "notebooks", "hostile.notebook"),
  `${HOSTILE_GAME}\n[Suspects]\n</script><b>\n<i>Tom</i>\n[Rooms]\n&amp; Hall\n"quoted"\n[Weapons]\nRope\n<!--\n`);

function makePage(name, words) {
  const file = path.join(work, name);
  execFileSync(casepad, [...words, "-o", file], { env });
  return file;
}
function lists(game) {
  const text = execFileSync(casepad, ["--show-game", game], { env, encoding: "utf8" });
  const lines = text.split("\n").map((l) => l.trim()).filter((l) => l && !l.startsWith("#"));
  const out = { name: lines[0], sections: [] };
  for (const line of lines.slice(1)) {
    if (line.startsWith("[")) out.sections.push([]);
    else out.sections[out.sections.length - 1].push(line);
  }
  return out;
}
const pages = {
  master6: makePage("master6.html", ["--players", "6"]),
  clue2: makePage("clue2.html", ["-g", "clue", "--players", "2"]),
  clue: makePage("clue.htm", ["-g", "clue"]),
  hostile: makePage("hostile.html", ["-g", "hostile", "--players", "3"]),
};

// ---- Where the browser finds the pages; every request the server saw.
const served = [];
const server = http.createServer((request, response) => {
  served.push(request.url);
  const file = path.join(work, path.basename(decodeURIComponent(request.url)));
  if (!/\.html?$/.test(file) || !fs.existsSync(file)) {
    response.statusCode = 404;
    response.end();
    return;
  }
  response.setHeader("Content-Type", "text/html; charset=utf-8");
  response.end(fs.readFileSync(file));
});
await new Promise((done) => server.listen(0, "127.0.0.1", done));
const origin = chromium ? `http://127.0.0.1:${server.address().port}` : "file://";
const urlOf = (file) => chromium ? `${origin}/${path.basename(file)}` : pathToFileURL(file).href;

// ---- The browser.
function launchOptions(dark) {
  const userDataDir = fs.mkdtempSync(path.join(work, `${browserName}-profile-`));
  if (chromium) {
    const binary = fs.existsSync("/usr/lib/chromium/chromium") ? "/usr/lib/chromium/chromium" : "/usr/bin/chromium";
    const args = ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
      "--disable-sync"];
    if (process.geteuid && process.geteuid() === 0) args.push("--no-sandbox");
    return { executablePath: binary, headless: true, userDataDir, args };
  }
  return {
    browser: "firefox", protocol: "webDriverBiDi", executablePath: "/usr/bin/firefox-esr", headless: true,
    userDataDir,
    extraPrefsFirefox: dark ? { "layout.css.prefers-color-scheme.content-override": 0, "ui.systemUsesDarkTheme": 1 }
      : { "layout.css.prefers-color-scheme.content-override": 1 },
  };
}

let browser = null;
let requests = [];
let problems = [];
async function open(file, { dark = false, before = null } = {}) {
  const page = await browser.newPage();
  await page.setViewport(chromium ? { width: WIDTH, height: HEIGHT, hasTouch: true, isMobile: true } : { width: WIDTH, height: HEIGHT });
  if (chromium && dark) await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
  page.on("request", (r) => requests.push(r.url()));
  page.on("console", (m) => { if (m.type() === "error") problems.push(m.text()); });
  page.on("pageerror", (e) => problems.push(String(e)));
  page.on("dialog", (d) => d.accept());
  if (before) await page.evaluateOnNewDocument(before);
  await page.goto(urlOf(file));
  await page.waitForSelector("button.cell");
  return page;
}
async function tap(page, selector) {
  const handle = await page.$(selector);
  assert.ok(handle, `no ${selector}`);
  if (chromium) await handle.tap(); else await handle.click();
  await handle.dispose();
}
const cellSel = (page, row, player) => page.evaluate((r, p) => {
  const b = document.querySelector(`button.cell[data-row="${r}"][data-player="${p}"]`);
  return b ? { mark: Number(b.dataset.mark), glyph: b.textContent, label: b.getAttribute("aria-label"),
    drawn: b.classList.contains("drawn") } : null;
}, row, player);
const at = (row, player) => `button.cell[data-row="${row}"][data-player="${player}"]`;
const lineClass = (page, row) => page.evaluate((r) =>
  document.querySelector(`button.cell[data-row="${r}"]`).closest("tr").className, row);
async function setMark(page, row, player, mark) {
  for (let i = 0; i < 4 && (await cellSel(page, row, player)).mark !== mark; i++) await tap(page, at(row, player));
  assert.equal((await cellSel(page, row, player)).mark, mark);
}
// A page's storage reaches the browser's own a moment after the page wrote
// it: a page opened anew must read the record before a reload may.
async function reloadWhenKept(page, file) {
  const key = names(file).key;
  const record = await page.evaluate((k) => localStorage.getItem(k), key);
  const deadline = Date.now() + 30000;
  for (;;) {
    const other = await browser.newPage();
    await other.goto(urlOf(file));
    const seen = await other.evaluate((k) => localStorage.getItem(k), key);
    await other.close();
    if (seen === record) break;
    assert.ok(Date.now() < deadline, "the marks never reached the browser's storage");
    await new Promise((r) => setTimeout(r, 100));
  }
  await page.reload();
  await page.waitForSelector("button.cell");
}
const names = (file) => JSON.parse(fs.readFileSync(file, "utf8").match(/<script type="application\/json" id="notebook-data">([^<]*)<\/script>/)[1]);

// ---- The checks.
const checks = [];
const check = (name, fn) => checks.push({ name, fn });

check("every cell at least 44 x 44, names 14 px or more, nothing sideways, for up to 6 players", async () => {
  for (const file of [pages.master6, pages.clue2, pages.clue, makePage("clue6.html", ["-g", "clue", "--players", "6"])]) {
    const page = await open(file);
    const m = await page.evaluate(() => ({
      cells: [...document.querySelectorAll("button.cell")].map((b) => {
        const r = b.getBoundingClientRect();
        return { width: r.width, height: r.height };
      }),
      fonts: [...document.querySelectorAll("th.name")].map((t) => parseFloat(getComputedStyle(t).fontSize)),
      scroll: document.documentElement.scrollWidth, width: document.documentElement.clientWidth,
    }));
    assert.ok(m.cells.length > 0);
    for (const r of m.cells) assert.ok(r.width >= 44 && r.height >= 44, `${path.basename(file)}: a cell of ${r.width} x ${r.height}`);
    for (const f of m.fonts) assert.ok(f >= 14, `a name's font of ${f} px`);
    assert.ok(m.scroll <= m.width, `${path.basename(file)}: ${m.scroll} px wide in ${m.width}`);
    await page.close();
  }
});

check("a tap steps empty, not held, maybe, held and back, and says so", async () => {
  const page = await open(pages.master6);
  const steps = [["\u2717", "not held"], ["?", "maybe"], ["\u2713", "held"], ["", "empty"]];
  for (const [glyph, word] of steps) {
    await tap(page, at(1, 1));
    const c = await cellSel(page, 1, 1);
    assert.equal(c.glyph, glyph);
    assert.equal(c.label, `Master Clue, Prof. Plum, player 2: ${word}`);
  }
  assert.equal(await page.$eval("input.initials", (i) => i.getAttribute("aria-label")), "Master Clue, initials of player 1");
  await page.close();
});

check("marks and initials are kept through a reload; drawn marks are not stored", async () => {
  const page = await open(pages.master6);
  await setMark(page, 0, 0, 3);
  await setMark(page, 2, 4, 2);
  await page.type("input.initials", "ab");
  await reloadWhenKept(page, pages.master6);
  assert.equal((await cellSel(page, 0, 0)).mark, 3);
  assert.equal((await cellSel(page, 2, 4)).mark, 2);
  assert.equal((await cellSel(page, 0, 1)).mark, 0, "a drawn mark was stored");
  assert.equal(await page.$eval("input.initials", (i) => i.value), "ab");
  // Another player count is another notebook: its marks are its own.
  const other = await open(pages.clue2);
  assert.equal((await cellSel(other, 0, 0)).mark, 0);
  await other.close();
  await setMark(page, 0, 0, 0);
  await setMark(page, 2, 4, 0);
  await page.close();
});

check("undo and redo take taps back and forth; New game clears marks, keeps initials, and is undone", async () => {
  const page = await open(pages.clue2);
  await page.type("input.initials", "zz");
  await tap(page, at(3, 0));
  await tap(page, at(3, 0));
  await tap(page, at(4, 1));
  const undo = "div.tools button:nth-child(1)", redo = "div.tools button:nth-child(2)", fresh = "div.tools button:nth-child(3)";
  await tap(page, undo);
  assert.equal((await cellSel(page, 4, 1)).mark, 0);
  await tap(page, undo);
  assert.equal((await cellSel(page, 3, 0)).mark, 1);
  await tap(page, redo);
  assert.equal((await cellSel(page, 3, 0)).mark, 2);
  await tap(page, redo);
  assert.equal((await cellSel(page, 4, 1)).mark, 1);
  await tap(page, fresh);
  assert.equal((await cellSel(page, 3, 0)).mark, 0);
  assert.equal((await cellSel(page, 4, 1)).mark, 0);
  assert.equal(await page.$eval("input.initials", (i) => i.value), "zz");
  await tap(page, undo);
  assert.equal((await cellSel(page, 3, 0)).mark, 2);
  assert.equal((await cellSel(page, 4, 1)).mark, 1);
  await tap(page, fresh);
  await page.close();
});

check("line by line: a held card crosses the others, all crossed is the envelope's, the last open name too, two held conflict", async () => {
  const page = await open(pages.clue2);
  // (1) a held card draws the other player's empty cell as not held; a stored mark wins.
  await setMark(page, 0, 0, 3);
  let c = await cellSel(page, 0, 1);
  assert.deepEqual([c.mark, c.glyph, c.drawn], [0, "\u2717", true]);
  await setMark(page, 0, 1, 2);
  c = await cellSel(page, 0, 1);
  assert.deepEqual([c.glyph, c.drawn], ["?", false]);
  // (4) two held on a line conflict.
  await setMark(page, 0, 1, 3);
  assert.match(await lineClass(page, 0), /conflict/);
  await setMark(page, 0, 1, 0);
  assert.doesNotMatch(await lineClass(page, 0), /conflict/);
  // (2) every player's cell not held: the envelope's.
  await setMark(page, 7, 0, 1);
  assert.doesNotMatch(await lineClass(page, 7), /envelope/);
  await setMark(page, 7, 1, 1);
  assert.match(await lineClass(page, 7), /envelope/);
  // (3) every suspect but one held somewhere: the last is the envelope's.
  for (let r = 1; r < 4; r++) await setMark(page, r, r % 2, 3);
  for (const r of [4, 5]) assert.doesNotMatch(await lineClass(page, r), /envelope/);
  await setMark(page, 4, 1, 3);
  assert.match(await lineClass(page, 5), /envelope/);
  await tap(page, "div.tools button:nth-child(3)");
  await page.close();
  // Without players: every name of a section but one crossed.
  const one = await open(pages.clue);
  for (let r = 0; r < 4; r++) await setMark(one, r, 0, 1);
  for (const r of [0, 4, 5]) assert.doesNotMatch(await lineClass(one, r), /envelope/);
  await setMark(one, 4, 0, 1);
  assert.match(await lineClass(one, 5), /envelope/);
  assert.doesNotMatch(await lineClass(one, 0), /envelope/);
  await tap(one, "div.tools button:nth-child(3)");
  await one.close();
});

check("arrows move between cells, Space and Enter step the mark", async () => {
  const page = await open(pages.master6);
  await page.focus(at(0, 0));
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("ArrowLeft");
  await page.keyboard.press("ArrowLeft");  // the first column holds it
  const focused = await page.evaluate(() => [document.activeElement.dataset.row, document.activeElement.dataset.player]);
  assert.deepEqual(focused, ["2", "0"]);
  await page.keyboard.press(" ");
  assert.equal((await cellSel(page, 2, 0)).mark, 1);
  await page.keyboard.press("Enter");
  assert.equal((await cellSel(page, 2, 0)).mark, 2);
  await tap(page, "div.tools button:nth-child(3)");
  await page.close();
});

check("the dark scheme is followed", async () => {
  const light = await open(pages.clue2);
  const shade = (p) => p.evaluate(() => {
    const [r, g, b] = getComputedStyle(document.body).backgroundColor.match(/\d+/g).map(Number);
    return (r + g + b) / 3;
  });
  assert.ok((await shade(light)) > 200, "the light page is not light");
  await light.close();
  if (chromium) {
    const dark = await open(pages.clue2, { dark: true });
    assert.ok((await shade(dark)) < 60, "the dark page is not dark");
    await dark.close();
  } else {
    const saved = browser;
    browser = await puppeteer.launch(launchOptions(true));
    const dark = await open(pages.clue2, { dark: true });
    assert.ok((await shade(dark)) < 60, "the dark page is not dark");
    await browser.close();
    browser = saved;
  }
});

check("stored marks of another page or damaged are ignored; refused storage is said, and the page still works", async () => {
  const key = names(pages.clue2).key;
  for (const stored of ["{not json", JSON.stringify({ version: 0, key, marks: "3", initials: [] }),
    JSON.stringify({ version: 1, key: "other", marks: "3".repeat(42), initials: ["a", "b"] }),
    JSON.stringify({ version: 1, key, marks: "9".repeat(42), initials: ["a", "b"] })]) {
    const page = await open(pages.clue2);
    await page.evaluate((k, v) => localStorage.setItem(k, v), key, stored);
    await reloadWhenKept(page, pages.clue2);
    assert.equal((await cellSel(page, 0, 0)).mark, 0, stored);
    await tap(page, at(0, 0));
    assert.equal((await cellSel(page, 0, 0)).mark, 1);
    await tap(page, "div.tools button:nth-child(1)");
    await page.close();
  }
  // The same record whole is taken: what is refused above is refused for its fault.
  const whole = await open(pages.clue2);
  await whole.evaluate((k, v) => localStorage.setItem(k, v), key,
    JSON.stringify({ version: 1, key, marks: "3" + "0".repeat(41), initials: ["a", "b"] }));
  await reloadWhenKept(whole, pages.clue2);
  assert.equal((await cellSel(whole, 0, 0)).mark, 3);
  assert.equal(await whole.$eval("input.initials", (i) => i.value), "a");
  await tap(whole, at(0, 0));
  await whole.close();
  const refused = await open(pages.clue2, {
    before: "Object.defineProperty(window, 'localStorage', { get() { throw new DOMException('no', 'SecurityError'); } });",
  });
  assert.match(await refused.$eval("p.note", (n) => n.textContent), /keeps no marks/);
  await tap(refused, at(0, 0));
  assert.equal((await cellSel(refused, 0, 0)).mark, 1);
  await refused.close();
});

check("a hostile notebook file's names are text: shown as they are, nothing run", async () => {
  const page = await open(pages.hostile);
  const seen = await page.evaluate(() => ({
    title: document.querySelector("h1").textContent, names: [...document.querySelectorAll("th.name")].map((t) => t.textContent),
    images: document.images.length, bold: document.querySelectorAll("b, i").length, pwned: window.pwned,
  }));
  assert.equal(seen.title, HOSTILE_GAME);
  for (const name of ["</script><b>", "<i>Tom</i>", "&amp; Hall", "\"quoted\"", "<!--"]) assert.ok(seen.names.includes(name), name);
  assert.deepEqual([seen.images, seen.bold, seen.pwned], [0, 0, undefined]);
  assert.equal((await cellSel(page, 0, 2)).label, `${HOSTILE_GAME}, </script><b>, player 3: empty`);
  await page.close();
});

check("printed by the browser: every name of the notebook, with its marks", async () => {
  const page = await open(pages.master6);
  await setMark(page, 0, 0, 3);
  const pdf = path.join(work, `${browserName}-print.pdf`);
  await page.pdf({ path: pdf, format: "A4" });
  const text = execFileSync("pdftotext", ["-layout", pdf, "-"], { encoding: "utf8" }).replace(/\s+/g, " ");
  for (const list of lists("master-clue").sections) for (const name of list) assert.ok(text.includes(name), `the print lacks ${name}`);
  assert.ok(text.includes("\u2713"), "the print lacks the mark");
  await tap(page, "div.tools button:nth-child(3)");
  await page.close();
});

check("the page's data holds the game's lists", async () => {
  for (const [file, game] of [[pages.master6, "master-clue"], [pages.clue2, "clue"]]) {
    const data = names(file);
    assert.deepEqual(data.sections.map((s) => s.names.map((n) => n.name)), lists(game).sections);
  }
});

// ---- Pictures for the README: marks on a phone's screen, light and dark.
async function takePictures() {
  for (const dark of [false, true]) {
    const own = await puppeteer.launch(launchOptions(dark));
    const saved = browser;
    browser = own;
    const page = await open(pages.master6, { dark });
    const fields = await page.$$("input.initials");
    for (const [p, who] of ["AN", "BO", "CY", "DI", "ED", "FLO"].entries()) await fields[p].type(who);
    const marks = [[0, 1, 3], [1, 0, 1], [1, 2, 2], [2, 3, 1], [2, 0, 1], [3, 4, 3], [4, 1, 2], [6, 5, 1]];
    for (let p = 0; p < 6; p++) marks.push([7, p, 1]);
    for (const [r, p, m] of marks) await setMark(page, r, p, m);
    await page.evaluate(() => document.activeElement.blur());
    await page.screenshot({ path: path.join(pictures, `notebook_page_${dark ? "dark" : "light"}.png`) });
    await tap(page, "div.tools button:nth-child(3)");
    await page.close();
    await own.close();
    browser = saved;
  }
}

browser = await puppeteer.launch(launchOptions(false));
let failed = 0;
try {
  for (const { name, fn } of checks) {
    requests = [];
    problems = [];
    try {
      await fn();
      // Nothing beyond the file itself: no favicon, no font, no script.
      const beyond = requests.filter((u) => !u.startsWith(origin) && !u.startsWith("data:"));
      assert.deepEqual(beyond, [], "requests beyond the file");
      assert.deepEqual(served.filter((u) => !/^\/[a-z0-9]+\.html?$/.test(u)), [], "the server was asked for more than pages");
      assert.deepEqual(problems, [], "errors in the page");
      console.log(`ok - ${browserName}: ${name}`);
    } catch (e) {
      failed++;
      console.log(`not ok - ${browserName}: ${name}\n  ${String(e.stack || e).split("\n").slice(0, 6).join("\n  ")}`);
    }
  }
  if (pictures && failed === 0) await takePictures();
} finally {
  await browser.close();
  server.close();
}
console.log(`${checks.length - failed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
