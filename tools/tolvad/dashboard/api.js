// Reads of tolvad's HTTP API (tools/tolvad/http/openapi.json), the only
// place the page's values come from. The page only reads: it holds no token.

// The JSON of GET path?params; throws an Error with the API's own words.
export async function getJson(path, params = {}) {
  const query = new URLSearchParams();
  for (const [name, value] of Object.entries(params)) {
    if (value !== undefined && value !== null && value !== "") query.set(name, String(value));
  }
  const url = query.toString() === "" ? path : `${path}?${query}`;
  const answer = await fetch(url, { headers: { Accept: "application/json" }, cache: "no-store" });
  let body = null;
  try {
    body = await answer.json();
  } catch {
    body = null;
  }
  if (!answer.ok) {
    const words = body && typeof body.error === "string" ? body.error : `HTTP ${answer.status}`;
    throw new Error(words);
  }
  return body;
}

// An element with its class and text; the text is always text, never markup.
export function element(tag, text = "", className = "") {
  const made = document.createElement(tag);
  if (className) made.className = className;
  if (text !== "") made.textContent = String(text);
  return made;
}

// Runs task now and every `ms` after it ends, for as long as the page lives.
export function every(ms, task) {
  const run = async () => {
    try {
      await task();
    } finally {
      setTimeout(run, ms);
    }
  };
  run();
}

// The API's UTC times ("2024-03-01T08:00:00.000Z" or "2024-03-01 08:00:00.000")
// in the browser's own time zone; any other text as it is.
export function localTime(utc) {
  if (typeof utc !== "string") return "";
  const iso = utc.replace(" ", "T").replace(/Z?$/, "Z");
  const when = new Date(iso);
  return Number.isNaN(when.getTime()) ? utc : when.toLocaleString();
}

// "1 record", "2 records"; "1 pass", "2 passes".
export const plural = (count, one, many = `${one}s`) => `${count} ${count === 1 ? one : many}`;
