// bench/web.sh's browser part: the real page in Debian's Chromium headless. For each
// picture, on a page loaded afresh: the module's start (the page's load to its worker's
// "ready"), the first panel (the picture chosen to the panel showing it) and the first
// avatar (Save clicked to the result shown), then the median of REPS more avatars.
//
//     node page.mjs SITE_DIR NPM_DIR WORK_DIR REPS PICTURE...
import path from "node:path";
import { chromiumPath, launchChromium, puppeteerFrom, startServer } from "../../web/test/browser.mjs";

const [site, npmDir, work, reps, ...pictures] = process.argv.slice(2);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

const server = await startServer(site, path.join(work, "requests.log"));
const browser = await launchChromium(puppeteerFrom(npmDir), { executable: chromiumPath(), profile: path.join(work, "profile") });
try {
  for (const picture of pictures) {
    const page = await browser.newPage();
    await page.goto(server.origin + "/", { waitUntil: "load" });
    // The worker says "ready" once the module and its artwork are in: the formats line.
    await page.waitForFunction(() => document.getElementById("formats").textContent !== "", { polling: 5 });
    const ready = await page.evaluate(() => performance.now());
    await page.evaluate(() => {
      window.benchTimes = {};
      document.getElementById("file").addEventListener("change", () => (window.benchTimes.chosen = performance.now()), { once: true });
      document.addEventListener("vantrel:shown", () => (window.benchTimes.shown = performance.now()), { once: true });
    });
    await (await page.$("#file")).uploadFile(picture);
    await page.waitForFunction(() => window.benchTimes.shown, { polling: 5 });
    const make = () =>
      page.evaluate(() => new Promise((resolve) => {
        const start = performance.now();
        document.addEventListener("vantrel:made", () => resolve(performance.now() - start), { once: true });
        document.getElementById("save").click();
      }));
    const first = await make();
    const times = [];
    for (let i = 0; i < Number(reps); i++) times.push(await make());
    const shown = await page.evaluate(() => window.benchTimes.shown - window.benchTimes.chosen);
    console.log(`page ${picture} ready ${ready.toFixed(1)} panel ${shown.toFixed(1)} first ${first.toFixed(1)} avatar ${median(times).toFixed(1)}`);
    await page.close();
  }
} finally {
  await browser.close();
  server.stop();
}
