#!/bin/sh
# A private CUPS scheduler for the printing tests, in a folder of its own.
#
#   private_cupsd.sh start DIR [OWNER_PID]   configure and start, wait until it answers
#   private_cupsd.sh stop DIR                stop it and everything it started
#   private_cupsd.sh watch DIR OWNER_PID     (internal) stop it once OWNER_PID has gone
#
# It listens only on the Unix socket DIR/cups.sock; point libcups and the
# CUPS commands at it with CUPS_SERVER=DIR/cups.sock.  Nothing outside DIR is
# written: logs, spool, state, cache and printcap all live under DIR.
#
# Extra cupsd.conf lines can be given in CUPSD_EXTRA_CONF.
#
# Started as root, cupsd runs its backends as "User lp", as the system's own
# scheduler does; lp then needs to reach the spooled files, so DIR is made
# traversable (0755) and cupsd gives the spool folders to lp itself.  As any
# other user, cupsd cannot change users: it runs everything as that user,
# with that user's group as the system group so that lpadmin is allowed.
#
# When OWNER_PID is given, a watcher stops the scheduler once that process has
# gone, so that a test that dies never leaves a cupsd behind.
#
# Exit status: 0 done, 77 no CUPS scheduler installed (tests skip), 1 failure.
set -u

SKIP=77
CUPSD=${CUPSD:-/usr/sbin/cupsd}
LPSTAT=$(command -v lpstat 2>/dev/null || echo /usr/bin/lpstat)
SERVERBIN=${CUPS_SERVERBIN:-/usr/lib/cups}
DATADIR=${CUPS_DATADIR:-/usr/share/cups}

usage() {
    echo "usage: $0 start DIR [OWNER_PID] | stop DIR" >&2
    exit 1
}

[ $# -ge 2 ] || usage
cmd=$1
dir=$2

# Sends a signal to a process group, or to the process when it leads none.
signal_group() {
    kill "-$1" -- "-$2" 2>/dev/null || kill "-$1" "$2" 2>/dev/null
}

# A process that has ended but is not yet reaped (cupsd's parent, the shell
# that started it, is gone) counts as ended.
alive() {
    kill -0 "$1" 2>/dev/null || return 1
    [ -r "/proc/$1/stat" ] || return 0
    state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -c1)
    [ "$state" != Z ] && [ -n "$state" ]
}

stop_server() {
    if [ -f "$dir/watch.pid" ]; then
        watcher=$(cat "$dir/watch.pid")
        rm -f "$dir/watch.pid"
        signal_group TERM "$watcher"
    fi
    [ -f "$dir/cupsd.pid" ] || return 0
    pid=$(cat "$dir/cupsd.pid")
    rm -f "$dir/cupsd.pid"
    alive "$pid" || return 0
    # On TERM cupsd stops its jobs' filters and backends itself.
    signal_group TERM "$pid"
    i=0
    while alive "$pid" && [ $i -lt 100 ]; do
        sleep 0.1
        i=$((i + 1))
    done
    if alive "$pid"; then
        # It did not: its backends have process groups of their own, so they
        # are found as its children before it goes.
        kids=$(children_of "$pid")
        signal_group KILL "$pid"
        for kid in $kids; do signal_group KILL "$kid"; done
        sleep 0.1
    fi
    return 0
}

children_of() {
    for stat in /proc/[0-9]*/stat; do
        [ "$(sed 's/.*) //' "$stat" 2>/dev/null | cut -d' ' -f2)" = "$1" ] || continue
        kid=${stat#/proc/}
        echo "${kid%/stat}"
    done
}

case $cmd in
stop)
    stop_server
    exit 0
    ;;
watch)
    [ $# -ge 3 ] || usage
    while alive "$3" && [ -f "$dir/cupsd.pid" ]; do sleep 0.5; done
    # Gone from the folder first, so that stop does not signal this watcher.
    rm -f "$dir/watch.pid"
    stop_server
    exit 0
    ;;
start)
    ;;
*)
    usage
    ;;
esac

owner=${3:-}

if [ ! -x "$CUPSD" ] || [ ! -x "$LPSTAT" ] || [ ! -x "$SERVERBIN/backend/socket" ]; then
    echo "no CUPS scheduler here (need $CUPSD, lpstat and the socket backend)" >&2
    exit $SKIP
fi

if [ "$(id -u)" -eq 0 ]; then
    user=lp
    group=lp
    sysgroup=root
    if ! getent passwd lp >/dev/null 2>&1 || ! getent group lp >/dev/null 2>&1; then
        echo "no lp user or group for the scheduler's backends" >&2
        exit $SKIP
    fi
else
    user=$(id -un)
    group=$(id -gn)
    sysgroup=$group
fi

# A stopped scheduler from an earlier run in the same folder goes first.
stop_server

mkdir -p "$dir/etc" "$dir/spool/tmp" "$dir/cache" "$dir/state" "$dir/log" || exit 1
chmod 0755 "$dir" "$dir/etc" || exit 1
rm -f "$dir/cups.sock"

cat >"$dir/etc/cups-files.conf" <<EOF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ServerBin $SERVERBIN
DataDir $DATADIR
DocumentRoot $DATADIR/doc-root
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/state/printcap
User $user
Group $group
SystemGroup $sysgroup
FileDevice No
CreateSelfSignedCerts No
EOF

# No authentication and no sharing: only this machine's test reaches the socket.
cat >"$dir/etc/cupsd.conf" <<EOF
Listen $dir/cups.sock
LogLevel info
Browsing No
BrowseLocalProtocols none
DefaultShared No
WebInterface No
DefaultAuthType None
PreserveJobHistory Yes
PreserveJobFiles No
JobRetryInterval 1
${CUPSD_EXTRA_CONF:-}
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess default
  JobPrivateValues default
  SubscriptionPrivateAccess default
  SubscriptionPrivateValues default
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF

# The client side of libcups reads lpoptions and client.conf from here.
: >"$dir/etc/client.conf"

# In its own session and process group, so that stop reaches its backends too.
setsid "$CUPSD" -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" \
    </dev/null >"$dir/log/cupsd.out" 2>&1 &
pid=$!
echo "$pid" >"$dir/cupsd.pid"

if [ -n "$owner" ]; then
    setsid /bin/sh "$0" watch "$dir" "$owner" </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/watch.pid"
fi

i=0
while [ $i -lt 100 ]; do
    if ! alive "$pid"; then
        echo "cupsd ended at start:" >&2
        cat "$dir/log/cupsd.out" "$dir/log/error_log" >&2 2>/dev/null
        rm -f "$dir/cupsd.pid"
        stop_server
        exit 1
    fi
    if [ -S "$dir/cups.sock" ] && CUPS_SERVER="$dir/cups.sock" "$LPSTAT" -r >/dev/null 2>&1; then
        exit 0
    fi
    sleep 0.1
    i=$((i + 1))
done
echo "cupsd did not answer within 10 seconds" >&2
cat "$dir/log/error_log" >&2 2>/dev/null
stop_server
exit 1
