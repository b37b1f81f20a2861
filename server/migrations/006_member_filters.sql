-- The members list filters: one index per filter, ending with the id so that a filtered page
-- walks its index in list order (newest first) and its count reads the index alone.
CREATE INDEX members_cheveux ON members (cheveux, id);
CREATE INDEX members_yeux ON members (yeux, id);
CREATE INDEX members_fumeur ON members (fumeur, id);
CREATE INDEX members_matrimoniale ON members (matrimoniale, id);
CREATE INDEX members_religion ON members (religion, id);
CREATE INDEX members_enfants ON members (enfants, id);
CREATE INDEX members_birth_year ON members (birth_year, id);
CREATE INDEX members_locality ON members (locality_id, id);
CREATE INDEX localities_region ON localities (code_region, id);
