"""Small helpers for end-to-end tests in an X server: xdotool, visible windows, a window manager."""
import subprocess
import time


def xdo(*args):
    return subprocess.run(["xdotool", *args], check=True, capture_output=True, text=True, timeout=30).stdout


def visible(name):
    """The visible windows of that name; none is no error."""
    return subprocess.run(["xdotool", "search", "--onlyvisible", "--name", name], capture_output=True,
                          text=True, timeout=30).stdout.split()


def no_auto_repeat():
    """Keys held a little long on a loaded machine must not repeat. Run it while another client is
    connected: the X server resets its settings when its last client leaves."""
    subprocess.run(["xset", "r", "off"], check=False, timeout=30)


def start_openbox():
    """Starts openbox on the display and waits until it manages the screen; returns its process."""
    wm = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + 20
    while "window id" not in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], capture_output=True,
                                            text=True).stdout:
        if time.monotonic() > deadline:
            wm.kill()
            raise AssertionError("openbox did not start managing the screen")
        time.sleep(0.1)
    return wm
