#!/usr/bin/python3
"""Vellumar's sync from the command line, as a scheduled job runs it, against a real Radicale.

A book of 150 contacts made by `Vellumar --import`, the account set up by `--sync-setup`, then
`--sync` killed with SIGKILL at random moments while a phone adds cards of its own; after each kill the
book and the collection hold no contact twice, and a last sync brings both sides to the same contacts.
Then the exit codes: a wrong password, the server down (the book's bytes untouched), and no secret
store at all. No display is reachable; the password always comes on standard input.

Usage: sync_kill_e2e.py <Vellumar program file>
SYNC_KILL_SEED=<number> repeats the kill moments of an earlier run (each run prints its seed).
"""

import csv
import io
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from radicale_fixture import RadicaleServer  # noqa: E402

BUILT = ""
CONTACTS = 150
PHONE_CARDS = 12
KILLS = 6
COMMAND_SECONDS = 300  # only so that a hang ends the test instead of blocking ctest

LIST_CARDS = '<?xml version="1.0"?><propfind xmlns="DAV:"><prop><getetag/></prop></propfind>'
FAMILIES = ["Андреев", "Борисов", "Васильев", "Григорьев", "Дмитриев", "Ёлкин", "Жуков", "Зайцев", "Ильин",
            "Козлов", "Лебедев", "Морозов", "Новиков", "Орлов", "Павлов"]
GIVEN = ["Аркадий", "Богдан", "Всеволод", "Глеб", "Денис", "Ефим", "Захар", "Игнат", "Кирилл", "Лев"]


def card(uid, family, given, lines=()):
    text = ["BEGIN:VCARD", "VERSION:3.0", f"UID:{uid}", f"N:{family};{given};;;", f"FN:{given} {family}"]
    return "\r\n".join(text + list(lines) + ["END:VCARD", ""])


def book_cards():
    """150 different Cyrillic names, each with a phone, an e-mail and a birthday."""
    cards = []
    for i in range(CONTACTS):
        family = f"{FAMILIES[i % len(FAMILIES)]}-{i // len(FAMILIES) + 1}"
        given = GIVEN[i % len(GIVEN)]
        cards.append(card(f"book-{i}", family, given,
                          [f"TEL;TYPE=CELL:+7 900 {i:03d}-00-00", f"EMAIL:c{i}@example.org",
                           f"BDAY:19{50 + i % 50}-{1 + i % 12:02d}-{1 + i % 28:02d}"]))
    return cards


