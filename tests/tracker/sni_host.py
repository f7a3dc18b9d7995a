#!/usr/bin/python3
"""A StatusNotifierWatcher with its host, as KDE Plasma or GNOME's AppIndicator extension run them, and a
small client that reads and drives a registered item, for the tracker's end-to-end run on a private bus.

    sni_host.py watch <file>           owns org.kde.StatusNotifierWatcher; writes each registered item
                                       as a line "<bus name> <object path>" to <file>
    sni_host.py properties <name> <path>    prints the item's properties, one "Key<TAB>value" a line
    sni_host.py menu <name> <path>          prints the labels of the item's menu entries, one a line
    sni_host.py click <name> <path> <label>  picks the menu entry <label> as a panel does
    sni_host.py pixmap <name> <path> <png>  writes the largest icon pixmap (ARGB32, network order) to
                                            <png>; prints "<width> <height> <opaque pixels> <colours>"
    sni_host.py activate <name> <path> <x> <y>   calls Activate(x, y) on the item
"""
import os
import struct
import sys
import zlib

import dbus
import dbus.service

WATCHER = "org.kde.StatusNotifierWatcher"
ITEM = "org.kde.StatusNotifierItem"
PROPERTIES = "org.freedesktop.DBus.Properties"

# dbus-python introspects methods and signals but not properties; Qt reads the host flag through an
# interface built from this text, so the properties must be in it.
WATCHER_XML = """<node>
 <interface name="org.kde.StatusNotifierWatcher">
  <method name="RegisterStatusNotifierItem"><arg name="service" type="s" direction="in"/></method>
  <method name="RegisterStatusNotifierHost"><arg name="service" type="s" direction="in"/></method>
  <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
  <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
  <property name="ProtocolVersion" type="i" access="read"/>
  <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
  <signal name="StatusNotifierItemUnregistered"><arg type="s"/></signal>
  <signal name="StatusNotifierHostRegistered"/>
  <signal name="StatusNotifierHostUnregistered"/>
 </interface>
 <interface name="org.freedesktop.DBus.Properties">
  <method name="Get"><arg type="s" direction="in"/><arg type="s" direction="in"/>
   <arg type="v" direction="out"/></method>
  <method name="GetAll"><arg type="s" direction="in"/><arg type="a{sv}" direction="out"/></method>
 </interface>
 <interface name="org.freedesktop.DBus.Introspectable">
  <method name="Introspect"><arg type="s" direction="out"/></method>
 </interface>
</node>"""


