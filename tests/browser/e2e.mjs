// End to end in the system's own browsers: the shipped extension, tvie-host
// from the build, and a stand-in tarvik that records its command line.
// Headless Chromium through playwright-core (never a downloaded browser):
// the page's selection, a right-clicked link with nothing selected (a page's
// synthetic right click ignored), the page entry, and a page whose <base href>
// names a local folder each reach the stand-in with the right hand-off. Then the
// real tarvik behind a login: logged in to a loopback site in the browser, the
// page handed over, tarvik downloads the file that answers 403 without the
// session cookie when the extension may read cookies, and gets the 403
// without that leave. Firefox ESR (firefox.mjs) loads the same extension over
// WebDriver BiDi.
//   node e2e.mjs BUILD_BIN_DIR
// TARVIK_EXTENSION_SHOT=file.png also saves a picture of the options page
// with the cookie choice ticked (scripts/screenshot_extension.sh).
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
// The site behind a login: its login page sets the session cookie, its
// file answers 403 without it; every request for the file is noted.
const secret = "s3cret-e2e";
const fileRequests = [];
function site(req, res) {
  const cookie = req.headers.cookie || "";
  if (req.url === "/site/login") {
    res.writeHead(200, { "content-type": "text/html", "set-cookie": `sid=${secret}; Path=/; HttpOnly` });
    res.end("<p>logged in</p>");
  } else if (req.url === "/site/page.html") {
    res.writeHead(200, { "content-type": "text/html" });
    res.end('<a href="report.zip">the report</a>');
  } else if (req.url === "/site/report.zip") {
    const ok = cookie.includes(`sid=${secret}`);
    fileRequests.push({ status: ok ? 200 : 403, agent: req.headers["user-agent"] || "" });
    res.writeHead(ok ? 200 : 403, { "content-type": ok ? "application/zip" : "text/plain" });
    res.end(ok ? "the report" : "forbidden");
  } else {
    res.writeHead(404);
    res.end();
  }
}
const server = http.createServer((req, res) => {
  if (req.url.startsWith("/site/")) return site(req, res);
  res.writeHead(200, { "content-type": "text/html; charset=utf-8" });
  res.end(req.url.includes("based") ? basedPage : page);
});
await new Promise((r) => server.listen(0, "127.0.0.1", r));
const pageUrl = `http://127.0.0.1:${server.address().port}/dir/page.html`;
const basedUrl = `http://127.0.0.1:${server.address().port}/dir/based.html`;
const siteUrl = `http://127.0.0.1:${server.address().port}/site/`;

// Chromium with an extension folder loaded, in a profile of its own, and the
// extension's service worker.
async function launch(extensionDir, profile) {
  const context = await chromium.launchPersistentContext(path.join(env.XDG_CONFIG_HOME, profile), {
    executablePath: chromiumPath,
    headless: true,
    env,
    ignoreDefaultArgs: ["--disable-extensions"],
    args: [`--disable-extensions-except=${extensionDir}`, `--load-extension=${extensionDir}`, "--no-sandbox"],
    timeout: 30000,
  });
  let [worker] = context.serviceWorkers();
  if (!worker) worker = await context.waitForEvent("serviceworker", { timeout: 15000 });
  return { context, worker };
}

