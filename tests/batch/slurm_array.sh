#!/usr/bin/env bash
# One list converted by a Slurm job array on this machine, as README's recipe
# runs it on a cluster: a one-node Slurm (its own munged, slurmctld and slurmd,
# all configured and kept in a temporary folder) runs three tasks, each with
# its own slice of a six-item list, into one shared output folder. Every good
# item must be converted exactly once, the bad one must fail with its reason
# in its own task's output, and the array's exit states must name that task.
# Two sources share a base name and land in different tasks, so both tasks
# claim the same output name; the claim must give each its own.
# slurm_array.sh CLIPMILL_BATCH
set -euo pipefail
batch="$1"
skipped=77 # SKIP_RETURN_CODE in tests/CMakeLists.txt
skip() {
  echo "SKIPPED: $*"
  exit "$skipped"
}
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# slurmd starts each task as the user who submitted it, and munged runs as a
# user of its own: both need root. As root, scripts/deps.sh installs Slurm, so
# a missing one is a fault of the set-up here, not a reason to skip.
[ "$(id -u)" -eq 0 ] || skip "a Slurm of its own needs root (slurmd starts each task as its user)"
for tool in munged slurmctld slurmd sbatch squeue scontrol; do
  command -v "$tool" >/dev/null || fail "$tool is missing: scripts/deps.sh installs slurm-wlm and munge"
done

