// bench/web.sh's Node part: the module's start (creating it and reading its artwork) and the
// median time of an avatar of each picture, in one process.
//
//     node --no-experimental-fetch module.cjs SITE_DIR REPS PICTURE...
"use strict";
const fs = require("node:fs");
const { performance } = require("node:perf_hooks");
const { loadModule } = require("../../web/test/module.cjs");

const [site, reps, ...pictures] = process.argv.slice(2);
const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

(async () => {
  const start = performance.now();
  const web = await loadModule(site);
  console.log(`start ${(performance.now() - start).toFixed(1)}`);
  for (const picture of pictures) {
    const bytes = fs.readFileSync(picture);
    const times = [];
    for (let i = 0; i <= Number(reps); i++) {
      const before = performance.now();
      const made = web.makeAvatar(bytes, {});
      const took = performance.now() - before;
      if (made.error) throw new Error(`${picture}: ${made.reason}`);
      if (i > 0) times.push(took); // the first warms the module up
    }
    console.log(`avatar ${picture} ${median(times).toFixed(1)}`);
  }
})().catch((error) => {
  console.error(String(error.stack || error));
  process.exit(1);
});
