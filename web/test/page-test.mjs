// The page as a user meets it, in Debian's Chromium headless: opened by the file input, a
// drop and a paste, each setting, a crop dragged and zoomed (mouse, wheel, keys, touch and
// pinch on a phone's screen), made and downloaded; each download must be the bytes of
// `vantrel-cli make` with the same options, the preview must play, the texts must be those
// of both languages, the page must pass axe-core's checks and score 90 or more in Lighthouse's
// accessibility audit, and no request may leave the loopback server. A screenshot of each
// state goes to OUT/screenshots/. One line a check, then "web page: N passed, N failed".
//
//     node page-test.mjs SITE_DIR NATIVE_CLI PICTURES_DIR NPM_DIR OUT_DIR WORK_DIR
import { execFileSync } from "node:child_process";
import * as fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { chromiumPath, launchChromium, puppeteerFrom, startServer } from "./browser.mjs";

const [site, cli, pictures, npmDir, out, work] = process.argv.slice(2);
if (!work) {
  console.error("usage: page-test.mjs SITE_DIR NATIVE_CLI PICTURES_DIR NPM_DIR OUT_DIR WORK_DIR");
  process.exit(2);
}
const shots = path.join(out, "screenshots");
fs.rmSync(shots, { recursive: true, force: true });
fs.mkdirSync(shots, { recursive: true });
const downloads = path.join(work, "downloads");
fs.mkdirSync(downloads, { recursive: true });

let passed = 0;
let failed = 0;
function check(name, problem) {
  if (problem) {
    failed += 1;
    console.log(`FAIL ${name}: ${problem}`);
  } else {
    passed += 1;
    console.log(`ok   ${name}`);
  }
}
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
let shot = 0;
async function screenshot(page, name) {
  shot += 1;
  await page.screenshot({ path: path.join(shots, `${String(shot).padStart(2, "0")}-${name}.png`), fullPage: true });
}

// The GIF `vantrel-cli make` writes for a picture with these options.
function cliBytes(picture, options, name) {
  const target = path.join(work, `${name}-cli.gif`);
  execFileSync(cli, ["make", "--quiet", ...options, path.join(pictures, picture), "-o", target]);
  return fs.readFileSync(target);
}

// Resolves once the page has drawn what a request asked (the panel after an open, a move or
// a new fit), or once the make ended.
const nextEvent = (page, name) =>
  page.evaluate((event) => new Promise((resolve) => document.addEventListener(event, () => resolve(), { once: true })), name);

async function openByInput(page, picture) {
  const shown = nextEvent(page, "vantrel:shown");
  const input = await page.$("#file");
  await input.uploadFile(path.join(pictures, picture));
  await shown;
}

// The page's square, once it stopped changing (coalesced moves all answered).
async function settledSquare(page) {
  let last = null;
  for (let i = 0; i < 50; i++) {
    const now = await page.$eval("#panel", (panel) => panel.dataset.square || "");
    if (now === last) return now;
    last = now;
    await sleep(150);
  }
  return last;
}

let downloadsSeen = 0;
async function makeAndDownload(page, session) {
  const made = nextEvent(page, "vantrel:made");
  await page.click("#save");
  await made;
  const name = await page.$eval("#download", (link) => link.getAttribute("download"));
  const before = downloadsSeen;
  const done = new Promise((resolve) => {
    const listener = (event) => {
      if (event.state === "completed") {
        session.off("Browser.downloadProgress", listener);
        resolve();
      }
    };
    session.on("Browser.downloadProgress", listener);
  });
  await page.click("#download");
  await Promise.race([done, sleep(10000)]);
  downloadsSeen = before + 1;
  const file = path.join(downloads, name);
  const bytes = fs.existsSync(file) ? fs.readFileSync(file) : null;
  if (bytes) fs.renameSync(file, path.join(downloads, `${downloadsSeen}-${name}`));
  return { name, bytes };
}

function sameBytes(name, got, expected) {
  check(name, !got ? "nothing was downloaded" : got.equals(expected) ? null
    : `the download differs from vantrel-cli's (${got.length} and ${expected.length} bytes)`);
}

const cjk = /[\u3000-\u30ff\u3400-\u9fff\uff00-\uffef]/;

