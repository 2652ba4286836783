// The service as a whole (GET /api/status), in the page's header.
import { getJson, plural } from "./api.js";

export async function showStatus(line) {
  try {
    const status = await getJson("/api/status");
    const database = `${status.database.kind} ${status.database.up ? "up" : "down"}`;
    line.textContent =
      `collector ${status.collector} · ${plural(status.terminals, "terminal")} · ` +
      `database ${database} · ${plural(status.passes_done, "pass", "passes")} · ` +
      `every ${status.interval} s`;
    line.className = status.database.up ? "quiet" : "error";
  } catch (error) {
    line.textContent = `the service does not answer: ${error.message}`;
    line.className = "error";
  }
}
