// End to end in the system's own browsers: the shipped extension, tvie-host
// from the build, and a stand-in tarvik that records its command line.
// Headless Chromium through playwright-core (never a downloaded browser):
// the page's selection, a right-clicked link with nothing selected (a page's
// synthetic right click ignored), the page entry, and a page whose <base href>
// names a local folder each reach the stand-in with the right hand-off. Firefox ESR
// (firefox.mjs) loads the same extension over WebDriver BiDi.
//   node e2e.mjs BUILD_BIN_DIR
// Exit status 0 when everything passed, 1 on a failure, 77 (skipped) when
// playwright-core is not installed (scripts/test.sh installs it with npm ci).
import http from "node:http";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { execFileSync, spawnSync } from "node:child_process";
import { fileURLToPath } from "node:url";

let chromium;
try {
  ({ chromium } = await import("playwright-core"));
} catch (e) {
  console.log("skip: playwright-core is not installed; run npm ci in tests/browser (scripts/test.sh does)");
  process.exit(77);
}

const here = path.dirname(fileURLToPath(import.meta.url));
const extension = path.resolve(here, "../../browser-extension");
const bin = path.resolve(process.argv[2] || path.join(here, "../../build/bin"));
const chromiumPath = process.env.TARVIK_CHROMIUM || "/usr/bin/chromium";
const extensionId = "oifmmchcpipgndnfbpeemmppkmpingjh";

let failures = 0;
function check(ok, what, detail) {
  console.log(`${ok ? "ok  " : "FAIL"} ${what}${ok ? "" : `\n     ${detail}`}`);
  if (!ok) failures++;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// Every wait below has its own limit; this one bounds the whole run, below
// ctest's, so playwright still closes the browser it started on the way out.
setTimeout(() => {
  console.log("FAIL the browser test did not end within 160 s");
  process.exit(1);
}, 160000).unref();

// A program folder of its own: tvie-host and its library, and "tarvik",
// which writes its arguments (NUL-separated) and where its standard streams
// lead into calls/, and keeps the hand-off file for the test to read, as
// tarvik would read it.
const root = fs.mkdtempSync(path.join(os.tmpdir(), "tarvik-e2e-"));
const program = path.join(root, "my programs+1") + "/";
fs.mkdirSync(path.join(program, "calls"), { recursive: true });
for (const f of ["tvie-host", "libtvie.so"]) fs.copyFileSync(path.join(bin, f), program + f);
fs.chmodSync(program + "tvie-host", 0o755);
fs.writeFileSync(
  program + "tarvik",
  '#!/bin/sh\ncd "$(dirname "$0")/calls" || exit 1\n' +
    's=$(readlink /proc/$$/fd/0 /proc/$$/fd/1 /proc/$$/fd/2) && echo "$s" > "streams.$$"\n' +
    'printf "%s\\0" "$@" > "tmp.$$" && mv "tmp.$$" "call.$$"\n',
  { mode: 0o755 }
);
const home = path.join(root, "home");
fs.mkdirSync(home);
const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, ".config") };

// The switch writes the manifests where the browsers look for them.
const switched = execFileSync(program + "tvie-host", ["--browser-menu", "on"], { env }).toString();
const [switchedFirst, switchedHow] = switched.trim().split("\n");
check(switchedFirst === "Integration succesfull", "the switch reports success", switched);
check(
  (switchedHow || "").includes(path.join(program, "browser-extension")),
  "the switch says where the extension is",
  switched
);

