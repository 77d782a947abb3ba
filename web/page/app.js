// The page: opens a picture (the button, a drop anywhere, a paste), shows it on the panel as
// the window does, moves and zooms its square with fit crop (drag, wheel, pinch, keys), keeps
// the output settings, makes the avatar in the worker (worker.js) and offers it for download
// under the name the window proposes. Texts: the classic Chinese, or their English from the
// translation tables (texts.js).
import { english } from "./texts.js";

const $ = (id) => document.getElementById(id);
const panel = $("panel");
const panelContext = panel.getContext("2d");
const openButton = $("open");
const saveButton = $("save");
const fileInput = $("file");
const message = $("message");
const download = $("download");
const played = $("played");
const making = $("making");
const progress = $("progress");
const progressText = $("progress-text");

// ---- texts

let language = "zh";
// n() marks a text that is translated where it is shown, so that tools/texts.mjs finds it.
const n = (source) => source;
const t = (source) => (language === "en" ? english[source] ?? source : source);
const kilobytes = (bytes) => `${bytes === 0 ? 0 : Math.max(1, Math.floor((bytes + 512) / 1024))} KB`;

function stored(key) {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}
function store(key, value) {
  try {
    localStorage.setItem(key, value);
  } catch {
    // A browser that keeps nothing (private windows, storage off): the choice holds for now.
  }
}

function chooseLanguage() {
  const kept = stored("vantrel.language");
  if (kept === "zh" || kept === "en") return kept;
  const wanted = navigator.languages?.length ? navigator.languages : [navigator.language || ""];
  // As the window does: a Chinese locale shows the classic texts, any other English.
  return String(wanted[0] || "").toLowerCase().startsWith("zh") ? "zh" : "en";
}

let shownMessage = null; // the message as parts, so that a switch of language redraws it

function applyTexts() {
  document.documentElement.lang = language === "zh" ? "zh-CN" : "en";
  for (const element of document.querySelectorAll("[data-text]")) element.textContent = t(element.dataset.text);
  for (const element of document.querySelectorAll("[data-label]")) {
    const text = t(element.dataset.label);
    element.setAttribute(element.tagName === "IMG" ? "alt" : "aria-label", text);
  }
  $("language").value = language;
  if (formats) $("formats").textContent = t("可以打开的格式：%1（不读 TIFF、HEIF 和 AVIF）").replace("%1", formats);
  if (result) download.textContent = t("下载 %1").replace("%1", result.name);
  if (makingNow) progressText.textContent = t("正在生成…");
  showMessage(shownMessage);
}

// Parts: { title, lines: [text or { source, argument, reason }], failed }.
function showMessage(parts) {
  shownMessage = parts;
  message.replaceChildren();
  message.classList.toggle("failed", Boolean(parts?.failed));
  if (!parts) return;
  if (parts.title) {
    const title = document.createElement("strong");
    title.textContent = t(parts.title);
    message.append(title);
  }
  parts.lines.forEach((line, i) => {
    const text =
      typeof line === "string"
        ? line
        : t(line.source).replace("%1", line.argument ?? "") + (line.reason ? t("：") + line.reason : "");
    message.append((i > 0 || parts.title ? "\n" : "") + text);
  });
}

// ---- settings, as the window's output settings: the classic output by default

const settings = { quality: "classic", compact: false, fit: "stretch" };
try {
  const kept = JSON.parse(stored("vantrel.settings") || "{}");
  if (kept.quality === "classic" || kept.quality === "high") settings.quality = kept.quality;
  if (typeof kept.compact === "boolean") settings.compact = kept.compact;
  if (kept.fit === "stretch" || kept.fit === "crop") settings.fit = kept.fit;
} catch {
  // Not understood: the defaults.
}

function showSettings() {
  document.querySelector(`input[name="quality"][value="${settings.quality}"]`).checked = true;
  document.querySelector(`input[name="fit"][value="${settings.fit}"]`).checked = true;
  $("compact").checked = settings.compact;
  panel.classList.toggle("croppable", settings.fit === "crop" && Boolean(opened));
}

