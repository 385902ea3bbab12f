#!/usr/bin/env python3
"""QUILLBOX benchmark: what the door costs, side by side with the machine's floor.

Runs the release build of the door (and the throughput door built from the
library) on ptys and sockets, as a BBS runs it, and prints for each figure
the median of several runs, the reference measured in the same run, the
ratio between them and the target:

  1. idle cost     CPU of `quillbox /C:1` waiting at the question (pty line)
  2. echo latency  a caller's key written to its echo read, in the editor
  3. throughput    1 MiB of text lines through DoorWrite, to a pty and a socket
  4. start-up      exec to the question's last byte on the caller's line
  5. peak RSS      a whole visit: y, a line, a blank line, s
  6. many nodes    64 doors waiting at the question at once
  7. stalled line  CPU while the caller's line takes nothing (pty, socket, stdio)
  8. slow reader   CPU for the same bytes to a reader taking 1 KiB every 20 ms
  9. a thousand    N = 1, 100, 1000 doors in one folder, each on a stdio pty:
                   start-up storm, idle CPU, PSS a door, save storm, each
                   beside its floor (N programs blocked in read())

Usage: bench.py --build DIR [--runs N] [--smoke] [--only 1,3,...]
--smoke runs every figure briefly, to show that the benchmark still works;
its figures mean little.
"""

import argparse
import os
import resource
import select
import signal
import socket
import statistics
import sys
import tempfile
import time
import tty

QUESTION = b"Leave A Thought Or Comment For The Next Caller? [y/N]: "
RULER = b"\xcd" * 70 + b"\r\n"
REVIEW = b"ENTER COMMAND: <Q>uit, <A>bort, <S>ave, <L>ist: "
WAIT_SECONDS = 10.0


class Failure(Exception):
    pass


def now():
    return time.perf_counter()


def close_quietly(fd):
    try:
        os.close(fd)
    except OSError:
        pass


class Pty:
    """A pty pair; the benchmark keeps the master, the program opens the slave."""

    def __init__(self, raw=False):
        self.master, self.slave = os.openpty()
        self.path = os.ttyname(self.slave)
        if raw:
            tty.setraw(self.slave)

    def close(self):
        close_quietly(self.master)
        close_quietly(self.slave)


class Reader:
    """Bytes read from one descriptor, with the time each read returned."""

    def __init__(self, fd):
        self.fd = fd
        self.data = bytearray()
        self.ended = False

    def read_once(self, timeout):
        ready, _, _ = select.select([self.fd], [], [], max(0.0, timeout))
        if not ready:
            return False
        try:
            chunk = os.read(self.fd, 1 << 16)
        except OSError:  # EIO: every slave of the pty is closed
            chunk = b""
        if not chunk:
            self.ended = True
            return False
        self.data += chunk
        return True

    def wait_for(self, pattern, timeout=10.0, start=0):
        """Reads until pattern stands in the data after start; returns the
        time of the read that completed it and the index past its end."""
        deadline = now() + timeout
        while True:
            at = self.data.find(pattern, start)
            if at >= 0:
                return now(), at + len(pattern)
            if self.ended or now() >= deadline:
                tail = bytes(self.data[-120:])
                raise Failure(f"no {pattern[-40:]!r} within {timeout} s (last bytes {tail!r})")
            self.read_once(deadline - now())

    def drain(self, quiet=0.0):
        while self.read_once(quiet):
            pass


class Proc:
    """A program started with posix_spawn in a new session, in folder cwd."""

    def __init__(self, argv, env, cwd, stdin, stdout, keep_fds=()):
        actions = [(os.POSIX_SPAWN_DUP2, stdin, 0), (os.POSIX_SPAWN_DUP2, stdout, 1),
                   (os.POSIX_SPAWN_DUP2, stdout, 2)]
        for fd in keep_fds:
            os.set_inheritable(fd, True)
        here = os.getcwd()
        os.chdir(cwd)
        try:
            self.started = now()
            self.pid = os.posix_spawn(argv[0], argv, env, file_actions=actions, setsid=True)
        finally:
            os.chdir(here)
            for fd in keep_fds:
                os.set_inheritable(fd, False)
        self.code = None

    def cpu_ns(self):
        """CPU time used so far, in nanoseconds (the scheduler's own count)."""
        with open(f"/proc/{self.pid}/schedstat") as f:
            return int(f.read().split()[0])

    def peak_kib(self):
        """VmHWM: the highest resident set so far, in KiB (0 once gone)."""
        try:
            with open(f"/proc/{self.pid}/status") as f:
                for line in f:
                    if line.startswith("VmHWM:"):
                        return int(line.split()[1])
        except OSError:
            pass
        return 0

    def poll(self):
        if self.code is None:
            pid, status, usage = os.wait4(self.pid, os.WNOHANG)
            if pid != 0:
                self.code = os.waitstatus_to_exitcode(status)
                self.cpu_total = usage.ru_utime + usage.ru_stime
        return self.code

    def wait(self, timeout=10.0):
        deadline = now() + timeout
        while self.poll() is None:
            if now() >= deadline:
                raise Failure(f"pid {self.pid} did not end within {timeout} s")
            time.sleep(0.001)
        return self.code

    def stop(self):
        if self.poll() is None:
            try:
                os.kill(self.pid, signal.SIGTERM)
                self.wait(5.0)
            except Failure:
                os.kill(self.pid, signal.SIGKILL)
                self.wait(5.0)
        return self.code


