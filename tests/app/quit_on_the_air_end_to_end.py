#!/usr/bin/env python3
"""Quitting with the station on the air, through the program's own shut-down:
the WSJT-X listener on, a cluster node connected (a small fake on 127.0.0.1),
rigctld and rotctld connected, while WSJT-X sends "QSO Logged" datagrams. Runs inside
dbus-run-session with a fresh HOME.

Usage: quit_on_the_air_end_to_end.py <program> [--rate CONTACTS_PER_SECOND] [SIGTERM|SIGINT|MENU ...]

SIGTERM is the session's end, SIGINT a terminal's Ctrl+C, MENU the menu's
Quit (its shortcut typed into the main window, on a virtual X display of its
own). For each quit named (SIGTERM by default) the program must end with status 0,
leave no sanitizer report and a small debug log, and every contact the
listener reported as logged must be in the log file once. How long the quit
took is printed: the ten seconds it may take are a speed target, measured on
a release build, not a limit of this test (a sanitizer build on a loaded
machine is several times slower); the limit here is only a safety net.
"""
import os
import re
import shutil
import signal
import socket
import sqlite3
import struct
import subprocess
import sys
import tempfile
import threading
import time

LIMIT = 180.0  # seconds to start: generous, for a loaded two-core machine
QUIT_LIMIT = 120.0  # seconds from the quit request to the end of the process: a safety net
DEBUG_LOG_LIMIT = 20 * 1024 * 1024
CONTACTS_PER_SECOND = 1000  # --rate changes it
SANITIZER_REPORTS = ("AddressSanitizer", "LeakSanitizer", "ThreadSanitizer", "runtime error:")
# What Qt says when a socket, notifier or timer is touched from a thread that
# does not own it: each is a crash or a quit that never ends, waiting to happen.
WRONG_THREAD_WARNINGS = ("Socket notifiers cannot be enabled or disabled from another thread",
                         "QSocketNotifier: Invalid socket", "Timers cannot be stopped from another thread",
                         "Timers cannot be started from another thread", "Cannot create children for a parent")


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


class ProgramEnded(Exception):
    """The program ended before the quit was asked (a sanitizer's halt, say)."""


def wait_for(what, condition, limit=LIMIT, program=None):
    deadline = time.monotonic() + limit
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        if program and program.poll() is not None:
            raise ProgramEnded("the program ended while waiting for " + what)
        time.sleep(0.1)
    fail("gave up waiting for " + what)


def free_port(kind=socket.SOCK_STREAM):
    probe = socket.socket(socket.AF_INET, kind)
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    return port


# ---- WSJT-X "QSO Logged" (message type 5), as WSJT-X writes it ----

def wsjt_string(text):
    data = text.encode()
    return struct.pack(">I", len(data)) + data


def wsjt_date_time(julian_day, milliseconds):
    return struct.pack(">QIB", julian_day, milliseconds, 1)


def qso_logged(call, minute):
    julian_day = 2461102 + minute // 1440
    start = (minute % 1440) * 60000
    data = struct.pack(">III", 0xADBCCBDA, 3, 5) + wsjt_string("WSJT-X")
    data += wsjt_date_time(julian_day, start + 30000)
    data += wsjt_string(call) + wsjt_string("FN42") + struct.pack(">Q", 14074000)
    for text in ("FT8", "-10", "-12", "50", "", ""):
        data += wsjt_string(text)
    data += wsjt_date_time(julian_day, start)
    for text in ("", "W1AW", "FN31", "", "", ""):
        data += wsjt_string(text)
    return data


class WsjtxSender(threading.Thread):
    """Sends a stream of logged contacts, each with its own call, until told
    to stop."""

    def __init__(self, port, rate):
        super().__init__(daemon=True)
        self.port = port
        self.rate = rate
        self.sent = 0
        self.stopping = threading.Event()
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)

    @staticmethod
    def call(number):
        return "K%dQT" % number

    def run(self):
        started = time.monotonic()
        while not self.stopping.is_set():
            due = int((time.monotonic() - started) * self.rate)
            while self.sent < due and not self.stopping.is_set():
                self.socket.sendto(qso_logged(self.call(self.sent), self.sent), ("127.0.0.1", self.port))
                self.sent += 1
            time.sleep(0.001)


# ---- A cluster node that logs the caller in and sends spots ----

