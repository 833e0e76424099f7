#!/usr/bin/env python3
"""A script drives the running program as a user's script would: over the
session bus with gdbus. Runs inside dbus-run-session with a fresh HOME.

Usage: scripting_end_to_end.py <program> <wsjtx_log.adi> [<packetwatch> <contestwatch>]
The program is started as given (scripts/run by hand, the built binary in CI).
With the two listener tools, both broadcasts are on and aimed at
127.255.255.255: the tools and socat must hear the lookup and the logged
contact.
"""
import os
import re
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

SERVICE = "com.quenbrysoftware.Vellumar"
PATH = "/Scripting"
INTERFACE = "com.quenbrysoftware.Vellumar.Scripting"
LIMIT = 180.0  # seconds: generous, for a loaded two-core machine


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def wait_for(what, condition):
    deadline = time.monotonic() + LIMIT
    while time.monotonic() < deadline:
        result = condition()
        if result:
            return result
        time.sleep(0.1)
    fail("gave up waiting for " + what)


def gdbus_call(method, *arguments, interface=INTERFACE):
    command = ["gdbus", "call", "--session", "--dest", SERVICE, "--object-path", PATH,
               "--method", interface + "." + method, *arguments]
    done = subprocess.run(command, capture_output=True, text=True, timeout=60)
    return done.returncode, done.stdout + done.stderr


def gvariant_text(text):
    return "<'" + text.replace("\\", "\\\\").replace("'", "\\'") + "'>"


def command(method, parameter=None):
    arguments = [] if parameter is None else [gvariant_text(parameter)]
    return gdbus_call(method, *arguments)


def expect_ok(method, parameter=None):
    code, output = command(method, parameter)
    if code != 0:
        fail("%s(%r) failed: %s" % (method, parameter, output))


def expect_error(method, parameter, text):
    code, output = command(method, parameter)
    if code == 0 or "Scripting.Error6: " + text not in output:
        fail("%s(%r) should answer error 6 %r, answered %s" % (method, parameter, text, output))


def qso_array():
    code, output = gdbus_call("Get", INTERFACE, "qso_array", interface="org.freedesktop.DBus.Properties")
    if code != 0:
        fail("qso_array not read: " + output)
    contacts = []
    for entry in re.findall(r"\{([^{}]*)\}", output):
        contacts.append(dict(re.findall(r"'([a-z_0-9]+)': <'?([^'>]*)'?>", entry)))
    return contacts


def adif_records(text):
    body = re.split(r"<eoh>", text, flags=re.I)[-1]
    records = []
    for raw in re.split(r"<eor>", body, flags=re.I):
        fields = {}
        for match in re.finditer(r"<([A-Za-z_0-9]+):(\d+)(?::[A-Za-z])?>", raw):
            fields[match.group(1).lower()] = raw[match.end():match.end() + int(match.group(2))]
        if fields:
            records.append((raw.strip() + " <eor>", fields))
    return records


def contact_key(fields):
    return (fields["call"].upper(), fields["qso_date"], fields["time_on"][:6], fields["band"].upper(),
            fields["mode"].upper(), fields["gridsquare"].upper())


def array_key(contact):
    start = contact.get("qso_start", "")
    return (contact.get("call", "").upper(), start[0:10].replace("-", ""), start[11:19].replace(":", ""),
            contact.get("band_rx", "").upper(), contact.get("mode", "").upper(), contact.get("grid", "").upper())


def main():
    program, wsjtx_log = sys.argv[1], sys.argv[2]
    tools = sys.argv[3:5]
    home = tempfile.mkdtemp(prefix="vellumar-e2e-")
    environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config",
                       XDG_DATA_HOME=home + "/.local/share", XDG_CACHE_HOME=home + "/.cache",
                       XDG_STATE_HOME=home + "/.local/state", QT_QPA_PLATFORM="offscreen")
    os.environ.update(environment)
    if tools and not has_broadcast_interface():
        # The program sends only after it has chosen an interface to send
        # through, and a machine with loopback alone offers none.
        print("end-to-end scripting: no broadcast-capable interface here; the broadcasts are not checked")
        tools = []
    listeners = start_listeners(home, tools, environment) if tools else None
    running = subprocess.Popen([program], env=environment)
    try:
        run(home, program, wsjtx_log, environment)
        if listeners:
            expect_broadcasts(listeners)
    finally:
        running.send_signal(signal.SIGTERM)
        try:
            running.wait(timeout=120)
        except subprocess.TimeoutExpired:
            running.kill()
        for process, _ in (listeners or {}).values():
            process.kill()
            process.wait()
    # A failed run keeps its home to be looked at.
    shutil.rmtree(home, ignore_errors=True)
    print("end-to-end scripting: passed")


