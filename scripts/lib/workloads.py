"""The kinds of benchmark. A function `workloads` in each bench/*.py yields them; scripts/bench runs them.

Scripts run in an empty directory, which `setup(folder)` may fill first. Times are the best of a few runs,
with the time of an empty script subtracted; the scripts that a figure compares take turns.
"""
from dataclasses import dataclass
from typing import Callable, NamedTuple, Optional


class Job(NamedTuple):
    """A script to time, and how: in ZOR or in VBScript, in a directory that `setup` fills."""
    script: str
    setup: Optional[Callable] = None
    vbscript: bool = False


@dataclass
class Versus:
    """The same algorithm in ZOR and in VBScript. Both must print the same."""
    name: str
    zor: str
    vbscript: str
    limit: float = 1.0
    setup: Optional[Callable] = None
    headline: bool = False  # counts in the geometric mean

    def measure(self, bench):
        (ours, our_output), (theirs, their_output) = bench.net_times(
            [Job(self.zor, self.setup), Job(self.vbscript, self.setup, vbscript=True)])
        if our_output != their_output:
            raise RuntimeError(f"ZOR printed {our_output!r}, VBScript {their_output!r}")
        return ours / theirs, f"{ours:.2f} s, VBScript {theirs:.2f} s"


@dataclass
class Ratio:
    """One ZOR script against another, such as a built-in against the bare system call. Both begin with `prelude`,
    whose own time is taken off, so that the figure compares only what differs."""
    name: str
    script: str
    baseline: str
    limit: float
    setup: Optional[Callable] = None
    prelude: str = ""

    def measure(self, bench):
        scripts = [self.prelude + self.script, self.prelude + self.baseline] + ([self.prelude] if self.prelude else [])
        times = [seconds for seconds, _ in bench.net_times([Job(script, self.setup) for script in scripts])]
        shared = times[2] if self.prelude else 0
        ours, baseline = (max(seconds - shared, 0.001) for seconds in times[:2])
        return ours / baseline, f"{ours:.2f} s, baseline {baseline:.2f} s"


@dataclass
class Linear:
    """`script(size)` against `script(size / 4)`; `setup` takes the folder and the size."""
    name: str
    script: Callable
    size: int
    setup: Optional[Callable] = None
    limit: float = 5.0

    def measure(self, bench):
        jobs = [Job(self.script(size), self.setup and (lambda folder, size=size: self.setup(folder, size)))
                for size in (self.size // 4, self.size)]
        # A folder just filled slows the machine down for a while, so each size has an empty script of its own to
        # take off, run in a folder filled alike.
        if self.setup:
            jobs += [Job("\n", job.setup) for job in jobs]
        times = [seconds for seconds, _ in bench.times(jobs)]
        starts = times[2:] or [bench.start_up()] * 2
        small, large = (max(seconds - start, 0.001) for seconds, start in zip(times, starts))
        return large / small, f"{small:.2f} s, then {large:.2f} s"


@dataclass
class Flat:
    """The growth, in MB, of the peak memory from `script(passes / 10)` to `script(passes)`."""
    name: str
    script: Callable
    passes: int
    limit: float = 1.0

    def measure(self, bench):
        warm, full = (bench.run(self.script(passes)).megabytes for passes in (self.passes // 10, self.passes))
        return full - warm, f"{warm:.1f} MB, then {full:.1f} MB"


@dataclass
class Custom:
    """`measure(bench)` gives the figure and a remark; see Bench in scripts/bench."""
    name: str
    measure: Callable
    limit: float
