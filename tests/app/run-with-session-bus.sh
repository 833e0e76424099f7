#!/bin/sh
# Runs a program inside its own private D-Bus session, so the tests of the
# one-copy rule own the program's bus name without meeting a running copy.
# Usage: run-with-session-bus.sh <program> [arguments...]
set -eu

if ! command -v dbus-run-session >/dev/null 2>&1; then
    echo "run-with-session-bus: dbus-run-session is missing" >&2
    exit 1
fi
VELLUMAR_SESSION_BUS=private exec dbus-run-session -- "$@"
