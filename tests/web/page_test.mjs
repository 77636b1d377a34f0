// tallyvane.html in Debian's chromium, headless, driven through
// puppeteer-core: the page's runs against the Linux build's runs of the same
// logs, byte for byte; keys; downloads; the CSV and the preview against
// python3-dbfread; requests; and the picture on the canvas.
//
// Environment: TALLYVANE_PAGE (the built page), TALLYVANE (the Linux build),
// TALLYVANE_MAKE_SAMPLE_LOG, TALLYVANE_SOURCE_DIR, TALLYVANE_WEB_OUTPUT
// (where the screenshots and the downloads are kept), CHROMIUM (default
// /usr/bin/chromium).
import assert from "node:assert/strict";
import {spawnSync} from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import {after, before, describe, test} from "node:test";
import {pathToFileURL} from "node:url";

import puppeteer from "puppeteer-core";

const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set`);
  return value;
};
const pagePath = env("TALLYVANE_PAGE");
const linuxProgram = env("TALLYVANE");
const makeSampleLog = env("TALLYVANE_MAKE_SAMPLE_LOG");
const sourceDir = env("TALLYVANE_SOURCE_DIR");
const outputDir = env("TALLYVANE_WEB_OUTPUT");
const chromium = process.env.CHROMIUM || "/usr/bin/chromium";

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "tallyvane-web-"));
const templateBytes = fs.readFileSync(path.join(sourceDir, "data/UL_BLANK.DBF"));
const sha256 = (bytes) => crypto.createHash("sha256").update(bytes).digest("hex");

// ---- logs and the Linux build's runs of them ---------------------------------

function generatedLog(name, users) {
  const file = path.join(scratch, name);
  const made = spawnSync(makeSampleLog, [file, String(users)]);
  assert.equal(made.status, 0, made.stderr?.toString());
  return file;
}

function logFile(name, bytes) {
  const file = path.join(scratch, name);
  fs.writeFileSync(file, bytes);
  return file;
}

// Bytes from a small seeded generator (xorshift32), the same on every run.
function randomBytes(count, seed) {
  const bytes = Buffer.alloc(count);
  let state = seed >>> 0;
  for (let i = 0; i < count; ++i) {
    state ^= state << 13; state >>>= 0;
    state ^= state >>> 17;
    state ^= state << 5; state >>>= 0;
    bytes[i] = state & 0xff;
  }
  return bytes;
}

// The Linux build in a folder of its own, without a terminal (a session of
// its own): its plain picture on stdout, its message line on stderr.
const linuxRuns = new Map();
function linuxRun(log) {
  if (linuxRuns.has(log)) return linuxRuns.get(log);
  const folder = fs.mkdtempSync(path.join(scratch, "linux-"));
  fs.copyFileSync(log, path.join(folder, "USERLOG.BBS"));
  fs.writeFileSync(path.join(folder, "UL_BLANK.DBF"), templateBytes);
  const run = spawnSync(linuxProgram, [], {cwd: folder, detached: true, stdio: ["ignore", "pipe", "pipe"],
                                           maxBuffer: 1 << 20});
  const tablePath = path.join(folder, "USERLOG.DBF");
  const result = {
    code: run.status,
    picture: run.stdout.toString("utf8"),
    message: run.stderr.toString("utf8").replace(/^tallyvane: /, "").replace(/\n$/, ""),
    tablePath: fs.existsSync(tablePath) ? tablePath : null,
  };
  linuxRuns.set(log, result);
  return result;
}

// ---- the browser ------------------------------------------------------------

let browser;
const requests = [];
const errors = [];  // thrown in a page or its worker

before(async () => {
  fs.mkdirSync(outputDir, {recursive: true});
  const args = ["--headless", "--disable-gpu", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--no-first-run", `--user-data-dir=${path.join(scratch, "profile")}`];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");  // chromium refuses root otherwise
  browser = await puppeteer.launch({executablePath: chromium, headless: true, args, defaultViewport: null});
});

after(async () => {
  await browser?.close();
  fs.rmSync(scratch, {recursive: true, force: true});
});

async function openPage({scale = 1, url = null} = {}) {
  const page = await browser.newPage();
  await page.setViewport({width: 1000, height: 900, deviceScaleFactor: scale});
  page.on("request", (request) => requests.push(request.url()));
  page.on("pageerror", (error) => errors.push(error.message));
  page.on("workercreated", (worker) => {
    worker.client.on("Runtime.exceptionThrown", (event) => errors.push(`worker: ${event.exceptionDetails.text}`));
  });
  await page.goto(url ?? pathToFileURL(pagePath).href);
  await page.bringToFront();  // keys and the file chooser go to the page in front
  return page;
}

const finished = (page) =>
  page.waitForFunction(() => document.body.dataset.state === "done", {timeout: 120000, polling: 20});

// Picks the log through the file input, as the chooser would.
async function pick(page, log) {
  const input = await page.$("#file");
  await input.uploadFile(log);
}

// What the page showed and holds at the end of its run.
async function pageResult(page) {
  return page.evaluate(async () => {
    const result = document.getElementById("result");
    const dbf = document.getElementById("download-dbf");
    let table = null;
    if (!dbf.hidden) {
      const bytes = new Uint8Array(await (await fetch(dbf.href)).arrayBuffer());
      const digest = new Uint8Array(await crypto.subtle.digest("SHA-256", bytes));
      table = {size: bytes.length, sha256: Array.from(digest, (b) => b.toString(16).padStart(2, "0")).join(""),
               label: dbf.textContent, incomplete: dbf.classList.contains("incomplete")};
    }
    return {code: Number(result.dataset.code), picture: result.dataset.picture,
            outcome: document.getElementById("outcome").textContent,
            announced: document.getElementById("announce").textContent,
            screenText: Array.from(document.getElementById("screen-text").children, (row) => row.textContent),
            table};
  });
}

async function convert(page, log) {
  await pick(page, log);
  await finished(page);
  return pageResult(page);
}

function assertSameRun(seen, expected, what) {
  assert.equal(seen.code, expected.code, `${what}: exit code`);
  assert.ok(seen.outcome.startsWith(`Exit code ${expected.code}: `), `${what}: ${seen.outcome}`);
  assert.ok(seen.outcome.endsWith(expected.message), `${what}: "${seen.outcome}" lacks "${expected.message}"`);
  assert.equal(seen.picture, expected.picture, `${what}: the final picture`);
  const table = fs.readFileSync(expected.tablePath);
  assert.equal(seen.table.size, table.length, `${what}: table size`);
  assert.equal(seen.table.sha256, sha256(table), `${what}: table bytes`);
  assert.equal(seen.table.incomplete, expected.code !== 0, `${what}: marked incomplete unless exit 0`);
}

// Saves a download link's file through the browser into `folder`.
async function download(page, selector, folder, name) {
  fs.mkdirSync(folder, {recursive: true});
  const session = await page.createCDPSession();
  await session.send("Browser.setDownloadBehavior", {behavior: "allow", downloadPath: folder});
  const target = path.join(folder, name);
  fs.rmSync(target, {force: true});
  await page.click(selector);
  const size = await page.$eval(selector, async (a) => (await (await fetch(a.href)).blob()).size);
  for (let wait = 0; wait < 200; ++wait) {
    if (fs.existsSync(target) && fs.statSync(target).size === size) return target;
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
  assert.fail(`${name} was not saved to ${folder}`);
}

// ---- the tests --------------------------------------------------------------

describe("used without a mouse", () => {
  test("keyboard alone: the picker is a button that opens the chooser", async () => {
    const page = await openPage();
    await page.keyboard.press("Tab");
    assert.equal(await page.evaluate(() => document.activeElement.id), "pick");
    assert.equal(await page.evaluate(() => document.activeElement.tagName), "BUTTON");
    // The chooser is caught only once puppeteer has told the browser to, which
    // may come after the key: the key is pressed again while the focus stays.
    let chooser = null;
    for (let attempt = 0; attempt < 3 && !chooser; ++attempt) {
      const waiting = page.waitForFileChooser({timeout: 3000}).catch(() => null);
      await new Promise((resolve) => setTimeout(resolve, 100));
      await page.keyboard.press("Enter");
      chooser = await waiting;
    }
    assert.ok(chooser, "Enter on the button opened no file chooser");
    await chooser.accept([path.join(sourceDir, "data/sample/USERLOG.BBS")]);
    await finished(page);
    assert.equal((await pageResult(page)).code, 0);
    assert.equal(await page.$eval("#screen-text", (e) => e.getAttribute("aria-live")), "polite");
    assert.equal(await page.$eval("#announce", (e) => e.getAttribute("role")), "status");
    await page.close();
  });

});

describe("the page converts as the Linux build does", () => {
  const sample = path.join(sourceDir, "data/sample/USERLOG.BBS");
  const cases = [
    ["the sample", () => sample],
    ["1,000 generated users", () => generatedLog("users1000.bbs", 1000)],
    ["300 records of random bytes", () => logFile("random300.bbs", randomBytes(300 * 512, 1995))],
    ["a lone 1Ah after whole records", () =>
      logFile("tail1a.bbs", Buffer.concat([fs.readFileSync(sample), Buffer.from([0x1a])]))],
    ["a short last record", () =>
      logFile("tail100.bbs", Buffer.concat([fs.readFileSync(sample), randomBytes(100, 7)]))],
    ["an empty log", () => logFile("empty.bbs", Buffer.alloc(0))],
  ];
  let page;
  before(async () => { page = await openPage(); });
  after(async () => { await page.close(); });
  for (const [what, makeLog] of cases) {
    test(what, async () => {
      const log = makeLog();
      assertSameRun(await convert(page, log), linuxRun(log), what);
    });
  }

  test("100,000 users", async () => {
    const log = generatedLog("users100000.bbs", 100000);
    const expected = linuxRun(log);
    const started = Date.now();
    await pick(page, log);
    await page.waitForFunction(() => document.body.dataset.state !== "loading", {timeout: 120000, polling: 5});
    const running = Date.now();
    await page.waitForFunction(() => ["ended", "done"].includes(document.body.dataset.state),
                               {timeout: 120000, polling: 5});
    const ended = Date.now();
    await finished(page);
    const seconds = (from, to) => ((to - from) / 1000).toFixed(2);
    console.log(`# 100,000 users: ${seconds(running, ended)} s from the worker's start to the end of the run, ` +
                `${seconds(started, ended)} s from the pick; the CSV and the preview ${seconds(ended, Date.now())} s later`);
    assertSameRun(await pageResult(page), expected, "100,000 users");
  });
});

