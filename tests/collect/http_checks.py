"""tolvad's HTTP API against a running service (tolvad_http.sh starts it):
every answer held against the OpenAPI file, the refusals as a table,
records paged without loss or repeat and as CSV, terminals added, changed
and removed in the file and the list, a pass on request, the clocks set, an
event pushed by a simulator seen on the stream, and the metrics."""
import argparse
import csv
import io
import json
import re
import subprocess
import sys
import time
import urllib.error
import urllib.request

import jsonschema

parser = argparse.ArgumentParser()
for name in ("base", "openapi", "token", "terminals", "spare", "sim", "udp", "kind"):
    parser.add_argument("--" + name, required=name != "kind", default="sqlite")
args = parser.parse_args()
api_document = json.load(open(args.openapi))
failures = []


def fail(what):
    failures.append(what)
    print("FAIL:", what)


def call(method, path, body=None, token=None, headers=None, raw=None):
    """(status, headers, body bytes) of one request."""
    data = raw if raw is not None else (json.dumps(body).encode() if body is not None else None)
    request = urllib.request.Request(args.base + path, data=data, method=method)
    if data is not None:
        request.add_header("Content-Type", "application/json")
    if token is not None:
        request.add_header("Authorization", "Bearer " + token)
    for key, value in (headers or {}).items():
        request.add_header(key, value)
    try:
        with urllib.request.urlopen(request, timeout=20) as answer:
            return answer.status, answer.headers, answer.read()
    except urllib.error.HTTPError as error:
        return error.code, error.headers, error.read()


def documented(method, route, status, headers, body):
    """The answer as the OpenAPI file says it is; its JSON, if any."""
    responses = api_document["paths"][route][method.lower()]["responses"]
    if str(status) not in responses:
        fail(f"{method} {route}: status {status} is not documented ({body[:200]!r})")
        return None
    content = responses[str(status)].get("content", {})
    if "application/json" not in content:
        return None
    if not headers.get("Content-Type", "").startswith("application/json"):
        fail(f"{method} {route}: {status} is not JSON")
        return None
    value = json.loads(body)
    # The file's components beside the schema, for its references to resolve.
    schema = dict(content["application/json"]["schema"], components=api_document["components"])
    try:
        jsonschema.Draft202012Validator(schema).validate(value)
    except jsonschema.ValidationError as error:
        fail(f"{method} {route} {status}: {error.message}")
    return value


def api(method, path, route=None, want=200, **kwargs):
    status, headers, body = call(method, path, **kwargs)
    value = documented(method, route or path.split("?")[0], status, headers, body)
    if status != want:
        fail(f"{method} {path}: {status}, not {want}: {body[:300]!r}")
    return value


def terminals():
    return {t["name"]: t for t in api("GET", "/api/terminals")["terminals"]}


def eventually(what, check, seconds=20):
    deadline = time.time() + seconds
    while time.time() < deadline:
        if check():
            return True
        time.sleep(0.2)
    fail(what)
    return False


status = api("GET", "/api/status")
if not status["changes_taken"] or status["database"]["up"] is not True:
    fail(f"the status: {status}")
listed = terminals()
front = listed.get("front", {})
if front.get("records", {}).get("general") != 250 or not front.get("online") \
        or front.get("last_collection") is None:
    fail(f"front's status: {front}")
if listed.get("back", {}).get("key_set") is not True or "key" in listed.get("back", {}):
    fail(f"back's key: {listed.get('back')}")
if args.kind == "postgres" and not front.get("lease_holder"):
    fail(f"front's lease holder on PostgreSQL: {front.get('lease_holder')}")

# Pages of 100 over 251 records: each record once, in order, as in the CSV.
keys, cursor, pages = [], None, 0
while pages < 10:
    page = api("GET", "/api/records?limit=100" + (f"&cursor={cursor}" if cursor else ""),
               route="/api/records")
    pages += 1
    keys += [(r["time"], r["terminal"], r["epoch"], r["position"]) for r in page["records"]]
    cursor = page["next_cursor"]
    if cursor is None:
        break
if pages != 3 or len(keys) != 251 or len(set(keys)) != 251 or keys != sorted(keys):
    fail(f"paging: {pages} pages, {len(keys)} records, {len(set(keys))} distinct")
status_code, headers, body = call("GET", "/api/records.csv")
rows = list(csv.reader(io.StringIO(body.decode())))
if status_code != 200 or not headers.get("Content-Type", "").startswith("text/csv") or \
        rows[0] != ["terminal", "epoch", "position", "terminal_number", "enroll",
                    "enroll_terminal", "verify_mode", "time"]:
    fail(f"the CSV: {status_code} {rows[:1]}")
elif [(r[7], r[0], int(r[1]), int(r[2])) for r in rows[1:]] != keys:
    fail("the CSV's records are not the pages'")
only = api("GET", "/api/records?terminal=back&user=7&since=2024-03-01&until=2024-03-01",
           route="/api/records")