function moduleOptions() {
  return {
    fit: settings.fit === "crop" ? 1 : 0,
    quality: settings.quality === "high" ? 1 : 0,
    optimize: settings.compact ? 1 : 0,
  };
}

// ---- the worker

let worker = null;
let formats = "";
let maxBytes = Infinity;
let opened = null; // { bytes, name, square }: the picture on the panel
let result = null; // { url, name, size }: the avatar made last
let makingNow = false;
let moveInFlight = false;
let heldMove = { dx: 0, dy: 0, steps: 0 };
let whenReady = null;

function startWorker() {
  worker = new Worker("worker.js");
  let ready;
  whenReady = new Promise((resolve) => (ready = resolve));
  worker.onmessage = (event) => {
    const reply = event.data;
    if (reply.type === "ready") {
      formats = reply.formats;
      maxBytes = reply.maxBytes;
      drawPanel(reply.panel);
      applyTexts();
      ready();
    } else if (reply.type === "crashed") {
      moduleCrashed(reply.reason);
    } else {
      replies[reply.type]?.(reply);
    }
  };
  worker.onerror = (event) => {
    event.preventDefault();
    moduleCrashed(event.message || "the worker stopped");
  };
}

// A module that aborted cannot be asked again: a new worker takes its place, with the
// picture that was open and its square.
function moduleCrashed(reason) {
  worker.terminate();
  const wasMaking = makingNow;
  endMaking();
  moveInFlight = false;
  startWorker();
  if (wasMaking) showMessage({ title: n("生成失败!"), lines: [reason], failed: true });
  if (openPending) {
    // The picture being opened stopped the module: it is refused as any other, never given
    // to the new one.
    openPending = false;
    showMessage({ lines: [{ source: n("无法打开图片 %1"), argument: pendingName, reason }], failed: true });
    opened = previous;
  }
  if (opened?.square) send({ type: "open", bytes: opened.bytes.slice(0), options: moduleOptions(), square: opened.square });
}

function send(request, transfer = []) {
  worker.postMessage(request, transfer);
}

function drawPanel(bytes) {
  // The square shown, for whoever reads the page (its tests do).
  if (opened?.square) panel.dataset.square = `${opened.square.left},${opened.square.top},${opened.square.size}`;
  if (!bytes) return;
  panelContext.putImageData(new ImageData(new Uint8ClampedArray(bytes), 144, 144), 0, 0);
}

const replies = {
  opened(reply) {
    openPending = false;
    opened.square = reply.square;
    opened.size = { width: reply.width, height: reply.height };
    drawPanel(reply.panel);
    saveButton.disabled = false;
    showSettings();
    document.dispatchEvent(new CustomEvent("vantrel:shown"));
  },
  refused(reply) {
    openPending = false;
    // The picture that was open stays, as in the window.
    showMessage({
      lines: [{ source: n("无法打开图片 %1"), argument: pendingName, reason: reply.reason }],
      failed: true,
    });
    opened = previous;
    document.dispatchEvent(new CustomEvent("vantrel:shown"));
  },
  panel(reply) {
    if (opened) opened.square = reply.square;
    drawPanel(reply.panel);
    moveInFlight = false;
    flushMove();
    document.dispatchEvent(new CustomEvent("vantrel:shown"));
  },
  progress(reply) {
    progress.max = reply.count;
    progress.value = reply.frame;
    progress.setAttribute("aria-valuetext", `${reply.frame}/${reply.count}`);
    progressText.textContent = `${t("正在生成…")} ${reply.frame}/${reply.count}`;
  },
  made(reply) {
    endMaking();
    if (result) URL.revokeObjectURL(result.url);
    const blob = new Blob([reply.gif], { type: "image/gif" });
    result = { url: URL.createObjectURL(blob), name: reply.name, size: blob.size };
    played.src = result.url;
    played.hidden = false;
    download.href = result.url;
    download.download = result.name;
    download.textContent = t("下载 %1").replace("%1", result.name);
    download.hidden = false;
    showMessage({ title: n("生成成功!"), lines: [kilobytes(blob.size)] });
    document.dispatchEvent(new CustomEvent("vantrel:made"));
  },
  failed(reply) {
    endMaking();
    showMessage({ title: n("生成失败!"), lines: [reply.reason], failed: true });
    document.dispatchEvent(new CustomEvent("vantrel:made"));
  },
};

