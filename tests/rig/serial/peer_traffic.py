"""The bytes a fake radio has read and written, for the test on the other end.

After each read and the replies it called for, the fake calls save(): LOG.traffic
then holds "RECEIVED SENT". When the port has written as many bytes as the fake
received and received as many as the fake sent, nothing is under way in either
direction, and a read still short of its bytes can end without sitting out its
time-out.

A fake that writes from a second thread (the TS-590S sweep) shares one Traffic:
the counts and the file are kept under one lock, or two saves at once rename
the same ".new" file and one of them fails, ending that thread.
"""
import os
import threading


class Traffic:
    def __init__(self, log):
        self.path = log + ".traffic"
        self.received = 0
        self.sent = 0
        self.lock = threading.Lock()
        self.save()

    def read(self, fd, size=1024):
        chunk = os.read(fd, size)
        with self.lock:
            self.received += len(chunk)
        return chunk

    def write(self, fd, data):
        while data:
            written = os.write(fd, data)
            with self.lock:
                self.sent += written
            data = data[written:]

    def save(self):
        with self.lock:
            with open(self.path + ".new", "w") as out:
                out.write("%d %d\n" % (self.received, self.sent))
            os.replace(self.path + ".new", self.path)
