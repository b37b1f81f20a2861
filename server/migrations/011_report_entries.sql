-- Every reason and comment a reporter gave about a member on one day, each with its time and
-- the evidence of that moment; they add to that day's report of the pair.
CREATE TABLE report_entries (
    id {{serial}},
    report_id BIGINT NOT NULL REFERENCES reports (id),
    reason TEXT NOT NULL,
    body TEXT NOT NULL,
    evidence TEXT NOT NULL,
    created_at BIGINT NOT NULL
);
CREATE INDEX report_entries_report ON report_entries (report_id, id);
INSERT INTO report_entries (report_id, reason, body, evidence, created_at)
    SELECT id, reason, body, evidence, created_at FROM reports;
