"""Headless Chromium, driven through its DevTools protocol over a pipe.

Chromium reads the protocol's commands from descriptor 3 and writes its
answers and events to descriptor 4, each message a JSON object ended by a
NUL byte (--remote-debugging-pipe). The standard library is enough for that:
no port is opened, and no driver is installed.
"""

import base64
import fcntl
import json
import os
import select
import shutil
import signal
import socket
import threading
import time


# Ctrl held with a key (Input.dispatchKeyEvent's modifiers).
CTRL = 2


class Overdue(AssertionError):
    """A wait that ran out its deadline."""


class ProtocolError(AssertionError):
    """A command that Chromium answered with an error."""


# The switches of every run: no GPU, no first-run screens, and none of the
# browser's own traffic (updates of its components, sync, the background
# services, QUIC), so that whatever request is seen is the page's.
SWITCHES = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--no-default-browser-check",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--disable-extensions",
    "--disable-breakpad",
    "--remote-debugging-pipe",
    # Should the page ask for anything all the same, it goes nowhere: no
    # name resolves, and every address but the machine's own goes to the
    # browser's proxy (Browser), which answers nothing.
    "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
    "--force-webrtc-ip-handling-policy=disable_non_proxied_udp",
]

# How long the browser may take to end once asked, before it is killed.
CLOSING_TIME = 10


def _high(descriptor):
    """DESCRIPTOR moved to a number above the child's 3 and 4, so that
    placing the child's two ends there cannot close either of them first."""
    moved = fcntl.fcntl(descriptor, fcntl.F_DUPFD_CLOEXEC, 10)
    os.close(descriptor)
    return moved


class Proxy:
    """The browser's proxy, on the loopback address: it takes each request
    that reaches it, whichever part of the browser made it, and answers
    none. (Chromium asks for the time, an account and updates of its
    components even so, and is told nothing.)"""

    def __init__(self):
        self.listener = socket.create_server(("127.0.0.1", 0))
        self.address = "http://127.0.0.1:%d" % self.listener.getsockname()[1]
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                connection, _ = self.listener.accept()
            except OSError:
                return
            connection.close()

    def close(self):
        self.listener.close()