class FakeNode(threading.Thread):
    def __init__(self):
        super().__init__(daemon=True)
        self.server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.server.bind(("127.0.0.1", 0))
        self.server.listen(4)
        self.port = self.server.getsockname()[1]
        self.logged_in = threading.Event()

    def run(self):
        while True:
            try:
                client, _ = self.server.accept()
            except OSError:
                return
            threading.Thread(target=self.serve, args=(client,), daemon=True).start()

    def serve(self, client):
        try:
            client.sendall(b"Welcome to FAKE-1\r\nlogin: ")
            received = b""
            while b"\n" not in received and b"\r" not in received:
                chunk = client.recv(1024)
                if not chunk:
                    return
                received += chunk
            client.sendall(b"Hello, W1AW de FAKE-1\r\nW1AW de FAKE-1 >\r\n")
            self.logged_in.set()
            number = 0
            client.settimeout(0.2)
            while True:
                line = "DX de K1TTT:     14025.0  W%dSPT       cq                 1200Z\r\n" % (number % 1000)
                client.sendall(line.encode())
                number += 1
                try:
                    if client.recv(1024) == b"":
                        return
                except socket.timeout:
                    pass
        except OSError:
            return
        finally:
            client.close()


# ---- The program's files ----

def files_under(home, wanted):
    return [os.path.join(folder, name) for folder, _, names in os.walk(home) for name in names
            if wanted(folder, name)]


def debug_log_files(home):
    return files_under(home, lambda folder, name: folder.endswith("debug_log_files"))


def debug_lines(home):
    text = ""
    for path in sorted(debug_log_files(home)):
        with open(path, errors="replace") as handle:
            text += handle.read()
    return text


def log_file(home):
    files = files_under(home, lambda folder, name: name == "Vellumar.sql")
    return files[0] if files else None


def acknowledged_calls(text):
    """The calls the listener reported as logged: each report follows the
    delegate's line naming the call, on the listener's one serial queue."""
    calls = []
    current = None
    for line in text.splitlines():
        named = re.search(r"AppController:logWSJTQSO:call:(\S+)$", line)
        if named:
            current = named.group(1)
        elif current and re.search(r"wsjtMessage:messageQSOLogged:\[[^\]]*\]:logWSJTQSO done$", line):
            calls.append(current)
            current = None
        elif current and re.search(r"wsjtMessage:messageQSOLogged:\[[^\]]*\]:logWSJTQSO failed$", line):
            current = None
    return calls


def write_settings(home, environment, udp_port, node, rigctld_port, rotctld_port):
    config = os.path.join(environment["XDG_CONFIG_HOME"], "quenbrysoftware")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "Vellumar.conf"), "w") as handle:
        handle.write("[General]\n"
                     "listen_for_wsjt_udp_broadcasts=true\n"
                     "wsjtx_udp_port=%d\n"
                     "dxcluster_reconnect=true\n"
                     "dxcluster_callsign=W1AW\n"
                     "dxcluster_new_popup_name=FAKE-1\n"
                     "radiodriver_name=Hamlib NET rigctl\n"
                     "radioport_type=4\n"
                     "radio_tcp_address=127.0.0.1:%d\n"
                     "vfo_enabled_state=true\n"
                     "rotorport_type=1\n"
                     "rotordriver_name=Hamlib rotctld\n"
                     "rotctl_url=127.0.0.1:%d\n"
                     "rotor_enabled_state=1\n"
                     "rotor_debug_state=1\n" % (udp_port, rigctld_port, rotctld_port))
    logs = os.path.join(home, "Documents", "VLMR_Logs")
    os.makedirs(logs, exist_ok=True)
    with open(os.path.join(logs, "dxclusters.dat"), "w") as handle:
        handle.write("FAKE-1 127.0.0.1:%d Test node\n" % node.port)


def connected_to(port):
    """Whether a TCP connection to port on this computer is established (the
    kernel's table, as ss reads it)."""
    try:
        with open("/proc/net/tcp") as handle:
            rows = handle.read().splitlines()[1:]
    except OSError:
        return False
    for row in rows:
        fields = row.split()
        if len(fields) > 3 and fields[3] == "01" and int(fields[2].split(":")[1], 16) == port:
            return True
    return False


def start_hamlib_daemon(daemon_name):
    """rigctld or rotctld with Hamlib's dummy model, on a free port of 127.0.0.1."""
    port = free_port()
    daemon = subprocess.Popen([daemon_name, "-m", "1", "-T", "127.0.0.1", "-t", str(port)],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

    def answers():
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=1):
                return True
        except OSError:
            return False
    wait_for(daemon_name + " to listen", answers, 30)
    return daemon, port


