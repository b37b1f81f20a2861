-- Search by part of a pseudonym: a trigram index over the lower-case pseudonyms, kept by
-- triggers. Parts of one or two characters walk the pseudonym index instead.
CREATE VIRTUAL TABLE member_search USING fts5(
    pseudo_key, content = 'members', content_rowid = 'id', tokenize = 'trigram');
INSERT INTO member_search (member_search) VALUES ('rebuild');
CREATE TRIGGER member_search_insert AFTER INSERT ON members BEGIN
    INSERT INTO member_search (rowid, pseudo_key) VALUES (new.id, new.pseudo_key);
END;
CREATE TRIGGER member_search_update AFTER UPDATE OF pseudo_key ON members
WHEN old.pseudo_key <> new.pseudo_key BEGIN
    INSERT INTO member_search (member_search, rowid, pseudo_key)
    VALUES ('delete', old.id, old.pseudo_key);
    INSERT INTO member_search (rowid, pseudo_key) VALUES (new.id, new.pseudo_key);
END;
CREATE TRIGGER member_search_delete AFTER DELETE ON members BEGIN
    INSERT INTO member_search (member_search, rowid, pseudo_key)
    VALUES ('delete', old.id, old.pseudo_key);
END;
