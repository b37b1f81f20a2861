-- Live messages and notices, duo requests and duo conversations.
-- kind: 0 text message, 1 "ignored" notice, 2 "refused duo" notice.
CREATE TABLE live_messages (
    id {{serial}},
    sender_id BIGINT NOT NULL REFERENCES members (id),
    recipient_id BIGINT NOT NULL REFERENCES members (id),
    kind INTEGER NOT NULL,
    body TEXT NOT NULL,
    listed INTEGER NOT NULL DEFAULT 0,
    created_at BIGINT NOT NULL
);
CREATE INDEX live_messages_recipient ON live_messages (recipient_id, id);
CREATE INDEX live_messages_pair ON live_messages (sender_id, recipient_id, kind, id);

-- status: 0 pending, 1 duo in progress, 2 ended.
CREATE TABLE duos (
    id {{serial}},
    requester_id BIGINT NOT NULL REFERENCES members (id),
    recipient_id BIGINT NOT NULL REFERENCES members (id),
    status INTEGER NOT NULL DEFAULT 0,
    joined INTEGER NOT NULL DEFAULT 0,
    created_at BIGINT NOT NULL,
    started_at BIGINT NOT NULL DEFAULT 0
);
CREATE INDEX duos_requester ON duos (requester_id, status);
CREATE INDEX duos_recipient ON duos (recipient_id, status);

CREATE TABLE duo_lines (
    id {{serial}},
    duo_id BIGINT NOT NULL REFERENCES duos (id),
    body TEXT NOT NULL,
    created_at BIGINT NOT NULL
);
CREATE INDEX duo_lines_duo ON duo_lines (duo_id, id);
