#!/bin/sh
# Runs inside the booted root of scripts/package-try.sh: velunor-server as systemd started it
# from its packaged unit, asked an operation, its hardening as systemd rates it, stopped.
exec >/velunor-boot-check.log 2>&1
fail() {
    echo "boot-check: $*"
    systemctl poweroff
    exit 1
}
address=""
for _ in $(seq 100); do
    address=$(journalctl -b -u velunor-server -o cat | sed -n 's/^listening on //p' | tail -1)
    [ -n "$address" ] && break
    sleep 0.1
done
[ -n "$address" ] || fail "velunor-server did not start: $(systemctl status velunor-server)"
systemctl show velunor-server -p ActiveState -p SubState -p User -p StateDirectory
pid=$(systemctl show velunor-server -p MainPID --value)
user=$(getent passwd "$(awk '/^Uid:/ { print $2 }' "/proc/$pid/status")" | cut -d: -f1)
echo "runs as: $user"
[ "$user" = velunor ] || fail "runs as $user, not velunor"
curl -sS --max-time 5 -d version=1 "http://$address/api/checkVersion" | grep -q '<checkVersion>' ||
    fail "no answer to checkVersion on $address"
echo "checkVersion answered on $address"
systemd-analyze security --no-pager velunor-server.service >/velunor-security.txt
tail -1 /velunor-security.txt
systemctl stop velunor-server
systemctl show velunor-server -p Result
[ "$(systemctl show velunor-server -p Result --value)" = success ] || fail "stopped badly"

# The maintainer scripts under a running systemd: removal stops the service, installation
# starts it.
systemctl start velunor-server
dpkg -r velunor-server >/dev/null
systemctl is-active -q velunor-server && fail "still running after dpkg -r"
echo "dpkg -r: stopped"
dpkg -i /root/packages/velunor-server_*.deb >/dev/null
systemctl is-active -q velunor-server || fail "not started by dpkg -i: $(systemctl status velunor-server)"
echo "dpkg -i: started"
echo "boot-check: ok"
systemctl poweroff
