-- Search by part of a pseudonym: a trigram index over the lower-case pseudonyms (pg_trgm, a
-- trusted extension that the database's owner may create). Parts of one or two characters walk
-- the second index, which answers without reading the table.
CREATE EXTENSION IF NOT EXISTS pg_trgm;
CREATE INDEX members_pseudo_trigrams ON members USING gin (pseudo_key gin_trgm_ops);
CREATE INDEX members_pseudo_walk ON members (pseudo_key, id);
