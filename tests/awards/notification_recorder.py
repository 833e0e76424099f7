#!/usr/bin/env python3
"""A desktop notification service that only records: it owns
org.freedesktop.Notifications on the session bus, answers Notify with a new id
and keeps each notification's summary and body. Speaks the D-Bus wire protocol
itself (little-endian, EXTERNAL authentication), so it needs no binding.

Use from a test: recorder = NotificationRecorder(); recorder.start();
recorder.wait_until_owned(); ... recorder.notifications -> [(summary, body)].
"""
import os
import socket
import struct
import threading

NAME = "org.freedesktop.Notifications"
PATH = "/org/freedesktop/Notifications"
INTROSPECTION = """<node>
 <interface name="org.freedesktop.Notifications">
  <method name="Notify">
   <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
   <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
   <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
  </method>
  <method name="GetCapabilities"><arg type="as" direction="out"/></method>
 </interface>
</node>
"""

METHOD_CALL, METHOD_RETURN, ERROR, SIGNAL = 1, 2, 3, 4
FIELD_TYPES = {1: "o", 2: "s", 3: "s", 4: "s", 5: "u", 6: "s", 7: "s", 8: "g", 9: "u"}


def bus_socket():
    address = os.environ["DBUS_SESSION_BUS_ADDRESS"].split(";")[0]
    transport, _, options = address.partition(":")
    if transport != "unix":
        raise RuntimeError("unsupported bus address " + address)
    values = dict(option.split("=", 1) for option in options.split(","))
    connection = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    if "path" in values:
        connection.connect(values["path"])
    else:
        connection.connect("\0" + values["abstract"])
    return connection


class Writer:
    def __init__(self):
        self.data = bytearray()

    def align(self, size):
        self.data += b"\0" * (-len(self.data) % size)

    def byte(self, value):
        self.data += bytes([value])

    def uint32(self, value):
        self.align(4)
        self.data += struct.pack("<I", value)

    def string(self, text):
        encoded = text.encode()
        self.uint32(len(encoded))
        self.data += encoded + b"\0"

    def signature(self, text):
        self.byte(len(text))
        self.data += text.encode() + b"\0"


class Reader:
    def __init__(self, data, offset=0):
        self.data, self.offset = data, offset

    def align(self, size):
        self.offset += -self.offset % size

    def byte(self):
        self.offset += 1
        return self.data[self.offset - 1]

    def uint32(self):
        self.align(4)
        self.offset += 4
        return struct.unpack_from("<I", self.data, self.offset - 4)[0]

    def string(self):
        length = self.uint32()
        text = self.data[self.offset:self.offset + length].decode(errors="replace")
        self.offset += length + 1
        return text

    def signature(self):
        length = self.byte()
        text = self.data[self.offset:self.offset + length].decode()
        self.offset += length + 1
        return text

    def value(self, kind):
        if kind in "so":
            return self.string()
        if kind == "g":
            return self.signature()
        if kind == "u":
            return self.uint32()
        raise ValueError("unexpected type " + kind)


def message(kind, serial, fields, body_signature="", body=b""):
    """One little-endian message; fields maps a header field code to its value."""
    header = Writer()
    header.data += bytes([ord("l"), kind, 0, 1])
    header.uint32(len(body))
    header.uint32(serial)
    array = Writer()
    array.data = bytearray(16)  # offsets count from the message start
    if body_signature:
        fields = {**fields, 8: body_signature}
    for code, value in fields.items():
        array.align(8)
        array.byte(code)
        array.signature(FIELD_TYPES[code])
        if FIELD_TYPES[code] == "u":
            array.uint32(value)
        elif FIELD_TYPES[code] == "g":
            array.signature(value)
        else:
            array.string(value)
    header.uint32(len(array.data) - 16)
    whole = header.data + array.data[16:]
    whole += b"\0" * (-len(whole) % 8)
    return bytes(whole) + body


def parse(data):
    """(kind, serial, fields, body offset, total length) of the message at the start of data, or None."""
    if len(data) < 16:
        return None
    body_length, serial, fields_length = struct.unpack_from("<III", data, 4)
    body_offset = 16 + fields_length + (-(16 + fields_length) % 8)
    total = body_offset + body_length
    if len(data) < total:
        return None
    reader = Reader(data, 16)
    fields = {}
    while reader.offset < 16 + fields_length:
        reader.align(8)
        code = reader.byte()
        kind = reader.signature()
        fields[code] = reader.value(kind)
    return data[1], serial, fields, body_offset, total


class NotificationRecorder(threading.Thread):
    def __init__(self):
        super().__init__(daemon=True)
        self.notifications = []
        self.owned = threading.Event()
        self.lock = threading.Lock()
        self.serial = 0
        self.connection = bus_socket()
        self.authenticate()

    def authenticate(self):
        self.connection.sendall(b"\0AUTH EXTERNAL " + str(os.getuid()).encode().hex().encode() + b"\r\n")
        answer = b""
        while b"\r\n" not in answer:
            answer += self.connection.recv(4096)
        if not answer.startswith(b"OK"):
            raise RuntimeError("bus refused authentication: %r" % answer)
        self.connection.sendall(b"BEGIN\r\n")

    def send(self, kind, fields, body_signature="", body=b""):
        self.serial += 1
        self.connection.sendall(message(kind, self.serial, fields, body_signature, body))
        return self.serial

    def bus_call(self, member, body_signature="", body=b""):
        return self.send(METHOD_CALL, {1: "/org/freedesktop/DBus", 2: "org.freedesktop.DBus", 3: member,
                                       6: "org.freedesktop.DBus"}, body_signature, body)

    def reply(self, call_serial, sender, body_signature, body):
        self.send(METHOD_RETURN, {5: call_serial, 6: sender}, body_signature, body)

    def wait_until_owned(self, seconds=30):
        if not self.owned.wait(seconds):
            raise RuntimeError("the notification service did not get its name")

    def recorded(self):
        with self.lock:
            return list(self.notifications)

    def run(self):
        self.bus_call("Hello")
        request = Writer()
        request.string(NAME)
        request.uint32(4)  # do not queue: fail at once if another service runs
        name_request = self.bus_call("RequestName", "su", bytes(request.data))
        data = b""
        while True:
            chunk = self.connection.recv(65536)
            if not chunk:
                return
            data += chunk
            while True:
                parsed = parse(data)
                if parsed is None:
                    break
                kind, serial, fields, body_offset, total = parsed
                self.handle(kind, serial, fields, data[:total], body_offset, name_request)
                data = data[total:]

    def handle(self, kind, serial, fields, data, body_offset, name_request):
        if kind == METHOD_RETURN and fields.get(5) == name_request:
            self.owned.set()
            return
        if kind != METHOD_CALL:
            return
        member, sender = fields.get(3), fields.get(7)
        if member == "Notify":
            reader = Reader(data, body_offset)
            reader.string()  # application name
            reader.uint32()  # replaces id
            reader.string()  # icon
            summary, body = reader.string(), reader.string()
            with self.lock:
                self.notifications.append((summary, body))
                number = len(self.notifications)
            answer = Writer()
            answer.uint32(number)
            self.reply(serial, sender, "u", bytes(answer.data))
        elif member == "Introspect":
            answer = Writer()
            answer.string(INTROSPECTION)
            self.reply(serial, sender, "s", bytes(answer.data))
        elif member == "GetCapabilities":
            answer = Writer()
            answer.uint32(0)
            self.reply(serial, sender, "as", bytes(answer.data))
        else:
            self.send(ERROR, {4: "org.freedesktop.DBus.Error.UnknownMethod", 5: serial, 6: sender})
