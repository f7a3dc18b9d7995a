#!/usr/bin/python3
"""Reads the windows of Vellumar and Natalog through AT-SPI, as a screen reader would, and drives them by
the accessible actions of their buttons. Under Wayland a client sees neither other clients' windows nor
their places, so the accessibility tree is how an outside program finds and presses them.

Usage: atspi_windows.py main             Vellumar's main window: a frame with its buttons, search field and list
       atspi_windows.py open-about       its "О программе" button opens that dialog
       atspi_windows.py close-about      the dialog's "Закрыть" closes it, the main window stays
       atspi_windows.py ask-delete       its "Удалить" asks "Удалить запись?" in a message box
       atspi_windows.py answer-no        its "Нет" closes the box and keeps the contacts
       atspi_windows.py reminder         Natalog's reminder: a frame announcing today's birthday
       atspi_windows.py close-reminder   its "Закрыть" hides it
       atspi_windows.py count APP TITLE  prints how many shown windows titled TITLE APP has
Exits 1 with a line starting "FAIL:" on the first check that does not hold."""
import sys
import time
import warnings

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402

MAIN_TITLE = "Vellumar v4.0"
MAIN_BUTTONS = ["Добавить", "Изменить", "Посмотреть", "Удалить", "Отчёты", "Настройки", "О программе"]
REMINDER_TITLE = "Информация о днях рождения"


class CheckFailed(Exception):
    pass


def expect(condition, message):
    if not condition:
        raise CheckFailed(message)


def wait_for(seconds, probe):
    """Polls probe until it returns something true; the tree is read afresh each time."""
    end = time.monotonic() + seconds
    while True:
        result = probe()
        if result or time.monotonic() >= end:
            return result
        time.sleep(0.25)


def fresh(accessible):
    # The library caches children and states; a window that came or went must be read anew.
    accessible.clear_cache()
    return accessible


def children(accessible):
    fresh(accessible)
    found = []
    for index in range(accessible.get_child_count()):
        child = accessible.get_child_at_index(index)
        if child is not None:
            found.append(child)
    return found


def application(name):
    for app in children(Atspi.get_desktop(0)):
        try:
            if app.get_name() == name:
                return app
        except GLib.Error:
            continue  # an application that ended while the desktop was read
    return None


def showing(accessible):
    return fresh(accessible).get_state_set().contains(Atspi.StateType.SHOWING)


def shown_with_title(window, title):
    try:
        return window.get_name() == title and showing(window)
    except GLib.Error:
        return False  # a window that went while it was read


# An application's children are its top-level windows, whatever each says it is.
def windows(app, title):
    return [w for w in children(app) if shown_with_title(w, title)]


def window_of(app_name, title, seconds, accept=lambda window: True):
    def probe():
        app = application(app_name)
        found = [w for w in windows(app, title) if accept(w)] if app is not None else []
        return found[0] if found else None

    window = wait_for(seconds, probe)
    expect(window is not None, f"no shown window '{title}' of the application '{app_name}' within {seconds} s")
    return window


def descendants(accessible):
    for child in children(accessible):
        yield child
        yield from descendants(child)


def find(window, role, name=None):
    for accessible in descendants(window):
        if accessible.get_role() == role and (name is None or accessible.get_name() == name):
            return accessible
    return None


def press(button):
    expect("Action" in button.get_interfaces(), f"button '{button.get_name()}' offers no action")
    with warnings.catch_warnings():
        # The replacement, Action.get_name, is hidden by Accessible.get_name in the Python binding.
        warnings.simplefilter("ignore", DeprecationWarning)
        names = [button.get_action_name(i) for i in range(button.get_n_actions())]
    expect("Press" in names, f"button '{button.get_name()}' has no Press action, only {names}")
    button.do_action(names.index("Press"))


def text_of(accessible):
    if "Text" not in accessible.get_interfaces():
        return ""
    return accessible.get_text(0, accessible.get_character_count())


def extents(window):
    box = window.get_extents(Atspi.CoordType.SCREEN)
    return f"{box.width}x{box.height} at {box.x},{box.y}"


def check_main_window():
    window = window_of("Vellumar", MAIN_TITLE, 20)
    expect(window.get_role() == Atspi.Role.FRAME, f"main window is a {window.get_role_name()}, not a frame")
    print(f"ok: main window '{MAIN_TITLE}' shown, {extents(window)}")
    for name in MAIN_BUTTONS:
        button = find(window, Atspi.Role.PUSH_BUTTON, name)
        expect(button is not None, f"no button '{name}'")
        expect(button.get_state_set().contains(Atspi.StateType.ENABLED), f"button '{name}' is disabled")
    print(f"ok: buttons {', '.join(MAIN_BUTTONS)}")
    search = find(window, Atspi.Role.PANEL, "Поиск записи")
    expect(search is not None, "no frame 'Поиск записи'")
    field = find(search, Atspi.Role.TEXT, "Поиск записи")
    expect(field is not None, "no text field named 'Поиск записи'")
    expect(field.get_state_set().contains(Atspi.StateType.EDITABLE), "the search field is not editable")
    print("ok: editable search field in 'Поиск записи'")
    names = wait_for(10, lambda: list_names(window))
    expect(names == ["Иванов Иван Иванович", "Петров Пётр"], f"the list shows {names}")
    print(f"ok: the list shows {names}")


