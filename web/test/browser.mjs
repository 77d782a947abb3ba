// What the page's test and bench/web.sh share: the static server and Debian's Chromium,
// headless, driven by puppeteer-core from the build's npm folder.
import { spawn } from "node:child_process";
import * as fs from "node:fs";
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));

// puppeteer-core as installed in NPM_DIR (scripts/web/npm.sh).
export function puppeteerFrom(npmDir) {
  return createRequire(path.join(npmDir, "package.json"))("puppeteer-core");
}

// Serves SITE on a free loopback port (web/serve.mjs), logging every request into LOG;
// { origin, stop() }.
export function startServer(site, log) {
  const server = spawn(process.execPath, [path.join(here, "..", "serve.mjs"), site, "--port", "0", "--log", log], {
    stdio: ["ignore", "pipe", "inherit"],
  });
  return new Promise((resolve, reject) => {
    let out = "";
    server.stdout.on("data", (chunk) => {
      out += chunk;
      const line = out.match(/^(http:\/\/127\.0\.0\.1:\d+)\/\n/);
      if (line) resolve({ origin: line[1], stop: () => server.kill() });
    });
    server.on("exit", (status) => reject(new Error(`the server ended (status ${status}): ${out}`)));
  });
}

// Chromium headless with a profile of its own, reaching nothing but the loopback address;
// as root (where its sandbox cannot start) without the sandbox.
export async function launchChromium(puppeteer, { executable, profile, language = "en-US", netLog }) {
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    `--user-data-dir=${profile}`,
    `--lang=${language}`,
    // Any name but the loopback address resolves to nothing, so an outside request fails
    // at once (and shows in the logs) instead of leaving the machine.
    "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
  ];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  if (netLog) args.push(`--log-net-log=${netLog}`, "--net-log-capture-mode=Default");
  return puppeteer.launch({
    executablePath: executable,
    headless: true,
    args,
    env: { ...process.env, LANGUAGE: language.replace("-", "_"), LANG: `${language.replace("-", "_")}.UTF-8` },
  });
}

// Chromium on the PATH (Debian's /usr/bin/chromium), or the one VANTREL_CHROMIUM names.
export function chromiumPath() {
  if (process.env.VANTREL_CHROMIUM) return process.env.VANTREL_CHROMIUM;
  for (const folder of (process.env.PATH || "").split(":")) {
    for (const name of ["chromium", "chromium-browser"]) {
      const candidate = path.join(folder || ".", name);
      try {
        if (fs.statSync(candidate).isFile()) return candidate;
      } catch {
        // not here
      }
    }
  }
  return null;
}

