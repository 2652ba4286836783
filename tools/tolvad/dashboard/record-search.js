// A search of the stored records (GET /api/records): a log, a terminal, a
// user, a time range; pages of 50 oldest first, the next page by the API's
// cursor and the ones before from the cursors already seen.
import { element, getJson, plural } from "./api.js";

const PAGE = 50;
const COLUMNS = {
  general: ["terminal", "time", "enroll", "verify_mode", "terminal_number", "enroll_terminal"],
  super: ["terminal", "time", "manager", "target", "manipulation", "backup", "terminal_number",
          "manager_terminal", "target_terminal"],
};
const NUMBERS = new Set(["enroll", "verify_mode", "terminal_number", "enroll_terminal", "manager",
                         "target", "manipulation", "backup", "manager_terminal", "target_terminal"]);

export class RecordSearch {
  constructor(form, table, note, previous, next, pageNumber) {
    Object.assign(this, { form, table, note, previous, next, pageNumber });
    this.query = null;
    this.cursors = []; // the cursor of each page shown so far (null: the first)
    this.nextCursor = null;
    form.addEventListener("submit", (submitted) => {
      submitted.preventDefault();
      this.search();
    });
    previous.addEventListener("click", () => this.show(this.cursors.length - 2));
    next.addEventListener("click", () => this.show(this.cursors.length));
  }

  // The terminal list of the form, kept to the API's terminals.
  setTerminals(terminals) {
    const select = this.form.elements.terminal;
    const chosen = select.value;
    const options = [element("option", "every terminal")];
    options[0].value = "";
    for (const terminal of terminals) {
      const option = element("option", terminal.name);
      option.value = terminal.name;
      options.push(option);
    }
    select.replaceChildren(...options);
    select.value = terminals.some((terminal) => terminal.name === chosen) ? chosen : "";
  }

  search() {
    const fields = this.form.elements;
    this.query = {
      log: fields.log.value,
      terminal: fields.terminal.value,
      user: fields.user.value,
      since: fields.since.value,
      until: fields.until.value,
    };
    this.cursors = [];
    this.show(0);
  }

  // Shows page `index`: 0 the first, cursors.length the one after the last shown.
  async show(index) {
    if (this.query === null || index < 0) return;
    const cursor = index === 0 ? null : index < this.cursors.length ? this.cursors[index]
                                                                    : this.nextCursor;
    this.previous.disabled = this.next.disabled = true;
    try {
      const answer = await getJson("/api/records", { ...this.query, limit: PAGE, cursor });
      this.cursors = this.cursors.slice(0, index);
      this.cursors.push(cursor);
      this.nextCursor = answer.next_cursor;
      this.render(this.query.log, answer.records);
      this.pageNumber.textContent = `page ${index + 1}`;
      this.note.textContent = answer.records.length === 0 ? "no records match"
        : `${plural(answer.records.length, "record")}${answer.next_cursor ? ", more follow" : ""}`;
      this.note.className = "quiet";
    } catch (error) {
      this.note.textContent = `the search failed: ${error.message}`;
      this.note.className = "error";
    }
    this.previous.disabled = this.cursors.length <= 1;
    this.next.disabled = this.nextCursor === null;
  }

  render(log, records) {
    const columns = COLUMNS[log] ?? COLUMNS.general;
    this.table.tHead.rows[0].replaceChildren(...columns.map((name) => element("th", name)));
    const rows = records.map((record) => {
      const row = document.createElement("tr");
      row.append(...columns.map((name) =>
        element("td", record[name] ?? "", NUMBERS.has(name) ? "number" : "")));
      return row;
    });
    this.table.tBodies[0].replaceChildren(...rows);
  }
}
