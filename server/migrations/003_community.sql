-- Chat room, mailbox, crushes and profile visits.
CREATE TABLE room_members (
    member_id BIGINT PRIMARY KEY REFERENCES members (id),
    cam TEXT NOT NULL DEFAULT '',
    entered_at BIGINT NOT NULL
);

CREATE TABLE room_watch (
    watcher_id BIGINT NOT NULL REFERENCES members (id),
    slot TEXT NOT NULL,
    watched_id BIGINT NOT NULL REFERENCES members (id),
    PRIMARY KEY (watcher_id, slot)
);
CREATE INDEX room_watch_watched ON room_watch (watched_id);

CREATE TABLE room_messages (
    id {{serial}},
    member_id BIGINT NOT NULL REFERENCES members (id),
    body TEXT NOT NULL,
    created_at BIGINT NOT NULL
);

CREATE TABLE mails (
    id {{serial}},
    sender_id BIGINT NOT NULL REFERENCES members (id),
    recipient_id BIGINT NOT NULL REFERENCES members (id),
    body TEXT NOT NULL,
    is_read INTEGER NOT NULL DEFAULT 0,
    created_at BIGINT NOT NULL
);
CREATE INDEX mails_recipient ON mails (recipient_id, id);
CREATE INDEX mails_pair ON mails (sender_id, recipient_id, id);

-- One row per (profile owner, visitor): the latest visit or crush, and whether a crush was sent.
CREATE TABLE interests (
    owner_id BIGINT NOT NULL REFERENCES members (id),
    visitor_id BIGINT NOT NULL REFERENCES members (id),
    crush INTEGER NOT NULL DEFAULT 0,
    seen_at BIGINT NOT NULL,
    hidden INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (owner_id, visitor_id)
);
