#!/usr/bin/env python3
"""Runs the real web view helper on a virtual X display (Xvfb) and checks its protocol.

Usage: check_webview_helper.py HELPER PAGES_DIR OUTPUT_DIR

It checks that the helper refuses bad arguments with a usage message, says "loaded" for a
contact page and shows its window at the given rectangle, follows "move", says "failed ..."
for a missing page, ends with all its WebKit processes when its input ends or on "quit", and
ends when its parent dies, and keeps nothing on disk. A screenshot of the display goes to OUTPUT_DIR. Exits 0 when every
check passes, 1 when one fails, 77 when the helper, Xvfb or xwininfo is not there.
"""

import os
import pathlib
import re
import select
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from checks import Checks

SKIP = 77
WAIT_SECONDS = 30


def start_display(log):
    """Starts Xvfb on a free display number; returns (process, ":N")."""
    read_end, write_end = os.pipe()
    proc = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "800x1000x24",
                             "-nolisten", "tcp"], stdout=log, stderr=log,
                            pass_fds=(write_end,))
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + WAIT_SECONDS
    while not number.endswith(b"\n") and time.monotonic() < deadline:
        ready, _, _ = select.select([read_end], [], [], deadline - time.monotonic())
        if not ready:
            break
        chunk = os.read(read_end, 64)
        if not chunk:
            break
        number += chunk
    os.close(read_end)
    if not number.strip():
        proc.kill()
        proc.wait()
        return None, None
    return proc, ":" + number.decode().strip()


def read_line(proc, seconds=WAIT_SECONDS):
    """The helper's next stdout line, or None when it says nothing in time."""
    fd = proc.stdout.fileno()
    line = b""
    deadline = time.monotonic() + seconds
    while not line.endswith(b"\n"):
        ready, _, _ = select.select([fd], [], [], max(0, deadline - time.monotonic()))
        if not ready:
            return None
        chunk = os.read(fd, 1)
        if not chunk:
            return line.decode() or None
        line += chunk
    return line.decode().rstrip("\n")


def window_geometry(env, title):
    """(x, y, width, height) of the window of that title, or None."""
    result = subprocess.run(["xwininfo", "-name", title], env=env, capture_output=True, text=True)
    if result.returncode != 0:
        return None
    values = {}
    for key in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"):
        match = re.search(r"^\s*%s:\s*(-?\d+)" % re.escape(key), result.stdout, re.M)
        if not match:
            return None
        values[key] = int(match.group(1))
    return (values["Absolute upper-left X"], values["Absolute upper-left Y"], values["Width"],
            values["Height"])


def screenshot(env, display, path):
    """A picture of the whole display for a look, where ImageMagick is there."""
    if shutil.which("import"):
        subprocess.run(["import", "-display", display, "-window", "root", str(path)], env=env,
                       capture_output=True, timeout=WAIT_SECONDS)


def wait_until(test, seconds=WAIT_SECONDS):
    deadline = time.monotonic() + seconds
    while True:
        value = test()
        if value or time.monotonic() >= deadline:
            return value
        time.sleep(0.05)


def descendants(pid):
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            stat = pathlib.Path("/proc/%s/stat" % entry).read_text()
        except OSError:
            continue
        parent = int(stat.rsplit(")", 1)[1].split()[1])
        if parent == pid:
            found.append(int(entry))
            found += descendants(int(entry))
    return found


def gone(pid):
    try:
        stat = pathlib.Path("/proc/%d/stat" % pid).read_text()
    except OSError:
        return True
    return stat.rsplit(")", 1)[1].split()[0] == "Z"  # a zombie has ended


