#include "redisroomstate.h"

#include <algorithm>

namespace {

constexpr qint64 DuoLinesLifeSeconds = 24 * 3600;

// Every script gets the key prefix as ARGV[1]. A place in the room is the id padded to 20
// digits; `w:<id>` maps his slots to whom they show; `wo:<id>` holds "<watcher>:<slot>".
constexpr char Prelude[] = R"(
local p = ARGV[1]
local function place(id) return string.rep('0', 20 - #id) .. id end
local function inRoom(id) return redis.call('ZSCORE', p .. 'room', place(id)) end
local function unwatch(watcher, slot, watched)
  redis.call('HDEL', p .. 'w:' .. watcher, slot)
  redis.call('SREM', p .. 'wo:' .. watched, watcher .. ':' .. slot)
end
local function watchers(id)
  local out = {}
  for _, entry in ipairs(redis.call('SMEMBERS', p .. 'wo:' .. id)) do
    local colon = string.find(entry, ':', 1, true)
    out[#out + 1] = { string.sub(entry, 1, colon - 1), string.sub(entry, colon + 1) }
  end
  return out
end
)";

// ARGV: prefix, duo, line, lines kept, life in seconds, the request's name (may be empty).
constexpr char AddDuoLineScript[] = R"(
local key = p .. 'dl:' .. ARGV[2]
if ARGV[6] ~= '' and not redis.call('SET', p .. 'dlonce:' .. ARGV[6], '1', 'NX', 'EX', ARGV[5]) then
  return 0
end
redis.call('RPUSH', key, ARGV[3])
redis.call('LTRIM', key, -tonumber(ARGV[4]), -1)
redis.call('EXPIRE', key, ARGV[5])
return 1
)";

// ARGV: prefix, member, entry time.
constexpr char EnterScript[] = R"(
if redis.call('ZADD', p .. 'room', 'NX', ARGV[3], place(ARGV[2])) == 1 then
  redis.call('HSET', p .. 'roomcam', ARGV[2], '')
end
)";

// ARGV: prefix, member.
constexpr char LeaveScript[] = R"(
local id = ARGV[2]
redis.call('ZREM', p .. 'room', place(id))
redis.call('HDEL', p .. 'roomcam', id)
local mine = redis.call('HGETALL', p .. 'w:' .. id)
for i = 1, #mine, 2 do unwatch(id, mine[i], mine[i + 1]) end
for _, w in ipairs(watchers(id)) do unwatch(w[1], w[2], id) end
)";

// ARGV: prefix, member, cam flag.
constexpr char CamScript[] = R"(
if inRoom(ARGV[2]) then redis.call('HSET', p .. 'roomcam', ARGV[2], ARGV[3]) end
)";

// ARGV: prefix, watcher, slot, watched.
constexpr char WatchScript[] = R"(
local watcher, slot, watched = ARGV[2], ARGV[3], ARGV[4]
if inRoom(watcher) then
  local old = redis.call('HGET', p .. 'w:' .. watcher, slot)
  if old then unwatch(watcher, slot, old) end
  redis.call('HSET', p .. 'w:' .. watcher, slot, watched)
  redis.call('SADD', p .. 'wo:' .. watched, watcher .. ':' .. slot)
end
if not inRoom(watched) then return '' end
return redis.call('HGET', p .. 'roomcam', watched) or ''
)";

// ARGV: prefix, watched.
constexpr char WatchersScript[] = R"(
local out, seen = {}, {}
for _, w in ipairs(watchers(ARGV[2])) do
  if not seen[w[1]] and inRoom(w[1]) then
    seen[w[1]] = true
    out[#out + 1] = w[1]
  end
end
return out
)";

// ARGV: prefix, a, b.
constexpr char UnwatchBetweenScript[] = R"(
local function drop(watcher, watched)
  local mine = redis.call('HGETALL', p .. 'w:' .. watcher)
  for i = 1, #mine, 2 do
    if mine[i + 1] == watched then unwatch(watcher, mine[i], watched) end
  end
