#!/bin/sh
# A throw-away PostgreSQL server for the tests, listening only on a Unix socket
# in DIR (no TCP port), with trust login for the one user "velk".
#
#   pg-server.sh start DIR [--durable]
#                            makes a fresh cluster in DIR/data and starts it;
#                            DIR/url then holds the address of its "postgres"
#                            database (postgresql:///postgres?host=...&user=velk);
#                            --durable flushes every commit to disk, as a real
#                            server does (benchmarks)
#   pg-server.sh stop DIR    stops it (fast: open connections are dropped)
#   pg-server.sh restart DIR starts the existing cluster again
#   pg-server.sh remove DIR  stops it and removes the cluster and DIR
#
# initdb refuses to run as root, so as root the server runs as "nobody": DIR is
# handed to that user, or, when nobody cannot reach DIR (a folder under a
# private home), the cluster lives in a fresh folder under /tmp that DIR/server
# points to.
set -eu

usage() {
    echo "usage: $0 start DIR [--durable] | stop DIR | restart DIR | remove DIR" >&2
    exit 2
}

[ $# -eq 2 ] || [ $# -eq 3 ] || usage
action=$1
dir=$2
fsync=off
if [ $# -eq 3 ]; then
    [ "$3" = --durable ] || usage
    fsync=on
fi

bindir=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bindir" ] || [ ! -x "$bindir/initdb" ]; then
    echo "$0: no PostgreSQL server found under /usr/lib/postgresql (install the postgresql package)" >&2
    exit 1
fi

as_server() {
    if [ "$(id -u)" -eq 0 ]; then
        setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$@"
    else
        "$@"
    fi
}

server_dir() {
    if [ -L "$dir/server" ]; then
        readlink "$dir/server"
    else
        echo "$dir"
    fi
}

start_fresh() {
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    "$0" stop "$dir" >/dev/null 2>&1 || true
    rm -rf "$dir/data" "$dir/url" "$dir/server.log"
    if [ -L "$dir/server" ]; then
        rm -rf "$(readlink "$dir/server")"
        rm -f "$dir/server"
    fi
    home=$dir
    if [ "$(id -u)" -eq 0 ]; then
        chown nobody:nogroup "$dir"
        if ! as_server test -w "$dir"; then
            home=$(mktemp -d /tmp/velk-pg.XXXXXX)
            chown nobody:nogroup "$home"
            ln -s "$home" "$dir/server"
        fi
    fi
    as_server "$bindir/initdb" --pgdata="$home/data" --username=velk --auth=trust \
        --encoding=UTF8 --locale=C.UTF-8 --no-instructions >"$dir/initdb.log" 2>&1 || {
        cat "$dir/initdb.log" >&2
        exit 1
    }
    echo "$fsync" >"$dir/fsync"
    start_server "$home"
    echo "postgresql:///postgres?host=$home&user=velk" >"$dir/url"
    cat "$dir/url"
}

start_server() {
    home=$1
    # Only the socket in the cluster's own folder: nothing on the network, and
    # no clash with another server on the machine. Unless --durable, the
    # throw-away cluster skips flushing to disk: a stopped server still writes
    # everything out, and only a machine crash, which no test makes, would
    # need the flushes.
    as_server "$bindir/pg_ctl" --pgdata="$home/data" --wait --timeout=60 \
        --log="$home/server.log" \
        -o "-c listen_addresses='' -c unix_socket_directories='$home' -c max_connections=50 -c fsync=$fsync" \
        start >/dev/null || {
        cat "$home/server.log" >&2
        exit 1
    }
}

case $action in
start)
    start_fresh
    ;;
restart)
    fsync=$(cat "$dir/fsync" 2>/dev/null || echo off)
    start_server "$(server_dir)"
    ;;
stop)
    home=$(server_dir)
    if [ -f "$home/data/postmaster.pid" ]; then
        as_server "$bindir/pg_ctl" --pgdata="$home/data" --wait --timeout=60 --mode=fast stop >/dev/null
    fi
    ;;
remove)
    "$0" stop "$dir"
    [ ! -L "$dir/server" ] || rm -rf "$(readlink "$dir/server")"
    rm -rf "$dir"
    ;;
*)
    usage
    ;;
esac
