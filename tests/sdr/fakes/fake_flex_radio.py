#!/usr/bin/env python3
"""FlexRadio stand-in for the SDR client's tests and for trying the program by
hand. Everything stays on 127.0.0.1.

Listens for the command connection on an ephemeral TCP port (or --port),
printed on its first output line. To each connection it sends the scripted
lines, then records every line it receives and answers nothing else.

  --line TEXT            a scripted line, Python escapes allowed ("\\0\\0S0|x\\n");
                         sent as given, so include the line feed; repeatable
  --close-after-script   closes the connection once the script is sent
  --record FILE          appends every received line to FILE, one per line
  --announce-port P      sends a VITA-49 discovery announcement of this radio
                         to 127.0.0.1:P once a second
  --serial S, --nickname N, --version V, --model M
                         what the announcement says (defaults: a FLEX-6600)
  --vita-port P          sends a VITA-49 meter packet (OUI 0x001C2D, class
                         0x8002) to 127.0.0.1:P twice a second
  --answer               answers every command line "c<seq>|<text>" with
                         "R<seq>|0|<message>": the message given by --reply for
                         that text, a radio-like one for "info", "version",
                         "ant list" and "mic list", else empty
  --reply TEXT=MESSAGE   the message answered to command TEXT; repeatable. A TEXT
                         holding "=" is written TEXT=>MESSAGE. Python escapes in
                         MESSAGE are decoded, so "\\n" followed by a line sends
                         that line right behind the reply
  --silent-pings         with --answer, leaves "ping" unanswered (a radio that
                         stops answering the keep-alive)
  --meters-to-client     once a connection sends "client udpport N", sends the
                         meter packets to 127.0.0.1:N twice a second

Stops on SIGTERM or when killed.
"""
import argparse
import codecs
import socket
import struct
import sys
import threading
import time

FLEX_OUI = 0x001C2D
DISCOVERY_CLASS = 0xFFFF
METER_CLASS = 0x8002


def vita_packet(packet_type, packet_class, payload, stream_id=0, count=0):
    """A VITA-49 packet with stream id, class id, both timestamps and no trailer."""
    payload += b"\0" * (-len(payload) % 4)
    words = 7 + len(payload) // 4
    header = (packet_type << 28) | (1 << 27) | (3 << 22) | (1 << 20) | ((count & 0xF) << 16) | words
    now = int(time.time())
    return struct.pack(">IIIIIII", header, stream_id, FLEX_OUI, packet_class, now, 0, 0) + payload


def announcement(args, tcp_port):
    text = ("model={m} serial={s} version={v} nickname={n} callsign=FAKE ip=127.0.0.1 port={p} "
            "status=Available available_slices=4 available_panadapters=4 "
            "gui_client_hosts= gui_client_ips= gui_client_stations= discovery_protocol_version=3.0.0.1"
            ).format(m=args.model, s=args.serial, v=args.version, n=args.nickname, p=tcp_port)
    return vita_packet(3, DISCOVERY_CLASS, text.encode("ascii"), stream_id=0x800)


def meter_packet(count):
    # Meter 1 reads -200, meter 7 reads 1000.
    return vita_packet(3, METER_CLASS, struct.pack(">HhHh", 1, -200, 7, 1000), stream_id=0x700, count=count)


def keep_sending(port, make_packet, interval):
    sender = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    count = 0
    while True:
        sender.sendto(make_packet(count), ("127.0.0.1", port))
        count += 1
        time.sleep(interval)


DEFAULT_REPLIES = {
    "info": 'model="FLEX-6600",chassis_serial="1234-5678-9ABC-DEF0",name="Fake",callsign=FAKE,'
            'screensaver=model,atu_present=1',
    "version": "SmartSDR-MB=3.3.28.0#PSoC-MBTRX=1.0.9.5#PSoC-MBPA100=2.0.3.7#FPGA-MB=4.0.0.0",
    "ant list": "ANT1,ANT2,RX_A,XVTR",
    "mic list": "MIC,BAL,LINE,ACC",
}


def answer(conn, args, line):
    """The reply line to one command line, or None."""
    if not args.answer or not line.startswith("c") or "|" not in line:
        return None
    seq, text = line[1:].split("|", 1)
    if args.silent_pings and text == "ping":
        return None
    replies = dict(DEFAULT_REPLIES)
    for item in args.reply:
        key, _, message = item.partition("=>") if "=>" in item else item.partition("=")
        replies[key] = codecs.decode(message, "unicode_escape")
    return "R{}|0|{}\n".format(seq, replies.get(text, ""))


def start_meters_to_client(line):
    if line.startswith("c") and "|client udpport " in line:
        port = int(line.rsplit(" ", 1)[1])
        if port > 0:
            threading.Thread(target=keep_sending, daemon=True, args=(port, meter_packet, 0.5)).start()


def record(path, text):
    if path:
        with open(path, "a", encoding="utf-8") as f:
            f.write(text + "\n")


def serve(conn, args):
    with conn:
        for line in args.line:
            conn.sendall(codecs.decode(line, "unicode_escape").encode("latin-1"))
        if args.close_after_script:
            conn.shutdown(socket.SHUT_RDWR)
            return
        data = b""
        while True:
            chunk = conn.recv(4096)
            if not chunk:
                return
            data += chunk
            while b"\n" in data:
                line, data = data.split(b"\n", 1)
                text = line.decode("utf-8", "replace")
                record(args.record, text)
                if args.meters_to_client:
                    start_meters_to_client(text)
                reply = answer(conn, args, text)
                if reply:
                    conn.sendall(reply.encode("utf-8"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--line", action="append", default=[])
    parser.add_argument("--close-after-script", action="store_true")
    parser.add_argument("--record")
    parser.add_argument("--announce-port", type=int)
    parser.add_argument("--serial", default="1234-5678-9ABC-DEF0")
    parser.add_argument("--nickname", default="Fake")
    parser.add_argument("--version", default="3.3.28.0")
    parser.add_argument("--model", default="FLEX-6600")
    parser.add_argument("--vita-port", type=int)
    parser.add_argument("--answer", action="store_true")
    parser.add_argument("--reply", action="append", default=[])
    parser.add_argument("--silent-pings", action="store_true")
    parser.add_argument("--meters-to-client", action="store_true")
    args = parser.parse_args()

    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", args.port))
    server.listen(4)
    tcp_port = server.getsockname()[1]
    print(tcp_port, flush=True)

    if args.announce_port:
        threading.Thread(target=keep_sending, daemon=True,
                         args=(args.announce_port, lambda _: announcement(args, tcp_port), 1.0)).start()
    if args.vita_port:
        threading.Thread(target=keep_sending, daemon=True, args=(args.vita_port, meter_packet, 0.5)).start()

    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve, args=(conn, args), daemon=True).start()


if __name__ == "__main__":
    try:
        main()
    except KeyboardInterrupt:
        sys.exit(0)