async function runChromium() {
  const { context, worker } = await launch(extension, "chromium");
  try {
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

// The real tarvik in the program folder in place of the stand-in: no
// display, bounded by timeout(1), noting its pid and arguments; Auto Download
// and Auto Close on, downloading into dl/. Its tmp/ folder exists, so it asks
// no first-start question.
const downloads = path.join(root, "dl") + "/";
const realPids = [];
function installRealTarvik() {
  fs.mkdirSync(downloads, { recursive: true });
  fs.mkdirSync(program + "tmp", { recursive: true });
  fs.copyFileSync(path.join(bin, "tarvik"), program + "tarvik.bin");
  fs.chmodSync(program + "tarvik.bin", 0o755);
  fs.writeFileSync(
    program + "tarvik.bin.ini",
    `savedir=${downloads}\r\nconfirmclose=0\r\nAuto_Leech=1\r\nAuto_Close=3\r\n` +
      "Auto_BuildBase=1\r\nRefiner_AutoShow=0\r\n"
  );
  fs.writeFileSync(
    program + "tarvik",
    '#!/bin/sh\nd=$(dirname "$0")\n' +
      'printf "%s\\0" "$@" > "$d/calls/real-args.$$"\n' +
      'echo $$ > "$d/calls/real-tmp.$$" && mv "$d/calls/real-tmp.$$" "$d/calls/real.$$"\n' +
      'QT_QPA_PLATFORM=offscreen exec timeout -k 5 60 "$d/tarvik.bin" "$@"\n',
    { mode: 0o755 }
  );
}

// Whether a process runs (a zombie does not).
function alive(pid) {
  try {
    const stat = fs.readFileSync(`/proc/${pid}/stat`, "latin1");
    return stat.slice(stat.lastIndexOf(")") + 2, stat.lastIndexOf(")") + 3) !== "Z";
  } catch (e) {
    return false;
  }
}

// The real tarvik's next run, once it has ended: its arguments, or null.
async function realRun() {
  const dir = path.join(program, "calls");
  let pid = 0;
  for (let i = 0; i < 100 && !pid; i++) {
    const noted = fs.readdirSync(dir).find((f) => f.startsWith("real."));
    if (noted) {
      pid = Number(fs.readFileSync(path.join(dir, noted), "latin1").trim());
      fs.unlinkSync(path.join(dir, noted));
    } else {
      await sleep(100);
    }
  }
  if (!pid) return null;
  realPids.push(pid);
  for (let i = 0; i < 400 && alive(pid); i++) await sleep(100);
  const argsFile = path.join(dir, `real-args.${pid}`);
  const args = fs.readFileSync(argsFile, "latin1").split("\0").slice(0, -1);
  fs.unlinkSync(argsFile);
  return { args, ended: !alive(pid) };
}

// Every file under a folder that holds the text.
function filesHolding(folder, text) {
  const out = [];
  for (const entry of fs.readdirSync(folder, { withFileTypes: true })) {
    const p = path.join(folder, entry.name);
    if (entry.isDirectory()) out.push(...filesHolding(p, text));
    else if (entry.isFile() && fs.readFileSync(p, "latin1").includes(text)) out.push(p);
  }
  return out;
}

// Logs in to the site in the context's tab, opens the page and picks the page
// entry; what the real tarvik then did, with what it left behind.
async function handOverBehindLogin(context, worker, what) {
  const tab = context.pages()[0] || (await context.newPage());
  await tab.goto(siteUrl + "login");
  await tab.goto(siteUrl + "page.html");
  const before = fileRequests.length;
  const reply = await worker.evaluate(async (pageUrl) => {
    const tabs = await chrome.tabs.query({});
    if (tabs.length !== 1) return { ok: false, error: `${tabs.length} tabs` };
    return onMenuClicked({ menuItemId: "tvie-page", frameId: 0, pageUrl }, tabs[0]);
  }, siteUrl + "page.html");
  check(reply && reply.ok, `${what}: the host answers ok`, JSON.stringify(reply));
  const run = await realRun();
  check(run && run.ended, `${what}: tarvik ran and closed by itself`, JSON.stringify(run));
  check(run && JSON.stringify(run.args) === JSON.stringify(["--", siteUrl + "page.html"]),
    `${what}: tarvik's command line is the bare address, no cookie`, JSON.stringify(run && run.args));
  const left = fs.readdirSync(program).filter((f) => f.startsWith("tarvik.c"));
  check(left.length === 0, `${what}: no cookies file stays in the program folder`, left.join(" "));
  // tarvik's files: the program folder's and its state under ~/.local.
  const holding = [program, downloads, path.join(home, ".local")]
    .filter((f) => fs.existsSync(f))
    .flatMap((f) => filesHolding(f, secret));
  check(holding.length === 0, `${what}: no file of tarvik's holds the cookie`, holding.join(" "));
  return fileRequests.slice(before);
}

// The options page: its tick follows the permission.
async function optionsTicked(context) {
  const options = await context.newPage();
  await options.setViewportSize({ width: 660, height: 140 });
  await options.goto(`chrome-extension://${extensionId}/options.html`);
  await options.waitForFunction(() => document.getElementById("state").textContent !== "");
  const ticked = await options.isChecked("#cookies");
  if (ticked && process.env.TARVIK_EXTENSION_SHOT) await options.screenshot({ path: process.env.TARVIK_EXTENSION_SHOT });
  await options.close();
  return ticked;
}

// Without the leave to read cookies the file answers 403; with it (a copy of
// the extension whose manifest grants what the options page asks for, as the
// user's Allow in the browser's prompt does) tarvik downloads it.
async function runCookies() {
  installRealTarvik();
  let { context, worker } = await launch(extension, "chromium");
  try {
    check(!(await optionsTicked(context)), "cookies: the choice is off until the user ticks it", "ticked");
    const requests = await handOverBehindLogin(context, worker, "without leave");
    check(requests.length === 1 && requests[0].status === 403 && requests[0].agent.includes("tarvik"),
      "without leave: tarvik asks for the file and gets the 403", JSON.stringify(requests));
    check(!fs.existsSync(downloads + "report.zip"), "without leave: nothing is downloaded",
      fs.readdirSync(downloads).join(" "));
  } finally {
    await context.close();
  }
  const granted = path.join(root, "granted-extension");
  fs.cpSync(extension, granted, { recursive: true });
  const manifest = JSON.parse(fs.readFileSync(path.join(granted, "manifest.json"), "utf8"));
  manifest.permissions.push(...manifest.optional_permissions);
  manifest.host_permissions = manifest.optional_host_permissions;
  delete manifest.optional_permissions;
  delete manifest.optional_host_permissions;
  fs.writeFileSync(path.join(granted, "manifest.json"), JSON.stringify(manifest));
  // The host manifests the switch wrote, where this profile looks for them.
  fs.cpSync(path.join(env.XDG_CONFIG_HOME, "chromium", "NativeMessagingHosts"),
    path.join(env.XDG_CONFIG_HOME, "chromium-granted", "NativeMessagingHosts"), { recursive: true });
  ({ context, worker } = await launch(granted, "chromium-granted"));
  try {
    check(await optionsTicked(context), "cookies: the options page shows the choice ticked", "not ticked");
    const requests = await handOverBehindLogin(context, worker, "with leave");
    check(requests.length === 1 && requests[0].status === 200,
      "with leave: the file is served to tarvik", JSON.stringify(requests));
    const got = fs.existsSync(downloads + "report.zip") ? fs.readFileSync(downloads + "report.zip", "utf8") : null;
    check(got === "the report", "with leave: tarvik downloads the file behind the login", JSON.stringify(got));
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
    if (fs.existsSync(path.join(bin, "tarvik"))) await runCookies();
    else console.log("skip the login leg: this build has no tarvik window (TARVIK_GUI=OFF)");
  }
  runFirefox();
  const off = execFileSync(program + "tvie-host", ["--browser-menu", "off"], { env }).toString();
  check(off.trim() === "Integration succesfull", "the switch removes the manifests", off);
} catch (e) {
  check(false, "the browser test ran", e && e.stack ? e.stack : String(e));
} finally {
  // A tarvik that did not close by itself ends here, by its own pid.
  for (const pid of realPids) if (alive(pid)) process.kill(pid, "SIGTERM");
  server.close();
  fs.rmSync(root, { recursive: true, force: true });
}
console.log(failures === 0 ? "browser end-to-end: all passed" : `browser end-to-end: ${failures} failure(s)`);
process.exit(failures === 0 ? 0 : 1);
