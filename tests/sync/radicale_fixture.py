#!/usr/bin/python3
"""A Radicale server for the sync tests, on 127.0.0.1, in a private temporary folder.

As a module (Debian's /usr/bin/python3, which has the radicale package):

    with RadicaleServer(books=["contacts"], tls=False) as server:
        server.url            # "http://127.0.0.1:PORT/"
        server.user, server.password
        server.book_url("contacts")   # "http://127.0.0.1:PORT/anna/contacts/"
        server.request("PUT", server.book_url("contacts") + "a.vcf", body, {"If-None-Match": "*"})
        server.certificate_sha256     # hex digits of the test certificate's SHA-256 (TLS only)
    # stopped and its folder removed here, also when the block raised

As a program, for tests in other languages:

    radicale_fixture.py [--tls] [--book NAME]... [--user NAME] [--password WORD]

prints one JSON line {"url", "user", "password", "books": {name: url}, "sha256", "ca_file"} on standard
output once the server answers, then serves until its standard input is closed (or it gets SIGTERM), and
then stops the server and removes the folder. A line "stop" on standard input takes the server down and
"start" brings it up again on the same port and storage; each is answered by {"done": "stop"|"start"}. If the fixture itself is killed, Radicale gets SIGTERM from
the kernel (PR_SET_PDEATHSIG), so no server outlives a test.

Passwords are in a plain htpasswd file (Radicale's htpasswd_encryption = plain): it needs no module beyond
radicale itself. TLS uses a key and a self-signed certificate for 127.0.0.1 made by `openssl` at start.
"""

import argparse
import base64
import ctypes
import hashlib
import http.client
import json
import os
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import time

PR_SET_PDEATHSIG = 1
START_SECONDS = 30

MKCOL_ADDRESSBOOK = """<?xml version="1.0" encoding="utf-8"?>
<D:mkcol xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:carddav">
 <D:set><D:prop>
  <D:resourcetype><D:collection/><C:addressbook/></D:resourcetype>
  <D:displayname>{name}</D:displayname>
 </D:prop></D:set>
</D:mkcol>
"""


