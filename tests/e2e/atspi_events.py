#!/usr/bin/python3
# What a screen reader is told while the program is used: the AT-SPI events
# a reader speaks from (focus, names, windows), one a line:
#   event<TAB>role<TAB>name<TAB>detail
import sys

import pyatspi

EVENTS = (
    "object:state-changed:focused",
    "object:property-change:accessible-name",
    "window:activate",
)


def heard(event):
    try:
        source = event.source
        app = source.getApplication()
        if app is None or app.name != "lantoshut":
            return
        fields = [event.type, source.getRoleName(), source.name, str(event.detail1)]
    except Exception:
        return
    print("\t".join(f.replace("\t", " ").replace("\n", " ") for f in fields), flush=True)


for kind in EVENTS:
    pyatspi.Registry.registerEventListener(heard, kind)
pyatspi.Registry.start()
sys.exit(0)
