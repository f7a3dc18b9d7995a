#!/usr/bin/python3
"""The Radicale fixture does what its users rely on: books made as CardDAV collections, conditional
writes honoured, the certificate it names is the one served, and nothing left behind after a failure."""

import hashlib
import os
import socket
import ssl
import sys
import unittest
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from radicale_fixture import RadicaleServer  # noqa: E402

CARD = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:u1\r\nFN:Ёлкин\r\nN:Ёлкин;;;;\r\nEND:VCARD\r\n"
LIST_BOOKS = ('<?xml version="1.0"?><propfind xmlns="DAV:"><prop><resourcetype/><displayname/></prop>'
              '</propfind>')


class RadicaleFixtureCheck(unittest.TestCase):
    def test_books_are_address_books(self):
        with RadicaleServer(books=["contacts", "work"]) as server:
            status, _, body = server.request("PROPFIND", f"/{server.user}/", LIST_BOOKS, {"Depth": "1"})
            self.assertEqual(status, 207)
            books = {}
            for response in ET.fromstring(body).iter("{DAV:}response"):
                types = response.find(".//{DAV:}resourcetype")
                if types is not None and types.find("{urn:ietf:params:xml:ns:carddav}addressbook") is not None:
                    books[response.findtext("{DAV:}href")] = response.findtext(".//{DAV:}displayname")
            self.assertEqual(books, {"/anna/contacts/": "contacts", "/anna/work/": "work"})
            self.assertEqual(server.book_url("work"), server.url + "anna/work/")

    def test_conditional_put_and_wrong_password(self):
        with RadicaleServer() as server:
            href = server.book_path("contacts") + "u1.vcf"
            headers = {"Content-Type": "text/vcard; charset=utf-8", "If-None-Match": "*"}
            self.assertEqual(server.request("PUT", href, CARD, headers)[0], 201)
            self.assertEqual(server.request("PUT", href, CARD, headers)[0], 412)
            self.assertEqual(server.request("GET", href, password="wrong")[0], 401)
            status, _, body = server.request("GET", href)
            self.assertEqual(status, 200)
            self.assertIn("FN:Ёлкин".encode("utf-8"), body)

    def test_certificate_is_the_one_served(self):
        with RadicaleServer(tls=True) as server:
            self.assertTrue(server.url.startswith("https://"))
            served = ssl.get_server_certificate(("127.0.0.1", server.port))
            self.assertEqual(hashlib.sha256(ssl.PEM_cert_to_DER_cert(served)).hexdigest(),
                             server.certificate_sha256)

    def test_failure_inside_stops_the_server(self):
        server = RadicaleServer()
        with self.assertRaises(ZeroDivisionError):
            with server:
                folder, port = server.folder, server.port
                self.assertTrue(os.path.isdir(folder))
                1 / 0
        self.assertFalse(os.path.exists(folder))
        with self.assertRaises(ConnectionRefusedError):
            socket.create_connection(("127.0.0.1", port), timeout=5).close()

    def test_server_down_and_up_keeps_its_cards(self):
        with RadicaleServer() as server:
            href = server.book_path("contacts") + "u1.vcf"
            self.assertEqual(server.request("PUT", href, CARD, {"Content-Type": "text/vcard"})[0], 201)
            url = server.url
            server.stop_server()
            with self.assertRaises(ConnectionRefusedError):
                server.request("GET", href)
            server.start_server()
            self.assertEqual(server.url, url)
            status, _, body = server.request("GET", href)
            self.assertEqual(status, 200)
            self.assertIn("FN:Ёлкин".encode("utf-8"), body)


if __name__ == "__main__":
    unittest.main()
