// Serves a static folder (the page's build-web/site/) on the loopback address: files only,
// GET and HEAD, by the MIME types below (the module's .wasm must be application/wasm for
// the browser to compile it as it streams), nothing outside the folder.
//
//     node serve.mjs FOLDER [--port N] [--log FILE]
//
// Prints the address once it listens ("http://127.0.0.1:N/"; --port 0 takes a free port).
// --log appends a line per request ("GET /path 200").
import { createReadStream, appendFileSync, realpathSync, statSync } from "node:fs";
import { createServer } from "node:http";
import path from "node:path";

const usage = () => {
  console.error("usage: node serve.mjs FOLDER [--port N] [--log FILE]");
  process.exit(2);
};
const args = process.argv.slice(2);
let folder = null;
let port = 8080;
let log = null;
for (let i = 0; i < args.length; i++) {
  if (args[i] === "--port" && i + 1 < args.length) {
    const text = args[++i];
    if (!/^[0-9]{1,5}$/.test(text) || +text > 65535) {
      console.error(`serve: --port takes 0 to 65535, not '${text}'`);
      process.exit(2);
    }
    port = +text;
  } else if (args[i] === "--log" && i + 1 < args.length) {
    log = args[++i];
  } else if (!folder && !args[i].startsWith("--")) {
    folder = args[i];
  } else {
    usage();
  }
}
if (!folder) usage();
const root = realpathSync(folder);

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".jpg": "image/jpeg",
  ".png": "image/png",
  ".gif": "image/gif",
};

// The file a request's path names inside the folder, or null. Links are followed only to
// files inside it.
function fileFor(url) {
  let name;
  try {
    name = decodeURIComponent(new URL(url, "http://host").pathname);
  } catch {
    return null;
  }
  if (name.includes("\0")) return null;
  if (name.endsWith("/")) name += "index.html";
  const candidate = path.join(root, path.normalize(name));
  try {
    const real = realpathSync(candidate);
    if (real !== root && !real.startsWith(root + path.sep)) return null;
    return statSync(real).isFile() ? real : null;
  } catch {
    return null;
  }
}

const server = createServer((request, response) => {
  const answer = (status, file) => {
    if (log) appendFileSync(log, `${request.method} ${request.url} ${status}\n`);
    response.setHeader("X-Content-Type-Options", "nosniff");
    if (!file) {
      response.writeHead(status, { "Content-Type": "text/plain; charset=utf-8" });
      response.end(status === 404 ? "not found\n" : "only GET and HEAD\n");
      return;
    }
    response.writeHead(status, {
      "Content-Type": types[path.extname(file).toLowerCase()] || "application/octet-stream",
      "Content-Length": statSync(file).size,
      "Cache-Control": "no-cache",
    });
    if (request.method === "HEAD") response.end();
    else createReadStream(file).pipe(response);
  };
  if (request.method !== "GET" && request.method !== "HEAD") return answer(405, null);
  const file = fileFor(request.url);
  answer(file ? 200 : 404, file);
});
server.on("error", (error) => {
  console.error(`serve: ${error.message}`);
  process.exit(1);
});
server.listen(port, "127.0.0.1", () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});
