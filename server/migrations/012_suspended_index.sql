-- The few suspended members, read often to hide them from every list.
CREATE INDEX members_suspended ON members (id) WHERE suspended = 1;
