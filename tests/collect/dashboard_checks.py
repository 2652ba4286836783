"""tolvad's dashboard in Debian's headless chromium, driven by chromedriver
(tolvad_dashboard.sh starts the service): the files served under their
policy and fixed routes only; every terminal listed, the one named with
markup as text; today's punches per terminal on the chart; an event a
simulator pushes on the page within 2 s; a search of records by terminal,
user and time, paged by the API's cursor; nothing the page did refused by
its policy. A screenshot of the page is left where --screenshot says."""
import argparse
import http.client
import os
import re
import socket
import subprocess
import sys
import time
import urllib.parse

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select, WebDriverWait

parser = argparse.ArgumentParser()
for name in ("base", "sim", "udp", "markup", "screenshot", "profile"):
    parser.add_argument("--" + name, required=True)
args = parser.parse_args()
failures = []


def fail(what):
    failures.append(what)
    print("FAIL:", what)


def raw_get(path):
    """(status, headers) of GET path sent as it is, no client tidying it."""
    where = urllib.parse.urlsplit(args.base)
    connection = http.client.HTTPConnection(where.hostname, where.port, timeout=10)
    connection.putrequest("GET", path, skip_accept_encoding=True)
    connection.endheaders()
    answer = connection.getresponse()
    answer.read()
    connection.close()
    return answer.status, answer.headers


# The files: a fixed route each, under the policy; nothing else.
status, headers = raw_get("/")
if status != 302 or headers.get("Location") != "/dashboard/":
    fail(f"/ answered {status} to {headers.get('Location')}")
policy = None
for path, kind in (("/dashboard/", "text/html"), ("/dashboard/main.js", "text/javascript"),
                   ("/dashboard/dashboard.css", "text/css"),
                   ("/dashboard/icon.svg", "image/svg+xml")):
    status, headers = raw_get(path)
    policy = headers.get("Content-Security-Policy", "")
    if status != 200 or not headers.get("Content-Type", "").startswith(kind) \
            or headers.get("X-Content-Type-Options") != "nosniff":
        fail(f"{path}: {status} {headers.get('Content-Type')}")
    for needed in ("default-src 'none'", "script-src 'self'", "connect-src 'self'",
                   "frame-ancestors 'none'"):
        if needed not in policy:
            fail(f"{path}: the policy lacks {needed!r}: {policy!r}")
    if "unsafe" in policy:
        fail(f"{path}: the policy lets unsafe script in: {policy!r}")
for path in ("/dashboard/../../../etc/passwd", "/dashboard/%2e%2e/%2e%2e/etc/passwd",
             "/dashboard/main.js/", "/dashboard/nosuch.js", "/dashboard/mainXjs",
             "/dashboard/index.html", "/etc/passwd"):
    status, _ = raw_get(path)
    if status != 404:
        fail(f"{path} answered {status}, not 404")

options = webdriver.ChromeOptions()
options.binary_location = "/usr/bin/chromium"
for flag in ("--headless=new", "--disable-gpu", "--disable-dev-shm-usage", "--no-first-run",
             "--no-default-browser-check", "--disable-extensions", "--disable-sync",
             "--disable-background-networking", "--disable-component-update",
             "--disable-default-apps", "--window-size=1280,1500",
             f"--user-data-dir={args.profile}",
             # Loopback alone: names resolve to nothing, and whatever is not
             # loopback goes to a proxy that is not there.
             "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE localhost, EXCLUDE 127.0.0.1",
             "--proxy-server=http://127.0.0.1:9"):
    options.add_argument(flag)
if os.geteuid() == 0:
    options.add_argument("--no-sandbox")  # chromium's sandbox refuses root
options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
driver_log = os.path.join(os.path.dirname(args.profile), "chromedriver.log")
service = Service("/usr/bin/chromedriver", log_path=driver_log)
started = time.monotonic()
try:
    driver = webdriver.Chrome(service=service, options=options)
except Exception as error:  # chromium or its driver did not start: say why
    print(f"FAIL: chromium did not start: {error}")
    if os.path.exists(driver_log):
        print("".join(open(driver_log, errors="replace").readlines()[-30:]))
    sys.exit(1)
driver.set_page_load_timeout(20)
driver.set_script_timeout(20)
print(f"chromium {driver.capabilities.get('browserVersion')} started in "
      f"{time.monotonic() - started:.1f} s")


def wait(what, check, seconds=10):
    """check()'s value once it is true; None (and a failure) when it never is."""
    try:
        return WebDriverWait(driver, seconds, poll_frequency=0.05).until(lambda _: check())
    except TimeoutException:
        fail(what)
        return None


def script(text, *values):
    return driver.execute_script(text, *values)


