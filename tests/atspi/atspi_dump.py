#!/usr/bin/python3
"""Prints what a screen reader finds of one program over the accessibility bus (AT-SPI): one line
per object, "depth|role|name|description|states", states as AT-SPI numbers of the set ones.
Waits up to TIMEOUT seconds for the program (by its AT-SPI name) to appear with a window whose
subtree holds an object named NEEDLE; with PRESS, first does the first action of the object so
named (a page tab, a button), as a reader's user would, and reads again.
Usage: atspi_dump.py PROGRAM NEEDLE [TIMEOUT [PRESS]]"""

import sys
import time

import dbus

ACCESSIBLE = "org.a11y.atspi.Accessible"
PROPERTIES = "org.freedesktop.DBus.Properties"


def a11y_bus():
    session = dbus.SessionBus()
    address = session.get_object("org.a11y.Bus", "/org/a11y/bus").GetAddress(dbus_interface="org.a11y.Bus")
    return dbus.bus.BusConnection(str(address))


def node(bus, ref):
    return bus.get_object(str(ref[0]), str(ref[1]), introspect=False)


def prop(obj, name):
    return obj.Get(ACCESSIBLE, name, dbus_interface=PROPERTIES)


def states(obj):
    words = obj.GetState(dbus_interface=ACCESSIBLE)
    return [i * 32 + b for i, w in enumerate(words) for b in range(32) if int(w) & (1 << b)]


def walk(bus, ref, depth, out, seen, refs=None):
    key = (str(ref[0]), str(ref[1]))
    if key in seen or depth > 40:
        return
    seen.add(key)
    obj = node(bus, ref)
    try:
        role = int(obj.GetRole(dbus_interface=ACCESSIBLE))
        name = str(prop(obj, "Name"))
        description = str(prop(obj, "Description"))
        state = states(obj)
        children = obj.GetChildren(dbus_interface=ACCESSIBLE)
    except dbus.DBusException:
        return
    flat = lambda text: text.replace("\n", " ").replace("|", "/")
    out.append("%d|%d|%s|%s|%s" % (depth, role, flat(name), flat(description), ",".join(map(str, state))))
    if refs is not None and role in (37, 43):  # a page tab, a push button
        refs.setdefault(name, ref)
    for child in children:
        walk(bus, child, depth + 1, out, seen, refs)


def main():
    program, needle = sys.argv[1], sys.argv[2]
    timeout = float(sys.argv[3]) if len(sys.argv) > 3 else 30
    press = sys.argv[4] if len(sys.argv) > 4 else None
    bus = a11y_bus()
    root = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
    deadline = time.time() + timeout
    lines = []
    while time.time() < deadline:
        for app in node(bus, root).GetChildren(dbus_interface=ACCESSIBLE):
            try:
                if str(prop(node(bus, app), "Name")) != program:
                    continue
            except dbus.DBusException:
                continue
            lines = []
            refs = {}
            walk(bus, app, 0, lines, set(), refs)
            if press and press in refs:
                node(bus, refs[press]).DoAction(0, dbus_interface="org.a11y.atspi.Action")
                press = None
                time.sleep(1)
                continue
            if press is None and any(line.split("|")[2] == needle for line in lines):
                print("\n".join(lines))
                return 0
        time.sleep(0.2)
    print("\n".join(lines))
    names = []
    for app in node(bus, root).GetChildren(dbus_interface=ACCESSIBLE):
        try:
            names.append(str(prop(node(bus, app), "Name")))
        except dbus.DBusException:
            names.append("?")
    print("no object named %r in %s within %g s (programs: %s)" % (needle, program, timeout, ", ".join(names)),
          file=sys.stderr)
    return 1


if __name__ == "__main__":
    sys.exit(main())