// ---- opening

let previous = null; // the picture before the one being opened, kept when that is refused
let pendingName = "";
let openPending = false;

async function openFile(file) {
  if (!file || makingNow) return;
  pendingName = file.name || "";
  if (file.size > maxBytes) {
    showMessage({
      lines: [{ source: n("无法打开图片 %1"), argument: pendingName, reason: "the file is larger than 1 GiB" }],
      failed: true,
    });
    return;
  }
  let bytes;
  try {
    bytes = await file.arrayBuffer();
  } catch (error) {
    showMessage({
      lines: [{ source: n("无法打开图片 %1"), argument: pendingName, reason: String(error.message || error) }],
      failed: true,
    });
    return;
  }
  await whenReady;
  previous = opened;
  showMessage(null);
  opened = { bytes, name: pendingName, square: null };
  openPending = true;
  send({ type: "open", bytes: bytes.slice(0), options: moduleOptions() });
}

openButton.addEventListener("click", () => {
  if (!makingNow) fileInput.click();
});
fileInput.addEventListener("change", () => {
  openFile(fileInput.files[0]);
  fileInput.value = "";
});

// A drop anywhere on the page; the first file of it (a folder passed over).
const dropVeil = $("drop");
let dragDepth = 0;
const carriesFiles = (event) => [...(event.dataTransfer?.types || [])].includes("Files");
document.addEventListener("dragenter", (event) => {
  if (!carriesFiles(event)) return;
  event.preventDefault();
  dragDepth += 1;
  dropVeil.hidden = false;
});
document.addEventListener("dragover", (event) => {
  if (carriesFiles(event)) event.preventDefault();
});
document.addEventListener("dragleave", () => {
  dragDepth = Math.max(0, dragDepth - 1);
  if (dragDepth === 0) dropVeil.hidden = true;
});
document.addEventListener("drop", (event) => {
  event.preventDefault();
  dragDepth = 0;
  dropVeil.hidden = true;
  const items = [...(event.dataTransfer?.items || [])];
  const file = items
    .filter((item) => item.kind === "file" && !item.webkitGetAsEntry?.()?.isDirectory)
    .map((item) => item.getAsFile())
    .find(Boolean) ?? [...(event.dataTransfer?.files || [])].find((f) => f.type !== "" || f.size > 0);
  openFile(file);
});
document.addEventListener("paste", (event) => {
  const file = [...(event.clipboardData?.files || [])][0];
  if (file) {
    event.preventDefault();
    openFile(file);
  }
});

// ---- the square: drag, wheel, pinch, keys (fit crop only, never during a make)

const croppable = () => settings.fit === "crop" && opened?.square && !makingNow;

function moveSquare(move) {
  heldMove.dx += move.dx || 0;
  heldMove.dy += move.dy || 0;
  heldMove.steps += move.steps || 0;
  flushMove();
}
function flushMove() {
  if (moveInFlight || !croppable()) return;
  const { dx, dy, steps } = heldMove;
  if (!dx && !dy && !steps) return;
  heldMove = { dx: 0, dy: 0, steps: 0 };
  moveInFlight = true;
  // A zoom and a drag are separate steps of the window's arithmetic.
  if (steps) {
    send({ type: "move", steps });
    if (dx || dy) heldMove = { dx, dy, steps: 0 };
  } else {
    send({ type: "move", dx, dy });
  }
}

const pointers = new Map(); // id -> { x, y } in pixels of the panel
let rest = { x: 0, y: 0, zoom: 0 };
const panelScale = () => panel.width / panel.getBoundingClientRect().width;
const spread = () => {
  const [a, b] = [...pointers.values()];
  return Math.hypot(a.x - b.x, a.y - b.y);
};

