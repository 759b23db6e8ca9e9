#!/usr/bin/env python3
"""Checks the contact form pages in a real browser (headless Chromium) at phone size.

Usage: check_contact_forms.py PAGES_DIR OUTPUT_DIR

For each page it checks that the page lays out inside a 360 px wide phone screen without
loading anything from the network, that an empty submission and malformed e-mail addresses
are refused with a visible message per field and no submission, and that a complete form is
posted to the maker's address. Screenshots of each page, blank and with its messages, go to
OUTPUT_DIR. Chromium is driven over its DevTools pipe, so nothing but the standard library
is needed. Exits 0 when every check passes, 1 when one fails, 77 when no Chromium is there.
"""

import base64
import fcntl
import json
import os
import pathlib
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import time

from checks import Checks

SKIP = 77
FORM_ACTION = "https://www.torvane.example/contact"
PHONE = {"width": 360, "height": 640, "deviceScaleFactor": 2, "mobile": True}
# Generous: on a small machine busy with other tests Chromium may take long to answer.
WAIT_SECONDS = 90

PAGES = {
    "Contact_Form_English.html": {
        "lang": "en",
        "name_empty": "Please enter your name.",
        "email_empty": "Please enter your e-mail address.",
        "email_malformed": "Please enter a valid e-mail address, like name@example.com.",
        "message_empty": "Please enter a message.",
        "fix_fields": "Please correct the marked fields.",
        "labels": ["Name", "E-mail", "Message"],
        "button": "Send",
    },
    "Contact_Form_Spanish.html": {
        "lang": "es",
        "name_empty": "Escriba su nombre.",
        "email_empty": "Escriba su correo electrónico.",
        "email_malformed": "Escriba un correo electrónico válido, como nombre@ejemplo.com.",
        "message_empty": "Escriba un mensaje.",
        "fix_fields": "Corrija los campos marcados.",
        "labels": ["Nombre", "Correo electrónico", "Mensaje"],
        "button": "Enviar",
    },
}

MALFORMED_EMAILS = [
    "plainaddress",
    "name@",
    "@example.com",
    "name@example",
    "name@@example.com",
    "first last@example.com",
    "name@exa mple.com",
    "name@.example.com",
    "name@example..com",
    "name@-example.com",
]


class Browser_Error(Exception):
    pass


class Browser:
    """Headless Chromium with one page, spoken to over --remote-debugging-pipe."""

    def __init__(self, chromium, log_path):
        self.profile = tempfile.mkdtemp(prefix="contact-forms-profile-")
        to_child_r, to_child_w = os.pipe()
        from_child_r, from_child_w = os.pipe()
        # Chromium reads commands on fd 3 and answers on fd 4: move the pipe ends well clear
        # of those numbers first, so placing them cannot overwrite one another.
        hi_r = fcntl.fcntl(to_child_r, fcntl.F_DUPFD, 100)
        hi_w = fcntl.fcntl(from_child_w, fcntl.F_DUPFD, 100)
        os.close(to_child_r)
        os.close(from_child_w)

        def place_pipes():
            os.dup2(hi_r, 3)
            os.dup2(hi_w, 4)

        args = [
            chromium, "--headless", "--disable-gpu", "--no-first-run",
            "--disable-background-networking", "--disable-component-update", "--disable-sync",
            "--user-data-dir=" + self.profile, "--hide-scrollbars",
            "--window-size=%d,%d" % (PHONE["width"], PHONE["height"]),
            "--remote-debugging-pipe",
        ]
        if os.geteuid() == 0:
            args.append("--no-sandbox")  # Chromium refuses its sandbox as root
        args.append("about:blank")
        self.log = open(log_path, "wb")
        self.proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, stdout=self.log,
                                     stderr=self.log, pass_fds=(3, 4), preexec_fn=place_pipes)
        os.close(hi_r)
        os.close(hi_w)
        self.out = to_child_w
        self.inp = from_child_r
        self.buffer = b""
        self.next_id = 0
        self.events = []
        self.session = None
        self.requests_seen = []

    def close(self):
        try:
            os.close(self.out)
        except OSError:
            pass
        try:
            self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
        os.close(self.inp)
        self.log.close()
        shutil.rmtree(self.profile, ignore_errors=True)

    def _read_message(self, deadline):
        while b"\0" not in self.buffer:
            left = deadline - time.monotonic()
            if left <= 0:
                raise Browser_Error("no answer from Chromium within %d s" % WAIT_SECONDS)
            ready, _, _ = select.select([self.inp], [], [], left)
            if ready:
                chunk = os.read(self.inp, 65536)
                if not chunk:
                    raise Browser_Error("Chromium closed its pipe")
                self.buffer += chunk
        raw, self.buffer = self.buffer.split(b"\0", 1)
        return json.loads(raw)

    def send(self, method, params=None, session=True):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params or {}}
        if session and self.session:
            message["sessionId"] = self.session
        os.write(self.out, json.dumps(message).encode() + b"\0")
        deadline = time.monotonic() + WAIT_SECONDS
        while True:
            reply = self._read_message(deadline)
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise Browser_Error("%s: %s" % (method, reply["error"]))
                return reply.get("result", {})
            if "method" in reply:
                self.events.append(reply)

    def wait_event(self, method, seconds=WAIT_SECONDS):
        deadline = time.monotonic() + seconds
        while True:
            for i, event in enumerate(self.events):
                if event["method"] == method:
                    return self.events.pop(i)
            message = self._read_message(deadline)
            if "method" in message:
                self.events.append(message)

    def attach_page(self):
        targets = self.send("Target.getTargets", session=False)["targetInfos"]
        page = next(t for t in targets if t["type"] == "page")
        self.session = self.send("Target.attachToTarget",
                                 {"targetId": page["targetId"], "flatten": True},
                                 session=False)["sessionId"]

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                                "awaitPromise": True})
        if "exceptionDetails" in result:
            raise Browser_Error("page script failed: %s" % result["exceptionDetails"])
        return result["result"].get("value")


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        return None
    return struct.unpack(">II", data[16:24])