class Browser:
    """One headless Chromium with a profile of its own in PROFILE (made
    anew), its messages on standard error kept in LOG."""

    def __init__(self, chromium, profile, log, window=(1024, 768)):
        shutil.rmtree(profile, ignore_errors=True)
        os.makedirs(profile)
        # Chromium keeps its crash reports' settings and dconf its cache in
        # the home folder, whatever the profile: the run has one of its own
        # in the profile.
        home = os.path.join(profile, "home")
        environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
                           XDG_CACHE_HOME=os.path.join(home, ".cache"))
        commands_read, commands = map(_high, os.pipe())
        answers, answers_written = map(_high, os.pipe())
        # Every request for an address but the machine's own goes to it.
        self.proxy = Proxy()
        switches = SWITCHES + ["--user-data-dir=" + profile,
                               "--window-size=%d,%d" % window,
                               "--proxy-server=" + self.proxy.address]
        # Chromium's sandbox needs user namespaces, which root may not use
        # for it; as root it refuses to start without this switch.
        if os.geteuid() == 0:
            switches.append("--no-sandbox")
        with open(log, "wb") as messages, open(os.devnull, "rb") as nothing:
            self.pid = os.posix_spawn(
                chromium, [chromium] + switches + ["about:blank"], environment,
                file_actions=[(os.POSIX_SPAWN_DUP2, nothing.fileno(), 0),
                              (os.POSIX_SPAWN_DUP2, messages.fileno(), 1),
                              (os.POSIX_SPAWN_DUP2, messages.fileno(), 2),
                              (os.POSIX_SPAWN_DUP2, commands_read, 3),
                              (os.POSIX_SPAWN_DUP2, answers_written, 4)],
                setpgroup=0)
        os.close(commands_read)
        os.close(answers_written)
        self.commands = commands
        self.answers = answers
        self.received = b""
        self.events = []
        self.replies = {}
        self.next_id = 0
        self.log = log

    # The protocol.

    def _read(self, deadline, what):
        """Takes in what Chromium has sent, waiting for it until DEADLINE."""
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([self.answers], [], [], left)[0]:
            raise Overdue("no answer from Chromium in time: %s" % what)
        data = os.read(self.answers, 1 << 20)
        if not data:
            raise AssertionError("Chromium has gone (its messages: %s)" % self.log)
        self.received += data
        *messages, self.received = self.received.split(b"\0")
        for message in messages:
            parsed = json.loads(message)
            if "id" in parsed:
                self.replies[parsed["id"]] = parsed
                continue
            self.events.append(parsed)
            # A worker that the page starts waits (Page) until its requests
            # are recorded too, from its first.
            if parsed["method"] == "Target.attachedToTarget":
                worker = parsed["params"]["sessionId"]
                self.post("Network.enable", worker)
                self.post("Runtime.runIfWaitingForDebugger", worker)

    def post(self, method, session=None, **params):
        """Sends METHOD with PARAMS, to the target of SESSION or the browser
        itself, and gives the number of its answer, which it does not wait
        for."""
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        data = json.dumps(message).encode() + b"\0"
        while data:
            data = data[os.write(self.commands, data):]
        return self.next_id

    def send(self, method, session=None, timeout=20, **params):
        """Runs METHOD with PARAMS, in the target of SESSION or the browser
        itself, and gives its result."""
        number = self.post(method, session, **params)
        deadline = time.monotonic() + timeout
        while number not in self.replies:
            self._read(deadline, method)
        reply = self.replies.pop(number)
        if "error" in reply:
            raise ProtocolError("%s: %s" % (method, reply["error"]))
        return reply["result"]

    def event(self, method, timeout, matches=lambda params: True, session=None):
        """Waits until TIMEOUT for the first event METHOD not yet taken whose
        parameters MATCHES, and takes it."""
        deadline = time.monotonic() + timeout
        while True:
            for index, event in enumerate(self.events):
                if (event["method"] == method and matches(event.get("params", {}))
                        and (session is None or event.get("sessionId") == session)):
                    del self.events[index]
                    return event["params"]
            self._read(deadline, "the event " + method)

    def pump(self):
        """Takes in, without waiting, whatever has been sent so far."""
        while select.select([self.answers], [], [], 0)[0]:
            self._read(time.monotonic() + 1, "the messages sent so far")

    def close(self):
        """Ends the browser, asking first and then by force."""
        try:
            self.send("Browser.close", timeout=CLOSING_TIME)
        except (AssertionError, OSError):
            pass
        deadline = time.monotonic() + CLOSING_TIME
        while time.monotonic() < deadline:
            if os.waitpid(self.pid, os.WNOHANG)[0]:
                break
            time.sleep(0.05)
        else:
            os.killpg(self.pid, signal.SIGKILL)
            os.waitpid(self.pid, 0)
        # What the browser started in its group (its zygote, its renderers)
        # goes with it.
        try:
            os.killpg(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        os.close(self.commands)
        os.close(self.answers)
        self.proxy.close()


class Page:
    """The browser's first tab, attached to with a session of its own, with
    every request that it and the workers that it starts make recorded."""

    def __init__(self, browser):
        self.browser = browser
        tab = next(target for target in browser.send("Target.getTargets")["targetInfos"]
                   if target["type"] == "page")
        self.session = browser.send("Target.attachToTarget", targetId=tab["targetId"],
                                    flatten=True)["sessionId"]
        self.call("Page.enable")
        self.call("Runtime.enable")
        self.call("Network.enable")
        # A worker that the page starts waits until the browser has seen to
        # it (Browser._read).
        self.call("Target.setAutoAttach", autoAttach=True, waitForDebuggerOnStart=True,
                  flatten=True)

    def call(self, method, timeout=20, **params):
        return self.browser.send(method, self.session, timeout, **params)

    def requests(self):
        """The address of every request that the page and its workers have
        made so far, in order, as the browser tells of them."""
        self.browser.pump()
        return [event["params"]["request"]["url"] for event in self.browser.events
                if event["method"] == "Network.requestWillBeSent"]

    def navigate(self, address, timeout):
        """Loads ADDRESS and waits until TIMEOUT for its load event."""
        self.call("Page.navigate", url=address)
        self.browser.event("Page.loadEventFired", timeout, session=self.session)

    def evaluate(self, expression, timeout=20):
        """The value of the JavaScript EXPRESSION in the page (a promise is
        waited for)."""
        result = self.call("Runtime.evaluate", timeout, expression=expression,
                           returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise AssertionError("%s: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")

    def wait_for(self, expression, timeout, what):
        """Waits until TIMEOUT for the JavaScript EXPRESSION to be true in
        the page, asking it each time the page may have changed: it is asked
        again after every message from the browser and every 20 ms."""
        deadline = time.monotonic() + timeout
        while True:
            if self.evaluate(expression):
                return
            if time.monotonic() > deadline:
                raise Overdue("the page did not come to %s in %g s" % (what, timeout))
            time.sleep(0.02)

    def screenshot(self, path):
        """Saves what the tab shows as a PNG file."""
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))

    def click(self, expression):
        """Clicks with the mouse's left button in the middle of the element
        that the JavaScript EXPRESSION gives."""
        box = self.evaluate("(() => { const box = (%s).getBoundingClientRect();"
                            " return [box.x + box.width / 2, box.y + box.height / 2]; })()"
                            % expression)
        x, y = box
        self.call("Input.dispatchMouseEvent", type="mouseMoved", x=x, y=y)
        for kind in ["mousePressed", "mouseReleased"]:
            self.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                      clickCount=1)

    # The keyboard, as Chromium's own input events: the page sees each key
    # go down and up as it would from a real keyboard.

    KEYS = {
        "\r": ("Enter", "Enter", 13),
        "\b": ("Backspace", "Backspace", 8),
    }

    def key(self, text, modifiers=0):
        """Presses the key that types TEXT (one character, "\\r" for Enter,
        "\\b" for Backspace), with MODIFIERS (2 for Ctrl) held."""
        if text in self.KEYS:
            key, code, number = self.KEYS[text]
            typed = "\r" if text == "\r" else ""
        elif text.isalpha() and text.isascii():
            key, code, number = text, "Key" + text.upper(), ord(text.upper())
            typed = text
        elif text.isdigit():
            key, code, number = text, "Digit" + text, ord(text)
            typed = text
        else:
            key, code, number = text, "", 0
            typed = text
        common = dict(key=key, code=code, windowsVirtualKeyCode=number,
                      nativeVirtualKeyCode=number, modifiers=modifiers)
        # A key with Ctrl types no text; sent as a key that types none
        # ("rawKeyDown"), Ctrl+C and Ctrl+X would be taken by the browser for
        # its copy and cut, and never reach the page.
        if modifiers:
            self.call("Input.dispatchKeyEvent", type="keyDown", **common)
        else:
            self.call("Input.dispatchKeyEvent", type="keyDown", text=typed,
                      unmodifiedText=typed, **common)
        self.call("Input.dispatchKeyEvent", type="keyUp", **common)

    def type(self, text):
        """Types TEXT key by key: a control character (but "\\r" and
        "\\b", as key() takes them) as its letter with Ctrl held."""
        for character in text:
            if character < " " and character not in self.KEYS:
                self.key(chr(ord(character) + ord("a") - 1), CTRL)
            else:
                self.key(character)