work=$(mktemp -d)
# munged runs as its own user and must reach its folder below this one.
chmod 755 "$work"
pids=()
job=""
finish() {
  local status=$?
  [ -z "$job" ] || scancel "$job" 2>/dev/null || true
  local pid
  for pid in "${pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  if [ "$status" -ne 0 ] && [ "$status" -ne "$skipped" ]; then
    for log in "$work"/log/*; do
      [ -f "$log" ] || continue
      echo "--- $log (last lines)"
      tail -n 30 "$log"
    done
  fi
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT

mkdir -p "$work"/{log,state,spool,munge,shared/src1,shared/src2,shared/out,shared/logs}
# Every daemon writes its log here, munged as its own user.
chmod 1777 "$work/log"

# munge with a key and a socket of its own, so that a munged the system runs
# (or its absence) does not matter.
chown munge:munge "$work/munge"
chmod 755 "$work/munge"
dd if=/dev/urandom of="$work/munge/munge.key" bs=1024 count=1 status=none
chown munge:munge "$work/munge/munge.key"
chmod 400 "$work/munge/munge.key"
setpriv --reuid=munge --regid=munge --clear-groups \
  munged --foreground --socket="$work/munge/socket" --key-file="$work/munge/munge.key" \
  --pid-file="$work/munge/munged.pid" --seed-file="$work/munge/seed" --log-file="$work/log/munged.log" \
  2>"$work/log/munged.stderr" &
pids+=($!)

# Ports nobody listens on, so that a Slurm running here already is left alone.
free_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 20000))
    ss -ltnH "sport = :$port" | grep -q . || { echo "$port"; return; }
  done
}
ctld_port=$(free_port)
slurmd_port=$(free_port)
[ "$slurmd_port" != "$ctld_port" ] || slurmd_port=$((ctld_port + 1))

node=$(hostname -s)
export SLURM_CONF="$work/slurm.conf"
cat >"$SLURM_CONF" <<EOF
ClusterName=clipmill
SlurmctldHost=$node
SlurmUser=root
SlurmdUser=root
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/munge/socket
StateSaveLocation=$work/state
SlurmdSpoolDir=$work/spool
SlurmctldPidFile=$work/slurmctld.pid
SlurmdPidFile=$work/slurmd.pid
SlurmctldLogFile=$work/log/slurmctld.log
SlurmdLogFile=$work/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/filetxt
JobCompLoc=$work/log/jobcomp.txt
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerType=sched/backfill
MpiDefault=none
SwitchType=switch/none
ReturnToService=2
# Ended tasks stay in scontrol's answer (there is no accounting database).
MinJobAge=600
NodeName=$node CPUs=$(nproc) State=UNKNOWN
PartitionName=local Nodes=$node Default=YES MaxTime=INFINITE State=UP
EOF

# Polls until a command succeeds, for at most the given seconds.
wait_for() {
  local seconds="$1"
  shift
  local deadline=$((SECONDS + seconds))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}
wait_for 10 test -S "$work/munge/socket" || fail "munged did not start"
slurmctld -D -f "$SLURM_CONF" 2>"$work/log/slurmctld.stderr" &
pids+=($!)
wait_for 20 scontrol ping >/dev/null 2>&1 || fail "slurmctld did not answer"
slurmd -D -f "$SLURM_CONF" 2>"$work/log/slurmd.stderr" &
pids+=($!)
node_idle() { [ "$(sinfo -h -n "$node" -o %T 2>/dev/null)" = "idle" ]; }
wait_for 30 node_idle || fail "node $node did not become idle: $(sinfo -h -N -o '%N %T %E' 2>&1)"
echo "Slurm is up: node $node, ports $ctld_port and $slurmd_port"

# The sources: clips for the good items, a text file named as a video for the
# bad one, and two clips called clip.mkv (of different lengths, so that each
# output can be told by its source) as the first item of tasks 0 and 1, which
# start together and both want out/clip.mp4.
shared="$work/shared"
clip() { ffmpeg -nostdin -loglevel error -f lavfi -i "testsrc=size=160x120:rate=10:duration=$1" -c:v mpeg4 "$2"; }
clip 1 "$shared/src1/clip.mkv"
clip 1 "$shared/src1/alpha.avi"
clip 2 "$shared/src2/clip.mkv"
clip 1 "$shared/src2/beta.avi"
echo "meeting notes, not a video" >"$shared/src1/notes.avi"
clip 1 "$shared/src2/gamma.avi"
sources=(src1/clip.mkv src1/alpha.avi src2/clip.mkv src2/beta.avi src1/notes.avi src2/gamma.avi)
{
  printf '<?xml version="1.0" encoding="UTF-8"?>\r\n<list>\r\n'
  for source in "${sources[@]}"; do
    printf '  <item>\r\n    <filename>%s</filename>\r\n    <format>0</format>\r\n    <path>%s</path>\r\n  </item>\r\n' \
      "$shared/$source" "$shared/out"
  done
  printf '</list>\r\n'
} >"$shared/queue.zfl"

# README's recipe: slices of K items, the last task taking the rest.
cat >"$shared/convert.sbatch" <<EOF
#!/bin/bash
K=2
first=\$(( SLURM_ARRAY_TASK_ID * K + 1 ))
last=\$(( first + K - 1 ))
[ "\$SLURM_ARRAY_TASK_ID" -lt "\$SLURM_ARRAY_TASK_MAX" ] || last=
exec "$batch" -j "\${SLURM_CPUS_PER_TASK:-1}" --items "\$first-\$last" "$shared/queue.zfl"
EOF
started=$SECONDS
job=$(sbatch --parsable --chdir="$shared" --array=0-2 --output="$shared/logs/%A_%a.out" "$shared/convert.sbatch")
echo "Submitted array job $job"
# Ended when the controller answers and lists none of its tasks as waiting
# or running.
array_ended() {
  local queued
  queued=$(squeue -h -j "$job" 2>/dev/null) && [ -z "$queued" ]
}
wait_for 100 array_ended || fail "the array did not end: $(squeue -j "$job" 2>&1)"
echo "The array ended after $((SECONDS - started)) s"
outputs=()
for task in 0 1 2; do
  outputs+=("$shared/logs/${job}_$task.out")
  echo "--- task $task"
  cat "${outputs[$task]}"
done

# Every good item converted once, by its own task, each into a file of its own.
expect_lines() { # COUNT PATTERN FILE...: the lines matching PATTERN, in all FILEs
  local count="$1" pattern="$2"
  shift 2
  [ "$(cat "$@" | grep -c -E "$pattern")" -eq "$count" ] || fail "expected $count line(s) matching '$pattern'"
}
for item in 1 2 3 4 6; do
  task=$(((item - 1) / 2))
  expect_lines 1 "^\[$item/6\] done .* -> $shared/out/" "${outputs[@]}"
  expect_lines 1 "^\[$item/6\] done" "${outputs[$task]}"
done
expect_lines 1 '^\[5/6\] failed .*Not a video or audio file' "${outputs[2]}"
expect_lines 0 '^\[5/6\]' "${outputs[0]}" "${outputs[1]}"
expect_lines 1 '^Summary: 1 converted, 1 failed' "${outputs[2]}"
files=$(find "$shared/out" -mindepth 1 -printf '%f\n' | sort | tr '\n' ' ')
[ "$files" = "alpha.mp4 beta.mp4 clip.mp4 clip_2.mp4 gamma.mp4 " ] || fail "the shared folder holds: $files"
reported=$(sed -n 's/^\[[0-9]*\/6\] done .* -> //p' "${outputs[@]}" | sort | tr '\n' ' ')
[ "$reported" = "$(printf "%s " "$shared/out/"{alpha,beta,clip,clip_2,gamma}.mp4)" ] ||
  fail "the tasks report these outputs: $reported"
# Neither clip overwrote the other: one output lasts 1 s, the other 2 s.
lengths=$(for name in clip.mp4 clip_2.mp4; do
  ffprobe -v error -show_entries format=duration -of csv=p=0 "$shared/out/$name" | cut -d. -f1
done | sort | tr '\n' ' ')
[ "$lengths" = "1 2 " ] || fail "the two clip outputs last $lengths s, not 1 and 2"

# The array's exit states, as the controller keeps them (there is no
# accounting database here; on a cluster sacct tells the same): only task 2,
# with the bad item, failed, with clipmill-batch's status 1.
states=$(scontrol -o show job "$job" |
  sed -n 's/.*ArrayTaskId=\([0-9]*\) .*JobState=\([A-Z]*\) .*ExitCode=\([0-9:]*\).*/\1 \2 \3/p' | sort | tr '\n' ';')
echo "Exit states: $states"
[ "$states" = "0 COMPLETED 0:0;1 COMPLETED 0:0;2 FAILED 1:0;" ] || fail "unexpected exit states: $states"
echo "Slurm array check passed."