# Reads the page's state after a submission attempt: each field's visible message, the status
# line, and whether the submission went ahead (a listener added after the page's own sees
# whether the page let the submit event through).
STATE_SCRIPT = """(() => {
  const visible = el => {
    const s = getComputedStyle(el);
    const r = el.getBoundingClientRect();
    return s.display !== "none" && s.visibility !== "hidden" && r.width > 0 && r.height > 0;
  };
  const out = {href: location.href, submits: window.__submits || [], fields: {}};
  for (const id of ["name", "email", "message"]) {
    const e = document.getElementById(id + "-error");
    out.fields[id] = visible(e) ? e.textContent : "";
  }
  const st = document.getElementById("status");
  out.status = visible(st) ? st.textContent : "";
  out.focused = document.activeElement ? document.activeElement.id : "";
  return out;
})()"""

WATCH_SUBMITS = """(() => {
  window.__submits = [];
  document.addEventListener("submit", e => window.__submits.push(!e.defaultPrevented));
  return true;
})()"""

LAYOUT_SCRIPT = """(() => {
  const boxes = {};
  for (const sel of ["h1", "#name", "#email", "#message", "#send", "label"]) {
    const r = document.querySelector(sel).getBoundingClientRect();
    boxes[sel] = [r.left, r.top, r.right, r.bottom];
  }
  return {
    innerWidth: innerWidth,
    scrollWidth: document.documentElement.scrollWidth,
    boxes: boxes,
    labels: [...document.querySelectorAll("label")].map(l => l.textContent),
    button: document.getElementById("send").textContent,
    lang: document.documentElement.lang,
    action: document.getElementById("contact").action,
    method: document.getElementById("contact").method,
    fontSize: parseFloat(getComputedStyle(document.getElementById("name")).fontSize),
    resources: performance.getEntriesByType("resource").map(e => e.name),
    viewport: (document.querySelector('meta[name="viewport"]') || {}).content || ""
  };
})()"""


def refuse_requests(browser):
    """Refuses every request waiting in the browser; returns their addresses."""
    urls = []
    for event in [e for e in browser.events if e["method"] == "Fetch.requestPaused"]:
        browser.events.remove(event)
        urls.append(event["params"]["request"]["url"])
        browser.send("Fetch.failRequest", {"requestId": event["params"]["requestId"],
                                           "errorReason": "BlockedByClient"})
    return urls


def load(browser, url):
    browser.requests_seen += refuse_requests(browser)
    browser.events.clear()
    browser.send("Page.navigate", {"url": url})
    browser.wait_event("Page.loadEventFired")
    browser.evaluate(WATCH_SUBMITS)


def fill(browser, values):
    """Types each value into its field as a user would (focus, then text input)."""
    for field, text in values.items():
        browser.evaluate("(() => { const e = document.getElementById(%s); e.value = '';"
                         " e.focus(); return true; })()" % json.dumps(field))
        if text:
            browser.send("Input.insertText", {"text": text})


