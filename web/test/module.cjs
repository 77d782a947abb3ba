// The web module (vantrel-web.js) under Node, called as the page's worker calls it: the
// Node test of the module and bench/web.sh use it.
"use strict";
const path = require("node:path");

// options: { fit, square: {left, top, size}, quality, optimize, dither, interlace, size, delay,
// badge } as in vantrel.h's struct vantrel_options (missing members 0).
async function loadModule(site) {
  const create = require(path.resolve(site, "vantrel-web.js"));
  const module = await create({ locateFile: (file) => path.resolve(site, file) });
  const artwork = module._vantrel_artwork_open(0);

  const taken = (result) => {
    const error = module._vantrel_result_error(result);
    const reason = module.UTF8ToString(module._vantrel_result_reason(result));
    const pointer = module._vantrel_result_bytes(result);
    const bytes = Buffer.from(module.HEAPU8.slice(pointer, pointer + module._vantrel_result_size(result)));
    module._vantrel_result_free(result);
    return { error, reason, bytes };
  };
  const withCopy = (bytes, use) => {
    const pointer = module._malloc(Math.max(1, bytes.length));
    try {
      module.HEAPU8.set(bytes, pointer);
      return use(pointer);
    } finally {
      module._free(pointer);
    }
  };
  const optionWords = (o = {}) => {
    const s = o.square || {};
    return Int32Array.from([o.fit | 0, s.left | 0, s.top | 0, s.size | 0, o.quality | 0, o.optimize | 0,
      o.dither | 0, o.interlace | 0, o.size | 0, o.delay | 0, o.badge | 0]);
  };
  const withOptions = (options, use) => {
    const words = optionWords(options);
    return withCopy(new Uint8Array(words.buffer), use);
  };

  return {
    module,
    // { error, reason, bytes }; progress(frame, count) per frame.
    makeAvatar(bytes, options, progress) {
      const callback = progress ? module.addFunction((frame, count) => progress(frame, count), "viii") : 0;
      try {
        return taken(withCopy(bytes, (picture) =>
          withOptions(options, (o) => module._vantrel_make_avatar(artwork, picture, bytes.length, o, callback, 0))));
      } finally {
        if (callback) module.removeFunction(callback);
      }
    },
    proposedName(name) {
      const size = module.lengthBytesUTF8(name) + 1;
      const pointer = module._malloc(size);
      module.stringToUTF8(name, pointer, size);
      const proposed = module._vantrel_proposed_name(pointer);
      module._free(pointer);
      const text = module.UTF8ToString(proposed);
      module._vantrel_free(proposed);
      return text;
    },
  };
}

module.exports = { loadModule };
