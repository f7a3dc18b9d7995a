#!/usr/bin/python3
"""Checks what `cmake --install` and the Debian package put on a machine.

  packaging_checks.py install BUILD_DIR EXPECT...   install into a private prefix and check the tree
  packaging_checks.py deb BUILD_DIR EXPECT...       build the package with CPack and check it

EXPECT is KEY=VALUE: vellumar_id, natalog_id, vellumar_version, natalog_version, icon_sizes (comma list).
"""
import configparser
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
    return condition


def run(*command, cwd=None):
    result = subprocess.run(command, cwd=cwd, capture_output=True, text=True)
    if result.returncode != 0:
        raise SystemExit("FAIL: %s exited with %d\n%s%s" % (" ".join(command), result.returncode, result.stdout,
                                                            result.stderr))
    return result.stdout


def expected_files(expect):
    files = {"bin/Vellumar", "bin/Natalog",
             "share/applications/%s.desktop" % expect["vellumar_id"],
             "share/applications/%s.desktop" % expect["natalog_id"],
             "share/metainfo/%s.metainfo.xml" % expect["vellumar_id"]}
    for icon in (expect["vellumar_id"], expect["natalog_id"]):
        files.add("share/icons/hicolor/scalable/apps/%s.svg" % icon)
        for size in expect["icon_sizes"]:
            files.add("share/icons/hicolor/%sx%s/apps/%s.png" % (size, size, icon))
    return files


def files_under(root):
    found = set()
    for folder, _, names in os.walk(root):
        for name in names:
            found.add(os.path.relpath(os.path.join(folder, name), root))
    return found


def read_desktop_entry(path):
    parser = configparser.ConfigParser(interpolation=None, strict=True)
    parser.optionxform = str  # keys are case-sensitive
    with open(path, encoding="utf-8") as entry:
        parser.read_file(entry)
    return parser["Desktop Entry"]


def png_size(path):
    with open(path, "rb") as picture:
        head = picture.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def shown_versions(program, name):
    """Every version the program's captions show after "<name> v": Qt keeps such texts as UTF-16."""
    with open(program, "rb") as binary:
        data = binary.read()
    pattern = re.compile(re.escape((name + " v").encode("utf-16-le")) + rb"((?:[0-9.]\x00)+)")
    return {match.group(1).decode("utf-16-le") for match in pattern.finditer(data)}


def holds_text(program, text):
    with open(program, "rb") as binary:
        return text.encode("utf-16-le") in binary.read()


def check_desktop_entry(prefix, desktop_id, program, version):
    path = os.path.join(prefix, "share/applications", desktop_id + ".desktop")
    entry = read_desktop_entry(path)
    check(entry.get("Exec") == program, "%s: Exec=%s, not %s" % (path, entry.get("Exec"), program))
    check(os.access(os.path.join(prefix, "bin", program), os.X_OK), "%s is not an installed program" % program)
    # The programs name their window class after their own file name.
    check(entry.get("StartupWMClass") == program, "%s: StartupWMClass=%s" % (path, entry.get("StartupWMClass")))
    check(entry.get("Terminal") == "false", "%s: Terminal is not false" % path)
    check(entry.get("X-Program-Version") == version, "%s: version %s, the project says %s"
          % (path, entry.get("X-Program-Version"), version))
    icon = entry.get("Icon", "")
    check(icon == desktop_id, "%s: Icon=%s, not the desktop id" % (path, icon))
    for folder in os.listdir(os.path.join(prefix, "share/icons/hicolor")):
        apps = os.path.join(prefix, "share/icons/hicolor", folder, "apps")
        suffix = ".svg" if folder == "scalable" else ".png"
        check(os.path.isfile(os.path.join(apps, icon + suffix)), "no %s%s in %s" % (icon, suffix, apps))
    for key in ("Name", "GenericName", "Comment", "Keywords", "Categories"):
        check(entry.get(key), "%s: no %s" % (path, key))
    return entry


def check_icons(prefix, expect):
    for icon in (expect["vellumar_id"], expect["natalog_id"]):
        for size in expect["icon_sizes"]:
            path = os.path.join(prefix, "share/icons/hicolor/%sx%s/apps/%s.png" % (size, size, icon))
            if check(os.path.isfile(path), "missing %s" % path):
                check(png_size(path) == (int(size), int(size)), "%s is %s, not %sx%s" % (path, png_size(path), size,
                                                                                           size))
        drawing = os.path.join(prefix, "share/icons/hicolor/scalable/apps/%s.svg" % icon)
        if check(os.path.isfile(drawing), "missing %s" % drawing):
            check(ElementTree.parse(drawing).getroot().tag == "{http://www.w3.org/2000/svg}svg",
                  "%s is not an SVG drawing" % drawing)


def check_metainfo(prefix, expect):
    path = os.path.join(prefix, "share/metainfo/%s.metainfo.xml" % expect["vellumar_id"])
    component = ElementTree.parse(path).getroot()
    check(component.get("type") == "desktop-application", "%s: not a desktop-application" % path)
    check(component.findtext("id") == expect["vellumar_id"], "%s: id %s" % (path, component.findtext("id")))
    launchables = {item.text for item in component.findall("launchable") if item.get("type") == "desktop-id"}
    check(launchables == {expect["vellumar_id"] + ".desktop", expect["natalog_id"] + ".desktop"},
          "%s: launchables %s" % (path, sorted(launchables)))
    for desktop_id in launchables:
        check(os.path.isfile(os.path.join(prefix, "share/applications", desktop_id)),
              "%s: launchable %s is not installed" % (path, desktop_id))
    releases = [release.get("version") for release in component.findall("releases/release")]
    check(releases[:1] == [expect["vellumar_version"]], "%s: latest release %s, the project says %s"
          % (path, releases[:1], expect["vellumar_version"]))
    languages = {element.get("{http://www.w3.org/XML/1998/namespace}lang") for element in component.iter()}
    check("ru" in languages, "%s: no Russian texts" % path)