try:
    driver.get(args.base + "/")
    # Every terminal listed, by name as text; the one named with markup too.
    names = {"front", "back", args.markup}
    rows = wait("the terminals are not all listed", lambda: (lambda listed: listed if set(
        listed) == names else None)(script(
            "return Object.fromEntries([...document.querySelectorAll('#terminals tbody tr')]"
            ".map(r => [r.cells[0].textContent, r.cells[1].textContent]))")))
    if rows and (rows["front"] != "online" or rows["back"] != "online"
                 or rows[args.markup] != "offline"):
        fail(f"the terminals' states: {rows}")
    if driver.find_elements(By.TAG_NAME, "img") or script("return window.tolvaInjected"):
        fail("the terminal named with markup became markup")
    wait("the service's line", lambda: re.search(
        r"^collector \S+ · 3 terminals · database sqlite up · \d+ pass(es)? · every 3600 s$",
        driver.find_element(By.ID, "service-status").text))

    # Today's punches per terminal: a bar each.
    counts = wait("the chart does not show today's punches", lambda: (lambda drawn: drawn if len(
        drawn) == 3 else None)(script(
            "return Object.fromEntries([...document.querySelectorAll('#punch-chart g.row')]"
            ".map(g => [g.dataset.terminal, g.querySelector('.count').textContent]))")))
    if counts and counts != {"front": "60", "back": "2", args.markup: "0"}:
        fail(f"the chart's counts: {counts}")

    # An event pushed once the stream is open, on the page within 2 s.
    wait("the event stream did not open",
         lambda: driver.find_element(By.ID, "events-state").text == "live")
    pushed = time.monotonic()
    pusher = subprocess.Popen([args.sim, "--tcp", "127.0.0.1:0", "--push-udp",
                               f"127.0.0.1:{args.udp}", "--push-burst", "1"],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        shown = wait("the pushed event was not on the page within 2 s", lambda: script(
            "const item = document.querySelector('#events li');"
            "return item && item.querySelector('.what').textContent;"), seconds=2)
        if shown:
            print(f"the pushed event was on the page {time.monotonic() - pushed:.2f} s after "
                  f"the push began: {shown!r}")
            if "enroll" not in shown:
                fail(f"the event's payload: {shown!r}")
    finally:
        pusher.terminate()
        pusher.wait(timeout=10)
    # An event whose text is markup, as a terminal would frame it (A5 5A, an
    # event record, its sequence, the text, 0xFF plus the byte sum from the
    # third byte on): on the page as text.
    text = "<script>window.tolvaInjected=2</script><img src=x onerror=window.tolvaInjected=3>"
    body = bytes([0x01, 0x07]) + text.encode()
    frame = b"\xa5\x5a" + body + ((0xFF + sum(body)) & 0xFFFF).to_bytes(2, "little")
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as sender:
        sender.sendto(frame, ("127.0.0.1", int(args.udp)))
    wait("the event whose text is markup is not on the page as text", lambda: script(
        "const item = document.querySelector('#events li');"
        "return item && item.querySelector('.what').textContent === arguments[0];", text),
         seconds=2)

    # The search: every terminal in its list as text; a terminal's records
    # paged by the cursor; a user's over every terminal, then from today on.
    form = driver.find_element(By.ID, "search")
    terminal = Select(form.find_element(By.NAME, "terminal"))
    if {option.text for option in terminal.options} != names | {"every terminal"}:
        fail(f"the search's terminals: {[option.text for option in terminal.options]}")

    def page(what, wanted):
        """The rows (terminal, time, enroll) once the note says `wanted`."""
        if wait(f"{what}: the note never said {wanted!r}",
                lambda: driver.find_element(By.ID, "search-note").text == wanted) is None:
            print("  the note:", driver.find_element(By.ID, "search-note").text)
            return []
        return script("return [...document.querySelectorAll('#records tbody tr')]"
                      ".map(r => [...r.cells].slice(0, 3).map(c => c.textContent))")

    def search(terminal_name="", user="", since=""):
        terminal.select_by_value(terminal_name)
        for name, value in (("user", user), ("since", since)):
            field = form.find_element(By.NAME, name)
            script("arguments[0].value = arguments[1]", field, value)
        script("document.getElementById('search-note').textContent = ''")
        form.find_element(By.CSS_SELECTOR, "button[type=submit]").click()

    search("front")
    first = page("front's first page", "50 records, more follow")
    script("document.getElementById('search-note').textContent = ''")
    driver.find_element(By.ID, "next-page").click()
    second = page("front's second page", "11 records")
    keys = [tuple(row) for row in first + second]
    if len(keys) != 61 or len(set(keys)) != 61 or keys != sorted(keys, key=lambda r: r[1]) \
            or {row[0] for row in keys} != {"front"}:
        fail(f"front's pages: {len(keys)} records, {len(set(keys))} distinct")
    if driver.find_element(By.ID, "next-page").is_enabled():
        fail("a next page after the last")
    script("document.getElementById('search-note').textContent = ''")
    driver.find_element(By.ID, "previous-page").click()
    if [tuple(row) for row in page("front's first page again", "50 records, more follow")] \
            != [tuple(row) for row in first]:
        fail("the first page shown again differs")
    search(user="7")
    everywhere = page("user 7", "2 records")
    if sorted(row[0] for row in everywhere) != ["back", "front"]:
        fail(f"user 7's records: {everywhere}")
    today = time.strftime("%Y-%m-%d")
    search(user="7", since=f"{today}T00:00")
    if page("user 7 today", "1 record") != [["back", f"{today} 09:00:00", "7"]]:
        fail("user 7's records of today")

    driver.save_screenshot(args.screenshot)
    print(f"screenshot: {args.screenshot}")

    # Nothing refused by the policy, no script failing, no file missing.
    for entry in driver.get_log("browser"):
        if entry.get("level") in ("SEVERE", "WARNING"):
            fail(f"the browser said: {entry.get('message')}")
    if driver.find_elements(By.TAG_NAME, "img") or script("return window.tolvaInjected"):
        fail("markup from the API became markup")
finally:
    driver.quit()

print(f"{len(failures)} checks failed" if failures else "the dashboard's checks passed")
sys.exit(1 if failures else 0)
