-- Blocks between members, reports of abuse with their evidence, suspended accounts.
CREATE TABLE blocks (
    blocker_id BIGINT NOT NULL REFERENCES members (id),
    blocked_id BIGINT NOT NULL REFERENCES members (id),
    created_at BIGINT NOT NULL,
    PRIMARY KEY (blocker_id, blocked_id)
);
CREATE INDEX blocks_blocked ON blocks (blocked_id, blocker_id);

-- status: 0 open, 1 dismissed, 2 acted upon (the reported member suspended).
-- day: the UTC day of the report, so that a pair gets one report a day.
CREATE TABLE reports (
    id {{serial}},
    reporter_id BIGINT NOT NULL REFERENCES members (id),
    reported_id BIGINT NOT NULL REFERENCES members (id),
    reason TEXT NOT NULL,
    body TEXT NOT NULL,
    evidence TEXT NOT NULL,
    day BIGINT NOT NULL,
    created_at BIGINT NOT NULL,
    status INTEGER NOT NULL DEFAULT 0,
    UNIQUE (reporter_id, reported_id, day)
);
CREATE INDEX reports_status ON reports (status, id);

ALTER TABLE members ADD COLUMN suspended INTEGER NOT NULL DEFAULT 0;
