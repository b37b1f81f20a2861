-- What the account operations keep: the time of the last data export (once an hour), the
-- pending password-reset code (its hash only), pseudonyms held back after a deletion (a digest
-- of the pseudonym only), and the reports about deleted members, kept for moderation.
ALTER TABLE members ADD COLUMN exported_at BIGINT NOT NULL DEFAULT 0;

CREATE TABLE reset_codes (
    member_id BIGINT PRIMARY KEY REFERENCES members (id),
    code_hash TEXT NOT NULL,
    expires_at BIGINT NOT NULL,
    tries INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE held_pseudos (
    pseudo_digest TEXT PRIMARY KEY,
    until_at BIGINT NOT NULL
);

-- No reference to members: the reported member is gone. `entries` is the JSON array of the
-- report's entries; rows go at `keep_until`.
CREATE TABLE kept_reports (
    id {{serial}},
    reporter_id BIGINT NOT NULL,
    reported_id BIGINT NOT NULL,
    reported_pseudo TEXT NOT NULL,
    reason TEXT NOT NULL,
    body TEXT NOT NULL,
    evidence TEXT NOT NULL,
    entries TEXT NOT NULL,
    created_at BIGINT NOT NULL,
    keep_until BIGINT NOT NULL
);
CREATE INDEX kept_reports_until ON kept_reports (keep_until);