def _die_with_parent():
    ctypes.CDLL("libc.so.6", use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def _free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class RadicaleServer:
    def __init__(self, books=("contacts",), user="anna", password="Пароль-1", tls=False):
        self.user = user
        self.password = password
        self.tls = tls
        self.books = list(books)
        self.certificate_sha256 = ""
        self.ca_file = ""
        self.folder = tempfile.mkdtemp(prefix="vellumar-radicale-")
        self.process = None
        self.port = 0

    # --- life -------------------------------------------------------------------------------------

    def __enter__(self):
        try:
            self.start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def start(self):
        if self.tls:
            self._make_certificate()
        with open(os.path.join(self.folder, "users"), "w", encoding="utf-8") as users:
            users.write(f"{self.user}:{self.password}\n")
        for attempt in range(3):  # a port found free may be taken before Radicale binds it
            self.port = _free_port()
            if self._launch():
                break
        else:
            raise RuntimeError("Radicale did not start:\n" + self.log())
        for book in self.books:
            self.make_book(book)

    def stop(self):
        self.stop_server()
        if self.folder:
            shutil.rmtree(self.folder, ignore_errors=True)
            self.folder = ""

    def stop_server(self):
        """Stops Radicale as a server going down does; its storage stays for start_server()."""
        if self.process is not None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
            self.process = None

    def start_server(self):
        """Starts Radicale again on the same port and storage, as a server coming back up does."""
        if self.process is None and not self._launch():
            raise RuntimeError("Radicale did not start again:\n" + self.log())

    def log(self):
        try:
            with open(os.path.join(self.folder, "radicale.log"), encoding="utf-8", errors="replace") as log:
                return log.read()
        except OSError:
            return ""

    # --- addresses and requests ---------------------------------------------------------------------

    @property
    def url(self):
        return f"{'https' if self.tls else 'http'}://127.0.0.1:{self.port}/"

    def book_url(self, name):
        return f"{self.url}{self.user}/{name}/"

    def book_path(self, name):
        return f"/{self.user}/{name}/"

    def request(self, method, url_or_path, body=b"", headers=None, password=None):
        """One request as a plain HTTP client (a phone) makes it; returns (status, headers, body)."""
        path = url_or_path.split(f":{self.port}", 1)[-1] if "://" in url_or_path else url_or_path
        if self.tls:
            context = ssl.create_default_context(cafile=self.ca_file)
            connection = http.client.HTTPSConnection("127.0.0.1", self.port, context=context, timeout=60)
        else:
            connection = http.client.HTTPConnection("127.0.0.1", self.port, timeout=60)
        credentials = f"{self.user}:{password if password is not None else self.password}".encode("utf-8")
        all_headers = {"Authorization": "Basic " + base64.b64encode(credentials).decode("ascii")}
        all_headers.update(headers or {})
        if isinstance(body, str):
            body = body.encode("utf-8")
        try:
            connection.request(method, path, body=body, headers=all_headers)
            answer = connection.getresponse()
            return answer.status, dict(answer.getheaders()), answer.read()
        finally:
            connection.close()

    def make_book(self, name):
        """Creates an address book the way a CardDAV client does: extended MKCOL (RFC 5689)."""
        status, _, body = self.request("MKCOL", self.book_path(name), MKCOL_ADDRESSBOOK.format(name=name),
                                       {"Content-Type": "application/xml; charset=utf-8"})
        if status != 201:
            raise RuntimeError(f"MKCOL {name}: {status} {body!r}\n{self.log()}")

    # --- inside ---------------------------------------------------------------------------------------

    def _make_certificate(self):
        key = os.path.join(self.folder, "key.pem")
        self.ca_file = os.path.join(self.folder, "cert.pem")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2",
                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                        "-keyout", key, "-out", self.ca_file],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        with open(self.ca_file, encoding="ascii") as pem:
            der = ssl.PEM_cert_to_DER_cert(pem.read())
        self.certificate_sha256 = hashlib.sha256(der).hexdigest()

    def _write_config(self):
        ssl_lines = ""
        if self.tls:
            ssl_lines = (f"ssl = True\ncertificate = {self.ca_file}\n"
                         f"key = {os.path.join(self.folder, 'key.pem')}\n")
        config = (
            "[server]\n"
            f"hosts = 127.0.0.1:{self.port}\n"
            f"{ssl_lines}"
            "[auth]\n"
            "type = htpasswd\n"
            f"htpasswd_filename = {os.path.join(self.folder, 'users')}\n"
            "htpasswd_encryption = plain\n"
            "delay = 0\n"
            "[rights]\n"
            "type = owner_only\n"
            "[storage]\n"
            f"filesystem_folder = {os.path.join(self.folder, 'collections')}\n"
            "[web]\n"
            "type = none\n"
            "[logging]\n"
            "level = warning\n")
        with open(os.path.join(self.folder, "config"), "w", encoding="utf-8") as file:
            file.write(config)

    def _launch(self):
        self._write_config()
        with open(os.path.join(self.folder, "radicale.log"), "ab") as log:
            self.process = subprocess.Popen(
                ["/usr/bin/python3", "-m", "radicale", "--config", os.path.join(self.folder, "config")],
                stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=log, preexec_fn=_die_with_parent)
        if self._wait_until_answering():
            return True
        self.process.wait()
        self.process = None
        return False

    def _wait_until_answering(self):
        deadline = time.monotonic() + START_SECONDS
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                return False
            try:
                with socket.create_connection(("127.0.0.1", self.port), timeout=1):
                    return True
            except OSError:
                time.sleep(0.05)
        return False


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--tls", action="store_true")
    parser.add_argument("--book", action="append", default=[])
    parser.add_argument("--user", default="anna")
    parser.add_argument("--password", default="Пароль-1")
    arguments = parser.parse_args()
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    with RadicaleServer(arguments.book or ["contacts"], arguments.user, arguments.password,
                        arguments.tls) as server:
        print(json.dumps({"url": server.url, "user": server.user, "password": server.password,
                          "books": {name: server.book_url(name) for name in server.books},
                          "sha256": server.certificate_sha256, "ca_file": server.ca_file}),
              flush=True)
        # Until the test closes standard input or ends; "stop" and "start" lines take the server down
        # and up again on the same port and storage, each answered by a line once done.
        for line in sys.stdin:
            command = line.strip()
            if command == "stop":
                server.stop_server()
            elif command == "start":
                server.start_server()
            else:
                continue
            print(json.dumps({"done": command}), flush=True)


if __name__ == "__main__":
    main()
