"""Installing what the project needs, and building it."""
import os
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
BUILD = ROOT / "build"


def say(text):
    print(text, file=sys.stderr, flush=True)


def install(*groups):
    """Installs the missing Debian packages of the named groups in scripts/packages.txt."""
    rows = [line.split() for line in (ROOT / "scripts/packages.txt").read_text().splitlines()]
    wanted = [package for row in rows if row and row[0] in groups for package in row[1:]]

    def present(package):
        query = subprocess.run(["dpkg-query", "-W", "-f", "${Status}", package], capture_output=True, text=True)
        return "install ok installed" in query.stdout

    missing = [package for package in wanted if not present(package)]
    if not missing:
        return
    say("Installing " + " ".join(missing))
    admin = ([] if os.geteuid() == 0 else ["sudo"]) + ["env", "DEBIAN_FRONTEND=noninteractive"]
    # An install that was interrupted leaves dpkg half done, and apt refuses to go on until it is finished.
    commands = [["dpkg", "--configure", "-a"], ["apt-get", "update"],
                ["apt-get", "install", "-y", "--no-install-recommends", *missing]]
    if any(package.endswith(":i386") for package in missing):
        commands.insert(1, ["dpkg", "--add-architecture", "i386"])
    for command in commands:
        run_quietly(admin + command)


def run_quietly(command):
    """Shows the command's output only if it fails, and then ends the program."""
    done = subprocess.run(command, cwd=ROOT, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, text=True, errors="replace")
    if done.returncode != 0:
        lines = [line for line in done.stdout.splitlines() if not line.startswith(("[", "env CCACHE")) and len(line) < 900]
        say("\n".join(lines[:200]))
        sys.exit(f"failed: {' '.join(command)}")


def build(preset, *targets):
    """Builds a preset and gives the folder of its programs. CMAKE_BUILD_PARALLEL_LEVEL limits the jobs."""
    folder = BUILD / preset
    if not (folder / "build.ninja").exists():
        say(f"Building {preset} for the first time; this takes a few minutes")
        run_quietly(["cmake", "--preset", preset])
    run_quietly(["cmake", "--build", str(folder), "--target", *(targets or ["all"]), "--", "-k", "4"])
    return folder / "bin"


def format_sources(check):
    """Formats the C and C++ sources, or only checks them. True when all is well."""
    sources = [str(path) for folder in ("src", "host", "include", "tests", "examples", "bench")
               for path in (ROOT / folder).rglob("*") if path.suffix in (".c", ".cpp", ".h")]
    command = ["xargs", "-0", "-P4", "-n40", "clang-format", *(["--dry-run", "-Werror"] if check else ["-i"])]
    return subprocess.run(command, input="\0".join(sources), text=True).returncode == 0
