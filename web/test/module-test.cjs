// The web module under Node against `vantrel-cli make`: for every picture and option of a
// table both make the avatar, and the bytes must be the same; then the module's refusals,
// its progress and its proposed names. One line a case, then "web module: N passed, N failed".
//
//     node --no-experimental-fetch module-test.cjs SITE_DIR NATIVE_CLI PICTURES_DIR WORK_DIR
"use strict";
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const path = require("node:path");
const { loadModule } = require("./module.cjs");

const [site, cli, pictures, work] = process.argv.slice(2);
if (!work) {
  console.error("usage: module-test.cjs SITE_DIR NATIVE_CLI PICTURES_DIR WORK_DIR");
  process.exit(2);
}

// The options as the module takes them, and as `vantrel-cli make` spells them.
const optionTable = [
  ["classic", {}, []],
  ["optimize", { optimize: 1 }, ["--optimize"]],
  ["fit-crop", { fit: 1 }, ["--fit", "crop"]],
  ["crop", { fit: 1, square: { left: 30, top: 20, size: 150 } }, ["--crop", "30,20,150"]],
  ["high", { quality: 1 }, ["--quality", "high"]],
  ["high-optimize", { quality: 1, optimize: 1 }, ["--quality", "high", "--optimize"]],
  ["dither", { dither: 1 }, ["--dither"]],
  ["interlace", { interlace: 1 }, ["--interlace"]],
  ["size-delay-badge", { size: 256, delay: 4, badge: -1 }, ["--size", "256", "--delay", "4", "--badge", "none"]],
  ["small-one-badge", { size: 64, badge: 3, fit: 1 }, ["--size", "64", "--badge", "3", "--fit", "crop"]],
];
const pictureTable = ["photo.jpg", "rotated.jpg", "alpha.png", "palette.gif", "picture.bmp", "lossy.webp", "lossless.webp"];
const readable = "not a picture that can be read (BMP, JPEG, PNG, WebP, GIF, icon, cursor, PCX): ";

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

(async () => {
  const web = await loadModule(site);

  for (const picture of pictureTable) {
    const bytes = fs.readFileSync(path.join(pictures, picture));
    for (const [name, options, cliOptions] of optionTable) {
      const expected = path.join(work, `${picture}-${name}.gif`);
      execFileSync(cli, ["make", "--quiet", ...cliOptions, path.join(pictures, picture), "-o", expected]);
      const made = web.makeAvatar(bytes, options);
      const native = fs.readFileSync(expected);
      check(`${picture} ${name}`,
        made.error !== 0 ? `error ${made.error}: ${made.reason}`
          : !native.equals(made.bytes) ? `the GIFs differ (${native.length} and ${made.bytes.length} bytes)` : null);
    }
  }

  // Refusals: the error, and the text the reason begins with.
  const photo = fs.readFileSync(path.join(pictures, "photo.jpg"));
  const refusals = [
    ["cut JPEG", fs.readFileSync(path.join(pictures, "cut.jpg")), {}, 1, readable + "JPEG data ends inside a scan"],
    ["TIFF", fs.readFileSync(path.join(pictures, "picture.tiff")), {}, 1, readable + "unknown signature"],
    ["no bytes", Buffer.alloc(0), {}, 1, readable],
    ["square outside", photo, { fit: 1, square: { left: 600, top: 0, size: 100 } }, 2, "the square 600,0,100 does not lie inside the 640 x 480 picture"],
    ["square of no size", photo, { fit: 1, square: { left: 0, top: 0, size: -1 } }, 2, "the square's SIZE must be at least 1"],
    ["fit out of range", photo, { fit: 2 }, 6, "the fit is"],
    ["quality out of range", photo, { quality: -1 }, 6, "the quality is"],
    ["optimize not a flag", photo, { optimize: 2 }, 6, "optimize, dither"],
    ["size out of range", photo, { size: 600 }, 6, "the size is"],
    ["badge out of range", photo, { badge: 20 }, 6, "the badge is"],
  ];
  for (const [name, bytes, options, error, reason] of refusals) {
    const made = web.makeAvatar(bytes, options);
    check(`refused: ${name}`,
      made.error !== error ? `error ${made.error} (${made.reason}), not ${error}`
        : !made.reason.startsWith(reason) ? `the reason is "${made.reason}"`
          : made.bytes.length !== 0 ? "bytes came with the refusal" : null);
  }

  // Progress: frames 1 to 30 of 30, in order.
  const seen = [];
  web.makeAvatar(photo, {}, (frame, count) => seen.push(`${frame}/${count}`));
  const wanted = Array.from({ length: 30 }, (_, i) => `${i + 1}/30`);
  check("progress per frame", seen.join() === wanted.join() ? null : `progress was ${seen.join(" ")}`);

  // The window's proposed names.
  for (const [name, proposed] of [["photo.jpg", "photo.gif"], ["photo", "photo.gif"], ["avatar.GIF", "avatar.GIF"],
    [".hidden", ".hidden.gif"], ["a.b.png", "a.b.gif"], ["照片.webp", "照片.gif"]]) {
    const got = web.proposedName(name);
    check(`proposed name of ${name}`, got === proposed ? null : `"${got}", not "${proposed}"`);
  }

  console.log(`web module: ${passed} passed, ${failed} failed`);
  process.exit(failed ? 1 : 0);
})().catch((error) => {
  console.log(`FAIL the module: ${error.stack || error}`);
  console.log(`web module: ${passed} passed, ${failed + 1} failed`);
  process.exit(1);
});
