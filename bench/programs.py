"""Waiting for another program."""
from workloads import Custom


def idle_wait(bench):
    short, long = (min(bench.run(f'RunHideWait("ping.exe", "-n {count} 127.0.0.1")\n').cpu_seconds
                       for _ in range(bench.repeats)) for count in (1, 6))
    used = max(long - short, 0)
    return 100 * used / 5, f"{used:.3f} s of processor time"


def workloads():
    yield Custom("per cent of the processor in RunWait", idle_wait, limit=2)