def check_program_versions(prefix, expect):
    vellumar = os.path.join(prefix, "bin/Vellumar")
    natalog = os.path.join(prefix, "bin/Natalog")
    short_natalog = ".".join(expect["natalog_version"].split(".")[:2])
    for program in (vellumar, natalog):
        shown = shown_versions(program, "Vellumar")
        check(shown == {expect["vellumar_version"]}, "%s shows Vellumar versions %s, the project says %s"
              % (program, sorted(shown), expect["vellumar_version"]))
    shown = shown_versions(natalog, "Natalog")
    check(shown == {short_natalog}, "%s shows Natalog versions %s, the project says %s"
          % (natalog, sorted(shown), short_natalog))
    check(holds_text(natalog, expect["natalog_version"]), "%s lacks its version %s" % (natalog,
                                                                                       expect["natalog_version"]))


def check_tree(prefix, expect, validate):
    found = files_under(prefix)
    wanted = expected_files(expect)
    check(found == wanted, "installed files differ: missing %s, unexpected %s"
          % (sorted(wanted - found), sorted(found - wanted)))
    if wanted - found:
        return
    check_desktop_entry(prefix, expect["vellumar_id"], "Vellumar", expect["vellumar_version"])
    natalog = check_desktop_entry(prefix, expect["natalog_id"], "Natalog", expect["natalog_version"])
    check(natalog.get("Comment") == "Отслеживание дня рождения", "Natalog's Comment is %r" % natalog.get("Comment"))
    check_icons(prefix, expect)
    check_metainfo(prefix, expect)
    check_program_versions(prefix, expect)
    if validate:
        for desktop_id in (expect["vellumar_id"], expect["natalog_id"]):
            run("desktop-file-validate", os.path.join(prefix, "share/applications", desktop_id + ".desktop"))
        run("appstreamcli", "validate", "--no-net",
            os.path.join(prefix, "share/metainfo/%s.metainfo.xml" % expect["vellumar_id"]))


def check_install(build, expect, work):
    prefix = os.path.join(work, "prefix")
    run("cmake", "--install", build, "--prefix", prefix)
    check_tree(prefix, expect, validate=True)


def check_deb(build, expect, work):
    run("cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", work)
    debs = [name for name in os.listdir(work) if name.endswith(".deb")]
    if not check(len(debs) == 1, "cpack made %s" % debs):
        return
    deb = os.path.join(work, debs[0])
    field = lambda name: run("dpkg-deb", "-f", deb, name).strip()
    check(field("Package") == "vellumar", "package name %s" % field("Package"))
    check(field("Version") == expect["vellumar_version"], "package version %s, the project says %s"
          % (field("Version"), expect["vellumar_version"]))
    check(debs[0] == "vellumar_%s_%s.deb" % (expect["vellumar_version"], field("Architecture")),
          "package file name %s" % debs[0])
    depends = [item.strip() for item in field("Depends").split(",")]
    for wanted in ("libqt6widgets6", "libqt6gui6", "libmagick++", "libxlsxwriter", "qt6-translations-l10n",
                   "fonts-liberation"):
        check(any(item.startswith(wanted) for item in depends), "Depends lacks %s: %s" % (wanted, depends))
    check("qt6-wayland" in field("Recommends"), "Recommends: %s" % field("Recommends"))
    for name in ("Maintainer", "Description", "Section"):
        check(field(name), "no %s" % name)

    # Only plain files, no maintainer scripts: removing the package leaves nothing behind.
    control = os.path.join(work, "control")
    run("dpkg-deb", "-e", deb, control)
    check(set(os.listdir(control)) <= {"control", "md5sums"}, "control members %s" % os.listdir(control))
    listing = run("dpkg-deb", "-c", deb).splitlines()
    paths = {line.split()[-1] for line in listing if not line.startswith("d")}
    wanted = {"./usr/" + path for path in expected_files(expect)}
    check(paths == wanted, "package files differ: missing %s, unexpected %s"
          % (sorted(wanted - paths), sorted(paths - wanted)))
    check(all(line.split()[1] == "root/root" for line in listing), "files not owned by root")

    tree = os.path.join(work, "tree")
    run("dpkg-deb", "-x", deb, tree)
    check_tree(os.path.join(tree, "usr"), expect, validate=False)


class KeptManifest:
    """Every install writes build/install_manifest.txt, the list an uninstall of the user's own install reads:
    it is put back as it was."""

    def __init__(self, build):
        self.path = os.path.join(build, "install_manifest.txt")

    def __enter__(self):
        self.saved = None
        if os.path.exists(self.path):
            with open(self.path, "rb") as manifest:
                self.saved = manifest.read()

    def __exit__(self, *_):
        if self.saved is None:
            if os.path.exists(self.path):
                os.remove(self.path)
        else:
            with open(self.path, "wb") as manifest:
                manifest.write(self.saved)


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("install", "deb"):
        raise SystemExit(__doc__)
    expect = dict(argument.split("=", 1) for argument in sys.argv[3:])
    expect["icon_sizes"] = expect["icon_sizes"].split(",")
    build = os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory(prefix="vellumar-packaging-") as work, KeptManifest(build):
        (check_install if sys.argv[1] == "install" else check_deb)(build, expect, work)
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print("ok: %s checks passed" % sys.argv[1])
    return 0


if __name__ == "__main__":
    sys.exit(main())
