// The page's worker: the web module (vantrel-web.js, web/vantrel.h) and the picture it keeps
// open for the panel, so that the page never waits for it. One request at a time, answered
// in order; a module that aborts is reported ("crashed") and the page starts another worker.
"use strict";
importScripts("vantrel-web.js");

let module = null;
let artwork = 0;
let picture = 0; // the open vantrel_picture, or 0
let width = 0;
let height = 0;
const square = { left: 0, top: 0, size: 0 };
let options = { fit: 0, quality: 0, optimize: 0 };
const pending = [];

// The struct vantrel_options of vantrel.h, in the module's memory: fit, square (left, top,
// size), quality, optimize, dither, interlace, size, delay, badge (the page offers none of the
// last three: 0, the classic avatar's).
const optionWords = 11;
function writeOptions(pointer) {
  const words = new Int32Array(module.HEAPU8.buffer, pointer, optionWords);
  words.set([options.fit, square.left, square.top, square.size, options.quality, options.optimize, 0, 0, 0, 0, 0]);
}

function withOptions(use) {
  const pointer = module._malloc(optionWords * 4);
  try {
    writeOptions(pointer);
    return use(pointer);
  } finally {
    module._free(pointer);
  }
}

// A vantrel_result taken apart (and released): its error, reason and a copy of its bytes.
function taken(result) {
  const error = module._vantrel_result_error(result);
  const reason = module.UTF8ToString(module._vantrel_result_reason(result));
  const size = module._vantrel_result_size(result);
  const pointer = module._vantrel_result_bytes(result);
  const bytes = error === 0 && size ? module.HEAPU8.slice(pointer, pointer + size).buffer : null;
  module._vantrel_result_free(result);
  return { error, reason, bytes };
}

function panel() {
  const result = taken(withOptions((pointer) => module._vantrel_panel(artwork, picture, pointer)));
  return result.error === 0 ? { panel: result.bytes } : { panelError: result.reason };
}

// The square as the module's crop arithmetic leaves it, through a vantrel_square.
function squareCall(call) {
  const pointer = module._malloc(12);
  try {
    const words = new Int32Array(module.HEAPU8.buffer, pointer, 3);
    words.set([square.left, square.top, square.size]);
    call(pointer);
    const after = new Int32Array(module.HEAPU8.buffer, pointer, 3);
    [square.left, square.top, square.size] = after;
  } finally {
    module._free(pointer);
  }
}

function closePicture() {
  if (picture) module._vantrel_picture_close(picture);
  picture = 0;
  width = height = 0;
}

function withBytes(buffer, use) {
  const bytes = new Uint8Array(buffer);
  const pointer = module._malloc(Math.max(1, bytes.length));
  if (!pointer) return use(0, 0);
  try {
    module.HEAPU8.set(bytes, pointer);
    return use(pointer, bytes.length);
  } finally {
    module._free(pointer);
  }
}

const handlers = {
  // { bytes, options, square? }: the picture for the panel; its square the centred one, or
  // the one given (a restarted worker's).
  open(message) {
    options = message.options;
    const failure = module._malloc(4);
    let opened = 0;
    try {
      opened = withBytes(message.bytes, (pointer, size) => module._vantrel_picture_open(pointer, size, failure));
      if (!opened) {
        const result = new Uint32Array(module.HEAPU8.buffer, failure, 1)[0];
        return { type: "refused", ...taken(result) };
      }
    } finally {
      module._free(failure);
    }
    closePicture();
    picture = opened;
    width = module._vantrel_picture_width(picture);
    height = module._vantrel_picture_height(picture);
    if (message.square) Object.assign(square, message.square);
    else squareCall((pointer) => module._vantrel_centred_square(width, height, pointer));
    return { type: "opened", width, height, square: { ...square }, ...panel() };
  },
  // { options }: the panel again (a new fit).
  settings(message) {
    options = message.options;
    return { type: "panel", square: { ...square }, ...panel() };
  },
  // { dx, dy } in pixels of the avatar's place, or { steps } of the wheel.
  move(message) {
    if (!picture) return { type: "panel", square: { ...square }, ...panel() };
    if (message.steps) squareCall((pointer) => module._vantrel_zoomed_square(pointer, message.steps, width, height));
    else squareCall((pointer) => module._vantrel_moved_square(pointer, message.dx, message.dy, width, height));
    return { type: "panel", square: { ...square }, ...panel() };
  },
  // { bytes, name, options }: the avatar, with a "progress" message per frame.
  make(message) {
    options = message.options;
    const progress = module.addFunction((frame, count) => postMessage({ type: "progress", frame, count }), "viii");
    try {
      const result = taken(
        withBytes(message.bytes, (pointer, size) =>
          withOptions((optionsPointer) =>
            module._vantrel_make_avatar(artwork, pointer, size, optionsPointer, progress, 0))),
      );
      const namePointer = withName(message.name, (pointer) => module._vantrel_proposed_name(pointer));
      const name = module.UTF8ToString(namePointer);
      module._vantrel_free(namePointer);
      if (result.error !== 0) return { type: "failed", error: result.error, reason: result.reason };
      return { type: "made", gif: result.bytes, name };
    } finally {
      module.removeFunction(progress);
    }
  },
};

function withName(name, use) {
  const size = module.lengthBytesUTF8(name) + 1;
  const pointer = module._malloc(size);
  try {
    module.stringToUTF8(name, pointer, size);
    return use(pointer);
  } finally {
    module._free(pointer);
  }
}

function answer(message) {
  let reply;
  try {
    reply = handlers[message.type](message);
  } catch (error) {
    // An abort of the module (a trap, memory beyond its maximum): nothing more can be asked
    // of it.
    postMessage({ type: "crashed", reason: String((error && error.message) || error) });
    close();
    return;
  }
  const transfer = [reply.panel, reply.gif, reply.bytes].filter(Boolean);
  postMessage({ ...reply, request: message.request }, transfer);
}

onmessage = (event) => {
  if (module) answer(event.data);
  else pending.push(event.data);
};

createVantrelModule({
  onAbort: (what) => {
    postMessage({ type: "crashed", reason: String(what) });
    close();
  },
}).then(
  (loaded) => {
    module = loaded;
    artwork = module._vantrel_artwork_open(0);
    postMessage({
      type: "ready",
      formats: module.UTF8ToString(module._vantrel_format_names()),
      maxBytes: module._vantrel_max_picture_bytes(),
      ...panel(),
    });
    for (const message of pending.splice(0)) answer(message);
  },
  (error) => postMessage({ type: "crashed", reason: String((error && error.message) || error) }),
);
