#!/usr/bin/env python3
"""Builds the Debian packages with scripts/package.sh (lintian clean or it fails) and checks
what each holds: its fields, its files and their modes, the server's unit, conffile and
maintainer scripts, the client's desktop entry, metainfo and icons.
Usage: check_packages.py SOURCE_DIR BUILD_DIR VERSION"""

import configparser
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE, BUILD, VERSION = (pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), sys.argv[3])
del sys.argv[1:4]
APP_ID = "example.velunor.app"
ICON_SIZES = (16, 24, 32, 48, 64, 128, 256, 512)


def run(*command, **kwargs):
    return subprocess.run(command, check=True, capture_output=True, text=True, **kwargs).stdout


class Package:
    """One .deb: its control fields, its listing by path, its files unpacked in a folder."""

    def __init__(self, name, workdir):
        self.deb = BUILD / "packages" / f"{name}_{VERSION}_amd64.deb"
        self.fields = {key: run("dpkg-deb", "-f", str(self.deb), key).strip()
                       for key in ("Package", "Version", "Architecture", "Maintainer",
                                   "Section", "Priority", "Homepage", "Depends", "Description")}
        self.listing = {}
        for line in run("dpkg-deb", "-c", str(self.deb)).splitlines():
            mode, owner, _size, _date, _time, path = line.split(maxsplit=5)
            self.listing[path.removeprefix(".").rstrip("/") or "/"] = (mode, owner)
        self.root = pathlib.Path(workdir) / name
        run("dpkg-deb", "-R", str(self.deb), str(self.root))

    def file(self, path):
        return self.root / path.lstrip("/")


def unit_settings(path):
    """The unit's settings, each key with the list of its values in order."""
    settings = {}
    for line in path.read_text().splitlines():
        if "=" in line and not line.startswith(("#", "[")):
            key, value = line.split("=", 1)
            settings.setdefault(key, []).append(value)
    return settings


