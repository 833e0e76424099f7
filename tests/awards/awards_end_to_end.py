#!/usr/bin/env python3
"""The DXCC table of the running program counts a generated log, counts again
after a contact is logged, and a gain reaches the desktop as a notification.
Runs inside dbus-run-session with a fresh HOME; a recording notification
service owns org.freedesktop.Notifications on that bus.

Usage: awards_end_to_end.py <program>
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from notification_recorder import NotificationRecorder  # noqa: E402

SERVICE = "com.quenbrysoftware.Vellumar"
PATH = "/Scripting"
INTERFACE = "com.quenbrysoftware.Vellumar.Scripting"
LIMIT = 60.0  # seconds: generous, for a loaded two-core machine

# (call, band, frequency, mode, entity, confirmed, award fields). Hand-counted:
# England, Australia, France (2M counts for the entity), Germany and Hawaii are
# worked, Germany and Hawaii confirmed; Japan's only contact is on 60M, which
# counts only with all bands (and never for WAZ or IOTA). VUCC counts only the
# 2M contact (50 MHz and up), in both squares of its grid line; England's HF
# square does not count.
GENERATED_LOG = [
    ("G3AAA", "20M", "14.025", "CW", 223, False, {"CQZ": "14", "IOTA": "EU-005", "GRIDSQUARE": "IO91"}),
    ("G3AAA", "40M", "7.150", "SSB", 223, False, {"CQZ": "14", "IOTA": "eu-005"}),
    ("JA1AAA", "60M", "5.354", "CW", 339, False, {"CQZ": "25", "IOTA": "AS-007"}),
    ("VK2AAA", "15M", "21.025", "CW", 150, False, {"CQZ": "30", "IOTA": "OC-001"}),
    ("F5AAA", "2M", "145.500", "FM", 227, False, {"CQZ": "14", "VUCC_GRIDS": "JN18,JN19"}),
    ("DL1AAA", "20M", "14.074", "FT8", 230, True, {"CQZ": "14"}),
    ("KH6AAA", "20M", "14.030", "CW", 110, True, {"CQZ": "31", "STATE": "HI"}),
]
WORKED, CONFIRMED = 5, 2
# (worked, confirmed) per award: zones 14, 30 and 31, 14 and 31 confirmed;
# islands EU-005 and OC-001 of the list below; Hawaii, confirmed; squares JN18
# and JN19, neither confirmed.
AWARD_TOTALS = {"cqzone": (3, 2), "iota": (2, 0), "state": (1, 1), "vucc": (2, 0)}
IOTA_LIST = {"content": [
    {"refno": "EU-005", "name": "Great Britain", "dxcc_num": "223"},
    {"refno": "OC-001", "name": "Australia", "dxcc_num": "150"},
    {"refno": "AS-007", "name": "Honshu", "dxcc_num": "339"},
    {"refno": "NA-001", "name": "Unworked", "dxcc_num": "1"},
]}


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


def get_property(name):
    return gdbus_call("Get", INTERFACE, name, interface="org.freedesktop.DBus.Properties")


def expect_ok(method, parameter=None):
    arguments = [] if parameter is None else ["<'" + parameter.replace("'", "\\'") + "'>"]
    code, output = gdbus_call(method, *arguments)
    if code != 0:
        fail("%s(%r) failed: %s" % (method, parameter, output))


def adif_field(name, value):
    return "<%s:%d>%s " % (name, len(value), value)


def adif_record(index, call, band, frequency, mode, entity, confirmed, award_fields):
    record = (adif_field("CALL", call) + adif_field("QSO_DATE", "20240101")
              + adif_field("TIME_ON", "%02d0000" % index) + adif_field("BAND", band)
              + adif_field("FREQ", frequency) + adif_field("MODE", mode) + adif_field("DXCC", str(entity)))
    if confirmed:
        record += adif_field("QSL_RCVD", "Y")
    for name, value in award_fields.items():
        record += adif_field(name, value)
    return record + "<eor>"


def files_under(home, wanted):
    # os.walk rather than glob: the program's folders are hidden ones.
    return [os.path.join(folder, name) for folder, _, names in os.walk(home) for name in names
            if wanted(folder, name)]


def debug_lines(home):
    text = ""
    for path in files_under(home, lambda folder, name: folder.endswith("debug_log_files")):
        with open(path, errors="replace") as handle:
            text += handle.read()
    return text


def stored_totals(home, award="dxcc"):
    """The award's totals the gains check stored in the preferences, or None."""
    worked, confirmed = "awards_%s_worked" % award, "awards_%s_confirmed" % award
    for path in files_under(home, lambda folder, name: name.endswith(".conf")):
        with open(path, errors="replace") as handle:
            values = dict(line.strip().split("=", 1) for line in handle if "=" in line)
        if worked in values and confirmed in values:
            return int(values[worked]), int(values[confirmed])
    return None


