#!/usr/bin/env python3
"""Writes the installer's file list for a gathered Windows folder: the macro
InstallFiles brings each file into its place below $INSTDIR, the macro
RemoveFiles deletes exactly those files and then each folder, deepest
first, if it is empty.
    python3 installer-files.py build-windows/LantoShut > installer-files.nsh
"""
import os
import sys


def main(dist):
    files, folders = [], []
    for here, dirs, names in os.walk(dist):
        dirs.sort()
        rel = os.path.relpath(here, dist)
        rel = "" if rel == "." else rel.replace("/", "\\")
        if rel:
            folders.append(rel)
        files.extend((rel, os.path.join(here, name)) for name in sorted(names))

    def inst(rel):
        return "$INSTDIR" + ("\\" + rel if rel else "")

    print("!macro InstallFiles")
    current = None
    for rel, path in files:
        if rel != current:
            print('    SetOutPath "%s"' % inst(rel))
            current = rel
        print('    File "%s"' % path)
    print('    SetOutPath "$INSTDIR"')
    print("!macroend")
    print("!macro RemoveFiles")
    for rel, path in files:
        print('    Delete "%s\\%s"' % (inst(rel), os.path.basename(path)))
    for rel in sorted(folders, key=lambda f: -f.count("\\")):
        print('    RMDir "%s"' % inst(rel))
    print("!macroend")


if __name__ == "__main__":
    main(sys.argv[1])