class VirtualDisplay:
    """An X display of its own (Xvfb picks a free number), for the quit the
    operator asks from the menu."""

    def __init__(self):
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24",
                                        "-nolisten", "tcp"], pass_fds=(write_end,),
                                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as announced:
            number = announced.readline().strip()
        if not number:
            fail("Xvfb did not start")
        self.name = ":" + number

    def close(self):
        self.server.terminate()
        self.server.wait()


def quit_from_the_menu(display, program, asked):
    """Types the menu Quit's shortcut (Ctrl+Q) into the main window: the
    action, the window's close and its guard, as the operator's quit runs.
    Typed again until the program has taken the quit: on a slow (sanitizer)
    build a window of its own may still take the focus as it starts."""
    environment = dict(os.environ, DISPLAY=display.name)

    def main_window():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(program.pid), "--name", "^Vellumar$"],
                               env=environment, capture_output=True, text=True)
        return found.stdout.split()

    def typed():
        # Every window of that title the program shows: the main window is
        # one of them, whatever order the server lists them in.
        for window in wait_for("the main window", main_window, program=program):
            subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "--clearmodifiers", "ctrl+q"],
                           env=environment)
        deadline = time.monotonic() + 5
        while time.monotonic() < deadline and program.poll() is None:
            if asked():
                return True
            time.sleep(0.1)
        return asked() or program.poll() is not None
    wait_for("the quit from the menu to be taken", typed, program=program)


def own_runtime_folder(home, environment):
    """The program and the keyring daemon its bus starts get a runtime folder
    of their own: one shared with other tests' daemons makes the new daemon
    hand over to a stranger and hang, and the program's keychain alert then
    holds the main window while the quit is typed."""
    runtime = os.path.join(home, "runtime")
    os.makedirs(runtime, mode=0o700, exist_ok=True)
    environment["XDG_RUNTIME_DIR"] = runtime
    subprocess.run(["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus",
                    "--object-path", "/org/freedesktop/DBus",
                    "--method", "org.freedesktop.DBus.UpdateActivationEnvironment",
                    "{'XDG_RUNTIME_DIR': '%s'}" % runtime],
                   env=environment, check=True, capture_output=True, timeout=30)