describe("keys during a long run", () => {
  // Long enough (about 2.5 s here) that the screen's text, read out at most
  // once a second, shows the counter moving while the run goes on.
  let log, whole;
  before(() => {
    log = generatedLog("users600000.bbs", 600000);
    whole = fs.readFileSync(linuxRun(log).tablePath);
  });

  // Waits until the counter on the screen has moved past 0, the run going on.
  const converting = async (page) => {
    await page.waitForFunction(() => {
      const state = document.body.dataset.state;
      return ["ended", "done", "failed"].includes(state) || (state === "running" && Array.from(
        document.getElementById("screen-text").children).some((row) => /converting record # +[1-9]/.test(row.textContent)));
    }, {timeout: 60000, polling: 20});
    assert.equal(await page.evaluate(() => document.body.dataset.state), "running", "the run ended before a key");
  };

  for (const [what, press] of [
    ["Esc", (page) => page.keyboard.press("Escape")],
    ["Ctrl-C", async (page) => {
      await page.keyboard.down("Control");
      await page.keyboard.press("KeyC");
      await page.keyboard.up("Control");
    }],
  ]) {
    test(`${what} stops it with 9 and the table as far as written`, async () => {
      const page = await openPage();
      await pick(page, log);
      await converting(page);
      if (what === "Esc") {
        const live = path.join(outputDir, "live-screen.png");
        await (await page.$("#screen")).screenshot({path: live});
        const text = (await pageResult(page)).screenText.join("\n");
        assert.match(text, /There are 600000 users in the TBBS userlog file/);
        assert.match(text, /Currently converting record # +[1-9]/);
      }
      await press(page);
      await finished(page);
      const seen = await pageResult(page);
      assert.equal(seen.code, 9);
      assert.match(seen.outcome, /^Exit code 9: stopped with Esc or Ctrl-C\. Abort requested by user\.\.\.\.\.\.$/);
      assert.ok(seen.table.size > 4033 && seen.table.size < whole.length, `stopped at ${seen.table.size}`);
      assert.equal(seen.table.sha256, sha256(whole.subarray(0, seen.table.size)), "a prefix of the whole table");
      assert.ok(seen.table.incomplete);
      assert.match(seen.table.label, /incomplete/);
      await page.close();
    });
  }

  test("other keys do nothing", async () => {
    const page = await openPage();
    await pick(page, log);
    await converting(page);
    for (const key of ["a", "Enter", "Space", "ArrowDown", "F1", "q", "Backspace", "Home"]) await page.keyboard.press(key);
    await finished(page);
    assertSameRun(await pageResult(page), linuxRun(log), "keys typed");
    await page.close();
  });
});

describe("what the page hands out", () => {
  let page;
  before(async () => { page = await openPage(); });
  after(async () => { await page.close(); });

  test("the saved download is the table, the CSV and the preview are dbfread's values", async () => {
    for (const [name, log] of [["users1000", generatedLog("values1000.bbs", 1000)],
                               ["random300", logFile("values300.bbs", randomBytes(300 * 512, 437))]]) {
      const expected = linuxRun(log);
      await convert(page, log);
      const folder = path.join(outputDir, "downloads", name);
      const table = await download(page, "#download-dbf", folder, "USERLOG.DBF");
      assert.ok(fs.readFileSync(table).equals(fs.readFileSync(expected.tablePath)), `${name}: saved table`);
      const csv = await download(page, "#download-csv", folder, "USERLOG.csv");
      const preview = await page.evaluate(() => {
        const table = document.querySelector("#preview table");
        const fields = Array.from(table.tHead.rows[0].cells, (th) => th.textContent);
        const rows = Array.from(table.tBodies[0].rows, (tr) => Array.from(tr.cells, (td) => {
          switch (td.dataset.kind) {
            case "number": return td.classList.contains("empty") ? null : Number(td.textContent);
            case "logical": return td.classList.contains("empty") ? null : td.textContent === "true";
            case "date": return td.querySelector("time") ? {date: td.querySelector("time").dateTime} : td.textContent;
            default: return td.textContent;
          }
        }));
        return {fields, rows};
      });
      const previewPath = path.join(folder, "preview.json");
      fs.writeFileSync(previewPath, JSON.stringify(preview));
      const compared = spawnSync("/usr/bin/python3", [path.join(sourceDir, "tests/web/table_values.py"),
                                                      expected.tablePath, csv, previewPath]);
      assert.equal(compared.status, 0, `${name}: ${compared.stderr}`);
      assert.equal(preview.fields.length, 125);
    }
  });

  test("a second log, dropped on the page, starts a fresh run", async () => {
    const sample = path.join(sourceDir, "data/sample/USERLOG.BBS");
    const base64 = fs.readFileSync(sample).toString("base64");
    await page.evaluate((base64) => {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      const data = new DataTransfer();
      data.items.add(new File([bytes], "users.log"));
      document.getElementById("drop").dispatchEvent(new DragEvent("drop", {dataTransfer: data, bubbles: true,
                                                                            cancelable: true}));
    }, base64);
    await finished(page);
    const seen = await pageResult(page);
    assertSameRun(seen, linuxRun(sample), "dropped sample");
    assert.match(seen.announced, /No Errors: a total of 25 records were output/);
    assert.match(seen.announced, /ready to download/);
  });
});

describe("the page as seen", () => {
  test("the final screen: sharp at twice the density, box lines without gaps", async () => {
    const page = await openPage({scale: 2});
    const seen = await convert(page, path.join(sourceDir, "data/sample/USERLOG.BBS"));
    const final = path.join(outputDir, "final-screen.png");
    await (await page.$("#screen")).screenshot({path: final});
    assert.ok(fs.statSync(final).size > 1000);
    const text = seen.screenText.join("\n");
    assert.match(text, /Tallyvane, Version 1\.10/);
    assert.match(text, /No Errors: a total of 25 records were output/);
    // The canvas has a device pixel for each of them, and every pixel on
    // the middle line of a run of box lines, from the first cell's edge to
    // the last one's, is lit: no gap between cells. Found from the
    // screen's own text.
    const check = await page.evaluate(() => {
      const canvas = document.getElementById("screen");
      const rows = Array.from(document.getElementById("screen-text").children, (row) => row.textContent.padEnd(80));
      const w = canvas.width / 80, h = canvas.height / 25;
      const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height).data;
      const lit = (x, y) => { const i = (y * canvas.width + x) * 4; return pixels[i] + pixels[i + 1] + pixels[i + 2] > 0; };
      const gaps = [];
      let runs = 0;
      rows.forEach((text, row) => {
        for (const match of text.matchAll(/─{3,}/g)) {
          runs += 1;
          const y = row * h + Math.floor(h / 2);
          for (let x = match.index * w; x < (match.index + match[0].length) * w; ++x) {
            if (!lit(x, y)) { gaps.push(`row ${row + 1} x ${x}`); break; }
          }
        }
      });
      for (let column = 0; column < 80; ++column) {
        const down = rows.map((text) => (text[column] === "│" ? "|" : ".")).join("");
        for (const match of down.matchAll(/\|{3,}/g)) {
          runs += 1;
          const x = column * w + Math.floor(w / 2);
          for (let y = match.index * h; y < (match.index + match[0].length) * h; ++y) {
            if (!lit(x, y)) { gaps.push(`column ${column + 1} y ${y}`); break; }
          }
        }
      }
      return {ratio: canvas.width / canvas.getBoundingClientRect().width, runs, gaps};
    });
    assert.equal(check.ratio, 2);
    assert.ok(check.runs >= 5, `${check.runs} box lines found`);
    assert.deepEqual(check.gaps, []);
    await page.close();
  });
});

test("from a static web host, the page is the one request", async () => {
  const server = http.createServer((request, response) => {
    response.writeHead(200, {"Content-Type": "text/html; charset=utf-8"});
    response.end(fs.readFileSync(pagePath));
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const url = `http://127.0.0.1:${server.address().port}/tallyvane.html`;
  try {
    const page = await openPage({url});
    const sample = path.join(sourceDir, "data/sample/USERLOG.BBS");
    assertSameRun(await convert(page, sample), linuxRun(sample), "from a web host");
    await page.close();
  } finally {
    server.close();
  }
  assert.deepEqual(requests.filter((seen) => seen.startsWith("http:")), [url]);
  requests.splice(requests.indexOf(url), 1);
});

test("no request other than file:, blob: and data:, and nothing thrown", () => {
  assert.ok(requests.length > 0);
  const others = requests.filter((url) => !/^(file|blob|data):/.test(url));
  assert.deepEqual(others, []);
  assert.deepEqual(errors, []);
});