def has_broadcast_interface():
    """Whether an interface is up, running, broadcast-capable, not loopback
    and has an IPv4 address: the program's rule for the one it sends through."""
    import fcntl
    import socket
    import struct
    wanted = 0x1 | 0x2  # IFF_UP, IFF_BROADCAST
    loopback = 0x8
    try:
        names = os.listdir("/sys/class/net")
    except OSError:
        return False
    probe = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    try:
        for name in names:
            try:
                with open("/sys/class/net/%s/flags" % name) as handle:
                    flags = int(handle.read().strip(), 16)
                with open("/sys/class/net/%s/operstate" % name) as handle:
                    running = handle.read().strip() in ("up", "unknown")
                if flags & wanted != wanted or flags & loopback or not running:
                    continue
                fcntl.ioctl(probe.fileno(), 0x8915, struct.pack("256s", name.encode()[:15]))  # SIOCGIFADDR
                return True
            except (OSError, ValueError):
                continue
    finally:
        probe.close()
    return False


def start_listeners(home, tools, environment):
    """Both broadcasts on, aimed at this computer; packetwatch, contestwatch and
    socat listening, each writing what it hears to a file of its own."""
    config = os.path.join(environment["XDG_CONFIG_HOME"], "quenbrysoftware")
    os.makedirs(config, exist_ok=True)
    with open(os.path.join(config, "Vellumar.conf"), "w") as handle:
        handle.write("[General]\nsend_udp_broadcasts_1=1\nsend_udp_n1mm_broadcasts_1=1\n"
                     "broadcast_ip_address=127.255.255.255\n")
    listeners = {}
    for name, command in (("packetwatch", [tools[0]]), ("contestwatch", [tools[1]]),
                          ("socat", ["socat", "-u", "UDP-RECV:9932,reuseaddr", "-"])):
        path = os.path.join(home, name + ".txt")
        handle = open(path, "wb")
        output = {"stdout": handle} if name == "socat" else {"stderr": handle}
        listeners[name] = (subprocess.Popen(command, env=environment, **output), path)
    for name in ("packetwatch", "contestwatch"):
        wait_for(name + " to listen", lambda: "UDP Packet Listener started" in heard(listeners, name))
    return listeners


def heard(listeners, name):
    with open(listeners[name][1], errors="replace") as handle:
        return handle.read()


def expect_broadcasts(listeners):
    for name in ("packetwatch", "socat"):
        for report in ("[Lookup Report:Call:W1AW,", "[Log Report:Call:W1AW,"):
            wait_for("%s to hear %s" % (name, report), lambda: report in heard(listeners, name))
    wait_for("contestwatch to show the contactinfo",
             lambda: re.search(r"<contactinfo>\s*(<[^>]*>[^<]*</[^>]*>\s*)*<call>W1AW</call>",
                               heard(listeners, "contestwatch")))


def files_under(home, wanted):
    return [os.path.join(folder, name) for folder, _, names in os.walk(home) for name in names
            if wanted(folder, name)]


def log_file(home):
    files = files_under(home, lambda folder, name: name.endswith(".sql"))
    return files[0] if files else None


def debug_lines(home):
    text = ""
    for path in files_under(home, lambda folder, name: folder.endswith("debug_log_files")):
        with open(path, errors="replace") as handle:
            text += handle.read()
    return text


