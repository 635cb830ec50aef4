"""Helpers for the end-to-end scripts: real X key events through xdotool, waits, and the
accessibility tree through pyatspi."""
import os
import shutil
import subprocess
import time


def xdo(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True, timeout=30).stdout


def visible(name):
    """The visible windows of that name; none is no error."""
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], capture_output=True,
                          text=True, timeout=30).stdout.split()


def wait_until(condition, what, timeout=30):
    deadline = time.time() + timeout
    while time.time() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.1)
    raise AssertionError(what)


def find_all(node, role, depth=0):
    if node is None or depth > 12:
        return []
    found = [node] if node.getRoleName() == role else []
    for child in node:
        found += find_all(child, role, depth + 1)
    return found


def fresh_copy(app_dir, work, without=()):
    """A copy of the installation folder in `work`, with no saved game or settings (and without the
    files named), as a new user finds it."""
    folder = os.path.join(work, "app")
    shutil.copytree(app_dir, folder)
    for name in ("ram.dat", "tarvika.ini", *without):
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    return folder


def choose_from_menu(app, window, menu_key, item, item_key):
    """Opens a menu of `window` by its key and, once `item` shows, chooses it by its key."""
    import pyatspi
    xdo("windowfocus", "--sync", window)
    xdo("key", "--clearmodifiers", menu_key)
    wait_until(lambda: any(entry.name == item and entry.getState().contains(pyatspi.STATE_SHOWING)
                           for entry in find_all(app, "menu item")), f"the menu with '{item}' did not open")
    xdo("key", "--clearmodifiers", item_key)