end
drop(ARGV[2], ARGV[3])
drop(ARGV[3], ARGV[2])
)";

QByteArray num(qint64 v)
{
    return QByteArray::number(v);
}

} // namespace

// Prelude comes first because the bodies use its `p` and its functions. The "0" declares no keys,
// so everything arrives in ARGV: the prefix is ARGV[1] and the first of `args` is ARGV[2].
RedisValue RedisRoomState::script(const char *body, const QList<QByteArray> &args)
{
    return m_link.command(
        QList<QByteArray> { "EVAL", QByteArray(Prelude) + body, "0", m_prefix } + args);
}

QByteArray RedisRoomState::linesKey(qint64 duo) const
{
    return m_prefix + "dl:" + num(duo);
}

void RedisRoomState::enter(qint64 member, qint64 atSeconds)
{
    // NX leaves an existing place alone, and the flag is emptied only when ZADD reports a new one,
    // so entering twice does not switch a camera off. Padding makes equal times sort by number:
    // without it 10 would come before 9.
    script(EnterScript, { num(member), num(atSeconds) });
}

void RedisRoomState::leave(qint64 member)
{
    // Clears his own slots from the sets of those he watched, then his entry in the slots of those
    // watching him.
    script(LeaveScript, { num(member) });
}

void RedisRoomState::setCam(qint64 member, const QString &cam)
{
    // The check for a place keeps a late call from leaving a flag behind for someone who has left.
    script(CamScript, { num(member), cam.toUtf8() });
}

QList<qint64> RedisRoomState::members()
{
    // ZRANGE includes both ends, so the last index is one less than the number of places wanted.
    const RedisValue places
        = m_link.command({ "ZRANGE", m_prefix + "room", "0", num(RoomListed - 1) });
    QList<qint64> ids;
    ids.reserve(places.items.size());
    for (const RedisValue &place : places.items)
        ids.append(place.integer);
    return ids;
}

QString RedisRoomState::watch(qint64 watcher, const QString &slot, qint64 watched)
{
    // Moving slot "a" of watcher 7 from 3 to 5 first removes "7:a" from the set of 3, or 3 would
    // still count 7 as watching. The watch is stored even when 5 is outside the room; the answer
    // is then empty, as for a member without a camera.
    return QString::fromUtf8(
        script(WatchScript, { num(watcher), slot.toUtf8(), num(watched) }).text);
}

QList<qint64> RedisRoomState::watchersOf(qint64 watched)
{
    QList<qint64> ids;
    // Entries "7:a" and "7:b" are two slots of one watcher, and the script returns 7 once. Redis
    // sets have no order, hence the sort.
    for (const RedisValue &id : script(WatchersScript, { num(watched) }).items)
        ids.append(id.integer);
    std::sort(ids.begin(), ids.end());
    return ids;
}

void RedisRoomState::unwatchBetween(qint64 a, qint64 b)
{
    // Only slots showing the other member are cleared; those on third members stay.
    script(UnwatchBetweenScript, { num(a), num(b) });
}

// Redis is written before the request's answer commits in the database: a process that dies
// in between leaves the line, and the resend runs again elsewhere. The request's name, kept as
// long as the lines, makes that second run add nothing.
void RedisRoomState::addDuoLine(qint64 duo, const QString &line, qint64, const QByteArray &once)
{
    script(AddDuoLineScript,
        { QByteArray::number(duo), line.toUtf8(), num(DuoLinesKept), num(DuoLinesLifeSeconds),
            once.toHex() });
}

QStringList RedisRoomState::duoLines(qint64 duo)
{
    QStringList lines;
    // Reads the whole list, since addDuoLine() has already trimmed it. A missing key gives no
    // lines.
    for (const RedisValue &line : m_link.command({ "LRANGE", linesKey(duo), "0", "-1" }).items)
        lines.append(QString::fromUtf8(line.text));
    return lines;
}

void RedisRoomState::duoEnded(qint64 duo)
{
    m_link.command({ "DEL", linesKey(duo) });
}