def quit_on_the_air(program, name, rate):
    home = tempfile.mkdtemp(prefix="vellumar-quit-e2e-")
    environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config",
                       XDG_DATA_HOME=home + "/.local/share", XDG_CACHE_HOME=home + "/.cache",
                       XDG_STATE_HOME=home + "/.local/state", XDG_DOCUMENTS_DIR=home + "/Documents",
                       QT_QPA_PLATFORM="offscreen")
    # Qt and the desktop libraries are not built with the thread checker: the
    # locks they hand their own data over with are invisible to it, and it
    # reports every such hand-over (a posted event, a pooled job, the D-Bus
    # thread's messages) as a race. Their calls are left out; our own code's
    # accesses are checked as ever.
    if "TSAN_OPTIONS" in os.environ:
        environment["TSAN_OPTIONS"] = os.environ["TSAN_OPTIONS"] + ":ignore_noninstrumented_modules=1"
    display = None
    if name == "MENU":
        display = VirtualDisplay()
        environment.update(QT_QPA_PLATFORM="xcb", DISPLAY=display.name)
        # The X keyboard library copies names with strndup past their end,
        # which the address sanitizer's strict string checks report: not ours.
        options = [option for option in environment.get("ASAN_OPTIONS", "").split(":")
                   if option and not option.startswith("strict_string_checks=")]
        environment["ASAN_OPTIONS"] = ":".join(options + ["strict_string_checks=0"])
    node = FakeNode()
    node.start()
    rigctld, rigctld_port = start_hamlib_daemon("rigctld")
    rotctld, rotctld_port = start_hamlib_daemon("rotctld")
    udp_port = free_port(socket.SOCK_DGRAM)
    write_settings(home, environment, udp_port, node, rigctld_port, rotctld_port)
    own_runtime_folder(home, environment)
    # The sanitizers write their reports to the standard error.
    errors_path = os.path.join(home, "stderr.txt")
    errors = open(errors_path, "w")
    running = subprocess.Popen([program], env=environment, stderr=errors)
    sender = WsjtxSender(udp_port, rate)
    ended_early = None
    try:
        wait_for("the log to be open", lambda: "finishOpenDB:result:" in debug_lines(home), program=running)
        wait_for("the WSJT-X listener", lambda: "Packet Listener started on port %d" % udp_port in debug_lines(home),
                 program=running)
        wait_for("the cluster login", node.logged_in.is_set, program=running)
        wait_for("the rig to connect to rigctld", lambda: connected_to(rigctld_port), program=running)
        # Connected, and its position read back: the rotor's read-back is
        # running on its queues when the quit comes.
        wait_for("the rotor to connect to rotctld", lambda: connected_to(rotctld_port)
                 and "Rotor:socket:didConnectToHost:" in debug_lines(home), program=running)
        wait_for("the rotor's position from rotctld", lambda: "parseRotctlReports: rotctld:" in debug_lines(home),
                 program=running)
        sender.start()
        # Two seconds of contacts at the listener's bound: the stream goes on
        # through the quit, which is what is checked.
        wait_for("contacts to be logged", lambda: len(acknowledged_calls(debug_lines(home))) >= 40, program=running)
        asked = time.monotonic()
        if display:
            quit_from_the_menu(display, running,
                               lambda: "AppController:applicationShouldTerminate" in debug_lines(home))
        else:
            running.send_signal(getattr(signal, name))
        try:
            status = running.wait(timeout=QUIT_LIMIT)
        except subprocess.TimeoutExpired:
            running.kill()
            running.wait()
            fail("%s: the program did not end" % name)
        took = time.monotonic() - asked
    except ProgramEnded as ended:
        ended_early = str(ended)
        status = running.returncode
    finally:
        sender.stopping.set()
        if running.poll() is None:
            running.kill()
            running.wait()
        for daemon in (rigctld, rotctld):
            daemon.terminate()
            daemon.wait()
        node.server.close()
        errors.close()
        if display:
            display.close()
    text = debug_lines(home)
    with open(errors_path, errors="replace") as handle:
        standard_error = handle.read()
    for report in SANITIZER_REPORTS:
        for where, written in (("the standard error", standard_error), ("the debug log", text)):
            if report in written:
                at = written.index(report)
                fail("%s: a sanitizer report in %s:\n%s" % (name, where, written[max(0, at - 2000):at + 6000]))
    for warning in WRONG_THREAD_WARNINGS:
        for where, written in (("the standard error", standard_error), ("the debug log", text)):
            if warning in written:
                at = written.index(warning)
                fail("%s: Qt's warning of a wrong thread in %s:\n%s" % (name, where, written[max(0, at - 2000):at + 2000]))
    if ended_early:
        fail("%s: %s, status %d; the debug log ends:\n%s\nthe standard error ends:\n%s"
             % (name, ended_early, status, text[-4000:], standard_error[-4000:]))
    if "AppController:applicationShouldTerminate" not in text:
        fail("%s: the program ended without its quit being asked; the debug log ends:\n%s" % (name, text[-4000:]))
    if status != 0:
        fail("%s: exit status %d; the debug log ends:\n%s\nthe standard error ends:\n%s"
             % (name, status, text[-4000:], standard_error[-4000:]))
    size = sum(os.path.getsize(path) for path in debug_log_files(home))
    if size > DEBUG_LOG_LIMIT:
        fail("%s: the debug log holds %d bytes" % (name, size))
    acknowledged = acknowledged_calls(text)
    with sqlite3.connect(log_file(home)) as database:
        stored = dict(database.execute("SELECT call, count(*) FROM qso_table_v008 GROUP BY call").fetchall())
    lost = [call for call in acknowledged if stored.get(call, 0) != 1]
    if lost:
        fail("%s: %d of %d contacts reported as logged are not in the log once: %s"
             % (name, len(lost), len(acknowledged), lost[:20]))
    print("%s: %d contacts sent at %d a second, %d reported as logged, all stored once; ended in %.1f s with status 0, "
          "debug log %d bytes" % (name, sender.sent, rate, len(acknowledged), took, size))
    # A failed run keeps its home to be looked at.
    shutil.rmtree(home, ignore_errors=True)


def main():
    program = sys.argv[1]
    arguments = sys.argv[2:]
    rate = CONTACTS_PER_SECOND
    if arguments[:1] == ["--rate"]:
        rate = int(arguments[1])
        arguments = arguments[2:]
    for daemon in ("rigctld", "rotctld"):
        if not shutil.which(daemon):
            print("quit on the air: %s (libhamlib-utils) is not installed; skipped" % daemon)
            sys.exit(77)
    needed = {"MENU": ("Xvfb", "xdotool")}
    for name in arguments or ["SIGTERM"]:
        missing = [tool for tool in needed.get(name, ()) if not shutil.which(tool)]
        if missing:
            print("quit on the air: %s is not installed; the %s quit skipped" % (" and ".join(missing), name))
            sys.exit(77)
    for name in arguments or ["SIGTERM"]:
        quit_on_the_air(program, name, rate)
    print("quit on the air: passed")


if __name__ == "__main__":
    main()