def tap_send(browser):
    box = browser.evaluate("(() => { const r = document.getElementById('send')"
                           ".getBoundingClientRect(); return [r.left + r.width / 2,"
                           " r.top + r.height / 2]; })()")
    for kind in ("touchStart", "touchEnd"):
        points = [{"x": box[0], "y": box[1]}] if kind == "touchStart" else []
        browser.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})


def screenshot(browser, path):
    data = base64.b64decode(browser.send("Page.captureScreenshot", {"format": "png"})["data"])
    path.write_bytes(data)
    return data


def check_page(browser, checks, pages_dir, out_dir, file_name, texts):
    page = (pages_dir / file_name).resolve()
    url = page.as_uri()
    stem = page.stem
    tag = file_name + ": "
    browser.requests_seen = []

    load(browser, url)

    # Layout at phone size.
    layout = browser.evaluate(LAYOUT_SCRIPT)
    checks.expect("width=device-width" in layout["viewport"], tag + "viewport meta for phones")
    checks.expect(layout["innerWidth"] == PHONE["width"], tag + "phone-width viewport, got %s"
                  % layout["innerWidth"])
    checks.expect(layout["scrollWidth"] <= PHONE["width"],
                  tag + "no sideways scrolling, page is %s px wide" % layout["scrollWidth"])
    for sel, (left, top, right, bottom) in layout["boxes"].items():
        checks.expect(0 <= left and right <= PHONE["width"] and right > left and bottom > top,
                      tag + "%s lies inside the screen width: %s" % (sel, layout["boxes"][sel]))
    checks.expect(layout["boxes"]["#send"][3] <= PHONE["height"],
                  tag + "the send button is on the first screen")
    checks.expect(layout["fontSize"] >= 15, tag + "field text big enough for a phone (>= 15 px "
                  "keeps phones from zooming in)")
    checks.expect(layout["labels"] == texts["labels"], tag + "labels %s" % layout["labels"])
    checks.expect(layout["button"] == texts["button"], tag + "button %r" % layout["button"])
    checks.expect(layout["lang"] == texts["lang"], tag + "page language %r" % layout["lang"])
    checks.expect(layout["action"] == FORM_ACTION and layout["method"] == "post",
                  tag + "posts to %s, got %s %s" % (FORM_ACTION, layout["method"],
                                                    layout["action"]))
    checks.expect(layout["resources"] == [], tag + "loads no resources: %s" % layout["resources"])
    shot = screenshot(browser, out_dir / (stem + "_blank.png"))
    checks.expect(png_size(shot) == (PHONE["width"] * 2, PHONE["height"] * 2),
                  tag + "screenshot is a phone screen, got %s" % (png_size(shot),))

    # The app's web view area on a 320-unit-wide screen: 260 x 340 units.
    browser.send("Emulation.setDeviceMetricsOverride", dict(PHONE, width=260, height=340))
    load(browser, url)
    small = browser.evaluate(LAYOUT_SCRIPT)
    checks.expect(small["scrollWidth"] <= 260 and small["boxes"]["#send"][2] <= 260,
                  tag + "fits the app's 260 px web view: %s px wide" % small["scrollWidth"])
    screenshot(browser, out_dir / (stem + "_in_app_area.png"))
    browser.send("Emulation.setDeviceMetricsOverride", PHONE)

    # Refused submissions: (values typed, expected visible message per field).
    good = {"name": "Ana Pérez", "message": "The app works well."}
    refused = [
        ("empty form", {"name": "", "email": "", "message": ""},
         {"name": texts["name_empty"], "email": texts["email_empty"],
          "message": texts["message_empty"]}, "name"),
        ("blanks only", {"name": "   ", "email": " ", "message": "\n\n"},
         {"name": texts["name_empty"], "email": texts["email_empty"],
          "message": texts["message_empty"]}, "name"),
        ("no message", {"name": good["name"], "email": "ana@example.com", "message": ""},
         {"name": "", "email": "", "message": texts["message_empty"]}, "message"),
    ] + [
        ("malformed e-mail %r" % bad, {"name": good["name"], "email": bad,
                                       "message": good["message"]},
         {"name": "", "email": texts["email_malformed"], "message": ""}, "email")
        for bad in MALFORMED_EMAILS
    ]
    for what, values, messages, first in refused:
        load(browser, url)
        fill(browser, values)
        tap_send(browser)
        state = browser.evaluate(STATE_SCRIPT)
        checks.expect(state["submits"] == [False],
                      tag + what + ": submission refused, got %s" % state["submits"])
        checks.expect(state["href"] == url, tag + what + ": stays on the page")
        checks.expect(state["fields"] == messages,
                      tag + what + ": messages %s, want %s" % (state["fields"], messages))
        checks.expect(state["status"] == texts["fix_fields"],
                      tag + what + ": status line %r" % state["status"])
        checks.expect(state["focused"] == first,
                      tag + what + ": focus on %s, got %s" % (first, state["focused"]))
        if what == "empty form":
            screenshot(browser, out_dir / (stem + "_empty_submit.png"))
        if what == "malformed e-mail 'name@'":
            screenshot(browser, out_dir / (stem + "_bad_email.png"))
            # Correcting the field clears its message as the user types.
            fill(browser, {"email": "name@example.com"})
            state = browser.evaluate(STATE_SCRIPT)
            checks.expect(state["fields"]["email"] == "" and state["status"] == "",
                          tag + "corrected e-mail clears its message, got %s" % state)
    browser.requests_seen += refuse_requests(browser)
    checks.expect(browser.requests_seen == [], tag + "no request left the page: %s"
                  % browser.requests_seen)

    # A complete form is posted to the maker's address (answered here, nothing goes out).
    load(browser, url)
    fill(browser, {"name": good["name"], "email": "ana.perez@mail.example.com",
                   "message": good["message"]})
    tap_send(browser)
    state = browser.evaluate(STATE_SCRIPT)
    checks.expect(state["submits"] == [True], tag + "complete form is submitted")
    checks.expect(all(v == "" for v in state["fields"].values()),
                  tag + "complete form shows no messages: %s" % state["fields"])
    try:
        paused = browser.wait_event("Fetch.requestPaused")
    except Browser_Error as error:
        checks.expect(False, tag + "complete form: no request seen (%s)" % error)
        return
    request = paused["params"]["request"]
    checks.expect(request["url"] == FORM_ACTION and request["method"] == "POST",
                  tag + "request %s %s" % (request["method"], request["url"]))
    body = request.get("postData", "")
    if not body and request.get("postDataEntries"):
        body = "".join(base64.b64decode(e.get("bytes", "")).decode("utf-8", "replace")
                       for e in request["postDataEntries"])
    from urllib.parse import parse_qs
    fields = {k: v[0] for k, v in parse_qs(body).items()}
    checks.expect(fields.get("name") == good["name"]
                  and fields.get("email") == "ana.perez@mail.example.com"
                  and fields.get("message") == good["message"]
                  and fields.get("language") == texts["lang"],
                  tag + "posted fields %s" % fields)
    answer = base64.b64encode(b'<!DOCTYPE html><link rel="icon" href="data:,"><title>ok</title>').decode()
    browser.send("Fetch.fulfillRequest", {"requestId": paused["params"]["requestId"],
                                          "responseCode": 200, "body": answer,
                                          "responseHeaders": [{"name": "Content-Type",
                                                               "value": "text/html"}]})
    browser.wait_event("Page.loadEventFired")
    # Whatever the answer page itself asks for is refused, so it is not counted for the next page.
    refuse_requests(browser)


