// The two context-menu entries. The selection entry asks the frame's content
// script for the selection's HTML (or the outer HTML of the element under the
// pointer) and hands it to tvie-host with the document's address; the page
// entry hands over the address alone, and tarvik fetches the page itself.
// With the user's leave (the options page), the page's cookies go with
// either, so a site's login reaches tarvik's Get and downloads.
const HOST = "org.tarvik.tvie";
const api = typeof browser !== "undefined" ? browser : chrome;

// Promises, not callbacks: Firefox's browser.* takes no callbacks.
async function createMenus() {
  await api.contextMenus.removeAll();
  api.contextMenus.create({ id: "tvie-page", title: "Use tarvik on this Page", contexts: ["page"] });
  api.contextMenus.create({
    id: "tvie-select",
    title: "Use tarvik on this Selection",
    contexts: ["image", "selection", "link"],
  });
}

api.runtime.onInstalled.addListener(createMenus);

// What the selection entry sends: the content script's report, or, when the
// frame has none (a page the script may not enter), the menu's own facts.
async function selectionMessage(info, tab) {
  try {
    const report = await api.tabs.sendMessage(tab.id, { tvie: "select" }, { frameId: info.frameId || 0 });
    if (report && typeof report.href === "string") return { range: "select", ...report };
  } catch (e) {
    // No content script in that frame.
  }
  return {
    range: "select",
    href: info.frameUrl || info.pageUrl,
    selectionHtml: "",
    elementHtml: info.linkUrl ? `<a href="${encodeURI(info.linkUrl)}"></a>` : null,
    elementError: "0:the page did not answer",
  };
}

// The cookies the browser would send to the page's address, when the user
// ticked "Send the site's cookies with the links" (the optional permission);
// undefined otherwise. Only the fields of a cookies-file line go.
async function pageCookies(href) {
  const wanted = { permissions: ["cookies"], origins: [href] };
  try {
    if (!api.cookies || !(await api.permissions.contains(wanted))) return undefined;
    const cookies = await api.cookies.getAll({ url: href });
    return cookies.map((c) => ({
      domain: c.domain,
      hostOnly: c.hostOnly,
      path: c.path,
      secure: c.secure,
      httpOnly: c.httpOnly,
      expirationDate: c.expirationDate,
      name: c.name,
      value: c.value,
    }));
  } catch (e) {
    // An address the browser keeps no cookies for (file:, about:).
    return undefined;
  }
}

async function onMenuClicked(info, tab) {
  const message =
    info.menuItemId === "tvie-select"
      ? await selectionMessage(info, tab)
      : { range: "page", href: info.pageUrl };
  const cookies = await pageCookies(message.href);
  if (cookies && cookies.length > 0) message.cookies = cookies;
  try {
    const reply = await api.runtime.sendNativeMessage(HOST, message);
    if (!reply || !reply.ok) console.error("tarvik:", reply && reply.error);
    return reply;
  } catch (e) {
    console.error("tarvik: tvie-host is not set up (switch the browser menu on in tarvik):", e);
    return { ok: false, error: String(e) };
  }
}

api.contextMenus.onClicked.addListener(onMenuClicked);
