#!/usr/bin/env bash
# One data folder on a "file server", mounted twice as two workstations mount it: two FUSE
# mounts (bindfs) of one folder, whose record locks are carried to the folder below
# (--enable-lock-forwarding, which bindfs offers only --multithreaded), as SMB without "nobrl" and NFS with locking carry them to the server.
# A writer process on each mount saves runs of its own clients and of one common client at the
# same time; every run file and every history entry must be there afterwards, byte for byte.
# A third mount whose locks stay on the mount (plain bindfs, like SMB with "nobrl") must be
# recognised by the program's start-up check, and the two good ones must pass it.
# Without FUSE (no /dev/fuse, no bindfs, no right to mount) the test cannot judge: SKIP, exit 77.
#   shared-mounts.sh <orva_shared_folder_writer>
set -uo pipefail
writer=$1
runs=${ORVA_SHARED_RUNS:-30}
skip() { echo "SKIP: $*"; exit 77; }
[ -c /dev/fuse ] || skip "no /dev/fuse"
command -v bindfs >/dev/null || skip "bindfs is not installed (tools/setup.sh installs it)"
work=$(mktemp -d)
mounts=()
cleanup() {
    for m in "${mounts[@]}"; do fusermount -u "$m" 2>/dev/null || umount -l "$m" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/server/data/de_de" "$work/a" "$work/b" "$work/c"
for m in a b; do
    timeout 20 bindfs --multithreaded --enable-lock-forwarding "$work/server" "$work/$m" 2>"$work/mount-$m.txt" \
        || skip "bindfs cannot mount here: $(cat "$work/mount-$m.txt")"
    mounts+=("$work/$m")
done
grep -q " $work/a " /proc/self/mountinfo || skip "the mount does not show in mountinfo"
timeout 20 bindfs "$work/server" "$work/c" 2>"$work/mount-c.txt" \
    || skip "bindfs cannot mount here: $(cat "$work/mount-c.txt")"
mounts+=("$work/c")

"$writer" check "$work/a/data" || { echo "FAIL: a mount that forwards locks was refused"; exit 1; }
if reason=$("$writer" check "$work/c/data"); then
    echo "FAIL: a mount whose locks stay on it was not recognised"
    exit 1
fi
echo "recognised: $reason"

"$writer" write "$work/a/data" 1 "$runs" Gemeinsam >"$work/out-a.txt" &
pid_a=$!
"$writer" write "$work/b/data" 2 "$runs" Gemeinsam >"$work/out-b.txt" &
pid_b=$!
status=0
wait $pid_a || status=1
wait $pid_b || status=1

python3 - "$work" "$runs" <<'PY'
import hashlib, os, re, sys
work, runs = sys.argv[1], int(sys.argv[2])
def server(path):  # the same file as the file server holds it
    return re.sub(r'^' + re.escape(work) + r'/[ab]/', work + '/server/', path)
written, entries, failures = {}, {}, 0
for m in 'ab':
    for line in open(f'{work}/out-{m}.txt', encoding='utf-8'):
        f = line.rstrip('\n').split('\t')
        if f[0] == 'RUN':
            written[server(f[1])] = f[2]
        elif f[0] == 'ENTRY':
            entries.setdefault(server(f[1]), set()).add(int(f[2]))
        elif f[0] == 'FAIL':
            failures += 1; print('writer:', line.strip())
found = sum(1 for p, sha in written.items()
            if os.path.exists(p) and hashlib.sha1(open(p, 'rb').read()).hexdigest() == sha)
in_folder = len([n for n in os.listdir(f'{work}/server/data/de_de') if n.endswith('.orv')])
saved = sum(len(s) for s in entries.values())
present = 0
for history, starts in entries.items():
    text = open(history, encoding='utf-8-sig').read()
    stored = {int(m.group(1)) for m in re.finditer(r'^\[\s*\d+\] \d+ : (-?\d+) :', text, re.M)}
    present += len(starts & stored)
print(f'two mounts of one folder: run files written {len(written)}, found unchanged {found}, '
      f'in the folder {in_folder}, lost {len(written) - found}; history entries written {saved}, '
      f'found {present}, lost {saved - present}')
ok = (failures == 0 and len(written) == 2 * runs and found == len(written)
      and in_folder == len(written) and saved == 2 * runs and present == saved)
sys.exit(0 if ok else 1)
PY
[ $? = 0 ] && [ $status = 0 ] || { echo "FAIL: something written on one mount was lost"; exit 1; }
echo "PASS: two workstations on one shared folder lost nothing"
