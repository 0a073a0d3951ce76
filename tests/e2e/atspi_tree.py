#!/usr/bin/python3
# The program's accessibility tree as a screen reader gets it over AT-SPI.
#   atspi_tree.py press NAME...  presses the push buttons of these names
#   atspi_tree.py dump           prints the tree, one object a line:
#                                depth, role, name, description, flags
import sys
import time

import pyatspi


def program():
    for _ in range(200):
        for app in pyatspi.Registry.getDesktop(0):
            if app is not None and app.name == "lantoshut" and app.childCount > 0:
                return app
        time.sleep(0.05)
    return None


def walk(acc, depth, found):
    # Windows open and close while we look; an object gone is skipped.
    try:
        state = acc.getState()
        if depth > 1 and not state.contains(pyatspi.STATE_SHOWING):
            return
        found.append((depth, acc, state))
        count = acc.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = acc.getChildAtIndex(i)
        except Exception:
            continue
        if child is not None:
            walk(child, depth + 1, found)


def main():
    app = program()
    if app is None:
        print("lantoshut is not on the accessibility bus", file=sys.stderr)
        return 2
    if sys.argv[1] == "press":
        for name in sys.argv[2:]:
            found = []
            walk(app, 0, found)
            for _, acc, _ in found:
                try:
                    if acc.getRoleName() == "push button" and acc.name == name:
                        acc.queryAction().doAction(0)
                        break
                except Exception:
                    continue
            else:
                print("no button " + name, file=sys.stderr)
                return 1
            time.sleep(0.3)
        return 0
    found = []
    walk(app, 0, found)
    for depth, acc, state in found:
        try:
            flags = "focusable" if state.contains(pyatspi.STATE_FOCUSABLE) else "-"
            fields = [str(depth), acc.getRoleName(), acc.name, acc.description, flags]
            print("\t".join(f.replace("\t", " ").replace("\n", " ") for f in fields))
        except Exception:
            continue
    return 0


sys.exit(main())