// The stand-in's next call: its argument vector, within a bounded wait.
async function nextCall() {
  const dir = path.join(program, "calls");
  for (let i = 0; i < 100; i++) {
    const calls = fs.readdirSync(dir).filter((f) => f.startsWith("call."));
    if (calls.length > 0) {
      const file = path.join(dir, calls[0]);
      const args = fs.readFileSync(file, "latin1").split("\0").slice(0, -1);
      const streams = path.join(dir, calls[0].replace("call.", "streams."));
      const leads = fs.readFileSync(streams, "latin1").trim().split("\n");
      check(leads.length === 3 && leads.every((l) => l === "/dev/null"),
        "tarvik starts with its standard streams on /dev/null", leads.join(" "));
      fs.unlinkSync(file);
      fs.unlinkSync(streams);
      return args;
    }
    await sleep(100);
  }
  return null;
}

function takeHandOff(name) {
  const file = program + name;
  if (!fs.existsSync(file)) return null;
  const text = fs.readFileSync(file, "utf8");
  fs.unlinkSync(file);
  return text;
}

const page = `<!doctype html><html><head><title>t</title></head><body>
<p id="sel">Some <b>bold</b> <a href="sel.html">sel</a> text</p>
<p style="margin-top:200px"><a id="link" href="files/a%20b.zip">a zip</a></p>
</body></html>`;
// A page whose <base href> names a local folder: what goes to tarvik is
// still the page's own address.
const basedPage = `<!doctype html><html><head><base href="file:///home/user/"></head><body>
<p id="based">A <a href=".ssh/id_rsa">key</a></p>
</body></html>`;
const server = http.createServer((req, res) => {
  res.writeHead(200, { "content-type": "text/html; charset=utf-8" });
  res.end(req.url.includes("based") ? basedPage : page);
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const pageUrl = `http://127.0.0.1:${server.address().port}/dir/page.html`;
const basedUrl = `http://127.0.0.1:${server.address().port}/dir/based.html`;

async function runChromium() {
  const context = await chromium.launchPersistentContext(path.join(env.XDG_CONFIG_HOME, "chromium"), {
    executablePath: chromiumPath,
    headless: true,
    env,
    ignoreDefaultArgs: ["--disable-extensions"],
    args: [`--disable-extensions-except=${extension}`, `--load-extension=${extension}`, "--no-sandbox"],
    timeout: 30000,
  });
  try {
    let [worker] = context.serviceWorkers();
    if (!worker) worker = await context.waitForEvent("serviceworker", { timeout: 15000 });
    check(worker.url().startsWith(`chrome-extension://${extensionId}/`), "the fixed key gives the extension's id",
      worker.url());
    // The context's one tab, so the handler is given that tab as the browser
    // would give it (the extension may not look tabs up by address).
    const tab = context.pages()[0] || (await context.newPage());
    await tab.goto(pageUrl);
    // The menu handler, as the browser calls it for a click on an entry.
    const click = (menuItemId) =>
      worker.evaluate(
        async ({ menuItemId, pageUrl }) => {
          const tabs = await chrome.tabs.query({});
          if (tabs.length !== 1) return { ok: false, error: `${tabs.length} tabs` };
          return onMenuClicked({ menuItemId, frameId: 0, pageUrl }, tabs[0]);
        },
        { menuItemId, pageUrl }
      );

    // 1. A selection, right-clicked on an element inside it.
    await tab.evaluate(() => {
      const range = document.createRange();
      range.selectNodeContents(document.getElementById("sel"));
      const s = window.getSelection();
      s.removeAllRanges();
      s.addRange(range);
    });
    await tab.click("#sel b", { button: "right" });
    let reply = await click("tvie-select");
    check(reply && reply.ok, "selection: the host answers ok", JSON.stringify(reply));
    let args = await nextCall();
    check(JSON.stringify(args) === JSON.stringify(["--", `/u:${pageUrl}/s:tarvik.l00`]),
      "selection: tarvik gets the hand-off command line after --", JSON.stringify(args));
    let text = takeHandOff("tarvik.l00");
    check(text === 'Some <b>bold</b> <a href="sel.html">sel</a> text\r\n',
      "selection: the hand-off file holds exactly the selection's HTML", JSON.stringify(text));

    // 2. A link, right-clicked with nothing selected; then the page's own
    // script fakes a right click elsewhere, which must not count.
    await tab.evaluate(() => window.getSelection().removeAllRanges());
    await tab.click("#link", { button: "right" });
    await tab.evaluate(() =>
      document.getElementById("sel").dispatchEvent(
        new MouseEvent("contextmenu", { bubbles: true, clientX: 1, clientY: 1 })
      )
    );
    reply = await click("tvie-select");
    check(reply && reply.ok, "link: the host answers ok", JSON.stringify(reply));
    args = await nextCall();
    check(JSON.stringify(args) === JSON.stringify(["--", `/u:${pageUrl}/s:tarvik.l00`]),
      "link: tarvik gets the hand-off command line after --", JSON.stringify(args));
    text = takeHandOff("tarvik.l00");
    check(text === '<a id="link" href="files/a%20b.zip">a zip</a>\r\n',
      "link: the hand-off file holds the link's outer HTML, not the synthetic event's target",
      JSON.stringify(text));

    // 3. The page entry: the bare address, no file.
    reply = await click("tvie-page");
    check(reply && reply.ok, "page: the host answers ok", JSON.stringify(reply));
    args = await nextCall();
    check(JSON.stringify(args) === JSON.stringify(["--", pageUrl]),
      "page: tarvik gets the bare address after --", JSON.stringify(args));
    const left = fs.readdirSync(program).filter((f) => f.startsWith("tarvik.l"));
    check(left.length === 0, "page: no hand-off file is written", left.join(" "));

    // 4. A page with <base href="file:///home/user/">: its own address goes.
    await tab.goto(basedUrl);
    await tab.evaluate(() => {
      const range = document.createRange();
      range.selectNodeContents(document.getElementById("based"));
      const s = window.getSelection();
      s.removeAllRanges();
      s.addRange(range);
    });
    await tab.click("#based a", { button: "right" });
    reply = await click("tvie-select");
    check(reply && reply.ok, "base: the host answers ok", JSON.stringify(reply));
    args = await nextCall();
    check(JSON.stringify(args) === JSON.stringify(["--", `/u:${basedUrl}/s:tarvik.l00`]),
      "base: tarvik gets the page's own address, not its <base href>", JSON.stringify(args));
    takeHandOff("tarvik.l00");
  } finally {
    await context.close();
  }
}

// The Firefox leg runs in a Node of its own: Node 20 gives it WebSocket only
// behind a flag (newer ones always, older ones never; it skips then).
function runFirefox() {
  const major = Number(process.versions.node.split(".")[0]);
  const flags = typeof WebSocket === "undefined" && major >= 20 && major < 22 ? ["--experimental-websocket"] : [];
  const run = spawnSync(process.execPath, [...flags, path.join(here, "firefox.mjs"), extension, home], {
    env,
    timeout: 75000,
    encoding: "utf8",
  });
  process.stdout.write(run.stdout || "");
  if (run.status !== 0) {
    failures++;
    console.log(`FAIL the Firefox leg ended with ${run.status ?? run.signal}\n     ${run.stderr || ""}`);
  }
}

try {
  if (!fs.existsSync(chromiumPath)) {
    check(false, "Chromium is installed", `${chromiumPath} is missing (scripts/deps.sh test installs it)`);
  } else {
    await runChromium();
  }
  runFirefox();
  const off = execFileSync(program + "tvie-host", ["--browser-menu", "off"], { env }).toString();
  check(off.trim() === "Integration succesfull", "the switch removes the manifests", off);
} catch (e) {
  check(false, "the browser test ran", e && e.stack ? e.stack : String(e));
} finally {
  server.close();
  fs.rmSync(root, { recursive: true, force: true });
}
console.log(failures === 0 ? "browser end-to-end: all passed" : `browser end-to-end: ${failures} failure(s)`);
process.exit(failures === 0 ? 0 : 1);
