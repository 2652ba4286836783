// The terminals and how their collection goes (GET /api/terminals), one
// row each. Hands the list on to whoever else needs the names.
import { element, getJson, localTime, plural } from "./api.js";

function stateOf(terminal) {
  if (terminal.online) return ["online", "state-online"];
  if (terminal.last_attempt === null) return ["not tried yet", "state-waiting"];
  return ["offline", "state-offline"];
}

function linkOf(terminal) {
  if (terminal.tcp !== null) return `tcp ${terminal.tcp}`;
  if (terminal.relay !== null) return `relay ${terminal.relay} · ${terminal.device_id ?? ""}`;
  return "";
}

function rowOf(terminal) {
  const row = document.createElement("tr");
  row.dataset.terminal = terminal.name;
  const [state, stateClass] = stateOf(terminal);
  row.append(
    element("td", terminal.name, "name"),
    element("td", state, stateClass),
    element("td", linkOf(terminal)),
    element("td", terminal.last_collection ? localTime(terminal.last_collection) : "never"),
    element("td", `${terminal.records.general} / ${terminal.records.super}`, "number"),
    element("td", terminal.groups.join(", ")),
    element("td", terminal.last_error ?? "", terminal.last_error ? "error" : ""),
  );
  return row;
}

// Fills the table's body; returns the terminals as the API listed them.
export async function showTerminals(table, note) {
  try {
    const { terminals } = await getJson("/api/terminals");
    table.tBodies[0].replaceChildren(...terminals.map(rowOf));
    const online = terminals.filter((terminal) => terminal.online).length;
    note.textContent = `${plural(terminals.length, "terminal")}, ${online} online`;
    note.className = "quiet";
    return terminals;
  } catch (error) {
    note.textContent = `the terminals could not be read: ${error.message}`;
    note.className = "error";
    return null;
  }
}
