#!/usr/bin/python3
"""Reads the main window the way a screen reader does: over the AT-SPI bus.

Run inside a private session bus and X server:
    dbus-run-session -- xvfb-run -a /usr/bin/python3 atspi_walk.py PROGRAM

Starts the accessibility bus and the program with a list of two items, waits
(polling, bounded) until the window shows both rows, prints the window's tree,
checks the buttons, labels, progress bar and rows; then converts the list by
the keyboard (Alt+C through the X server) and checks that the rows' new status
is announced and read. Ends what it started.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

import pyatspi
from gi.repository import Gio, GLib

TIMEOUT = 60.0  # seconds for the program to come up with its rows
POLL = 0.2

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL: " + what, file=sys.stderr)


def wait_for(what, probe, timeout=TIMEOUT):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        # Delivers the events that arrived meanwhile.
        while GLib.MainContext.default().iteration(False):
            pass
        try:
            found = probe()
        except Exception:  # the bus or the program is still coming up
            found = None
        if found:
            return found
        time.sleep(POLL)
    raise TimeoutError("timed out waiting for " + what)


def start_bus_launcher():
    launcher = "/usr/libexec/at-spi-bus-launcher"
    process = subprocess.Popen([launcher, "--launch-immediately"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # Asked before it owns its name, the session bus would start a second one.
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def owned():
        reply = session.call_sync("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                                  GLib.Variant("(s)", ("org.a11y.Bus",)), None, Gio.DBusCallFlags.NONE, 2000, None)
        return reply.unpack()[0]

    wait_for("the accessibility bus", lambda: process.poll() is None and owned(), 20)
    return process


def write_list(folder):
    names = []
    for name in ("first clip.avi", "second clip.mkv"):
        path = os.path.join(folder, name)
        # Real half-second clips: the check before a run refuses what is not media.
        subprocess.run(["ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc=size=64x48:rate=25:duration=0.5", "-c:v", "mpeg4", path], check=True, timeout=60)
        names.append(path)
    items = "".join(
        "  <item>\n    <filename>%s</filename>\n    <format>0</format>\n    <path/>\n  </item>\n" % n for n in names)
    path = os.path.join(folder, "two.zfl")
    with open(path, "w", encoding="utf-8") as f:
        f.write('<?xml version="1.0" encoding="UTF-8"?>\n<list>\n' + items + "</list>\n")
    return path, names


def states(acc):
    s = acc.getState()
    return {name for name, value in (("enabled", pyatspi.STATE_ENABLED), ("sensitive", pyatspi.STATE_SENSITIVE),
                                     ("focusable", pyatspi.STATE_FOCUSABLE), ("selected", pyatspi.STATE_SELECTED),
                                     ("showing", pyatspi.STATE_SHOWING)) if s.contains(value)}


def value_of(acc):
    try:
        return acc.queryValue().currentValue
    except NotImplementedError:
        return None


def describe(acc):
    text = "[%s] %r" % (acc.getRoleName(), acc.name)
    if acc.description:
        text += " description=%r" % acc.description
    value = value_of(acc)
    if value is not None:
        text += " value=%g" % value
    if acc.getRole() in (pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_MENU_ITEM):
        text += " " + ("enabled" if "enabled" in states(acc) else "disabled")
    return text


def walk(acc, depth=0, out=None, limit=8):
    out = [] if out is None else out
    out.append((depth, acc))
    if depth < limit:
        for i in range(acc.childCount):
            child = acc.getChildAtIndex(i)
            if child is not None:
                walk(child, depth + 1, out, limit)
    return out


def find_main_window():
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is None:
            continue
        for j in range(app.childCount):
            window = app.getChildAtIndex(j)
            if window is not None and window.name == "Zavo Clipmill":
                return window
    return None


def table_with_rows(window, count):
    for _, acc in walk(window):
        if acc.getRole() == pyatspi.ROLE_TABLE and acc.childCount >= count:
            return acc
    return None


def key(*keys):
    subprocess.run(["xdotool", "key"] + list(keys), check=True, timeout=20)


def status_cells(table):
    t = table.queryTable()
    return [t.getAccessibleAt(r, 3).name for r in range(t.nRows)]


def dialog_text(app_window):
    """The text of a message box the program shows, or None."""
    app = app_window.getApplication()
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        if window is None or window.getRole() == pyatspi.ROLE_FRAME:
            continue
        for _, acc in walk(window):
            if acc.getRole() in (pyatspi.ROLE_LABEL, pyatspi.ROLE_STATIC) and (acc.name.startswith("Works done") or acc.name.startswith("Congratulations")):
                return acc.name
    return None


def modal_window(app_window):
    """A window of the program besides the main window, or None."""
    app = app_window.getApplication()
    for i in range(app.childCount):
        window = app.getChildAtIndex(i)
        if window is not None and window.name != "Zavo Clipmill" and window.getState().contains(pyatspi.STATE_SHOWING):
            return window
    return None


def main():
    program = os.path.abspath(sys.argv[1])
    pyatspi.setTimeout(5000, 15000)
    started = []
    try:
        launcher = start_bus_launcher()
        started.append(launcher)
        with tempfile.TemporaryDirectory() as folder:
            list_file, names = write_list(folder)
            env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
            app = subprocess.Popen([program, list_file], env=env)
            started.append(app)

            window = wait_for("the main window", find_main_window)
            table = wait_for("the list's two rows", lambda: table_with_rows(find_main_window(), 2))
            window = find_main_window()

            nodes = walk(window)
            for depth, acc in nodes:
                print("  " * depth + describe(acc))

            check(window.getRole() == pyatspi.ROLE_FRAME, "the main window is a frame")
            buttons = {acc.name: acc for _, acc in nodes if acc.getRole() == pyatspi.ROLE_PUSH_BUTTON}
            for name in ("Add", "Convert", "Stop", "Support", "Import", "Export"):
                check(name in buttons, "push button %r" % name)
            if "Stop" in buttons:
                check("enabled" not in states(buttons["Stop"]), "Stop is disabled while idle")
            if "Add" in buttons:
                check("enabled" in states(buttons["Add"]), "Add is enabled while idle")
                check(buttons["Add"].description == "add video files", "Add's hint is its description")

            labels = {acc.name for _, acc in nodes if acc.getRole() in (pyatspi.ROLE_STATIC, pyatspi.ROLE_LABEL)}
            for text in ("timestamp: 00:00:00", "2 files, finished 0 of 2"):
                check(text in labels, "static text %r" % text)

            bars = [acc for _, acc in nodes if acc.getRole() == pyatspi.ROLE_PROGRESS_BAR]
            check(len(bars) == 1 and value_of(bars[0]) == 0, "one progress bar at value 0")

            # Each control is heard once, by its name and role: the captions
            # over the tool buttons and tabs are the buttons' names only.
            for name, role in (("Add", pyatspi.ROLE_PUSH_BUTTON), ("Convert", pyatspi.ROLE_PUSH_BUTTON),
                               ("Stop", pyatspi.ROLE_PUSH_BUTTON), ("Support", pyatspi.ROLE_PUSH_BUTTON),
                               ("List", pyatspi.ROLE_PAGE_TAB)):
                heard = [acc.getRole() for _, acc in nodes if acc.name == name]
                check(heard == [role], "%r heard once as %s: %r" % (name, role, heard))

            rows = [table.getChildAtIndex(i) for i in range(table.childCount)]
            check([r.name for r in rows] == names, "rows named by their files: %r" % [r.name for r in rows])
            t = table.queryTable()
            check(t.nRows == 2 and t.nColumns == 4, "table of 2 rows and 4 columns")
            check(t.getColumnDescription(3) == "status", "the fourth column is the status")
            check(all(t.getAccessibleAt(r, 3).name == "waiting" for r in range(2)), "both rows are waiting")

            # A press through the reader returns at once, also where the button
            # opens a modal window: the window is closed only after the call
            # has returned, so a press that waited for it would never return.
            subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Zavo Clipmill$", "windowfocus", "--sync"], check=True,
                           timeout=20, stdout=subprocess.DEVNULL)
            for name in ("Add", "Import", "Export"):
                action = buttons[name].queryAction()
                press = [i for i in range(action.nActions) if action.getName(i) == "Press"]
                check(press, "%r can be pressed" % name)
                if not press:
                    continue
                started_at = time.monotonic()
                action.doAction(press[0])
                took = time.monotonic() - started_at
                print("doAction(%s) returned after %.3f s" % (name, took))
                dialog = wait_for("the window %r opens" % name, lambda: modal_window(window), 20)
                # No window manager gives the new window the keyboard: it is given here.
                subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^%s$" % dialog.name, "windowfocus", "--sync"],
                               check=True, timeout=20, stdout=subprocess.DEVNULL)
                key("Escape")
                wait_for("the window %r closes" % name, lambda: modal_window(window) is None, 20)

            # Convert by the keyboard; both convert.
            announced = []
            listener = lambda event: announced.append((event.source.getRoleName(), event.source.name))
            pyatspi.Registry.registerEventListener(listener, "object:property-change:accessible-name")
            # No window manager gives the window the keyboard: it is given here.
            subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "^Zavo Clipmill$", "windowfocus", "--sync"], check=True,
                           timeout=20, stdout=subprocess.DEVNULL)
            wait_for("the window to be active", lambda: window.getState().contains(pyatspi.STATE_ACTIVE), 10)
            # A key that reaches the server before the window has taken the
            # focus is lost; it is pressed again only while nothing started.
            for attempt in range(3):
                key("alt+c")
                try:
                    wait_for("the run to start", lambda: any(s != "waiting" for s in status_cells(table)), 15)
                    break
                except TimeoutError:
                    if attempt == 2:
                        raise
                    print("Alt+C started nothing; pressed again", file=sys.stderr)
            wait_for("both rows to be done", lambda: all(s == "done" for s in status_cells(table)))
            print("status after the run: %r" % status_cells(table))
            text = wait_for("the message at the end of the run", lambda: dialog_text(window))
            print("message: %r" % text)
            check(text == "Congratulations, works done!", "the end of the run is told")
            key("Return")
            wait_for("the message to close", lambda: dialog_text(window) is None)
            try:
                wait_for("the status notices", lambda: sum(1 for r, n in announced if r == "table cell" and n == "done") >= 2, 10)
            except TimeoutError:
                pass  # told by the check below, with what did arrive
            check(sum(1 for r, n in announced if r == "table cell" and n == "done") >= 2,
                  "each row's new status is announced: %r" % announced)
            pyatspi.Registry.deregisterEventListener(listener, "object:property-change:accessible-name")
    except (TimeoutError, subprocess.SubprocessError) as error:
        failures.append(str(error))
        print("FAIL: " + str(error), file=sys.stderr)
    finally:
        for process in reversed(started):
            if process.poll() is None:
                process.send_signal(signal.SIGTERM)
                try:
                    process.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        # The program ends on SIGTERM as on a close; a sanitizer's report aborts it.
        if len(started) == 2:
            check(started[1].returncode in (0, 128 + signal.SIGTERM, -signal.SIGTERM), "the program ended cleanly (%d)" % started[1].returncode)
    if failures:
        print("%d check(s) failed" % len(failures), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