# The names of the list's rows: its first column, the one shown.
def list_names(window):
    table = find(window, Atspi.Role.TABLE)
    expect(table is not None and "Table" in table.get_interfaces(), "no contact list")
    return [table.get_accessible_at(row, 0).get_name() for row in range(table.get_n_rows())]


# The main window, not a message box that has the same caption.
def main_window():
    return window_of("Vellumar", MAIN_TITLE, 10, lambda window: window.get_role() != Atspi.Role.ALERT)


def question_box():
    return window_of("Vellumar", MAIN_TITLE, 10, lambda window: window.get_role() == Atspi.Role.ALERT)


def ask_to_delete():
    press(find(main_window(), Atspi.Role.PUSH_BUTTON, "Удалить"))
    box = question_box()
    expect(find(box, Atspi.Role.LABEL, "Удалить запись?") is not None, "the question box does not ask 'Удалить запись?'")
    for name in ["Да", "Нет"]:
        expect(find(box, Atspi.Role.PUSH_BUTTON, name) is not None, f"no button '{name}' in the question box")
    print(f"ok: 'Удалить' asks 'Удалить запись?' in an alert with 'Да' and 'Нет', {extents(box)}")


def answer_no():
    app = application("Vellumar")
    press(find(question_box(), Atspi.Role.PUSH_BUTTON, "Нет"))
    gone = wait_for(10, lambda: all(w.get_role() != Atspi.Role.ALERT for w in windows(app, MAIN_TITLE)))
    expect(gone, "'Нет' did not close the question box")
    names = list_names(main_window())
    expect(names == ["Иванов Иван Иванович", "Петров Пётр"], f"after 'Нет' the list shows {names}")
    print("ok: 'Нет' closed the question, both contacts are kept")


def open_about_dialog():
    press(find(main_window(), Atspi.Role.PUSH_BUTTON, "О программе"))
    dialog = window_of("Vellumar", "О программе", 10)
    expect(dialog.get_role() == Atspi.Role.DIALOG, f"'О программе' is a {dialog.get_role_name()}, not a dialog")
    expect(find(dialog, Atspi.Role.LABEL, "Сайт программы:") is not None, "no label 'Сайт программы:' in the dialog")
    print(f"ok: 'О программе' opened by the button's Press action, {extents(dialog)}")


def close_about_dialog():
    app = application("Vellumar")
    dialog = window_of("Vellumar", "О программе", 10)
    press(find(dialog, Atspi.Role.PUSH_BUTTON, "Закрыть"))
    expect(wait_for(10, lambda: not windows(app, "О программе")), "'Закрыть' did not close 'О программе'")
    expect(windows(app, MAIN_TITLE), "the main window went with the dialog")
    print("ok: 'Закрыть' closed the dialog, the main window stays")


def check_reminder():
    window = window_of("Natalog", REMINDER_TITLE, 30)
    expect(window.get_role() == Atspi.Role.FRAME, f"the reminder is a {window.get_role_name()}, not a frame")
    text = find(window, Atspi.Role.TEXT)
    expect(text is not None, "no text in the reminder")
    content = text_of(text)
    expect("Иванов Иван Иванович" in content, f"today's birthday missing from the reminder: {content!r}")
    expect("Удалённый" not in content, "a deleted contact is announced")
    print(f"ok: reminder '{REMINDER_TITLE}' shown, {extents(window)}, announces Иванов Иван Иванович")


def close_reminder():
    app = application("Natalog")
    window = window_of("Natalog", REMINDER_TITLE, 10)
    press(find(window, Atspi.Role.PUSH_BUTTON, "Закрыть"))
    expect(wait_for(10, lambda: not windows(app, REMINDER_TITLE)), "'Закрыть' did not hide the reminder")
    print("ok: 'Закрыть' hid the reminder")


COMMANDS = {
    "main": check_main_window,
    "open-about": open_about_dialog,
    "close-about": close_about_dialog,
    "ask-delete": ask_to_delete,
    "answer-no": answer_no,
    "reminder": check_reminder,
    "close-reminder": close_reminder,
}


def main(args):
    Atspi.init()
    try:
        if args[:1] == ["count"] and len(args) == 3:
            app = application(args[1])
            print(len(windows(app, args[2])) if app is not None else 0)
        elif len(args) == 1 and args[0] in COMMANDS:
            COMMANDS[args[0]]()
        else:
            print(__doc__, file=sys.stderr)
            return 2
    except CheckFailed as failure:
        print(f"FAIL: {failure}")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
