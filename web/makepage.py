#!/usr/bin/env python3
"""Makes the page of progquiz's WebAssembly build: one HTML file with all
that it needs inlined, and nothing fetched.

  makepage.py TEMPLATE OUT TITLE LICENCE MODULE HOST PAGE XTERM XTERMCSS XTERMLICENCE XTERMVERSION

TEMPLATE: web/page.html; LICENCE: progquiz's own; MODULE: the module file, inlined in base64; HOST
and PAGE: the host (web/host.js) and the page's own script (web/page.js);
XTERM, XTERMCSS, XTERMLICENCE: xterm.js's script, style sheet and licence,
of the version XTERMVERSION.
"""

import base64
import re
import sys


def read(path):
    with open(path, encoding="utf-8") as text:
        return text.read()


def script(text, name):
    # The HTML parser ends a script at the first "</script", wherever it
    # stands.
    if "</script" in text.lower():
        raise SystemExit("%s holds </script, which would end its script early" % name)
    return text


def main(arguments):
    if len(arguments) != 11:
        sys.exit(__doc__)
    (template, out, title, own_licence, module, host, page, xterm, xtermcss, licence,
     version) = arguments
    with open(module, "rb") as wasm:
        encoded = base64.b64encode(wasm.read()).decode()
    notice = ("%s\n\n%s\n\nThe terminal is xterm.js %s (https://github.com/xtermjs/xterm.js),"
              " under this licence:\n\n%s" % (title, read(own_licence).strip(), version,
                                               read(licence).strip()))
    if "-->" in notice:
        raise SystemExit("the licence holds -->, which would end its comment early")
    parts = {
        "@TITLE@": title,
        "@XTERM_NOTICE@": notice,
        "@XTERM_CSS@": read(xtermcss).strip(),
        "@XTERM_JS@": script(read(xterm).strip(), xterm),
        "@HOST_JS@": script(read(host).strip(), host),
        "@WASM_BASE64@": encoded,
        "@PAGE_JS@": script(read(page).strip(), page),
    }
    text = read(template)
    for key in parts:
        if text.count(key) != 1:
            raise SystemExit("%s: %s must stand once" % (template, key))
    # One pass, so that no inlined text is searched for the keys.
    text = re.sub("|".join(parts), lambda key: parts[key.group(0)], text)
    with open(out, "w", encoding="utf-8", newline="\n") as html:
        html.write(text)


if __name__ == "__main__":
    main(sys.argv[1:])
