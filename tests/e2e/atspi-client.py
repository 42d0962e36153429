#!/usr/bin/python3
"""A screen reader's view of a running program, through AT-SPI.

  atspi-client.py tree PID          the program's tree as JSON: role, name,
                                    description, whether focused, children
  atspi-client.py press PID NAME    runs the "Press" action of the push button NAME
  atspi-client.py focused PID NAME  waits until NAME has the focus; prints the
                                    focused object as JSON (without children)

Waits up to ATSPI_WAIT seconds (default 60) for the program to appear on the
accessibility bus; exits 1 when something is not there in time.
"""

import json
import os
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi  # noqa: E402

WAIT = float(os.environ.get("ATSPI_WAIT", "60"))


def application(pid, deadline):
    # The program registers once its window exists; until then it is not listed.
    while True:
        desktop = Atspi.get_desktop(0)
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            if app is not None and app.get_process_id() == pid and app.get_child_count() > 0:
                return app
        if time.monotonic() > deadline:
            sys.exit("no application of process %d on the accessibility bus" % pid)
        time.sleep(0.1)


def children(acc):
    return [acc.get_child_at_index(i) for i in range(acc.get_child_count())]


def walk(acc):
    yield acc
    for child in children(acc):
        yield from walk(child)


def describe(acc, deep=True):
    node = {
        "role": acc.get_role_name(),
        "name": acc.get_name(),
        "description": acc.get_description(),
        "focused": acc.get_state_set().contains(Atspi.StateType.FOCUSED),
    }
    if deep:
        node["children"] = [describe(c) for c in children(acc)]
    return node


def button(app, name):
    for acc in walk(app):
        if acc.get_role() == Atspi.Role.PUSH_BUTTON and acc.get_name() == name:
            return acc
    sys.exit("no push button named %r" % name)


def press(acc):
    action = acc.get_action_iface()
    for i in range(action.get_n_actions()):
        if action.get_action_name(i) == "Press":
            return action.do_action(i)
    sys.exit("the button has no Press action")


def focused(app):
    for acc in walk(app):
        if acc.get_state_set().contains(Atspi.StateType.FOCUSED):
            return acc
    return None


def main(argv):
    if len(argv) < 3 or argv[1] not in ("tree", "press", "focused"):
        sys.exit(__doc__)
    deadline = time.monotonic() + WAIT
    app = application(int(argv[2]), deadline)
    if argv[1] == "tree":
        print(json.dumps(describe(app), ensure_ascii=False))
    elif argv[1] == "press":
        if not press(button(app, argv[3])):
            sys.exit("the Press action failed")
    else:
        while True:
            app.clear_cache()  # states are read afresh, not as first seen
            acc = focused(app)
            if (acc is not None and acc.get_name() == argv[3]) or time.monotonic() > deadline:
                break
            time.sleep(0.1)
        print(json.dumps(describe(acc, deep=False) if acc else None, ensure_ascii=False))


if __name__ == "__main__":
    main(sys.argv)
