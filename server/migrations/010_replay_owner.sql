-- The process that reserved a first answer, as the key of an advisory lock it holds while it
-- lives: a resend on another process takes over a reservation whose owner has died.
ALTER TABLE replays ADD COLUMN owner INTEGER NOT NULL DEFAULT 0
