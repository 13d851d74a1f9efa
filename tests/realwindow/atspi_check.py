#!/usr/bin/python3
"""Drives the program through AT-SPI, as a screen reader or a voice control
does, and checks what they hear and what their actions do:
- a Press on ヘルプ or Second returns at once (within a second);
- the SecondStage clock box raises at most ten events in five seconds;
- while Help is open, the main window's buttons are heard as disabled and a
  Press on them does nothing (Load does not run, Second does not open).
Run inside its own D-Bus session (dbus-run-session) with DISPLAY set.
Usage: atspi_check.py <orinote> <book folder>
"""
import os
import subprocess
import sys
import time

EXE, BOOKS = sys.argv[1], sys.argv[2]
failures = []


def check(condition, what):
    print(('ok   ' if condition else 'FAIL ') + what)
    if not condition:
        failures.append(what)


# The accessibility bus must be up before pyatspi connects to it.
launcher = subprocess.Popen(['/usr/libexec/at-spi-bus-launcher', '--launch-immediately'],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
time.sleep(1)
import pyatspi  # noqa: E402
from gi.repository import GLib  # noqa: E402

env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON='1', QT_QPA_PLATFORM='xcb')
program = subprocess.Popen([EXE], cwd=BOOKS, env=env)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.get_process_id() == program.pid:
            return app
    return None


def wait_for(find, limit=10.0):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        found = find()
        if found is not None:
            return found
        time.sleep(0.1)
    return None


def frame(title):
    app = application()
    if app is None:
        return None
    for window in app:
        if window is not None and window.name == title and window.getState().contains(pyatspi.STATE_SHOWING):
            return window
    return None


def control(window, name, role='push button', description=None):
    pending = [window]
    while pending:
        node = pending.pop(0)
        if node is None:
            continue
        if node.name == name and node.getRoleName() == role and \
                (description is None or node.description == description):
            return node
        pending.extend(node)
    return None


def press(button):
    """Seconds until the Press action returns (refused or not)."""
    start = time.monotonic()
    try:
        button.queryAction().doAction(0)
    except GLib.GError as refused:
        print(f'     (refused: {refused.message})')
    return time.monotonic() - start


def enabled(node):
    return node.getState().contains(pyatspi.STATE_ENABLED)


try:
    main = wait_for(lambda: frame('Orinote Vre3.01'), 20)
    check(main is not None, 'the main window is there for screen readers')
    if main is None:
        raise SystemExit(1)

    took = press(control(main, 'Second'))
    check(took < 1.0, f'a Press on Second returns at once ({took:.2f} s)')
    second = wait_for(lambda: frame('Orinote Vre3.01　　SecondStage'))
    check(second is not None, 'SecondStage opened')
    clock = control(second, '時刻', 'text', '2列目')
    check(clock is not None, 'the clock box is there')
    heard = []

    def listen(event):
        if event.source == clock:
            heard.append(event.type)

    pyatspi.Registry.registerEventListener(listen, 'object')
    GLib.timeout_add(5000, lambda: pyatspi.Registry.stop())
    pyatspi.Registry.start()
    pyatspi.Registry.deregisterEventListener(listen, 'object')
    check(len(heard) <= 10, f'the clock box raised {len(heard)} events in 5 s (at most 10): '
          + ', '.join(sorted(set(heard))))
    press(control(second, '終了'))
    check(wait_for(lambda: None if frame('Orinote Vre3.01　　SecondStage') else True) is not None,
          'SecondStage closed by its Exit')

    took = press(control(main, 'ヘルプ'))
    check(took < 1.0, f'a Press on ヘルプ returns at once ({took:.2f} s)')
    help_window = wait_for(lambda: frame('ヘルプ'))
    check(help_window is not None, 'Help opened')
    load = control(main, '読込')
    check(not enabled(load), '読込 behind Help is heard as disabled')
    press(load)
    press(control(main, 'Second'))
    time.sleep(0.5)
    check(frame('Orinote Vre3.01　　SecondStage') is None, 'a Press on Second behind Help opened nothing')
    press(control(help_window, '閉じる'))
    check(wait_for(lambda: None if frame('ヘルプ') else True) is not None, 'Help closed by 閉じる')
    time.sleep(0.3)
    check(enabled(load), '読込 is enabled again')
    check(not enabled(control(main, '登録')), 'Load did not run behind Help (登録 stays disabled)')
    check(not any(name.endswith('.data') for name in os.listdir(BOOKS)), 'no book file was written')
    press(control(main, '終了'))
    program.wait(10)
    check(program.returncode == 0, 'Exit ended the program')
finally:
    if program.poll() is None:
        program.kill()
    launcher.terminate()

sys.exit(1 if failures else 0)
