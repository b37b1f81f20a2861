-- First answers of requests that write, by Idempotency-Key, shared by the server processes on
-- one PostgreSQL. `id` is a digest of the key, operation, member and body: the key is not kept.
-- `answer` is sealed with a key derived from the same (it may hold a session token); `status`
-- is NULL while the first request runs.
CREATE TABLE replays (
    id TEXT PRIMARY KEY,
    created_at BIGINT NOT NULL,
    status INTEGER,
    mime TEXT NOT NULL DEFAULT '',
    answer TEXT NOT NULL DEFAULT ''
);
CREATE INDEX replays_created ON replays (created_at)
