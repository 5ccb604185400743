"""What the page tests are given (set by run.py from its command line), and
what the page tells a test of its run (the header of web/page.js)."""

# The page to test, the Chromium to test it in, and the folder in the build
# tree that holds the browser's profile, its messages and the screenshot.
PAGE = None
CHROMIUM = None
WORK = None
# The page's debug file, and the command that names the source line of
# each of a report's addresses in it (None where they are not given).
DEBUG_FILE = None
LOOKUP = None

# The page's terminal, as a JavaScript expression.
TERMINAL = "window.PROGQUIZPAGE.terminal"
# The run's state: whether it has ended, its exit status once it has, and
# whether a read waits for a line.
STATE = """({ended: document.body.dataset.state === 'ended',
             reading: document.body.dataset.state === 'reading',
             status: Number(document.body.dataset.status)})"""
# The bytes that the run has written to standard output so far, each as
# the character of its code.
OUTPUT = "String.fromCharCode.apply(null, window.PROGQUIZPAGE.output)"
# Those of standard error.
ERRORS = "String.fromCharCode.apply(null, window.PROGQUIZPAGE.errors)"
# The exit status of a run ended by Ctrl+C, as a shell tells it.
INTERRUPTED = 130
# The button that starts the quiz again, once a run has ended.
AGAIN = "document.getElementById('again')"


def title(status):
    """The page's title once the run has ended with STATUS."""
    return "progquiz: ended, exit status %d" % status


def ended(status):
    """What the terminal shows after the dialogue when the run has ended
    with STATUS, on a line of its own."""
    said = ("The quiz was interrupted (exit status %d)." % status if status == INTERRUPTED
            else "The quiz has ended (exit status 0)." if status == 0
            else "The quiz ended with a failure (exit status %d)." % status)
    return b"\n %s Press Enter to start again. \n" % said.encode()


# What the terminal shows where Ctrl+C was typed.
INTERRUPT = b"^C\n"
