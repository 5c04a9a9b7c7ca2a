"""Wine prefixes of the project's own, each with its server and, if need be, an X display."""
import contextlib
import fcntl
import filecmp
import os
import shutil
import subprocess
from functools import cache
from pathlib import Path

from project import BUILD, say

CACHE = Path(os.environ.get("XDG_CACHE_HOME", Path.home() / ".cache")) / "zor"
SILENT = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
SETTINGS = [
    # Without a window manager, Wine otherwise waits two seconds for every window that it hides.
    (r"HKCU\Software\Wine\X11 Driver", "Managed", "N"),
    (r"HKCU\Software\Wine\AppDefaults\script_runner_win98.exe", "Version", "win98"),
]


@cache
def packaged(package, name):
    files = subprocess.run(["dpkg", "-L", package], capture_output=True, text=True).stdout.split()
    return next(path for path in map(Path, files) if path.name == name and path.is_file())


@cache
def loader32():
    """The 32-bit loader itself, or where the kernel will not start it, one that goes through QEMU."""
    native = packaged("wine32:i386", "wine")
    try:
        subprocess.run([native, "--version"], env=dict(os.environ, WINELOADERNOEXEC="1"), check=True, **SILENT)
        return native
    except (OSError, subprocess.CalledProcessError):
        pass

    # Wine starts each further process through the file named `wine` beside its loader, so the loader is
    # copied into a private tree in which that name is a script that goes through QEMU again.
    tree, usr = CACHE / "wine32", native.parents[2]
    script = tree / "lib/wine/wine"
    if not script.exists() or not filecmp.cmp(native, script.with_suffix(".i386"), shallow=False):
        shutil.rmtree(tree, ignore_errors=True)
        script.parent.mkdir(parents=True)
        shutil.copy(native, script.with_suffix(".i386"))
        (tree / "share").symlink_to(usr / "share")
        (tree / "lib/i386-linux-gnu").symlink_to(usr / "lib/i386-linux-gnu")
        (tree / "lib/wine/wineserver").symlink_to(packaged("wine64", "wineserver64"))
        # -R keeps the guest's address space small: with the default, Wine's start-up takes 40 seconds.
        script.write_text('#!/bin/sh\nulimit -c 0\n'
                          'WINELOADERNOEXEC=1 exec qemu-i386 -cpu coreduo -R 0x82000000 -0 "$0" "$0.i386" "$@"\n')
        script.chmod(0o755)
    return script


def is_emulated():
    with exclusively("loader"):
        return loader32().is_relative_to(CACHE)


def japanese_locale():
    """The environment that gives a program code page 932."""
    folder = CACHE / "locales"
    with exclusively("locales"):
        if not (folder / "ja_JP.UTF-8").exists():
            folder.mkdir(exist_ok=True)
            subprocess.run(["localedef", "-i", "ja_JP", "-f", "UTF-8", folder / "ja_JP.UTF-8"], check=True)
    return dict(LOCPATH=str(folder), LC_ALL="ja_JP.UTF-8")


def exclusively(name):
    """A lock among processes and threads, held for the length of a `with` block."""
    CACHE.mkdir(parents=True, exist_ok=True)
    lock = open(CACHE / f"{name}.lock", "w")
    fcntl.flock(lock, fcntl.LOCK_EX)
    return lock


def installed_wine():
    """The Wine packages that are installed, with their versions. A 64-bit prefix made before 32-bit Wine was
    installed has no folder for 32-bit programs, and never gets one, so a prefix is made again when this changes."""
    query = subprocess.run(["dpkg-query", "-W", "-f", "${Package}:${Architecture} ${Version} ${Status}\n",
                            "wine64", "wine32:i386"], capture_output=True, text=True)
    return "".join(sorted(line + "\n" for line in query.stdout.splitlines() if line.endswith(" installed")))


def is_current(prefix):
    ready = prefix / "ready"
    return ready.is_file() and ready.read_text() == installed_wine()


