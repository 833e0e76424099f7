"""The bytes a fake radio has read and written, for the test on the other end.

After each read and the replies it called for, the fake calls save(): LOG.traffic
then holds "RECEIVED SENT". When the port has written as many bytes as the fake
received and received as many as the fake sent, nothing is under way in either
direction, and a read still short of its bytes can end without sitting out its
time-out.
"""
import os


class Traffic:
    def __init__(self, log):
        self.path = log + ".traffic"
        self.received = 0
        self.sent = 0
        self.save()

    def read(self, fd, size=1024):
        chunk = os.read(fd, size)
        self.received += len(chunk)
        return chunk

    def write(self, fd, data):
        while data:
            written = os.write(fd, data)
            self.sent += written
            data = data[written:]

    def save(self):
        with open(self.path + ".new", "w") as out:
            out.write("%d %d\n" % (self.received, self.sent))
        os.replace(self.path + ".new", self.path)
