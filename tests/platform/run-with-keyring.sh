#!/bin/sh
# Runs a program inside its own D-Bus session with a fresh, unlocked
# gnome-keyring Secret Service, so keychain code talks to a real one.
# The keyring lives in a throw-away HOME: the user's own is never touched.
# Usage: run-with-keyring.sh <program> [arguments...]
set -eu

if ! command -v dbus-run-session >/dev/null 2>&1 || ! command -v gnome-keyring-daemon >/dev/null 2>&1; then
    echo "run-with-keyring: dbus-run-session or gnome-keyring-daemon is missing" >&2
    exit 1
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/vellumar-keyring.XXXXXX")
trap 'rm -rf "$scratch"' EXIT INT TERM
mkdir -p "$scratch/home/.local/share" "$scratch/runtime"
chmod 700 "$scratch/runtime"

HOME="$scratch/home" XDG_DATA_HOME="$scratch/home/.local/share" XDG_RUNTIME_DIR="$scratch/runtime" \
VELLUMAR_SECRET_SERVICE=running \
dbus-run-session -- sh -c '
    printf "%s" vellumar-test | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec "$@"' run-with-keyring "$@"
