"""Small programs for tests, made by the cross toolchain's resource compiler and linker."""
import subprocess
import tempfile
from pathlib import Path


def output(*command, **options):
    return subprocess.run(command, check=True, capture_output=True, **options).stdout


def program(script, files=None, processor="i686"):
    """A program of nothing but the resources of a resource script; `files` holds the files that it names."""
    with tempfile.TemporaryDirectory() as name:
        folder = Path(name)
        for file, content in (files or {}).items():
            (folder / file).write_bytes(content)
        (folder / "a.rc").write_text(script)
        output(f"{processor}-w64-mingw32-windres", "--preprocessor=cat", "a.rc", "a.o", cwd=folder)
        output(f"{processor}-w64-mingw32-ld", "-s", "--entry=0", "--no-insert-timestamp", "a.o", "-o", "a.exe", cwd=folder)
        return (folder / "a.exe").read_bytes()
