#!/usr/bin/env bash
# Checks that headless Chromium decodes every frame of each GIF given to the pixels that
# ImageMagick's -coalesce composes (as giflib and Qt's reader do in the tests): a page
# decodes the files with WebCodecs' ImageDecoder, draws each frame on a canvas and reads
# it back. Prints one line per file, and exits 1 when a frame differs.
#
#   bench/browser-frames.sh FILE.gif...
#
# Installs Debian's chromium when it is missing.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: bench/browser-frames.sh FILE.gif..." >&2; exit 2; }
command -v chromium >/dev/null || apt-get install -y --no-install-recommends chromium >/dev/null
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# FNV-1a over the red, green and blue bytes of every frame, as the page computes it.
"$py" - "$work/page.html" "$@" <<'PY'
import base64, sys
names = sys.argv[2:]
files = ",".join(f'["{n}", "{base64.b64encode(open(n, "rb").read()).decode()}"]' for n in names)
open(sys.argv[1], "w").write("""<!doctype html><body><pre id=out>working</pre><script>
const files = [%s];
async function run() {
  const lines = [];
  for (const [name, data] of files) {
    const bytes = Uint8Array.from(atob(data), c => c.charCodeAt(0));
    const decoder = new ImageDecoder({data: bytes, type: "image/gif"});
    await decoder.tracks.ready;
    const count = decoder.tracks.selectedTrack.frameCount;
    for (let i = 0; i < count; ++i) {
      const {image} = await decoder.decode({frameIndex: i});
      const canvas = new OffscreenCanvas(image.displayWidth, image.displayHeight);
      const context = canvas.getContext("2d");
      context.drawImage(image, 0, 0);
      image.close();
      const pixels = context.getImageData(0, 0, canvas.width, canvas.height).data;
      let hash = 0x811c9dc5;
      for (let j = 0; j < pixels.length; j += 4)
        for (let k = 0; k < 3; ++k) hash = Math.imul(hash ^ pixels[j + k], 16777619) >>> 0;
      lines.push(name + " " + i + " " + hash.toString(16));
    }
  }
  return lines.join("\\n");
}
var done = run().catch(e => "error " + e);
</script>""" % files)
PY
# The page's promise `done` is awaited through the DevTools protocol on a pipe (fds 3 and 4).
"$py" - "$work/page.html" >"$work/browser.txt" <<'PY'
import json, os, subprocess, sys
commands, replies = os.pipe(), os.pipe()
theirs_in, theirs_out = os.dup(commands[0]), os.dup(replies[1])
os.close(commands[0]); os.close(replies[1])
browser = subprocess.Popen(
    ["sh", "-c", f"exec 3<&{theirs_in} 4>&{theirs_out}; exec chromium --headless=new --no-sandbox --disable-gpu "
     "--remote-debugging-pipe about:blank"],
    pass_fds=(theirs_in, theirs_out), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
os.close(theirs_in); os.close(theirs_out)
to_browser, from_browser = os.fdopen(commands[1], "wb"), os.fdopen(replies[0], "rb")
pending, sent = b"", 0
def call(method, params=None, session=None):
    global pending, sent
    sent += 1
    message = {"id": sent, "method": method, "params": params or {}}
    if session:
        message["sessionId"] = session
    to_browser.write(json.dumps(message).encode() + b"\0")
    to_browser.flush()
    while True:
        while b"\0" not in pending:
            chunk = from_browser.read1(1 << 16)
            if not chunk:
                sys.exit("chromium closed its pipe")
            pending += chunk
        raw, pending = pending.split(b"\0", 1)
        reply = json.loads(raw)
        if reply.get("id") == sent:
            return reply
target = call("Target.createTarget", {"url": "file://" + sys.argv[1]})["result"]["targetId"]
session = call("Target.attachToTarget", {"targetId": target, "flatten": True})["result"]["sessionId"]
while True:
    reply = call("Runtime.evaluate", {"expression": "typeof done === 'undefined' ? null : done",
                                      "awaitPromise": True, "returnByValue": True}, session)
    value = reply["result"]["result"].get("value")
    if value is not None:
        break
print(value)
call("Browser.close")
browser.wait(timeout=30)
PY
status=0
for gif in "$@"; do
  "$py" - "$gif" >"$work/expected.txt" <<'PY'
import subprocess, sys
name = sys.argv[1]
size = subprocess.run(["identify", "-format", "%W %H\n", name], capture_output=True, text=True, check=True).stdout.split("\n")[0]
width, height = map(int, size.split())
raw = subprocess.run(["convert", name, "-coalesce", "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
frame = width * height * 3
for i in range(len(raw) // frame):
    h = 0x811C9DC5
    for b in raw[i * frame:(i + 1) * frame]:
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    print(f"{name} {i} {h:x}")
PY
  frames=$(wc -l <"$work/expected.txt")
  if diff -q <(grep -F "$gif " "$work/browser.txt") "$work/expected.txt" >/dev/null; then
    echo "$gif: $frames frames, the same in Chromium"
  else
    echo "$gif: Chromium differs ($(grep -cF "$gif " "$work/browser.txt") frames read; $(head -c 200 "$work/browser.txt"))"
    status=1
  fi
done
exit $status