class Bench:
    def __init__(self, build, runs, smoke):
        self.build = os.path.abspath(build)
        self.door = os.path.join(self.build, "quillbox")
        self.throughput_door = os.path.join(self.build, "bench", "throughput_door")
        self.ref_echo = os.path.join(self.build, "bench", "ref_echo")
        self.ref_startup = os.path.join(self.build, "bench", "ref_startup")
        self.ref_save = os.path.join(self.build, "bench", "ref_save")
        for program in (self.door, self.throughput_door, self.ref_echo, self.ref_startup,
                        self.ref_save):
            if not os.access(program, os.X_OK):
                raise Failure(f"{program} is not built")
        self.runs = runs
        self.smoke = smoke
        self.scratch = tempfile.mkdtemp(prefix="quillbox-bench-")
        self.devnull = os.open(os.devnull, os.O_RDWR)
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("DOOR_")}
        self.env.update(TERM="xterm", LANG="C.UTF-8", LC_ALL="C.UTF-8")
        self.procs = []
        self.ptys = []
        self.count = 0

    # --- plumbing ---------------------------------------------------------

    def folder(self):
        self.count += 1
        path = os.path.join(self.scratch, f"run{self.count}")
        os.mkdir(path)
        return path

    def pty(self, raw=False):
        p = Pty(raw)
        self.ptys.append(p)
        return p

    def spawn(self, argv, stdin, stdout, env=None, cwd=None, keep_fds=()):
        p = Proc(argv, env or self.env, cwd or self.scratch, stdin, stdout, keep_fds)
        self.procs.append(p)
        return p

    def drain(self, fd):
        """A cat that reads fd to /dev/null: a local screen nobody waits for."""
        return self.spawn(["/bin/cat"], fd, self.devnull)

    def start_door(self, line, console, folder=None):
        env = dict(self.env, DOOR_COM1=line)
        return self.spawn([self.door, "/C:1"], console.slave, console.slave, env=env,
                          cwd=folder or self.folder())

    def cleanup(self):
        for p in self.procs:
            try:
                p.stop()
            except (Failure, OSError):
                pass
        self.procs = []
        for p in self.ptys:
            p.close()
        self.ptys = []

    def finish(self):
        self.cleanup()
        os.close(self.devnull)
        for root, dirs, files in os.walk(self.scratch, topdown=False):
            for name in files:
                os.unlink(os.path.join(root, name))
            for name in dirs:
                os.rmdir(os.path.join(root, name))
        os.rmdir(self.scratch)

    def door_at_question(self, folder=None):
        """A door on a pty line, waiting at the question; returns it, its line's
        reader and the line's pty."""
        line = self.pty()
        console = self.pty()
        door = self.start_door(line.path, console, folder)
        reader = Reader(line.master)
        reader.wait_for(QUESTION)
        return door, reader, line, console

    # --- 1. idle cost -----------------------------------------------------

    def idle_cost(self):
        seconds = 1.0 if self.smoke else WAIT_SECONDS
        door_pct, ref_pct = [], []
        for _ in range(self.runs):
            door, _, _, _ = self.door_at_question()
            ref_line = self.pty()
            ref = self.spawn([self.ref_echo, ref_line.path], self.devnull, self.devnull)
            time.sleep(0.2)  # the reference has opened its line
            d0, r0, t0 = door.cpu_ns(), ref.cpu_ns(), now()
            time.sleep(seconds)
            d1, r1, t1 = door.cpu_ns(), ref.cpu_ns(), now()
            door_pct.append((d1 - d0) / 1e9 / (t1 - t0) * 100)
            ref_pct.append((r1 - r0) / 1e9 / (t1 - t0) * 100)
            self.cleanup()
        d, r = statistics.median(door_pct), statistics.median(ref_pct)
        return Figure(
            f"1. Idle cost: CPU while waiting {seconds:g} s at the question, % of one core",
            "%", 3, door_pct, r, "ref_echo blocked in read()",
            f"<= 0.2 %", d <= 0.2, target_ratio=d / 0.2)

    # --- 2. echo latency --------------------------------------------------

    def type_keys(self, fd, reader, keys, gap, enter_echo):
        """Writes each key and times it to its echo; Enter after every 50."""
        times = []
        for i in range(keys):
            if i > 0 and i % 50 == 0:
                mark = len(reader.data)
                os.write(fd, b"\r")
                reader.wait_for(enter_echo, start=mark)
            key = bytes([ord("a") + i % 26])
            time.sleep(gap)
            reader.drain()
            mark = len(reader.data)
            start = now()
            os.write(fd, key)
            done, _ = reader.wait_for(key, timeout=5.0, start=mark)
            times.append((done - start) * 1000)
        return times

    def echo_latency(self):
        keys = 20 if self.smoke else 200
        gap = 0.005
        door_med, ref_med, ratios, worst, ref_worst, slow = [], [], [], 0.0, 0.0, []
        for _ in range(self.runs):
            door, reader, line, console = self.door_at_question()
            self.drain(console.master)
            mark = len(reader.data)
            os.write(line.master, b"y")
            reader.wait_for(RULER, start=mark)
            door_times = self.type_keys(line.master, reader, keys, gap, b"\r\n")

            ref_line = self.pty()
            self.spawn([self.ref_echo, ref_line.path], self.devnull, self.devnull)
            time.sleep(0.1)
            ref_times = self.type_keys(ref_line.master, Reader(ref_line.master), keys, gap,
                                       b"\r")
            self.cleanup()
            door_med.append(statistics.median(door_times))
            ref_med.append(statistics.median(ref_times))
            ratios.append(door_med[-1] / ref_med[-1])
            if max(door_times) > worst:
                where = (len(door_med), door_times.index(max(door_times)))
            worst = max(worst, max(door_times))
            ref_worst = max(ref_worst, max(ref_times))
            slow += [(len(door_med), i, t) for i, t in enumerate(door_times) if t >= 5.0]
        ratio = statistics.median(ratios)
        return Figure(
            f"2. Echo latency: {keys} keys typed into the line editor, median ms",
            "ms", 3, door_med, statistics.median(ref_med), "ref_echo: read and write a byte",
            "ratio <= 1.5, every echo < 5 ms", ratio <= 1.5 and worst < 5.0,
            ratio=ratio,
            extra=f"slowest echo {worst:.3f} ms (run {where[0]}, key {where[1] + 1}; "
                  f"reference's slowest {ref_worst:.3f} ms); "
                  f"{len(slow)} of {keys * self.runs} at 5 ms or more"
                  + "".join(f"; run {r} key {k}: {t:.1f} ms" for r, k, t in slow[:5]))

    # --- 3. throughput ----------------------------------------------------

    @staticmethod
    def text_lines(count):
        """The throughput door's exact bytes (see throughput_door.cpp)."""
        out = bytearray()
        k = 0
        while len(out) < count:
            left = count - len(out)
            if left == 1:
                out += b"!"
                break
            width = 78 if left >= 80 else left - 2
            out += bytes(32 + (k + j) % 95 for j in range(width)) + b"\r\n"
            k += 1
        return bytes(out)

    @staticmethod
    def receive(fd, count, timeout=30.0):
        """Reads count bytes; returns them and the rate in MiB/s from the
        first read to the last (the writer's start-up is not counted)."""
        chunks, got, first, first_len, last = [], 0, None, 0, None
        deadline = now() + timeout
        while got < count:
            ready, _, _ = select.select([fd], [], [], max(0.0, deadline - now()))
            if not ready:
                raise Failure(f"only {got} of {count} bytes arrived")
            try:
                chunk = os.read(fd, 16384)
            except OSError:
                chunk = b""
            if not chunk:
                raise Failure(f"the line ended after {got} of {count} bytes")
            t = now()
            if first is None:
                first, first_len = t, len(chunk)
            last = t
            chunks.append(chunk)
            got += len(chunk)
        data = b"".join(chunks)
        span = last - first
        rate = (got - first_len) / span / (1 << 20) if span > 0 else float("inf")
        return data, rate

    def one_transfer(self, kind, writer, count, data_file, screen="null"):
        """Runs the door or cat writing count bytes to a pty or a socket; the
        door's local screen is /dev/null, or a pty that a cat empties."""
        env = dict(self.env, THROUGHPUT_BYTES=str(count))
        if screen == "pty":
            console = self.pty()
            self.drain(console.master)
            screen_fd = console.slave
        else:
            screen_fd = self.devnull
        if kind == "pty":
            line = self.pty(raw=True)
            read_fd, write_fd, keep, com = line.master, line.slave, (), line.path
        else:
            ours, theirs = socket.socketpair()
            read_fd, write_fd = ours.fileno(), theirs.fileno()
            keep, com = (write_fd,), f"fd:{write_fd}"
        if writer == "door":
            env["DOOR_COM1"] = com
            self.spawn([self.throughput_door, "/C:1"], screen_fd, screen_fd, env=env,
                       cwd=self.folder(), keep_fds=keep)
        else:
            source = os.open(data_file, os.O_RDONLY)
            self.spawn(["/bin/cat"], source, write_fd)
            os.close(source)
        if kind == "socket":
            theirs.close()
        data, rate = self.receive(read_fd, count)
        self.cleanup()
        if kind == "socket":
            ours.close()
        return data, rate

    def throughput(self):
        count = (256 << 10) if self.smoke else (1 << 20)
        expected = self.text_lines(count)
        data_file = os.path.join(self.scratch, "lines.txt")
        with open(data_file, "wb") as f:
            f.write(expected)
        figures = []
        for kind in ("pty", "socket"):
            door_rate, cat_rate, ratios, mirrored = [], [], [], []
            for _ in range(self.runs):
                got, rate = self.one_transfer(kind, "door", count, data_file)
                if got != expected:
                    raise Failure(f"the throughput door sent other bytes over the {kind}")
                door_rate.append(rate)
                got, rate = self.one_transfer(kind, "door", count, data_file, screen="pty")
                if got != expected:
                    raise Failure(f"the throughput door sent other bytes over the {kind}")
                mirrored.append(rate)
                got, rate = self.one_transfer(kind, "cat", count, data_file)
                if got != expected:
                    raise Failure(f"cat sent other bytes over the {kind}")
                cat_rate.append(rate)
                ratios.append(door_rate[-1] / cat_rate[-1])
            ratio = statistics.median(ratios)
            mirrored_ratio = statistics.median(mirrored) / statistics.median(cat_rate)
            if kind == "pty":
                target = ">= 0.5 of cat's rate, >= 0.3 with the local screen on a pty"
                met = ratio >= 0.5 and mirrored_ratio >= 0.3
            else:
                target, met = ">= 0.05 of cat's rate", ratio >= 0.05
            figures.append(Figure(
                f"3{'ab'[len(figures)]}. Output throughput: {count >> 10} KiB of text lines "
                f"through DoorWrite to a {kind}, MiB/s",
                "MiB/s", 1, door_rate, statistics.median(cat_rate), f"cat of the same bytes",
                target, met, ratio=ratio,
                extra=f"local screen /dev/null; with it on a pty (every line mirrored there): "
                      f"{statistics.median(mirrored):.1f} MiB/s, "
                      f"{mirrored_ratio:.3f} of cat's"))
        return figures

    # --- 4. start-up ------------------------------------------------------

    def startup(self):
        runs = 2 if self.smoke else max(10, self.runs)
        door_ms, ref_ms, ratios = [], [], []
        question_file = os.path.join(self.scratch, "question.bin")
        for i in range(runs):
            line, console = self.pty(), self.pty()
            door = self.start_door(line.path, console)
            reader = Reader(line.master)
            done, end = reader.wait_for(QUESTION)
            door_ms.append((done - door.started) * 1000)
            if i == 0:
                with open(question_file, "wb") as f:
                    f.write(reader.data[:end])
            self.cleanup()

            line = self.pty()
            ref = self.spawn([self.ref_startup, line.path, question_file], self.devnull,
                             self.devnull)
            done, _ = Reader(line.master).wait_for(QUESTION)
            ref_ms.append((done - ref.started) * 1000)
            ratios.append(door_ms[-1] / ref_ms[-1])
            self.cleanup()
        ratio = statistics.median(ratios)
        return Figure(
            "4. Start-up: exec to the question's last byte on the caller's line, ms",
            "ms", 3, door_ms, statistics.median(ref_ms), "ref_startup writing the same bytes",
            "<= 3x", ratio <= 3.0, ratio=ratio)

    # --- 5. peak RSS ------------------------------------------------------

    def peak_rss(self):
        door_kib, ref_kib = [], []
        for _ in range(self.runs):
            folder = self.folder()
            door, reader, line, console = self.door_at_question(folder)
            self.drain(console.master)
            peak = door.peak_kib()
            for keys, answer in ((b"y", RULER), (b"A thought for the benchmark.\r", b"\r\n"),
                                 (b"\r", REVIEW)):
                mark = len(reader.data)
                os.write(line.master, keys)
                reader.wait_for(answer, start=mark)
                peak = max(peak, door.peak_kib())
            os.write(line.master, b"s")
            while door.poll() is None:
                peak = max(peak, door.peak_kib())
                time.sleep(0.0005)
            if door.code != 0 or not os.path.exists(os.path.join(folder, "QUILLBOX.THT")):
                raise Failure(f"the visit ended with code {door.code} and no thought saved")
            ref_line = self.pty()
            ref = self.spawn([self.ref_echo, ref_line.path], self.devnull, self.devnull)
            time.sleep(0.1)
            ref_kib.append(ref.peak_kib() / 1024)
            door_kib.append(peak / 1024)
            self.cleanup()
        d = statistics.median(door_kib)
        return Figure(
            "5. Peak RSS of a whole visit (y, a line, blank line, s), MiB",
            "MiB", 2, door_kib, statistics.median(ref_kib), "ref_echo waiting",
            "<= 4 MiB", d <= 4.0, ratio=d / statistics.median(ref_kib), target_ratio=d / 4.0)

    # --- 6. many nodes ----------------------------------------------------

    def many_nodes(self):
        nodes = 4 if self.smoke else 64
        seconds = 1.0 if self.smoke else WAIT_SECONDS
        door_pct, ref_pct = [], []
        for _ in range(self.runs):
            doors, readers = [], []
            for _ in range(nodes):
                line, console = self.pty(), self.pty()
                doors.append(self.start_door(line.path, console))
                readers.append(Reader(line.master))
            for r in readers:
                r.wait_for(QUESTION, timeout=30.0)
            refs = []
            for _ in range(nodes):
                ref_line = self.pty()
                refs.append(self.spawn([self.ref_echo, ref_line.path], self.devnull,
                                       self.devnull))
            time.sleep(0.2)
            d0 = sum(p.cpu_ns() for p in doors)
            r0 = sum(p.cpu_ns() for p in refs)
            t0 = now()
            time.sleep(seconds)
            d1 = sum(p.cpu_ns() for p in doors)
            r1 = sum(p.cpu_ns() for p in refs)
            t1 = now()
            door_pct.append((d1 - d0) / 1e9 / (t1 - t0) * 100)
            ref_pct.append((r1 - r0) / 1e9 / (t1 - t0) * 100)
            self.cleanup()
        d = statistics.median(door_pct)
        return Figure(
            f"6. Many nodes: {nodes} doors waiting at the question, total CPU over {seconds:g} s,"
            " % of one core", "%", 3, door_pct, statistics.median(ref_pct),
            f"{nodes} ref_echo blocked in read()", "< 5 %", d < 5.0, target_ratio=d / 5.0)


    # --- 7. stalled line --------------------------------------------------

    def stalled(self):
        seconds = 1.0 if self.smoke else WAIT_SECONDS
        figures = []
        data_file = os.path.join(self.scratch, "stall.txt")
        with open(data_file, "wb") as f:
            f.write(self.text_lines(8 << 20))
        for kind in ("pty", "socket", "stdio"):
            door_pct, ref_pct = [], []
            for _ in range(self.runs):
                for writer in ("door", "cat"):
                    keep, env = (), dict(self.env, THROUGHPUT_BYTES=str(8 << 20))
                    if kind == "socket":
                        ours, theirs = socket.socketpair()
                        write_fd, keep = theirs.fileno(), (theirs.fileno(),)
                        env["DOOR_COM1"] = f"fd:{write_fd}"
                        stdin = stdout = self.devnull
                    else:
                        line = self.pty(raw=True)
                        write_fd = line.slave
                        env["DOOR_COM1"] = line.path if kind == "pty" else "stdio"
                        stdin = stdout = line.slave if kind == "stdio" else self.devnull
                    if writer == "door":
                        p = self.spawn([self.throughput_door, "/C:1"], stdin, stdout, env=env,
                                       cwd=self.folder(), keep_fds=keep)
                    else:
                        source = os.open(data_file, os.O_RDONLY)
                        p = self.spawn(["/bin/cat"], source, write_fd, keep_fds=keep)
                        os.close(source)
                    time.sleep(0.5)  # the line is full
                    c0, t0 = p.cpu_ns(), now()
                    time.sleep(seconds)
                    c1, t1 = p.cpu_ns(), now()
                    (door_pct if writer == "door" else ref_pct).append((c1 - c0) / 1e9 / (t1 - t0) * 100)
                    self.cleanup()
                    if kind == "socket":
                        ours.close()
                        theirs.close()
            d = statistics.median(door_pct)
            figures.append(Figure(
                f"7{'abc'[len(figures)]}. Stalled line: CPU over {seconds:g} s while a {kind} line "
                f"takes nothing, % of one core",
                "%", 3, door_pct, statistics.median(ref_pct), "cat blocked writing to the same line",
                "<= 0.2 %", d <= 0.2, target_ratio=d / 0.2))
        return figures

    # --- 8. slow reader ---------------------------------------------------

    def slow_reader(self):
        count = (32 << 10) if self.smoke else (160 << 10)
        expected = self.text_lines(count)
        data_file = os.path.join(self.scratch, "slow.txt")
        with open(data_file, "wb") as f:
            f.write(expected)
        door_ms, ref_ms, ratios = [], [], []
        for _ in range(self.runs):
            for writer in ("door", "cat"):
                line = self.pty(raw=True)
                if writer == "door":
                    env = dict(self.env, THROUGHPUT_BYTES=str(count), DOOR_COM1=line.path)
                    p = self.spawn([self.throughput_door, "/C:1"], self.devnull, self.devnull,
                                   env=env, cwd=self.folder())
                else:
                    source = os.open(data_file, os.O_RDONLY)
                    p = self.spawn(["/bin/cat"], source, line.slave)
                    os.close(source)
                    os.close(line.slave)
                got = bytearray()
                deadline = now() + 60
                while len(got) < count and now() < deadline:
                    time.sleep(0.02)
                    try:
                        got += os.read(line.master, 1024)
                    except BlockingIOError:
                        pass
                if bytes(got) != expected:
                    raise Failure(f"the slow reader got other bytes from {writer}")
                p.wait(10.0)
                (door_ms if writer == "door" else ref_ms).append(p.cpu_total * 1000)
                self.cleanup()
            ratios.append(door_ms[-1] / max(ref_ms[-1], 0.001))
        ratio = statistics.median(ratios)
        return Figure(
            f"8. Slow reader: CPU to send {count >> 10} KiB to a pty read 1 KiB every 20 ms, ms",
            "ms", 2, door_ms, statistics.median(ref_ms), "cat of the same bytes to the same reader",
            "<= 5x cat's", ratio <= 5.0, ratio=ratio)


    # --- 9. a thousand nodes -----------------------------------------------

    class Limit(Exception):
        """The machine stops the run: no more ptys, descriptors or processes."""

    def open_lines(self, n):
        """n raw ptys; the benchmark keeps each master and closes the slave
        once its program has it."""
        lines = []
        for _ in range(n):
            try:
                lines.append(self.pty(raw=True))
            except OSError as e:
                raise Bench.Limit(
                    f"pty {len(lines) + 1} of {n}: {e.strerror} (kernel.pty.max "
                    f"{open('/proc/sys/kernel/pty/max').read().strip()}, descriptors "
                    f"{resource.getrlimit(resource.RLIMIT_NOFILE)[0]})")
        return lines

    def spawn_all(self, argvs, lines, env, cwd):
        procs = []
        for argv, line in zip(argvs, lines):
            try:
                procs.append(self.spawn(argv, line.slave, line.slave, env=env, cwd=cwd))
            except OSError as e:
                raise Bench.Limit(f"process {len(procs) + 1} of {len(lines)}: {e.strerror}")
            close_quietly(line.slave)
        return procs

    @staticmethod
    def wait_all(patterns, timeout=120.0):
        """Reads every line until its pattern stands in what it sent after
        its mark; returns the time the last one was complete. patterns maps
        a line's master to (pattern, mark); data collects what came."""
        poller = select.poll()
        waiting = dict(patterns)
        for fd in waiting:
            poller.register(fd, select.POLLIN)
        deadline = now() + timeout
        done = now()
        while waiting:
            left = deadline - now()
            if left <= 0:
                raise Failure(f"{len(waiting)} of {len(patterns)} lines sent no "
                              f"{next(iter(waiting.values()))[0][-30:]!r} within {timeout:g} s")
            for fd, _ in poller.poll(left * 1000):
                try:
                    chunk = os.read(fd, 65536)
                except OSError:
                    chunk = b""
                if not chunk:
                    poller.unregister(fd)
                    if fd in waiting:
                        raise Failure(f"a line ended before {waiting[fd][0][-30:]!r}")
                    continue
                Bench.received[fd] = Bench.received.get(fd, b"") + chunk
                pattern, mark = waiting.get(fd, (None, 0))
                if pattern is not None and Bench.received[fd].find(pattern, mark) >= 0:
                    del waiting[fd]
                    done = now()
        return done

    received = {}

    @staticmethod
    def read_until_ended(lines, procs, timeout=120.0):
        """Reads every line, as a caller does, until every program has ended;
        returns the time the last one ended."""
        poller = select.poll()
        for l in lines:
            poller.register(l.master, select.POLLIN)
        running = list(procs)
        deadline = now() + timeout
        while running:
            if now() >= deadline:
                raise Failure(f"{len(running)} of {len(procs)} did not end within {timeout:g} s")
            for fd, _ in poller.poll(1):
                try:
                    if not os.read(fd, 65536):
                        poller.unregister(fd)
                except OSError:
                    poller.unregister(fd)
            running = [p for p in running if p.poll() is None]
        return now()

    @staticmethod
    def pss_kib(pid):
        with open(f"/proc/{pid}/smaps_rollup") as f:
            for line in f:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
        return 0

    @staticmethod
    def cpu_pct(procs, seconds):
        c0, t0 = sum(p.cpu_ns() for p in procs), now()
        time.sleep(seconds)
        c1, t1 = sum(p.cpu_ns() for p in procs), now()
        return (c1 - c0) / 1e9 / (t1 - t0) * 100

    def thousand_once(self, n, seconds):
        """One run of n doors and of n floor programs; a dict of figures."""
        r = {}
        folder = self.folder()
        old = "A Word Of Wisdom From Sysop\r\n \r\nThe first thought.\r\n"
        with open(os.path.join(folder, "QUILLBOX.THT"), "w", newline="") as f:
            f.write(old)
        env = dict(self.env, DOOR_COM1="stdio")
        Bench.received = {}

        # The doors: start-up storm, idle, PSS, save storm.
        lines = self.open_lines(n)
        start = now()
        doors = self.spawn_all([[self.door, "/C:1", f"/N:Node_{i + 1}"] for i in range(n)], lines,
                               env, folder)
        done = self.wait_all({l.master: (QUESTION, 0) for l in lines})
        r["start"] = (done - start) * 1000
        time.sleep(0.5)
        r["idle"] = self.cpu_pct(doors, seconds)
        r["pss"] = statistics.mean(self.pss_kib(p.pid) for p in doors)
        marks = {}
        for keys, answer in ((b"y", RULER), (None, b"\r\n"), (b"\r", REVIEW)):
            for i, l in enumerate(lines):
                marks[l.master] = (answer, len(Bench.received.get(l.master, b"")))
                os.write(l.master, keys if keys is not None else
                         f"A thought from node {i + 1}.\r".encode())
            self.wait_all(marks)
        start = now()
        for l in lines:
            os.write(l.master, b"s")
        r["save"] = (self.read_until_ended(lines, doors) - start) * 1000
        codes = [p.code for p in doors]
        with open(os.path.join(folder, "QUILLBOX.THT"), "rb") as f:
            stored = f.read()
        wholes = {f"A Word Of Wisdom From Node {i + 1}\r\n \r\nA thought from node {i + 1}.\r\n"
                  .encode() for i in range(n)}
        left = [name for name in os.listdir(folder) if name.upper().endswith(".TMP")]
        r["saved"] = (sum(c == 0 for c in codes), stored in wholes, len(left))
        if codes.count(0) != n or stored not in wholes or left:
            raise Failure(f"save storm of {n}: {codes.count(0)} of {n} exit 0 (others "
                          f"{sorted(set(c for c in codes if c != 0))}), thought whole: "
                          f"{stored in wholes}, {len(left)} new files left")
        self.cleanup()

        # The floor: n programs blocked in read() on the same kind of line.
        question = os.path.join(self.scratch, "question9.bin")
        with open(question, "wb") as f:
            f.write(QUESTION)
        lines = self.open_lines(n)
        start = now()
        refs = self.spawn_all([[self.ref_startup, l.path, question] for l in lines], lines,
                              self.env, folder)
        done = self.wait_all({l.master: (QUESTION, 0) for l in lines})
        r["start_ref"] = (done - start) * 1000
        self.cleanup()
        lines = self.open_lines(n)
        cats = self.spawn_all([["/bin/cat"]] * n, lines, self.env, folder)
        time.sleep(0.5)
        r["idle_ref"] = self.cpu_pct(cats, seconds)
        r["pss_ref"] = statistics.mean(self.pss_kib(p.pid) for p in cats)
        self.cleanup()
        thought = os.path.join(self.scratch, "thought9.bin")
        with open(thought, "wb") as f:
            f.write(old.encode())
        lines = self.open_lines(n)
        refs = self.spawn_all([[self.ref_save, thought]] * n, lines, self.env, folder)
        time.sleep(0.5)
        start = now()
        for l in lines:
            os.write(l.master, b"s")
        r["save_ref"] = (self.read_until_ended(lines, refs) - start) * 1000
        if any(p.code != 0 for p in refs):
            raise Failure(f"ref_save failed in a storm of {n}")
        self.cleanup()
        return r

    def thousand(self):
        counts = (1, 10) if self.smoke else (1, 100, 1000)
        seconds = 1.0 if self.smoke else 20.0
        soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
        want = 4 * max(counts) + 64
        if soft < want:
            resource.setrlimit(resource.RLIMIT_NOFILE, (min(want, hard), hard))
        figures = []
        for n in counts:
            try:
                r = self.thousand_once(n, seconds)
            except Bench.Limit as limit:
                self.cleanup()
                print(f"9. {n} doors: the machine stops the run: {limit}")
                sys.stdout.flush()
                continue
            met_idle = n < 1000 or r["idle"] <= 0.3
            met_pss = n < 1000 or r["pss"] <= 200
            figures.append(Figure(
                f"9. {n} door{'s' if n > 1 else ''} in one folder on stdio ptys",
                "ms", 1, [r["start"]], r["start_ref"],
                f"{n} ref_startup writing the question",
                "idle <= 0.3 % of a core and PSS <= 200 KiB a door at N = 1000; "
                "every save exits 0, one whole thought", met_idle and met_pss,
                ratio=r["start"] / r["start_ref"],
                extra=f"start-up storm (above) to the last question; "
                      f"idle {r['idle']:.3f}% of a core over {seconds:g} s "
                      f"(cat: {r['idle_ref']:.3f}%); PSS {r['pss']:.0f} KiB a door "
                      f"(cat: {r['pss_ref']:.0f}); save storm {r['save']:.0f} ms to the last "
                      f"exit (ref_save: {r['save_ref']:.0f} ms), {r['saved'][0]} of {n} "
                      f"exit 0, thought whole, {r['saved'][2]} new files left"))
        return figures


