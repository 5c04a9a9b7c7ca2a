"""Wine prefixes of the project's own, each with its server and, if need be, an X display."""
import contextlib
import fcntl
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
    if not script.exists():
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
        if not self.is_template and not (self.prefix / "ready").exists():
            shutil.rmtree(self.prefix, ignore_errors=True)
            subprocess.run(["cp", "-a", "--reflink=auto", self.template(), self.prefix], check=True)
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
            if not (folder / "ready").exists():
                say(f"Setting up a {self.bits}-bit Wine prefix; this takes a minute or two, once")
                shutil.rmtree(folder, ignore_errors=True)
                folder.mkdir()
                with Wine("template", self.bits, prefix=folder) as wine:
                    wine.insist(["wineboot", "--init"], seconds=600)
                    for key, name, value in SETTINGS:
                        wine.insist(["reg", "add", key, "/v", name, "/d", value, "/f"], seconds=120)
                # Wine links the user's folders to the real home folder, which tests must not reach.
                for link in [path for path in folder.glob("drive_c/users/*/*") if path.is_symlink()]:
                    link.unlink()
                    link.mkdir()
                (folder / "ready").touch()
        return folder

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
