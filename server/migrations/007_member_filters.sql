-- The members list filters: one index per filter, led by the filter and the id so that a
-- filtered page walks its index in list order (newest first); the other filters' columns follow,
-- so that a page or a count with several filters is answered from one index, not the table.
CREATE INDEX members_cheveux ON members (
    cheveux, id, yeux, fumeur, matrimoniale, religion, enfants, birth_year, locality_id);
CREATE INDEX members_yeux ON members (
    yeux, id, cheveux, fumeur, matrimoniale, religion, enfants, birth_year, locality_id);
CREATE INDEX members_fumeur ON members (
    fumeur, id, cheveux, yeux, matrimoniale, religion, enfants, birth_year, locality_id);
CREATE INDEX members_matrimoniale ON members (
    matrimoniale, id, cheveux, yeux, fumeur, religion, enfants, birth_year, locality_id);
CREATE INDEX members_religion ON members (
    religion, id, cheveux, yeux, fumeur, matrimoniale, enfants, birth_year, locality_id);
CREATE INDEX members_enfants ON members (
    enfants, id, cheveux, yeux, fumeur, matrimoniale, religion, birth_year, locality_id);
CREATE INDEX members_birth_year ON members (
    birth_year, id, cheveux, yeux, fumeur, matrimoniale, religion, enfants, locality_id);
CREATE INDEX members_locality ON members (
    locality_id, id, cheveux, yeux, fumeur, matrimoniale, religion, enfants, birth_year);
CREATE INDEX localities_region ON localities (code_region, id);
