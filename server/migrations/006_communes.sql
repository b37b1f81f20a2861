-- Localities come from the postcode table loaded at start; a row is kept for each commune that
-- has been named, by its postcode and INSEE code (NULL on the rows of the earlier table).
ALTER TABLE localities ADD COLUMN code_commune TEXT;
CREATE UNIQUE INDEX localities_commune ON localities (codepostal, code_commune);