class Book:
    """A program folder holding Vellumar, so its book is there, with a home of its own."""

    def __init__(self, work):
        self.folder = os.path.join(work, "book")
        os.mkdir(self.folder)
        self.program = os.path.join(self.folder, "Vellumar")
        shutil.copy(BUILT, self.program)
        home = os.path.join(work, "home")
        runtime = os.path.join(work, "run")
        os.mkdir(home)
        os.mkdir(runtime, 0o700)
        self.env = {key: value for key, value in os.environ.items()
                    if key not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS")}
        self.env.update({"HOME": home, "XDG_RUNTIME_DIR": runtime, "XDG_DATA_HOME": os.path.join(home, "data"),
                         "XDG_CONFIG_HOME": os.path.join(home, "config"), "LANG": "C.UTF-8"})

    def start(self, *arguments, env=None):
        return subprocess.Popen([self.program, *arguments], cwd="/", env=env or self.env, stdin=subprocess.PIPE,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)

    def run(self, *arguments, password=None, env=None):
        """Runs a command to its end; returns (exit status, standard error)."""
        process = self.start(*arguments, env=env)
        stdin = b"" if password is None else (password + "\n").encode("utf-8")
        _, err = process.communicate(stdin, timeout=COMMAND_SECONDS)
        return process.returncode, err.decode("utf-8", "replace")

    def names(self):
        """The names of the book's contacts, from its CSV export."""
        path = os.path.join(os.path.dirname(self.folder), "book.csv")
        status, err = self.run("--export", path)
        if status != 0:
            raise AssertionError(f"export: {status} {err}")
        with open(path, encoding="utf-8-sig", newline="") as file:
            rows = list(csv.reader(file))
        return [row[0] for row in rows[1:]]

    def bytes(self, name):
        with open(os.path.join(self.folder, name), "rb") as file:
            return file.read()


def unfolded(body):
    return re.sub(r"\r?\n[ \t]", "", body.decode("utf-8"))


def name_of(body):
    """The contact's name as the book forms it: family, given and further names from N."""
    for line in unfolded(body).splitlines():
        if line.startswith("N:") or line.startswith("N;"):
            parts = line.split(":", 1)[1].split(";")
            return " ".join(part for part in parts[:3] if part)
    return ""


def server_names(server):
    """The names of every card in the collection: PROPFIND for the list, then a GET of each card."""
    status, _, body = server.request("PROPFIND", server.book_path("contacts"), LIST_CARDS, {"Depth": "1"})
    if status != 207:
        raise AssertionError(f"PROPFIND: {status}")
    names = []
    for href in ET.fromstring(body).iter("{DAV:}href"):
        if href.text.rstrip("/") == server.book_path("contacts").rstrip("/"):
            continue
        status, _, card_body = server.request("GET", href.text)
        if status != 200:
            raise AssertionError(f"GET {href.text}: {status}")
        names.append(name_of(card_body))
    return names


def doubles(names):
    return sorted({name for name in names if names.count(name) > 1})


class SyncKillEndToEnd(unittest.TestCase):
    def setUp(self):
        self.work = tempfile.mkdtemp(prefix="vellumar-sync-kill-")
        self.addCleanup(shutil.rmtree, self.work, True)
        self.server = RadicaleServer()
        self.server.start()
        self.addCleanup(self.server.stop)
        self.book = Book(self.work)
        vcf = os.path.join(self.work, "book.vcf")
        with open(vcf, "w", encoding="utf-8", newline="") as file:
            file.write("".join(book_cards()))
        status, err = self.book.run("--import", vcf)
        self.assertEqual(status, 0, err)
        self.assertIn(f"Добавлено контактов: {CONTACTS}", err)
        status, err = self.book.run("--sync-setup", self.server.url, self.server.user, "--password-stdin",
                                    password=self.server.password)
        self.assertEqual(status, 0, err)
        self.assertIn(self.server.book_url("contacts"), err)

    def phone_adds(self, index):
        href = self.server.book_path("contacts") + f"phone-{index}.vcf"
        body = card(f"phone-{index}", f"Телефонов-{index}", "Фёдор", [f"TEL:+7 999 {index:03d}-00-00"])
        status, _, _ = self.server.request("PUT", href, body, {"Content-Type": "text/vcard; charset=utf-8",
                                                               "If-None-Match": "*"})
        self.assertEqual(status, 201)

    def test_killed_syncs_then_one_to_the_end(self):
        seed = int(os.environ.get("SYNC_KILL_SEED", time.time_ns() % 1000000))
        print(f"kill moments from SYNC_KILL_SEED={seed}", flush=True)
        moments = random.Random(seed)
        phone_added = 0
        for kill in range(KILLS):
            while phone_added < PHONE_CARDS * (kill + 1) // KILLS:
                self.phone_adds(phone_added)
                phone_added += 1
            process = self.book.start("--sync", "--password-stdin")
            process.stdin.write((self.server.password + "\n").encode("utf-8"))
            process.stdin.close()
            delay = moments.uniform(0.05, 2.5)
            try:
                process.wait(delay)
                print(f"sync {kill + 1} ended by itself within {delay:.2f} s: {process.returncode}", flush=True)
            except subprocess.TimeoutExpired:
                process.send_signal(signal.SIGKILL)
                process.wait()
                print(f"sync {kill + 1} killed after {delay:.2f} s", flush=True)
            book, server = self.book.names(), server_names(self.server)
            print(f"  then {len(book)} contacts in the book, {len(server)} cards on the server", flush=True)
            process.stdout.close()
            process.stderr.close()
            with self.subTest(after_kill=kill + 1):
                self.assertEqual(doubles(book), [])
                self.assertEqual(doubles(server), [])

        status, err = self.book.run("--sync", "--password-stdin", password=self.server.password)
        self.assertEqual(status, 0, err)
        book = self.book.names()
        self.assertEqual(len(book), CONTACTS + PHONE_CARDS)
        self.assertEqual(doubles(book), [])
        self.assertEqual(sorted(server_names(self.server)), sorted(book))
        self.assertIn("Телефонов-0 Фёдор", book)

        status, err = self.book.run("--sync", "--password-stdin", password=self.server.password)
        self.assertEqual(status, 0, err)
        self.assertIn("В книжке: добавлено 0, изменено 0, удалено 0.", err)
        self.assertIn("На сервере: добавлено 0, изменено 0, удалено 0.", err)

    def test_failures_leave_the_book_as_it_was(self):
        status, err = self.book.run("--sync", "--password-stdin", password=self.server.password)
        self.assertEqual(status, 0, err)
        self.phone_adds(0)
        base, ledger = self.book.bytes("Base.dat"), self.book.bytes("Sync.json")

        status, err = self.book.run("--sync", "--password-stdin", password="неверный")
        self.assertNotEqual(status, 0)
        self.assertIn("не принял имя пользователя или пароль", err)
        self.assertNotIn("неверный", err)
        self.assertEqual(self.book.bytes("Base.dat"), base)

        self.server.stop_server()
        status, err = self.book.run("--sync", "--password-stdin", password=self.server.password)
        self.assertNotEqual(status, 0)
        self.assertIn("не принимает соединения", err)
        self.assertEqual(self.book.bytes("Base.dat"), base)
        self.assertEqual(self.book.bytes("Sync.json"), ledger)

        self.server.start_server()
        status, err = self.book.run("--sync", "--password-stdin", password=self.server.password)
        self.assertEqual(status, 0, err)
        self.assertIn("Телефонов-0 Фёдор", self.book.names())

    def test_no_secret_store_without_password_stdin(self):
        bus = self.private_bus()
        for where, bus_address in (("no session bus", None), ("a session bus without a secret service", bus)):
            with self.subTest(where):
                env = dict(self.book.env)
                if bus_address:
                    env["DBUS_SESSION_BUS_ADDRESS"] = bus_address
                base = self.book.bytes("Base.dat")
                status, err = self.book.run("--sync", env=env)
                self.assertNotEqual(status, 0)
                self.assertIn("--password-stdin", err)
                self.assertEqual(self.book.bytes("Base.dat"), base)

    def private_bus(self):
        """A session bus of our own that starts no services: no secret store is activated on it."""
        config = os.path.join(self.work, "bus.conf")
        with open(config, "w", encoding="utf-8") as file:
            file.write('<busconfig><type>session</type><listen>unix:dir=' + self.work + '</listen>'
                       '<auth>EXTERNAL</auth><policy context="default"><allow send_destination="*"/>'
                       '<allow own="*"/></policy></busconfig>')
        bus = subprocess.Popen(["dbus-daemon", "--config-file", config, "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=self.book.env)
        self.addCleanup(bus.stdout.close)
        self.addCleanup(bus.wait)
        self.addCleanup(bus.terminate)
        address = bus.stdout.readline().decode().strip()
        self.assertTrue(address)
        return address

if __name__ == "__main__":
    BUILT = os.path.abspath(sys.argv.pop(1))
    unittest.main(verbosity=2)
