// The events terminals push, live from the API's stream
// (GET /api/events/stream, Server-Sent Events), newest first. The browser
// reconnects by itself and asks for what it missed (Last-Event-ID); a
// stream the service refused (all its streams taken) is asked for again
// after a while, from the last event seen.
import { element, localTime } from "./api.js";

const KEPT = 100;
const RETRY_MS = 10000;

function itemOf(event) {
  const item = element("li");
  item.dataset.eventId = String(event.id);
  item.append(
    element("span", localTime(event.received), "when"),
    element("span", event.terminal ?? "—", "who"),
    element("span", event.payload, "what"),
  );
  return item;
}

function setState(badge, words, className) {
  badge.textContent = words;
  badge.className = `badge ${className}`;
}

export function showLiveEvents(list, badge) {
  let lastId = null;
  const open = () => {
    const source = new EventSource(lastId === null ? "/api/events/stream"
                                                    : `/api/events/stream?after=${lastId}`);
    source.onopen = () => setState(badge, "live", "live");
    source.onerror = () => {
      if (source.readyState === EventSource.CLOSED) {
        setState(badge, "refused; trying again soon", "down");
        setTimeout(open, RETRY_MS);
      } else {
        setState(badge, "reconnecting", "down");
      }
    };
    source.addEventListener("event", (message) => {
      let event;
      try {
        event = JSON.parse(message.data);
      } catch {
        return;
      }
      lastId = event.id;
      list.prepend(itemOf(event));
      while (list.children.length > KEPT) list.lastElementChild.remove();
    });
  };
  open();
}