async function run() {
  const puppeteer = puppeteerFrom(npmDir);
  const server = await startServer(site, path.join(out, "requests.log"));
  const netLog = path.join(out, "netlog.json");
  const browser = await launchChromium(puppeteer, {
    executable: chromiumPath(),
    profile: path.join(work, "profile"),
    language: "zh-CN",
    netLog,
  });
  const outside = [];
  try {
    const session = await browser.target().createCDPSession();
    await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads, eventsEnabled: true });
    const page = await browser.newPage();
    const errors = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    page.on("request", (request) => {
      if (!request.url().startsWith(server.origin + "/") && !request.url().startsWith("blob:")) outside.push(request.url());
    });
    await page.setViewport({ width: 1024, height: 900 });
    // The browser's language as a Chinese user's (headless Chromium takes no --lang).
    const client = await page.createCDPSession();
    await client.send("Network.setUserAgentOverride", { userAgent: await browser.userAgent(), acceptLanguage: "zh-CN,zh" });
    await page.goto(server.origin + "/", { waitUntil: "load" });
    await page.waitForFunction(() => document.getElementById("formats").textContent !== "");

    // ---- empty, in both languages
    const texts = () => page.evaluate(() => ({
      open: document.getElementById("open").textContent,
      save: document.getElementById("save").textContent,
      quality: document.querySelector('input[value="high"]').parentElement.textContent.trim(),
      lang: document.documentElement.lang,
      body: document.body.innerText,
    }));
    let shown = await texts();
    check("Chinese by the browser's language", shown.open === "打开图片" && shown.save === "保存" && shown.quality === "高画质" && shown.lang === "zh-CN"
      ? null : JSON.stringify({ ...shown, body: undefined }));
    await screenshot(page, "empty-zh");
    await page.select("#language", "en");
    shown = await texts();
    check("English by the switch", shown.open === "Open picture" && shown.save === "Save" && shown.quality === "High" && shown.lang === "en"
      ? null : JSON.stringify({ ...shown, body: undefined }));
    const stray = shown.body.replace("中文", "").match(cjk);
    check("no Chinese text left in English", stray ? `"${stray[0]}" in ${shown.body}` : null);
    check("the formats the page reads", shown.body.includes("Opens BMP, JPEG, PNG, WebP, GIF, icon, cursor, PCX (not TIFF, HEIF or AVIF)")
      ? null : "the format line is missing");
    await screenshot(page, "empty-en");

    // ---- open by the file input, make with the classic settings, download
    await openByInput(page, "photo.jpg");
    check("the picture opened", (await page.$eval("#save", (b) => b.disabled)) ? "Save is still disabled" : null);
    await screenshot(page, "picture-open");

    // The worker held at a breakpoint in its progress callback at frame 10 (the module
    // paused mid-make), so that the bar shows partway; then let go.
    const [worker] = page.workers();
    const source = fs.readFileSync(path.join(site, "worker.js"), "utf8").split("\n");
    const progressLine = source.findIndex((line) => line.includes('postMessage({ type: "progress"'));
    await worker.client.send("Debugger.enable");
    const paused = new Promise((resolve) => worker.client.once("Debugger.paused", resolve));
    const breakpoint = await worker.client.send("Debugger.setBreakpointByUrl", {
      lineNumber: progressLine,
      columnNumber: source[progressLine].indexOf('postMessage({ type: "progress"'),
      url: `${server.origin}/worker.js`,
      condition: "frame === 10",
    });
    const made = nextEvent(page, "vantrel:made");
    await page.click("#save");
    await Promise.race([paused, sleep(10000)]);
    await page.waitForFunction(() => document.getElementById("progress").value === 9);
    const bar = await page.$eval("#making", (making) => !making.hidden && making.innerText);
    check("the bar follows the frames", bar && bar.includes("Making") ? null : `the bar shows ${JSON.stringify(bar)}`);
    await screenshot(page, "making");
    await worker.client.send("Debugger.removeBreakpoint", { breakpointId: breakpoint.breakpointId });
    await worker.client.send("Debugger.resume");
    await worker.client.send("Debugger.disable");
    await made;
    const message = await page.$eval("#message", (m) => m.innerText);
    check("the message and size", /^Saved!\n\d+ KB$/.test(message) ? null : JSON.stringify(message));
    await screenshot(page, "result");
    let download = await makeAndDownload(page, session);
    check("the proposed name", download.name === "photo.gif" ? null : download.name);
    sameBytes("classic download", download.bytes, cliBytes("photo.jpg", [], "classic"));

    // The preview card plays: its avatar differs between two moments.
    const played = await page.$("#played");
    let moving = false;
    const first = await played.screenshot();
    for (let i = 0; i < 10 && !moving; i++) {
      await sleep(130);
      moving = !first.equals(await played.screenshot());
    }
    check("the preview plays", moving ? null : "the preview's avatar did not change");

    // ---- each setting: high quality and compact file, remembered
    await page.click('input[name="quality"][value="high"]');
    await page.click("#compact");
    download = await makeAndDownload(page, session);
    sameBytes("high quality, compact download", download.bytes, cliBytes("photo.jpg", ["--quality", "high", "--optimize"], "high-compact"));
    await page.reload({ waitUntil: "load" });
    await page.waitForFunction(() => document.getElementById("formats").textContent !== "");
    const kept = await page.evaluate(() => ({
      high: document.querySelector('input[value="high"]').checked,
      compact: document.getElementById("compact").checked,
      language: document.documentElement.lang,
    }));
    check("settings and language remembered", kept.high && kept.compact && kept.language === "en" ? null : JSON.stringify(kept));
    await page.click('input[name="quality"][value="classic"]');
    await page.click("#compact");

    // ---- crop: the centred square, dragged, zoomed, moved by keys
    await openByInput(page, "photo.jpg");
    const refit = nextEvent(page, "vantrel:shown");
    await page.click('input[name="fit"][value="crop"]');
    await refit;
    check("the centred square", (await settledSquare(page)) === "80,0,480" ? null : await settledSquare(page));
    const box = await (await page.$("#panel")).boundingBox();
    const middle = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    await page.mouse.move(middle.x, middle.y);
    await page.mouse.wheel({ deltaY: -100 });
    await page.mouse.wheel({ deltaY: -100 });
    const zoomed = await settledSquare(page);
    check("the wheel zooms in", Number(zoomed.split(",")[2]) < 480 ? null : zoomed);
    await page.mouse.down();
    await page.mouse.move(middle.x + 60, middle.y + 30, { steps: 6 });
    await page.mouse.up();
    const dragged = await settledSquare(page);
    const [zx, zy] = zoomed.split(",").map(Number);
    const [dx, dy] = dragged.split(",").map(Number);
    check("the drag moves the square against the pointer", dx < zx && dy < zy ? null : `${zoomed} to ${dragged}`);
    await page.focus("#panel");
    await page.keyboard.press("ArrowLeft");
    const keyed = await settledSquare(page);
    check("the arrow keys move it", Number(keyed.split(",")[0]) > dx ? null : `${dragged} to ${keyed}`);
    await screenshot(page, "crop-dragged");
    download = await makeAndDownload(page, session);
    sameBytes(`crop ${keyed} download`, download.bytes, cliBytes("photo.jpg", ["--crop", keyed], "crop"));
    await page.click('input[name="fit"][value="stretch"]');

    // ---- a drop anywhere on the page, and a paste
    const fileIn = (picture, type) => ({ name: picture, type, data: fs.readFileSync(path.join(pictures, picture)).toString("base64") });
    const dropped = fileIn("alpha.png", "image/png");
    await page.evaluate((file) => {
      const bytes = Uint8Array.from(atob(file.data), (c) => c.charCodeAt(0));
      const transfer = new DataTransfer();
      transfer.items.add(new File([bytes], file.name, { type: file.type }));
      window.vantrelTestTransfer = transfer;
      document.body.dispatchEvent(new DragEvent("dragenter", { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, dropped);
    await screenshot(page, "dragging");
    let opened = nextEvent(page, "vantrel:shown");
    await page.evaluate(() => {
      document.querySelector("footer").dispatchEvent(
        new DragEvent("drop", { dataTransfer: window.vantrelTestTransfer, bubbles: true, cancelable: true }));
    });
    await opened;
    download = await makeAndDownload(page, session);
    check("the dropped picture's name", download.name === "alpha.gif" ? null : download.name);
    sameBytes("dropped picture's download", download.bytes, cliBytes("alpha.png", [], "dropped"));

    opened = nextEvent(page, "vantrel:shown");
    await page.evaluate((file) => {
      const bytes = Uint8Array.from(atob(file.data), (c) => c.charCodeAt(0));
      const transfer = new DataTransfer();
      transfer.items.add(new File([bytes], file.name, { type: file.type }));
      document.dispatchEvent(new ClipboardEvent("paste", { clipboardData: transfer, bubbles: true, cancelable: true }));
    }, fileIn("palette.gif", "image/gif"));
    await opened;
    download = await makeAndDownload(page, session);
    sameBytes("pasted picture's download", download.bytes, cliBytes("palette.gif", [], "pasted"));

    // ---- a file that is no picture: the reason, and the picture before it stays
    await openByInput(page, "cut.jpg");
    const refusal = await page.$eval("#message", (m) => m.innerText);
    check("a refused picture says why", refusal === "Cannot open the picture cut.jpg: not a picture that can be read (BMP, JPEG, PNG, WebP, GIF, icon, cursor, PCX): JPEG data ends inside a scan"
      ? null : JSON.stringify(refusal));
    await screenshot(page, "refused");
    download = await makeAndDownload(page, session);
    sameBytes("the picture before the refused one stays", download.bytes, cliBytes("palette.gif", [], "kept"));

    // ---- a module that aborts (a trap: memory beyond its own) gives way to a new worker,
    // which takes the open picture again
    const [current] = page.workers();
    await current.evaluate(() => {
      handlers.make = () => module._vantrel_result_error(0x7ffffff0);
    });
    const reopened = nextEvent(page, "vantrel:shown");
    await page.click("#save");
    await reopened;
    const crash = await page.$eval("#message", (m) => m.innerText);
    check("an aborted module's make fails with the reason", /^Saving failed!\n.*memory access out of bounds/.test(crash) ? null : JSON.stringify(crash));
    await screenshot(page, "module-restarted");
    download = await makeAndDownload(page, session);
    sameBytes("the new worker makes the open picture", download.bytes, cliBytes("palette.gif", [], "restarted"));
    // One that aborts while it opens a picture: that picture is refused, never given to the
    // next module, and the one before it stays.
    await page.workers().at(-1).evaluate(() => {
      handlers.open = () => module._vantrel_result_error(0x7ffffff0);
    });
    const restored = nextEvent(page, "vantrel:shown");
    await (await page.$("#file")).uploadFile(path.join(pictures, "photo.jpg"));
    await restored;
    const openCrash = await page.$eval("#message", (m) => m.innerText);
    check("a picture whose open aborts the module is refused", /^Cannot open the picture photo\.jpg: .*memory access out of bounds/.test(openCrash)
      ? null : JSON.stringify(openCrash));
    download = await makeAndDownload(page, session);
    sameBytes("the picture before it stays", download.bytes, cliBytes("palette.gif", [], "restored"));

    // ---- the outcome in Chinese
    await page.select("#language", "zh");
    const chinese = await page.$eval("#message", (m) => m.innerText);
    check("the message in Chinese", /^生成成功!\n\d+ KB$/.test(chinese) ? null : JSON.stringify(chinese));
    await screenshot(page, "result-zh");

    // ---- accessibility: axe-core's WCAG 2 A and AA rules, with a result shown
    await page.evaluate(fs.readFileSync(path.join(npmDir, "node_modules", "axe-core", "axe.min.js"), "utf8"));
    const axe = await page.evaluate(async () => {
      const found = await window.axe.run(document, { runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"] } });
      return found.violations.map((v) => `${v.id} (${v.impact}): ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
    });
    check("axe-core finds nothing", axe.length ? axe.join("; ") : null);
    check("no script error", errors.length ? errors.join("; ") : null);

    // ---- a phone: touch drag and pinch, targets of at least 44 px
    const phone = await browser.newPage();
    phone.on("request", (request) => {
      if (!request.url().startsWith(server.origin + "/") && !request.url().startsWith("blob:")) outside.push(request.url());
    });
    await phone.emulate({ viewport: { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true }, userAgent: await browser.userAgent() });
    await phone.goto(server.origin + "/", { waitUntil: "load" });
    await phone.waitForFunction(() => document.getElementById("formats").textContent !== "");
    await openByInput(phone, "photo.jpg");
    const phoneRefit = nextEvent(phone, "vantrel:shown");
    await phone.click('input[name="fit"][value="crop"]');
    await phoneRefit;
    const small = await phone.evaluate(() =>
      [...document.querySelectorAll("button, select, label, a.download:not([hidden])")]
        .filter((e) => e.offsetParent !== null && !e.classList.contains("hidden") && e.closest(".hidden") === null)
        .map((e) => ({ e: e.id || e.textContent.trim(), r: e.getBoundingClientRect() }))
        .filter(({ r }) => r.height < 44 || r.width < 44)
        .map(({ e, r }) => `${e} ${Math.round(r.width)}x${Math.round(r.height)}`));
    check("touch targets of 44 px or more", small.length ? small.join(", ") : null);
    const wide = await phone.evaluate(() => document.documentElement.scrollWidth);
    check("no sideways scrolling on a phone", wide <= 390 ? null : `the page is ${wide} px wide`);
    await phone.$eval("#panel", (panel) => panel.scrollIntoView({ block: "center" }));
    const phoneBox = await (await phone.$("#panel")).boundingBox();
    const centre = { x: phoneBox.x + phoneBox.width / 2, y: phoneBox.y + phoneBox.height / 2 };
    const before = await settledSquare(phone);
    const touch = await phone.createCDPSession();
    const fingers = (points) => points.map(([x, y], id) => ({ x, y, id }));
    // Two fingers spread apart: zoom in.
    await touch.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: fingers([[centre.x - 20, centre.y], [centre.x + 20, centre.y]]) });
    for (let i = 1; i <= 5; i++)
      await touch.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: fingers([[centre.x - 20 - 10 * i, centre.y], [centre.x + 20 + 10 * i, centre.y]]) });
    await touch.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    const pinched = await settledSquare(phone);
    check("a pinch zooms in", Number(pinched.split(",")[2]) < Number(before.split(",")[2]) ? null : `${before} to ${pinched}`);
    // One finger: the square follows.
    await touch.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: fingers([[centre.x, centre.y]]) });
    for (let i = 1; i <= 5; i++)
      await touch.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: fingers([[centre.x + 8 * i, centre.y]]) });
    await touch.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    const touched = await settledSquare(phone);
    check("a touch drag moves the square", Number(touched.split(",")[0]) < Number(pinched.split(",")[0]) ? null : `${pinched} to ${touched}`);
    await screenshot(phone, "phone");
    download = await makeAndDownload(phone, session);
    sameBytes("phone's crop download", download.bytes, cliBytes("photo.jpg", ["--crop", touched], "phone"));
    await screenshot(phone, "phone-result");
    await phone.close();

    // ---- Lighthouse's accessibility audit of the page (as a phone, its default), last: it
    // clears the origin's storage
    const { default: lighthouse } = await import(pathToFileURL(path.join(npmDir, "node_modules", "lighthouse", "core", "index.js")));
    const audited = await browser.newPage();
    const report = await lighthouse(server.origin + "/", { onlyCategories: ["accessibility"], output: "json", logLevel: "error" }, undefined, audited);
    const score = Math.round(report.lhr.categories.accessibility.score * 100);
    const short = Object.values(report.lhr.audits).filter((a) => a.score !== null && a.score < 1).map((a) => a.id);
    check(`Lighthouse's accessibility score ${score}`, score >= 90 ? null : `below 90: ${short.join(", ")}`);
  } finally {
    await browser.close();
    server.stop();
  }

  // ---- the requests: none but to the page's own server, in the browser's network log
  check("the page asked nothing outside", outside.length ? outside.join(", ") : null);
  // Every request the page made (those whose initiator is its origin) went to its server;
  // the browser's own (its time and update checks, which the resolver rules refuse) are
  // only listed.
  const log = fs.existsSync(netLog) ? JSON.parse(fs.readFileSync(netLog, "utf8")) : null;
  if (!log) {
    check("the browser's network log", "there is none");
  } else {
    const startJob = log.constants.logEventTypes.URL_REQUEST_START_JOB;
    const jobs = log.events.filter((e) => e.type === startJob && e.params?.url).map((e) => e.params);
    const local = (url) => /^(http:\/\/127\.0\.0\.1:\d+\/|blob:|data:)/.test(url);
    const fromPage = jobs.filter((job) => job.initiator && job.initiator !== "not an origin");
    const foreign = fromPage.filter((job) => !local(job.url)).map((job) => job.url);
    check(`the page's ${fromPage.length} requests in the browser's network log all went to its server`,
      fromPage.length === 0 ? "none logged" : foreign.length ? foreign.join(", ") : null);
    const own = [...new Set(jobs.filter((job) => !local(job.url)).map((job) => new URL(job.url).host))];
    if (own.length) console.log(`     (the browser's own requests, refused by its resolver rules: ${own.join(", ")})`);
  }
  const served = fs.readFileSync(path.join(out, "requests.log"), "utf8");
  check("the worker's module came from the server, with no artwork to fetch", /GET \/vantrel-web\.wasm 200/.test(served) && !/\.data /.test(served)
    ? null : served);
}

run().then(
  () => {
    console.log(`web page: ${passed} passed, ${failed} failed`);
    process.exit(failed ? 1 : 0);
  },
  (error) => {
    console.log(`FAIL the page test stopped: ${error.stack || error}`);
    console.log(`web page: ${passed} passed, ${failed + 1} failed`);
    process.exit(1);
  },
);
