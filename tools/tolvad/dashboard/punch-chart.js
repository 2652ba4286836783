// Today's punches per terminal as bars, drawn in SVG by hand: the records
// of today's date (the terminals' own clock, read as the browser's date)
// in the general log, counted page by page through the API's cursor.
import { getJson } from "./api.js";

const SVG = "http://www.w3.org/2000/svg";
const PAGE = 1000;
const MOST_PAGES = 100; // past 100,000 punches a day the count says "at least"
const ROW = 22;
const LABEL_WIDTH = 170;
const WIDTH = 600;

// The browser's date, as the API takes it.
export function today(now = new Date()) {
  const two = (n) => String(n).padStart(2, "0");
  return `${now.getFullYear()}-${two(now.getMonth() + 1)}-${two(now.getDate())}`;
}

async function countToday(day) {
  const counts = new Map();
  let cursor = null;
  for (let page = 0; page < MOST_PAGES; page++) {
    const answer = await getJson("/api/records", {
      log: "general", since: day, until: day, limit: PAGE, cursor,
    });
    for (const record of answer.records) {
      counts.set(record.terminal, (counts.get(record.terminal) ?? 0) + 1);
    }
    cursor = answer.next_cursor;
    if (cursor === null) return { counts, whole: true };
  }
  return { counts, whole: false };
}

function svgElement(tag, attributes, text = "") {
  const made = document.createElementNS(SVG, tag);
  for (const [name, value] of Object.entries(attributes)) made.setAttribute(name, String(value));
  if (text !== "") made.textContent = String(text);
  return made;
}

function shortened(name) {
  return name.length > 24 ? `${name.slice(0, 23)}…` : name;
}

function draw(svg, names, counts) {
  const most = Math.max(1, ...names.map((name) => counts.get(name) ?? 0));
  const height = Math.max(1, names.length) * ROW + 4;
  svg.setAttribute("viewBox", `0 0 ${WIDTH} ${height}`);
  svg.setAttribute("height", String(height));
  const rows = names.map((name, i) => {
    const count = counts.get(name) ?? 0;
    const y = i * ROW + 2;
    const length = Math.round(((WIDTH - LABEL_WIDTH - 60) * count) / most);
    const row = svgElement("g", { class: "row" });
    row.dataset.terminal = name;
    const label = svgElement("text", { class: "label", x: 0, y: y + 15 }, shortened(name));
    label.append(svgElement("title", {}, name));
    row.append(
      label,
      svgElement("rect", { class: "bar", x: LABEL_WIDTH, y: y + 3, width: length, height: ROW - 6 }),
      svgElement("text", { class: "count", x: LABEL_WIDTH + length + 6, y: y + 15 }, count),
    );
    return row;
  });
  svg.replaceChildren(...rows);
}

// Counts and draws; `terminals` is the API's list (every terminal gets a
// bar, one with no punches today too).
export async function showPunchChart(svg, note, terminals) {
  const day = today();
  try {
    const { counts, whole } = await countToday(day);
    const names = (terminals ?? []).map((terminal) => terminal.name);
    for (const name of counts.keys()) if (!names.includes(name)) names.push(name);
    draw(svg, names, counts);
    const total = [...counts.values()].reduce((sum, n) => sum + n, 0);
    note.textContent = `${whole ? "" : "at least "}${total} punches on ${day}`;
    note.className = "quiet";
  } catch (error) {
    note.textContent = `today's punches could not be counted: ${error.message}`;
    note.className = "error";
  }
}
