// The options page: one tick, "Send the site's cookies with the links". The
// tick is the optional permission itself (reading cookies, for any site's
// address), asked for when the user ticks it and given back when the user
// clears it, so nothing else stores the choice.
const api = typeof browser !== "undefined" ? browser : chrome;
const COOKIES = { permissions: ["cookies"], origins: ["<all_urls>"] };
const box = document.getElementById("cookies");
const state = document.getElementById("state");

async function show() {
  box.checked = await api.permissions.contains(COOKIES);
  state.textContent = box.checked
    ? "The cookies of the page you hand over go with it."
    : "No cookie leaves the browser.";
}

box.addEventListener("change", async () => {
  try {
    // Asked within the click, as the browsers require.
    if (box.checked) await api.permissions.request(COOKIES);
    else await api.permissions.remove(COOKIES);
  } catch (e) {
    console.error("tarvik:", e);
  }
  await show();
});

show();