if [r["enroll"] for r in only["records"]] != [7]:
    fail(f"the filters: {only}")

before = open(args.terminals).read()
good = args.token
big = b'{"name": "' + b"x" * 100000 + b'"}'
refusals = [
    # method, path, route, body, token, status, field
    ("GET", "/api/records?limit=0", "/api/records", None, None, 400, "limit"),
    ("GET", "/api/records?limit=many", "/api/records", None, None, 400, "limit"),
    ("GET", "/api/records?log=both", "/api/records", None, None, 400, "log"),
    ("GET", "/api/records?since=yesterday", "/api/records", None, None, 400, "since"),
    ("GET", "/api/records?until=2024-13-01", "/api/records", None, None, 400, "until"),
    ("GET", "/api/records?cursor=bm90LWEtY3Vyc29y", "/api/records", None, None, 400, "cursor"),
    ("GET", "/api/records?colour=blue", "/api/records", None, None, 400, "colour"),
    ("GET", "/api/events?after=-1", "/api/events", None, None, 400, "after"),
    ("GET", "/api/nowhere", None, None, None, 404, None),
    ("GET", "/api/terminals/nosuch/info", "/api/terminals/{name}/info", None, None, 404, None),
    ("POST", "/api/actions/collect", "/api/actions/collect", None, None, 401, "Authorization"),
    ("POST", "/api/actions/collect", "/api/actions/collect", None, good + "x", 401,
     "Authorization"),
    ("POST", "/api/terminals", "/api/terminals", {"name": "n", "tcp": "127.0.0.1:1"}, None, 401,
     "Authorization"),
    ("DELETE", "/api/terminals/front", "/api/terminals/{name}", None, good[:-1], 401,
     "Authorization"),
    ("POST", "/api/terminals", "/api/terminals", b"{not json", good, 400, "body"),
    ("POST", "/api/terminals", "/api/terminals", {"name": "x y", "tcp": "127.0.0.1:1"}, good,
     400, "name"),
    ("POST", "/api/terminals", "/api/terminals",
     {"name": "n", "tcp": "127.0.0.1:1", "relay": "127.0.0.1:2"}, good, 400, "relay"),
    ("POST", "/api/terminals", "/api/terminals", {"name": "n", "tcp": "127.0.0.1:1", "key": -1},
     good, 400, "key"),
    ("POST", "/api/terminals", "/api/terminals", {"name": "n", "tcp": "127.0.0.1:1", "colour": 1},
     good, 400, "colour"),
    ("POST", "/api/terminals", "/api/terminals", {"name": "front", "tcp": "127.0.0.1:1"}, good,
     409, None),
    ("PUT", "/api/terminals/nosuch", "/api/terminals/{name}", {"tcp": "127.0.0.1:1"}, good, 404,
     None),
    ("POST", "/api/terminals", "/api/terminals", big, good, 413, "body"),
]
for method, path, route, body, token, want, field in refusals:
    raw = body if isinstance(body, bytes) else None
    status_code, headers, answer = call(method, path, body=None if raw else body, token=token,
                                        raw=raw)
    if route is not None:
        documented(method, route, status_code, headers, answer)
    try:
        error = json.loads(answer)
    except ValueError:
        error = {}
    if status_code != want or "error" not in error or error.get("field") != field:
        fail(f"{method} {path} {body!r:.40}: {status_code} {answer[:200]!r}, "
             f"not {want} naming {field}")
if open(args.terminals).read() != before:
    fail("a refused request changed the file of terminals")

# Terminals added, changed and removed: in the file, comments kept, and in
# the list at once; a pass on request collects the new one.
spare = f"127.0.0.1:{args.spare}"
api("POST", "/api/terminals", want=201, body={"name": "spare", "tcp": spare, "machine": 3},
    token=good)
api("POST", "/api/terminals", want=201, body={"name": "gone", "tcp": "127.0.0.1:1",
                                              "machine": 4}, token=good)
api("PUT", "/api/terminals/spare", route="/api/terminals/{name}",
    body={"tcp": spare, "machine": 5, "groups": ["doors"]}, token=good)
text = open(args.terminals).read()
for kept in ("# The doors of the building.", "# kept as it is by every change", "key = 1234",
             "[spare]", "machine = 5", "[gone]"):
    if kept not in text:
        fail(f"the file of terminals lacks {kept!r}:\n{text}")
if not {"spare", "gone"} <= set(terminals()):
    fail("the terminals added are not listed")
done = api("GET", "/api/status")["passes_done"]
api("POST", "/api/actions/collect", want=202, token=good)
if eventually("the pass asked for did not come",
              lambda: api("GET", "/api/status")["passes_done"] > done):
    listed = terminals()
    if listed["spare"]["records"]["general"] != 1 or listed["spare"]["groups"] != ["doors"] \
            or listed["spare"]["machine"] != 5:
        fail(f"spare after the pass: {listed['spare']}")
    if listed["gone"]["online"] or not listed["gone"]["last_error"] or \
            set(listed["gone"]["failures"]) != {"unreachable"}:
        fail(f"gone after the pass: {listed['gone']}")
