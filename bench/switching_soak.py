#!/usr/bin/env python3
"""Switches stations on the real program for a while and samples its memory, threads and descriptors.

Starts build/bin/zentavio on the demo ensembles in an empty home, waits for the first scan, then selects
every service and data service of the list in turn, one every --dwell seconds, for --minutes. Every
--sample seconds it reads VmRSS and Threads from /proc/<pid>/status and counts /proc/<pid>/fd, and at the
end prints the figures with the growth from the first sample after the warm-up to the last one.

    bench/switching_soak.py [--bin build/bin] [--minutes 20] [--dwell 2] [--sample 30] [--warmup 60]
"""
import argparse
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.request


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def ajax(port, query, timeout=10):
    with urllib.request.urlopen("http://127.0.0.1:%d/ajax?%s" % (port, query), timeout=timeout) as reply:
        return json.loads(reply.read().decode("utf-8", "replace") or "{}")


def sample(pid):
    figures = {}
    with open("/proc/%d/status" % pid) as status:
        for line in status:
            key, _, value = line.partition(":")
            if key in ("VmRSS", "Threads"):
                figures[key] = int(value.split()[0])
    figures["fds"] = len(os.listdir("/proc/%d/fd" % pid))
    return figures


def service_ids(rows):
    ids = []
    for row in rows:
        ids.append(row["ID"])
        ids.extend(sub["ID"] for sub in row.get("SUB", []) + row.get("SECONDARY", []))
    return ids


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", default=os.path.join(here, "..", "build", "bin"))
    parser.add_argument("--minutes", type=float, default=20)
    parser.add_argument("--dwell", type=float, default=2)
    parser.add_argument("--sample", type=float, default=30)
    parser.add_argument("--warmup", type=float, default=60)
    options = parser.parse_args()

    home = tempfile.mkdtemp(prefix="ztv-soak-")
    environment = dict(os.environ, HOME=home, TMPDIR=home, QT_QPA_PLATFORM="offscreen")
    environment.pop("DISPLAY", None)
    port = free_port()
    program = subprocess.Popen([os.path.join(options.bin, "zentavio"), "-hp", str(port), "-l", "en"],
                               env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        rows = []
        deadline = time.monotonic() + 180
        while len(rows) < 12 and time.monotonic() < deadline and program.poll() is None:
            time.sleep(1)
            try:
                rows = ajax(port, "getServiceList").get("services", [])
            except OSError:
                pass
        if len(rows) < 12:
            sys.exit("no service list after the scan")
        ids = service_ids(rows)
        print("scan done: %d services, %d selectable; switching every %.1f s for %.1f min"
              % (len(rows), len(ids), options.dwell, options.minutes), flush=True)
        print("%8s %8s %10s %8s %5s" % ("seconds", "switches", "VmRSS kB", "threads", "fds"), flush=True)

        start = time.monotonic()
        end = start + options.minutes * 60
        next_sample = start
        switches = 0
        samples = []
        while time.monotonic() < end:
            if program.poll() is not None:
                sys.exit("the program ended with %d" % program.returncode)
            ajax(port, "selectService=%d" % ids[switches % len(ids)])
            ajax(port, "getServerInfo")
            switches += 1
            now = time.monotonic()
            if now >= next_sample:
                figures = sample(program.pid)
                samples.append((now - start, figures))
                print("%8.0f %8d %10d %8d %5d" % (now - start, switches, figures["VmRSS"], figures["Threads"],
                                                  figures["fds"]), flush=True)
                next_sample += options.sample
            time.sleep(options.dwell)

        settled = [figures for seconds, figures in samples if seconds >= options.warmup] or [samples[-1][1]]
        first, last = settled[0], settled[-1]
        print("switches: %d" % switches)
        for key in ("VmRSS", "Threads", "fds"):
            values = [figures[key] for figures in settled]
            print("%-8s after warm-up: first %d, last %d, min %d, max %d, growth %+d"
                  % (key, first[key], last[key], min(values), max(values), last[key] - first[key]))
        ajax(port, "shutDownApplication")
        print("exit code: %d" % program.wait(timeout=30))
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
        shutil.rmtree(home, ignore_errors=True)


if __name__ == "__main__":
    main()
