-- Members, localities, sessions. {{serial}} is the engine's auto-increment primary key.
CREATE TABLE localities (
    id {{serial}},
    codepostal TEXT NOT NULL,
    ville_key TEXT NOT NULL,
    nom_ville TEXT NOT NULL,
    nom_departement TEXT NOT NULL,
    nom_region TEXT NOT NULL,
    code_region TEXT NOT NULL
);
CREATE INDEX localities_lookup ON localities (codepostal, ville_key);

CREATE TABLE members (
    id {{serial}},
    pseudo TEXT NOT NULL,
    pseudo_key TEXT NOT NULL UNIQUE,
    pass_hash TEXT NOT NULL,
    genre TEXT NOT NULL,
    cherche TEXT NOT NULL,
    mail TEXT NOT NULL DEFAULT '',
    birth_year INTEGER NOT NULL,
    locality_id BIGINT NOT NULL REFERENCES localities (id),
    created_at BIGINT NOT NULL,
    last_login BIGINT NOT NULL,
    updated_at BIGINT NOT NULL,
    description TEXT NOT NULL DEFAULT '',
    origine TEXT NOT NULL DEFAULT '',
    religion TEXT NOT NULL DEFAULT '',
    cheveux TEXT NOT NULL DEFAULT '',
    yeux TEXT NOT NULL DEFAULT '',
    taille TEXT NOT NULL DEFAULT '',
    poids TEXT NOT NULL DEFAULT '',
    fumeur TEXT NOT NULL DEFAULT '',
    sportif TEXT NOT NULL DEFAULT '',
    interet TEXT NOT NULL DEFAULT '',
    matrimoniale TEXT NOT NULL DEFAULT '',
    enfants TEXT NOT NULL DEFAULT '',
    profession TEXT NOT NULL DEFAULT '',
    telephone TEXT NOT NULL DEFAULT ''
);

CREATE TABLE sessions (
    token_hash TEXT PRIMARY KEY,
    member_id BIGINT NOT NULL REFERENCES members (id),
    expires_at BIGINT NOT NULL
);
CREATE INDEX sessions_member ON sessions (member_id);

CREATE TABLE photos (
    id {{serial}},
    member_id BIGINT NOT NULL REFERENCES members (id),
    slot TEXT NOT NULL,
    created_at BIGINT NOT NULL,
    UNIQUE (member_id, slot)
);