if re.search(r'tolvad_collection_failures_total\{terminal="gone",cause="unreachable"\} [1-9]',
             call("GET", "/metrics")[2].decode()) is None:
    fail("the metrics do not count gone's failure")
info = api("GET", "/api/terminals/front/info", route="/api/terminals/{name}/info")
if not info or not re.match(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$", info.get("time") or ""):
    fail(f"front's information: {info}")
api("DELETE", "/api/terminals/gone", route="/api/terminals/{name}", want=204, token=good)
clocks = {t["name"]: t for t in api("POST", "/api/actions/set-time", token=good)["terminals"]}
if set(clocks) != {"front", "back", "spare"} or not all(t["done"] for t in clocks.values()):
    fail(f"the clocks: {clocks}")
api("DELETE", "/api/terminals/spare", route="/api/terminals/{name}", want=204, token=good)
text = open(args.terminals).read()
if "[spare]" in text or "[gone]" in text or "# kept as it is by every change" not in text:
    fail(f"the file after the removals:\n{text}")
if set(terminals()) != {"front", "back"}:
    fail(f"the list after the removals: {sorted(terminals())}")

# An event a simulator pushes, on the stream as it is stored.
stream = urllib.request.urlopen(args.base + "/api/events/stream", timeout=20)
if stream.status != 200 or not stream.headers["Content-Type"].startswith("text/event-stream"):
    fail(f"the stream: {stream.status} {stream.headers['Content-Type']}")
pusher = subprocess.Popen([args.sim, "--tcp", "127.0.0.1:0", "--push-udp",
                           f"127.0.0.1:{args.udp}", "--push-burst", "2"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
event_id, data = None, None
try:
    for line in stream:
        line = line.decode().rstrip("\n")
        if line.startswith("id: "):
            event_id = int(line[4:])
        elif line.startswith("data: "):
            data = json.loads(line[6:])
            break
finally:
    stream.close()
    pusher.terminate()
    pusher.wait(timeout=20)
if data is None:
    fail("no event came on the stream")
else:
    try:
        jsonschema.Draft202012Validator(dict(api_document["components"]["schemas"]["Event"])).validate(data)
    except jsonschema.ValidationError as error:
        fail(f"the streamed event: {error.message}")
    if data["id"] != event_id or not data["payload"]:
        fail(f"the streamed event: id {event_id}, {data}")
    eventually("both pushed events are not stored",
               lambda: len(api("GET", "/api/events")["events"]) == 2)
    later = api("GET", f"/api/events?after={event_id}", route="/api/events")["events"]
    if [e["id"] for e in later] != [event_id + 1]:
        fail(f"the events after {event_id}: {later}")

# The metrics, in Prometheus' text format.
status_code, headers, body = call("GET", "/metrics")
metrics = body.decode()
sample = re.compile(r'^[a-z_]+(\{([a-z_]+="([^"\\]|\\.)*",?)*\})? -?[0-9.e+Inf]+$')
for line in metrics.splitlines():
    if not line.startswith("#") and not sample.match(line):
        fail(f"a metrics line: {line!r}")
for expected in ('tolvad_records_stored{terminal="front",log="general"} 250',
                 'tolvad_terminal_online{terminal="front"} 1',
                 'tolvad_pass_duration_seconds_bucket{le="+Inf"} ',
                 'tolvad_events_delivered_total 2', 'tolvad_database_up 1',
                 'tolvad_events_dropped_total{reason="bad_frame"} 0'):
    if expected not in metrics:
        fail(f"the metrics lack {expected!r}")
if re.search(r'tolvad_last_collection_timestamp_seconds\{terminal="front"\} [1-9]', metrics) \
        is None:
    fail("front's last collection is not in the metrics")

# Event streams are bounded: one more than the most is refused, and the
# places of streams whose clients went come back.
streams, refused = [], None
for _ in range(9):
    status_code, headers, body = call("GET", "/api/events/stream") if len(streams) == 8 else \
        (None, None, None)
    if status_code is not None:
        refused = status_code
        documented("GET", "/api/events/stream", status_code, headers, body)
        break
    try:
        streams.append(urllib.request.urlopen(args.base + "/api/events/stream", timeout=20))
    except urllib.error.HTTPError as error:
        refused = error.code
        break
if refused != 503:
    fail(f"{len(streams)} streams open, then {refused}, not 503")
for each in streams:
    each.close()


def stream_opens():
    try:
        urllib.request.urlopen(args.base + "/api/events/stream", timeout=20).close()
        return True
    except urllib.error.HTTPError:
        return False


eventually("no stream opens once the others' clients went", stream_opens)

print(f"{len(failures)} checks failed" if failures else "the API's checks passed")
sys.exit(1 if failures else 0)