class Figure:
    def __init__(self, title, unit, places, runs, reference, reference_name, target, met,
                 ratio=None, target_ratio=None, extra=None):
        self.title, self.unit, self.places = title, unit, places
        self.runs, self.reference, self.reference_name = runs, reference, reference_name
        self.target, self.met, self.ratio, self.target_ratio = target, met, ratio, target_ratio
        self.extra = extra

    def show(self, smoke):
        f = f"{{:.{self.places}f}}"
        median = statistics.median(self.runs)
        print(self.title)
        print(f"   door       {f.format(median)} {self.unit}   "
              f"(median of {len(self.runs)}: {' '.join(f.format(r) for r in self.runs)})")
        print(f"   reference  {f.format(self.reference)} {self.unit}   ({self.reference_name})")
        if self.ratio is not None:
            print(f"   ratio      {self.ratio:.3f} of the reference")
        if self.target_ratio is not None:
            print(f"   of target  {self.target_ratio:.3f} of the limit")
        if self.extra:
            print(f"   {self.extra}")
        verdict = "(smoke run)" if smoke else ("met" if self.met else "NOT MET")
        print(f"   target     {self.target}: {verdict}")
        sys.stdout.flush()


def machine():
    model = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return f"{os.cpu_count()} CPUs (nproc {len(os.sched_getaffinity(0))}), {model}, " \
           f"Linux {os.uname().release}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--build", required=True, help="the release build folder")
    parser.add_argument("--runs", type=int, default=0, help="runs per figure (default 5; 1 in --smoke)")
    parser.add_argument("--smoke", action="store_true", help="every figure briefly")
    parser.add_argument("--only", default="", help="figures to run, e.g. 1,3")
    args = parser.parse_args()
    runs = args.runs or (1 if args.smoke else 5)
    only = {int(x) for x in args.only.split(",") if x} or {1, 2, 3, 4, 5, 6, 7, 8, 9}
    bench = Bench(args.build, runs, args.smoke)
    print(f"QUILLBOX benchmark{' (smoke run)' if args.smoke else ''}: {machine()}")
    print(f"program {bench.door}")
    sys.stdout.flush()
    steps = [(1, bench.idle_cost), (2, bench.echo_latency), (3, bench.throughput),
             (4, bench.startup), (5, bench.peak_rss), (6, bench.many_nodes),
             (7, bench.stalled), (8, bench.slow_reader), (9, bench.thousand)]
    failed = False
    try:
        for number, step in steps:
            if number not in only:
                continue
            try:
                result = step()
            except Failure as fault:
                print(f"{number}. FAILED: {fault}")
                failed = True
                bench.cleanup()
                continue
            for figure in result if isinstance(result, list) else [result]:
                figure.show(args.smoke)
    finally:
        bench.finish()
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
