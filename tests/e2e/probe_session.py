"""Drives key_probe (the main window's key path and the data entry dialog) with real X key events.

Every wait is for something the probe reports; fixed sleeps only give X and the probe time to
settle where nothing can be observed.
"""
import subprocess
import threading
import time

from desktop import xdo


def cells(path):
    """Pattern -> Windows-1250 bytes (hex) of the braille table's [characters] section."""
    table, section = {}, None
    with open(path, "rb") as f:
        for raw in f.read().split(b"\n"):
            line = raw.rstrip(b"\r")
            if line.startswith(b"["):
                section = line[1:-1]
            elif section == b"characters" and b"=" in line:
                text, pattern = line.split(b"=", 1)
                table.setdefault(pattern.decode(), text.hex())
    return table


class Probe:
    """key_probe running in the X server: its reports, its commands and its windows."""

    def __init__(self, probe_path, table_path):
        self.process = subprocess.Popen([probe_path, table_path], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, bufsize=1)
        self.lines = []
        self.changed = threading.Condition()
        threading.Thread(target=self._read, daemon=True).start()
        self.wait_for(lambda l: l == "ready", 20)
        self.window = xdo("search", "--sync", "--onlyvisible", "--name", "^key probe$").split()[0]
        self.focus()

    def _read(self):
        for line in self.process.stdout:
            with self.changed:
                self.lines.append(line.strip())
                self.changed.notify_all()
        with self.changed:
            self.lines.append("<exit>")
            self.changed.notify_all()

    def mark(self):
        """The number of reports so far: later waits look at what came after it."""
        with self.changed:
            return len(self.lines)

    def since(self, mark, prefix=""):
        with self.changed:
            return [l for l in self.lines[mark:] if l.startswith(prefix)]

    def wait_for(self, predicate, timeout=10, since=0, count=1):
        """The matching reports after `since`, once there are `count` of them."""
        deadline = time.monotonic() + timeout
        with self.changed:
            while True:
                found = [l for l in self.lines[since:] if predicate(l)]
                if len(found) >= count:
                    return found
                left = deadline - time.monotonic()
                if left <= 0 or "<exit>" in self.lines[since:]:
                    raise AssertionError(f"no {count} matching reports in {timeout} s; got {self.lines[since:]}")
                self.changed.wait(left)

    def command(self, text):
        start = self.mark()
        self.process.stdin.write(text + "\n")
        self.process.stdin.flush()
        self.wait_for(lambda l: l == "ok " + text, since=start)

    def focus(self):
        xdo("windowfocus", "--sync", self.window)
        time.sleep(0.2)

    def open_dialog(self):
        """Asks for a line; returns the dialog's window, focused."""
        self.command("input")
        dialog = xdo("search", "--sync", "--onlyvisible", "--name", "^Enter data$").split()[0]
        xdo("windowfocus", "--sync", dialog)
        time.sleep(0.3)
        return dialog

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