def main():
    if len(sys.argv) != 4:
        print("usage: check_webview_helper.py HELPER PAGES_DIR OUTPUT_DIR", file=sys.stderr)
        return 2
    helper, pages, out_dir = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    for program in ("Xvfb", "xwininfo"):
        if not shutil.which(program):
            print("SKIP: %s is not installed" % program)
            return SKIP
    if not os.access(helper, os.X_OK):
        print("SKIP: the web view helper %s was not built" % helper)
        return SKIP
    out_dir.mkdir(parents=True, exist_ok=True)
    checks = Checks()

    # Bad arguments: a usage message and exit status 2, without needing a display.
    for args in ([], ["--file", "p.html", "--x", "0", "--y", "0", "--width", "0", "--height", "9"],
                 ["--file", "p.html", "--x", "a", "--y", "0", "--width", "9", "--height", "9"],
                 ["--file", "p.html", "--x", "0", "--y", "0", "--width", "9", "--height", "9",
                  "--bogus", "1"]):
        result = subprocess.run([helper] + args, capture_output=True, text=True,
                                stdin=subprocess.DEVNULL, timeout=WAIT_SECONDS)
        checks.expect(result.returncode == 2 and "usage: ampacity-webview" in result.stderr
                      and result.stdout == "", "bad arguments %s refused, got %d %r"
                      % (args, result.returncode, result.stdout))

    log = open(out_dir / "xvfb.log", "wb")
    xvfb, display = start_display(log)
    if not xvfb:
        print("SKIP: Xvfb did not start (see %s)" % (out_dir / "xvfb.log"))
        return SKIP
    home = tempfile.mkdtemp(prefix="webview-home-")
    env = dict(os.environ, DISPLAY=display, HOME=home)
    for name in ("WAYLAND_DISPLAY", "XDG_CACHE_HOME", "XDG_DATA_HOME", "XDG_CONFIG_HOME"):
        env.pop(name, None)
    helper_log = open(out_dir / "helper.log", "wb")

    def start(page, rect, stdin=subprocess.PIPE, parent=None):
        args = [helper, "--file", str(page), "--x", str(rect[0]), "--y", str(rect[1]),
                "--width", str(rect[2]), "--height", str(rect[3])]
        return subprocess.Popen((parent or []) + args, stdin=stdin, stdout=subprocess.PIPE,
                                stderr=helper_log, env=env)

    try:
        # A page loads, shows at its rectangle, follows "move", and ends on the end of input.
        page = pages / "Contact_Form_English.html"
        begun = time.monotonic()
        proc = start(page, (30, 50, 500, 700))
        line = read_line(proc)
        took = time.monotonic() - begun
        checks.expect(line == "loaded", "English page: 'loaded', got %r" % line)
        print("loaded after %.2f s" % took)
        checks.expect(wait_until(lambda: window_geometry(env, "Contact form") ==
                                 (30, 50, 500, 700)),
                      "window at 30,50 500x700, got %s" % (window_geometry(env, "Contact form"),))
        screenshot(env, display, out_dir / "helper_english.png")
        proc.stdin.write(b"move 120 90 300 400\n")
        proc.stdin.flush()
        checks.expect(wait_until(lambda: window_geometry(env, "Contact form") ==
                                 (120, 90, 300, 400)),
                      "moved to 120,90 300x400, got %s" % (window_geometry(env, "Contact form"),))
        screenshot(env, display, out_dir / "helper_moved.png")
        family = descendants(proc.pid)
        checks.expect(len(family) >= 1, "WebKit runs its page in child processes: %s" % family)
        proc.stdin.close()
        checks.expect(proc.wait(timeout=WAIT_SECONDS) == 0, "ends with status 0 when input ends")
        checks.expect(wait_until(lambda: all(gone(p) for p in family)),
                      "its WebKit processes end with it: %s" % [p for p in family if not gone(p)])

        # "quit" ends it too; a missing page is reported as a failure.
        proc = start(pages / "No_Such_Page.html", (0, 0, 200, 200))
        line = read_line(proc)
        checks.expect(line is not None and line.startswith("failed "),
                      "missing page: 'failed ...', got %r" % line)
        proc.stdin.write(b"quit\n")
        proc.stdin.flush()
        checks.expect(proc.wait(timeout=WAIT_SECONDS) == 0, "ends with status 0 on quit")

        # The helper ends when its parent dies, even while its input stays open.
        parent = [sys.executable, "-c", "import subprocess, sys; "
                  "p = subprocess.Popen(sys.argv[1:]); print(p.pid, flush=True); p.wait()"]
        keeper = start(pages / "Contact_Form_Spanish.html", (0, 0, 300, 300), parent=parent)
        child = int(read_line(keeper))
        line = read_line(keeper)
        checks.expect(line == "loaded", "Spanish page: 'loaded', got %r" % line)
        family = [child] + descendants(child)
        keeper.kill()
        keeper.wait()
        checks.expect(wait_until(lambda: all(gone(p) for p in family)),
                      "ends when its parent dies: %s" % [p for p in family if not gone(p)])
        keeper.stdin.close()

        # Confinement: the view loads only the pages of its own folder; a web link elsewhere
        # is handed to the app ("open ADDRESS"), downloads and new windows are refused.
        trials = pathlib.Path(home) / "trial-pages"
        trials.mkdir()
        (pathlib.Path(home) / "elsewhere").mkdir()
        (pathlib.Path(home) / "elsewhere" / "page.html").write_text("<p>elsewhere</p>")
        downloads = pathlib.Path(home) / "Downloads"
        downloads.mkdir()
        (downloads / "victim.txt").write_text("keep me")
        (trials / "payload.txt").write_text("downloaded")
        (trials / "payload.bin").write_bytes(b"\x00\x01binary")
        script = "<html><body><a id='a' href='%s'%s>x</a><script>window.onload = function () {" \
                 " setTimeout(function () { %s }, 50); };</script></body></html>"
        trial_pages = {
            "away.html": script % ("https://elsewhere.example/page", "",
                                   "document.getElementById('a').click();"),
            "outside.html": script % ("../elsewhere/page.html", "",
                                      "document.getElementById('a').click();"),
            "download.html": script % ("payload.txt", " download='victim.txt'",
                                       "document.getElementById('a').click();"),
            "binary.html": script % ("payload.bin", "", "location.href = 'payload.bin';"),
            "popup.html": script % ("https://elsewhere.example/popup", " target='_blank'",
                                    "window.open('https://elsewhere.example/opened');"
                                    " document.getElementById('a').click();"),
        }
        for name, text in trial_pages.items():
            (trials / name).write_text(text)
        # A download link to a text file of the folder shows that file instead.
        expected_lines = {"away.html": ["loaded", "open https://elsewhere.example/page"],
                          "download.html": ["loaded", "loaded"]}
        for name in trial_pages:
            proc = start(trials / name, (0, 0, 300, 300))
            said = []
            deadline = time.monotonic() + 3
            while time.monotonic() < deadline:
                line = read_line(proc, max(0.05, deadline - time.monotonic()))
                if line is None:
                    break
                said.append(line)
            proc.stdin.write(b"quit\n")
            proc.stdin.flush()
            proc.wait(timeout=WAIT_SECONDS)
            want = expected_lines.get(name, ["loaded"])
            checks.expect(said == want, "%s: the helper says %s, got %s" % (name, want, said))
        checks.expect((downloads / "victim.txt").read_text() == "keep me",
                      "a download named like an existing file leaves that file alone")
        stray = sorted(str(p.relative_to(home)) for p in pathlib.Path(home).rglob("*")
                       if p.is_file() and "payload" not in p.name and p.name not in
                       ("victim.txt", "page.html") and not str(p.relative_to(home)).startswith(
                           ("trial-pages", ".cache", ".local", ".config")))
        checks.expect(stray == [], "no download written: %s" % stray)
        downloaded = [str(p) for p in pathlib.Path(home).rglob("*")
                      if p.is_file() and p.parent != trials and p.name.startswith("payload")]
        checks.expect(downloaded == [], "no download written: %s" % downloaded)

        # The page's cookies, cache and storage stay in memory.
        kept = [str(p) for p in pathlib.Path(home).rglob("*") if "ampacity-webview" in p.name]
        checks.expect(kept == [], "nothing kept on disk: %s" % kept)
    finally:
        shutil.rmtree(home, ignore_errors=True)
        for p in descendants(os.getpid()):
            if p != xvfb.pid:
                try:
                    os.kill(p, signal.SIGKILL)
                except OSError:
                    pass
        xvfb.terminate()
        xvfb.wait()
        log.close()
        helper_log.close()

    print("screenshots in %s" % out_dir)
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 0 if checks.failed == 0 else 1


if __name__ == "__main__":
    sys.exit(main())