def make_anew(folder, make):
    """Has `make` fill a folder beside this one, and only then puts it in this one's place, marked with the Wine
    that made it. A run that is interrupted or fails on the way leaves the old folder or none, never half of one."""
    partial = folder.with_name(folder.name + ".partial")
    shutil.rmtree(partial, ignore_errors=True)
    make(partial)
    (partial / "ready").write_text(installed_wine())
    shutil.rmtree(folder, ignore_errors=True)
    partial.rename(folder)


def windows_path(path):
    return "Z:" + str(Path(path).resolve()).replace("/", "\\")


class Wine:
    """A running prefix, for the length of a `with` block. Prefixes are copies of one made once for each width."""

    def __init__(self, name, bits=64, display=None, environment=None, prefix=None):
        self.bits = bits
        self.prefix = prefix or BUILD / "wine" / f"{name}-{bits}"
        self.drive_c = self.prefix / "drive_c"
        self.is_template = prefix is not None
        with exclusively("loader"):
            self.loader = str(packaged("wine64", "wine64") if bits == 64 else loader32())
        self.xvfb = None
        self.env = dict(os.environ, LC_ALL="C.UTF-8", WINEPREFIX=str(self.prefix), WINEARCH=f"win{bits}",
                        WINELOADER=self.loader, WINEDEBUG=os.environ.get("WINEDEBUG", "-all"), DISPLAY=display or "",
                        WINEDLLOVERRIDES="mscoree,mshtml,winedbg.exe,winebus.sys,winemenubuilder.exe=d")
        self.env["ALSA_CONFIG_PATH"] = str(Path(__file__).with_name("silent-sound.conf"))
        self.env.update(environment or {})

    def __enter__(self):
        self.prefix.parent.mkdir(parents=True, exist_ok=True)
        if not self.is_template:
            template = self.template()
            if not is_current(self.prefix):
                make_anew(self.prefix, lambda partial: subprocess.run(
                    ["cp", "-a", "--reflink=auto", template, partial], check=True))
        if not self.env["DISPLAY"]:
            self.xvfb = subprocess.Popen(["Xvfb", "-displayfd", "1", "-screen", "0", "1024x768x24", "-noreset"],
                                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
            self.env["DISPLAY"] = ":" + self.xvfb.stdout.readline().strip()
        self.restart()
        return self

    def __exit__(self, *_):
        self.stop()
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()

    def template(self):
        folder = CACHE / f"prefix-{self.bits}"
        with exclusively(folder.name):
            if not is_current(folder):
                say(f"Setting up a {self.bits}-bit Wine prefix; this takes a minute or two, once")
                make_anew(folder, self.make_template)
        return folder

    def make_template(self, folder):
        folder.mkdir()
        with Wine("template", self.bits, prefix=folder) as wine:
            wine.insist(["wineboot", "--init"], seconds=600)
            for key, name, value in SETTINGS:
                wine.insist(["reg", "add", key, "/v", name, "/d", value, "/f"], seconds=120)
        # Wine links the user's folders to the real home folder, which tests must not reach.
        for link in [path for path in folder.glob("drive_c/users/*/*") if path.is_symlink()]:
            link.unlink()
            link.mkdir()

    def server(self, option):
        subprocess.run([packaged("wine64", "wineserver64"), option], env=self.env, **SILENT)

    def stop(self):
        self.server("--kill")
        self.server("--wait")

    def restart(self):
        """Ends every program of the prefix. The server then stays up, which saves each start its set-up."""
        self.stop()
        self.server("--persistent")
        if not self.is_template:
            # Wine's background processes keep the first program's output open, so that one gets none.
            self.insist(["cmd", "/c", "exit"], seconds=120)

    def insist(self, arguments, seconds):
        """Runs a step of the set-up, again if need be: under emulation one sometimes dies or stalls."""
        for _ in range(3):
            with contextlib.suppress(subprocess.TimeoutExpired):
                if self.run(arguments, timeout=seconds, **SILENT).returncode == 0:
                    return
            self.stop()
            self.server("--persistent")
        raise RuntimeError(f"Wine cannot run {arguments[0]} in {self.prefix}")

    def run(self, arguments, **options):
        return subprocess.run([self.loader, *map(str, arguments)], env=self.env, **options)

    def start(self, arguments, **options):
        return subprocess.Popen([self.loader, *map(str, arguments)], env=self.env, **options)
