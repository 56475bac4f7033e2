// The Firefox ESR leg of the browser test, over WebDriver BiDi (Firefox's
// own remote protocol; no driver program is needed):
//   node firefox.mjs EXTENSION_DIR HOME_DIR
// It checks that Firefox accepts the shipped extension as a temporary
// add-on under its fixed id. Calling the menu handler is reported as
// skipped: BiDi refuses to open the add-on's own pages and has no way into
// its background script, and headless Firefox shows no context menu.
// Exit status 0 when the checks passed (or were skipped), 1 on a failure.
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";

const [extension, home] = process.argv.slice(2);
const firefoxPath = process.env.TARVIK_FIREFOX || "/usr/bin/firefox-esr";
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
if (!fs.existsSync(firefoxPath)) {
  console.log(`skip Firefox ESR: ${firefoxPath} is not installed`);
  process.exit(0);
}
if (typeof WebSocket === "undefined") {
  console.log(`skip Firefox ESR: this Node (${process.version}) has no WebSocket for WebDriver BiDi`);
  process.exit(0);
}

const profile = fs.mkdtempSync(path.join(home, "firefox-"));
const firefox = spawn(firefoxPath, ["--headless", "--no-remote", "--profile", profile,
  "--remote-debugging-port=0"], { env: { ...process.env, HOME: home }, stdio: ["ignore", "ignore", "pipe"] });
let log = "";
firefox.stderr.on("data", (d) => (log += d));
// A bound of its own, below the caller's, so Firefox is never left behind.
setTimeout(() => {
  console.log("FAIL Firefox ESR did not finish within 60 s");
  firefox.kill("SIGKILL");
  process.exit(1);
}, 60000).unref();
let failed = 0;
try {
  let address = null;
  for (let i = 0; i < 300 && !address; i++) {
    address = (log.match(/WebDriver BiDi listening on (ws:\/\/\S+)/) || [])[1];
    if (!address) await sleep(100);
  }
  if (!address) throw new Error(`Firefox did not start its BiDi server:\n${log}`);
  const ws = new WebSocket(`${address}/session`);
  await new Promise((resolve, reject) => {
    ws.onopen = resolve;
    ws.onerror = () => reject(new Error("cannot connect to " + address));
  });
  let lastId = 0;
  const waiting = new Map();
  ws.onmessage = (e) => {
    const m = JSON.parse(e.data);
    if (m.id && waiting.has(m.id)) waiting.get(m.id)(m);
  };
  const send = (method, params) =>
    new Promise((resolve, reject) => {
      const id = ++lastId;
      const timer = setTimeout(() => reject(new Error(`${method}: no answer`)), 15000);
      waiting.set(id, (m) => {
        clearTimeout(timer);
        waiting.delete(id);
        resolve(m);
      });
      ws.send(JSON.stringify({ id, method, params }));
    });
  await send("session.new", { capabilities: {} });
  const installed = await send("webExtension.install", { extensionData: { type: "path", path: extension } });
  const ok = installed.result && installed.result.extension === "tvie@tarvik.org";
  console.log(`${ok ? "ok  " : "FAIL"} Firefox ESR loads the extension as tvie@tarvik.org` +
    (ok ? "" : `\n     ${JSON.stringify(installed)}`));
  if (!ok) failed++;
  console.log("skip Firefox ESR menu entries: WebDriver BiDi refuses to open the add-on's pages and has no way " +
    "into its background script to call the menu handler, and headless Firefox shows no context menu");
  await send("session.end", {}).catch(() => {});
  ws.close();
} catch (e) {
  console.log(`FAIL Firefox ESR over WebDriver BiDi\n     ${e && e.message}`);
  failed++;
} finally {
  firefox.kill();
  await new Promise((r) => (firefox.exitCode !== null ? r() : firefox.once("exit", r)));
}
process.exit(failed ? 1 : 0);
