// tolvad's dashboard: the service, its terminals, today's punches, the
// live events and a search of the records, all read from the HTTP API.
import { every } from "./api.js";
import { showLiveEvents } from "./live-events.js";
import { showPunchChart } from "./punch-chart.js";
import { RecordSearch } from "./record-search.js";
import { showStatus } from "./status.js";
import { showTerminals } from "./terminals.js";

const TERMINALS_MS = 5000;
const CHART_MS = 30000;

const byId = (id) => document.getElementById(id);
const search = new RecordSearch(byId("search"), byId("records"), byId("search-note"),
                                byId("previous-page"), byId("next-page"), byId("page-number"));
let terminals = null;

every(TERMINALS_MS, async () => {
  await showStatus(byId("service-status"));
  const listed = await showTerminals(byId("terminals"), byId("terminals-note"));
  if (listed !== null) {
    terminals = listed;
    search.setTerminals(listed);
  }
});
every(CHART_MS, async () => {
  // The terminals' names first, so that each gets a bar.
  for (let tries = 0; terminals === null && tries < 20; tries++) {
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  await showPunchChart(byId("punch-chart"), byId("chart-note"), terminals);
});
showLiveEvents(byId("events"), byId("events-state"));