def main():
    program = sys.argv[1]
    home = tempfile.mkdtemp(prefix="vellumar-awards-e2e-")
    environment = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home + "/.config",
                       XDG_DATA_HOME=home + "/.local/share", XDG_CACHE_HOME=home + "/.cache",
                       XDG_STATE_HOME=home + "/.local/state", QT_QPA_PLATFORM="offscreen")
    # The IOTA list is not shipped: the data folder holds a small one.
    data_folder = os.path.join(home, ".local/share/quenbrysoftware/Vellumar/data_files")
    os.makedirs(data_folder)
    with open(os.path.join(data_folder, "fulllist.json"), "w") as handle:
        json.dump(IOTA_LIST, handle)
    recorder = NotificationRecorder()
    recorder.start()
    recorder.wait_until_owned()
    running = subprocess.Popen([program], env=environment)
    try:
        run(home, recorder)
    finally:
        running.send_signal(signal.SIGTERM)
        try:
            running.wait(timeout=120)
        except subprocess.TimeoutExpired:
            running.kill()
    # A failed run keeps its home to be looked at.
    shutil.rmtree(home, ignore_errors=True)
    print("end-to-end awards: passed")


def run(home, recorder):
    wait_for("the scripting service", lambda: get_property("radioConnected")[0] == 0)
    wait_for("the log to be open", lambda: "finishOpenDB:result:" in debug_lines(home))

    for index, contact in enumerate(GENERATED_LOG):
        expect_ok("ImportADIFCommand", adif_record(index, *contact))
    wait_for("the generated log counted (%d worked, %d confirmed)" % (WORKED, CONFIRMED),
             lambda: stored_totals(home) == (WORKED, CONFIRMED))
    for award, totals in AWARD_TOTALS.items():
        wait_for("the %s table counted %s" % (award, totals), lambda award=award, totals=totals: stored_totals(home, award) == totals)
    before = len(recorder.recorded())

    # A contact with a new entity, entered and logged as the operator would.
    expect_ok("LookupQSOCommand", "W1AW")
    wait_for("the looked-up call", lambda: "W1AW" in get_property("activeCallSign")[1])
    expect_ok("SetLogFrequency", "14.074")
    expect_ok("SetLogMode", "FT8")
    expect_ok("SetLogTimeOn", "2024-05-03 10:00:00")
    expect_ok("LogQSOCommand")
    wait_for("the log counted again", lambda: stored_totals(home) == (WORKED + 1, CONFIRMED))

    gain = ("DXCC Worked", "Congratulations! your DXCC worked count has increased from %d to %d"
            % (WORKED, WORKED + 1))
    wait_for("the gain's notification", lambda: gain in recorder.recorded())
    # Logging posts its own notification too; of the award ones only the gain.
    after = [note for note in recorder.recorded()[before:] if note[0].startswith("DXCC")]
    if after != [gain]:
        fail("the logged contact posted %s, expected only %s" % (after, gain))
    line = "Award totals changed: DXCC worked %d/%d confirmed: %d/%d" % (WORKED, WORKED + 1, CONFIRMED, CONFIRMED)
    if line not in debug_lines(home):
        fail("the debug log lacks %r" % line)


if __name__ == "__main__":
    main()