class Watcher(dbus.service.Object):
    def __init__(self, bus, record):
        super().__init__(bus, "/StatusNotifierWatcher")
        self.bus = bus
        self.record = record
        self.items = []
        self.hosts = []

    @dbus.service.method(WATCHER, in_signature="s", sender_keyword="sender")
    def RegisterStatusNotifierItem(self, service, sender=None):
        # An item names either its bus name or only its object path (then the sender is the bus name).
        name, path = (sender, service) if service.startswith("/") else (service, "/StatusNotifierItem")
        entry = name + path
        if entry not in self.items:
            self.items.append(entry)
            with open(self.record, "a", encoding="utf-8") as out:
                out.write(f"{name} {path}\n")
        self.StatusNotifierItemRegistered(entry)

    @dbus.service.method(WATCHER, in_signature="s")
    def RegisterStatusNotifierHost(self, service):
        if service not in self.hosts:
            self.hosts.append(service)
        self.StatusNotifierHostRegistered()

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemRegistered(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="s")
    def StatusNotifierItemUnregistered(self, service):
        pass

    @dbus.service.signal(WATCHER, signature="")
    def StatusNotifierHostRegistered(self):
        pass

    @dbus.service.signal(WATCHER, signature="")
    def StatusNotifierHostUnregistered(self):
        pass

    def all_properties(self):
        return {
            "RegisteredStatusNotifierItems": dbus.Array(self.items, signature="s"),
            "IsStatusNotifierHostRegistered": dbus.Boolean(bool(self.hosts)),
            "ProtocolVersion": dbus.Int32(0),
        }

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        return self.all_properties()[name]

    @dbus.service.method(PROPERTIES, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        return self.all_properties() if interface == WATCHER else {}

    @dbus.service.method("org.freedesktop.DBus.Introspectable", out_signature="s")
    def Introspect(self):
        return WATCHER_XML

    def forget(self, name):
        for entry in [entry for entry in self.items if entry.startswith(name + "/")]:
            self.items.remove(entry)
            self.StatusNotifierItemUnregistered(entry)


def watch(record):
    from dbus.mainloop.glib import DBusGMainLoop
    from gi.repository import GLib

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    watcher = Watcher(bus, record)
    # The host lives in this process, as it does in a panel: it registers before the watcher's name is
    # taken, so an item never sees a watcher without a host.
    host_name = f"org.kde.StatusNotifierHost-{os.getpid()}"
    keep = [dbus.service.BusName(host_name, bus)]
    watcher.RegisterStatusNotifierHost(host_name)
    keep.append(dbus.service.BusName(WATCHER, bus, do_not_queue=True))
    bus.add_signal_receiver(lambda name, old, new: new or watcher.forget(name), "NameOwnerChanged",
                            "org.freedesktop.DBus")
    with open(record + ".ready", "w", encoding="utf-8"):
        pass
    GLib.MainLoop().run()


def item(name, path):
    return dbus.SessionBus().get_object(name, path, introspect=False)


def show(value):
    if isinstance(value, dbus.Struct) or isinstance(value, (list, tuple)):
        return "(" + ", ".join(show(part) for part in value) + ")"
    if isinstance(value, dbus.Array):
        return "[" + ", ".join(show(part) for part in value) + "]"
    return str(value)


def properties(name, path):
    values = item(name, path).GetAll(ITEM, dbus_interface=PROPERTIES)
    for key in sorted(values):
        value = values[key]
        if key in ("IconPixmap", "AttentionIconPixmap", "OverlayIconPixmap"):
            value = " ".join(f"{int(w)}x{int(h)}:{len(data)}" for w, h, data in value)
        elif key == "ToolTip":
            # (icon name, icon pixmaps, title, text)
            value = f"{value[2]}|{value[3]}"
        else:
            value = show(value)
        print(f"{key}\t{value}")


def menu_entries(layout):
    """(id, label) of every entry that is not a separator, in menu order."""
    entry_id, props, children = layout
    entries = []
    if props.get("type", "standard") != "separator" and "label" in props:
        entries.append((int(entry_id), str(props["label"])))
    for child in children:
        entries += menu_entries(child)
    return entries


def dbusmenu(name, path):
    menu_path = item(name, path).Get(ITEM, "Menu", dbus_interface=PROPERTIES)
    return dbus.Interface(item(name, menu_path), "com.canonical.dbusmenu")


def menu(name, path):
    _, layout = dbusmenu(name, path).GetLayout(dbus.Int32(0), dbus.Int32(-1), dbus.Array([], signature="s"))
    for _, label in menu_entries(layout):
        print(label)


def click(name, path, label):
    """What a panel sends when the user picks an entry of the item's menu."""
    menu_object = dbusmenu(name, path)
    _, layout = menu_object.GetLayout(dbus.Int32(0), dbus.Int32(-1), dbus.Array([], signature="s"))
    ids = [entry_id for entry_id, text in menu_entries(layout) if text == label]
    if not ids:
        sys.exit(f"no entry {label}")
    menu_object.Event(dbus.Int32(ids[0]), "clicked", dbus.Int32(0, variant_level=1), dbus.UInt32(0))


def write_png(path, width, height, rgba):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = b"".join(b"\0" + rgba[y * width * 4:(y + 1) * width * 4] for y in range(height))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8 bits, RGBA
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows))
                  + chunk(b"IEND", b""))


def pixmap(name, path, png):
    pictures = item(name, path).Get(ITEM, "IconPixmap", dbus_interface=PROPERTIES)
    width, height, data = max(pictures, key=lambda picture: picture[0] * picture[1])
    width, height, argb = int(width), int(height), bytes(data)
    if len(argb) != width * height * 4:
        sys.exit(f"{len(argb)} bytes for {width}x{height}")
    pixels = [argb[i:i + 4] for i in range(0, len(argb), 4)]
    write_png(png, width, height, b"".join(pixel[1:] + pixel[:1] for pixel in pixels))
    opaque = [pixel for pixel in pixels if pixel[0] == 255]
    # The size, how many pixels are opaque and how many colours they have: a blank or one-colour
    # square is no picture.
    print(width, height, len(opaque), len(set(opaque)))


def activate(name, path, x, y):
    item(name, path).Activate(dbus.Int32(x), dbus.Int32(y), dbus_interface=ITEM)


def main(args):
    command, rest = args[0], args[1:]
    if command == "watch":
        watch(*rest)
    elif command == "properties":
        properties(*rest)
    elif command == "menu":
        menu(*rest)
    elif command == "click":
        click(*rest)
    elif command == "pixmap":
        pixmap(*rest)
    elif command == "activate":
        activate(rest[0], rest[1], int(rest[2]), int(rest[3]))
    else:
        sys.exit(f"unknown command {command}")


if __name__ == "__main__":
    main(sys.argv[1:])