def find_chromium():
    named = os.environ.get("CHROMIUM")
    if named:
        return named if shutil.which(named) else None
    for name in ("chromium", "chromium-browser"):
        path = shutil.which(name)
        if path:
            return path
    return None


def main():
    if len(sys.argv) != 3:
        print("usage: check_contact_forms.py PAGES_DIR OUTPUT_DIR", file=sys.stderr)
        return 2
    pages_dir = pathlib.Path(sys.argv[1])
    out_dir = pathlib.Path(sys.argv[2])
    chromium = find_chromium()
    if not chromium:
        print("SKIP: no Chromium found (install Debian's chromium, or set CHROMIUM)")
        return SKIP
    out_dir.mkdir(parents=True, exist_ok=True)
    checks = Checks()
    browser = Browser(chromium, out_dir / "chromium.log")
    try:
        browser.attach_page()
        browser.send("Page.enable")
        browser.send("Runtime.enable")
        browser.send("Emulation.setDeviceMetricsOverride", PHONE)
        browser.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})
        # Every network request stops here: the pages must need none, and the form's post
        # is answered by the test.
        browser.send("Fetch.enable", {"patterns": [{"urlPattern": "http*"}]})
        for file_name, texts in PAGES.items():
            if not checks.expect((pages_dir / file_name).is_file(), "page exists: " + file_name):
                continue
            check_page(browser, checks, pages_dir, out_dir, file_name, texts)
    except Browser_Error as error:
        checks.expect(False, "browser: %s (see %s)" % (error, out_dir / "chromium.log"))
    finally:
        browser.close()
    print("screenshots in %s" % out_dir)
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