panel.addEventListener("pointerdown", (event) => {
  if (!croppable()) return;
  panel.setPointerCapture(event.pointerId);
  const scale = panelScale();
  pointers.set(event.pointerId, { x: event.clientX * scale, y: event.clientY * scale });
  rest = { x: 0, y: 0, zoom: 0 };
});
panel.addEventListener("pointermove", (event) => {
  const last = pointers.get(event.pointerId);
  if (!last || !croppable()) return;
  const scale = panelScale();
  const now = { x: event.clientX * scale, y: event.clientY * scale };
  if (pointers.size === 2) {
    // A pinch: the spread's growth in wheel steps of a tenth.
    const before = spread();
    pointers.set(event.pointerId, now);
    const after = spread();
    if (before > 0 && after > 0) rest.zoom += Math.log(after / before) / Math.log(1.1);
    const steps = Math.trunc(rest.zoom);
    if (steps) {
      rest.zoom -= steps;
      moveSquare({ steps });
    }
    return;
  }
  pointers.set(event.pointerId, now);
  rest.x += now.x - last.x;
  rest.y += now.y - last.y;
  const dx = Math.trunc(rest.x);
  const dy = Math.trunc(rest.y);
  if (dx || dy) {
    rest.x -= dx;
    rest.y -= dy;
    moveSquare({ dx, dy });
  }
});
const lift = (event) => pointers.delete(event.pointerId);
panel.addEventListener("pointerup", lift);
panel.addEventListener("pointercancel", lift);

let wheelRest = 0;
panel.addEventListener(
  "wheel",
  (event) => {
    if (!croppable()) return;
    event.preventDefault();
    // A step per usual wheel notch (100 pixels; lines and pages as that many notches); the
    // wheel turned away from the user zooms in, as in the window.
    const notch = event.deltaMode === 0 ? 100 : event.deltaMode === 1 ? 3 : 1;
    wheelRest -= event.deltaY / notch;
    const steps = Math.trunc(wheelRest);
    if (steps) {
      wheelRest -= steps;
      moveSquare({ steps });
    }
  },
  { passive: false },
);

panel.addEventListener("keydown", (event) => {
  if (!croppable()) return;
  const moves = {
    ArrowLeft: { dx: -4 },
    ArrowRight: { dx: 4 },
    ArrowUp: { dy: -4 },
    ArrowDown: { dy: 4 },
    "+": { steps: 1 },
    "=": { steps: 1 },
    "-": { steps: -1 },
  };
  const move = moves[event.key];
  if (!move) return;
  event.preventDefault();
  moveSquare(move);
});

// ---- settings

for (const input of document.querySelectorAll('input[name="quality"], input[name="fit"], #compact')) {
  input.addEventListener("change", () => {
    settings.quality = document.querySelector('input[name="quality"]:checked').value;
    const fit = document.querySelector('input[name="fit"]:checked').value;
    const refit = fit !== settings.fit;
    settings.fit = fit;
    settings.compact = $("compact").checked;
    store("vantrel.settings", JSON.stringify(settings));
    showSettings();
    if (refit && opened?.square) send({ type: "settings", options: moduleOptions() });
  });
}

$("language").addEventListener("change", (event) => {
  language = event.target.value === "en" ? "en" : "zh";
  store("vantrel.language", language);
  applyTexts();
});

// ---- saving: the make, with a bar that follows its frames

function endMaking() {
  makingNow = false;
  making.hidden = true;
  openButton.disabled = false;
  saveButton.disabled = !opened?.square;
  document.body.removeAttribute("aria-busy");
}

saveButton.addEventListener("click", () => {
  if (!opened?.square || makingNow) return;
  makingNow = true;
  openButton.disabled = true;
  saveButton.disabled = true;
  document.body.setAttribute("aria-busy", "true");
  progress.value = 0;
  progressText.textContent = t("正在生成…");
  making.hidden = false;
  // The link is the new avatar's once it is made; the preview plays the last one meanwhile.
  download.hidden = true;
  showMessage(null);
  send({
    type: "make",
    bytes: opened.bytes.slice(0),
    name: opened.name,
    options: moduleOptions(),
  });
  // The square the worker holds is the one shown: the make takes it from there.
});

language = chooseLanguage();
showSettings();
applyTexts();
startWorker();
