// Remembers where the context menu was opened and, asked by the background,
// reports the selection's HTML or that element's outer HTML, with the
// document's own address.
(() => {
  const api = typeof browser !== "undefined" ? browser : chrome;
  let lastX = 0;
  let lastY = 0;
  let lastElement = null;

  document.addEventListener(
    "contextmenu",
    (event) => {
      // A page's own script can dispatch a contextmenu event to steer what
      // is reported; only the user's own click counts.
      if (!event.isTrusted) return;
      lastX = event.clientX;
      lastY = event.clientY;
      lastElement = event.target instanceof Element ? event.target : null;
    },
    true
  );

  function selectionHtml() {
    const selection = window.getSelection();
    if (!selection || selection.isCollapsed) return "";
    const holder = document.createElement("div");
    for (let i = 0; i < selection.rangeCount; i++) {
      holder.appendChild(selection.getRangeAt(i).cloneContents());
    }
    return holder.innerHTML;
  }

  function report() {
    const message = {
      // The page itself, never its <base href>: a base can name any address,
      // a local folder too.
      href: location.href,
      clientX: lastX,
      clientY: lastY,
      selectionHtml: selectionHtml(),
      elementHtml: null,
    };
    try {
      const element = lastElement || document.elementFromPoint(lastX, lastY);
      if (element) message.elementHtml = element.outerHTML;
      else message.elementError = "0:no element under the pointer";
    } catch (e) {
      message.elementError = `${e.name}:${e.message}`;
    }
    return message;
  }

  api.runtime.onMessage.addListener((request, sender, sendResponse) => {
    if (request && request.tvie === "select") {
      sendResponse(report());
    }
  });
})();