class Packages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        result = subprocess.run([str(SOURCE / "scripts/package.sh"), "--no-build", str(BUILD), ""],
                                capture_output=True, text=True)
        if result.returncode != 0:
            raise AssertionError(f"package.sh failed:\n{result.stdout}\n{result.stderr}")
        cls.workdir = tempfile.mkdtemp()
        cls.client = Package("velunor", cls.workdir)
        cls.server = Package("velunor-server", cls.workdir)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.workdir)

    def test_fields(self):
        # Depends: what the library scan finds, and what is loaded at run time.
        for package, depends in ((self.client, ("libc6 (>=", "libqt6quick6 (>=",
                                                 "qml6-module-qtquick-controls",
                                                 "qml6-module-qtmultimedia")),
                                 (self.server, ("libc6 (>=", "libqt6core6 (>=", "libsodium23",
                                                 "libqt6sql6-sqlite", "adduser"))):
            with self.subTest(package=package.fields["Package"]):
                fields = package.fields
                self.assertEqual((fields["Version"], fields["Architecture"]), (VERSION, "amd64"))
                self.assertRegex(fields["Maintainer"], r"^[^<]+ <[^@>]+@[^>]+>$")
                self.assertEqual((fields["Section"], fields["Priority"]), ("net", "optional"))
                self.assertTrue(fields["Homepage"].startswith("https://"))
                synopsis, *extended = fields["Description"].splitlines()
                self.assertNotIn("CMake", synopsis)
                self.assertTrue(extended, "no extended description")
                for name in depends:
                    self.assertIn(name, fields["Depends"])

    def test_files(self):
        client = {"/usr/bin/velunor": "-rwxr-xr-x",
                  f"/usr/share/applications/{APP_ID}.desktop": "-rw-r--r--",
                  f"/usr/share/metainfo/{APP_ID}.metainfo.xml": "-rw-r--r--",
                  f"/usr/share/icons/hicolor/scalable/apps/{APP_ID}.svg": "-rw-r--r--",
                  "/usr/share/man/man1/velunor.1.gz": "-rw-r--r--",
                  "/usr/share/doc/velunor/copyright": "-rw-r--r--",
                  "/usr/share/doc/velunor/changelog.gz": "-rw-r--r--"}
        client.update({f"/usr/share/icons/hicolor/{n}x{n}/apps/{APP_ID}.png": "-rw-r--r--"
                       for n in ICON_SIZES})
        server = {"/usr/bin/velunor-server": "-rwxr-xr-x",
                  "/lib/systemd/system/velunor-server.service": "-rw-r--r--",
                  "/etc/velunor/server.conf": "-rw-r-----",
                  "/var/lib/velunor": "drwxr-xr-x",
                  "/usr/share/man/man1/velunor-server.1.gz": "-rw-r--r--",
                  "/usr/share/doc/velunor-server/copyright": "-rw-r--r--",
                  "/usr/share/doc/velunor-server/changelog.gz": "-rw-r--r--",
                  "/usr/share/doc/velunor-server/README.md": "-rw-r--r--"}
        server.update({f"/usr/share/doc/velunor-server/migrations/{sql.name}": "-rw-r--r--"
                       for sql in (SOURCE / "server/migrations").glob("*.sql")})
        for package, expected in ((self.client, client), (self.server, server)):
            for path, mode in expected.items():
                with self.subTest(path=path):
                    self.assertIn(path, package.listing)
                    self.assertEqual(package.listing[path], (mode, "root/root"))
            with self.subTest(package=package.fields["Package"]):
                # Only the package's own program: no test, tool or benchmark comes along.
                programs = {p for p in package.listing if re.match(r"^/usr/s?bin/.", p)}
                self.assertEqual(programs, {p for p in expected if p.startswith("/usr/bin/")})
                self.assertFalse([p for p in package.listing if p.startswith("/usr/local")])

    def test_server_control(self):
        control = self.server.root / "DEBIAN"
        self.assertEqual((control / "conffiles").read_text().split(), ["/etc/velunor/server.conf"])
        for script in ("postinst", "prerm", "postrm"):
            with self.subTest(script=script):
                self.assertTrue((control / script).stat().st_mode & 0o111)
                run("sh", "-n", str(control / script))
        postinst = (control / "postinst").read_text()
        self.assertIn("dpkg-statoverride --update --add root velunor 0640 /etc/velunor/server.conf",
                      postinst)
        self.assertIn("adduser --system --group", postinst)

    def test_unit(self):
        unit = self.server.file("/lib/systemd/system/velunor-server.service")
        settings = unit_settings(unit)
        required = {"User": "velunor", "ProtectSystem": "strict", "ProtectHome": "yes",
                    "PrivateTmp": "yes", "NoNewPrivileges": "yes", "StateDirectory": "velunor",
                    "ReadWritePaths": "/var/lib/velunor", "CapabilityBoundingSet": "",
                    "SystemCallFilter": "@system-service", "PrivateDevices": "yes",
                    "WantedBy": "multi-user.target"}
        for key, value in required.items():
            with self.subTest(key=key):
                self.assertIn(value, settings.get(key, []))
        program, *arguments = settings["ExecStart"][0].split()
        self.assertTrue(self.server.file(program).is_file(), program)
        self.assertEqual(arguments, ["--config", "/etc/velunor/server.conf"])
        # systemd's own reading of every directive, the program pointed at the unpacked one.
        checked = pathlib.Path(self.workdir) / "velunor-server.service"
        checked.write_text(unit.read_text().replace(program, str(self.server.file(program))))
        run("systemd-analyze", "verify", str(checked))

    def test_settings(self):
        # The server refuses a group-readable settings file that holds a secret.
        settings = configparser.ConfigParser(comment_prefixes=(";",))
        settings.read_string("[top]\n" + self.server.file("/etc/velunor/server.conf").read_text())
        values = dict(settings["top"])
        self.assertEqual(values["data"], "/var/lib/velunor")
        self.assertEqual(values["listen"], "127.0.0.1")
        for secret in ("redis-password", "smtp-password", "media-relay-key"):
            self.assertNotIn(secret, values)
        self.assertNotIn("password=", values.get("pg", ""))

    def test_desktop_entry(self):
        entry = self.client.file(f"/usr/share/applications/{APP_ID}.desktop")
        run("desktop-file-validate", str(entry))
        keys = dict(line.split("=", 1) for line in entry.read_text().splitlines() if "=" in line)
        self.assertEqual(keys["X-Purism-FormFactor"], "Workstation;Mobile;")
        self.assertEqual(keys["X-KDE-FormFactor"], "desktop;tablet;handset;")
        self.assertTrue(self.client.file("/usr/bin/" + keys["Exec"].split()[0]).is_file())
        self.assertEqual(keys["Icon"], APP_ID)

    def test_metainfo(self):
        metainfo = self.client.file(f"/usr/share/metainfo/{APP_ID}.metainfo.xml")
        run("appstreamcli", "validate", "--no-net", str(metainfo))
        text = metainfo.read_text()
        self.assertIn(f"<id>{APP_ID}</id>", text)
        self.assertIn(f'<launchable type="desktop-id">{APP_ID}.desktop</launchable>', text)
        self.assertIn(f'<release version="{VERSION}"', text)
        shots = re.findall(r"<screenshot( type=\"default\")?>\s*<caption>[^<]+</caption>\s*"
                           r"<image type=\"source\">(https://[^<]+\.png)</image>", text)
        self.assertEqual(len(shots), len(re.findall(r"<screenshot[ >]", text)))
        self.assertEqual([default for default, _ in shots].count(' type="default"'), 1)

    def test_icons(self):
        for size in ICON_SIZES:
            with self.subTest(size=size):
                png = self.client.file(f"/usr/share/icons/hicolor/{size}x{size}/apps/{APP_ID}.png")
                header = png.read_bytes()[:24]
                self.assertEqual(header[:8], b"\x89PNG\r\n\x1a\n")
                width, height = (int.from_bytes(header[16:20], "big"),
                                 int.from_bytes(header[20:24], "big"))
                self.assertEqual((width, height), (size, size))


if __name__ == "__main__":
    unittest.main(verbosity=2)
