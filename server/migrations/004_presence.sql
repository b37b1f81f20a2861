-- Presence shared between server processes on one PostgreSQL: each process writes the members
-- it has seen at most every few seconds, and reads the others' rows.
CREATE TABLE presence (
    member_id BIGINT PRIMARY KEY REFERENCES members (id),
    seen_at BIGINT NOT NULL
)
