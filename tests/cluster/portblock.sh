# Sourced: claim_port_block OFFSET… sets $base to the first port of a block of a hundred below
# the ephemeral ports (20000-31999) whose ports base+OFFSET are free, and holds the block until
# the calling shell and the processes it starts have ended. Fails when it finds none.
# Between the check and the moment a server binds them, another test could take the same free
# ports: a lock per block (flock, in a folder every build on this machine shares:
# $PORT_BLOCK_LOCKS) keeps any two claims apart; the check skips blocks that something else holds.
free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
block_free() {
  local offset
  for offset in "$@"; do free $((base + offset)) || return 1; done
}
claim_port_block() {
  local locks=${PORT_BLOCK_LOCKS:-/tmp/velunor-port-blocks}
  mkdir -p "$locks"
  for _ in $(seq 100); do
    base=$((20000 + RANDOM % 120 * 100))
    exec {port_block_lock}>>"$locks/$base.lock"
    flock -n "$port_block_lock" && block_free "$@" && return 0
    exec {port_block_lock}>&-
  done
  base=""
  return 1
}