def run(home, program, wsjtx_log, environment):
    wait_for("the scripting service", lambda: gdbus_call("Get", INTERFACE, "radioConnected",
                                                         interface="org.freedesktop.DBus.Properties")[0] == 0)
    database = wait_for("the log file", lambda: log_file(home))
    wait_for("the log to be open", lambda: "finishOpenDB:result:" in debug_lines(home))

    # Every record of a WSJT-X log, one command each.
    with open(wsjtx_log) as handle:
        records = adif_records(handle.read())
    for record, _ in records:
        expect_ok("ImportADIFCommand", record)
    expected = sorted(contact_key(fields) for _, fields in records)
    wait_for("the imported contacts in qso_array", lambda: len(qso_array()) == len(records))
    shown = sorted(array_key(contact) for contact in qso_array())
    if shown != expected:
        fail("qso_array %s, expected %s" % (shown, expected))

    # The export reads back to the same contacts; importing it again adds none.
    exported = os.path.join(home, "exported.adi")
    expect_ok("ExportADIFCommand", exported + ",2000-01-01 00:00:00,2100-01-01 00:00:00,0")
    wait_for("the exported file", lambda: os.path.exists(exported)
             and len(adif_records(open(exported).read())) == len(records))
    again = adif_records(open(exported).read())
    if sorted(contact_key(fields) for _, fields in again) != expected:
        fail("the export does not read back to the same contacts")
    for record, _ in again:
        expect_ok("ImportADIFCommand", record)
    if len(qso_array()) != len(records):
        fail("importing the export again added contacts")

    # A contact entered through the fields and logged is in the log file. The
    # entity tables load in the background at the start: a lookup before they
    # are in finds no entity and sends no lookup report.
    wait_for("the entity tables", lambda: "loadDxccs:using quenbry exceptions" in debug_lines(home))
    expect_ok("LookupQSOCommand", "W1AW")
    wait_for("the looked-up call in the entry panel", lambda: "W1AW" in gdbus_call(
        "Get", INTERFACE, "activeCallSign", interface="org.freedesktop.DBus.Properties")[1])
    expect_ok("SetLogFrequency", "14.074")
    expect_ok("SetLogMode", "FT8")
    expect_ok("SetLogTimeOn", "2024-05-03 10:00:00")
    expect_ok("SetRSTS", "-05")
    expect_ok("LogQSOCommand")

    def logged_in_file():
        with sqlite3.connect("file:%s?mode=ro" % database, uri=True, timeout=30) as connection:
            tables = [row[0] for row in connection.execute("select name from sqlite_master where type='table'")]
            for table in tables:
                columns = [row[1] for row in connection.execute("pragma table_info('%s')" % table)]
                if "call" in columns and connection.execute(
                        "select count(*) from '%s' where call='W1AW'" % table).fetchone()[0] == 1:
                    return True
        return False
    wait_for("the logged contact in the log file", logged_in_file)

    # Parameter checks answer error 6 with the command's text.
    expect_ok("SetVFOandModeCommand", "14.074 FT8")
    expect_error("SetVFOandModeCommand", "14.074  FT8",
                 "setVFOandModeCommand:parameter error - wrong number of parameters")
    expect_error("SetLogTimeOn", "2024-13-01 00:00:00", "setLogTimeOn:parameter error - invalid date")
    expect_ok("SetSplitKhzCommand", "5")
    # The line reaches the cluster session, which takes outside lines as they are.
    expect_ok("processSpot", "DX de K1ABC:     14025.0  W1AW         CW                1200Z")

    # The rig controller answers its model, and a script sets a log mode mapping.
    driver = gdbus_call("Get", INTERFACE, "currentDriverName", interface="org.freedesktop.DBus.Properties")[1]
    if "'Kenwood TS-50'" not in driver:
        fail("currentDriverName answered %s" % driver)
    expect_ok("SetModeMappingCommand", "Data-U FT8")
    wait_for("the mapping set by the script", lambda: "radio mode:[Data-U] mappedMode:[FT8]" in debug_lines(home))
    mapping_files = files_under(home, lambda folder, name: name == "mode_mapping.plist")
    if not mapping_files or b"FT8" not in open(mapping_files[0], "rb").read():
        fail("mode_mapping.plist does not hold the script's mapping: %s" % mapping_files)

    # Another program's lookup request fills the frequency and band without a radio.
    subprocess.run(["gdbus", "emit", "--session", "--object-path", "/com/quenbrysoftware",
                    "--signal", "com.quenbrysoftware.request_lookup", "{'megahertz': <14.074>}"], check=True)
    wait_for("the lookup request's frequency", lambda: "radio not connected, frequency:[14.074] band:[20M]"
             in debug_lines(home))
    subprocess.run(["gdbus", "emit", "--session", "--object-path", "/com/quenbrysoftware",
                    "--signal", "com.quenbrysoftware.satellite_sat_changed",
                    "{'sat': <'AO-91'>, 'channel': <'FM'>}"], check=True)

    # A second start hands its link to the running copy and ends.
    second = subprocess.run([program, "vlmr://tune?freq=7.030&mode=CW&power=5"], env=environment, timeout=300)
    if second.returncode != 0:
        fail("the second start ended with %d" % second.returncode)
    wait_for("the forwarded tune", lambda: "display frequency 7.030 and mode CW" in debug_lines(home))
    wait_for("the tuned mode in the entry panel", lambda: "'CW'" in gdbus_call(
        "Get", INTERFACE, "currentRadioMode", interface="org.freedesktop.DBus.Properties")[1])
    if "Skyvane" in debug_lines(home):
        fail("a satellite change was logged with sat_changed_messages off")


if __name__ == "__main__":
    main()
